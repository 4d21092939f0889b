import { useEffect } from "react";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useNavigate, type NavigateFunction } from "react-router";
import { toast } from "sonner";
import { authService, type AuthEvent } from "@orvane/business/auth/auth-service";
import { t } from "@orvane/business/i18n/instance";
import { CONSOLE_USER_LANGUAGE_CHANGE_EVENT } from "@orvane/business/i18n/locale";
import { consoleQueryKeys } from "@orvane/business/query/console-query-keys";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { runAuthResetStage } from "./auth-reset-hooks";

/** One toast id, so several expiries at once show a single toast. */
export const SESSION_EXPIRED_TOAST_ID = "auth-session-expired";

export function handleAuthEvent(event: AuthEvent, queryClient: QueryClient, navigate: NavigateFunction): void {
  runAuthResetStage("stop-channel", event.principalID);
  queryClient.clear();
  runAuthResetStage("reset-stores", event.principalID);
  if (event.type === "signed-in") return;
  runAuthResetStage("clear-principal", event.principalID);
  if (event.type === "expired") {
    toast.error(t("auth.sessionInvalidRetry"), { id: SESSION_EXPIRED_TOAST_ID });
  }
  void navigate("/login", { replace: true });
}

/** Skill lists are the only data whose text follows the user's language. */
export function invalidateLanguageDependentQueries(queryClient: QueryClient): void {
  for (const queryKey of [
    consoleQueryKeys.skills(),
    consoleQueryKeys.adminSkills(),
    sessionQueryKeys.capabilitySkills(),
  ]) {
    void queryClient.invalidateQueries({ queryKey });
  }
}

// Route loaders run before the first render, so an expiry found by a loader
// (or a sign-in completed by one) happens before the bridge is mounted. Such
// events wait here and are handled as soon as it mounts.
let bridgeMounted = false;
const eventsBeforeMount: AuthEvent[] = [];
authService.subscribe((event) => {
  if (!bridgeMounted) eventsBeforeMount.push(event);
});

/** Keeps caches, stores and the location in step with the sign-in. Renders nothing. */
export function AuthEventBridge() {
  const queryClient = useQueryClient();
  const navigate = useNavigate();

  useEffect(() => {
    bridgeMounted = true;
    for (const event of eventsBeforeMount.splice(0)) handleAuthEvent(event, queryClient, navigate);
    const unsubscribe = authService.subscribe((event) => handleAuthEvent(event, queryClient, navigate));
    return () => {
      bridgeMounted = false;
      unsubscribe();
    };
  }, [queryClient, navigate]);

  useEffect(() => {
    const onLanguageChange = () => invalidateLanguageDependentQueries(queryClient);
    window.addEventListener(CONSOLE_USER_LANGUAGE_CHANGE_EVENT, onLanguageChange);
    return () => window.removeEventListener(CONSOLE_USER_LANGUAGE_CHANGE_EVENT, onLanguageChange);
  }, [queryClient]);

  return null;
}
