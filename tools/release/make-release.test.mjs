// The release tool on a real client build (ORVANE_RELEASE_TEST_CLIENT, set by
// scripts/test-update-e2e.sh): what it writes, what it keeps, what it refuses.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash, generateKeyPairSync, verify } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

const client = process.env.ORVANE_RELEASE_TEST_CLIENT ?? '';
const version = process.env.ORVANE_RELEASE_TEST_VERSION ?? '';
const tool = path.join(import.meta.dirname, 'make-release.mjs');

function run(args) {
  return spawnSync(process.execPath, [tool, ...args], { encoding: 'utf8' });
}

test('publishes a build and keeps what the folder already holds', { skip: !client && 'no client build given' }, () => {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-release-test-'));
  try {
    const dir = path.join(out, 'orvane-client', version);
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(
      path.join(out, 'versions.json'),
      JSON.stringify({
        schema: 'orvane.release-catalog/v2',
        components: [
          { id: 'orvane-server', kind: 'service', version: '9.9.9' },
          { id: 'orvane-client', kind: 'desktop', version: '0.0.1' },
        ],
      }),
    );
    const other = { os: 'linux', arch: 'arm64', filename: 'other.zip', sha256: 'a'.repeat(64) };
    const stale = { os: 'linux', arch: 'amd64', filename: 'stale.zip', sha256: 'b'.repeat(64) };
    fs.writeFileSync(
      path.join(dir, 'release.json'),
      JSON.stringify({ schema: 'orvane.client-release/v1', version, artifacts: [other, stale] }),
    );

    const r = run(['--client', client, '--out', out, '--version', version]);
    assert.equal(r.status, 0, r.stderr);

    const catalog = JSON.parse(fs.readFileSync(path.join(out, 'versions.json'), 'utf8'));
    assert.deepEqual(catalog.components, [
      { id: 'orvane-client', kind: 'desktop', version },
      { id: 'orvane-server', kind: 'service', version: '9.9.9' },
    ]);
    const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'release.json'), 'utf8'));
    const filename = `orvane-client-${version}-linux-amd64.zip`;
    const zip = fs.readFileSync(path.join(dir, filename));
    assert.deepEqual(manifest.artifacts, [
      other,
      { os: 'linux', arch: 'amd64', filename, sha256: createHash('sha256').update(zip).digest('hex') },
    ]);
    // One entry, the executable at the top level, mode 0755, byte-identical to the build.
    const listing = execFileSync('unzip', ['-Z', path.join(dir, filename)], { encoding: 'utf8' });
    assert.match(listing, /^-rwxr-xr-x .* orvane-client$/m);
    assert.match(listing, /number of entries: 1/);
    const unpacked = execFileSync('unzip', ['-p', path.join(dir, filename), 'orvane-client'], {
      maxBuffer: 1 << 30,
    });
    assert.ok(unpacked.equals(fs.readFileSync(client)));
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});

test('refuses a version that is not the build\'s, and files without a version note', { skip: !client && 'no client build given' }, () => {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-release-test-'));
  try {
    let r = run(['--client', client, '--out', out, '--version', '9.9.9']);
    assert.equal(r.status, 1);
    assert.match(r.stderr, new RegExp(`--version 9.9.9 but the executable is ${version.replaceAll('.', '\\.')}`));
    r = run(['--client', '/bin/true', '--out', out]);
    assert.equal(r.status, 1);
    assert.match(r.stderr, /carries no version note/);
    assert.deepEqual(fs.readdirSync(out), [], 'nothing written');
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});

test('signs the artifact with --sign-key and refuses keys that are not Ed25519 private keys', { skip: !client && 'no client build given' }, () => {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-release-test-'));
  try {
    // A throwaway key pair; the private key stays in the test's folder, outside the release.
    const keys = path.join(out, 'keys');
    fs.mkdirSync(keys);
    const { privateKey, publicKey } = generateKeyPairSync('ed25519');
    fs.writeFileSync(path.join(keys, 'release.pem'), privateKey.export({ type: 'pkcs8', format: 'pem' }), { mode: 0o600 });
    const rsa = generateKeyPairSync('rsa', { modulusLength: 2048 }).privateKey;
    fs.writeFileSync(path.join(keys, 'rsa.pem'), rsa.export({ type: 'pkcs8', format: 'pem' }));
    fs.writeFileSync(path.join(keys, 'public.pem'), publicKey.export({ type: 'spki', format: 'pem' }));
    const site = path.join(out, 'site');

    for (const [file, message] of [
      ['rsa.pem', /an Ed25519 key is needed, got rsa/],
      ['public.pem', /not a PEM private key/],
      ['missing.pem', /not a PEM private key/],
    ]) {
      const r = run(['--client', client, '--out', site, '--sign-key', path.join(keys, file)]);
      assert.equal(r.status, 1, file);
      assert.match(r.stderr, message, file);
      assert.ok(!fs.existsSync(site), `${file}: nothing written`);
    }

    const r = run(['--client', client, '--out', site, '--sign-key', path.join(keys, 'release.pem')]);
    assert.equal(r.status, 0, r.stderr);
    const filename = `orvane-client-${version}-linux-amd64.zip`;
    const dir = path.join(site, 'orvane-client', version);
    const [artifact] = JSON.parse(fs.readFileSync(path.join(dir, 'release.json'), 'utf8')).artifacts;
    const sha256 = createHash('sha256').update(fs.readFileSync(path.join(dir, filename))).digest('hex');
    assert.equal(artifact.sha256, sha256);
    assert.match(artifact.signature, /^[A-Za-z0-9+/]{86}==$/);
    const signed = (v, sha) =>
      Buffer.from(
        `orvane.client-release-signature/v1\nversion=${v}\nos=linux\narch=amd64\nfilename=${filename}\nsha256=${sha}\n`,
      );
    const signature = Buffer.from(artifact.signature, 'base64');
    assert.ok(verify(null, signed(version, sha256), publicKey, signature), 'the signature covers this release');
    assert.ok(!verify(null, signed('9.9.9', sha256), publicKey, signature), 'and no other version');
    assert.ok(!verify(null, signed(version, 'a'.repeat(64)), publicKey, signature), 'and no other archive');
    const published = fs.readdirSync(site, { recursive: true }).sort();
    assert.deepEqual(published, ['orvane-client', `orvane-client/${version}`, `orvane-client/${version}/${filename}`, `orvane-client/${version}/release.json`, 'versions.json'], 'the release holds no key');
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
});
