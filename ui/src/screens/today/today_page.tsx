import { PagePlaceholder } from "@/components/page_placeholder";

export default function TodayPage() {
  return <PagePlaceholder title="今天" />;
}
