// Registers, at start, the work other parts of the console need done on
// auth events. Keep the imports here light: this module is in the first
// chunk. Add one line per owner.
import { registerAuthResetHook } from "./auth-reset-hooks";
import { resolveChannelSocketURL } from "../desktop-runtime/desktop-runtime";
import {
  clearStoredSessionState,
  getChannelClient,
  setChannelURLResolver,
} from "@/features/sessions/channel-ws.client";
import { sessionRuntimeStore } from "@/features/sessions/workspace-store";

registerAuthResetHook("stop-channel", () => getChannelClient().stop());
registerAuthResetHook("reset-stores", () => sessionRuntimeStore.reset());
registerAuthResetHook("clear-principal", (principalID) => clearStoredSessionState(principalID));

// The channel socket goes straight to the configured server, not to the page's origin.
setChannelURLResolver(resolveChannelSocketURL);
