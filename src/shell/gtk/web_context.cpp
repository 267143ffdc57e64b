#include <string>

#include "shell/app_config.h"
#include "shell/gtk/shell_gtk.h"

namespace orvane::shell::gtk {

namespace {

// In automation mode the WebDriver session asks for the view to drive; it is the main window's view.
WebKitWebView* view_for_automation(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(product_name).c_str());
  webkit_application_info_set_version(info, settings::version_major, settings::version_minor, settings::version_patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_automation), data);
}

}  // namespace

WebKitWebContext* create_web_context(const AppContext& context) {
  // Data and cache in folders named for the app, not for the executable.
  const std::string id(identifier);
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  // The web process measures its own memory every 5 minutes rather than every 30 s: the page is small and
  // steady, and each measurement wakes the idle process for about 25 ms of CPU.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, 300);
  WebKitWebContext* web_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);

  // The page speaks Chinese whatever the process locale is.
  const gchar* languages[] = {"zh-CN", nullptr};
  webkit_web_context_set_preferred_languages(web_context, languages);
  webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (context.automation) webkit_web_context_set_automation_allowed(web_context, TRUE);
  return web_context;
}

void connect_automation(WebKitWebContext* web_context, Shell* shell) {
  g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), shell);
}

}  // namespace orvane::shell::gtk
