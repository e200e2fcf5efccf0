// The colour keys that projects and collections store in their `color` field, in picker order.
export interface PaletteEntry {
  key: string;
  label: string;
  // Tailwind classes of the dot and bar colour.
  bg: string;
  text: string;
  // The same colour as a CSS value, for inline styles.
  hex: string;
}

export const COLOR_PALETTE: readonly PaletteEntry[] = [
  { key: "stone", label: "石墨", bg: "bg-stone-400", text: "text-stone-400", hex: "#a8a29e" },
  { key: "red", label: "红色", bg: "bg-red-500", text: "text-red-500", hex: "#ef4444" },
  { key: "orange", label: "橙色", bg: "bg-orange-500", text: "text-orange-500", hex: "#f97316" },
  { key: "amber", label: "琥珀", bg: "bg-amber-500", text: "text-amber-500", hex: "#f59e0b" },
  { key: "green", label: "绿色", bg: "bg-green-500", text: "text-green-500", hex: "#22c55e" },
  { key: "cyan", label: "青色", bg: "bg-cyan-500", text: "text-cyan-500", hex: "#06b6d4" },
  { key: "blue", label: "蓝色", bg: "bg-blue-500", text: "text-blue-500", hex: "#3b82f6" },
  { key: "purple", label: "紫色", bg: "bg-purple-500", text: "text-purple-500", hex: "#a855f7" },
  { key: "pink", label: "粉色", bg: "bg-pink-500", text: "text-pink-500", hex: "#ec4899" },
  { key: "rose", label: "玫瑰", bg: "bg-rose-500", text: "text-rose-500", hex: "#f43f5e" },
];

export const DEFAULT_COLOR_KEY = "blue";

// The entry of a key; an empty, absent or unlisted key (a hex text, say) gives "blue".
export function paletteColor(key: string | null | undefined): PaletteEntry {
  return COLOR_PALETTE.find((e) => e.key === key) ?? COLOR_PALETTE.find((e) => e.key === DEFAULT_COLOR_KEY)!;
}
