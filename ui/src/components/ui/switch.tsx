import type { ComponentProps } from "react";
import { Switch as S } from "radix-ui";
import { cn } from "@/lib/cn";

// An on/off switch (role "switch"); name it with aria-label or a <label htmlFor>.
export function Switch({ className, ...props }: ComponentProps<typeof S.Root>) {
  return (
    <S.Root
      className={cn(
        "relative inline-flex h-5 w-9 shrink-0 items-center rounded-full bg-stone-300 transition-colors",
        "data-[state=checked]:bg-amber-500 disabled:opacity-50",
        "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-amber-500",
        className,
      )}
      {...props}
    >
      <S.Thumb className="block size-4 translate-x-0.5 rounded-full bg-white shadow transition-transform data-[state=checked]:translate-x-[1.125rem]" />
    </S.Root>
  );
}
