import { useCallback, useEffect, useState } from "react";
import { authService } from "../../../auth/auth-service";
import { localStore } from "../../../storage/local-storage";
import { readLocalView, writeLocalView, type LocalView } from "../model/local-view";

/** The signed-in user's id ("" when unknown). */
export const currentUserId = () => authService.getIdentity()?.userID ?? "";

/**
 * The signed-in user's local view of one work group: read when the editor opens (and written back
 * at once, so a corrupt entry is replaced), written after every change.
 */
export function useLocalView(workGroupId: string) {
  const [userId] = useState(currentUserId);
  const [view, setView] = useState<LocalView>(() => readLocalView(localStore, userId, workGroupId));
  useEffect(() => {
    writeLocalView(localStore, userId, workGroupId, view);
  }, [userId, workGroupId, view]);
  const update = useCallback((change: (view: LocalView) => LocalView) => setView((v) => change(v)), []);
  return [view, update] as const;
}
