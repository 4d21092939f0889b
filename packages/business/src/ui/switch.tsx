import { Switch as BaseSwitch } from "@base-ui/react/switch";
import { cn } from "./cn";

export interface SwitchProps {
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
  "aria-label"?: string;
  disabled?: boolean;
  className?: string;
}

/** A small on/off switch. */
export function Switch({ checked, onCheckedChange, className, ...props }: SwitchProps) {
  return (
    <BaseSwitch.Root
      data-slot="switch"
      checked={checked}
      onCheckedChange={(value) => onCheckedChange(value)}
      className={cn(
        "relative inline-flex h-5 w-9 shrink-0 cursor-pointer items-center rounded-full bg-zinc-300 p-0.5 transition-colors outline-none focus-visible:ring-2 focus-visible:ring-zinc-400 data-[checked]:bg-zinc-900 disabled:opacity-50 dark:bg-zinc-700 dark:data-[checked]:bg-zinc-100",
        className,
      )}
      {...props}
    >
      <BaseSwitch.Thumb className="size-4 rounded-full bg-white shadow transition-transform data-[checked]:translate-x-4 dark:bg-zinc-950" />
    </BaseSwitch.Root>
  );
}
