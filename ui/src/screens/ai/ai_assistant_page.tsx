import { PagePlaceholder } from "@/components/page_placeholder";

export default function AiAssistantPage() {
  return <PagePlaceholder title="AI 助手" />;
}
