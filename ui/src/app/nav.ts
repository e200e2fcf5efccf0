// The sidebar's navigation entries, in order.
import type { LucideIcon } from "lucide-react";
import {
  Bell,
  Bot,
  CircleCheck,
  CircleQuestionMark,
  Clock,
  FolderOpen,
  Inbox,
  Layers,
  Settings,
  ShieldAlert,
  Sun,
  Users,
} from "lucide-react";
import type { BadgeTone } from "@/components/ui";
import type { SidebarCounts } from "./sidebar_counts";

export interface NavEntry {
  path: string;
  icon: LucideIcon;
  label: string;
  badge?: keyof SidebarCounts;
  badgeTone?: BadgeTone;
}

export const MAIN_NAV: readonly NavEntry[] = [
  { path: "/today", icon: Sun, label: "今天" },
  { path: "/inbox", icon: Inbox, label: "收件箱", badge: "inbox", badgeTone: "amber" },
  { path: "/waiting", icon: Clock, label: "等待", badge: "waiting", badgeTone: "yellow" },
  { path: "/blocked", icon: ShieldAlert, label: "阻塞", badge: "blocked", badgeTone: "red" },
  { path: "/done", icon: CircleCheck, label: "已完成" },
  { path: "/reminder-logs", icon: Bell, label: "提醒记录" },
  { path: "/projects", icon: FolderOpen, label: "项目" },
  { path: "/collections", icon: Layers, label: "项目集" },
  { path: "/people", icon: Users, label: "人员", badge: "people", badgeTone: "blue" },
  { path: "/ai", icon: Bot, label: "AI 助手" },
];

// Below the separator line.
export const FOOTER_NAV: readonly NavEntry[] = [
  { path: "/help", icon: CircleQuestionMark, label: "帮助" },
  { path: "/settings", icon: Settings, label: "设置" },
];
