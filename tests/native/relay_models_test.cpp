// The relay's model lists for orvane-cli: the pricing answer sorted into groups exactly as the interface
// sorts it, and the GET that reads it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "app/remembered_keys.h"
#include "catalogue/relay_models.h"
#include "platform/http_get.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

TEST(RelayModels, GroupsThePricingAnswerAsTheInterfaceDoes) {
  // This fixture is shared with the interface's tests: body is a pricing answer, and groups is the
  // grouping the interface makes from it.
  auto shared = test::read_file(std::string(ORVANE_SOURCE_DIR) + "/ui/src/test/pricingGroups.json");
  ASSERT_TRUE(shared);
  const nlohmann::json fixture = nlohmann::json::parse(*shared);
  std::optional<Value> groups = group_pricing_models(fixture["body"]);
  ASSERT_TRUE(groups);
  EXPECT_EQ(nlohmann::json(*groups), fixture["groups"]);
  std::vector<std::string> order;
  for (const auto& [name, list] : groups->items()) order.push_back(name);
  // The groups must come out in this order, not merely with these contents.
  EXPECT_EQ(order, (std::vector<std::string>{"claude", "gpt", "gemini", "qwen", "mix"}));

  // An answer without data, with empty data, with group_special as a list instead of an object, or
  // that is not an object at all yields no groups.
  for (const char* body : {R"({})", R"({"data":{}})", R"({"data":{"group_special":["gpt-5.5"]}})", "null", "[]"})
    EXPECT_FALSE(group_pricing_models(nlohmann::json::parse(body))) << body;
}

TEST(HttpGet, AnswersTheBodyOrAShortReason) {
  httplib::Server server;
  server.Get("/api/pricing", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"data":{"group_special":{"gpt-5.5":["default"]}}})", "application/json");
  });
  server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/api/pricing"); });
  server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    // 5 << 20 bytes is 5 MiB, large enough to be refused as too big.
    res.set_content(std::string(5 << 20, 'x'), "text/plain");
  });
  // Binds a free loopback port and serves it on a background thread until stop.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread loop([&] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  // Requested through a redirect, so the body shows that http_get followed it to /api/pricing.
  auto body = platform::http_get(base + "/moved", 10);
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ(*body, R"({"data":{"group_special":{"gpt-5.5":["default"]}}})");
  struct Case {
    std::string url, reason;
  };
  // Each failure maps to one short reason: a 404 status, an oversized body, a port nothing listens
  // on, and a scheme that is not http or https.
  const Case failures[] = {
      {base + "/missing", "服务器回答 HTTP 404"},
      {base + "/huge", "回答太大"},
      {"http://127.0.0.1:" + std::to_string(test::closed_loopback_port()) + "/", "连不上服务器"},
      {"file:///etc/passwd", "只支持 http 和 https 地址"},
  };
  for (const Case& c : failures) {
    auto failed = platform::http_get(c.url, 10);
    ASSERT_FALSE(failed) << c.url;
    EXPECT_EQ(failed.error(), c.reason) << c.url;
  }
  // stop comes before join, or the listening thread would never return.
  server.stop();
  loop.join();
}

TEST(RememberedKeys, UseTheInterfacesNames) {
  auto source = test::read_file(std::string(ORVANE_SOURCE_DIR) + "/ui/src/state/savedKeys.ts");
  ASSERT_TRUE(source);
  for (const char* route : {"relay", "official"}) {
    // savedKeys.ts must contain, for each route, a line like relay: '<name>' with the same storage
    // name the core uses.
    const std::string line = std::string(route) + ": '" + std::string(remembered_keys_name(route)) + "'";
    EXPECT_NE(source->find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace orvane
