#include "completion.h"

#include <algorithm>
#include <iostream>

#include "catalogue/relay_models.h"
#include "catalogue/tool_records.h"
#include "handlers.h"

namespace orvane::cli {

namespace {

// One place in the command line where completion offers words: after the subcommand path `at` ("" at the
// top, "use", or "group sub").
struct Place {
  std::string at;
  std::vector<std::pair<std::string, std::string>> subcommands;  // name, summary
  std::vector<const Flag*> flags;
  std::vector<std::string> operands;
};

std::vector<std::string> operand_words(Operands kind, const std::vector<Subcommand>& top,
                                       const std::vector<std::string>& tool_ids) {
  switch (kind) {
    case Operands::tool:
    case Operands::tools:
    case Operands::optional_tool:
    case Operands::tool_or_entry:
    case Operands::name_and_tools:  // the name is the user's own; the tools after it
      return tool_ids;
    case Operands::optional_group:
      return {model_group_names().begin(), model_group_names().end()};
    case Operands::shell:
      return {"bash", "zsh", "fish"};
    case Operands::subcommand: {
      std::vector<std::string> names;
      for (const Subcommand& row : top) names.emplace_back(row.name);
      return names;
    }
    case Operands::none:
    case Operands::entry:
    case Operands::name:
      return {};
  }
  return {};
}

void add_places(const std::vector<Subcommand>& level, const std::string& at, const std::vector<Subcommand>& top,
                const std::vector<std::string>& tool_ids, std::vector<Place>& places) {
  Place here{at, {}, {}, {}};
  for (const Subcommand& row : level) here.subcommands.emplace_back(std::string(row.name), std::string(row.summary));
  places.push_back(std::move(here));
  for (const Subcommand& row : level) {
    const std::string path = at.empty() ? std::string(row.name) : at + " " + std::string(row.name);
    if (row.group) {
      add_places(*row.group, path, top, tool_ids, places);
      continue;
    }
    Place place{path, {}, {}, operand_words(row.operands, top, tool_ids)};
    for (const Flag& flag : row.flags) place.flags.push_back(&flag);
    for (const Flag& flag : common_flags()) place.flags.push_back(&flag);
    places.push_back(std::move(place));
  }
}

// Flags that take a value, by name, whatever row has them: "key-env" takes a variable's name.
std::vector<std::string> value_flags(const std::vector<Place>& places) {
  std::vector<std::string> names;
  for (const Place& place : places)
    for (const Flag* flag : place.flags)
      if (!flag->value.empty() && std::find(names.begin(), names.end(), flag->name) == names.end())
        names.emplace_back(flag->name);
  return names;
}

std::string joined(const std::vector<std::string>& words, std::string_view separator = " ") {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : std::string(separator)) + word;
  return out;
}

std::string single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The words offered at the place besides its subcommands: flags with their dashes, then operands.
std::vector<std::string> other_words(const Place& place) {
  std::vector<std::string> words;
  for (const Flag* flag : place.flags) words.push_back("--" + std::string(flag->name));
  words.insert(words.end(), place.operands.begin(), place.operands.end());
  if (place.at.empty()) words.insert(words.end(), {"--help", "--version"});
  return words;
}

// The subcommand paths, quoted, for a case pattern or a list.
std::vector<std::string> quoted_paths(const std::vector<Place>& places) {
  std::vector<std::string> paths;
  for (const Place& place : places)
    if (!place.at.empty()) paths.push_back(single_quoted(place.at));
  return paths;
}

// Shell text for bash and zsh alike: `at` becomes the subcommand path typed before the word being
// completed (`word` of index i, from `first` up to before `current`), then a flag that takes a value
// runs `names_action` (--key-env: variable names) or `other_action` (a value of the user's own).
std::string path_and_value_flags(const std::vector<Place>& places, std::string_view word, std::string_view first,
                                 std::string_view current, std::string_view names_action,
                                 std::string_view other_action) {
  std::string s = "  local at='' next i\n"
                  "  for ((i = " + std::string(first) + "; i < " + std::string(current) + "; i++)); do\n"
                  "    next=\"$at${at:+ }" + std::string(word) + "\"\n"
                  "    case $next in\n"
                  "      " + joined(quoted_paths(places), "|") + ") at=$next ;;\n"
                  "      *) break ;;\n"
                  "    esac\n"
                  "  done\n"
                  "  case $prev in\n"
                  "    --key-env) " + std::string(names_action) + "; return ;;\n";
  for (const std::string& flag : value_flags(places))
    if (flag != "key-env") s += "    --" + flag + ") " + std::string(other_action) + " ;;\n";
  return s + "  esac\n";
}

std::string bash_script(const std::vector<Place>& places) {
  std::string s =
      "# Completion of orvane-cli for bash: subcommands, flags and tool ids. Generated by\n"
      "# `orvane-cli completion bash`.\n"
      "_orvane_cli() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n" +
      path_and_value_flags(places, "${COMP_WORDS[i]}", "1", "COMP_CWORD", "COMPREPLY=($(compgen -v -- \"$cur\"))",
                           "COMPREPLY=(); return") +
      "  local words\n  case $at in\n";
  for (const Place& place : places) {
    std::vector<std::string> words;
    for (const auto& [name, summary] : place.subcommands) words.push_back(name);
    for (const std::string& word : other_words(place)) words.push_back(word);
    s += "    " + single_quoted(place.at) + ") words=" + single_quoted(joined(words)) + " ;;\n";
  }
  s += "  esac\n"
       "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
       "}\n"
       "complete -F _orvane_cli orvane-cli\n";
  return s;
}

std::string zsh_script(const std::vector<Place>& places) {
  std::string s =
      "#compdef orvane-cli\n"
      "# Completion of orvane-cli for zsh: subcommands, flags and tool ids. Generated by\n"
      "# `orvane-cli completion zsh`.\n"
      "_orvane_cli() {\n"
      "  local prev=${words[CURRENT-1]}\n" +
      path_and_value_flags(places, "${words[i]}", "2", "CURRENT", "_parameters", "return 1") +
      "  local -a subcommands others\n  case $at in\n";
  for (const Place& place : places) {
    std::vector<std::string> described, others;
    for (const auto& [name, summary] : place.subcommands) described.push_back(single_quoted(name + ":" + summary));
    for (const std::string& word : other_words(place)) others.push_back(single_quoted(word));
    s += "    " + single_quoted(place.at) + ") subcommands=(" + joined(described) + ") others=(" + joined(others) +
         ") ;;\n";
  }
  s += "  esac\n"
       "  (( ${#subcommands} )) && _describe -t subcommands 'orvane-cli 子命令' subcommands\n"
       "  compadd -- $others\n"
       "}\n"
       "# Run as the function of the file on fpath (_orvane-cli), it completes; sourced, it registers.\n"
       "if [[ $funcstack[1] == _orvane-cli ]]; then\n"
       "  _orvane_cli \"$@\"\n"
       "else\n"
       "  compdef _orvane_cli orvane-cli\n"
       "fi\n";
  return s;
}

std::string fish_script(const std::vector<Place>& places) {
  std::string s =
      "# Completion of orvane-cli for fish: subcommands, flags and tool ids. Generated by\n"
      "# `orvane-cli completion fish`.\n"
      "set -g __orvane_cli_paths " + joined(quoted_paths(places)) + "\n"
      "# Whether the subcommand path typed so far is the one given.\n"
      "function __orvane_cli_at\n"
      "    set -l at ''\n"
      "    for word in (commandline -opc)[2..-1]\n"
      "        set -l next (string trim -- \"$at $word\")\n"
      "        contains -- $next $__orvane_cli_paths; or break\n"
      "        set at $next\n"
      "    end\n"
      "    test \"$at\" = \"$argv\"\n"
      "end\n"
      "complete -c orvane-cli -f\n";
  for (const Place& place : places) {
    const std::string when = "-n " + single_quoted("__orvane_cli_at " + place.at);
    for (const auto& [name, summary] : place.subcommands)
      s += "complete -c orvane-cli " + when + " -a " + single_quoted(name) + " -d " + single_quoted(summary) + "\n";
    for (const Flag* flag : place.flags) {
      s += "complete -c orvane-cli " + when + " -l " + std::string(flag->name);
      if (flag->name == "key-env") s += " -x -a '(set -xn)'";
      else if (!flag->value.empty()) s += " -x";
      s += " -d " + single_quoted(flag->help) + "\n";
    }
    if (!place.operands.empty())
      s += "complete -c orvane-cli " + when + " -a " + single_quoted(joined(place.operands)) + "\n";
    if (place.at.empty()) s += "complete -c orvane-cli " + when + " -l help -l version\n";
  }
  return s;
}

}  // namespace

std::string completion_script(std::string_view shell, const std::vector<Subcommand>& table,
                              const std::vector<std::string>& tool_ids) {
  std::vector<Place> places;
  add_places(table, "", table, tool_ids, places);
  if (shell == "bash") return bash_script(places);
  if (shell == "zsh") return zsh_script(places);
  return fish_script(places);
}

int run_completion(const Invocation& call) {
  std::vector<std::string> ids;
  for (const ToolRecord& record : tool_records()) ids.emplace_back(record.id);
  std::cout << completion_script(call.operands[0], subcommands(), ids);
  return kExitOk;
}

}  // namespace orvane::cli
