import { PagePlaceholder } from "@/components/page_placeholder";

export default function InboxPage() {
  return <PagePlaceholder title="收件箱" />;
}
