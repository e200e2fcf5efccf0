// The update check after start and the update dialog, mounted for the page's whole life.
import { UpdateModal } from "@/components/update_modal";
import { useStartupUpdateCheck } from "@/hooks/use_version_check";

export function UpdateCheck() {
  const flow = useStartupUpdateCheck();
  return (
    <UpdateModal
      open={flow.showUpdateModal}
      updateInfo={flow.updateInfo}
      status={flow.status}
      progress={flow.progress}
      errorMessage={flow.errorMessage}
      onStart={() => void flow.startDownloadAndInstall()}
      onSkip={flow.skipVersion}
      onRemindLater={flow.remindLater}
      onClose={flow.closeModal}
      onRetry={() => void flow.retry()}
    />
  );
}
