// `orvane-cli use` with a real Secret Service (gnome-keyring in the private D-Bus session of
// scripts/with-test-session, CTest label "window"): a key given once is remembered per tool and route,
// beside the keys the window remembers, and used when no key is given.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/remembered_keys.h"
#include "platform/keystore.h"
#include "support/cli_session.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Puts back what the key store held under a name.
struct KeptSecret {
  std::string name;
  std::optional<std::string> before = platform::load_secret(name).value_or(std::nullopt);
  ~KeptSecret() { (void)platform::save_secret(name, before.value_or("{}")); }
};

TEST(CliKeyStoreSession, AKeyGivenOnceIsRememberedPerToolAndRoute) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "no session bus: run through scripts/with-test-session (make test-window)";
  KeptSecret relay{std::string(remembered_keys_name("relay"))};
  KeptSecret official{std::string(remembered_keys_name("official"))};
  ASSERT_TRUE(platform::save_secret(relay.name, R"({"claude":"sk-window-claude"})"));
  ASSERT_TRUE(platform::save_secret(official.name, "not an object"));
  test::FakeHome place;
  const fs::path auth = place.home.path() / ".codex/auth.json";

  test::CliRun given = test::run_cli({"use", "codex", "--key-stdin"}, "sk-cli-remembered-1");
  ASSERT_EQ(given.exit_status, 0) << given.err;
  EXPECT_EQ(given.err, "");
  EXPECT_EQ(load_remembered_key("codex", "relay").value(), "sk-cli-remembered-1");
  EXPECT_EQ(load_remembered_key("claude", "relay").value(), "sk-window-claude");  // the window's key stays

  fs::remove(auth);
  test::CliRun remembered = test::run_cli({"use", "codex"});
  ASSERT_EQ(remembered.exit_status, 0) << remembered.err;
  EXPECT_NE(test::read_file(auth).value_or("").find("sk-cli-remembered-1"), std::string::npos);

  // The official route has no key of its own here, and what is stored for it is never written over.
  test::CliRun none = test::run_cli({"use", "codex", "--official"});
  EXPECT_EQ(none.exit_status, 2) << none.err;
  test::CliRun kept = test::run_cli({"use", "codex", "--official", "--key-stdin"}, "sk-cli-official-2");
  EXPECT_EQ(kept.exit_status, 0) << kept.err;
  EXPECT_EQ(kept.err, "提示：已记住的密钥无法读取，未覆盖\n");
  EXPECT_EQ(platform::load_secret(official.name).value(), "not an object");
}

}  // namespace
}  // namespace orvane
