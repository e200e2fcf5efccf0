// Moves the day store on while the page is open: at every whole minute (midnights included), and
// at once when the window is shown or focused again.
import { useEffect } from "react";
import { msUntilNextMinute } from "@/lib/dates";
import { useDayStore } from "@/stores";

export function useDayClock(): void {
  useEffect(() => {
    const refresh = () => useDayStore.getState().refresh();
    let timer = 0;
    const tick = () => {
      refresh();
      timer = window.setTimeout(tick, msUntilNextMinute(new Date()));
    };
    tick();
    const onShown = () => {
      if (document.visibilityState === "visible") refresh();
    };
    document.addEventListener("visibilitychange", onShown);
    window.addEventListener("focus", refresh);
    return () => {
      window.clearTimeout(timer);
      document.removeEventListener("visibilitychange", onShown);
      window.removeEventListener("focus", refresh);
    };
  }, []);
}
