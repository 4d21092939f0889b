// The user's preference record travels whole on every save. Two writers change it: the language
// switch (which reads the record and writes it back with the new reply language) and the
// preferences card. Interleaved, the later write carries the other's old fields and undoes them,
// so each write waits for the one before it.
let tail: Promise<unknown> = Promise.resolve();

/** Runs `write` after every preference write queued before it has finished (or failed). */
export function queuePreferenceWrite<T>(write: () => Promise<T>): Promise<T> {
  const run = tail.then(write, write);
  tail = run.catch(() => undefined);
  return run;
}
