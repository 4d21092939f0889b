import { toast } from "sonner";

/** The error toast every reporter uses. */
export function showErrorToast(text: string): void {
  toast.error(text);
}
