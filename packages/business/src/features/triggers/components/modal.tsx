import type { ReactNode } from "react";
import { ConfirmDialog } from "../../../ui/confirm-dialog";

/** The centred dialog frame of this page's dialogs; closing is refused while `busy`. */
export function Modal(props: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  busy?: boolean;
  testId?: string;
  wide?: boolean;
  children: ReactNode;
  footer: ReactNode;
}) {
  const { wide, ...rest } = props;
  return <ConfirmDialog {...rest} size={wide ? "lg" : "md"} />;
}
