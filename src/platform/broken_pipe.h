// A write into a pipe or socket whose reader has gone (an MCP server that exited, a closed terminal
// pipe) fails with EPIPE instead of ending the program. Every program of Orvane calls this first.
#pragma once

namespace orvane::platform {

void survive_broken_pipes();

}  // namespace orvane::platform
