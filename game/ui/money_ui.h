#pragma once

#include "engine/core/core.h"

namespace engine {
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

/// The HUD's gold and gems, following every money event once the player record has arrived.
class MoneyUI : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> moneyCount, gemsCount;
  /// The values shown last.
  int prevMoneyVal = 0;
  int prevGemsVal = 0;

  void OnEnable() override;
  void OnDisable() override;

  /// Shows the record's gold, then its gems; nothing before the record has arrived.
  void UpdateMoney();
  void UpdateGems();

  static void Reflect(engine::TypeBuilder<MoneyUI>& t);
};

}  // namespace game
