// `orvane-cli use TOOL`: writes the tool's profile (apply_tool_profile) with a key that never passes
// through the command line.
#include <iostream>

#include "catalogue/model_lists.h"
#include "catalogue/tool_records.h"
#include "handlers.h"
#include "key_input.h"
#include "table_call.h"

namespace orvane::cli {

namespace {

// The relay route takes the model the tool's shelf offers; the official route takes the first
// model of the tool's official list, or an empty string when that list is empty, which run_use
// turns into a usage error asking for --model.
std::string default_model(const ToolRecord& record, bool official) {
  if (!official) return std::string(record.shelf.offered_model);
  const auto& models = official_models(record.official_api);
  return models.empty() ? "" : std::string(models.front());
}

}  // namespace

int run_use(const Invocation& call) {
  const ToolRecord& record = *find_record(call.operands[0]);
  const std::string name(record.name);
  const bool official = call.has("official");
  const std::string route = official ? "official" : "relay";
  // These checks run before obtain_key, so no key is asked for when the command would fail anyway.
  if (record.writer.empty()) return fail(kExitFailed, name + " 没有可以写入的接入配置");
  if (official && record.official_api.empty()) return fail(kExitFailed, name + " 没有官方接口");
  // A --model value wins; default_model is still evaluated, since value_or takes its argument
  // already computed.
  const std::string model = call.value("model").value_or(default_model(record, official));
  if (model.empty()) return fail(kExitUsage, "请用 --model 指定模型");

  auto key = obtain_key(call, record.id, name, route);
  if (!key) return fail(key.error().exit_code, key.error().text);
  CommandResult applied = call_command(
      "apply_tool_profile",
      {{"toolId", record.id}, {"key", key->key}, {"model", model}, {"route", route}, {"replace", call.has("replace")}});
  // The key is remembered only after the profile was written, and before the JSON answer returns,
  // so the --json form remembers it too.
  if (applied) remember_obtained_key(*key, record.id, route);
  if (auto code = printed_as_json(call.json, applied)) return *code;
  if (!applied) return fail(kExitFailed, applied.error());
  std::cout << "已为 " << name << " 接入" << (official ? "官方接口" : "澄岚中转") << "，模型 " << model << "。\n"
            << "检查是否接通：orvane-cli verify " << record.id << "\n";
  return kExitOk;
}

}  // namespace orvane::cli
