// Every engine component content may name, through the boot registration: a scene using each one
// loads with its fields and references, a written copy of it loads to the same objects, and its
// stored calls reach their targets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/content/content_api.h"
#include "engine/content/instantiate.h"
#include "engine/content/scene_asset.h"
#include "engine/content/scene_writer.h"
#include "engine/core/core.h"
#include "engine/input/input_action.h"
#include "engine/kits/ads/ads_provider.h"
#include "engine/kits/analytics/analytics_provider.h"
#include "engine/kits/vibration/vibration.h"
#include "engine/nav/nav.h"
#include "engine/process/process_state.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/lod_group.h"
#include "engine/ui/on_screen_button.h"
#include "engine/ui/on_screen_stick.h"
#include "engine/ui/ui.h"
#include "game/boot/game_types.h"

using namespace engine;

namespace {

// Target of the scene's stored calls.
struct CallProbe : Behaviour {
  // Counts instead of flagging, so a call delivered twice shows up as 2.
  int clicks = 0;
  // Keeps the stored arguments in the order they arrive, so a test can compare both which calls
  // came and how many.
  std::vector<std::string> marks;
  void Click() { ++clicks; }
  void Mark(std::string what) { marks.push_back(std::move(what)); }
  static void Reflect(TypeBuilder<CallProbe>& t) { t.Method("Click", &CallProbe::Click).Method("Mark", &CallProbe::Mark); }
};

// The object at "Root/Child/..." among a scene's roots.
GameObject* At(Scene scene, std::string_view path) {
  // With no slash, find gives npos and substr takes the whole path as the root name.
  // "Canvas/Tabs/Tab" splits into the root "Canvas" and "Tabs/Tab", which Transform::Find then
  // follows from there.
  const size_t slash = path.find('/');
  const std::string_view root = path.substr(0, slash);
  for (GameObject* go : scene.GetRootGameObjects()) {
    // The first root with the right name decides the result. If the rest of the path is not found
    // below it, the answer is null and later roots are not tried.
    if (go->name() != root) continue;
    if (slash == std::string_view::npos) return go;
    Transform* t = go->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
  }
  return nullptr;
}

// Null can mean either that the path leads nowhere or that the object lacks a T. T may be a base
// class of what is attached, as the comparisons through Renderer and Graphic pointers rely on
// related types.
template <class T>
T* Get(Scene scene, std::string_view path) {
  GameObject* go = At(scene, path);
  return go ? go->GetComponent<T>() : nullptr;
}

// One expected field value, read back through the component's accessor.
struct FieldCase {
  // Values of many types share one list, so only the outcome of the comparison and the printed
  // texts are kept.
  std::string field;
  bool equal;
  std::string actual, expected;
};

// Gathers comparisons first and reports them together in Expect, so one run lists every wrong
// field instead of stopping at the first.
class Fields {
 public:
  template <class A, class E>
  void Add(std::string field, const A& actual, const E& expected) {
    // Compared with plain ==, floats included, so a value must come back as the very same float.
    // Both sides are printed right away, and nothing here depends on the component living until
    // Expect.
    cases_.push_back({std::move(field), actual == expected, testing::PrintToString(actual), testing::PrintToString(expected)});
  }
  void Expect(const std::string& load) const {
    for (const FieldCase& c : cases_)
      EXPECT_TRUE(c.equal) << load << ": " << c.field << " is " << c.actual << ", expected " << c.expected;
  }

 private:
  std::vector<FieldCase> cases_;
};

// Checks every stored field of the Registry scene, and that references land on the objects of `scene`.
void ExpectRegistryScene(Scene scene, const std::string& load) {
  // Runs on the loaded scene and on its copy, with `load` telling the two apart in messages. A
  // failed ASSERT returns from this function only, before f.Expect, so the entries gathered up to
  // then are not printed.
  Fields f;
  // The probe and the camera are looked up in `scene` and serve below as expected reference
  // targets. A copy whose references still led to the original's objects would therefore fail.
  auto* probe = Get<CallProbe>(scene, "Probe");
  auto* camera = Get<Camera>(scene, "Camera");
  ASSERT_NE(probe, nullptr) << load;
  ASSERT_NE(camera, nullptr) << load;
  // No field is compared for this one; being on the camera object is the whole check.
  f.Add("AudioListener", Get<AudioListener>(scene, "Camera") != nullptr, true);
  f.Add("EventSystem.pixelDragThreshold", Get<EventSystem>(scene, "EventSystem")->pixelDragThreshold(), 25.0f);

  auto* canvas = Get<Canvas>(scene, "Canvas");
  ASSERT_NE(canvas, nullptr) << load;
  f.Add("Canvas.renderMode", canvas->renderMode(), RenderMode::ScreenSpaceOverlay);
  f.Add("Canvas.sortingOrder", canvas->sortingOrder(), 7);
  f.Add("Canvas.overrideSorting", canvas->overrideSorting(), true);
  f.Add("Canvas.worldCamera", canvas->worldCamera(), camera);
  f.Add("Canvas.planeDistance", canvas->planeDistance(), 42.0f);
  auto* scaler = Get<CanvasScaler>(scene, "Canvas");
  f.Add("CanvasScaler.uiScaleMode", scaler->uiScaleMode(), CanvasScaler::ScaleMode::ScaleWithScreenSize);
  f.Add("CanvasScaler.scaleFactor", scaler->scaleFactor(), 1.5f);
  f.Add("CanvasScaler.referenceResolution", scaler->referenceResolution(), Vector2(720, 1280));
  f.Add("CanvasScaler.screenMatchMode", scaler->screenMatchMode(), CanvasScaler::ScreenMatchMode::Expand);
  f.Add("CanvasScaler.matchWidthOrHeight", scaler->matchWidthOrHeight(), 0.5f);
  f.Add("CanvasScaler.referenceDpi", scaler->referenceDpi(), 160.0f);
  auto* group = Get<CanvasGroup>(scene, "Canvas");
  f.Add("CanvasGroup.alpha", group->alpha(), 0.75f);
  f.Add("CanvasGroup.ignoreParentGroups", group->ignoreParentGroups(), true);

  auto* buttonRect = Get<RectTransform>(scene, "Canvas/PlayButton");
  f.Add("RectTransform.anchorMin", buttonRect->anchorMin(), Vector2(0, 0));
  f.Add("RectTransform.anchorMax", buttonRect->anchorMax(), Vector2(0, 0));
  f.Add("RectTransform.pivot", buttonRect->pivot(), Vector2(0, 0));
  f.Add("RectTransform.anchoredPosition", buttonRect->anchoredPosition(), Vector2(100, 200));
  f.Add("RectTransform.sizeDelta", buttonRect->sizeDelta(), Vector2(300, 120));
  auto* previewRect = Get<RectTransform>(scene, "Canvas/Preview");
  f.Add("RectTransform.anchorMin (Preview)", previewRect->anchorMin(), Vector2(0.1f, 0.2f));
  f.Add("RectTransform.pivot (Preview)", previewRect->pivot(), Vector2(1, 1));

  auto* image = Get<Image>(scene, "Canvas/PlayButton");
  ASSERT_NE(image->sprite(), nullptr) << load << ": the sprite loads by path";
  // The sprite is identified by its rect within the texture, as the test has no sprite pointer of
  // its own to compare with.
  f.Add("Image.sprite", image->sprite()->rect, Rect(64, 0, 64, 64));
  f.Add("Image.color", image->color(), Color(0.2f, 0.4f, 0.6f, 0.8f));
  f.Add("Image.type", image->type(), Image::Type::Filled);
  f.Add("Image.fillMethod", image->fillMethod(), Image::FillMethod::Horizontal);
  f.Add("Image.fillAmount", image->fillAmount(), 0.25f);
  f.Add("Image.fillClockwise", image->fillClockwise(), false);
  f.Add("Image.fillOrigin", image->fillOrigin(), 2);
  f.Add("Image.preserveAspect", image->preserveAspect(), true);
  auto* button = Get<Button>(scene, "Canvas/PlayButton");
  f.Add("Button.targetGraphic", button->targetGraphic(), static_cast<Graphic*>(image));
  f.Add("Button.onClick calls", button->onClick.calls.size(), size_t{1});
  // A stored call targets the game object carrying the probe, not the CallProbe component, so that
  // is what is compared. at(0) throws on an empty list instead of reading past its end.
  f.Add("Button.onClick target", button->onClick.calls.at(0).target.Get(), static_cast<Object*>(probe->gameObject()));
  f.Add("Button.onClick method", button->onClick.calls.at(0).method, std::string("Click"));
  auto* element = Get<LayoutElement>(scene, "Canvas/PlayButton");
  f.Add("LayoutElement.ignoreLayout", element->ignoreLayout(), true);
  f.Add("LayoutElement.minWidth", element->minWidth(), 10.0f);
  f.Add("LayoutElement.preferredWidth", element->preferredWidth(), 20.0f);
  f.Add("LayoutElement.flexibleWidth", element->flexibleWidth(), 1.0f);
  f.Add("LayoutElement.minHeight", element->minHeight(), 30.0f);
  f.Add("LayoutElement.preferredHeight", element->preferredHeight(), 40.0f);
  f.Add("LayoutElement.flexibleHeight", element->flexibleHeight(), 2.0f);
  f.Add("LayoutElement.layoutPriority", element->layoutPriority(), 5);

  auto* raw = Get<RawImage>(scene, "Canvas/Preview");
  f.Add("RawImage.texture", raw->texture(), std::string("Sprites/Atlas"));
  f.Add("RawImage.uvRect", raw->uvRect(), Rect(0.25f, 0.5f, 0.5f, 0.25f));
  f.Add("RawImage.raycastTarget", raw->raycastTarget(), false);
  auto* text = Get<Text>(scene, "Canvas/Label");
  f.Add("Text.text", text->text(), std::string("Score"));
  f.Add("Text.fontSize", text->fontSize(), 28);
  f.Add("Text.font", text->font(), std::string("Fonts/Main"));
  f.Add("Text.fontStyle", text->fontStyle(), FontStyle::Bold);
  f.Add("Text.alignment", text->alignment(), TextAnchor::MiddleCenter);
  f.Add("Text.lineSpacing", text->lineSpacing(), 1.25f);
  auto* rich = Get<RichText>(scene, "Canvas/Rich");
  // Compares the parsed text, which is what is left for display, and not the source string.
  f.Add("RichText.parsed", rich->GetParsedText(), std::string("Gold x2"));
  f.Add("RichText.fontSize", rich->fontSize(), 30.0f);
  f.Add("RichText.font", rich->font(), std::string("Fonts/Title"));
  f.Add("RichText.alignment", rich->alignment(), TextAnchor::LowerRight);
  f.Add("RichText.lineSpacing", rich->lineSpacing(), 1.5f);
  f.Add("RichText.richText", rich->richText(), true);

  auto* tabs = Get<ToggleGroup>(scene, "Canvas/Tabs");
  auto* toggle = Get<Toggle>(scene, "Canvas/Tabs/Tab");
  f.Add("ToggleGroup.allowSwitchOff", tabs->allowSwitchOff(), true);
  f.Add("Toggle.isOn", toggle->isOn(), true);
  f.Add("Toggle.interactable", toggle->interactable(), false);
  // The cast gives both sides the type Graphic*, which is what the toggle holds.
  f.Add("Toggle.graphic", toggle->graphic(), static_cast<Graphic*>(Get<Image>(scene, "Canvas/Tabs/Tab/Checkmark")));
  f.Add("Toggle.group", toggle->group(), tabs);
  // Checks the link from the other side: the toggle naming its group is not enough, the group must
  // list the toggle too.
  f.Add("ToggleGroup joined by the toggle", tabs->ActiveToggles(), std::vector<Toggle*>{toggle});

  auto* slider = Get<Slider>(scene, "Canvas/Volume");
  auto* fill = Get<RectTransform>(scene, "Canvas/Volume/Fill");
  f.Add("Slider.minValue", slider->minValue(), 10.0f);
  f.Add("Slider.maxValue", slider->maxValue(), 20.0f);
  f.Add("Slider.wholeNumbers", slider->wholeNumbers(), true);
  f.Add("Slider.value", slider->value(), 15.0f);
  f.Add("Slider.direction", slider->direction(), Slider::Direction::BottomToTop);
  f.Add("Slider.fillRect", slider->fillRect(), fill);
  f.Add("Slider.handleRect", slider->handleRect(), Get<RectTransform>(scene, "Canvas/Volume/Handle"));
  // Derived, not stored: (15 - 10) / (20 - 10) = 0.5 of the range. It lands on the y anchor
  // because the slider runs from bottom to top.
  f.Add("Slider fill placed for the value", fill->anchorMax().y, 0.5f);

  auto* scroll = Get<ScrollRect>(scene, "Canvas/List");
  f.Add("ScrollRect.content", scroll->content(), Get<RectTransform>(scene, "Canvas/List/Viewport/Content"));
  f.Add("ScrollRect.viewport", scroll->viewport(), Get<RectTransform>(scene, "Canvas/List/Viewport"));
  f.Add("ScrollRect.horizontal", scroll->horizontal(), false);
  f.Add("ScrollRect.movementType", scroll->movementType(), ScrollRect::MovementType::Unrestricted);
  auto* column = Get<VerticalLayoutGroup>(scene, "Canvas/List/Viewport/Content");
  // The four sides go into one vector as left, right, top, bottom. The expected 1, 2, 3, 4 all
  // differ, so two swapped sides would show.
  f.Add("VerticalLayoutGroup.padding", std::vector<int>{column->padding().left, column->padding().right, column->padding().top,
                                                        column->padding().bottom},
        std::vector<int>{1, 2, 3, 4});
  f.Add("VerticalLayoutGroup.childAlignment", column->childAlignment(), TextAnchor::LowerCenter);
  f.Add("VerticalLayoutGroup.spacing", column->spacing(), 6.0f);
  f.Add("VerticalLayoutGroup.childControlWidth", column->childControlWidth(), false);
  f.Add("VerticalLayoutGroup.childControlHeight", column->childControlHeight(), false);
  f.Add("VerticalLayoutGroup.childForceExpandWidth", column->childForceExpandWidth(), false);
  f.Add("VerticalLayoutGroup.childForceExpandHeight", column->childForceExpandHeight(), false);
  auto* fitter = Get<ContentSizeFitter>(scene, "Canvas/List/Viewport/Content");
  f.Add("ContentSizeFitter.horizontalFit", fitter->horizontalFit(), ContentSizeFitter::FitMode::MinSize);
  f.Add("ContentSizeFitter.verticalFit", fitter->verticalFit(), ContentSizeFitter::FitMode::PreferredSize);
  auto* row = Get<HorizontalLayoutGroup>(scene, "Canvas/Row");
  f.Add("HorizontalLayoutGroup.padding.left", row->padding().left, 5);
  f.Add("HorizontalLayoutGroup.childAlignment", row->childAlignment(), TextAnchor::MiddleRight);
  f.Add("HorizontalLayoutGroup.spacing", row->spacing(), 8.0f);
  f.Add("HorizontalLayoutGroup.childControlWidth", row->childControlWidth(), false);
  f.Add("HorizontalLayoutGroup.childForceExpandHeight", row->childForceExpandHeight(), false);
  auto* grid = Get<GridLayoutGroup>(scene, "Canvas/Grid");
  f.Add("GridLayoutGroup.padding.top", grid->padding().top, 9);
  f.Add("GridLayoutGroup.cellSize", grid->cellSize(), Vector2(64, 32));
  f.Add("GridLayoutGroup.spacing", grid->spacing(), Vector2(4, 2));
  f.Add("GridLayoutGroup.startCorner", grid->startCorner(), GridLayoutGroup::Corner::LowerRight);
  f.Add("GridLayoutGroup.startAxis", grid->startAxis(), GridLayoutGroup::StartAxis::Vertical);
  f.Add("GridLayoutGroup.constraint", grid->constraint(), GridLayoutGroup::Constraint::FixedRowCount);
  f.Add("GridLayoutGroup.constraintCount", grid->constraintCount(), 3);

  auto* stick = Get<OnScreenStick>(scene, "Canvas/Stick");
  f.Add("OnScreenStick.controlPath", stick->controlPath(), std::string("<OnScreen>/move"));
  f.Add("OnScreenStick.movementRange", stick->movementRange(), 80.0f);
  f.Add("OnScreenButton.controlPath", Get<OnScreenButton>(scene, "Canvas/Fire")->controlPath(), std::string("<OnScreen>/fire"));
  auto* trigger = Get<EventTrigger>(scene, "Canvas/Pad");
  // Asserted before the two entries are indexed, since operator[] does not check its range.
  ASSERT_EQ(trigger->triggers.size(), 2u) << load;
  f.Add("EventTrigger.triggers[0].eventID", trigger->triggers[0].eventID, EventTriggerType::PointerDown);
  f.Add("EventTrigger.triggers[0].callback target", trigger->triggers[0].callback.calls.at(0).target.Get(),
        static_cast<Object*>(probe->gameObject()));
  f.Add("EventTrigger.triggers[1].eventID", trigger->triggers[1].eventID, EventTriggerType::EndDrag);
  // A trigger without calls must keep its place in the list and not be dropped as empty.
  f.Add("EventTrigger.triggers[1].callback", trigger->triggers[1].callback.calls.size(), size_t{0});

  GameObject* speakerObject = At(scene, "Speaker");
  f.Add("Speaker.tag", speakerObject->tag(), std::string("Player"));
  f.Add("Speaker.layer", speakerObject->layer(), 5);
  auto* speaker = speakerObject->GetComponent<AudioSource>();
  ASSERT_NE(speaker->clip(), nullptr) << load;
  // Clip and mixer group are compared by name, after the null checks that make the calls possible.
  f.Add("AudioSource.clip", speaker->clip()->name(), std::string("Click"));
  ASSERT_NE(speaker->outputAudioMixerGroup(), nullptr) << load;
  f.Add("AudioSource.outputAudioMixerGroup", speaker->outputAudioMixerGroup()->name(), std::string("Music"));
  f.Add("AudioSource.volume", speaker->volume(), 0.5f);
  f.Add("AudioSource.pitch", speaker->pitch(), 1.5f);
  f.Add("AudioSource.mute", speaker->mute(), true);
  f.Add("AudioSource.loop", speaker->loop(), true);
  f.Add("AudioSource.playOnAwake", speaker->playOnAwake(), false);
  f.Add("AudioSource.priority", speaker->priority(), 64);
  f.Add("AudioSource.spatialBlend", speaker->spatialBlend(), 0.75f);
  f.Add("AudioSource.ignoreListenerPause", speaker->ignoreListenerPause(), true);

  GameObject* walkerObject = At(scene, "Walker");
  // Walker is stored inactive, so this also relies on the scene's root list and GetComponent
  // reaching inactive objects.
  f.Add("Walker.active", walkerObject->activeSelf(), false);
  auto* walker = walkerObject->GetComponent<NavMeshAgent>();
  f.Add("NavMeshAgent.speed", walker->speed(), 5.5f);
  f.Add("NavMeshAgent.angularSpeed", walker->angularSpeed(), 240.0f);
  f.Add("NavMeshAgent.acceleration", walker->acceleration(), 12.0f);
  f.Add("NavMeshAgent.stoppingDistance", walker->stoppingDistance(), 0.5f);
  f.Add("NavMeshAgent.autoBraking", walker->autoBraking(), false);
  f.Add("NavMeshAgent.radius", walker->radius(), 0.4f);
  f.Add("NavMeshAgent.height", walker->height(), 1.8f);
  f.Add("NavMeshAgent.baseOffset", walker->baseOffset(), 0.1f);
  f.Add("NavMeshAgent.areaMask", walker->areaMask(), 5);

  GameObject* linesObject = At(scene, "Lines");
  f.Add("Lines.position", linesObject->transform()->localPosition(), Vector3(1, 2, 3));
  f.Add("Lines.scale", linesObject->transform()->localScale(), Vector3(2, 2, 2));
  // Compared by angle with a small tolerance, because building a quaternion from Euler angles
  // rounds, and q and -q are the same rotation. The entry is a bool, so a failure prints no angle.
  f.Add("Lines.rotation", Quaternion::Angle(linesObject->transform()->localRotation(), Quaternion::Euler(0, 90, 0)) < 0.01f, true);
  auto* line = linesObject->GetComponent<LineRenderer>();
  f.Add("LineRenderer.positions", line->GetPositions(), std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}, {4, 5, 6}});
  f.Add("LineRenderer.useWorldSpace", line->useWorldSpace(), false);
  f.Add("LineRenderer.loop", line->loop(), true);
  f.Add("LineRenderer.startWidth", line->startWidth(), 0.5f);
  f.Add("LineRenderer.endWidth", line->endWidth(), 0.125f);
  f.Add("LineRenderer.widthMultiplier", line->widthMultiplier(), 2.0f);
  f.Add("LineRenderer.startColor", line->startColor(), Color(1, 0, 0, 1));
  f.Add("LineRenderer.endColor", line->endColor(), Color(0, 0, 1, 0.5f));
  f.Add("LineRenderer.sortingOrder", line->sortingOrder(), 3);
  f.Add("LineRenderer.receiveShadows", line->receiveShadows(), false);
  ASSERT_NE(line->sharedMaterial(), nullptr) << load << ": the material loads by path";
  // The material is recognised by its content, here its colour and render queue, which also shows
  // that the asset was read and not just created.
  f.Add("LineRenderer.material", line->sharedMaterial()->color, Color(1, 0.5f, 0, 1));
  f.Add("LineRenderer.material renderQueue", line->sharedMaterial()->renderQueue, 3000);

  auto* lodGroup = Get<LODGroup>(scene, "Tree");
  const std::vector<LOD> lods = lodGroup->GetLODs();
  ASSERT_EQ(lods.size(), 2u) << load;
  // Held as Renderer*, the type the levels refer to, so the vectors below have the same element
  // type.
  Renderer* lod0 = Get<MeshRenderer>(scene, "Tree/LOD0");
  Renderer* lod1 = Get<MeshRenderer>(scene, "Tree/LOD1");
  f.Add("LOD[0].screenRelativeTransitionHeight", lods[0].screenRelativeTransitionHeight, 0.6f);
  f.Add("LOD[0].fadeTransitionWidth", lods[0].fadeTransitionWidth, 0.1f);
  f.Add("LOD[0].renderers", std::vector<Renderer*>{lods[0].renderers.at(0).Get()}, std::vector<Renderer*>{lod0});
  f.Add("LOD[1].screenRelativeTransitionHeight", lods[1].screenRelativeTransitionHeight, 0.2f);
  f.Add("LOD[1].fadeTransitionWidth", lods[1].fadeTransitionWidth, 0.05f);
  ASSERT_EQ(lods[1].renderers.size(), 2u) << load;
  // The first slot is an empty reference. It must stay, with lod1 at index 1: dropping it would
  // make the size 1 and fail the assert above.
  f.Add("LOD[1].renderers", std::vector<Renderer*>{lods[1].renderers[0].Get(), lods[1].renderers[1].Get()},
        std::vector<Renderer*>{nullptr, lod1});
  f.Add("LODGroup.localReferencePoint", lodGroup->localReferencePoint(), Vector3(0, 1, 0));
  f.Add("LODGroup.size", lodGroup->size(), 4.0f);
  // The level still refers to this renderer while it is disabled; the two are stored
  // independently.
  f.Add("LOD1 renderer enabled", lod1->enabledSelf(), false);
  f.Expect(load);
}

class RegistryScene : public testing::Test {
 protected:
  // The reset comes first so that it cannot wipe what the next lines set. Registration has to be
  // finished before a test loads the scene, because the scene names its components by registered
  // name. CallProbe belongs to this test, so it is added by hand after the game's own types.
  void SetUp() override {
    ResetProcessState();
    Content::SetRoot(SANDBOX_CONTENT_DIR);
    game::RegisterGameTypes();
    TypeRegistry::Register<CallProbe>("CallProbe");
  }
  // The fixture's world is a member, so it is still alive here and is destroyed only after this
  // reset.
  void TearDown() override { ResetProcessState(); }

  // The test scene through the real scene path (it lives beside the other test content).
  static Scene LoadRegistry() { return SceneManager::LoadScene("../Tests/Registry/Registry"); }

  // Builds a written scene document into a scene of its own, as a scene load does.
  static Scene BuildCopy(const std::string& text) {
    // Text that does not parse gives a null asset and so an invalid scene, which the caller's
    // IsValid assert reports.
    std::shared_ptr<SceneAsset> asset = SceneAsset::Parse(text, "written Registry");
    if (!asset) return {};
    // A scene of its own lets the original and the copy live side by side in one world, which the
    // comparison and the click counts need.
    Scene copy = World::Current().CreateScene("Copy");
    // Two steps in fixed order: the whole tree is built first, with no parent so its top objects
    // become roots, and then those roots are activated. Activation needs the list that building
    // returns.
    std::vector<GameObject*> roots = detail::BuildTree(asset->tree(), nullptr, copy);
    detail::ActivateRoots(asset->tree(), roots);
    return copy;
  }

  // Constructed with the fixture, before SetUp runs, so a current world exists for every load and
  // for World::Current in BuildCopy.
  World world;
};

TEST_F(RegistryScene, LoadsEveryComponentWithItsFieldsAndReferences) {
  // Starts before the load, so that messages logged while loading are counted.
  LogCapture cap;
  Scene scene = LoadRegistry();
  ASSERT_TRUE(scene.IsValid());
  ExpectRegistryScene(scene, "loaded");
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 0) << "no unknown type or field in the scene";
}

TEST_F(RegistryScene, WrittenCopyLoadsToTheSameObjects) {
  Scene scene = LoadRegistry();
  ASSERT_TRUE(scene.IsValid());
  // Starts after the first load, so the counts cover only writing the scene and building and
  // rewriting the copy.
  LogCapture cap;
  const Json written = SceneWriter::Write(scene);
  // Goes through real text and not the Json value, so the copy also depends on how numbers and
  // strings are printed and read back.
  Scene copy = BuildCopy(written.dump(2));
  ASSERT_TRUE(copy.IsValid());
  ExpectRegistryScene(copy, "copy");
  // Every stored field of every registered type, and every reference by the object it names.
  EXPECT_EQ(SceneWriter::Write(copy)["objects"], written["objects"]);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 0);

  // The copy's calls reach the copy's objects.
  Get<Button>(copy, "Canvas/PlayButton")->Press();
  EXPECT_EQ(Get<CallProbe>(copy, "Probe")->clicks, 1);
  EXPECT_EQ(Get<CallProbe>(scene, "Probe")->clicks, 0);
}

TEST_F(RegistryScene, StoredCallsRunOnTheirTargets) {
  Scene scene = LoadRegistry();
  ASSERT_TRUE(scene.IsValid());
  auto* probe = Get<CallProbe>(scene, "Probe");
  // The rows run in order on the same widgets. The toggle starts on, so turning it off is a
  // change. The slider goes from 15 to 12, and the second SetValue(12) changes nothing, so it must
  // stay silent.
  const struct {
    const char* what;
    std::function<void()> act;
    // The full list expected from this one step; an empty list means that no call may arrive.
    std::vector<std::string> marks;
  } cases[] = {
      {"toggle turned off", [&] { Get<Toggle>(scene, "Canvas/Tabs/Tab")->SetIsOn(false); }, {"toggle"}},
      {"toggle set without notice", [&] { Get<Toggle>(scene, "Canvas/Tabs/Tab")->SetIsOnWithoutNotify(true); }, {}},
      {"slider moved", [&] { Get<Slider>(scene, "Canvas/Volume")->SetValue(12); }, {"slider"}},
      {"slider set to its value", [&] { Get<Slider>(scene, "Canvas/Volume")->SetValue(12); }, {}},
      {"pad pressed",
       [&] {
         PointerEventData e;
         Get<EventTrigger>(scene, "Canvas/Pad")->OnPointerDown(e);
       },
       {"down"}},
  };
  for (const auto& c : cases) {
    // Cleared each round, so earlier marks do not count, while the state of the widgets carries
    // over.
    probe->marks.clear();
    c.act();
    EXPECT_EQ(probe->marks, c.marks) << c.what;
  }

  // A click through the event system: the button's rect on the full-screen canvas, after a frame of layout.
  world.RunFrame(1.0f / 60.0f);
  Vector3 corners[4];
  Get<RectTransform>(scene, "Canvas/PlayButton")->GetWorldCorners(corners);
  // Corners 0 and 2 are diagonal, so their average is the centre. In the canvas's own units the
  // button spans 100 to 400 by 200 to 320, with centre (250, 260). The canvas scaler changes that
  // on screen, so the point is computed and not written out.
  const Vector2 centre((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
  EventSystem* events = EventSystem::current();
  ASSERT_NE(events, nullptr);
  // A click takes two steps: the press, then the release at the same point with the same pointer
  // id. With no movement between them it cannot pass the drag threshold of 25.
  events->ProcessPointer(-1, centre, true, false);
  events->ProcessPointer(-1, centre, false, true);
  EXPECT_EQ(probe->clicks, 1);
}

TEST_F(RegistryScene, ReferenceLeavingTheWrittenObjectsIsWrittenAsNone) {
  Scene scene = LoadRegistry();
  ASSERT_TRUE(scene.IsValid());
  LogCapture cap;
  // Writes only the tree under Canvas. The camera is a root of its own, so the canvas's
  // worldCamera has no object in this document to name.
  const Json written = SceneWriter::Write("Canvas only", {At(scene, "Canvas")});
  const Json& canvas = written["objects"][0]["components"][1];
  // The index depends on the order of the components, so the type is confirmed before the fields
  // are read.
  ASSERT_EQ(canvas["type"], "Canvas");
  EXPECT_TRUE(canvas["fields"]["worldCamera"].is_null());
  // Filtered by name, because other references under the canvas leave the written objects too: the
  // button's and the pad's calls target Probe.
  EXPECT_EQ(cap.Count(LogLevel::Warning, "a reference to Camera leaves the written objects"), 1);
}

TEST_F(RegistryScene, StoredLevelsOutOfOrderAreDropped) {
  LogCapture cap;
  // Heights have to fall from level to level, as 0.6 then 0.2 do in the Registry scene. Here 0.2
  // comes before 0.6, so level 1 is the one at fault.
  auto tmpl = Template::Parse(R"({ "name": "Tree", "components": [ { "type": "LODGroup", "fields": { "lods": [
      { "screenRelativeTransitionHeight": 0.2 }, { "screenRelativeTransitionHeight": 0.6 } ] } } ] })",
                              "levels out of order");
  ASSERT_NE(tmpl, nullptr);
  GameObject* tree = Instantiate(tmpl);
  // One bad level discards the whole list; level 0 is not kept on its own. The component itself is
  // still created.
  EXPECT_EQ(tree->GetComponent<LODGroup>()->lodCount(), 0);
  EXPECT_EQ(cap.Count(LogLevel::Error, "level 1 rejected"), 1);
}

TEST(BootRegistration, NamesTheKitsAndTheInputActions) {
  // Stands outside the fixture, so it does the same preparation in the same order itself. It
  // builds no scene and needs no world.
  ResetProcessState();
  Content::SetRoot(SANDBOX_CONTENT_DIR);
  game::RegisterGameTypes();
  // A null here would mean that the boot registration did not include the enum.
  EXPECT_NE(EnumOf<AdUnit>(), nullptr);
  EXPECT_NE(EnumOf<DependencyStatus>(), nullptr);
  EXPECT_NE(EnumOf<VibrationKind>(), nullptr);
  EXPECT_NE(EnumOf<InputActionType>(), nullptr);
  // Loaded through Resources with a path that, unlike the scene's, does not begin with "..".
  auto actions = Resources::Load<InputActionSet>("Tests/Registry/Controls");
  ASSERT_NE(actions, nullptr);
  // Looks up the action by a path of two parts, which shows that the set was read with its content
  // and not just found.
  EXPECT_NE(actions->FindAction("Player/Fire"), nullptr);
  // Ends with the same reset as the fixture's TearDown, so the root and registrations made here do
  // not carry over to other tests.
  ResetProcessState();
}

}  // namespace
