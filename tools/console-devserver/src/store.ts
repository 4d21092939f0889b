// State of the dev server: in memory, and with a data folder also in JSON files that survive a
// restart. Every document is written whole to a temporary file and renamed into place, so a crash
// never leaves half a file. A file that cannot be read stops the start with a clear error instead of
// being replaced (nothing is lost).
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync, chmodSync } from "node:fs";
import { randomBytes } from "node:crypto";
import { join } from "node:path";

export class JsonDocument<T> {
  private value: T;

  constructor(
    private readonly file: string | null,
    init: () => T,
  ) {
    this.value = init();
    if (file && existsSync(file)) {
      let text: string;
      try {
        text = readFileSync(file, "utf8");
        this.value = JSON.parse(text) as T;
      } catch (err) {
        throw new Error(`cannot read data file ${file}: ${(err as Error).message}`);
      }
    }
  }

  get(): T {
    return this.value;
  }

  /** Changes the document (in place or by returning a new value) and saves it. */
  update<R = void>(change: (doc: T) => R): R {
    const result = change(this.value);
    this.save();
    return result;
  }

  replace(value: T): void {
    this.value = value;
    this.save();
  }

  private save(): void {
    if (!this.file) return;
    const tmp = `${this.file}.${process.pid}.tmp`;
    writeFileSync(tmp, JSON.stringify(this.value, null, 2) + "\n", { mode: 0o600 });
    renameSync(tmp, this.file);
  }
}

const DOCUMENT_NAME = /^[a-z][a-z0-9-]{0,63}$/;

export class DataStore {
  private readonly documents = new Map<string, JsonDocument<unknown>>();

  /** dir: the data folder, or null to keep everything in memory only. */
  constructor(readonly dir: string | null) {
    if (dir) mkdirSync(dir, { recursive: true, mode: 0o700 });
  }

  /**
   * The named document (file "<name>.json" in the data folder). Features keep their own state in
   * documents named after themselves; `init` gives the value of a document that does not exist yet.
   */
  document<T>(name: string, init: () => T): JsonDocument<T> {
    if (!DOCUMENT_NAME.test(name)) throw new Error(`bad document name: ${name}`);
    let doc = this.documents.get(name);
    if (!doc) {
      doc = new JsonDocument<T>(this.dir ? join(this.dir, `${name}.json`) : null, init) as JsonDocument<unknown>;
      this.documents.set(name, doc);
    }
    return doc as JsonDocument<T>;
  }

  /** The token signing key: random per start, or kept (owner-only) in the data folder. */
  signingKey(): Buffer {
    if (!this.dir) return randomBytes(32);
    const file = join(this.dir, "signing-key");
    if (existsSync(file)) {
      const key = Buffer.from(readFileSync(file, "utf8").trim(), "base64");
      if (key.length < 32) throw new Error(`signing key in ${file} is too short`);
      return key;
    }
    const key = randomBytes(32);
    writeFileSync(file, key.toString("base64") + "\n", { mode: 0o600 });
    chmodSync(file, 0o600);
    return key;
  }
}
