// The start-up sequence of the Linux program.
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>

#include "shell/app_config.h"
#include "shell/gtk/shell_gtk.h"
#include "actions/verify.h"
#include "shell/run.h"

namespace orvane {

[[noreturn]] static void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

// Ends the application once no verification is left running (a few seconds at most).
static void end_on_signal() {
  stop_verifications();
  wait_for_verifications(std::chrono::seconds(10));
  gtk_main_quit();
}

void run(const RunOptions& options) {
  // The application context is built on its own thread with a large stack; the main thread waits.
  std::expected<shell::AppContext, std::string> context = std::unexpected(std::string("not built"));
  if (!shell::run_on_large_stack([&] { context = shell::build_context(shell::embedded_files(), options.automation); }))
    stop("unable to create thread with 8MiB stack");
  if (!context) stop("error: the generated application context failed during its creation: " + context.error());

  g_set_prgname("orvane");
  g_set_application_name(std::string(shell::product_name).c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    stop(std::string("failed to run orvane desk: cannot open display ") + (display ? display : "(DISPLAY is not set)"));
  }

  shell::gtk::Shell app{&*context};
  shell::gtk::open_main_window(&app);
  // The only window: when it is gone, the application ends.
  g_signal_connect(app.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Told to end: the verifications in progress end what their tools started and remove their scratch
  // folders first.
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(sig, [](gpointer) -> gboolean {
      end_on_signal();
      return G_SOURCE_REMOVE;
    }, nullptr);
  gtk_main();
  std::exit(0);
}

}  // namespace orvane
