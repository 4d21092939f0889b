// What the auth-event bridge does to other parts of the console on every
// sign-in, sign-out and expiry. Owners register their work once at start
// (see auth-reset-wiring.ts) instead of the root importing them.
export type AuthResetStage =
  /** 1. stop live connections (the channel client) */
  | "stop-channel"
  /** 3. after the query cache is dropped: reset in-memory stores */
  | "reset-stores"
  /** 4. sign-out and expiry only: remove the principal's stored data */
  | "clear-principal";

type Hook = (principalID: string) => void;

const hooks: Record<AuthResetStage, Hook[]> = {
  "stop-channel": [],
  "reset-stores": [],
  "clear-principal": [],
};

export function registerAuthResetHook(stage: AuthResetStage, hook: Hook): () => void {
  hooks[stage].push(hook);
  return () => {
    const index = hooks[stage].indexOf(hook);
    if (index >= 0) hooks[stage].splice(index, 1);
  };
}

/** Runs every hook of a stage; one failing hook does not stop the others. */
export function runAuthResetStage(stage: AuthResetStage, principalID: string): void {
  for (const hook of [...hooks[stage]]) {
    try {
      hook(principalID);
    } catch (error) {
      setTimeout(() => {
        throw error;
      }, 0);
    }
  }
}
