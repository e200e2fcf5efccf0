import { PagePlaceholder } from "@/components/page_placeholder";

export default function PeoplePage() {
  return <PagePlaceholder title="人员" />;
}
