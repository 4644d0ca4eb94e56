// Texts on screen follow the string table: before and after the load, targets and disabling.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/l10n/l10n.h"
#include "engine/routine/worker_pool.h"
#include "engine/ui/text.h"
#include "game/boot/game_state.h"
#include "game/services/easy_localizer.h"
#include "game/services/localization_manager.h"

using namespace engine;
using namespace game;
using EasyLocalizerSpace::EasyLocalizer;
using EasyLocalizerSpace::EasyText;

namespace {

// Every test gets its own World, built as a member before SetUp creates objects. The content root
// is set before the manager exists, so Load reads the sandbox string tables.
struct Labels : ::testing::Test {
  World world;
  LocalizationManager* manager = nullptr;
  void SetUp() override {
    ResetGameState();
    LocalizationSettings::SetContentRoot(SANDBOX_CONTENT_DIR);
    manager = GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
  }
  // A label object with the given text components and the key "Close".
  EasyLocalizer* Label(bool plain, bool rich, bool active = true) {
    // The object starts inactive so that its text components and key are in place before SetActive
    // enables the localizer, which looks for them then.
    GameObject* go = GameObject::Create("Label", nullptr, false);
    if (plain) go->AddComponent<engine::Text>()->SetText("plain");
    if (rich) go->AddComponent<RichText>()->SetText("rich");
    auto* l = go->AddComponent<EasyLocalizer>();
    l->localizedTexts.push_back(EasyText{Language::English, "Close"});
    go->SetActive(active);
    return l;
  }
  // Waiting for the worker pool after each frame lets background loading finish, so the coroutine
  // can pick up the result on a later frame. The loop gives up after 100 frames.
  void Load(Languages language) {
    manager->StartCoroutine(LocalizationManager::SetLocale(language));
    for (int i = 0; i < 100 && !manager->isLocalizerLoaded; ++i) {
      world.RunFrame(1.0f / 60.0f);
      WorkerPool::Shared().WaitIdle();
    }
    ASSERT_TRUE(manager->isLocalizerLoaded);
  }
};

}  // namespace

TEST_F(Labels, FollowTheTableBeforeAndAfterItLoads) {
  EasyLocalizer* early = Label(true, false);
  EasyLocalizer* both = Label(true, true);
  EasyLocalizer* richOnly = Label(false, true);
  EasyLocalizer* disabled = Label(true, false);
  // This label was active when made, so it shows that disabling stops later updates, not just the
  // first one.
  disabled->SetEnabled(false);
  EXPECT_EQ(early->GetComponent<engine::Text>()->text(), "plain") << "kept until the table is there";

  Load(Languages::Russian);
  // The expected text comes from the manager, so the test holds no translation. The check below
  // keeps an empty string from counting as a match.
  std::string close = manager->GetLocalizedValue("Close");
  ASSERT_FALSE(close.empty());
  EXPECT_EQ(early->GetComponent<engine::Text>()->text(), close);
  EXPECT_EQ(both->GetComponent<engine::Text>()->text(), close);
  EXPECT_EQ(both->GetComponent<RichText>()->text(), "rich") << "only the plain text is updated";
  EXPECT_EQ(richOnly->GetComponent<RichText>()->text(), close);
  EXPECT_EQ(disabled->GetComponent<engine::Text>()->text(), "plain") << "a disabled label is not updated";

  // No frame runs before the next check, so the text must be set during activation itself.
  EasyLocalizer* late = Label(true, false);
  EXPECT_EQ(late->GetComponent<engine::Text>()->text(), close) << "enabled after the load: shown at once";
}

TEST_F(Labels, ARichTargetFromContentIsReplacedByTheObjectsOwn) {
  GameObject* elsewhere = GameObject::Create("Elsewhere");
  auto* foreign = elsewhere->AddComponent<RichText>();
  foreign->SetText("foreign");
  GameObject* go = GameObject::Create("Label", nullptr, false);
  auto* l = go->AddComponent<EasyLocalizer>();
  // Set while the object is inactive, so activation has a foreign target to replace. Without that,
  // the load would write over the other object's text.
  l->tmpText = foreign;
  l->localizedTexts.push_back(EasyText{Language::English, "Close"});
  go->SetActive(true);
  EXPECT_EQ(l->tmpText.Get(), nullptr) << "the object has no rich text of its own";
  Load(Languages::English);
  EXPECT_EQ(foreign->text(), "foreign");
}
