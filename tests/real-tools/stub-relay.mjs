// A loopback stand-in for the relay that real tools can talk to: `node stub-relay.mjs PORT LOG [MODE_FILE]`.
// It answers every chat request the way a model would (the sum when asked "Add A and B.", else "PONG") in
// the form of its endpoint (Anthropic Messages, OpenAI Chat Completions and Responses, Gemini
// generateContent; streamed as server-sent events when the request asks for it) and appends one JSON line
// per request to LOG: method, path, model, how many tools the request offers, and the headers that can
// carry a key.
//
// MODE_FILE, read at each request, makes it answer the ways real relays fail, each in the error form of
// the endpoint: 401 (wrong key), 403 (disabled key), 429 (rate limit or quota), 500, 503 (relay down),
// model (404: the model does not exist, for requests that name a model), hang (never answers).
import { appendFileSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';

const [port, log, modeFile] = process.argv.slice(2);

function mode() {
  try {
    return readFileSync(modeFile, 'utf8').trim();
  } catch {
    return '';
  }
}

// The text of the user's messages, whatever the request's form (some tools add context of their own
// after the user's prompt, as a message of the user too).
function userText(body) {
  const text = (content) =>
    typeof content === 'string'
      ? content
      : Array.isArray(content)
        ? content.map((part) => (typeof part === 'string' ? part : (part.text ?? ''))).join('\n')
        : '';
  if (Array.isArray(body.messages)) return body.messages.filter((m) => m.role === 'user').map((m) => text(m.content)).join('\n');
  if (Array.isArray(body.contents)) return body.contents.filter((c) => c.role !== 'model').map((c) => text(c.parts)).join('\n');
  if (typeof body.input === 'string') return body.input;
  if (Array.isArray(body.input)) return body.input.filter((i) => i.role === 'user').map((i) => text(i.content)).join('\n');
  return '';
}

function replyTo(body) {
  const last = [...userText(body).matchAll(/Add (\d+) and (\d+)\./g)].at(-1);
  return last ? String(Number(last[1]) + Number(last[2])) : 'PONG';
}

function sse(res, events) {
  res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
  for (const [event, data] of events) res.write(`${event ? `event: ${event}\n` : ''}data: ${JSON.stringify(data)}\n\n`);
}

function anthropic(res, body) {
  const reply = replyTo(body);
  const message = {
    id: 'msg_stub',
    type: 'message',
    role: 'assistant',
    model: body.model,
    content: [{ type: 'text', text: reply }],
    stop_reason: 'end_turn',
    stop_sequence: null,
    usage: { input_tokens: 5, output_tokens: 2 },
  };
  if (!body.stream) return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(message));
  sse(res, [
    ['message_start', { type: 'message_start', message: { ...message, content: [], stop_reason: null } }],
    ['content_block_start', { type: 'content_block_start', index: 0, content_block: { type: 'text', text: '' } }],
    ['content_block_delta', { type: 'content_block_delta', index: 0, delta: { type: 'text_delta', text: reply } }],
    ['content_block_stop', { type: 'content_block_stop', index: 0 }],
    ['message_delta', { type: 'message_delta', delta: { stop_reason: 'end_turn', stop_sequence: null }, usage: { output_tokens: 2 } }],
    ['message_stop', { type: 'message_stop' }],
  ]);
  res.end();
}

function chat(res, body) {
  const reply = replyTo(body);
  const base = { id: 'chatcmpl-stub', created: Math.floor(Date.now() / 1000), model: body.model };
  const usage = { prompt_tokens: 5, completion_tokens: 2, total_tokens: 7 };
  if (!body.stream) {
    const choice = { index: 0, message: { role: 'assistant', content: reply }, finish_reason: 'stop' };
    return res
      .writeHead(200, { 'content-type': 'application/json' })
      .end(JSON.stringify({ ...base, object: 'chat.completion', choices: [choice], usage }));
  }
  const chunk = (delta, finish) => [null, { ...base, object: 'chat.completion.chunk', choices: [{ index: 0, delta, finish_reason: finish }] }];
  sse(res, [
    chunk({ role: 'assistant', content: '' }, null),
    chunk({ content: reply }, null),
    chunk({}, 'stop'),
    [null, { ...base, object: 'chat.completion.chunk', choices: [], usage }],
  ]);
  res.end('data: [DONE]\n\n');
}

function responses(res, body) {
  const reply = replyTo(body);
  const item = { id: 'msg_stub', type: 'message', role: 'assistant', status: 'completed', content: [{ type: 'output_text', text: reply, annotations: [] }] };
  const usage = { input_tokens: 5, input_tokens_details: { cached_tokens: 0 }, output_tokens: 2, output_tokens_details: { reasoning_tokens: 0 }, total_tokens: 7 };
  const response = { id: 'resp_stub', object: 'response', created_at: Math.floor(Date.now() / 1000), model: body.model, status: 'completed', output: [item], usage };
  if (!body.stream) return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(response));
  sse(res, [
    ['response.created', { type: 'response.created', response: { ...response, status: 'in_progress', output: [] } }],
    ['response.output_item.added', { type: 'response.output_item.added', output_index: 0, item: { ...item, status: 'in_progress', content: [] } }],
    ['response.content_part.added', { type: 'response.content_part.added', item_id: item.id, output_index: 0, content_index: 0, part: { type: 'output_text', text: '', annotations: [] } }],
    ['response.output_text.delta', { type: 'response.output_text.delta', item_id: item.id, output_index: 0, content_index: 0, delta: reply }],
    ['response.output_text.done', { type: 'response.output_text.done', item_id: item.id, output_index: 0, content_index: 0, text: reply }],
    ['response.content_part.done', { type: 'response.content_part.done', item_id: item.id, output_index: 0, content_index: 0, part: item.content[0] }],
    ['response.output_item.done', { type: 'response.output_item.done', output_index: 0, item }],
    ['response.completed', { type: 'response.completed', response }],
  ]);
  res.end();
}

function gemini(res, body, streaming) {
  const answer = {
    candidates: [{ content: { role: 'model', parts: [{ text: replyTo(body) }] }, finishReason: 'STOP', index: 0 }],
    usageMetadata: { promptTokenCount: 5, candidatesTokenCount: 2, totalTokenCount: 7 },
  };
  if (!streaming) return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(answer));
  sse(res, [[null, answer]]);
  res.end();
}

// Each failure as the relay words it, with the status and the error type of each endpoint's form.
const failures = {
  401: { message: '无效的令牌', anthropic: 'authentication_error', openai: 'invalid_api_key', gemini: 'UNAUTHENTICATED' },
  403: { message: '该令牌已被禁用', anthropic: 'permission_error', openai: 'permission_denied', gemini: 'PERMISSION_DENIED' },
  429: { message: '当前分组上游负载已饱和，请稍后再试', anthropic: 'rate_limit_error', openai: 'rate_limit_exceeded', gemini: 'RESOURCE_EXHAUSTED' },
  500: { message: '上游服务内部错误', anthropic: 'api_error', openai: 'server_error', gemini: 'INTERNAL' },
  503: { message: '当前没有可用的上游服务', anthropic: 'overloaded_error', openai: 'server_error', gemini: 'UNAVAILABLE' },
  404: { message: '模型不存在', anthropic: 'not_found_error', openai: 'model_not_found', gemini: 'NOT_FOUND' },
};

function fail(res, path, status, model) {
  const f = failures[status];
  const message = status === 404 ? `The model \`${model}\` does not exist (${f.message})` : f.message;
  const body = path.includes('/messages')
    ? { type: 'error', error: { type: f.anthropic, message } }
    : path.includes(':')
      ? { error: { code: status, message, status: f.gemini } }
      : { error: { message, type: f.openai, code: f.openai } };
  res.writeHead(status, { 'content-type': 'application/json' }).end(JSON.stringify(body));
}

createServer((req, res) => {
  let text = '';
  req.on('data', (chunk) => (text += chunk));
  req.on('end', () => {
    let body = {};
    try {
      body = JSON.parse(text || '{}');
    } catch {
      // not JSON: answered below by the path alone
    }
    const path = req.url ?? '';
    const model = body.model ?? /\/models\/([^/:?]+):/.exec(path)?.[1] ?? null;
    appendFileSync(
      log,
      JSON.stringify({
        at: Date.now(),
        method: req.method,
        path,
        model,
        tools: Array.isArray(body.tools) ? body.tools.length : 0,
        authorization: req.headers.authorization ?? null,
        xApiKey: req.headers['x-api-key'] ?? null,
        xGoogApiKey: req.headers['x-goog-api-key'] ?? null,
      }) + '\n',
    );
    const failing = mode();
    if (failing === 'hang') return;
    if (['401', '403', '429', '500', '503'].includes(failing)) return fail(res, path, Number(failing), model);
    if (failing === 'model' && model) return fail(res, path, 404, model);
    if (path.includes('/messages/count_tokens'))
      return res.writeHead(200, { 'content-type': 'application/json' }).end('{"input_tokens":5}');
    if (path.includes('/messages')) return anthropic(res, body);
    if (path.includes('/chat/completions')) return chat(res, body);
    if (path.includes('/responses')) return responses(res, body);
    if (path.includes(':streamGenerateContent')) return gemini(res, body, true);
    if (path.includes(':generateContent')) return gemini(res, body, false);
    if (path.includes(':countTokens')) return res.writeHead(200, { 'content-type': 'application/json' }).end('{"totalTokens":5}');
    if (path.endsWith('/models')) {
      const data = [{ id: 'gpt-5.5', object: 'model', owned_by: 'stub' }];
      return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify({ object: 'list', data }));
    }
    res.writeHead(404, { 'content-type': 'application/json' }).end('{"error":{"message":"not found"}}');
  });
}).listen(Number(port), '127.0.0.1', () => console.log(`stub relay on 127.0.0.1:${port}`));
