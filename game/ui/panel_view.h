#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "game/services/not_built.h"
#include "game/ui/ui_view.h"
// The victory panel used to live here; callers that include this header still find it.
#include "game/ui/victory_view.h"
// So is the lucky spin.
#include "game/ui/lucky_spin_view.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

/// A registered view whose own behaviour comes later: its root is there, Init keeps the registry,
/// Show and Hide switch its content panel and record a not-built call.
class PanelView : public engine::Behaviour, public iSimpleView {
 public:
  engine::Ref<engine::GameObject> content;
  engine::Ref<UIView> uiView;

  void Init(UIView* view) override { uiView = view; }
  void Show() override;
  void Hide() override;
  engine::GameObject* GetGameObject() override { return gameObject(); }

  template <class T>
  static void ReflectPanel(engine::TypeBuilder<T>& t);

 protected:
  /// The class name in not-built calls.
  virtual const char* ViewName() const = 0;
};

/// The stage list. Not built yet.
class StageView : public PanelView {
 public:
  EquipViewTypes GetType() override { return EquipViewTypes::Stages; }
  static void Reflect(engine::TypeBuilder<StageView>& t);

 protected:
  const char* ViewName() const override { return "StageView"; }
};

/// The offer panel; no code shows it. Not built yet.
class OfferUI : public PanelView {
 public:
  EquipViewTypes GetType() override { return EquipViewTypes::Offer; }
  static void Reflect(engine::TypeBuilder<OfferUI>& t);

 protected:
  const char* ViewName() const override { return "OfferUI"; }
};

}  // namespace game
