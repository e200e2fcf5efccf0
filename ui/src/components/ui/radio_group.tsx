// A group of buttons of which one is checked, read as radio buttons.
import { ChoiceGroup, type ChoiceOption } from "./choice_group";

const looks = {
  // Rounded chips in a row, the checked one in the accent colour.
  chips: {
    group: "flex gap-1",
    item: "rounded-full border px-2.5 py-0.5 text-xs",
    on: "border-amber-400 bg-amber-50 text-amber-700",
    off: "border-stone-200 text-stone-500 hover:bg-stone-50",
  },
  // Equal parts of a row, the checked one lifted.
  parts: {
    group: "flex gap-1",
    item: "flex-1 rounded-md px-2 py-1 text-xs",
    on: "bg-white font-medium text-amber-700 shadow-sm",
    off: "text-stone-500",
  },
};

export function RadioGroup<T extends string>({
  look = "chips",
  onChange,
  ...props
}: {
  label: string;
  options: readonly ChoiceOption<T>[];
  // Any other value checks none.
  value: string | undefined;
  onChange: (value: T) => void;
  look?: keyof typeof looks;
  className?: string;
}) {
  return <ChoiceGroup role="radio" look={looks[look]} onChoose={onChange} {...props} />;
}
