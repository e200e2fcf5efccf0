import { PagePlaceholder } from "@/components/page_placeholder";

export default function CollectionsPage() {
  return <PagePlaceholder title="项目集" />;
}
