// Maps from session id to a value, changed without copying when nothing changes.
export type BySession<T> = Readonly<Record<string, T>>;

export function withKey<T>(map: BySession<T>, key: string, value: T): BySession<T> {
  return Object.hasOwn(map, key) && map[key] === value ? map : { ...map, [key]: value };
}

export function withoutKey<T>(map: BySession<T>, key: string): BySession<T> {
  if (!Object.hasOwn(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

/** Sets the session's value, or removes its key for undefined. */
export function setOrRemove<T>(map: BySession<T>, key: string, value: T | undefined): BySession<T> {
  return value === undefined ? withoutKey(map, key) : withKey(map, key, value);
}

/** The same object when every field is the very same value. */
export function sameFields<S extends object>(previous: S, next: S): S {
  for (const key of Object.keys(next) as (keyof S)[]) if (previous[key] !== next[key]) return next;
  return previous;
}
