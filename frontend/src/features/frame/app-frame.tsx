import { Suspense, useEffect, useState, type ReactNode } from "react";
import { Outlet, useLocation, useMatches, useNavigate } from "react-router";
import { ShieldAlert } from "lucide-react";
import { authService } from "@orvane/business/auth/auth-service";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { useMeState } from "@orvane/business/features/me";
import { EmptyState } from "@orvane/business/ui/empty-state";
import { SessionWorkspace } from "@/features/sessions";
import {
  followFrameView,
  frameIdentity,
  initialFrameView,
  isWorkspacePath,
  setupRedirectTarget,
  type FrameViewChoice,
} from "./frame-identity";
import { buildMenu } from "./menu";
import { SettingsView } from "./settings-view";
import { UpdateNotice } from "./update-notice";
import { UserMenu } from "./user-menu";
import { WorkspaceShell } from "./workspace-shell";
import "./frame.css";

function deepestHandleAdminOnly(matches: ReturnType<typeof useMatches>): boolean {
  const handle = matches[matches.length - 1]?.handle as { adminOnly?: unknown } | undefined;
  return handle?.adminOnly === true;
}

/**
 * Everything a signed-in user sees around the pages of /app. `replacement`
 * takes the place of the matched page (the error view of /app).
 */
export function AppFrame({ replacement }: { replacement?: ReactNode }) {
  const { t } = useConsoleLocale();
  const location = useLocation();
  const navigate = useNavigate();
  const matches = useMatches();
  const [choice, setChoice] = useState<FrameViewChoice>(() => ({
    view: initialFrameView(location.pathname),
    pathname: location.pathname,
  }));
  // The address moved (a link, the browser history): the view follows it during this render.
  const followed = followFrameView(choice, location.pathname);
  if (followed !== choice) setChoice(followed);
  const view = followed.view;
  const meState = useMeState();
  const me = meState.data;

  useEffect(() => {
    if (me) authService.persistIdentity(me);
  }, [me]);

  const stored = authService.getIdentity();
  const identity = frameIdentity(me, stored, t("app.fallbackUserName"));
  const known = Boolean(me || stored);

  const setupTarget = setupRedirectTarget(me, identity.isAdmin, location);
  useEffect(() => {
    if (setupTarget) void navigate(setupTarget, { replace: true });
  }, [setupTarget, navigate]);

  const menu = buildMenu({ advancedEnabled: identity.advancedEnabled, developerMode: me?.orvaneDevModel ?? false }, t);

  function openSessions() {
    setChoice({ view: "workspace", pathname: location.pathname });
    void navigate("/app/sessions", { replace: true });
  }

  function openSettings() {
    setChoice({ view: "settings", pathname: location.pathname });
    void navigate("/app", { replace: true });
  }

  async function signOut() {
    await authService.logout();
    void navigate("/login", { replace: true });
  }

  if (view === "workspace") {
    const footer = (
      <>
        <UpdateNotice />
        <UserMenu userName={identity.userName} onOpenSettings={openSettings} onSignOut={() => void signOut()} />
      </>
    );
    // The workspace writes the chosen session into the address. It waits for its own address and
    // for the setup redirect, so that write never replaces a navigation that is still under way
    // (the way back from a settings page, the way to the setup page).
    const ready = isWorkspacePath(location.pathname) && !setupTarget;
    return (
      <WorkspaceShell footer={footer}>
        {(fill) =>
          ready && (
            <Suspense fallback={null}>
              <SessionWorkspace advancedEnabled={identity.advancedEnabled} layout={fill} />
            </Suspense>
          )
        }
      </WorkspaceShell>
    );
  }

  let content: ReactNode = replacement ?? <Outlet />;
  if (me?.setupRequired && known && !identity.isAdmin) {
    content = (
      <EmptyState
        className="min-h-full"
        icon={<ShieldAlert aria-hidden />}
        title={t("app.setupRequiredTitle")}
        description={t("app.setupRequiredDescription")}
      />
    );
  } else if (deepestHandleAdminOnly(matches) && known && !identity.isAdmin) {
    content = (
      <EmptyState
        className="min-h-full"
        icon={<ShieldAlert aria-hidden />}
        title={t("app.adminRequiredTitle")}
        description={t("app.adminRequiredDescription")}
      />
    );
  }

  return (
    <SettingsView
      menu={menu}
      pathname={location.pathname}
      onOpenSessions={openSessions}
      onSignOut={() => void signOut()}
    >
      {content}
    </SettingsView>
  );
}
