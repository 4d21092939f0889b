#!/usr/bin/env node
// Publishes a built client into a release folder that any static file server
// can serve as the client's public download base:
//
//   <out>/versions.json                                   release catalogue
//   <out>/orvane-client/<version>/release.json            release manifest
//   <out>/orvane-client/<version>/orvane-client-<version>-<os>-<arch>.zip
//
// Usage: node tools/release/make-release.mjs --client <path to orvane-client> --out <folder>
//          [--version <major.minor.patch>]   (must match the executable's version note)
//          [--sign-key <PEM file>]           (Ed25519 private key: the artifact gets a "signature")
//
// The version is read from the executable's ".note.orvane.version" ELF note;
// the processor name from its ELF header. Other components of an existing
// catalogue and other platforms' artifacts of an existing manifest are kept.
//
// With --sign-key the new artifact carries "signature": the base64 Ed25519
// signature of the release text (see releaseSignatureMessage), which clients
// built with the matching public key require. The key file is read only here
// and never copied into the release folder.
import { createHash, createPrivateKey, createPublicKey, sign, verify } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const CATALOG_SCHEMA = 'orvane.release-catalog/v2';
const MANIFEST_SCHEMA = 'orvane.client-release/v1';
const COMPONENT_ID = 'orvane-client';
const EXECUTABLE_NAME = 'orvane-client'; // the archive's executable on this system (no extension)
const OS_NAME = 'linux';
const ARCH_BY_MACHINE = { 0x3e: 'amd64', 0xb7: 'arm64', 0x03: '386', 0x28: 'arm', 0xf3: 'riscv64' };
const VERSION_RE = /^[0-9]+\.[0-9]+\.[0-9]+$/;
const SIGNATURE_CONTEXT = 'orvane.client-release-signature/v1';

// The text a release signature covers; the client builds the same text from the manifest.
function releaseSignatureMessage(version, { os: osName, arch, filename, sha256 }) {
  return `${SIGNATURE_CONTEXT}\nversion=${version}\nos=${osName}\narch=${arch}\nfilename=${filename}\nsha256=${sha256}\n`;
}

// The Ed25519 private key in a PEM file; anything else stops the tool.
function readSigningKey(file) {
  let key;
  try {
    key = createPrivateKey(fs.readFileSync(file));
  } catch (e) {
    fail(`--sign-key ${file}: not a PEM private key (${e.message})`);
  }
  if (key.asymmetricKeyType !== 'ed25519') fail(`--sign-key ${file}: an Ed25519 key is needed, got ${key.asymmetricKeyType}`);
  return key;
}

function fail(message) {
  process.stderr.write(`make-release: ${message}\n`);
  process.exit(1);
}

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i];
    if (!['--client', '--out', '--version', '--sign-key'].includes(key)) fail(`unknown argument ${key}`);
    if (i + 1 >= argv.length) fail(`${key} needs a value`);
    args[key.slice(2)] = argv[++i];
  }
  if (!args.client || !args.out)
    fail('usage: make-release.mjs --client <executable> --out <folder> [--version V] [--sign-key KEY.pem]');
  return args;
}

// Reads the version note and the processor of a 64-bit little-endian ELF file.
export function readExecutableInfo(file) {
  const buf = fs.readFileSync(file);
  if (buf.length < 64 || buf.readUInt32BE(0) !== 0x7f454c46) fail(`${file} is not an ELF executable`);
  if (buf[4] !== 2 || buf[5] !== 1) fail(`${file}: only 64-bit little-endian executables are supported`);
  const machine = buf.readUInt16LE(0x12);
  const shoff = Number(buf.readBigUInt64LE(0x28));
  const shentsize = buf.readUInt16LE(0x3a);
  const shnum = buf.readUInt16LE(0x3c);
  const shstrndx = buf.readUInt16LE(0x3e);
  const section = (i) => {
    const base = shoff + i * shentsize;
    return {
      name: buf.readUInt32LE(base),
      offset: Number(buf.readBigUInt64LE(base + 0x18)),
      size: Number(buf.readBigUInt64LE(base + 0x20)),
    };
  };
  const strtab = section(shstrndx);
  let version = null;
  for (let i = 0; i < shnum; i++) {
    const s = section(i);
    const nameStart = strtab.offset + s.name;
    const name = buf.toString('latin1', nameStart, buf.indexOf(0, nameStart));
    if (name !== '.note.orvane.version') continue;
    const namesz = buf.readUInt32LE(s.offset);
    const descsz = buf.readUInt32LE(s.offset + 4);
    const owner = buf.toString('latin1', s.offset + 12, s.offset + 12 + namesz - 1);
    if (owner !== 'Orvane') fail(`${file}: unexpected version note owner ${owner}`);
    const descStart = s.offset + 12 + Math.ceil(namesz / 4) * 4;
    version = buf.toString('utf8', descStart, descStart + descsz).replace(/\0+$/, '');
  }
  if (version === null) fail(`${file} carries no version note`);
  const arch = ARCH_BY_MACHINE[machine];
  if (!arch) fail(`${file}: unknown processor (ELF machine ${machine})`);
  return { version, arch };
}

function readJSON(file, schema) {
  if (!fs.existsSync(file)) return null;
  let doc;
  try {
    doc = JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    fail(`${file}: ${e.message}`);
  }
  if (doc === null || typeof doc !== 'object' || doc.schema !== schema) fail(`${file}: not a "${schema}" document`);
  return doc;
}

// Writes through a temporary file so a server never sees half a document.
function writeJSON(file, doc) {
  const tmp = `${file}.tmp-${process.pid}`;
  fs.writeFileSync(tmp, JSON.stringify(doc, null, 2) + '\n');
  fs.renameSync(tmp, file);
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const { version, arch } = readExecutableInfo(args.client);
  if (!VERSION_RE.test(version)) fail(`version note holds "${version}", not major.minor.patch`);
  if (args.version && args.version !== version) fail(`--version ${args.version} but the executable is ${version}`);
  // Read before anything is written, so that a bad key leaves the folder as it was.
  const signingKey = args['sign-key'] ? readSigningKey(args['sign-key']) : null;

  const out = path.resolve(args.out);
  const versionDir = path.join(out, COMPONENT_ID, version);
  fs.mkdirSync(versionDir, { recursive: true });

  // The archive: the executable at the top level, executable by everyone.
  const filename = `${EXECUTABLE_NAME}-${version}-${OS_NAME}-${arch}.zip`;
  const zipPath = path.join(versionDir, filename);
  const stage = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-release-'));
  try {
    const staged = path.join(stage, EXECUTABLE_NAME);
    fs.copyFileSync(args.client, staged);
    fs.chmodSync(staged, 0o755);
    const tmpZip = path.join(stage, 'release.zip');
    execFileSync('zip', ['-q', '-X', '-j', tmpZip, staged], { stdio: 'inherit' });
    fs.copyFileSync(tmpZip, `${zipPath}.tmp`);
    fs.renameSync(`${zipPath}.tmp`, zipPath);
  } finally {
    fs.rmSync(stage, { recursive: true, force: true });
  }
  const sha256 = createHash('sha256').update(fs.readFileSync(zipPath)).digest('hex');

  const manifestPath = path.join(versionDir, 'release.json');
  const manifest = readJSON(manifestPath, MANIFEST_SCHEMA) ?? { schema: MANIFEST_SCHEMA, version, artifacts: [] };
  if (manifest.version !== version) fail(`${manifestPath} is for version ${manifest.version}`);
  const artifacts = (Array.isArray(manifest.artifacts) ? manifest.artifacts : []).filter(
    (a) => !(a && a.os === OS_NAME && a.arch === arch),
  );
  const artifact = { os: OS_NAME, arch, filename, sha256 };
  if (signingKey) {
    const message = Buffer.from(releaseSignatureMessage(version, artifact));
    const signature = sign(null, message, signingKey);
    if (!verify(null, message, createPublicKey(signingKey), signature)) fail('the new signature does not verify');
    artifact.signature = signature.toString('base64');
  }
  artifacts.push(artifact);
  writeJSON(manifestPath, { ...manifest, artifacts });

  // The catalogue is written last: clients see the version only once its files exist.
  const catalogPath = path.join(out, 'versions.json');
  const catalog = readJSON(catalogPath, CATALOG_SCHEMA) ?? { schema: CATALOG_SCHEMA, components: [] };
  const components = (Array.isArray(catalog.components) ? catalog.components : []).filter(
    (c) => !(c && c.id === COMPONENT_ID),
  );
  components.unshift({ id: COMPONENT_ID, kind: 'desktop', version });
  writeJSON(catalogPath, { ...catalog, components });

  process.stdout.write(
    JSON.stringify({ version, os: OS_NAME, arch, archive: path.relative(out, zipPath), sha256, signed: !!signingKey }) +
      '\n',
  );
}

main();
