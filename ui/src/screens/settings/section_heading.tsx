import type { ReactNode } from "react";

export function SectionHeading({ children }: { children: ReactNode }) {
  return <h2 className="mb-4 text-lg font-semibold text-stone-900">{children}</h2>;
}
