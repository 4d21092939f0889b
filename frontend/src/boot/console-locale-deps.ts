// The calls the locale provider uses to keep the language in the signed-in
// user's reply-language preference.
import { authService } from "@orvane/business/auth/auth-service";
import type { ConsoleLocaleDeps } from "@orvane/business/i18n/console-locale-provider";
import { fetchUserPreference, saveUserPreference, type UserPreference } from "@orvane/business/features/preferences";

export const consoleLocaleDeps: ConsoleLocaleDeps<UserPreference> = {
  auth: authService,
  readPreference: () => fetchUserPreference(),
  savePreference: (preference) => saveUserPreference(preference),
};
