// Desktop notices for the open session: in the desktop window only (the shell grants the console
// origin and shows them as desktop notifications), and only while the window is not focused. A click
// brings the window forward on that session. The workspace calls this; it is mounted only while a
// user is signed in, so a signed-out console never notifies.
import { useEffect, useRef } from "react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import {
  desktopNoticeReason,
  followRun,
  desktopNoticeTag,
  type DesktopNoticeReason,
  type DesktopNoticeState,
  type SeenRequests,
} from "./desktop-notice";

const TITLE_KEYS: Record<DesktopNoticeReason, string> = {
  approval: "sessions.desktopNotice.approval",
  question: "sessions.desktopNotice.question",
  finished: "sessions.desktopNotice.finished",
};

/** True inside the desktop window (the page runs with the host bridge) and when the page has notices. */
function desktopNoticesAvailable(): boolean {
  return typeof window !== "undefined" && !!window.orvaneHost && typeof window.Notification === "function";
}

export interface DesktopNoticesInput extends DesktopNoticeState {
  /** the session's name as the sidebar shows it */
  title: string;
  /** selects the session in the workspace */
  open: (sessionId: string) => void;
}

export function useDesktopNotices({
  sessionId,
  title,
  approval,
  question,
  running,
  waiting,
  compressing,
  open,
}: DesktopNoticesInput) {
  const { t } = useConsoleLocale();
  const before = useRef<DesktopNoticeState | null>(null);
  const seen = useRef<SeenRequests>(new Map());
  const latest = useRef({ t, title, open });
  latest.current = { t, title, open };

  useEffect(() => {
    if (!desktopNoticesAvailable() || Notification.permission !== "default") return;
    // WebKit lets a page ask only while the user acts on it: the first click or key asks.
    const ask = () => {
      stop();
      void Notification.requestPermission().catch(() => undefined);
    };
    const stop = () => {
      window.removeEventListener("pointerdown", ask, true);
      window.removeEventListener("keydown", ask, true);
    };
    window.addEventListener("pointerdown", ask, true);
    window.addEventListener("keydown", ask, true);
    return stop;
  }, []);

  useEffect(() => {
    const after = followRun(before.current, { sessionId, approval, question, running, waiting, compressing });
    const reason = desktopNoticeReason(before.current, after, seen.current);
    before.current = after;
    if (!reason || !desktopNoticesAvailable() || Notification.permission !== "granted" || document.hasFocus()) return;
    const { t: translate, title: name } = latest.current;
    const notice = new Notification(translate(TITLE_KEYS[reason], { title: name }), {
      body: translate("sessions.desktopNotice.body"),
      tag: desktopNoticeTag(sessionId),
    });
    notice.onclick = () => {
      window.focus();
      latest.current.open(sessionId);
      notice.close();
    };
  }, [sessionId, approval, question, running, waiting, compressing]);
}
