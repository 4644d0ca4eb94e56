/*
 * Turns the catalogue's location records into a sorted list of clickable cards and loads the scene
 * a clicked card stands for. Show rebuilds the cards from the loader's records, each card's
 * listener carries its record into BuyItem, and BuyItem maps the record's id to a scene, asks the
 * scene loader for it and then closes the list. The cards live in itemUis between ShowStages and
 * ClearView, so ShowStages needs a ClearView before it or the cards pile up.
 */
#include "game/ui/stage_view.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "engine/content/instantiate.h"
#include "engine/content/template.h"
#include "engine/reflect/type_builder.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_system.h"
#include "game/equipment/loader_equipment.h"
#include "game/equipment/scene_loader.h"
#include "game/ui/stages_item_ui.h"

namespace game {

using namespace engine;

void StageView::Show() {
  if (GameObject* c = content.Get()) c->SetActive(true);
  // A show over a show builds the list afresh instead of adding a second set of cards.
  ClearView();
  ShowStages();
}

void StageView::Hide() {
  ClearView();
  if (GameObject* c = content.Get()) c->SetActive(false);
}

void StageView::ShowStages() {
  EquipmentSystem* eq = EquipmentSystem::Instance.Get();
  LoaderEquipment* loader = eq ? eq->loaderEquipment.Get() : nullptr;
  if (!loader) {
    Log::Error("StageView: no item loader; no stages to list");
    return;
  }
  std::vector<PassportPtr> locations;
  for (const auto& p : loader->eqRes)
    if (p && p->equipmentType == EquipmentType::Location) locations.push_back(p);
  std::stable_sort(locations.begin(), locations.end(),
                   [](const PassportPtr& a, const PassportPtr& b) { return a->eqSer.minLevel < b->eqSer.minLevel; });

  std::shared_ptr<Template> cardTemplate = stagesItemUI.Get();
  if (!cardTemplate) {
    if (!locations.empty()) Log::Error("StageView: no card template");
    return;
  }
  // The listener runs long after this call, so it keeps a Ref and looks the view up at each click;
  // a null result makes the click do nothing.
  Ref<StageView> self = this;
  for (const PassportPtr& record : locations) {
    GameObject* go = Instantiate(cardTemplate, stagesItemsContainer.Get());
    StagesItemUI* card = go ? go->GetComponent<StagesItemUI>() : nullptr;
    // Also reached when no object was made. Later records would use the same template, so the loop
    // stops at the first failure instead of logging once per record; cards already built stay.
    if (!card) {
      Log::Error("StageView: the card template has no StagesItemUI");
      if (go) Object::Destroy(go);
      return;
    }
    // Named after the record's title key, so a scripted tap can pick its card by path.
    go->SetName(record->title);
    card->Init(record);
    card->OnClick([self, record] {
      if (StageView* v = self.Get()) v->BuyItem(record);
    });
    itemUis.emplace_back(card);
  }
}

void StageView::ClearView() {
  for (const auto& card : itemUis)
    if (StagesItemUI* c = card.Get()) {
      // Out of the list at once; the object goes at the end of the frame.
      c->gameObject()->SetActive(false);
      Object::Destroy(c->gameObject());
    }
  itemUis.clear();
}

SceneNames StageView::SceneOf(std::string_view id) {
  int64_t stage = 0;
  const char* end = id.data() + id.size();
  const auto [ptr, ec] = std::from_chars(id.data(), end, stage);
  // The whole id has to be consumed: "3" passes, "3a" stops at the a and is refused, and so is "
  // 3", since from_chars does not skip spaces. "-1" does parse and is caught by the range check
  // below.
  if (id.empty() || ec != std::errc() || ptr != end) {
    Log::Error("StageView: stage id \"{}\" is not a number; Level1 is loaded", id);
    return SceneNames::Level1;
  }
  // No level number comes near the integer limits; such ids name no level.
  if (stage < 0 || stage > 1000) {
    Log::Warning("StageView: stage id \"{}\" names no level; Level1 is loaded", id);
    return SceneNames::Level1;
  }
  // Ids count from 0 and scene names from 1, so "1" looks for Level2. The scan covers values 0 up
  // to None, so an enumerator placed after None would not be found.
  const std::string name = fmt::format("Level{}", stage + 1);
  for (int i = 0; i <= static_cast<int>(SceneNames::None); ++i)
    if (ToString(static_cast<SceneNames>(i)) == name) return static_cast<SceneNames>(i);
  Log::Warning("StageView: stage id \"{}\" names no level; Level1 is loaded", id);
  return SceneNames::Level1;
}

void StageView::BuyItem(PassportPtr pass) {
  if (!pass) return;
  const SceneNames scene = SceneOf(pass->eqSer.id);
  if (SceneLoader* loader = SceneLoader::Instance.Get())
    loader->LoadLevel(scene, true);
  else
    Log::Error("StageView: no scene loader; {} is not loaded", ToString(scene));
  // Runs on both branches, so the list closes even when nothing could be loaded; a null record
  // returns earlier and leaves it open.
  Hide();
}

void StageView::Reflect(TypeBuilder<StageView>& t) {
  t.Field("content", &StageView::content)
      .Field("stagesItemUI", &StageView::stagesItemUI)
      .Field("stagesItemsContainer", &StageView::stagesItemsContainer);
}

}  // namespace game
