// The release tool on a real client build (ORVANE_RELEASE_TEST_CLIENT, set by
// scripts/test-update-e2e.sh): what it writes, what it keeps, what it refuses.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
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
