// A compact form of a file's new content against its old one, for start-up files and configurations of
// many megabytes whose change is a few lines: the lines kept are copied from the old content, only the
// lines that differ are stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The delta of `target` against `base`; none when the two do not line up (the target is then stored
// whole). Lines are matched in one pass that looks a few lines ahead at each difference.
std::optional<std::string> make_delta(std::string_view base, std::string_view target);

// `base` with `delta` applied; none when the delta is malformed or reaches outside `base`.
std::optional<std::string> apply_delta(std::string_view base, std::string_view delta);

}  // namespace orvane
