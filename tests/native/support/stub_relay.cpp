#include "support/stub_relay.h"

#include <nlohmann/json.hpp>

namespace orvane::test {

using nlohmann::json;

void StubRelay::answer(const httplib::Request& req, httplib::Response& res) {
  json body = json::parse(req.body, nullptr, false);
  std::string key = req.get_header_value("x-goog-api-key");
  if (auto auth = req.get_header_value("Authorization"); auth.starts_with("Bearer ")) key = auth.substr(7);
  std::string model = body.is_object() && body.contains("model") ? body["model"].get<std::string>() : "";
  if (auto at = req.path.find("/models/"); at != std::string::npos)
    model = req.path.substr(at + 8, req.path.find(':', at) - at - 8);
  {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.path, key, model});
  }
  const char* type = "application/json";
  if (key != kGoodKey) {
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
    res.set_content(json{{"content", {{{"type", "text"}, {"text", "PONG"}}}}}.dump(), type);
  } else if (req.path.ends_with("/responses")) {
    res.set_content(json{{"output", {{{"content", {{{"type", "output_text"}, {"text", "PONG"}}}}}}}}.dump(),
                    type);
  } else if (req.path.find(":generateContent") != std::string::npos) {
    res.set_content(json{{"candidates", {{{"content", {{"parts", {{{"text", "PONG"}}}}}}}}}}.dump(), type);
  } else {
    res.set_content(json{{"choices", {{{"message", {{"content", "PONG"}}}}}}}.dump(), type);
  }
}

}  // namespace orvane::test
