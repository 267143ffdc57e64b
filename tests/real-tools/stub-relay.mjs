// A loopback stand-in for the relay that real tools can talk to: `node stub-relay.mjs PORT LOG`.
// It answers every chat request with the reply "PONG" in the form of its endpoint (Anthropic
// Messages, OpenAI Chat Completions and Responses, Gemini generateContent; streamed as server-sent
// events when the request asks for it) and appends one JSON line per request to LOG: method, path,
// model, and the headers that can carry a key.
import { appendFileSync } from 'node:fs';
import { createServer } from 'node:http';

const [port, log] = process.argv.slice(2);
const REPLY = 'PONG';

function sse(res, events) {
  res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
  for (const [event, data] of events) res.write(`${event ? `event: ${event}\n` : ''}data: ${JSON.stringify(data)}\n\n`);
}

function anthropic(res, body) {
  const message = {
    id: 'msg_stub',
    type: 'message',
    role: 'assistant',
    model: body.model,
    content: [{ type: 'text', text: REPLY }],
    stop_reason: 'end_turn',
    stop_sequence: null,
    usage: { input_tokens: 5, output_tokens: 2 },
  };
  if (!body.stream) return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(message));
  sse(res, [
    ['message_start', { type: 'message_start', message: { ...message, content: [], stop_reason: null } }],
    ['content_block_start', { type: 'content_block_start', index: 0, content_block: { type: 'text', text: '' } }],
    ['content_block_delta', { type: 'content_block_delta', index: 0, delta: { type: 'text_delta', text: REPLY } }],
    ['content_block_stop', { type: 'content_block_stop', index: 0 }],
    ['message_delta', { type: 'message_delta', delta: { stop_reason: 'end_turn', stop_sequence: null }, usage: { output_tokens: 2 } }],
    ['message_stop', { type: 'message_stop' }],
  ]);
  res.end();
}

function chat(res, body) {
  const base = { id: 'chatcmpl-stub', created: Math.floor(Date.now() / 1000), model: body.model };
  const usage = { prompt_tokens: 5, completion_tokens: 2, total_tokens: 7 };
  if (!body.stream) {
    const choice = { index: 0, message: { role: 'assistant', content: REPLY }, finish_reason: 'stop' };
    return res
      .writeHead(200, { 'content-type': 'application/json' })
      .end(JSON.stringify({ ...base, object: 'chat.completion', choices: [choice], usage }));
  }
  const chunk = (delta, finish) => [null, { ...base, object: 'chat.completion.chunk', choices: [{ index: 0, delta, finish_reason: finish }] }];
  sse(res, [
    chunk({ role: 'assistant', content: '' }, null),
    chunk({ content: REPLY }, null),
    chunk({}, 'stop'),
    [null, { ...base, object: 'chat.completion.chunk', choices: [], usage }],
  ]);
  res.end('data: [DONE]\n\n');
}

function responses(res, body) {
  const item = { id: 'msg_stub', type: 'message', role: 'assistant', status: 'completed', content: [{ type: 'output_text', text: REPLY, annotations: [] }] };
  const usage = { input_tokens: 5, input_tokens_details: { cached_tokens: 0 }, output_tokens: 2, output_tokens_details: { reasoning_tokens: 0 }, total_tokens: 7 };
  const response = { id: 'resp_stub', object: 'response', created_at: Math.floor(Date.now() / 1000), model: body.model, status: 'completed', output: [item], usage };
  if (!body.stream) return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(response));
  sse(res, [
    ['response.created', { type: 'response.created', response: { ...response, status: 'in_progress', output: [] } }],
    ['response.output_item.added', { type: 'response.output_item.added', output_index: 0, item: { ...item, status: 'in_progress', content: [] } }],
    ['response.output_text.delta', { type: 'response.output_text.delta', item_id: item.id, output_index: 0, content_index: 0, delta: REPLY }],
    ['response.output_item.done', { type: 'response.output_item.done', output_index: 0, item }],
    ['response.completed', { type: 'response.completed', response }],
  ]);
  res.end();
}

function gemini(res, streaming) {
  const answer = {
    candidates: [{ content: { role: 'model', parts: [{ text: REPLY }] }, finishReason: 'STOP', index: 0 }],
    usageMetadata: { promptTokenCount: 5, candidatesTokenCount: 2, totalTokenCount: 7 },
  };
  if (!streaming) return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(answer));
  sse(res, [[null, answer]]);
  res.end();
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
    const geminiModel = /\/models\/([^/:?]+):/.exec(path)?.[1];
    appendFileSync(
      log,
      JSON.stringify({
        method: req.method,
        path,
        model: body.model ?? geminiModel ?? null,
        authorization: req.headers.authorization ?? null,
        xApiKey: req.headers['x-api-key'] ?? null,
        xGoogApiKey: req.headers['x-goog-api-key'] ?? null,
      }) + '\n',
    );
    if (path.includes('/messages/count_tokens'))
      return res.writeHead(200, { 'content-type': 'application/json' }).end('{"input_tokens":5}');
    if (path.includes('/messages')) return anthropic(res, body);
    if (path.includes('/chat/completions')) return chat(res, body);
    if (path.includes('/responses')) return responses(res, body);
    if (path.includes(':streamGenerateContent')) return gemini(res, true);
    if (path.includes(':generateContent')) return gemini(res, false);
    if (path.includes(':countTokens')) return res.writeHead(200, { 'content-type': 'application/json' }).end('{"totalTokens":5}');
    if (path.endsWith('/models')) {
      const data = [{ id: 'gpt-5.5', object: 'model', owned_by: 'stub' }];
      return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify({ object: 'list', data }));
    }
    res.writeHead(404, { 'content-type': 'application/json' }).end('{"error":{"message":"not found"}}');
  });
}).listen(Number(port), '127.0.0.1', () => console.log(`stub relay on 127.0.0.1:${port}`));
