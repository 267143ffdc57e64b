/*
 * Implements StubRelay's request handler and the table of canned failures it draws on. answer
 * takes the key, model and prompt from each request and records them under the mutex. It then
 * either fails the request as failure_ says, turns it away for a bad key or model, or replies in
 * the shape that matches the endpoint path. The "hang" failure parks the handler on released_
 * until the destructor sets closing_.
 */
#include "support/stub_relay.h"

#include <optional>
#include <regex>

#include <nlohmann/json.hpp>

namespace orvane::test {

namespace {

using nlohmann::json;

// A failure: status, the relay's words, the error type in the Anthropic, OpenAI and Gemini forms.
struct Failing {
  // HTTP status, the message text, then the error type in each of the three body forms that fail()
  // can build.
  int status;
  std::string message, anthropic, openai, gemini;
};

// Maps a failure name set by answer_with to its canned error; any other name gives none, and the
// request is then answered normally. "model" puts the requested model name into the message.
std::optional<Failing> failing(const std::string& failure, const std::string& model) {
  if (failure == "401") return Failing{401, "无效的令牌", "authentication_error", "invalid_api_key", "UNAUTHENTICATED"};
  if (failure == "403")
    return Failing{403, "该令牌已被禁用", "permission_error", "permission_denied", "PERMISSION_DENIED"};
  if (failure == "429")
    return Failing{429, "当前分组上游负载已饱和，请稍后再试", "rate_limit_error", "rate_limit_exceeded",
                   "RESOURCE_EXHAUSTED"};
  if (failure == "500") return Failing{500, "上游服务内部错误", "api_error", "server_error", "INTERNAL"};
  if (failure == "503") return Failing{503, "当前没有可用的上游服务", "overloaded_error", "server_error", "UNAVAILABLE"};
  if (failure == "model")
    return Failing{404, "The model `" + model + "` does not exist", "not_found_error", "model_not_found",
                   "NOT_FOUND"};
  return std::nullopt;
}

void fail(const Failing& f, const std::string& path, httplib::Response& res) {
  res.status = f.status;
  // The path picks the body form: an ending of /messages gives the type/error form, a ':' (as in
  // models/x:generateContent) gives the code/status form, and any other path gives the
  // message/type/code form.
  const json body = path.ends_with("/messages")
                        ? json{{"type", "error"}, {"error", {{"type", f.anthropic}, {"message", f.message}}}}
                    : path.find(':') != std::string::npos
                        ? json{{"error", {{"code", f.status}, {"message", f.message}, {"status", f.gemini}}}}
                        : json{{"error", {{"message", f.message}, {"type", f.openai}, {"code", f.openai}}}};
  res.set_content(body.dump(), "application/json");
}

// Keeps the last "Add A and B." in the body, so a request that repeats earlier turns answers the
// newest one. Example: "Add 2 and 3." gives "5".
std::string sum_asked_in(const std::string& body) {
  static const std::regex question(R"(Add (\d+) and (\d+)\.)");
  std::string answer = "I cannot tell.";
  for (auto it = std::sregex_iterator(body.begin(), body.end(), question); it != std::sregex_iterator(); ++it)
    answer = std::to_string(std::stoi((*it)[1]) + std::stoi((*it)[2]));
  return answer;
}

}  // namespace

void StubRelay::answer(const httplib::Request& req, httplib::Response& res) {
  // With exceptions off, bad JSON parses to a discarded value, which is_object() below rejects.
  json body = json::parse(req.body, nullptr, false);
  std::string key = req.get_header_value("x-goog-api-key");
  // A Bearer Authorization header overrides x-goog-api-key; substr(7) drops the "Bearer " prefix.
  if (auto auth = req.get_header_value("Authorization"); auth.starts_with("Bearer ")) key = auth.substr(7);
  std::string model = body.is_object() && body.contains("model") ? body["model"].get<std::string>() : "";
  // A path like /v1/models/m:generateContent names the model: 8 is the length of "/models/", and
  // the name runs up to the next ':', or to the end of the path when there is none.
  if (auto at = req.path.find("/models/"); at != std::string::npos)
    model = req.path.substr(at + 8, req.path.find(':', at) - at - 8);
  const std::string reply = sum_asked_in(req.body);
  std::string failure;
  {
    // Every request is recorded, even one that fails or hangs. failure_ is copied so that the rest
    // of the handler runs unlocked.
    std::unique_lock lock(mutex_);
    seen_.push_back({req.path, key, model});
    failure = failure_;
    if (failure == "hang") {
      // Returns without filling the response once closing_ is set, so the destructor can stop the
      // server.
      released_.wait(lock, [this] { return closing_; });
      return;
    }
    // A reply is stored whenever no failure is set, including for requests that the key or model
    // checks below turn away.
    if (failure.empty()) replies_.push_back(reply);
  }
  const char* type = "application/json";
  // Order of precedence: a set failure wins over the key check, and the key check wins over the
  // model-name check.
  if (auto f = failing(failure, model)) {
    fail(*f, req.path, res);
  } else if (key != kGoodKey) {
    res.status = 401;
    res.set_content(json{{"error", {{"message", "Incorrect API key provided: " + key}}}}.dump(), type);
  } else if (model.starts_with("no-")) {
    res.status = 404;
    res.set_content(
        json{{"error",
              {{"message", "The model `" + model + "` does not exist"}, {"code", "model_not_found"}}}}
            .dump(),
        type);
  } else if (req.path.ends_with("/messages")) {
    // Each endpoint gets its own reply shape: content blocks for /messages, output items for
    // /responses, candidates with parts for :generateContent, and choices for any other path.
    res.set_content(json{{"content", {{{"type", "text"}, {"text", reply}}}}}.dump(), type);
  } else if (req.path.ends_with("/responses")) {
    res.set_content(json{{"output", {{{"content", {{{"type", "output_text"}, {"text", reply}}}}}}}}.dump(),
                    type);
  } else if (req.path.find(":generateContent") != std::string::npos) {
    res.set_content(json{{"candidates", {{{"content", {{"parts", {{{"text", reply}}}}}}}}}}.dump(), type);
  } else {
    res.set_content(json{{"choices", {{{"message", {{"content", reply}}}}}}}.dump(), type);
  }
}

}  // namespace orvane::test
