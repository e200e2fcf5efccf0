import { PagePlaceholder } from "@/components/page_placeholder";

export default function ReminderLogsPage() {
  return <PagePlaceholder title="提醒记录" />;
}
