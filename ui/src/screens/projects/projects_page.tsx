import { PagePlaceholder } from "@/components/page_placeholder";

export default function ProjectsPage() {
  return <PagePlaceholder title="项目" />;
}
