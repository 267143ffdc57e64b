#include "app/command_table.h"

#include "actions/action_commands.h"
#include "actions/verify.h"
#include "app/app_settings_command.h"
#include "app/saved_keys_commands.h"
#include "app/write_lock.h"
#include "catalogue/catalogue_commands.h"
#include "catalogue/relay_models.h"
#include "catalogue/tool_catalogue_command.h"
#include "diagnosis/diagnosis_commands.h"
#include "environment/environment_commands.h"
#include "history/history_commands.h"
#include "mcp/mcp_commands.h"
#include "profiles/apply_profile.h"
#include "profiles/written_key.h"

namespace orvane {

// One row per command: name, arguments in decoding order, where it runs, handler.
// Each area adds its rows here; the handlers live beside the code they drive. Commands that change
// Orvane's settings, its MCP list or the tools' files run under the write lock (while_writing).
const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"get_app_settings", {}, Runs::now, get_app_settings_command},
      {"get_tool_catalogue", {}, Runs::now, get_tool_catalogue},
      {"get_tool_runtime_state", {}, Runs::pool, get_tool_runtime_state, "扫描失败: "},
      {"is_tool_installed", {{"toolId", ArgType::text}}, Runs::pool, is_tool_installed, "检测失败: "},
      // Runs the chosen executable's version probe, 4 seconds at most.
      {"set_tool_path",
       {{"toolId", ArgType::text}, {"path", ArgType::text}},
       Runs::pool,
       while_writing<set_tool_path>,
       "指定路径失败: "},
      {"forget_tool_path", {{"toolId", ArgType::text}}, Runs::now, while_writing<forget_tool_path_command>},
      {"apply_tool_profile",
       {{"toolId", ArgType::text},
        {"key", ArgType::text},
        {"model", ArgType::text},
        {"route", ArgType::optional_text},
        // The user chose to replace a configuration file Orvane cannot edit in place.
        {"replace", ArgType::optional_flag}},
       Runs::now,
       while_writing<apply_tool_profile_command>},
      // The key already in the tool's files: masked, in the clear only with "reveal" (the user keeps it).
      {"found_key", {{"toolId", ArgType::text}, {"reveal", ArgType::optional_flag}}, Runs::now, found_key_command},
      {"run_tool_install_action", {{"toolId", ArgType::text}}, Runs::now, run_tool_install_action_command},
      {"uninstall_tool", {{"toolId", ArgType::text}}, Runs::now, uninstall_tool_command},
      {"launch_tool", {{"toolId", ArgType::text}}, Runs::now, launch_tool_command},
      {"open_tool_config_folder", {{"toolId", ArgType::text}}, Runs::now, open_tool_config_folder_command},
      {"open_url", {{"url", ArgType::text}}, Runs::now, open_url_command},
      {"open_system_permissions", {}, Runs::now, open_system_permissions_command},
      // A repair asks the login shell (5 seconds at most); both read start-up files of any size.
      {"repair", {{"issueId", ArgType::text}}, Runs::pool, repair_command, "内部错误: "},
      {"tool_env_conflicts", {{"toolId", ArgType::text}}, Runs::pool, tool_env_conflicts_command},
      {"check_environments", {}, Runs::pool, check_environments},
      {"install_environment", {{"id", ArgType::text}}, Runs::now, install_environment},
      {"diagnose", {{"toolId", ArgType::optional_text}}, Runs::pool, diagnose_command},
      // The history reads and writes files of several megabytes.
      {"list_config_history", {{"toolId", ArgType::optional_text}}, Runs::pool, list_config_history_command,
       "内部错误: "},
      {"config_history_diff", {{"entryId", ArgType::text}}, Runs::pool, config_history_diff_command, "内部错误: "},
      {"restore_config",
       {{"entryId", ArgType::text}, {"force", ArgType::optional_flag}},
       Runs::pool,
       while_writing<restore_config_command>,
       "内部错误: "},
      // Runs the tool itself for up to 90 seconds.
      {"verify_tool", {{"toolId", ArgType::text}}, Runs::pool, verify_tool_command, "验证失败: "},
      {"list_mcp_servers", {}, Runs::now, while_writing<list_mcp_servers_command>},
      {"add_mcp_server", {{"server", ArgType::object}}, Runs::now, while_writing<add_mcp_server_command>},
      {"edit_mcp_server", {{"name", ArgType::text}, {"server", ArgType::object}}, Runs::now, while_writing<edit_mcp_server_command>},
      {"remove_mcp_server", {{"name", ArgType::text}}, Runs::now, while_writing<remove_mcp_server_command>},
      {"switch_mcp_server",
       {{"name", ArgType::text}, {"toolId", ArgType::text}, {"on", ArgType::optional_flag}},
       Runs::now,
       while_writing<switch_mcp_server_command>},
      {"import_mcp_servers", {}, Runs::now, while_writing<import_mcp_servers_command>},
      // Starts the server or connects to it, for up to 30 seconds.
      {"test_mcp_server", {{"name", ArgType::text}}, Runs::pool, test_mcp_server_command, "测试失败: "},
      // Reads the relay's pricing endpoint (10 seconds at most).
      {"get_relay_models", {{"group", ArgType::optional_text}}, Runs::pool, get_relay_models_command,
       "读取中转模型列表失败: "},
      // The key store may wait on an unlock prompt, so it never runs on the main thread.
      {"load_saved_keys", {{"name", ArgType::text}}, Runs::pool, load_saved_keys_command, "读取密钥失败: "},
      {"save_saved_keys",
       {{"name", ArgType::text}, {"value", ArgType::text}},
       Runs::pool,
       save_saved_keys_command,
       "保存密钥失败: "},
  };
  return table;
}

}  // namespace orvane
