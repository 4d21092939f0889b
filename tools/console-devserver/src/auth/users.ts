// User accounts. Passwords are kept only as scrypt hashes.
import type { DataStore, JsonDocument } from "../store.ts";
import { hashPassword, verifyPassword } from "./passwords.ts";
import { randomId } from "./tokens.ts";

/** "local" for console accounts, else the key of the enterprise directory provider they belong to. */
export type UserSource = string;

export interface UserRecord {
  id: string;
  user_name: string;
  nickname: string;
  role: string;
  is_admin: boolean;
  advanced_enabled: boolean;
  /** shows the developer-only menu items */
  dev_mode: boolean;
  source: UserSource;
  password_hash: string;
  created_at: number;
}

/** How a user is described in a users file, a flag or the control interface. */
export interface UserSeed {
  user_name: string;
  password?: string;
  password_hash?: string;
  nickname?: string;
  role?: string;
  is_admin?: boolean;
  advanced_enabled?: boolean;
  dev_mode?: boolean;
  source?: UserSource;
}

const USER_NAME = /^[A-Za-z0-9._@-]{1,64}$/;

export class UserStore {
  private readonly doc: JsonDocument<{ users: UserRecord[] }>;

  constructor(store: DataStore) {
    this.doc = store.document("users", () => ({ users: [] }));
  }

  list(): UserRecord[] {
    return this.doc.get().users;
  }

  get(id: string): UserRecord | undefined {
    return this.list().find((u) => u.id === id);
  }

  find(userName: string, source: UserSource = "local"): UserRecord | undefined {
    return this.list().find((u) => u.user_name === userName && u.source === source);
  }

  hasAdmin(): boolean {
    return this.list().some((u) => u.is_admin && u.source === "local");
  }

  /** Creates the user, or updates the fields the seed names (the password too when it carries one). */
  async upsert(seed: UserSeed): Promise<UserRecord> {
    const userName = typeof seed.user_name === "string" ? seed.user_name.trim() : "";
    if (!USER_NAME.test(userName)) throw new Error(`invalid user name: ${JSON.stringify(seed.user_name)}`);
    const source = seed.source?.trim() || "local";
    let hash = seed.password_hash;
    if (hash !== undefined && !hash.startsWith("scrypt$")) throw new Error(`user ${userName}: password_hash is not an scrypt hash`);
    if (seed.password !== undefined) {
      if (typeof seed.password !== "string" || seed.password.length === 0) throw new Error(`user ${userName}: empty password`);
      hash = await hashPassword(seed.password);
    }
    const existing = this.find(userName, source);
    if (!existing && !hash) throw new Error(`user ${userName}: a password is required`);
    const role = seed.role ?? (seed.is_admin ? "admin" : existing?.role ?? "user");
    const record: UserRecord = {
      id: existing?.id ?? randomId("u"),
      user_name: userName,
      nickname: seed.nickname ?? existing?.nickname ?? userName,
      role,
      is_admin: seed.is_admin ?? (seed.role !== undefined ? role === "admin" : existing?.is_admin ?? false),
      advanced_enabled: seed.advanced_enabled ?? existing?.advanced_enabled ?? false,
      dev_mode: seed.dev_mode ?? existing?.dev_mode ?? false,
      source,
      password_hash: hash ?? existing!.password_hash,
      created_at: existing?.created_at ?? Math.floor(Date.now() / 1000),
    };
    this.doc.update((d) => {
      const i = d.users.findIndex((u) => u.id === record.id);
      if (i >= 0) d.users[i] = record;
      else d.users.push(record);
    });
    return record;
  }

  /** The user when the password matches; undefined otherwise (also for unknown names). */
  async authenticate(userName: string, password: string, source: UserSource = "local"): Promise<UserRecord | undefined> {
    const user = this.find(userName, source);
    if (!user) {
      // same work for unknown names, so timing does not tell which names exist
      await verifyPassword(password, DUMMY_HASH);
      return undefined;
    }
    return (await verifyPassword(password, user.password_hash)) ? user : undefined;
  }
}

const DUMMY_HASH = "scrypt$16384$8$1$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
