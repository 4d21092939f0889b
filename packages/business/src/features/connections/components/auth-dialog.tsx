import { Dialog } from "@base-ui/react/dialog";
import { LoaderCircle, RefreshCw, RotateCcw } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { Label } from "../../../ui/label";
import { NativeSelect } from "../../../ui/native-select";
import { isSupportedField as isSupported, resolveText, statusWordKey } from "../model/auth-flow";
import { canRefreshQr, messageLine, shownStatus } from "../model/auth-state";
import { connectorDisplayName } from "../model/connector-text";
import { AuthFormFields } from "./auth-form-fields";
import { AuthQrArea } from "./auth-qr-area";
import { useAuthDialog, type AuthTarget } from "./use-auth-dialog";

const selectId = "connector-auth-flow";
const resourceId = "connector-auth-resource";

/** The authentication dialog for one connector channel; a new target starts from a clean state. */
export function AuthDialog({ target, onClose }: { target: AuthTarget | null; onClose: () => void }) {
  if (!target) return null;
  return <AuthDialogInstance key={`${target.cardId}\u0000${target.channelId}`} target={target} onClose={onClose} />;
}

function AuthDialogInstance({ target, onClose }: { target: AuthTarget; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const auth = useAuthDialog(target, onClose);
  const { state, kind, flow } = auth;
  const name = connectorDisplayName(target.connector, i18n.language) || target.cardId;
  const submitted = state.startResult !== null || state.statusResult !== null || auth.starting;
  const status = shownStatus(state);
  const resourceReady = !auth.needsResource || auth.resourceKey !== "";
  const resources = flow?.resource_list ?? [];
  return (
    <Dialog.Root open onOpenChange={(open) => (open ? undefined : auth.close())}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="connection-auth-dialog"
          data-flow-kind={kind}
          data-status={status}
          className="fixed top-1/2 left-1/2 z-50 flex max-h-[92vh] w-[min(94vw,30rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 overflow-auto rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
              {t("connections.authDialogTitle", { name })}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
              {kind === "form" ? t("connections.authFormDialogDescription") : t("connections.authDialogDescription")}
            </Dialog.Description>
          </div>

          {auth.flows.length > 1 ? (
            <div className="flex flex-col gap-1.5">
              <Label htmlFor={selectId}>{t("connections.authMethodLabel")}</Label>
              <NativeSelect
                id={selectId}
                value={flow?.id ?? ""}
                disabled={auth.starting || state.startResult !== null || state.statusResult !== null}
                onChange={(event) => auth.pickFlow(event.target.value)}
              >
                {auth.flows.map((option) => (
                  <option key={option.id} value={option.id}>
                    {option.title || option.id}
                  </option>
                ))}
              </NativeSelect>
            </div>
          ) : null}

          {auth.needsResource && kind !== "unsupported" ? (
            <div className="flex flex-col gap-1.5">
              <Label htmlFor={resourceId}>
                {t("connections.authResourceLabel")}
                <span className="ml-0.5 text-red-600" aria-hidden>
                  *
                </span>
              </Label>
              <NativeSelect
                id={resourceId}
                required
                value={auth.resourceKey}
                disabled={resources.length === 0 || (kind === "form" && submitted)}
                onChange={(event) => auth.setResourceKey(event.target.value)}
              >
                <option value="">{t("connections.authFormSelectPlaceholder")}</option>
                {resources.map((resource) => (
                  <option key={resource.resource_key} value={resource.resource_key}>
                    {resource.label}
                  </option>
                ))}
              </NativeSelect>
            </div>
          ) : null}

          {kind === "qr" ? (
            <AuthQrArea
              resourceMissing={!resourceReady}
              image={state.statusResult?.qr_code_image || state.startResult?.qr_code_image || ""}
              failed={state.startError !== null}
            />
          ) : kind === "form" ? (
            <AuthFormFields
              flow={flow}
              values={state.values}
              disabled={auth.starting || status === "authenticated"}
              onChange={auth.setValue}
              onSubmit={auth.submit}
            />
          ) : (
            <p className="text-sm text-zinc-600 dark:text-zinc-300" data-testid="connection-auth-unsupported">
              {t("connections.authUnsupportedFlow")}
            </p>
          )}

          {kind === "unsupported" ? null : (
            <div className="flex flex-col gap-0.5 text-sm" role="status" data-testid="connection-auth-status">
              <span className="font-medium text-zinc-900 dark:text-zinc-100">
                {t(statusWordKey(kind, status, submitted))}
              </span>
              <span className="break-words text-zinc-500 dark:text-zinc-400" data-testid="connection-auth-message">
                {resolveText(t, messageLine(state, kind))}
              </span>
            </div>
          )}

          <div className="flex flex-wrap justify-end gap-2">
            {kind === "qr" && canRefreshQr(state) ? (
              <Button variant="outline" disabled={auth.refreshing} onClick={() => void auth.refresh()}>
                {auth.refreshing ? <LoaderCircle className="animate-spin" aria-hidden /> : <RefreshCw aria-hidden />}
                {t("connections.refreshQrCode")}
              </Button>
            ) : null}
            {kind === "qr" && resourceReady && state.startError !== null ? (
              <Button variant="outline" disabled={auth.starting} onClick={auth.retry}>
                <RotateCcw aria-hidden />
                {t("connections.retryAuthStart")}
              </Button>
            ) : null}
            <Button variant="outline" onClick={auth.close}>
              {state.done ? t("common.close") : t("common.cancel")}
            </Button>
            {kind === "form" ? (
              <Button
                type="submit"
                form="connector-auth-form"
                disabled={
                  !resourceReady ||
                  (flow?.fields ?? []).some((field) => !isSupported(field)) ||
                  !target.cardId ||
                  !auth.channelId ||
                  status === "authenticated" ||
                  auth.starting
                }
              >
                {auth.starting ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                {t("connections.submitAuthForm")}
              </Button>
            ) : null}
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
