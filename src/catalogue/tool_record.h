// One record per tool: every fact Orvane keeps about a tool, in one file under catalogue/tools/. The
// code chooses behaviour by the kinds a record names (how it installs, how its files are written, how it
// is launched and verified); a new tool whose files follow a known kind is a new record and nothing else.
// Texts in braces inside values are filled in when used: see "Adding a tool" in README.md.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/json_scan.h"

namespace orvane {

// A file of the tool's: under the home folder, in the Claude desktop app's configuration library, in
// the desktop's folder of application settings ($XDG_CONFIG_HOME or ~/.config on Linux, ~/Library/
// Application Support on macOS), or in the XDG configuration folder that command-line tools use on every
// system ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config). A tool that reads the same
// settings from one of several names lists them in `or_present`, in the order it picks one: the first of
// those that exists is the file, else `path`. `json`: how the tool reads the file when it is JSON (strict, with
// comments, or with comments and trailing commas); a write keeps what the tool reads and refuses what it
// does not.
struct FileAt {
  enum class Base { home, claude_library, app_settings, xdg_config };
  Base base = Base::home;
  std::string_view path;  // relative to the base
  std::array<std::string_view, 5> or_present = {};
  json_edit::Dialect json = json_edit::Dialect::strict;
};

// `shell`: a script the tool runs with its own shell interpreter; Orvane reads nothing out of it.
enum class ConfigFormat { json, toml, yaml, shell };

// Where the status scan reads the model: key paths tried in order ("[0]" is an array's first element),
// the first that ends at a string wins.
struct ModelKey {
  std::vector<std::vector<std::string_view>> paths;
  bool after_last_slash = false;  // "ov/gpt-5.5" is reported as "gpt-5.5"
};

// How the tool is installed: a package manager's package (npm, pip, cargo, the module path for go), or
// a download page opened in the browser.
struct Install {
  enum class Kind { none, npm, pip, cargo, go, page };
  Kind kind = Kind::none;
  std::string_view package = {};  // the package, module path or page address
};

// The runtime the tool needs ("node", "python", "go": ids of the runtime table) and, where known, the
// least version it starts with.
struct RuntimeNeed {
  std::string_view runtime = {};
  std::string_view least_version = {};
};

// One value a writer sets: a key path (dotted for the tool's own command line) and a text in which
// {key}, {model}, {short_model} (after the last "/"), {base} (the base URL), {base_root} (without a final
// "/v1"), {base_no_slash}, {now} (the time of writing, ISO 8601 in UTC) and {key_literal} (the key
// escaped for tools that expand "$NAME" and "!command" in it) are filled in. TOML settings may also be
// booleans and integers.
struct Setting {
  std::vector<std::string_view> path;
  std::string_view text = {};
  std::optional<bool> flag = {};         // a boolean instead of the text
  std::optional<long long> number = {};  // an integer instead of the text
};

// A list inside a configuration file that holds the user's entries beside ours: at `path`, the entries
// whose member `match` equals that of one of ours are replaced, ours go first, the others stay.
struct SharedList {
  std::vector<std::string_view> path;
  std::string_view match;
};

// One step of writing a tool's configuration. The kinds:
// - json_merge: `json` (a template whose strings are filled in as above) merged member by member into a
//   JSON file, then the top-level members of `remove` dropped;
// - toml_set: `values` set in a TOML file edited in place, then the top-level keys of `remove` dropped;
// - yaml_set: `values` (top-level strings) set in a YAML mapping;
// - env_set: `values` set as NAME=VALUE lines of an environment file;
// - model_entry: `json` is our entry in a "models" list that may hold the user's own; it goes first, and
//   its id first in "availableModels";
// - gateway_library: `json` is a provider profile written whole to `file`, entered and chosen in the
//   library's index `index`;
// - cli_config_set: the tool's own executable run with "config", "set", "--", name and value for each of
//   `values`, 30 seconds at most each;
// - json_entries, yaml_entries: `json` (a template) merged into a JSON or YAML file, except that each of
//   `lists` is shared with the user's own entries (see SharedList);
// - rc_block: `json` is a list of command lines for a shell-like configuration file, kept between two
//   marker comments; each filled-in value is quoted for the shell.
struct FileEdit {
  enum class Kind {
    json_merge,
    toml_set,
    yaml_set,
    env_set,
    model_entry,
    gateway_library,
    cli_config_set,
    json_entries,
    yaml_entries,
    rc_block
  };
  Kind kind;
  FileAt file = {};
  std::string_view json = {};
  std::vector<Setting> values = {};
  std::vector<std::string_view> remove = {};
  bool owner_only = true;    // group and others lose access (files that hold the key)
  bool best_effort = false;  // a failure is not reported: the profile works without this step
  FileAt index = {};         // gateway_library only
  std::string_view entry_name = {};  // gateway_library: the profile's name in the index
  std::vector<SharedList> lists = {};  // json_entries, yaml_entries
  std::string_view defaults = {};  // json_entries, yaml_entries: a template of members set only where missing
};

// The variables the launch script exports from the tool's own files, so that a terminal's leftovers
// cannot win over them.
struct LaunchExports {
  enum class Kind { none, claude_settings, env_file };
  Kind kind = Kind::none;
  FileAt file = {};
  std::vector<std::string_view> names = {};  // env_file: the names taken, the last line of each wins
};

struct Launch {
  std::string_view args = {};        // after the command in the launch script
  std::string_view model_flag = {};  // followed by the configured model, when the configuration names one
  LaunchExports exports = {};
};

// How the tool answers one prompt without a terminal, in a form that cannot change the user's files.
// "{prompt}" in `args` is the prompt; "{log_dir}" is a folder of the run where the tool logs each request
// as a JSON file, whose "error" counts with what the tool printed.
struct VerifyRun {
  std::vector<std::string_view> args;
  std::vector<std::pair<std::string_view, std::string_view>> quiet_env = {};  // telemetry, update checks
  std::vector<std::string_view> secret_files = {};  // under the home folder: masked in what is shown
  // A settings file the tool reads over the user's own for this run: its variable and JSON text.
  std::string_view settings_var = {};
  std::string_view settings_json = {};
  // Files the tool reads from its working folder (project settings), written there for this run only:
  // the path under the working folder and the text.
  std::vector<std::pair<std::string_view, std::string_view>> work_files = {};
  // A file written into the run's scratch folder under this name and text; "{run_file}" in `args` is its
  // path.
  std::string_view run_file_name = {};
  std::string_view run_file_text = {};
  std::string_view model_flag = {};  // followed by the configured model, when the configuration names one
  // What turns the tool's own retries off for this run, so that one failure costs one request: variables,
  // and arguments in which "{provider}" is the provider the configuration names at `provider_key` (all of
  // them left out when it names none).
  std::vector<std::pair<std::string_view, std::string_view>> retry_env = {};
  std::vector<std::string_view> retry_args = {};
  std::vector<std::string_view> provider_key = {};
  // The reason given when the tool asks for its vendor's sign-in: for a tool that needs one whatever
  // model it is given.
  std::string_view login_reason = {};
};

// A known bad setting the diagnosis reports ("配置" issues), with a reset as its repair.
struct SettingCheck {
  enum class Kind { stale_members, expected_text };
  Kind kind;
  std::vector<std::string_view> path;  // stale_members: top-level member names; expected_text: a key path
  std::string_view expected = {};      // expected_text: the right value
  std::string_view title = {};         // after the tool's name
  std::string_view detail = {};        // "{found}" is the value found
};

// Where and how the tool keeps its MCP servers: a map from each server's name to its entry, at the key
// path `key` of `file`. The kinds of file:
// - json_map: a JSON object (the file must hold a JSON object; an unusable file is left alone);
// - toml_tables: one [key.NAME] table per server, edited in place;
// - yaml_list: a YAML list of entries, each naming its server in its member `name_key` (the file must
//   hold a YAML mapping; an unusable file is left alone). The other entries keep their place and form.
// An entry holds, by the kind of server:
// - stdio: "command" and "args", or the command and its arguments as one list in "command" when
//   `command_list`; the environment at `env_key`; `type_key` set to `stdio_type` where the tool names it;
// - streamable HTTP ("http") and SSE ("sse"): the address at `url_key`, or at `http_url_key` for
//   streamable HTTP where the tool keeps it apart; the headers at `headers_key` (a dotted path where
//   they sit deeper, as "requestOptions.headers"); `type_key` set to `http_type` or `sse_type` where the
//   tool names it.
// `extra` is a JSON object of members every entry gets. A kind whose flag is false cannot be written to
// this tool. When read back, an address without a type is of the kind `untyped_url` ("http", "sse").
struct McpPlace {
  enum class Kind { json_map, toml_tables, yaml_list };
  Kind kind = Kind::json_map;
  FileAt file = {};
  std::vector<std::string_view> key = {};
  bool stdio = true;
  bool http = true;
  bool sse = true;
  std::string_view stdio_type = {};
  bool command_list = false;
  std::string_view env_key = "env";
  std::string_view url_key = "url";
  std::string_view http_url_key = "url";
  std::string_view headers_key = "headers";
  std::string_view http_type = {};
  std::string_view sse_type = {};
  std::string_view untyped_url = "http";
  std::string_view extra = {};
  std::string_view type_key = "type";
  std::string_view name_key = "name";  // yaml_list
  // A member in which the tool's own entries may hold all of the above one level down; read, and
  // replaced by the flat form when Orvane writes the entry.
  std::string_view nested = {};
};

// What the interface shows of a tool besides its status.
struct Shelf {
  std::string_view description;
  std::string_view offered_model = {};  // the model offered first where no list gives one
  std::string_view model_group = {};    // "claude", "gpt", "gemini", "qwen", "mix": the relay list and static list
  std::string_view request_style = "openai";  // the key test's request: "openai" or "anthropic"
  bool advanced = false;  // needs a compiler tool chain and installs slowly
  bool raster_logo = false;  // its logo is ui/public/icons/tools/<id>.png (no vector logo exists), else .svg
  std::string_view website = {};
  std::vector<std::string_view> tutorial = {};  // steps; "{relayBaseUrl}" and "{continueConfig}" filled in
  std::string_view tutorial_note = {};
  // What keeps the tool from the relay, or what it needs besides (a vendor sign-in), shown in its panel;
  // for a tool without a verification run it is also verify's reason.
  std::string_view notice = {};
};

struct ToolRecord {
  std::string_view id;  // lower-case ASCII, compared exactly
  std::string_view name;
  std::string_view category;  // "CLI Code", "Agents", "Desktop" or "IDE"
  bool listed = true;         // in the catalogue; an unlisted tool is only configured, installed and verified
  bool windows_only = false;  // never reported installed here, and not launched
  bool no_linux_build = false;  // made for macOS and Windows only: on Linux the interface offers its page as a page
  std::string_view default_model = {};  // reported when the configuration names none
  std::string_view command = {};        // the executable's name; empty for apps without one
  std::vector<std::string_view> unix_paths = {};
  std::vector<std::string_view> windows_paths = {};
  std::string_view version_argument = {};  // empty: the version is not probed
  Install install = {};
  RuntimeNeed runtime = {};
  std::optional<FileAt> config = {};  // the main configuration file
  ConfigFormat config_format = ConfigFormat::json;
  std::vector<SettingCheck> checks = {};
  ModelKey model = {};
  std::string_view official_api = {};  // an id of official_apis() (catalogue.h); empty: relay only
  std::vector<std::string_view> official_models = {};
  // The environment variables that override what Orvane writes: unset at launch, reported by the doctor.
  std::vector<std::string_view> overrides = {};
  std::vector<FileEdit> writer = {};  // empty: Orvane cannot write its configuration
  std::vector<FileAt> files = {};     // every file the writer may change, recorded in the history first
  Launch launch = {};
  std::optional<VerifyRun> verify = {};
  std::optional<McpPlace> mcp = {};  // none: Orvane does not write its MCP servers
  Shelf shelf = {};
};

}  // namespace orvane
