#include "app/app_settings_command.h"

#include "app/settings.h"

namespace orvane {

CommandResult get_app_settings_command(const Args&) {
  Value official = Value::object();
  official["anthropic"] = settings::anthropic_base_url;
  official["openai"] = settings::openai_base_url;
  official["gemini"] = settings::gemini_base_url;
  official["dashscope"] = settings::dashscope_base_url;
  Value answer = Value::object();
  answer["version"] = settings::version;
  answer["relayBaseUrl"] = settings::relay_base_url;
  answer["relayWebsite"] = settings::relay_website;
  answer["pricingUrl"] = settings::relay_pricing_url;
  answer["officialBaseUrls"] = std::move(official);
  return answer;
}

}  // namespace orvane
