// Registers, at start, the work other parts of the console need done on
// auth events. Keep the imports here light: this module is in the first
// chunk. Add one line per owner, e.g.
//   registerAuthResetHook("stop-channel", () => getChannelClient().stop());
//   registerAuthResetHook("reset-stores", () => sessionRuntimeStore.reset());
//   registerAuthResetHook("clear-principal", clearStoredSessionState);
export {};
