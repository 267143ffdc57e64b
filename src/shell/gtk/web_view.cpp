#include "shell/gtk/shell_gtk.h"

namespace orvane::shell::gtk {

namespace {

// The view never leaves the app's own origin; external links go to the system opener (page script).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!is_app_uri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// A page that asks to close itself (window.close(), a WebDriver session ending) ends the app.
void on_close(WebKitWebView*, gpointer data) {
  gtk_widget_destroy(GTK_WIDGET(static_cast<Shell*>(data)->window));
}

}  // namespace

WebKitWebView* create_web_view(Shell* shell, WebKitWebContext* web_context, WebKitUserContentManager* content) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                              content, "is-controlled-by-automation",
                                              shell->context->automation ? TRUE : FALSE, nullptr));
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  const GdkRGBA transparent{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &transparent);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Painted without compositing layers: the page is a plain form with short animations, and the layers
  // cost the web process about 100 MiB and three times the CPU at start-up (with software GL, where the
  // machine has no GPU driver, they cost most).
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), shell);
  g_signal_connect(view, "close", G_CALLBACK(on_close), shell);
  return view;
}

}  // namespace orvane::shell::gtk
