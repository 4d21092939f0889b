import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { Input } from "../../../ui/input";
import { Textarea } from "../../../ui/textarea";
import { useFireTrigger } from "../api/fire-trigger";
import type { Trigger } from "../api/trigger-records";
import { HelpLabel } from "./help-label";
import { Modal } from "./modal";

/** Fires a trigger by hand; an external one needs its token. The token typed is not kept. */
export function FireDialog({ trigger, onClose }: { trigger: Trigger; onClose: () => void }) {
  const { t } = useTranslation();
  const id = useId();
  const fire = useFireTrigger();
  const [message, setMessage] = useState(trigger.activation_message);
  const [token, setToken] = useState("");
  return (
    <Modal
      open
      onOpenChange={(open) => (open ? undefined : onClose())}
      busy={fire.isPending}
      testId="trigger-fire-dialog"
      title={t("triggers.triggerImmediately")}
      description={t("triggers.submitActivationMessageServerGenerate")}
      footer={
        <>
          <Button variant="outline" disabled={fire.isPending} onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button
            disabled={fire.isPending}
            onClick={() =>
              fire.mutate({ id: trigger.id, body: { activation_message: message, token } }, { onSuccess: onClose })
            }
          >
            {t("common.submit")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-3">
        {trigger.type === "external" ? (
          <div className="flex flex-col gap-1">
            <HelpLabel htmlFor={`${id}-token`} help={t("triggers.externalTriggerMustCarryToken")}>
              {t("triggers.token")}
            </HelpLabel>
            <Input
              id={`${id}-token`}
              type="password"
              autoComplete="off"
              value={token}
              onChange={(e) => setToken(e.target.value)}
            />
          </div>
        ) : null}
        <div className="flex flex-col gap-1">
          <HelpLabel htmlFor={`${id}-message`} help={t("triggers.activationMessageCarriedTriggerEnter")}>
            {t("triggers.activationNews")}
          </HelpLabel>
          <Textarea id={`${id}-message`} rows={5} value={message} onChange={(e) => setMessage(e.target.value)} />
        </div>
      </div>
    </Modal>
  );
}
