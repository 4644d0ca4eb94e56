#pragma once

#include <string>

namespace sandbox {

/// Tells what the common services do for the player: each sound asked for (by its title where the
/// sound list names one), each advert opened, paid, closed or failed, and, at a plain victory claim,
/// whether an interstitial may show or how long its pacing still holds it back.
class ServiceWatch {
 public:
  ServiceWatch();
  ~ServiceWatch();
  ServiceWatch(const ServiceWatch&) = delete;
  ServiceWatch& operator=(const ServiceWatch&) = delete;

 private:
  int soundToken_ = 0;
  int claimToken_ = 0;
  int adTokens_[7] = {};
};

/// Says whether pacing lets an interstitial show now or how long it still holds one back; `when` names
/// the moment ("the plain claim").
void LogInterstitialPacing(const std::string& when);

/// Switches the offline advert service for the rest of the run: "fill" (every advert loads, plays to
/// its end and pays), "noFill" (no advert ever loads), "failShow" (adverts load, every show fails) or
/// "closeEarly" (rewarded adverts are closed before their end, never paying). False for another word.
bool SetAdverts(const std::string& mode);

}  // namespace sandbox
