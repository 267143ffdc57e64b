// GET through libcurl: one easy handle per call, no signals (it runs on worker threads).
#include <curl/curl.h>

#include <mutex>

#include "platform/http_get.h"

namespace orvane::platform {

namespace {

constexpr size_t kBodyLimit = 4 << 20;

struct Download {
  std::string bytes;
  bool too_long = false;
};

size_t keep_body(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Download*>(user);
  const size_t n = size * count;
  if (body->bytes.size() + n > kBodyLimit) {
    body->too_long = true;
    return 0;  // ends the transfer
  }
  body->bytes.append(data, n);
  return n;
}

std::string curl_failure_text(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "找不到服务器";
    case CURLE_COULDNT_CONNECT:
      return "连不上服务器";
    case CURLE_OPERATION_TIMEDOUT:
      return "超时";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
      return "证书校验失败";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "只支持 http 和 https 地址";
    case CURLE_URL_MALFORMAT:
      return "地址格式不对";
    default:
      return std::string("网络错误（") + curl_easy_strerror(code) + "）";
  }
}

}  // namespace

std::expected<std::string, std::string> http_get(const std::string& url, int limit_seconds) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return std::unexpected(std::string("网络库初始化失败"));
  Download body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limit_seconds));
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (body.too_long) return std::unexpected(std::string("回答太大"));
  if (code != CURLE_OK) return std::unexpected(curl_failure_text(code));
  if (status < 200 || status >= 300) return std::unexpected("服务器回答 HTTP " + std::to_string(status));
  return std::move(body.bytes);
}

}  // namespace orvane::platform
