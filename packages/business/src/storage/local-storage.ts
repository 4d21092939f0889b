// The one guard around local storage: a page without storage, a blocked
// storage or a full one loses values, never throws.
import type { z } from "zod";

export type StorageSource = () => Storage | null;

/** window.localStorage when the page has one and may use it, else null. */
export function browserLocalStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

export interface StorageAccess {
  /** The stored text, or null when absent or unreadable. */
  read(key: string): string | null;
  /** Stores the text; a full or blocked storage only loses it. */
  write(key: string, value: string): void;
  remove(key: string): void;
  /** The stored JSON value when it parses and matches the schema, else null. */
  readJSON<T extends z.ZodType>(key: string, schema: T): z.output<T> | null;
  /** Every stored key (none when storage is unreadable). */
  keys(): string[];
}

export function createStorageAccess(source: StorageSource = browserLocalStorage): StorageAccess {
  const read = (key: string): string | null => {
    try {
      return source()?.getItem(key) ?? null;
    } catch {
      return null;
    }
  };
  return {
    read,
    write(key, value) {
      try {
        source()?.setItem(key, value);
      } catch {
        // a full or blocked storage only loses the value
      }
    },
    remove(key) {
      try {
        source()?.removeItem(key);
      } catch {
        // nothing stored that could be removed
      }
    },
    keys() {
      try {
        const storage = source();
        if (!storage) return [];
        return Array.from({ length: storage.length }, (_, i) => storage.key(i)).filter(
          (key): key is string => key !== null,
        );
      } catch {
        return [];
      }
    },
    readJSON(key, schema) {
      const raw = read(key);
      if (raw === null) return null;
      try {
        const parsed = schema.safeParse(JSON.parse(raw));
        return parsed.success ? parsed.data : null;
      } catch {
        return null;
      }
    },
  };
}

/** The page's local storage behind the guard. */
export const localStore: StorageAccess = createStorageAccess();
