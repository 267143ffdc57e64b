#include "catalogue/tool_catalogue_command.h"

#include "catalogue/model_lists.h"
#include "catalogue/tool_records.h"
#include "platform/data_dir.h"
#include "platform/flavour.h"

namespace orvane {
namespace {

// The Continue configuration the editors' tutorials have the user paste into config.yaml. The
// interface fills in "{relayBaseUrl}" with the relay base URL it has from get_app_settings.
constexpr std::string_view kContinueConfig =
    "name: 澄岚中转\n"
    "version: 0.0.1\n"
    "schema: v1\n"
    "models:\n"
    "  - name: 澄岚中转\n"
    "    provider: openai\n"
    "    model: claude-sonnet-4-6\n"
    "    apiBase: {relayBaseUrl}\n"
    "    apiKey: 你的密钥\n"
    "    roles:\n"
    "      - chat\n"
    "      - edit\n"
    "      - apply";

std::string with_continue_config(std::string_view step) {
  std::string out(step);
  constexpr std::string_view mark = "{continueConfig}";
  if (size_t at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), kContinueConfig);
  return out;
}

Value texts(const std::vector<std::string_view>& list) {
  Value out = Value::array();
  for (std::string_view text : list) out.push_back(std::string(text));
  return out;
}

// Where the tool keeps its MCP servers, as the user would look for the file, and the kinds it takes.
Value mcp_entry(const McpPlace& place) {
  std::filesystem::path base = place.file.base == FileAt::Base::app_settings
                                   ? platform::app_settings_dir_for(platform::current_flavour(), "~", std::nullopt)
                               : place.file.base == FileAt::Base::xdg_config ? std::filesystem::path("~/.config")
                                                                            : std::filesystem::path("~");
  Value kinds = Value::array();
  if (place.stdio) kinds.push_back("stdio");
  if (place.http) kinds.push_back("http");
  if (place.sse) kinds.push_back("sse");
  return {{"file", (base / place.file.path).string()}, {"kinds", std::move(kinds)}};
}

}  // namespace

// A member that only some tools have is left out, rather than sent empty.
Value catalogue_entry(const ToolRecord& record) {
  const Shelf& shelf = record.shelf;
  const bool configurable = !record.writer.empty();
  Value v = Value::object();
  v["id"] = record.id;
  v["name"] = record.name;
  v["category"] = record.category;
  v["desc"] = shelf.description;
  v["defaultModel"] = configurable ? shelf.offered_model : "";
  v["modelGroup"] = shelf.model_group.empty() ? "mix" : shelf.model_group;
  v["modelChoices"] = configurable ? texts(group_models(shelf.model_group)) : Value::array();
  v["requestStyle"] = shelf.request_style;
  if (!record.official_api.empty())
    v["official"] = {{"api", record.official_api}, {"models", texts(official_models(record.official_api))}};
  if (shelf.advanced) v["advanced"] = true;
  if (shelf.raster_logo) v["logo"] = "png";
  if (!configurable) v["noModelConfig"] = true;
  if (!shelf.website.empty()) v["website"] = shelf.website;
  if (!shelf.notice.empty()) v["notice"] = shelf.notice;
  if (record.mcp) v["mcp"] = mcp_entry(*record.mcp);
  // Installed from a download page in the browser, not by a script.
  if (record.install.kind == Install::Kind::page) v["installPage"] = true;
  if (record.windows_only ||
      (record.no_linux_build && platform::current_flavour() == platform::Flavour::linux_desktop))
    v["noBuildHere"] = true;
  if (!shelf.tutorial.empty()) {
    Value steps = Value::array();
    for (std::string_view step : shelf.tutorial) steps.push_back(with_continue_config(step));
    v["tutorial"] = {{"steps", std::move(steps)}, {"note", shelf.tutorial_note}};
  }
  return v;
}

CommandResult get_tool_catalogue(const Args&) {
  Value tools = Value::array();
  for (const ToolRecord* record : records_in_interface_order()) tools.push_back(catalogue_entry(*record));
  return tools;
}

}  // namespace orvane
