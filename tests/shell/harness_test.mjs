// The dev harness serves the interface to headless Chromium, answers the page's bridge calls, and
// refuses every request that does not carry its token or does not name its own address.
// Usage: node harness_test.mjs HARNESS FIXTURE_PAGE_DIR
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { request } from 'node:http';
import { connect } from 'node:net';
import { createInterface } from 'node:readline';
import { dumpDom } from './chromium.mjs';

const [harnessBin, fixtureDir] = process.argv.slice(2);

function startHarness(args) {
  const child = spawn(harnessBin, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`harness ended early with ${code}`)));
    createInterface({ input: child.stdout }).once('line', (line) => resolve({ child, url: new URL(line) }));
  });
}

// A request on a connection of its own, with headers fetch() will not send as given (Host); answers
// {status, body}.
function rawRequest(base, { method = 'GET', path = '/', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = request(`${base}${path}`, { method, headers, agent: false }, (res) => {
      let text = '';
      res.setEncoding('utf8').on('data', (d) => (text += d)).on('end', () => resolve({ status: res.statusCode, body: text }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

// A connection that sends `partial` (maybe nothing) and then stays silent; `closed` says when the
// harness ended it.
function silentConnection(port, partial) {
  const socket = connect(port, '127.0.0.1');
  const conn = { socket, closed: false };
  conn.connected = new Promise((resolve) => socket.on('connect', () => (partial && socket.write(partial), resolve())));
  socket.on('close', () => (conn.closed = true));
  socket.on('error', () => {});
  return conn;
}

// A connection that sends a whole request head announcing a body, then the body one byte every 150 ms,
// until the harness ends it.
function tricklingConnection(port, headers) {
  const conn = silentConnection(port, '');
  conn.connected.then(() => {
    conn.socket.write(`POST /__orvane/call HTTP/1.1\r\nHost: 127.0.0.1\r\n${headers}Content-Length: 1000\r\n\r\n`);
    conn.timer = setInterval(() => conn.closed || conn.socket.write('k'), 150);
    conn.socket.on('close', () => clearInterval(conn.timer));
  });
  return conn;
}

const { child, url } = await startHarness(['--port', '0', '--dist', fixtureDir]);
try {
  assert.equal(url.hostname, '127.0.0.1');
  const token = url.searchParams.get('token');
  assert.match(token, /^[0-9a-f]{32}$/);
  const base = url.origin;
  const call = (body, headers = {}) =>
    fetch(`${base}/__orvane/call`, { method: 'POST', body: JSON.stringify(body), headers });

  // Without the token, or with a wrong one, nothing is served and no command runs.
  for (const [what, res] of [
    ['page without token', await fetch(`${base}/`)],
    ['asset without token', await fetch(`${base}/assets/fixture.js`)],
    ['page with a wrong token', await fetch(`${base}/?token=${'0'.repeat(32)}`)],
    ['bridge without token', await call({ cmd: 'window', args: { op: 'isMaximized' } })],
    ['bridge with a wrong cookie', await call({ cmd: 'window', args: { op: 'isMaximized' } }, { Cookie: 'orvane_token=x' })],
  ]) {
    assert.equal(res.status, 403, what);
    assert.equal(await res.text(), '缺少或错误的访问令牌', what);
  }

  // With the token: the page carries the content policy, and the bridge answers with envelopes.
  const page = await fetch(url);
  assert.equal(page.status, 200);
  assert.match(page.headers.get('content-security-policy'), /script-src 'self'/);
  assert.match(await page.text(), /<script src="\/__orvane\/bridge.js"><\/script>/);
  const refused = await call({ cmd: 'window', args: { op: 'setFullscreen' } }, { 'X-Orvane-Token': token });
  assert.deepEqual(await refused.json(), { ok: false, error: '不允许的窗口操作: setFullscreen' });
  const traversal = await fetch(`${base}/..%2f..%2fetc%2fpasswd?token=${token}`);
  assert.equal(traversal.status, 404);

  // Only its own address: another Host (even one that resolves to 127.0.0.1) or a foreign Origin is
  // refused although the token is right; the page's own Origin passes.
  const isMaximized = JSON.stringify({ cmd: 'window', args: { op: 'isMaximized' } });
  for (const [what, headers, status] of [
    ['other host', { Host: 'evil.example' }, 403],
    ['localhost', { Host: `localhost:${url.port}` }, 403],
    ['other port', { Host: `127.0.0.1:${Number(url.port) + 1}` }, 403],
    ['foreign origin', { Origin: 'http://evil.example' }, 403],
    ['opaque origin', { Origin: 'null' }, 403],
    ['origin on another port', { Origin: `http://127.0.0.1:${Number(url.port) + 1}` }, 403],
    ['own origin', { Origin: base }, 200],
    ['no origin', {}, 200],
  ]) {
    const res = await rawRequest(base, { method: 'POST', path: '/__orvane/call', headers: { 'X-Orvane-Token': token, ...headers }, body: isMaximized });
    assert.equal(res.status, status, what);
    if (status === 403) assert.equal(res.body, '不允许的来源', what);
    else assert.deepEqual(JSON.parse(res.body), { ok: true, value: false }, what);
  }

  // A body as large as the bridge needs (every remembered key at once) passes, whatever type it
  // claims; one beyond the limit is refused.
  for (const [size, type, status] of [
    [200_000, 'application/json', 200],
    [200_000, 'application/x-www-form-urlencoded', 200],
    [2_000_000, 'application/json', 413],
  ]) {
    const body = JSON.stringify({ cmd: 'window', args: { op: 'isMaximized', pad: 'k'.repeat(size) } });
    const res = await call(JSON.parse(body), { 'X-Orvane-Token': token, 'Content-Type': type });
    assert.equal(res.status, status, `${size} ${type}`);
    if (status === 200) assert.deepEqual(await res.json(), { ok: true, value: false });
  }

  // A body nested 100,000 deep (200 KB, within the size limit) gets a failure answer, and the harness
  // still answers the next call.
  for (const depth of [100_000, 80_000, 600]) {
    const body = `{"cmd":"window","args":{"op":"isMaximized","pad":${'['.repeat(depth)}${']'.repeat(depth)}}}`;
    const res = await rawRequest(base, { method: 'POST', path: '/__orvane/call', headers: { 'X-Orvane-Token': token }, body });
    assert.equal(res.status, 200, `${depth} deep`);
    assert.deepEqual(JSON.parse(res.body), { ok: false, error: '桥接消息不是有效的 JSON，或嵌套过深' }, `${depth} deep`);
  }
  const afterDeep = await rawRequest(base, { method: 'POST', path: '/__orvane/call', headers: { 'X-Orvane-Token': token }, body: isMaximized });
  assert.deepEqual(JSON.parse(afterDeep.body), { ok: true, value: false });

  // Sixteen connections without the token that never finish their request do not hold up a valid
  // call: it answers while every one of them is still open, and the harness ends them soon after.
  const silent = [];
  for (let i = 0; i < 8; i++) silent.push(silentConnection(url.port, ''));
  for (let i = 0; i < 8; i++) silent.push(silentConnection(url.port, 'POST /__orvane/call HTTP/1.1\r\nHost: 127.0.0.1\r\n'));
  await Promise.all(silent.map((c) => c.connected));
  const valid = await rawRequest(base, { method: 'POST', path: '/__orvane/call', headers: { 'X-Orvane-Token': token }, body: isMaximized });
  assert.deepEqual(JSON.parse(valid.body), { ok: true, value: false });
  assert.equal(silent.filter((c) => c.closed).length, 0, 'the valid call waited for silent connections to end');
  for (let waited = 0; silent.some((c) => !c.closed) && waited < 20000; waited += 100)
    await new Promise((r) => setTimeout(r, 100));
  assert.ok(silent.every((c) => c.closed), 'silent connections are never ended');

  // Ten connections that send their head whole and then their body a byte at a time, with the token or
  // without, hold no worker: a valid call answers while all of them are still open, and the harness ends
  // each once its time for the whole request (2 s for the head and 3 s more) is over.
  const trickling = [];
  for (let i = 0; i < 10; i++) trickling.push(tricklingConnection(url.port, i % 2 ? `X-Orvane-Token: ${token}\r\n` : ''));
  await Promise.all(trickling.map((c) => c.connected));
  await new Promise((r) => setTimeout(r, 500));  // each has sent its head and a few bytes
  const answered = await rawRequest(base, { method: 'POST', path: '/__orvane/call', headers: { 'X-Orvane-Token': token }, body: isMaximized });
  assert.deepEqual(JSON.parse(answered.body), { ok: true, value: false });
  assert.equal(trickling.filter((c) => c.closed).length, 0, 'the valid call waited for trickling connections to end');
  for (let waited = 0; trickling.some((c) => !c.closed) && waited < 20000; waited += 100)
    await new Promise((r) => setTimeout(r, 100));
  assert.ok(trickling.every((c) => c.closed), 'trickling connections are never ended');

  // Chromium loads the page through the token address; the page's own calls go through the
  // emulated window.webkit.messageHandlers.orvane and it shows every answer.
  const dom = await dumpDom(url.href);
  const shown = dom.match(/<pre id="result">([^<]*)<\/pre>/);
  assert.ok(shown, `the page showed no result:\n${dom}`);
  const answers = JSON.parse(shown[1].replaceAll('&quot;', '"').replaceAll('&amp;', '&'));
  assert.deepEqual(answers, {
    'window.isMaximized': { ok: true, value: false },
    'window.setTitle': { ok: false, error: '不允许的窗口操作: setTitle' },
    no_such_command: { ok: false, error: '未知命令: no_such_command' },
  });
  console.log('harness: token enforced, page served to chromium, bridge answered');
} finally {
  child.removeAllListeners('exit');
  child.kill();
}
