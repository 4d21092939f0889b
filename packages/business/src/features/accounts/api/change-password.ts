// POST /me/password. A plain call, not a TanStack mutation: its variables would keep both
// passwords in the mutation cache.
import { consoleApi } from "../../../api/console-api";

export const changePassword = (oldPassword: string, newPassword: string) =>
  consoleApi
    .requestJSON("/me/password", { old_password: oldPassword, new_password: newPassword }, "POST")
    .then(() => undefined);
