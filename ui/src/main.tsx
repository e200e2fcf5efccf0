import "@/app/scheduler_tasks";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "@/app/app_root";
import { installDropGuard } from "@/app/drop_guard";
import "./index.css";

installDropGuard();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
