#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/kits/ads/ads_provider.h"

namespace engine {

/// Advert settings read from content ("Settings/Ads"): the application key and the ad units.
/// The shipped file holds a test key; a release build points the loader at a file kept outside the repo.
///   { "appKey": "...", "adUnits": ["RewardedVideo", "Interstitial"] }
struct AdsSettings {
  /// Resource path of the settings file under the content root.
  static constexpr const char* kResourcePath = "Settings/Ads";

  std::string appKey;
  std::vector<AdUnit> adUnits;

  /// Reads a settings file; nothing (and an error naming the file) when missing or malformed.
  /// Unknown ad unit names are logged and skipped.
  static std::optional<AdsSettings> Load(const std::string& file);
  /// Reads Settings/Ads.json from the content root.
  static std::optional<AdsSettings> LoadFromContent();
};

}  // namespace engine
