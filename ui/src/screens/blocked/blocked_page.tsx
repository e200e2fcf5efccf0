import { PagePlaceholder } from "@/components/page_placeholder";

export default function BlockedPage() {
  return <PagePlaceholder title="阻塞" />;
}
