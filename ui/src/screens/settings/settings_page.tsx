import { PagePlaceholder } from "@/components/page_placeholder";

export default function SettingsPage() {
  return <PagePlaceholder title="设置" />;
}
