#include "app/app_settings_command.h"

#include "app/settings.h"
#include "catalogue/catalogue.h"

namespace orvane {

CommandResult get_app_settings_command(const Args&) {
  Value official = Value::object();
  for (const OfficialApi& api : official_apis()) official[std::string(api.id)] = api.base_url;
  Value answer = Value::object();
  answer["version"] = settings::version;
  answer["relayBaseUrl"] = settings::relay_base_url;
  answer["relayWebsite"] = settings::relay_website;
  answer["pricingUrl"] = settings::relay_pricing_url;
  answer["officialBaseUrls"] = std::move(official);
  return answer;
}

}  // namespace orvane
