// A small group of buttons of which one is pressed: the choice of a mode or a setting.
import { ChoiceGroup, type ChoiceOption } from "./choice_group";

const looks = {
  // The pressed one lifted off a grey track, like a tab.
  plain: {
    group: "inline-flex rounded-md bg-stone-100 p-0.5 text-xs",
    item: "rounded px-2.5 py-1",
    on: "bg-white font-medium text-stone-800 shadow-sm",
    off: "text-stone-500 hover:text-stone-700",
  },
  // The pressed one in the accent colour.
  accent: {
    // Wraps whole choices, never a choice's text, in a narrow window.
    group: "inline-flex flex-wrap rounded-lg bg-stone-100 p-1",
    item: "rounded-md px-3 py-1 text-xs font-medium whitespace-nowrap transition-colors",
    on: "bg-amber-500 text-white shadow-sm",
    off: "text-stone-600 hover:text-stone-900",
  },
};

export function Segmented<T extends string | number>({
  look = "plain",
  caption = false,
  ...props
}: {
  label: string;
  options: readonly ChoiceOption<T>[];
  value: T | undefined;
  onChoose: (value: T) => void;
  look?: keyof typeof looks;
  // The label shown above the group too.
  caption?: boolean;
  className?: string;
}) {
  const group = <ChoiceGroup role="pressed" look={looks[look]} {...props} />;
  if (!caption) return group;
  return (
    <div>
      <p className="mb-2 text-xs font-medium text-stone-500">{props.label}</p>
      {group}
    </div>
  );
}
