// window_bench: how the app's window compares with the floor every web-view app stands on, a blank
// WebKitGTK window measured in the same run. For each, the time from process start to the page's first
// paint (two animation frames after DOMContentLoaded) and the memory (RSS and PSS) of the process and
// its web processes one second after that paint; then, once each, the CPU the window uses while idle
// (once the start-up work is over, for IDLE_SECONDS). Prints medians and the ratios app / blank, then the
// program's size. Needs a display (Xvfb is fine).
//   window_bench [ROUNDS=5] [IDLE_SECONDS=60]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/app_config.h"
#include "shell/gtk/shell_gtk.h"

extern char** environ;

namespace {

using namespace orvane;

long long now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

struct Memory {
  long long rss_kib = 0, pss_kib = 0;
};

void add_process(int pid, Memory& total) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long long value;
  std::string unit;
  while (rollup >> key) {
    if (key == "Rss:" && rollup >> value >> unit) total.rss_kib += value;
    else if (key == "Pss:" && rollup >> value >> unit) total.pss_kib += value;
  }
}

// The fields of /proc/PID/stat after the command name: [0] state, [1] parent, [11] utime, [12] stime.
std::vector<std::string> stat_fields(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::vector<std::string> fields;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream rest(line.substr(close + 2));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

int parent_of(int pid) {
  const auto fields = stat_fields(pid);
  return fields.size() > 1 ? std::stoi(fields[1]) : -1;
}

// This process and every process below it (the web and network processes).
std::vector<int> process_tree(int root) {
  std::vector<int> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const int pid = std::stoi(name);
      if (std::find(tree.begin(), tree.end(), pid) != tree.end()) continue;
      if (std::find(tree.begin(), tree.end(), parent_of(pid)) != tree.end()) {
        tree.push_back(pid);
        grew = true;
      }
    }
  }
  return tree;
}

Memory memory_of_tree(int root) {
  Memory total;
  for (int pid : process_tree(root)) add_process(pid, total);
  return total;
}

// CPU time (user + system) the tree has used so far, in seconds.
double cpu_seconds_of_tree(int root) {
  long long ticks = 0;
  for (int pid : process_tree(root))
    if (const auto fields = stat_fields(pid); fields.size() > 12) ticks += std::stoll(fields[11]) + std::stoll(fields[12]);
  return double(ticks) / sysconf(_SC_CLK_TCK);
}

constexpr const char* paint_script = R"JS(
addEventListener('DOMContentLoaded', () => requestAnimationFrame(() => requestAnimationFrame(() => {
  const h = window.webkit.messageHandlers;
  if (h.painted) h.painted.postMessage(1);
  else h.orvane.postMessage({ cmd: '__painted', args: {} });
})));
)JS";

long long painted_at = 0;
int idle_seconds = 0;  // 0: end after the memory sample
double idle_cpu_start = 0;
int idle_from = 0;  // seconds after the paint

void on_painted() {
  if (painted_at) return;
  painted_at = now_ns();
  g_timeout_add(1000, [](gpointer) -> gboolean {
    const Memory m = memory_of_tree(getpid());
    std::printf("%lld %lld %lld\n", painted_at, m.rss_kib, m.pss_kib);
    std::fflush(stdout);
    if (!idle_seconds) std::_Exit(0);
    return G_SOURCE_REMOVE;
  }, nullptr);
  if (!idle_seconds) return;
  // Idle: measured once the start-up work (the page's first scan, its animations) is over, that is from the
  // first second, 5 s or more after the paint, in which the window used at most one clock tick (at the
  // latest from 60 s after the paint).
  g_timeout_add(1000, [](gpointer) -> gboolean {
    static double last = 0;
    static int seconds = 0;
    const double used = cpu_seconds_of_tree(getpid());
    const bool quiet = ++seconds > 5 && used - last <= 1.5 / sysconf(_SC_CLK_TCK);
    last = used;
    if (!quiet && seconds < 60) return G_SOURCE_CONTINUE;
    idle_cpu_start = used;
    idle_from = seconds;
    g_timeout_add(idle_seconds * 1000, [](gpointer) -> gboolean {
      std::printf("%f %d\n", 100 * (cpu_seconds_of_tree(getpid()) - idle_cpu_start) / idle_seconds, idle_from);
      std::fflush(stdout);
      std::_Exit(0);
    }, nullptr);
    return G_SOURCE_REMOVE;
  }, nullptr);
}

CommandResult painted(const Args&) {
  on_painted();
  return Value(true);
}
const Command painted_command{"__painted", {}, Runs::now, painted};
const Command* lookup(std::string_view name) { return name == "__painted" ? &painted_command : find_command(name); }

void add_paint_script(WebKitUserContentManager* content) {
  WebKitUserScript* script = webkit_user_script_new(paint_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// The app's window, composed exactly as the program composes it.
int probe_app() {
  static shell::AppContext context = shell::build_context(shell::embedded_files(), false).value();
  static shell::gtk::Shell app{&context};
  app.lookup = lookup;
  shell::gtk::build_main_window(&app);
  add_paint_script(webkit_web_view_get_user_content_manager(app.view));
  webkit_web_view_load_uri(app.view, (std::string(shell::origin) + std::string(shell::entry_page)).c_str());
  gtk_widget_show_all(GTK_WIDGET(app.window));
  gtk_main();
  return 0;
}

// The floor: a plain window with a default web view showing an empty page.
int probe_blank() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), shell::main_window.width, shell::main_window.height);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::painted", G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer) {
                     on_painted();
                   }), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "painted");
  add_paint_script(content);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>blank</title><body></body>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

struct Sample {
  double paint_ms;
  Memory memory;
  double idle_cpu_percent = 0;  // of one core
  int idle_from = 0;             // when the idle measurement started, seconds after the paint
};

bool run_probe(const char* mode, Sample& out, int idle = 0) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::string idle_text = std::to_string(idle);
  char* argv[] = {self.data(), const_cast<char*>("--probe"), const_cast<char*>(mode), idle_text.data(), nullptr};
  pid_t pid;
  const long long started = now_ns();
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  if (rc != 0) return false;
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  long long painted = 0;
  const int fields = std::sscanf(text.c_str(), "%lld %lld %lld %lf %d", &painted, &out.memory.rss_kib,
                                 &out.memory.pss_kib, &out.idle_cpu_percent, &out.idle_from);
  if (fields != (idle ? 5 : 3)) return false;
  out.paint_ms = (painted - started) / 1e6;
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--probe") {
    if (!gtk_init_check(nullptr, nullptr)) return 3;
    idle_seconds = std::atoi(argv[3]);
    return std::string(argv[2]) == "blank" ? probe_blank() : probe_app();
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "window_bench needs a display, e.g. scripts/with-test-session %s\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int idle = argc > 2 ? std::atoi(argv[2]) : 60;
  std::vector<double> paint[2], rss[2], pss[2];
  const char* modes[2] = {"blank", "app"};
  Sample warm;
  run_probe("blank", warm);  // warms the disk cache for both (same libraries)
  for (int round = 0; round < rounds; ++round)
    for (int m = 0; m < 2; ++m) {
      Sample s;
      if (!run_probe(modes[m], s)) {
        std::fprintf(stderr, "window_bench: the %s probe failed\n", modes[m]);
        return 1;
      }
      paint[m].push_back(s.paint_ms);
      rss[m].push_back(s.memory.rss_kib / 1024.0);
      pss[m].push_back(s.memory.pss_kib / 1024.0);
    }
  std::printf("window (median of %d runs)    blank WebKitGTK    app      app / blank\n", rounds);
  auto row = [](const char* what, const std::vector<double>* v, const char* unit) {
    const double b = median(v[0]), a = median(v[1]);
    std::printf("%-30s %10.1f %s %8.1f %s   %.2f x\n", what, b, unit, a, unit, a / b);
  };
  row("start to first paint", paint, "ms ");
  row("RSS, process + web processes", rss, "MiB");
  row("PSS, process + web processes", pss, "MiB");
  Sample idle_sample[2];
  for (int m = 0; m < 2 && idle > 0; ++m)
    if (!run_probe(modes[m], idle_sample[m], idle)) {
      std::fprintf(stderr, "window_bench: the %s idle probe failed\n", modes[m]);
      return 1;
    }
  if (idle > 0)
    std::printf("%-30s %10.3f %%   %8.3f %%     %.2f x   (%% of one core over %d s, from %d s / %d s after the paint)\n",
                "idle CPU", idle_sample[0].idle_cpu_percent, idle_sample[1].idle_cpu_percent,
                idle_sample[0].idle_cpu_percent > 0 ? idle_sample[1].idle_cpu_percent / idle_sample[0].idle_cpu_percent : 0.0,
                idle, idle_sample[0].idle_from, idle_sample[1].idle_from);
  std::error_code ec;
  const auto size = std::filesystem::file_size(ORVANE_PROGRAM, ec);
  std::size_t packed = 0, unpacked = 0;
  for (const auto& f : shell::embedded_files()) {
    packed += f.compressed_size;
    unpacked += f.size;
  }
  if (ec) std::printf("program size: %s is not built\n", ORVANE_PROGRAM);
  else std::printf("program size: %.1f KiB", size / 1024.0);
  std::printf(" (embedded interface: %.1f KiB Brotli of %.1f KiB)\n", packed / 1024.0, unpacked / 1024.0);
  return 0;
}
