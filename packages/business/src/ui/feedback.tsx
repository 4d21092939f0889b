// Kept so existing imports keep working; new code imports each primitive from its own file.
export { Badge } from "./badge";
export { EmptyState } from "./empty-state";
export { ErrorAlert } from "./error-alert";
