// The remote transports over libcurl: streamable HTTP (every message POSTed to the address, the answer
// in the response as JSON or as a stream of server-sent events) and the older SSE transport (a GET stream
// that first names the address for messages, then carries every answer).
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <list>

#include "catalogue/probe.h"
#include "mcp/mcp_channel.h"

namespace orvane {
namespace {

using Failure = std::unexpected<std::string>;

// Server-sent events: lines of "field: value", an event ending at a blank line.
class SseParser {
 public:
  // Appends bytes to the buffer and hands each completed event to on_event as (name, data); a line
  // still missing its newline stays buffered, so chunks may split lines anywhere.
  template <typename OnEvent>
  void feed(std::string_view bytes, OnEvent&& on_event) {
    buffer_ += bytes;
    std::size_t end;
    while ((end = buffer_.find('\n')) != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      if (line.ends_with('\r')) line.pop_back();
      if (line.empty()) {
        // A blank line ends the event; one without data lines is dropped, and one without an event
        // field is named "message". Example: "event: endpoint", "data: /m?s=1", "" gives
        // ("endpoint", "/m?s=1").
        if (!data_.empty()) on_event(event_.empty() ? std::string("message") : event_, data_);
        event_.clear(), data_.clear();
        continue;
      }
      // A line without a colon is all field with an empty value; a line starting with a colon has
      // an empty field and matches neither branch below.
      std::size_t colon = line.find(':');
      std::string field = line.substr(0, colon);
      std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
      if (value.starts_with(' ')) value.erase(0, 1);
      if (field == "event") event_ = value;
      // Data lines of one event join with newlines: "data: a" then "data: b" give "a\nb". Other
      // fields are ignored.
      if (field == "data") data_ += (data_.empty() ? "" : "\n") + value;
    }
  }

 private:
  std::string buffer_, event_, data_;
};

// One libcurl request and what its callbacks gather. libcurl holds pointers into it (write and
// header data, error buffer, body), so it must stay at one address until released.
struct Transfer {
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  // POSTFIELDS points into this string, so it must live as long as the handle.
  std::string body;      // sent
  std::string received;  // a JSON answer
  std::string session_id;
  SseParser events;
  bool finished = false;
  CURLcode code = CURLE_OK;
  char error[CURL_ERROR_SIZE] = {};
  // Lets the static callbacks hand events back to the channel.
  class HttpChannel* owner = nullptr;
};

// Initialises libcurl once per process through the function-local static; a failed init is not
// reported.
void ensure_curl() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

long status_of(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// 401 and 403 point at the configured headers, since they carry the key.
std::string status_failure(long status) {
  if (status == 401 || status == 403)
    return "服务拒绝访问（HTTP " + std::to_string(status) + "），请检查请求头里的密钥";
  if (status == 404) return "服务地址不存在（HTTP 404）";
  return "服务返回 HTTP " + std::to_string(status);
}

bool is_event_stream(CURL* easy) {
  char* type = nullptr;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
  // Case-insensitive prefix test, so "Text/Event-Stream; charset=utf-8" counts.
  return type && lower(type).starts_with("text/event-stream");
}

// All transfers share one multi handle and move only inside pump, which each waiting method calls
// in a loop until its condition holds or the deadline passes. Messages from any transfer land in
// inbox_, and answers are matched to requests by id.
class HttpChannel : public McpChannel {
 public:
  explicit HttpChannel(const McpServer& server) : url_(server.url), headers_(server.headers), sse_(server.transport == McpTransport::sse) {
    ensure_curl();
    multi_ = curl_multi_init();
  }

  ~HttpChannel() override {
    for (Transfer& t : transfers_) release(t);
    curl_multi_cleanup(multi_);
  }

  // SSE: opens the stream and waits for the address of messages.
  std::expected<void, std::string> open(McpDeadline deadline) {
    // Streamable HTTP needs no connection before the first POST, which goes to the configured
    // address itself.
    if (!sse_) {
      post_url_ = url_;
      return {};
    }
    // The GET stays open for the channel's life; its endpoint event sets post_url_ through
    // on_event while pump runs. If that address cannot be resolved, post_url_ stays empty and the
    // wait runs until the stream ends or time is up.
    stream_ = &start(url_, nullptr, deadline);
    while (post_url_.empty()) {
      if (stream_->finished) return Failure(transfer_failure(*stream_, "SSE 连接在给出消息地址之前就断开了"));
      if (!pump(deadline)) return Failure("等待 SSE 消息地址超时");
    }
    return {};
  }

  std::expected<Json, std::string> request(const Json& message, McpDeadline deadline) override {
    const std::string method = message.value("method", "");
    Transfer& post = start(post_url_, &message, deadline);
    while (true) {
      // Only a response (no method) with this request's id counts, whether it came on the stream
      // or in the POST's own body or events.
      for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
        if (!it->contains("method") && it->value("id", Json()) == message["id"]) {
          Json reply = std::move(*it);
          inbox_.erase(it);
          drop(post);
          return reply;
        }
      }
      // take_json empties received, so a body is parsed only once.
      if (post.finished && !post.received.empty()) take_json(post);
      // Gives up on a POST that failed at the libcurl or HTTP level, or that, in streamable HTTP,
      // ended without the answer. In SSE a successful POST only means accepted, so the answer is
      // still awaited on the stream.
      if (post.finished && (post.code != CURLE_OK || status_of(post.easy) >= 300 || !sse_)) {
        // The body parsed just above may hold the answer; going round again returns it.
        if (inbox_has(message["id"])) continue;
        Failure failure(transfer_failure(post, "服务没有回应 " + method));
        drop(post);
        return failure;
      }
      if (sse_ && stream_->finished) return Failure(transfer_failure(*stream_, "SSE 连接已断开"));
      if (!pump(deadline)) {
        drop(post);
        return Failure("等待 " + method + " 的回应超时");
      }
    }
  }

  // Waits only for the POST to end and ignores any body; success means no libcurl error and a
  // status below 300.
  std::expected<void, std::string> notify(const Json& message, McpDeadline deadline) override {
    Transfer& post = start(post_url_, &message, deadline);
    while (!post.finished)
      if (!pump(deadline)) {
        drop(post);
        return Failure("发送 " + message.value("method", "") + " 超时");
      }
    const bool failed = post.code != CURLE_OK || status_of(post.easy) >= 300;
    std::string failure = failed ? transfer_failure(post, "") : "";
    drop(post);
    if (failed) return Failure(failure);
    return {};
  }

  void close(McpDeadline deadline) override {
    if (!sse_ && !session_id_.empty()) {  // ends the session on the server, where it keeps one
      Transfer& end = start(post_url_, nullptr, deadline, "DELETE");
      // Waits until the DELETE ends or the deadline passes; its outcome is not checked.
      while (!end.finished && pump(deadline)) {
      }
      drop(end);
    }
    if (stream_) drop(*stream_), stream_ = nullptr;
  }

  // libcurl callbacks
  static std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view bytes(data, size * count);
    // Event streams, from the SSE GET or from a streamable HTTP POST, are parsed as they arrive;
    // other bodies are gathered for take_json, and bytes past 16 MiB are dropped.
    if (is_event_stream(t->easy)) {
      t->events.feed(bytes, [t](const std::string& event, const std::string& text) { t->owner->on_event(*t, event, text); });
    } else if (t->received.size() < (std::size_t(16) << 20)) {
      t->received.append(bytes);
    }
    // Reporting every byte as taken keeps the transfer going; a smaller count would make libcurl
    // abort it.
    return size * count;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * count);
    // "mcp-session-id:" has 15 characters, so "Mcp-Session-Id: abc\r\n" leaves " abc\r\n", trimmed
    // to "abc".
    if (lower(line).starts_with("mcp-session-id:")) {
      std::string value = line.substr(15);
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t\r\n") + 1);
      t->session_id = value;
    }
    return size * count;
  }

 private:
  void on_event(Transfer& t, const std::string& event, const std::string& data) {
    // Only the stream's endpoint event may set the message address, never a POST's event stream.
    if (&t == stream_ && event == "endpoint") {
      post_url_ = resolved(data);
      return;
    }
    if (event != "message") return;
    take_messages(data);
  }

  // Takes one message or a batch array; unparsable text and non-object items are dropped.
  void take_messages(std::string_view text) {
    std::optional<Json> parsed = parse_json(text);
    if (!parsed) return;
    if (parsed->is_array()) {
      for (Json& item : *parsed)
        if (item.is_object()) inbox_.push_back(std::move(item));
    } else if (parsed->is_object()) {
      inbox_.push_back(std::move(*parsed));
    }
    // Requests of the server: this client offers none of them.
    for (auto it = inbox_.begin(); it != inbox_.end();) {
      // A server request (method and id) gets a method-not-found reply, queued for the next pump;
      // a notification (method, no id) is discarded, so only responses stay.
      if (it->contains("method") && it->contains("id")) {
        replies_.push_back(unsupported_reply(*it));
        it = inbox_.erase(it);
      } else if (it->contains("method")) {
        it = inbox_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void take_json(Transfer& t) {
    std::string text = std::move(t.received);
    t.received.clear();
    take_messages(text);
  }

  bool inbox_has(const Json& id) const {
    return std::any_of(inbox_.begin(), inbox_.end(), [&](const Json& m) { return m.value("id", Json()) == id; });
  }

  // The endpoint address relative to the stream's.
  std::string resolved(const std::string& reference) {
    CURLU* u = curl_url();
    std::string out;
    char* full = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url_.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) {
      out = full;
      curl_free(full);
    }
    curl_url_cleanup(u);
    return out;
  }

  // Creates a transfer and adds it to the multi handle without running it: a message makes a JSON
  // POST, a verb alone a bodiless request of that method, and neither the SSE GET.
  Transfer& start(const std::string& url, const Json* message, McpDeadline deadline, const char* verb = nullptr) {
    // The std::list keeps this address stable while other transfers are added or removed.
    Transfer& t = transfers_.emplace_back();
    t.owner = this;
    t.easy = curl_easy_init();
    curl_easy_setopt(t.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &HttpChannel::on_data);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_HEADERFUNCTION, &HttpChannel::on_header);
    curl_easy_setopt(t.easy, CURLOPT_HEADERDATA, &t);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Only the connect phase is bounded here, by the time left, at least 1 ms because zero would
    // mean libcurl's default; the rest of the wait is bounded by pump.
    curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(left.count(), 1)));
    for (const auto& [name, value] : headers_) t.header_list = curl_slist_append(t.header_list, (name + ": " + value).c_str());
    if (!session_id_.empty()) t.header_list = curl_slist_append(t.header_list, ("Mcp-Session-Id: " + session_id_).c_str());
    if (message) {
      t.body = message->dump();
      t.header_list = curl_slist_append(t.header_list, "Content-Type: application/json");
      // Streamable HTTP may answer with either, so both are accepted.
      t.header_list = curl_slist_append(t.header_list, "Accept: application/json, text/event-stream");
      curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.body.c_str());
      curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(t.body.size()));
    } else if (verb) {
      curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, verb);
    } else {
      t.header_list = curl_slist_append(t.header_list, "Accept: text/event-stream");
    }
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.header_list);
    curl_multi_add_handle(multi_, t.easy);
    return t;
  }

  // A released transfer has a null handle, so a second call does nothing.
  void release(Transfer& t) {
    if (!t.easy) return;
    curl_multi_remove_handle(multi_, t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.header_list);
    t.easy = nullptr;
  }

  void drop(Transfer& t) {
    release(t);
    transfers_.remove_if([&](const Transfer& other) { return &other == &t; });
  }

  // Moves every transfer on, waiting at most until the deadline for something to happen; false once the
  // deadline has passed.
  bool pump(McpDeadline deadline) {
    // Replies to server requests are POSTed and left running; nothing waits for them or drops them
    // before the destructor.
    for (const Json& reply : replies_) start(post_url_, &reply, deadline);  // not waited for
    replies_.clear();
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      for (Transfer& t : transfers_)
        if (t.easy == msg->easy_handle) {
          t.finished = true;
          t.code = msg->data.result;
          // SSE ignores session ids. A finished transfer's id becomes the session; below, a
          // running transfer's id is taken while none is known, so a long event stream sets it
          // early.
          if (!t.session_id.empty() && !sse_) session_id_ = t.session_id;
        }
    }
    for (Transfer& t : transfers_)
      if (!t.session_id.empty() && !sse_ && session_id_.empty()) session_id_ = t.session_id;
    // Rounding up keeps a fraction of a millisecond as time left rather than a passed deadline.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Waits at most 200 ms, so callers recheck their conditions often even without network
    // activity.
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 200)), nullptr);
    return true;
  }

  std::string transfer_failure(const Transfer& t, const std::string& otherwise) const {
    if (t.code != CURLE_OK) {
      // The error buffer holds libcurl's detailed message when set; otherwise the generic text for
      // the code is used.
      std::string reason = t.error[0] ? t.error : curl_easy_strerror(t.code);
      return "无法连接 " + url_ + "：" + lossy_utf8(reason);
    }
    long status = status_of(t.easy);
    if (status >= 300) return status_failure(status);
    return otherwise;
  }

  CURLM* multi_ = nullptr;
  // post_url_ is url_ itself in streamable HTTP, or the address the SSE stream named.
  std::string url_, post_url_, session_id_;
  std::map<std::string, std::string> headers_;
  bool sse_ = false;
  std::list<Transfer> transfers_;
  Transfer* stream_ = nullptr;
  // Responses not yet claimed by a request.
  std::deque<Json> inbox_;
  std::vector<Json> replies_;
};

}  // namespace

std::expected<std::unique_ptr<McpChannel>, std::string> open_http_channel(const McpServer& server, McpDeadline deadline) {
  auto channel = std::make_unique<HttpChannel>(server);
  // An SSE channel that gets no endpoint is destroyed here, which releases its transfers.
  if (auto opened = channel->open(deadline); !opened) return Failure(opened.error());
  return channel;
}

}  // namespace orvane
