import { forwardRef, type SelectHTMLAttributes } from "react";
import { cn } from "./cn";
import { fieldClassName } from "./field-class";

export const NativeSelect = forwardRef<HTMLSelectElement, SelectHTMLAttributes<HTMLSelectElement>>(
  function NativeSelect({ className, ...props }, ref) {
    return <select ref={ref} data-slot="native-select" className={cn(fieldClassName, "pr-8", className)} {...props} />;
  },
);
