# Build-time settings. Tests and acceptance builds point the relay at a loopback URL at configure time,
# for example -DORVANE_RELAY_BASE_URL=http://127.0.0.1:43117/v1.
set(ORVANE_RELAY_BASE_URL "https://api.chenglan-relay.example/v1" CACHE STRING "Relay base URL (path /v1)")
set(ORVANE_RELAY_WEBSITE "https://chenglan-relay.example" CACHE STRING "Relay website")
set(ORVANE_RELAY_PRICING_URL "https://api.chenglan-relay.example/api/pricing" CACHE STRING "Relay pricing (model list) endpoint")
set(ORVANE_ANTHROPIC_BASE_URL "https://api.anthropic.com" CACHE STRING "Official Anthropic API base")
set(ORVANE_OPENAI_BASE_URL "https://api.openai.com/v1" CACHE STRING "Official OpenAI API base")
set(ORVANE_GEMINI_BASE_URL "https://generativelanguage.googleapis.com" CACHE STRING "Official Google Generative Language API base")
set(ORVANE_DASHSCOPE_BASE_URL "https://dashscope.aliyuncs.com/compatible-mode/v1" CACHE STRING "Official Alibaba DashScope base")
set(ORVANE_MOONSHOT_BASE_URL "https://api.moonshot.cn/v1" CACHE STRING "Official Moonshot (Kimi) open platform API base")

# Install actions: package mirrors (each tool's package or download page is in its record).
set(ORVANE_NPM_REGISTRY_MIRROR "https://registry.npmmirror.com" CACHE STRING "npm registry mirror (--registry)")
set(ORVANE_PYPI_MIRROR "https://pypi.tuna.tsinghua.edu.cn/simple" CACHE STRING "Python package index mirror (pip -i), ending in /simple")
set(ORVANE_GO_PROXY_MIRROR "https://goproxy.cn" CACHE STRING "Go module proxy mirror (GOPROXY, followed by ,direct)")
set(ORVANE_NODE_DIST_URL "https://npmmirror.com/mirrors/node/latest-v24.x" CACHE STRING "Folder of the Node.js release the runtime installer fetches on Linux (holds SHASUMS256.txt)")

configure_file(${CMAKE_SOURCE_DIR}/src/app/settings.h.in ${CMAKE_BINARY_DIR}/generated/app/settings.h @ONLY)

# The relay's addresses: their own source file, plus the same values as JSON beside the programs for the
# end-to-end tests. A function, so that a test harness can be given another relay (tests/shell).
function(orvane_relay_settings dir base_url website pricing_url)
  set(ORVANE_RELAY_BASE_URL "${base_url}")
  set(ORVANE_RELAY_WEBSITE "${website}")
  set(ORVANE_RELAY_PRICING_URL "${pricing_url}")
  configure_file(${CMAKE_SOURCE_DIR}/src/app/relay_settings.cpp.in ${dir}/generated/relay_settings.cpp @ONLY)
  file(CONFIGURE OUTPUT ${dir}/endpoints.json CONTENT [[{
  "relayBaseUrl": "@ORVANE_RELAY_BASE_URL@",
  "relayWebsite": "@ORVANE_RELAY_WEBSITE@",
  "pricingUrl": "@ORVANE_RELAY_PRICING_URL@",
  "anthropicBaseUrl": "@ORVANE_ANTHROPIC_BASE_URL@"
}
]] @ONLY)
endfunction()
orvane_relay_settings(${CMAKE_BINARY_DIR} "${ORVANE_RELAY_BASE_URL}" "${ORVANE_RELAY_WEBSITE}" "${ORVANE_RELAY_PRICING_URL}")
