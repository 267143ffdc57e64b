/*
 * Adapts the runtime scan and installer to command handlers: one answers every runtime's status as
 * a JSON array, the other starts an install by id.
 */
#include "environment/environment_commands.h"

#include "environment/environment_scan.h"
#include "environment/runtime_install.h"

namespace orvane {

CommandResult check_environments(const Args&) {
  Value list = Value::array();
  for (const EnvStatus& status : scan_environments()) list.push_back(to_json(status));
  return list;
}

CommandResult install_environment(const Args& args) {
  return answer_true(install_runtime(args.text("id")));
}

}  // namespace orvane
