#include "engine/kits/ads/ads_settings.h"

#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/json/json.h"

namespace engine {

namespace {

std::optional<AdUnit> ParseAdUnit(std::string_view name) {
  for (AdUnit u : {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner, AdUnit::Offerwall}) {
    if (name == AdUnitName(u)) return u;
  }
  if (name == "RewardedVideo") return AdUnit::RewardedVideo;
  if (name == "Interstitial") return AdUnit::Interstitial;
  if (name == "Banner") return AdUnit::Banner;
  if (name == "Offerwall") return AdUnit::Offerwall;
  return std::nullopt;
}

}  // namespace

std::optional<AdsSettings> AdsSettings::Load(const std::string& file) {
  std::optional<std::string> text = Content::ReadText(file);
  if (!text) {
    Log::Error("ads settings {}: cannot read the file", file);
    return std::nullopt;
  }
  Json j;
  if (std::string why; !ParseJson(*text, j, why)) {
    Log::Error("ads settings {}: not a JSON object ({})", file, why);
    return std::nullopt;
  }
  if (!j.is_object()) {
    Log::Error("ads settings {}: not a JSON object", file);
    return std::nullopt;
  }
  auto key = j.find("appKey");
  if (key == j.end() || !key->is_string() || key->get<std::string>().empty()) {
    Log::Error("ads settings {}: \"appKey\" must be a non-empty string", file);
    return std::nullopt;
  }
  AdsSettings s;
  s.appKey = key->get<std::string>();
  if (auto units = j.find("adUnits"); units != j.end()) {
    if (!units->is_array()) {
      Log::Error("ads settings {}: \"adUnits\" must be a list of names", file);
      return std::nullopt;
    }
    for (const auto& u : *units) {
      std::optional<AdUnit> unit = u.is_string() ? ParseAdUnit(u.get<std::string>()) : std::nullopt;
      if (unit) {
        s.adUnits.push_back(*unit);
      } else {
        Log::Warning("ads settings {}: unknown ad unit {}", file, u.dump());
      }
    }
  }
  return s;
}

std::optional<AdsSettings> AdsSettings::LoadFromContent() { return Load(Content::FileOf(kResourcePath, ".json")); }

}  // namespace engine
