// The commands the page may call on the native side, with their argument
// keys and how the native side runs them. This mirrors the native command
// table (src/app/command_table.cpp); a native test compares the two, so keep
// it a plain literal.
export const COMMANDS = {
  get_app_settings: { args: [], runs: 'now' },
  get_tool_catalogue: { args: [], runs: 'now' },
  apply_tool_profile: { args: ['toolId', 'key', 'model', 'route', 'replace'], runs: 'now' },
  found_key: { args: ['toolId', 'reveal'], runs: 'now' },
  run_tool_install_action: { args: ['toolId'], runs: 'now' },
  uninstall_tool: { args: ['toolId'], runs: 'now' },
  launch_tool: { args: ['toolId'], runs: 'now' },
  open_tool_config_folder: { args: ['toolId'], runs: 'now' },
  open_url: { args: ['url'], runs: 'now' },
  open_system_permissions: { args: [], runs: 'now' },
  install_environment: { args: ['id'], runs: 'now' },
  repair: { args: ['issueId'], runs: 'pool' },
  tool_env_conflicts: { args: ['toolId'], runs: 'pool' },
  is_tool_installed: { args: ['toolId'], runs: 'pool' },
  set_tool_path: { args: ['toolId', 'path'], runs: 'pool' },
  forget_tool_path: { args: ['toolId'], runs: 'now' },
  get_tool_runtime_state: { args: [], runs: 'pool' },
  check_environments: { args: [], runs: 'pool' },
  diagnose: { args: ['toolId'], runs: 'pool' },
  list_config_history: { args: ['toolId'], runs: 'pool' },
  config_history_diff: { args: ['entryId'], runs: 'pool' },
  restore_config: { args: ['entryId', 'force'], runs: 'pool' },
  verify_tool: { args: ['toolId'], runs: 'pool' },
  get_relay_models: { args: ['group'], runs: 'pool' },
  load_saved_keys: { args: ['name'], runs: 'pool' },
  save_saved_keys: { args: ['name', 'value'], runs: 'pool' },
  list_mcp_servers: { args: [], runs: 'now' },
  add_mcp_server: { args: ['server'], runs: 'now' },
  edit_mcp_server: { args: ['name', 'server'], runs: 'now' },
  remove_mcp_server: { args: ['name'], runs: 'now' },
  switch_mcp_server: { args: ['name', 'toolId', 'on'], runs: 'now' },
  import_mcp_servers: { args: [], runs: 'now' },
  test_mcp_server: { args: ['name'], runs: 'pool' },
  window: { args: ['op'], runs: 'now' },
} as const;

export type CommandName = keyof typeof COMMANDS;

// Window operations the page's title bar uses (`window` with args.op).
// `setSize` also carries `width` and `height` in logical pixels.
export const WINDOW_OPS = [
  'isMaximized',
  'minimize',
  'maximize',
  'unmaximize',
  'setSize',
  'center',
  'destroy',
  'startDragging',
] as const;

export type WindowOp = (typeof WINDOW_OPS)[number];
