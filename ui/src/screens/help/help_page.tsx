import { PagePlaceholder } from "@/components/page_placeholder";

export default function HelpPage() {
  return <PagePlaceholder title="帮助中心" />;
}
