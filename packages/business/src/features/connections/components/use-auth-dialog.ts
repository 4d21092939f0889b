// Runs one authentication dialog: picks the flow, starts the server-side auth session (at once for
// a QR flow, on submit for a form), polls its status one call at a time, refreshes an ended QR
// code, completes once, and cancels the session when the dialog closes before completion.
// Form values live only in this component's state: never in the query cache or storage.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { markErrorShown, pageErrorText, shownErrorText } from "../../../api/error-report";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { authStatus } from "../api/auth-status";
import { cancelAuth } from "../api/cancel-auth";
import type { Connector } from "../api/connection-records";
import { invalidateChannels } from "../api/list-channels";
import { startAuth, startAuthBody } from "../api/start-auth";
import {
  flowKind,
  formInput,
  formSubmitError,
  initialValues,
  needsResource,
  resolveText,
  selectedFlow,
  supportedFlows,
} from "../model/auth-flow";
import {
  applyPollError,
  applyRefreshError,
  applyRefreshResult,
  applyStartFailure,
  applyStartResult,
  applyStatusResult,
  beginStart,
  classifyPollError,
  effectiveChannelId,
  initialAuthState,
  nextPollDelay,
  sessionIdOf,
  shouldPoll,
  type AuthEffect,
  type AuthState,
} from "../model/auth-state";

export interface AuthTarget {
  connector: Connector;
  cardId: string;
  channelId: string;
  /** the channel was just opened from the catalogue */
  pending: boolean;
}

export function useAuthDialog(target: AuthTarget, onClose: () => void) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const { connector, cardId } = target;
  const [pickedId, setPickedId] = useState("");
  const flow = selectedFlow(connector, pickedId);
  const kind = flowKind(flow);
  const needs = needsResource(connector);
  const [resourceKey, setResourceKey] = useState("");
  const [state, setState] = useState<AuthState>(() => initialAuthState(initialValues(flow)));
  const [starting, setStarting] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const stateRef = useRef(state);
  const completed = useRef(false);
  const generation = useRef(0);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const update = useCallback((change: (state: AuthState) => AuthState) => {
    stateRef.current = change(stateRef.current);
    setState(stateRef.current);
  }, []);

  const complete = useCallback(() => {
    if (completed.current) return;
    completed.current = true;
    update((s) => ({ ...s, done: true }));
    toast.success(t("connections.authSuccess"));
    onClose();
    client
      .refetchQueries({ queryKey: consoleQueryKeys.userConnectorChannels(), exact: true }, { throwOnError: true })
      .catch((error: unknown) => toast.error(shownErrorText(error)));
  }, [client, onClose, t, update]);

  const start = useCallback(
    async (options: { channelId?: string; input?: Record<string, string> } = {}) => {
      const channelId = options.channelId ?? effectiveChannelId(stateRef.current, target.channelId);
      if (!cardId || !channelId) return;
      const run = ++generation.current;
      update(beginStart);
      setStarting(true);
      try {
        const body = startAuthBody(
          { cardId, channelId, flowId: flow?.id ?? "" },
          needs ? resourceKey : "",
          options.input,
        );
        const result = await startAuth(body);
        if (run !== generation.current || !alive.current) return;
        const step = applyStartResult(stateRef.current, result, kind);
        update(() => step.state);
        apply(step.effect);
      } catch (error) {
        if (run !== generation.current || !alive.current) {
          markErrorShown(error);
          return;
        }
        const text = shownErrorText(error);
        update((s) => applyStartFailure(s, text));
      } finally {
        if (run === generation.current && alive.current) setStarting(false);
      }
    },
    // `apply` is declared below and only reads refs and stable callbacks
    [cardId, flow?.id, kind, needs, resourceKey, target.channelId, update],
  );

  const apply = (effect: AuthEffect) => {
    if (effect.type === "complete") complete();
    else if (effect.type === "toast") toast.error(resolveText(t, effect.text));
    else if (effect.type === "restart") void start({ channelId: effect.channelId });
  };

  // A QR flow starts by itself once the card, the channel and (when needed) the resource are known,
  // and again whenever one of them or the flow changes.
  useEffect(() => {
    if (kind !== "qr" || !cardId || !target.channelId || (needs && resourceKey === "")) return;
    void start({ channelId: target.channelId });
  }, [kind, cardId, target.channelId, flow?.id, resourceKey]);

  const sessionId = state.startResult?.auth_session_id ?? "";
  const poll = useQuery({
    queryKey: consoleQueryKeys.connectorAuthStatus(sessionId, state.round),
    queryFn: () =>
      authStatus({
        auth_session_id: sessionId,
        connector_card_id: cardId,
        connector_channel_id: effectiveChannelId(stateRef.current, target.channelId),
        flow_id: stateRef.current.startResult?.flow_id || flow?.id || "",
        refresh: false,
      }),
    enabled: shouldPoll(state),
    gcTime: 0,
    staleTime: 0,
    refetchOnMount: "always",
    refetchIntervalInBackground: false,
    refetchInterval: (query) =>
      nextPollDelay(
        stateRef.current,
        query.state.data,
        query.state.status === "error" ? pageErrorText(query.state.error) : null,
      ),
  });

  const appliedData = useRef("");
  useEffect(() => {
    if (!poll.data || poll.dataUpdatedAt === 0) return;
    const mark = `${sessionId}:${state.round}:${poll.dataUpdatedAt}`;
    if (appliedData.current === mark || !shouldPoll(stateRef.current)) return;
    appliedData.current = mark;
    const step = applyStatusResult(stateRef.current, poll.data, kind);
    update(() => step.state);
    apply(step.effect);
  }, [poll.data, poll.dataUpdatedAt]);

  const appliedError = useRef("");
  useEffect(() => {
    if (!poll.error || poll.errorUpdatedAt === 0) return;
    const mark = `${sessionId}:${state.round}:${poll.errorUpdatedAt}`;
    if (appliedError.current === mark || !shouldPoll(stateRef.current)) return;
    appliedError.current = mark;
    const text = shownErrorText(poll.error);
    const step = applyPollError(stateRef.current, kind, classifyPollError(text), text, target.channelId);
    update(() => step.state);
    apply(step.effect);
  }, [poll.error, poll.errorUpdatedAt]);

  const refresh = async () => {
    const s = stateRef.current;
    const id = s.startResult?.auth_session_id ?? "";
    if (!id) return;
    setRefreshing(true);
    try {
      const result = await authStatus({
        auth_session_id: id,
        connector_card_id: cardId,
        connector_channel_id: effectiveChannelId(s, target.channelId),
        flow_id: s.startResult?.flow_id || flow?.id || "",
        refresh: true,
      });
      if (!alive.current) return;
      const step = applyRefreshResult(stateRef.current, result, target.channelId);
      update(() => step.state);
      apply(step.effect);
    } catch (error) {
      if (!alive.current) return;
      const text = shownErrorText(error);
      const step = applyRefreshError(stateRef.current, classifyPollError(text), text, target.channelId);
      update(() => step.state);
      apply(step.effect);
    } finally {
      if (alive.current) setRefreshing(false);
    }
  };

  const close = () => {
    generation.current++;
    if (!completed.current) {
      const s = stateRef.current;
      const channelId = effectiveChannelId(s, target.channelId);
      const id = sessionIdOf(s);
      if (cardId && channelId && (target.pending || id)) {
        cancelAuth({ auth_session_id: id, connector_card_id: cardId, connector_channel_id: channelId })
          .then((result) => {
            if (result.auth_status === "authenticated") void invalidateChannels(client);
          })
          .catch(markErrorShown);
      }
    }
    onClose();
  };

  const pickFlow = (id: string) => {
    const next = selectedFlow(connector, id);
    generation.current++;
    completed.current = false;
    setPickedId(id);
    setResourceKey("");
    setStarting(false);
    update(() => initialAuthState(initialValues(next)));
  };

  const submit = () => {
    const problem = formSubmitError(flow, stateRef.current.values, { needed: needs, chosen: resourceKey });
    if (problem) {
      update((s) => ({ ...s, formError: problem }));
      return;
    }
    void start({ input: formInput(flow, stateRef.current.values) });
  };

  const setValue = (name: string, value: string) =>
    update((s) => ({ ...s, values: { ...s.values, [name]: value }, formError: null }));

  return {
    flows: supportedFlows(connector),
    flow,
    kind,
    needsResource: needs,
    resourceKey,
    setResourceKey,
    pickFlow,
    state,
    starting,
    refreshing,
    channelId: effectiveChannelId(state, target.channelId),
    submit,
    setValue,
    refresh,
    retry: () => void start(),
    close,
  };
}
