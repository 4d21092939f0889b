// The loopback release server: a folder served at /releases/ holding the release catalogue
// (versions.json), one manifest per version (orvane-client/<version>/release.json) and the archive.
// Publishing and withdrawing are used by tests through the control interface.
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync, renameSync } from "node:fs";
import { join, resolve, sep } from "node:path";
import { crc32, deflateRawSync } from "node:zlib";
import { RawReply } from "./http.ts";

export const CATALOG_SCHEMA = "orvane.release-catalog/v2";
export const MANIFEST_SCHEMA = "orvane.client-release/v1";
export const CLIENT_COMPONENT_ID = "orvane-client";

// The machine the published client runs on. The client is built for Linux on x86-64, so releases carry
// an archive for "linux"/"amd64" whose top level holds the executable "orvane-client" (no ".exe").
export const RELEASE_OS = "linux";
export const RELEASE_ARCH = "amd64";
export const RELEASE_EXECUTABLE_NAME = "orvane-client";

/** The client version the catalogue falls back to when every published release is withdrawn. */
export const DEFAULT_BASELINE_VERSION = "0.0.2";

const VERSION = /^\d{1,9}\.\d{1,9}\.\d{1,9}$/;

export interface ZipEntry {
  name: string;
  data: Buffer;
  /** unix permission bits, e.g. 0o755 */
  mode: number;
}

function dosDateTime(d: Date): { time: number; date: number } {
  return {
    time: (d.getHours() << 11) | (d.getMinutes() << 5) | Math.floor(d.getSeconds() / 2),
    date: ((d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate(),
  };
}

/** A ZIP archive (deflate, UTF-8 names, unix permission bits in the external attributes). */
export function writeZip(entries: ZipEntry[], when = new Date()): Buffer {
  const { time, date } = dosDateTime(when);
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name, "utf8");
    const packed = deflateRawSync(e.data);
    const crc = crc32(e.data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6);
    local.writeUInt16LE(8, 8);
    local.writeUInt16LE(time, 10);
    local.writeUInt16LE(date, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(e.data.length, 22);
    local.writeUInt16LE(name.length, 26);
    local.writeUInt16LE(0, 28);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE((3 << 8) | 20, 4); // made by: unix
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8);
    central.writeUInt16LE(8, 10);
    central.writeUInt16LE(time, 12);
    central.writeUInt16LE(date, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(e.data.length, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE((((0o100000 | (e.mode & 0o777)) << 16) >>> 0), 38);
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, packed);
    centrals.push(central, name);
    offset += local.length + name.length + packed.length;
  }
  const cd = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(cd.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, cd, end]);
}

export interface PublishRequest {
  version: string;
  /** path of a built client executable to put in the archive */
  executable?: string;
  /** or the executable's content as text (a placeholder program for tests that never run it) */
  content?: string;
}

export interface PublishedRelease {
  version: string;
  filename: string;
  sha256: string;
  url_path: string;
}

function writeAtomic(file: string, data: string | Buffer): void {
  const tmp = `${file}.tmp`;
  writeFileSync(tmp, data);
  renameSync(tmp, file);
}

export class ReleaseFolder {
  /** versions published through this folder, oldest first */
  private readonly published: string[] = [];

  constructor(
    readonly dir: string,
    private readonly baselineVersion = DEFAULT_BASELINE_VERSION,
  ) {
    mkdirSync(dir, { recursive: true });
  }

  latest(): string {
    return this.published.at(-1) ?? this.baselineVersion;
  }

  publish(req: PublishRequest): PublishedRelease {
    const version = String(req.version ?? "").trim();
    if (!VERSION.test(version)) throw new Error(`version must be MAJOR.MINOR.PATCH, got ${JSON.stringify(req.version)}`);
    let program: Buffer;
    if (req.executable) program = readFileSync(req.executable);
    else program = Buffer.from(req.content ?? `#!/bin/sh\necho "${RELEASE_EXECUTABLE_NAME} ${version}"\n`, "utf8");
    const filename = `${CLIENT_COMPONENT_ID}-${version}-${RELEASE_OS}-${RELEASE_ARCH}.zip`;
    const archive = writeZip([{ name: RELEASE_EXECUTABLE_NAME, data: program, mode: 0o755 }]);
    const sha256 = createHash("sha256").update(archive).digest("hex");
    const versionDir = join(this.dir, CLIENT_COMPONENT_ID, version);
    mkdirSync(versionDir, { recursive: true });
    writeAtomic(join(versionDir, filename), archive);
    const manifest = { schema: MANIFEST_SCHEMA, version, artifacts: [{ os: RELEASE_OS, arch: RELEASE_ARCH, filename, sha256 }] };
    writeAtomic(join(versionDir, "release.json"), JSON.stringify(manifest, null, 2) + "\n");
    const at = this.published.indexOf(version);
    if (at >= 0) this.published.splice(at, 1);
    this.published.push(version);
    this.writeCatalogue();
    return { version, filename, sha256, url_path: `/releases/${CLIENT_COMPONENT_ID}/${version}/${filename}` };
  }

  /** Withdraws a version (default: the latest); the catalogue goes back to the one before it. */
  withdraw(version?: string): { withdrawn: string | null; latest: string } {
    const target = version ?? this.published.at(-1);
    if (target === undefined || !this.published.includes(target)) return { withdrawn: null, latest: this.latest() };
    this.published.splice(this.published.indexOf(target), 1);
    rmSync(join(this.dir, CLIENT_COMPONENT_ID, target), { recursive: true, force: true });
    this.writeCatalogue();
    return { withdrawn: target, latest: this.latest() };
  }

  private writeCatalogue(): void {
    const catalogue = { schema: CATALOG_SCHEMA, components: [{ id: CLIENT_COMPONENT_ID, kind: "desktop", version: this.latest() }] };
    writeAtomic(join(this.dir, "versions.json"), JSON.stringify(catalogue, null, 2) + "\n");
  }

  /** The file for a GET under /releases/, or null; never anything outside the folder. */
  serve(relativePath: string): RawReply | null {
    let decoded: string;
    try {
      decoded = decodeURIComponent(relativePath);
    } catch {
      return null;
    }
    if (decoded.includes("\0") || decoded.split("/").some((s) => s === "..")) return null;
    const root = resolve(this.dir);
    const file = resolve(root, "." + (decoded.startsWith("/") ? decoded : `/${decoded}`));
    if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) return null;
    const type = file.endsWith(".json") ? "application/json" : file.endsWith(".zip") ? "application/zip" : "application/octet-stream";
    return new RawReply(200, readFileSync(file), { "Content-Type": type, "Cache-Control": "no-store" });
  }
}
