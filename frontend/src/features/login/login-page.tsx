import { useEffect, useState, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { LoaderCircle, LogIn, ShieldCheck } from "lucide-react";
import { markErrorShown } from "@orvane/business/api/error-report";
import { authService, type EnterpriseAuthProvider } from "@orvane/business/auth/auth-service";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { LanguageMenu } from "@orvane/business/i18n/language-menu";
import { singleSignOnReturnPath } from "@orvane/business/features/login";
import { fetchSetupState, type SetupState } from "@orvane/business/features/setup";
import { isMountedPath } from "@orvane/business/manifest/mounted-routes";
import { Button } from "@orvane/business/ui/button";
import { Badge } from "@orvane/business/ui/badge";
import { ErrorAlert } from "@orvane/business/ui/error-alert";
import { Input } from "@orvane/business/ui/input";
import { Label } from "@orvane/business/ui/label";
import { NativeSelect } from "@orvane/business/ui/native-select";
import { saveServerBaseURI } from "../../desktop-runtime/desktop-runtime";

export interface LoginPageData {
  destination: string;
  serverBaseURI: string;
  history: string[];
  /** Why the stored server address could not be used, if it could not. */
  serverError: string;
}

const LOCAL_ACCOUNT = "local";
const SERVER_PLACEHOLDER = "http://127.0.0.1:18888";

/** A server without an administrator is set up before anyone signs in. */
function needsAdministrator(state: SetupState): boolean {
  return !state.completed && state.admin_required;
}

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export function LoginPage({ data }: { data: LoginPageData }) {
  const { t } = useConsoleLocale();
  const navigate = useNavigate();
  const [serverBaseURI, setServerBaseURI] = useState(data.serverBaseURI);
  const [providers, setProviders] = useState<EnterpriseAuthProvider[]>([]);
  const [providerKey, setProviderKey] = useState(LOCAL_ACCOUNT);
  const [userName, setUserName] = useState(() => authService.getLastUserName());
  const [password, setPassword] = useState("");
  const [error, setError] = useState(data.serverError);
  const [busy, setBusy] = useState(false);
  // The account sources are asked for the saved server address; while the field
  // holds an unsaved address there is none to ask (null), and an answer still on
  // its way for an earlier address is dropped.
  const [sourcesAddress, setSourcesAddress] = useState<{ address: string } | null>(() => ({
    address: data.serverBaseURI,
  }));
  const [signOnChecked, setSignOnChecked] = useState(false);

  useEffect(() => {
    try {
      if (authService.completeEnterpriseAuthFromHash()) {
        void navigate(data.destination, { replace: true });
        return;
      }
    } catch (cause) {
      setError(errorText(cause, t("login.loginFailed")));
    }
    setSignOnChecked(true);
    // Runs once when the page opens.
  }, []);

  useEffect(() => {
    if (!signOnChecked || !sourcesAddress) return;
    let active = true;
    authService.fetchEnterpriseAuthProviders().then(
      (list) => {
        if (active) setProviders(list);
      },
      () => {
        if (active) setProviders([]);
      },
    );
    return () => {
      active = false;
    };
  }, [signOnChecked, sourcesAddress]);

  const directoryProviders = providers.filter((provider) => provider.type === "ldap");
  const redirectProviders = providers.filter((provider) => provider.type === "oidc" || provider.type === "saml");

  function changeServerBaseURI(value: string) {
    setServerBaseURI(value);
    setProviders([]);
    setProviderKey(LOCAL_ACCOUNT);
    setSourcesAddress(null);
  }

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy) return;
    setError("");
    setBusy(true);
    try {
      const saved = await saveServerBaseURI(serverBaseURI);
      setServerBaseURI(saved);
      // A newly saved address has its own account sources: ask again.
      setSourcesAddress((current) => (current?.address === saved ? current : { address: saved }));
      const setup = await fetchSetupState();
      if (needsAdministrator(setup)) {
        // A server without an administrator is set up first, where this build has the setup page.
        if (isMountedPath("/setup")) void navigate("/setup", { replace: true });
        else setError(t("login.setupRequired"));
        return;
      }
      if (providerKey === LOCAL_ACCOUNT) await authService.loginWithPassword(userName, password);
      else await authService.loginWithEnterprisePassword(providerKey, userName, password);
      void navigate(data.destination, { replace: true });
    } catch (cause) {
      markErrorShown(cause);
      setError(errorText(cause, t("login.loginFailed")));
    } finally {
      setBusy(false);
    }
  }

  function startSingleSignOn(provider: EnterpriseAuthProvider) {
    window.location.assign(
      authService.buildEnterpriseAuthStartURL(provider.providerKey, singleSignOnReturnPath(data.destination)),
    );
  }

  const productName = t("app.productName");

  return (
    <main className="relative flex min-h-screen items-center justify-center bg-zinc-50 px-4 py-12 dark:bg-zinc-950">
      <div
        aria-hidden
        className="pointer-events-none absolute inset-0 bg-[radial-gradient(60rem_30rem_at_50%_-10%,rgb(228_228_231/0.9),transparent)] dark:bg-[radial-gradient(60rem_30rem_at_50%_-10%,rgb(39_39_42/0.7),transparent)]"
      />
      <div className="absolute top-3 right-3">
        <LanguageMenu />
      </div>
      <div className="relative w-full max-w-sm">
        <div className="rounded-2xl border border-zinc-200 bg-white p-7 shadow-sm dark:border-zinc-800 dark:bg-zinc-900">
          <header className="mb-6 flex flex-col items-center gap-3 text-center">
            <div className="flex items-center gap-2.5">
              <img
                src="/orvane-logo.png"
                alt={productName}
                className="size-9 rounded-lg border border-zinc-200 dark:border-zinc-700"
              />
              <span className="text-lg font-semibold tracking-tight text-zinc-900 dark:text-zinc-50">
                {productName}
              </span>
            </div>
            <Badge>
              <ShieldCheck aria-hidden />
              {t("login.secureSign")}
            </Badge>
            <h1 className="text-xl font-semibold tracking-tight text-zinc-900 dark:text-zinc-50">
              {t("login.enterOrvaneConsole", { productName })}
            </h1>
          </header>

          <form className="flex flex-col gap-4" onSubmit={submit} noValidate>
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="loginServerBaseURI">{t("login.serverBaseURI")}</Label>
              <Input
                id="loginServerBaseURI"
                name="serverBaseURI"
                type="url"
                inputMode="url"
                autoComplete="url"
                spellCheck={false}
                placeholder={SERVER_PLACEHOLDER}
                list={data.history.length > 0 ? "loginServerBaseURIHistory" : undefined}
                value={serverBaseURI}
                onChange={(event) => changeServerBaseURI(event.target.value)}
              />
              {data.history.length > 0 ? (
                <datalist id="loginServerBaseURIHistory">
                  {data.history.map((address) => (
                    <option key={address} value={address} />
                  ))}
                </datalist>
              ) : null}
            </div>

            {directoryProviders.length > 0 ? (
              <div className="flex flex-col gap-1.5">
                <Label htmlFor="loginProvider">{t("login.accountSource")}</Label>
                <NativeSelect
                  id="loginProvider"
                  value={providerKey}
                  onChange={(event) => setProviderKey(event.target.value)}
                >
                  <option value={LOCAL_ACCOUNT}>{t("login.localAccount")}</option>
                  {directoryProviders.map((provider) => (
                    <option key={provider.providerKey} value={provider.providerKey}>
                      {provider.name}
                    </option>
                  ))}
                </NativeSelect>
              </div>
            ) : null}

            <div className="flex flex-col gap-1.5">
              <Label htmlFor="userName">{t("common.username")}</Label>
              <Input
                id="userName"
                name="userName"
                autoComplete="username"
                placeholder={t("login.pleaseEnterUsernamePlaceholder")}
                value={userName}
                onChange={(event) => setUserName(event.target.value)}
              />
            </div>

            <div className="flex flex-col gap-1.5">
              <Label htmlFor="password">{t("login.password")}</Label>
              <Input
                id="password"
                name="password"
                type="password"
                autoComplete="current-password"
                placeholder={t("login.pleaseEnterPasswordPlaceholder")}
                value={password}
                onChange={(event) => setPassword(event.target.value)}
              />
            </div>

            {error ? <ErrorAlert data-testid="login-error">{error}</ErrorAlert> : null}

            <Button type="submit" className="mt-1 w-full" disabled={busy}>
              {busy ? <LoaderCircle aria-hidden className="animate-spin" /> : <LogIn aria-hidden />}
              {busy ? t("login.login") : t("login.loginEnter")}
            </Button>
          </form>

          {redirectProviders.length > 0 ? (
            <div className="mt-6">
              <div className="mb-4 flex items-center gap-3 text-xs text-zinc-500 dark:text-zinc-400">
                <span className="h-px flex-1 bg-zinc-200 dark:bg-zinc-800" />
                {t("login.enterpriseSignOn")}
                <span className="h-px flex-1 bg-zinc-200 dark:bg-zinc-800" />
              </div>
              <div className="flex flex-col gap-2">
                {redirectProviders.map((provider) => (
                  <Button
                    key={provider.providerKey}
                    variant="outline"
                    className="w-full"
                    onClick={() => startSingleSignOn(provider)}
                  >
                    {provider.name}
                  </Button>
                ))}
              </div>
            </div>
          ) : null}
        </div>
      </div>
    </main>
  );
}
