import { PagePlaceholder } from "@/components/page_placeholder";

export default function WaitingPage() {
  return <PagePlaceholder title="等待中" />;
}
