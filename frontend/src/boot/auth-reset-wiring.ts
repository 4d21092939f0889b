// Registers, at start, the work other parts of the console need done on
// auth events. Keep the imports here light: this module is in the first
// chunk. Add one line per owner. (The channel client and the session runtime
// store register their own hooks when they are first loaded.)
import { registerAuthResetHook } from "./auth-reset-hooks";
import { resolveChannelSocketURL } from "../desktop-runtime/desktop-runtime";
// The sessions feature's index.ts does not export these two yet.
// eslint-disable-next-line orvane/import-boundaries
import { setChannelURLResolver } from "@/features/sessions/channel-url";
// eslint-disable-next-line orvane/import-boundaries
import { clearStoredSessionState } from "@/features/sessions/session-storage";

registerAuthResetHook("clear-principal", (principalID) => clearStoredSessionState(principalID));

// The channel socket goes straight to the configured server, not to the page's origin.
setChannelURLResolver(resolveChannelSocketURL);
