// A row of tabs choosing which view a page shows below them.
import { ChoiceGroup, type ChoiceOption } from "./choice_group";

export type TabOption<K extends string> = ChoiceOption<K>;

const LOOK = {
  group: "inline-flex gap-1 rounded-lg bg-stone-100 p-1",
  item: "inline-flex items-center gap-1.5 rounded-md px-3 py-1 text-sm transition-colors",
  on: "bg-white font-medium text-stone-900 shadow-sm",
  off: "text-stone-500 hover:text-stone-800",
};

export function Tabs<K extends string>({
  label,
  tabs,
  value,
  onChange,
  className,
}: {
  label: string;
  tabs: readonly TabOption<K>[];
  value: K;
  onChange: (value: K) => void;
  className?: string;
}) {
  return (
    <ChoiceGroup
      role="tab"
      look={LOOK}
      label={label}
      options={tabs}
      value={value}
      onChoose={onChange}
      className={className}
    />
  );
}
