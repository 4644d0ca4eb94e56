/*
 * Listens to the game's sound, claim and advert events and writes each one to the log, so a
 * headless run leaves a readable trace. A ServiceWatch holds one token per listener from its
 * construction to its destruction. The opening time of the last interstitial is shared by the
 * advert listener and LogInterstitialPacing, which stays silent when both fall on the same moment.
 * SetAdverts stands apart from the listeners and changes the offline provider's settings in place.
 */
#include "apps/sandbox/service_watch.h"

#include <cmath>

#include "engine/core/core.h"
#include "engine/kits/ads/offline_ads_provider.h"
#include "engine/prefs/preferences.h"
#include "game/services/ads_manager.h"
#include "game/services/i_ads.h"
#include "game/services/sound_manager.h"
#include "game/ui/victory_view.h"

namespace sandbox {

using engine::Log;

namespace {

/// The titles that play a clip, "wrong/death" for a shared one; empty for a clip no title names.
std::string TitlesOf(const std::string& clip) {
  std::string titles;
  for (const auto& [title, name] : game::SoundList::SoundTitles()) {
    if (name != clip) continue;
    // The separator goes in only from the second match on, so two titles sharing a clip give "a/b"
    // and a single one gives "a".
    if (!titles.empty()) titles += '/';
    titles += game::ToString(title);
  }
  return titles;
}

float Now() { return engine::Time::time(); }

/// Game time the last interstitial opened at.
float interstitialOpenedAt = -1;

/// Why a plain claim's interstitial may not show, or empty when pacing lets it.
std::string PacingHold() {
  // The checks run from the broadest cause to the narrowest, and the first that applies is the one
  // reported.
  game::AdsManager* ads = game::AdsManager::instance.Get();
  if (!ads) return "no advert service";
  if (engine::Preferences::GetInt(game::AdsManager::kTournamentModeKey, 0) == 1) return "tournament mode";
  // What is left of the gap: with time0 at 30 and the last advert 12.4 s ago, wait is 17.6 and the
  // text says "18 s to go". Rounding up keeps a remaining fraction from reading as 0 s.
  const double wait = static_cast<double>(ads->time0) - (game::AdsManager::Now() - ads->AdsLastShowTime);
  if (wait > 0) return fmt::format("{:.0f} s to go", std::ceil(wait));
  return {};
}

}  // namespace

// Each slot of adTokens_ belongs to one event, and the destructor relies on the same numbering, so
// change both together.
ServiceWatch::ServiceWatch() {
  soundToken_ = game::SoundManager::onPlayRequested.AddListener([](std::string clip) {
    const std::string titles = TitlesOf(clip);
    if (titles.empty())
      Log::Info("sandbox: sound \"{}\"", clip);
    else
      Log::Info("sandbox: sound {} (\"{}\")", titles, clip);
  });
  claimToken_ = game::VictoryView::OnFirstBtnClick.AddListener(
      [](game::EquipViewTypes) { LogInterstitialPacing("the plain claim"); });
  // The returned listener outlives this constructor, so it copies the pointer; `what` must
  // therefore be a string literal or something that lives as long.
  auto say = [](const char* what) {
    return [what] { Log::Info("sandbox: {} at {:.2f} s", what, Now()); };
  };
  adTokens_[0] = game::IAds::InterstitialOpened.AddListener([] {
    interstitialOpenedAt = Now();
    Log::Info("sandbox: an interstitial advert opens at {:.2f} s", Now());
  });
  adTokens_[1] = game::IAds::InterstitialClosed.AddListener(say("the interstitial advert closes"));
  adTokens_[2] = game::IAds::InterstitialFailed.AddListener(say("an interstitial advert fails"));
  adTokens_[3] = game::IAds::RewardedOpened.AddListener(say("a rewarded advert opens"));
  adTokens_[4] = game::IAds::RewardedVideoRewarded.AddListener(say("the rewarded advert pays its reward"));
  adTokens_[5] = game::IAds::RewardedClosed.AddListener(say("the rewarded advert closes"));
  adTokens_[6] = game::IAds::RewardedFailed.AddListener(say("a rewarded advert fails"));
}

// A token is handed back to the event that issued it.
ServiceWatch::~ServiceWatch() {
  game::SoundManager::onPlayRequested.RemoveListener(soundToken_);
  game::VictoryView::OnFirstBtnClick.RemoveListener(claimToken_);
  game::IAds::InterstitialOpened.RemoveListener(adTokens_[0]);
  game::IAds::InterstitialClosed.RemoveListener(adTokens_[1]);
  game::IAds::InterstitialFailed.RemoveListener(adTokens_[2]);
  game::IAds::RewardedOpened.RemoveListener(adTokens_[3]);
  game::IAds::RewardedVideoRewarded.RemoveListener(adTokens_[4]);
  game::IAds::RewardedClosed.RemoveListener(adTokens_[5]);
  game::IAds::RewardedFailed.RemoveListener(adTokens_[6]);
}

void LogInterstitialPacing(const std::string& when) {
  // One that opened at this very moment has already said so.
  if (interstitialOpenedAt == Now()) return;
  const std::string hold = PacingHold();
  Log::Info("sandbox: {} at {:.2f} s: {}", when, Now(),
            hold.empty() ? "pacing lets an interstitial show" : "pacing holds an interstitial back (" + hold + ")");
}

bool SetAdverts(const std::string& mode) {
  // With any provider other than the offline one there is nothing to switch, and the answer is
  // false as for an unknown word.
  auto* offline = dynamic_cast<engine::OfflineAdsProvider*>(&engine::AdsService::Current().provider());
  if (!offline) return false;
  engine::OfflineAdsConfig& config = offline->config();
  using F = engine::OfflineAdsFailure;
  if (mode == "fill") {
    config.failure = F::None;
    config.closeEarly = false;
  } else if (mode == "noFill") {
    // closeEarly keeps its earlier value here and in "failShow"; the two modes without a failure
    // set it themselves.
    config.failure = F::NoFill;
  } else if (mode == "failShow") {
    config.failure = F::Show;
  } else if (mode == "closeEarly") {
    config.failure = F::None;
    config.closeEarly = true;
  } else {
    // Returning here leaves the settings untouched and logs nothing.
    return false;
  }
  Log::Info("sandbox: the advert service is set to {}", mode);
  return true;
}

}  // namespace sandbox
