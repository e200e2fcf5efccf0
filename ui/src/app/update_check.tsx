// The update check after start and the update dialog, mounted for the page's whole life. The
// dialog's code is loaded only once an update is offered, so the entry chunk stays small.
import { Suspense, lazy } from "react";
import { useStartupUpdateCheck } from "@/hooks/use_version_check";

const UpdateModal = lazy(() => import("@/components/update_modal").then((m) => ({ default: m.UpdateModal })));

export function UpdateCheck() {
  const flow = useStartupUpdateCheck();
  if (!flow.updateInfo) return null;
  return (
    <Suspense fallback={null}>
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
    </Suspense>
  );
}
