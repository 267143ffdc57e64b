// Reading a small document over HTTP(S), for the relay's public lists (no key is ever sent).
#pragma once

#include <expected>
#include <string>

namespace orvane::platform {

// The body of a GET of `url` (http or https only; redirects followed, certificates checked, the usual
// proxy variables honoured), at most 4 MiB, within `limit_seconds`. Fails with a short Chinese reason:
// "找不到服务器", "连不上服务器", "超时", "证书校验失败", "服务器回答 HTTP <status>", ...
std::expected<std::string, std::string> http_get(const std::string& url, int limit_seconds);

}  // namespace orvane::platform
