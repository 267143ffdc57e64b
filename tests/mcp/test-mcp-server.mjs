#!/usr/bin/env node
// A tiny MCP server for the tests: two tools, "echo" and "add".
//   node test-mcp-server.mjs                     stdio: one JSON-RPC message per line
//   node test-mcp-server.mjs --http PORT         streamable HTTP at http://127.0.0.1:PORT/mcp
//   node test-mcp-server.mjs --sse PORT          SSE: GET /sse, messages POSTed to the address it names
// PORT 0 picks a free port; the address is printed as the first line on standard output.
// --header NAME=VALUE   HTTP requests without this header are refused with 401.
// --child-pid FILE      starts a long-running child process and writes its id to FILE (stdio), so a test
//                       can see that it is ended with the server.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createInterface } from 'node:readline';

const argv = process.argv.slice(2);
const option = (name) => {
  const at = argv.indexOf(name);
  return at >= 0 ? argv[at + 1] : undefined;
};

const TOOLS = [
  {
    name: 'echo',
    description: 'Returns the text it is given.',
    inputSchema: { type: 'object', properties: { text: { type: 'string' } }, required: ['text'] },
  },
  {
    name: 'add',
    description: 'Adds two numbers.',
    inputSchema: { type: 'object', properties: { a: { type: 'number' }, b: { type: 'number' } }, required: ['a', 'b'] },
  },
];

// The answer to one message; none for notifications.
function answer(message) {
  if (message.id === undefined || message.id === null) return undefined;
  const reply = (result) => ({ jsonrpc: '2.0', id: message.id, result });
  switch (message.method) {
    case 'initialize':
      return reply({
        protocolVersion: message.params?.protocolVersion ?? '2025-06-18',
        capabilities: { tools: {} },
        serverInfo: { name: 'orvane-test-server', version: '1.0.0' },
      });
    case 'ping':
      return reply({});
    case 'tools/list':
      return reply({ tools: TOOLS });
    case 'tools/call': {
      const { name, arguments: args = {} } = message.params ?? {};
      const text = name === 'echo' ? String(args.text) : name === 'add' ? String(args.a + args.b) : undefined;
      if (text === undefined) return { jsonrpc: '2.0', id: message.id, error: { code: -32602, message: `Unknown tool: ${name}` } };
      return reply({ content: [{ type: 'text', text }] });
    }
    default:
      return { jsonrpc: '2.0', id: message.id, error: { code: -32601, message: 'Method not found' } };
  }
}

function stdio() {
  const childPid = option('--child-pid');
  if (childPid) {
    const child = spawn(process.execPath, ['-e', 'setInterval(() => {}, 1000)'], { stdio: 'ignore' });
    writeFileSync(childPid, String(child.pid));
  }
  const lines = createInterface({ input: process.stdin });
  lines.on('line', (line) => {
    if (!line.trim()) return;
    const reply = answer(JSON.parse(line));
    if (reply) process.stdout.write(JSON.stringify(reply) + '\n');
  });
  lines.on('close', () => process.exit(0));
}

function allowed(req, res) {
  const wanted = option('--header');
  if (!wanted) return true;
  const [name, value] = wanted.split(/=(.*)/s);
  if (req.headers[name.toLowerCase()] === value) return true;
  res.writeHead(401, { 'content-type': 'application/json' }).end('{"error":"unauthorized"}');
  return false;
}

function body(req) {
  return new Promise((resolve) => {
    let text = '';
    req.on('data', (chunk) => (text += chunk));
    req.on('end', () => resolve(text));
  });
}

function listen(server) {
  server.listen(Number(option('--http') ?? option('--sse')), '127.0.0.1', () => {
    const { port } = server.address();
    process.stdout.write(`http://127.0.0.1:${port}${option('--http') !== undefined ? '/mcp' : '/sse'}\n`);
  });
}

function streamableHttp() {
  const sessions = new Set();
  listen(
    createServer(async (req, res) => {
      if (!allowed(req, res)) return;
      if (req.method === 'DELETE') {
        sessions.delete(req.headers['mcp-session-id']);
        return res.writeHead(200).end();
      }
      if (req.method !== 'POST') return res.writeHead(405).end();
      const message = JSON.parse(await body(req));
      if (message.method !== 'initialize' && !sessions.has(req.headers['mcp-session-id']))
        return res.writeHead(400).end('{"error":"no session"}');
      const reply = answer(message);
      if (!reply) return res.writeHead(202).end();
      const headers = {};
      if (message.method === 'initialize') {
        const id = `session-${sessions.size + 1}`;
        sessions.add(id);
        headers['mcp-session-id'] = id;
      }
      // tools/list answers as an event stream, the rest as JSON: a client must read both.
      if (message.method === 'tools/list') {
        res.writeHead(200, { ...headers, 'content-type': 'text/event-stream' });
        res.write(`event: message\ndata: ${JSON.stringify(reply)}\n\n`);
        return res.end();
      }
      res.writeHead(200, { ...headers, 'content-type': 'application/json' }).end(JSON.stringify(reply));
    }),
  );
}

function sse() {
  const streams = new Map();
  listen(
    createServer(async (req, res) => {
      if (!allowed(req, res)) return;
      const url = new URL(req.url, 'http://127.0.0.1');
      if (req.method === 'GET' && url.pathname === '/sse') {
        const id = String(streams.size + 1);
        streams.set(id, res);
        res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
        res.write(`event: endpoint\ndata: /messages?sessionId=${id}\n\n`);
        req.on('close', () => streams.delete(id));
        return;
      }
      if (req.method === 'POST' && url.pathname === '/messages') {
        const stream = streams.get(url.searchParams.get('sessionId'));
        if (!stream) return res.writeHead(404).end();
        const reply = answer(JSON.parse(await body(req)));
        res.writeHead(202).end('Accepted');
        if (reply) stream.write(`event: message\ndata: ${JSON.stringify(reply)}\n\n`);
        return;
      }
      res.writeHead(404).end();
    }),
  );
}

if (option('--http') !== undefined) streamableHttp();
else if (option('--sse') !== undefined) sse();
else stdio();
