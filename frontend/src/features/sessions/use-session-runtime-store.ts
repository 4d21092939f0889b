// Reads a slice of the session runtime store in a component; the component
// redraws only when that slice changes (the store keeps unchanged slices).
import { useSyncExternalStore } from "react";
import { sessionRuntimeStore, type SessionRuntimeState, type SessionRuntimeStore } from "./workspace-store";

export function useSessionRuntimeStore<T>(
  select: (state: SessionRuntimeState) => T,
  store: SessionRuntimeStore = sessionRuntimeStore,
): T {
  return useSyncExternalStore(
    store.subscribe,
    () => select(store.getState()),
    () => select(store.getState()),
  );
}
