// The key store against a real Secret Service: gnome-keyring in the private D-Bus session that
// scripts/with-test-session starts (CTest label "window").
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>

#include "app/dispatch.h"
#include "platform/keystore.h"

namespace orvane {
namespace {

CommandResult call(const char* name, const nlohmann::json& args) {
  const Command* command = find_command(name);
  auto decoded = decode_args(*command, args);
  EXPECT_TRUE(decoded) << decoded.error();
  return run_command(*command, *decoded);
}

#define SKIP_WITHOUT_SESSION()                  \
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) \
  GTEST_SKIP() << "no session bus: run through scripts/with-test-session (make test-window)"

TEST(KeyStoreSession, RoundTripThroughTheCommands) {
  SKIP_WITHOUT_SESSION();

  const std::string name = "orvane.relayKeys.test-" + std::to_string(::getpid());
  auto missing = call("load_saved_keys", {{"name", name}});
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_TRUE(missing->is_null());

  const std::string first = R"({"claude":"sk-一号","codex":"sk-2"})";
  auto saved = call("save_saved_keys", {{"name", name}, {"value", first}});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, true);
  EXPECT_EQ(call("load_saved_keys", {{"name", name}}).value(), first);

  // Every change rewrites the whole object; the latest value wins, other names are untouched.
  const std::string second = R"({"codex":"sk-3"})";
  ASSERT_TRUE(call("save_saved_keys", {{"name", name}, {"value", second}}));
  ASSERT_TRUE(call("save_saved_keys", {{"name", name + ".other"}, {"value", "{}"}}));
  EXPECT_EQ(call("load_saved_keys", {{"name", name}}).value(), second);
  EXPECT_EQ(call("load_saved_keys", {{"name", name + ".other"}}).value(), "{}");
}

// A name with a NUL byte used to be cut there and overwrite the shorter name's key.
TEST(KeyStoreSession, NulByteNeverReachesTheService) {
  SKIP_WITHOUT_SESSION();
  using namespace std::string_literals;
  const std::string name = "orvane.nul-test-" + std::to_string(::getpid());
  ASSERT_TRUE(platform::save_secret(name, "keep"));
  struct Case {
    std::string name, value;
  };
  for (const Case& c : {Case{name + "\0evil"s, "overwritten"}, Case{name, "cut\0here"s}}) {
    EXPECT_FALSE(platform::save_secret(c.name, c.value));
    EXPECT_EQ(platform::load_secret(name).value(), "keep");
  }
  EXPECT_FALSE(platform::load_secret(name + "\0evil"s));
}

// The keyring's own calls (gnome-keyring): lock the default collection, as a screen lock does, and
// unlock it again with the test session's password (scripts/with-test-session pipes one line feed).
struct LockedDefaultKeyring {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  std::string collection;

  GVariant* call(const char* interface, const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", interface,
                                    method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error) {
      ADD_FAILURE() << method << ": " << error->message;
      g_error_free(error);
    }
    return reply;
  }

  LockedDefaultKeyring() {
    GVariant* alias = call("org.freedesktop.Secret.Service", "ReadAlias", g_variant_new("(s)", "default"));
    if (!alias) return;
    const gchar* path = nullptr;
    g_variant_get(alias, "(&o)", &path);
    collection = path;
    g_variant_unref(alias);
    const gchar* paths[] = {collection.c_str(), nullptr};
    if (GVariant* r = call("org.freedesktop.Secret.Service", "Lock", g_variant_new("(^ao)", paths)))
      g_variant_unref(r);
  }

  ~LockedDefaultKeyring() {
    if (collection.empty()) return;
    GVariant* session = call("org.freedesktop.Secret.Service", "OpenSession",
                             g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (!session) return;
    const gchar* session_path = nullptr;
    g_variant_get(session, "(v&o)", nullptr, &session_path);
    auto bytes = [](const char* b) {
      return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, b, strlen(b), 1);
    };
    GVariant* password = g_variant_new("(o@ay@ays)", session_path, bytes(""), bytes("\n"), "text/plain");
    if (GVariant* r =
            call("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
                 g_variant_new("(o@(oayays))", collection.c_str(), password)))
      g_variant_unref(r);
    g_variant_unref(session);
  }
};

// With the keyring locked and no way to show its unlock prompt (the test session has no display for
// it), a stored key is not "nothing stored" but a failure that says the keyring is unavailable.
TEST(KeyStoreSession, LockedKeyringIsAFailureNotAMissingKey) {
  SKIP_WITHOUT_SESSION();
  const std::string name = "orvane.locked-test-" + std::to_string(::getpid());
  ASSERT_TRUE(platform::save_secret(name, "sk-locked"));
  {
    LockedDefaultKeyring locked;
    ASSERT_FALSE(locked.collection.empty());
    auto loaded = call("load_saved_keys", {{"name", name}});
    ASSERT_FALSE(loaded) << loaded->dump();
    EXPECT_EQ(loaded.error(), "系统密钥环不可用: 密钥环已锁定，未能解锁");
    // A name with no key under it is still "nothing stored", locked or not.
    auto missing = call("load_saved_keys", {{"name", name + ".never-saved"}});
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_TRUE(missing->is_null());
  }
  EXPECT_EQ(call("load_saved_keys", {{"name", name}}).value(), "sk-locked");
}

}  // namespace
}  // namespace orvane
