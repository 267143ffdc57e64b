// Start-up failures go to standard error with exit code 101, before any window exists; "--version"
// answers without a display. Usage: node startup_test.mjs ORVANE VERSION
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';

const env = { ...process.env };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
const run = spawnSync(process.argv[2], [], { env, encoding: 'utf8', timeout: 30000 });
assert.equal(run.status, 101, run.stderr);
assert.equal(run.stdout, '');
assert.match(run.stderr, /^failed to run orvane desk: cannot open display \(DISPLAY is not set\)\n$/);
console.log('startup: no display → exit 101 with the message on stderr');

const version = spawnSync(process.argv[2], ['--version'], { env, encoding: 'utf8', timeout: 30000 });
assert.equal(version.status, 0, version.stderr);
assert.equal(version.stdout, `Orvane ${process.argv[3]}\n`);
console.log('startup: --version prints the version without a display');
