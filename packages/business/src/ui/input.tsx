import { forwardRef, type InputHTMLAttributes } from "react";
import { cn } from "./cn";
import { fieldClassName } from "./field-class";

// Label and NativeSelect are their own files; re-exported here for existing imports.
export { Label } from "./label";
export { NativeSelect } from "./native-select";

export const Input = forwardRef<HTMLInputElement, InputHTMLAttributes<HTMLInputElement>>(function Input(
  { className, ...props },
  ref,
) {
  return <input ref={ref} data-slot="input" className={cn(fieldClassName, className)} {...props} />;
});
