// The calls the locale provider uses to keep the language in the signed-in
// user's reply-language preference. Its first read is the one main.tsx started
// with a stored sign-in, when there is one.
import { authService } from "@orvane/business/auth/auth-service";
import type { ConsoleLocaleDeps } from "@orvane/business/i18n/console-locale-provider";
import { readUserPreference, saveUserPreference, type UserPreference } from "@orvane/business/features/preferences";

export const consoleLocaleDeps: ConsoleLocaleDeps<UserPreference> = {
  auth: authService,
  readPreference: () => readUserPreference(),
  savePreference: (preference) => saveUserPreference(preference),
};
