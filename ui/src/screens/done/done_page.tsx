import { PagePlaceholder } from "@/components/page_placeholder";

export default function DonePage() {
  return <PagePlaceholder title="已完成" />;
}
