// The functions that run the typed subcommands: each calls commands of the command table, prints their
// answer (as JSON with --json) and answers the exit code.
#pragma once

#include "subcommand.h"

namespace orvane::cli {

int run_status(const Invocation& call);
int run_use(const Invocation& call);
int run_verify(const Invocation& call);
int run_doctor(const Invocation& call);
int run_history(const Invocation& call);
int run_diff(const Invocation& call);
int run_undo(const Invocation& call);
int run_install(const Invocation& call);
int run_launch(const Invocation& call);
int run_env(const Invocation& call);
int run_models(const Invocation& call);
int run_completion(const Invocation& call);
int run_help(const Invocation& call);
int run_mcp_list(const Invocation& call);
int run_mcp_add(const Invocation& call);
int run_mcp_remove(const Invocation& call);
int run_mcp_on(const Invocation& call);
int run_mcp_off(const Invocation& call);
int run_mcp_import(const Invocation& call);
int run_mcp_test(const Invocation& call);

}  // namespace orvane::cli
