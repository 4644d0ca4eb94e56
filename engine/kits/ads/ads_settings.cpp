/*
 * Turns a JSON settings file into an application key and a list of ad units. Load reads the text,
 * parses it and then interprets the document, and a failure at any of the three stages logs an
 * error and returns nothing, so callers never receive a half-filled record. An unrecognised unit
 * costs a warning and that one entry.
 */
#include "engine/kits/ads/ads_settings.h"

#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/json/json.h"

namespace engine {

namespace {

// Tries the spellings of AdUnitName first, then the four literal ones. Both comparisons are exact,
// case included.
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
  AdsSettings s;
  JsonError error;
  const bool ok = InterpretJson(j, "ads settings " + file, [&](const Json& doc, std::string& why) {
    // The comma expression stores the reason in why and then yields false.
    if (!doc.is_object()) return why = "not a JSON object", false;
    auto key = doc.find("appKey");
    if (key == doc.end() || !key->is_string() || key->get_ref<const std::string&>().empty())
      return why = "\"appKey\" must be a non-empty string", false;
    s.appKey = key->get<std::string>();
    // The list is optional: without it the settings load with no units. Order and duplicates are
    // kept.
    if (auto units = doc.find("adUnits"); units != doc.end()) {
      if (!units->is_array()) return why = "\"adUnits\" must be a list of names", false;
      for (const auto& u : *units) {
        // A non-string entry, such as 5, takes the same skip-and-warn path as an unknown name.
        std::optional<AdUnit> unit = u.is_string() ? ParseAdUnit(u.get<std::string>()) : std::nullopt;
        if (unit) {
          s.adUnits.push_back(*unit);
        } else {
          Log::Warning("ads settings {}: unknown ad unit {}", file, u.dump());
        }
      }
    }
    return true;
  }, error);
  if (!ok) {
    Log::Error("{}", error.Message());
    return std::nullopt;
  }
  return s;
}

std::optional<AdsSettings> AdsSettings::LoadFromContent() { return Load(Content::FileOf(kResourcePath, ".json")); }

}  // namespace engine
