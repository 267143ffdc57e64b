// Key store on the Secret Service (gnome-keyring, KWallet) through libsecret. The asynchronous calls
// run on a private main context of the calling (worker) thread with a time limit, because the
// service may open an unlock prompt and wait for the user forever.
#include "platform/keystore.h"

#include <libsecret/secret.h>

namespace orvane::platform {

namespace {

constexpr unsigned time_limit_seconds = 20;

const SecretSchema* schema() {
  static const SecretSchema s = {"com.orvanedesk.desktop.SavedKeys",
                                 SECRET_SCHEMA_NONE,
                                 {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

struct Call {
  GMainContext* context = g_main_context_new();
  GCancellable* cancellable = g_cancellable_new();
  bool done = false;
  bool timed_out = false;
  GList* items = nullptr;  // SecretItem*, from a search
  gboolean stored = FALSE;
  GError* error = nullptr;

  Call() { g_main_context_push_thread_default(context); }
  ~Call() {
    g_main_context_pop_thread_default(context);
    g_list_free_full(items, g_object_unref);
    g_clear_error(&error);
    g_object_unref(cancellable);
    g_main_context_unref(context);
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Runs the private context until the started call has answered, cancelling it at the time limit.
  void wait() {
    GSource* timer = g_timeout_source_new_seconds(time_limit_seconds);
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<Call*>(data);
          self->timed_out = true;
          g_cancellable_cancel(self->cancellable);
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(timer, context);
    while (!done) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
  }

  std::string failure() const {
    if (timed_out) return "系统密钥环没有回应（可能正在等待解锁）";
    return std::string("系统密钥环不可用: ") + (error ? error->message : "未知错误");
  }
};

}  // namespace

// A search rather than secret_password_lookup: the lookup answers "nothing" when the keyring stays
// locked after its unlock prompt, which would look like a key that was never saved.
std::expected<std::optional<std::string>, std::string> load_secret(std::string_view name) {
  if (auto refused = secret_input_refusal(name)) return std::unexpected(*refused);
  const std::string key(name);
  GHashTable* attributes = secret_attributes_build(schema(), "name", key.c_str(), nullptr);
  Call call;
  secret_service_search(
      nullptr, schema(), attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), call.cancellable,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* c = static_cast<Call*>(data);
        c->items = secret_service_search_finish(nullptr, result, &c->error);
        c->done = true;
      },
      &call);
  g_hash_table_unref(attributes);
  call.wait();
  if (call.error || call.timed_out) return std::unexpected(call.failure());
  for (GList* it = call.items; it; it = it->next) {
    SecretValue* secret = secret_item_get_secret(static_cast<SecretItem*>(it->data));
    if (!secret) continue;
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret, &length);
    std::string value(bytes, length);
    secret_value_unref(secret);
    return std::optional<std::string>(std::move(value));
  }
  if (call.items) return std::unexpected(std::string("系统密钥环不可用: 密钥环已锁定，未能解锁"));
  return std::optional<std::string>();
}

std::expected<void, std::string> save_secret(std::string_view name, std::string_view value) {
  if (auto refused = secret_input_refusal(name, value)) return std::unexpected(*refused);
  const std::string key(name);
  const std::string text(value);
  const std::string label = "Orvane: " + key;
  Call call;
  // The default collection (the login keyring) keeps keys across restarts; the session collection
  // would lose them at logout, so it is never used as a fallback.
  secret_password_store(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), call.cancellable,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* c = static_cast<Call*>(data);
        c->stored = secret_password_store_finish(result, &c->error);
        c->done = true;
      },
      &call, "name", key.c_str(), nullptr);
  call.wait();
  if (!call.stored) return std::unexpected(call.failure());
  return {};
}

}  // namespace orvane::platform
