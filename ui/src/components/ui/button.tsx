import type { ButtonHTMLAttributes, Ref } from "react";
import { cn } from "@/lib/cn";

// A variant is its look at rest; one that marks a choice (`selected`) has a second look for the
// chosen entry.
const variants = {
  primary: "bg-amber-500 font-medium text-white hover:bg-amber-600 disabled:bg-amber-300",
  secondary: "border border-stone-200 bg-white font-medium text-stone-700 hover:bg-stone-50",
  ghost: "font-medium text-stone-600 hover:bg-stone-100 hover:text-stone-900",
  danger: "bg-red-500 font-medium text-white hover:bg-red-600 disabled:bg-red-300",
  // Like ghost, in the text's own weight (back, the parent's title).
  plain: "text-stone-600 hover:bg-stone-100 hover:text-stone-900",
  // A small tool beside content (copy, open, load more): grey, a grey ground under the pointer.
  quiet: "text-stone-500 hover:bg-stone-100 hover:text-stone-800",
  // An icon that keeps to the background until pointed at (close, full screen).
  subtle: "text-stone-400 hover:bg-stone-100 hover:text-stone-700",
  // The AI's suggestion icons: amber, grey when there is nothing to ask.
  warm: "text-amber-500 hover:bg-amber-50 disabled:text-stone-300 disabled:opacity-100",
  // Text that acts, without a ground: grey, lighter as a hint beside a field, amber as an accent.
  link: "text-stone-500 hover:text-stone-800",
  hint: "text-stone-400 hover:text-stone-600",
  accent: "text-amber-600 hover:text-amber-700",
  // A place to add something: a dashed outline that turns amber.
  dashed:
    "justify-center border border-dashed border-stone-300 text-stone-500 hover:border-amber-400 hover:text-amber-600",
  // A suggested value to pick (a date, a delay).
  chip: "bg-stone-100 text-stone-600 hover:bg-amber-100 hover:text-amber-800",
  // An outlined option among others; amber when chosen.
  option: {
    rest: "border border-stone-200 text-stone-600 hover:bg-stone-50",
    selected: "border border-amber-300 bg-amber-50 text-amber-800",
  },
  // A round on/off toggle (a weekday); filled amber when on.
  toggle: {
    rest: "bg-white text-stone-600 ring-1 ring-stone-200",
    selected: "bg-amber-500 text-white",
  },
  // An entry of a list that opens or takes its record (a firing, an action to add); amber when it
  // is the one shown.
  row: {
    rest: "rounded-lg hover:bg-stone-50",
    selected: "rounded-lg bg-amber-50 ring-1 ring-amber-200",
  },
  // An entry of a side list of sections; amber when it is the one shown.
  nav: {
    rest: "text-stone-600 hover:bg-stone-100",
    selected: "bg-amber-100 font-medium text-amber-800",
  },
  // The one call to act in a flow dialog (install the update): an amber gradient.
  gradient:
    "bg-gradient-to-r from-amber-500 to-orange-500 font-medium text-white hover:from-amber-600 hover:to-orange-600",
  // On a coloured ground (a dialog's gradient head): white, a light ground under the pointer.
  "on-color": "text-white/80 hover:bg-white/20 hover:text-white focus-visible:outline-white",
  // A half of a split button on an amber ground: square, its outline inside so the ground's rounded
  // clip keeps it.
  split:
    "rounded-none text-white hover:bg-amber-600 focus-visible:-outline-offset-2 focus-visible:outline-white",
  // Like primary, green: a pomodoro's rest.
  calm: "bg-green-500 font-medium text-white hover:bg-green-600",
  // A white card to start something from (quick capture, a pomodoro length); amber under the pointer.
  card: "border border-stone-200 bg-white text-stone-700 hover:border-amber-300 hover:bg-amber-50",
  // A small outlined choice in the text's colour (postpone by a day or a week).
  outline: "border border-stone-200 bg-white hover:border-amber-300 hover:text-amber-700",
  // Removes something from the foot of a list (a project's logo).
  "danger-quiet": "text-red-600 hover:bg-red-50",
  // A tab under a heading: underlined amber when shown.
  tab: {
    rest: "rounded-none border-b-2 border-transparent text-stone-500 hover:text-stone-800",
    selected: "rounded-none border-b-2 border-amber-500 text-stone-900",
  },
  // A tab among a few on a plain ground: an amber ground when shown.
  segment: {
    rest: "text-stone-500 hover:bg-stone-100",
    selected: "bg-amber-100 font-medium text-amber-800",
  },
  // An action's focus flame: amber when the action is in today's focus, else shown while the row
  // is pointed at or the flame focused.
  flame: {
    rest: "text-stone-400 opacity-0 transition-opacity group-hover:opacity-100 hover:bg-amber-50 hover:text-amber-500 focus-visible:opacity-100",
    selected: "text-amber-500 transition-opacity hover:bg-amber-50",
  },
  // Removes an image from its tile: a red dot shown while the tile is pointed at or focused.
  remove:
    "justify-center rounded-full bg-red-500 text-white opacity-0 transition-opacity group-hover:opacity-100 focus-visible:opacity-100",
} as const satisfies Record<string, string | { rest: string; selected: string }>;

const sizes = {
  sm: "h-7 gap-1 px-2 text-xs",
  md: "h-9 gap-2 px-3 text-sm",
  lg: "h-11 gap-2 px-4 text-base",
  icon: "size-8 justify-center",
  // Small text on a short ground; the same in the text's size.
  xs: "gap-1 px-2 py-1 text-xs",
  compact: "gap-1 px-2 py-1 text-sm",
  // An option among a few (the AI service presets).
  option: "gap-1 px-3 py-1.5 text-xs font-medium",
  // Icons of a toolbar or a dialog's head.
  "icon-sm": "size-7 justify-center",
  "icon-xs": "size-6 justify-center",
  // An entry as wide as its list.
  item: "w-full gap-2 px-3 py-2 text-left text-sm",
  // A button standing on its own line (the sidebar's, a flow dialog's).
  block: "gap-2 px-3 py-2 text-sm",
  // Only what the text takes (links).
  text: "gap-1",
} as const;

export type ButtonVariant = keyof typeof variants;
export type ButtonSize = keyof typeof sizes;

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  // The chosen entry, for the variants that mark a choice.
  selected?: boolean;
  ref?: Ref<HTMLButtonElement>;
}

function buttonClass(variant: ButtonVariant, size: ButtonSize, selected = false): string {
  const look = variants[variant];
  return cn(
    "inline-flex shrink-0 items-center rounded-md transition-colors",
    "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-amber-500",
    "disabled:cursor-not-allowed disabled:opacity-60",
    typeof look === "string" ? look : selected ? look.selected : look.rest,
    sizes[size],
  );
}

// The page's button. Native props pass through; `type` defaults to "button" so that a button
// inside a form never submits it by accident.
export function Button({
  variant = "secondary",
  size = "md",
  selected,
  className,
  type = "button",
  ...props
}: ButtonProps) {
  return <button type={type} className={cn(buttonClass(variant, size, selected), className)} {...props} />;
}
