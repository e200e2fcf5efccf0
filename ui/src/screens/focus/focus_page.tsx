import { PagePlaceholder } from "@/components/page_placeholder";

export default function FocusPage() {
  return <PagePlaceholder title="专注模式" />;
}
