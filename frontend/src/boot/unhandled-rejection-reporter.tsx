import { useEffect } from "react";
import { reportErrorLater, shouldReportError } from "@orvane/business/api/error-report";
import { showErrorToast } from "./error-toast";

/** Shows server failures that no caller handled. Renders nothing. */
export function UnhandledRejectionReporter() {
  useEffect(() => {
    const onRejection = (event: PromiseRejectionEvent) => {
      if (shouldReportError(event.reason)) reportErrorLater(event.reason, showErrorToast);
    };
    window.addEventListener("unhandledrejection", onRejection);
    return () => window.removeEventListener("unhandledrejection", onRejection);
  }, []);
  return null;
}
