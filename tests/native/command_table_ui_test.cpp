// The interface keeps its own copy of the command table (ui/src/lib/commandTable.ts); it must name the
// same commands, argument keys (in order) and ways of running as the native table.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

struct UiRow {
  std::vector<std::string> args;
  std::string runs;
  bool operator==(const UiRow&) const = default;
};

std::map<std::string, UiRow> ui_rows(const std::string& source) {
  std::map<std::string, UiRow> rows;
  const std::regex row(R"((\w+): \{ args: \[([^\]]*)\], runs: '(now|pool)' \})");
  const std::regex key(R"('(\w+)')");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), row); it != std::sregex_iterator(); ++it) {
    UiRow r;
    const std::string args = (*it)[2];
    for (auto k = std::sregex_iterator(args.begin(), args.end(), key); k != std::sregex_iterator(); ++k)
      r.args.push_back((*k)[1]);
    r.runs = (*it)[3];
    rows[(*it)[1]] = r;
  }
  return rows;
}

TEST(CommandTable, MatchesTheInterfaceCopy) {
  auto source = test::read_file(std::string(ORVANE_SOURCE_DIR) + "/ui/src/lib/commandTable.ts");
  ASSERT_TRUE(source) << "ui/src/lib/commandTable.ts is missing";
  std::map<std::string, UiRow> ui = ui_rows(*source);
  // Window operations are answered by the window shell itself, not by the command table.
  ASSERT_TRUE(ui.erase("window")) << "the interface table has no `window` row";

  std::map<std::string, UiRow> native;
  for (const Command& c : command_table()) {
    UiRow r{{}, c.runs == Runs::now ? "now" : "pool"};
    for (const ArgSpec& a : c.args) r.args.emplace_back(a.key);
    native[std::string(c.name)] = r;
  }
  for (const auto& [name, row] : native) {
    ASSERT_TRUE(ui.contains(name)) << name << " is missing from the interface table";
    EXPECT_EQ(ui[name].args, row.args) << name;
    EXPECT_EQ(ui[name].runs, row.runs) << name;
  }
  for (const auto& [name, row] : ui) EXPECT_TRUE(native.contains(name)) << name << " has no native handler";
}

}  // namespace
}  // namespace orvane
