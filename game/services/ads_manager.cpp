/*
 * Turns the static IAds events into advert pacing, reward payment and timed retries. Awake claims
 * the single instance, subscribes and looks for the provider on the same object; onStart then
 * initialises that provider, and interstitial requests are held back until it reports back. Pacing
 * rests on two shared fields, AdsLastShowTime and time0, which are written when the ads service
 * starts and when an interstitial opens, and read in isInterstitialReady. A rewarded show parks
 * its callback in rewardedCallback, where the reward event collects it and a failure or close
 * discards it.
 */
#include "game/services/ads_manager.h"

#include <climits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"
#include "engine/reflect/type_registry.h"
#include "game/equipment/game_manager.h"
#include "game/equipment/scene_loader.h"
#include "game/services/f_analytics.h"
#include "game/services/localization_manager.h"
#include "game/services/popup_manager.h"
#include "game/services/single_instance.h"

namespace game {

void AdsManager::Awake() {
  // An object that fails to claim the instance does not subscribe, so it reacts to none of the
  // provider events.
  if (!ClaimInstance(this, instance, true)) return;
  Subscribe(true);
  FindProvider();
}

void AdsManager::FindProvider() {
  // The first component that implements IAds wins, so component order decides when there are
  // several. Without a match, provider keeps its old value.
  for (const auto& c : gameObject()->components()) {
    if (dynamic_cast<IAds*>(c.get())) {
      provider = engine::Ref<engine::Component>(c.get());
      return;
    }
  }
}

void AdsManager::OnDestroy() { Subscribe(false); }

void AdsManager::Subscribe(bool on) {
  // The flag keeps the handlers from being added twice and lets OnDestroy run on an object that
  // never subscribed.
  if (subscribed_ == on) return;
  subscribed_ = on;
  if (on) {
    IAds::InitializationFinished.Add(this, &AdsManager::OnInitializationFinished);
    IAds::IsInterstitialLoading.Add(this, &AdsManager::OnIsInterstitialLoading);
    IAds::InterstitialReady.Add(this, &AdsManager::OnInterstitialReady);
    IAds::InterstitialOpened.Add(this, &AdsManager::OnInterstitialOpened);
    IAds::InterstitialClosed.Add(this, &AdsManager::OnInterstitialClosed);
    IAds::InterstitialFailed.Add(this, &AdsManager::OnInterstitialFailed);
    IAds::RewardedOpened.Add(this, &AdsManager::OnRewardedOpened);
    IAds::RewardedVideoRewarded.Add(this, &AdsManager::OnRewardedVideoRewarded);
    IAds::RewardedFailed.Add(this, &AdsManager::OnRewardedFailed);
    IAds::RewardedClosed.Add(this, &AdsManager::OnRewardedClosed);
  } else {
    // The events are static and can outlive this object, so each handler added above needs its
    // matching removal here.
    IAds::InitializationFinished.Remove(this, &AdsManager::OnInitializationFinished);
    IAds::IsInterstitialLoading.Remove(this, &AdsManager::OnIsInterstitialLoading);
    IAds::InterstitialReady.Remove(this, &AdsManager::OnInterstitialReady);
    IAds::InterstitialOpened.Remove(this, &AdsManager::OnInterstitialOpened);
    IAds::InterstitialClosed.Remove(this, &AdsManager::OnInterstitialClosed);
    IAds::InterstitialFailed.Remove(this, &AdsManager::OnInterstitialFailed);
    IAds::RewardedOpened.Remove(this, &AdsManager::OnRewardedOpened);
    IAds::RewardedVideoRewarded.Remove(this, &AdsManager::OnRewardedVideoRewarded);
    IAds::RewardedFailed.Remove(this, &AdsManager::OnRewardedFailed);
    IAds::RewardedClosed.Remove(this, &AdsManager::OnRewardedClosed);
  }
}

// Gives null when the reference is empty or the component is no IAds, so callers test the result
// on each use.
IAds* AdsManager::Provider() const { return dynamic_cast<IAds*>(provider.Get()); }

double AdsManager::Now() { return engine::Time::realtimeSinceStartup(); }

void AdsManager::onStart() {
  // A provider added after the manager is found here.
  if (!Provider()) FindProvider();
  IAds* ads = Provider();
  if (!ads) return;
  const engine::TypeInfo* type = engine::TypeRegistry::FindFor(provider.Get());
  engine::Log::Info("Initializing {0}...", type ? type->name() : std::string("ads provider"));
  ads->Init();
}

void AdsManager::OnInitializationFinished() {
  // A repeated report would otherwise restart the quiet period and send ADS_INIT again.
  if (isInit) return;
  SendEvent("ADS_INIT", "value", 1);
  isInit = true;
  // The start of the gap is put 180 seconds ahead while time0 is 0. Initialised at second 5, the
  // start is 185: at second 100 the difference is -85 and the time gate is shut, and from second
  // 185 on it is 0 or more and the gate is open.
  AdsLastShowTime = Now() + kStartupQuietSeconds;
  // Needs isInit to be true already, or the request would return at once. Loading can thus begin
  // during the quiet period.
  RequestInterstitial();
  time0 = 0;
  IAds* ads = Provider();
  if (ads && !ads->isRewardedReady()) StartCoroutine(RequestRewardedAfter(kRetrySeconds));
}

void AdsManager::RequestInterstitial() {
  if (!isInit) return;
  IAds* ads = Provider();
  // A failed load or show also blocks new requests, until a delayed retry clears the flag.
  if (!ads || ads->isInterstitialReady() || IsInterstitialLoading || InterstitialFailedToLoad) return;
  // Counted only when a request really goes out.
  SendEvent("ADS_REQUEST", "value", 1);
  ads->RequestInterstitial();
}

// Before initialisation AdsLastShowTime is kNever, so the difference is huge, the time gate passes
// and the provider's own answer decides.
bool AdsManager::isInterstitialReady() {
  if (engine::Preferences::GetInt(kTournamentModeKey, 0) == 1) return false;
  // A start still in the future gives a negative wait, which is never enough.
  if (Now() - AdsLastShowTime < static_cast<double>(time0)) return false;
  IAds* ads = Provider();
  return ads && ads->isInterstitialReady();
}

bool AdsManager::isRewardedReady() {
  IAds* ads = Provider();
  return ads && ads->isRewardedReady();
}

// With an advert opened at second 100 this is true up to, but not at, second 135. Before the first
// advert kNever makes the difference huge, which gives false.
bool AdsManager::isRewardedShownJustNow() { return Now() - RewardedLastShowTime < kRewardedJustNowSeconds; }

void AdsManager::ShowInterstitial(const std::string& callerClassName) {
  (void)callerClassName;
  ShowInterstitial();
}

// Tests neither the gap nor the tournament switch; both count only if isInterstitialReady is asked
// beforehand.
void AdsManager::ShowInterstitial() {
  IAds* ads = Provider();
  if (!ads) return;
  // Counts and the gap's start are taken when the advert opens; a failed show takes nothing.
  ads->ShowInterstitial();
  IsInterstitialLoading = false;
  // Runs whether or not the advert opens. If another interstitial is ready by then,
  // RequestInterstitial drops the call.
  StartCoroutine(RequestInterstitialAfter(kRequestAfterShowSeconds));
}

void AdsManager::OnInterstitialOpened() {
  // CountShow runs while the arguments are evaluated, so the stored count rises even when there is
  // no analytics instance to take the event.
  SendEvent(kInterstitialShowKey, "count", CountShow(kInterstitialShowKey));
  const SceneLoader* loader = SceneLoader::Instance.Get();
  // Replaces the start-up value of 0. With a gap of 180 and an advert opened at second 400, the
  // next one is held back until second 580.
  time0 = static_cast<float>(loader ? loader->vantryTime() : kDefaultInterstitialGap);
  AdsLastShowTime = Now();
}

void AdsManager::ShowRewarded(std::function<void()> onReward) {
  IAds* ads = Provider();
  if (ads && ads->isRewardedReady()) {
    // Replaces a callback whose advert ended without a reward.
    rewardedCallback = std::move(onReward);
    // The callback is stored before this call, so a reward raised during the call itself already
    // finds it.
    ads->ShowRewarded();
    return;
  }
  // This path leaves rewardedCallback alone, so a callback still waiting for an earlier show is
  // kept.
  ShowNotReadyPopup();
  if (ads) ads->RequestRewarded();
}

void AdsManager::OnRewardedOpened() {
  RewardedLastShowTime = Now();
  SendEvent(kRewardedShowKey, "count", CountShow(kRewardedShowKey));
}

void AdsManager::OnRewardedVideoRewarded() {
  // The member is emptied before the callback runs. A second reward event then pays nothing, and a
  // callback that starts another rewarded show can store a new callback without having it wiped
  // here.
  auto callback = std::move(rewardedCallback);
  rewardedCallback = nullptr;
  if (callback) callback();
}

void AdsManager::OnRewardedFailed() {
  // A show that failed pays nothing, now or later.
  rewardedCallback = nullptr;
  StartCoroutine(RequestRewardedAfter(kRetrySeconds));
}

void AdsManager::OnRewardedClosed() {
  engine::Log::Info("Rewarded Closed");
  // The reward comes before the close; an advert closed early leaves nothing for a later one to pay.
  rewardedCallback = nullptr;
}

void AdsManager::OnIsInterstitialLoading(bool loading) { IsInterstitialLoading = loading; }

void AdsManager::OnInterstitialReady() {
  IsInterstitialLoading = false;
  InterstitialFailedToLoad = false;
}

void AdsManager::OnInterstitialClosed() { engine::Log::Info("Interstitial Closed"); }

void AdsManager::OnInterstitialFailed() {
  InterstitialFailedToLoad = true;
  StartCoroutine(RequestInterstitialAfter(kRetrySeconds));
}

engine::Routine AdsManager::RequestInterstitialAfter(float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  // Must come before the request, which is refused while the flag is set.
  InterstitialFailedToLoad = false;
  RequestInterstitial();
}

engine::Routine AdsManager::RequestRewardedAfter(float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  // The provider is looked up after the wait, because it may have gone in the meantime.
  if (IAds* ads = Provider()) ads->RequestRewarded();
}

int AdsManager::CountShow(const char* key) {
  const int before = engine::Preferences::GetInt(key, 0);
  // At INT_MAX the count stays put, since going past it would overflow a signed int.
  const int count = before < INT_MAX ? before + 1 : before;
  engine::Preferences::SetInt(key, count);
  return count;
}

void AdsManager::SendEvent(const std::string& name, const std::string& parameter, int64_t value) {
  if (FAnalytics* analytics = FAnalytics::Instance.Get()) analytics->LogEvent(name, parameter, value);
}

void AdsManager::ShowNotReadyPopup() {
  GameManager* hub = GameManager::Instance.Get();
  PopupManager* popups = hub ? hub->popupManager.Get() : nullptr;
  if (!popups) {
    engine::Log::Warning("ads: no rewarded advert ready and no popup manager to say so");
    return;
  }
  auto info = popups->Build(PopupType::Simple);
  info->AddTitle(LocalizationManager::Localize("No Ads"))
      .AddBody(LocalizationManager::Localize("Ad is not ready"))
      .AddButton(LocalizationManager::Localize("Close"), nullptr, true);
  popups->Add(info);
}

}  // namespace game
