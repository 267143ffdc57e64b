// The bridge `orvane`: WebKit's script message handler with reply. "now" commands and window
// operations are answered on the main thread at once; "pool" commands run on GLib's worker threads and
// are answered back on the main thread. Every message is answered explicitly: a reply dropped without
// an answer would resolve the page's promise with `undefined`.
#include <string>

#include "shell/gtk/shell_gtk.h"
#include "shell/page_scripts.h"

namespace orvane::shell::gtk {

namespace {

struct PoolJob {
  CommandCall call;
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  std::string answer;  // the envelope as JSON text, set by the worker
};

void send(WebKitScriptMessageReply* reply, JSCContext* js, const Value& envelope) {
  const std::string json = envelope.dump(-1, ' ', false, Value::error_handler_t::replace);
  JSCValue* value = jsc_value_new_from_json(js, json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

Value failure(const std::string& text) { return envelope(std::unexpected(text)); }

void run_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<PoolJob*>(data);
  job->answer = run_call(job->call).dump(-1, ' ', false, Value::error_handler_t::replace);
  g_task_return_boolean(task, TRUE);
}

void answer_from_worker(GObject*, GAsyncResult* result, gpointer) {
  auto* job = static_cast<PoolJob*>(g_task_get_task_data(G_TASK(result)));
  JSCValue* value = jsc_value_new_from_json(job->js, job->answer.c_str());
  webkit_script_message_reply_return_value(job->reply, value);
  g_object_unref(value);
}

void free_job(gpointer data) {
  auto* job = static_cast<PoolJob*>(data);
  webkit_script_message_reply_unref(job->reply);
  g_object_unref(job->js);
  delete job;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  JSCContext* js = jsc_value_get_context(message);

  // Only the app's own page may use the bridge.
  if (!is_app_uri(webkit_web_view_get_uri(shell->view))) {
    send(reply, js, failure("只有本应用的页面可以调用本机命令"));
    return TRUE;
  }
  Routed routed = route_message(nlohmann::json(), shell->lookup);
  if (jsc_value_is_object(message)) {
    gchar* json = jsc_value_to_json(message, 0);
    routed = route_message_text(json ? json : "", shell->lookup);
    g_free(json);
  }

  if (auto* known = std::get_if<Answer>(&routed)) {
    send(reply, js, known->envelope);
  } else if (auto* window = std::get_if<WindowCall>(&routed)) {
    auto done = apply_window_op(shell, window->op);
    send(reply, js, done ? envelope(*done) : failure(done.error()));
  } else if (auto& call = std::get<CommandCall>(routed); call.command->runs == Runs::now) {
    send(reply, js, run_call(call));
  } else {
    auto* job = new PoolJob{std::move(call), webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(js)), {}};
    GTask* task = g_task_new(nullptr, nullptr, answer_from_worker, nullptr);
    g_task_set_task_data(task, job, free_job);
    g_task_run_in_thread(task, run_on_worker);
    g_object_unref(task);
  }
  return TRUE;
}

}  // namespace

WebKitUserContentManager* create_content_manager(Shell* shell) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::orvane", G_CALLBACK(on_message), shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "orvane", nullptr);
  WebKitUserScript* links = webkit_user_script_new(link_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, links);
  webkit_user_script_unref(links);
  return content;
}

}  // namespace orvane::shell::gtk
