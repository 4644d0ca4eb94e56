#pragma once

namespace engine {

/// Registers the ads kit's enums and the offline provider's settings record; safe to repeat.
void RegisterAdsTypes();

}  // namespace engine
