// A loopback stand-in for the relay's chat endpoints, on the port the test build points the
// relay base URL at. It accepts the key "sk-e2e-good" and answers 401 with a JSON error otherwise,
// a long one for the key "sk-e2e-long".
// Accepted requests get a model's reply in the answer form of their endpoint: the sum a verification asks
// for ("Add A and B."), else "PONG".
import { createServer, type IncomingMessage, type Server } from 'node:http';
import { afterAll, beforeAll } from 'vitest';
import { buildSettings } from './buildSettings';

export const RELAY_PORT = Number(new URL(buildSettings().relayBaseUrl).port);
export const GOOD_KEY = 'sk-e2e-good';
export const REJECTED_MESSAGE = '令牌无效或已过期';
export const LONG_ERROR_KEY = 'sk-e2e-long';
export const LONG_ERROR_MESSAGE =
  '该令牌所在分组当前没有可用的渠道来处理这个模型的请求，请到控制台的令牌管理页面检查分组设置、模型权限和剩余额度，' +
  '或者稍后再试；若问题一直存在，请把这段完整的错误信息连同请求时间一起发给客服，以便尽快定位原因（request id: e2e-0001）';

export interface RelayRequest {
  method: string;
  path: string;
  headers: IncomingMessage['headers'];
  body: string;
}

export interface RelayStub {
  requests: RelayRequest[];
  close(): Promise<void>;
}

const cors = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': '*',
  'Access-Control-Allow-Methods': 'POST, OPTIONS',
};

export function replyTo(body: string): string {
  const asked = [...body.matchAll(/Add (\d+) and (\d+)\./g)].at(-1);
  return asked ? String(Number(asked[1]) + Number(asked[2])) : 'PONG';
}

function answerFor(path: string, body: string): string {
  const reply = replyTo(body);
  if (path.endsWith('/responses'))
    return JSON.stringify({ output: [{ type: 'message', content: [{ type: 'output_text', text: reply }] }] });
  if (path.endsWith('/messages')) return JSON.stringify({ content: [{ type: 'text', text: reply }] });
  return JSON.stringify({ id: 'ok', choices: [{ index: 0, message: { role: 'assistant', content: reply } }] });
}

function presentedKey(headers: IncomingMessage['headers']): string {
  const bearer = headers.authorization?.replace(/^Bearer /, '');
  return bearer ?? String(headers['x-api-key'] ?? '');
}

export function startRelayStub(): Promise<RelayStub> {
  const requests: RelayRequest[] = [];
  const server: Server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      if (req.method === 'OPTIONS') {
        res.writeHead(204, cors).end();
        return;
      }
      requests.push({ method: req.method ?? '', path: req.url ?? '', headers: req.headers, body });
      if (presentedKey(req.headers) === GOOD_KEY) {
        res.writeHead(200, { ...cors, 'Content-Type': 'application/json' }).end(answerFor(req.url ?? '', body));
      } else {
        res
          .writeHead(401, { ...cors, 'Content-Type': 'application/json' })
          .end(
            JSON.stringify({
              error: {
                message: presentedKey(req.headers) === LONG_ERROR_KEY ? LONG_ERROR_MESSAGE : REJECTED_MESSAGE,
                type: 'invalid_request_error',
              },
            }),
          );
      }
    });
  });
  const stub: RelayStub = {
    requests,
    close: () => new Promise((done) => server.close(() => done())),
  };
  // The port is fixed by the test build; another test run on this machine may hold it for a while.
  const deadline = Date.now() + 180_000;
  const listen = (): Promise<RelayStub> =>
    new Promise((resolve, reject) => {
      server.once('error', (error: NodeJS.ErrnoException) => {
        if (error.code !== 'EADDRINUSE' || Date.now() > deadline) reject(error);
        else setTimeout(() => listen().then(resolve, reject), 500);
      });
      server.listen(RELAY_PORT, '127.0.0.1', () => resolve(stub));
    });
  return listen();
}

// The relay stub for one describe block: started before its tests (waiting for the port while another
// run holds it), closed after them.
export function useRelayStub(): () => RelayStub {
  let relay: RelayStub | undefined;
  beforeAll(async () => {
    relay = await startRelayStub();
  }, 200_000);
  afterAll(async () => {
    await relay?.close();
  });
  return () => relay!;
}
