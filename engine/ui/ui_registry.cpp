/*
 * Ties the UI components to the reflection registry, so that stored content can name their types,
 * fields and enum values. The Reflect members bind names to data members, and Base links a class
 * to the list of its parent. RegisterUiTypes runs the whole registration once: content and render
 * types, then enums, small records and finally the components. The strings are the stored form, so
 * changing one cuts off content written with the old name, while a C++ member can be renamed
 * freely as long as its string stays.
 */
#include "engine/ui/ui_registry.h"

#include <mutex>

#include "engine/content/content_event.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/render_registry.h"
#include "engine/ui/ui.h"
#include "engine/ui/on_screen_button.h"
#include "engine/ui/on_screen_stick.h"

namespace engine {

// Fields are stored under the names of their accessors. A UI object keeps its plain transform and
// stores its box as a "RectTransform" component; an image's sprite is an asset path
// ("@Sprites/Icons/IconStar") taken on Awake. Click, value-change and trigger calls are content
// events: {"calls": [{"target": {"ref": id}, "method": "Name", ...}]}.

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  // Reflect is a static member, so it may name members that outside code cannot reach. Binding the
  // data member itself means that no setter is named here; work a setter does beyond storing the
  // value has to happen elsewhere after loading.
  t.Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("pivot", &RectTransform::pivot_)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_)
      .Field("sizeDelta", &RectTransform::sizeDelta_);
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  // This scaleFactor and the one on CanvasScaler are two separate stored values. Which path sizes
  // a root canvas is decided in UiModule::UpdateCanvases: an enabled scaler gets Apply, and a
  // canvas without one gets UpdateRootRect.
  t.Field("renderMode", &Canvas::renderMode_)
      .Field("sortingOrder", &Canvas::sortingOrder_)
      .Field("overrideSorting", &Canvas::overrideSorting_)
      .Field("scaleFactor", &Canvas::scaleFactor_)
      .Field("worldCamera", &Canvas::worldCamera_)
      .Field("planeDistance", &Canvas::planeDistance_);
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
  // Three names are longer than the members behind them: mode_ is stored as "uiScaleMode",
  // matchMode_ as "screenMatchMode" and match_ as "matchWidthOrHeight". Search for the string, not
  // the member, when tracing a value from content.
  t.Field("uiScaleMode", &CanvasScaler::mode_)
      .Field("scaleFactor", &CanvasScaler::scaleFactor_)
      .Field("referenceResolution", &CanvasScaler::referenceResolution_)
      .Field("screenMatchMode", &CanvasScaler::matchMode_)
      .Field("matchWidthOrHeight", &CanvasScaler::match_)
      .Field("referenceDpi", &CanvasScaler::referenceDpi_);
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
  t.Field("alpha", &CanvasGroup::alpha_)
      .Field("interactable", &CanvasGroup::interactable_)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  // Image, RawImage, Text and RichText all name Graphic as their base, so a field added here
  // becomes part of each of them and must not reuse a name from their own lists.
  t.Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
}

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Base<Graphic>()
      .Field("sprite", &Image::spriteAsset_)
      .Field("type", &Image::type_)
      .Field("fillMethod", &Image::fillMethod_)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("fillClockwise", &Image::fillClockwise_)
      .Field("fillOrigin", &Image::fillOrigin_)
      .Field("preserveAspect", &Image::preserveAspect_);
}

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
  t.Base<Graphic>().Field("texture", &RawImage::texture_).Field("uvRect", &RawImage::uvRect_);
}

void Text::Reflect(TypeBuilder<Text>& t) {
  // fontStyle is stored here but not for RichText, which takes bold and italic from its tags
  // instead.
  t.Base<Graphic>()
      .Field("text", &Text::text_)
      .Field("fontSize", &Text::fontSize_)
      .Field("font", &Text::font_)
      .Field("fontStyle", &Text::fontStyle_)
      .Field("alignment", &Text::alignment_)
      .Field("lineSpacing", &Text::lineSpacing_);
}

void RichText::Reflect(TypeBuilder<RichText>& t) {
  // The parse cache is left out because it can be rebuilt from the text, the size and the
  // graphic's colour. Its parsedValid_ flag starts false, so a newly made label does not pass off
  // an empty cache as a finished parse.
  t.Base<Graphic>()
      .Field("text", &RichText::text_)
      .Field("fontSize", &RichText::fontSize_)
      .Field("font", &RichText::font_)
      .Field("alignment", &RichText::alignment_)
      .Field("lineSpacing", &RichText::lineSpacing_)
      .Field("richText", &RichText::richText_);
}

// Adds no field of its own. Naming the base gives a click event the same stored calls as a plain
// ContentEvent.
void ButtonClickedEvent::Reflect(TypeBuilder<ButtonClickedEvent>& t) { t.Base<ContentEvent>(); }

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
  // Button, Toggle and Slider share these two fields through Base<Selectable>. ScrollRect does not
  // name that base, so neither field belongs to its stored form.
  t.Field("interactable", &Selectable::interactable_).Field("targetGraphic", &Selectable::targetGraphic_);
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
  // Binding isOn_ directly tells neither the graphic nor the group about the stored state.
  // Toggle::Awake catches up: it sets the graphic's enabled flag, registers with the group and, if
  // the toggle is on, turns the others off without raising events.
  t.Base<Selectable>()
      .Field("isOn", &Toggle::isOn_)
      .Field("graphic", &Toggle::graphic_)
      .Field("group", &Toggle::group_)
      .Field("onValueChanged", &Toggle::onValueChanged);
}

// The toggles_ list is not stored, since it fills at run time as toggles register in Awake or
// SetGroup. Content links the two from the toggle's side only, through its "group" field.
void ToggleGroup::Reflect(TypeBuilder<ToggleGroup>& t) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff_); }

void Slider::Reflect(TypeBuilder<Slider>& t) {
  t.Base<Selectable>()
      .Field("minValue", &Slider::minValue_)
      .Field("maxValue", &Slider::maxValue_)
      .Field("wholeNumbers", &Slider::wholeNumbers_)
      .Field("value", &Slider::value_)
      .Field("direction", &Slider::direction_)
      .Field("fillRect", &Slider::fillRect_)
      .Field("handleRect", &Slider::handleRect_)
      .Field("onValueChanged", &Slider::onValueChanged);
}

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
  // There is no Base call, so these six entries are the full stored form of a scroll rect.
  t.Field("content", &ScrollRect::content_)
      .Field("viewport", &ScrollRect::viewport_)
      .Field("horizontal", &ScrollRect::horizontal_)
      .Field("vertical", &ScrollRect::vertical_)
      .Field("movementType", &ScrollRect::movementType_)
      .Field("onValueChanged", &ScrollRect::onValueChanged);
}

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
  t.Field("ignoreLayout", &LayoutElement::ignoreLayout_)
      .Field("minWidth", &LayoutElement::minWidth_)
      .Field("preferredWidth", &LayoutElement::preferredWidth_)
      .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
      .Field("minHeight", &LayoutElement::minHeight_)
      .Field("preferredHeight", &LayoutElement::preferredHeight_)
      .Field("flexibleHeight", &LayoutElement::flexibleHeight_)
      .Field("layoutPriority", &LayoutElement::layoutPriority_);
}

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
  t.Field("padding", &LayoutGroup::padding_).Field("childAlignment", &LayoutGroup::childAlignment_);
}

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
  using G = HorizontalOrVerticalLayoutGroup;
  // The chain is two steps deep: the horizontal and vertical groups name this class, and this
  // class names LayoutGroup. A stored HorizontalLayoutGroup therefore has seven fields, padding
  // and childAlignment from the bottom plus the five listed here.
  t.Base<LayoutGroup>()
      .Field("spacing", &G::spacing_)
      .Field("childControlWidth", &G::childControlWidth_)
      .Field("childControlHeight", &G::childControlHeight_)
      .Field("childForceExpandWidth", &G::childForceExpandWidth_)
      .Field("childForceExpandHeight", &G::childForceExpandHeight_);
}

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
  // The grid builds on LayoutGroup directly, so its "spacing" is a field of its own, unrelated to
  // the one in HorizontalOrVerticalLayoutGroup. A change to that other field does not carry over.
  t.Base<LayoutGroup>()
      .Field("cellSize", &GridLayoutGroup::cellSize_)
      .Field("spacing", &GridLayoutGroup::spacing_)
      .Field("startCorner", &GridLayoutGroup::startCorner_)
      .Field("startAxis", &GridLayoutGroup::startAxis_)
      .Field("constraint", &GridLayoutGroup::constraint_)
      .Field("constraintCount", &GridLayoutGroup::constraintCount_);
}

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& t) {
  t.Field("horizontalFit", &ContentSizeFitter::horizontalFit_).Field("verticalFit", &ContentSizeFitter::verticalFit_);
}

// The stored name says the threshold is in pixels, which the member name dragThreshold_ does not.
void EventSystem::Reflect(TypeBuilder<EventSystem>& t) { t.Field("pixelDragThreshold", &EventSystem::dragThreshold_); }

void OnScreenStick::Reflect(TypeBuilder<OnScreenStick>& t) {
  t.Field("controlPath", &OnScreenStick::controlPath_).Field("movementRange", &OnScreenStick::movementRange_);
}

void OnScreenButton::Reflect(TypeBuilder<OnScreenButton>& t) { t.Field("controlPath", &OnScreenButton::controlPath_); }

namespace {

// Pairs each enumerator with the name used for it in content. Because the pairs are explicit,
// reordering the enumerators in C++ leaves these names attached to the right values. An enumerator
// added to one of these types needs a pair here too, or the registry has no name for it.
void RegisterUiEnums() {
  TypeRegistry::RegisterEnum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                        {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                                        {"WorldSpace", RenderMode::WorldSpace}});
  using Scale = CanvasScaler::ScaleMode;
  // ScaleMode is nested in CanvasScaler but registered under the flat name "CanvasScaleMode". The
  // local aliases in this function only shorten the C++ side and never reach the registry.
  TypeRegistry::RegisterEnum<Scale>("CanvasScaleMode", {{"ConstantPixelSize", Scale::ConstantPixelSize},
                                                  {"ScaleWithScreenSize", Scale::ScaleWithScreenSize},
                                                  {"ConstantPhysicalSize", Scale::ConstantPhysicalSize}});
  using Match = CanvasScaler::ScreenMatchMode;
  TypeRegistry::RegisterEnum<Match>(
      "ScreenMatchMode", {{"MatchWidthOrHeight", Match::MatchWidthOrHeight}, {"Expand", Match::Expand}, {"Shrink", Match::Shrink}});
  // Both Text and RichText use this type for their alignment. The nine names cover three rows by
  // three columns, row first, so the right end of the middle row is "MiddleRight".
  TypeRegistry::RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                                        {"UpperCenter", TextAnchor::UpperCenter},
                                                        {"UpperRight", TextAnchor::UpperRight},
                                                        {"MiddleLeft", TextAnchor::MiddleLeft},
                                                        {"MiddleCenter", TextAnchor::MiddleCenter},
                                                        {"MiddleRight", TextAnchor::MiddleRight},
                                                        {"LowerLeft", TextAnchor::LowerLeft},
                                                        {"LowerCenter", TextAnchor::LowerCenter},
                                                        {"LowerRight", TextAnchor::LowerRight}});
  // These are four separate values, not flags to be combined in content: a text that is both bold
  // and italic is stored under the single name "BoldAndItalic".
  TypeRegistry::RegisterEnum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                                      {"Bold", FontStyle::Bold},
                                                      {"Italic", FontStyle::Italic},
                                                      {"BoldAndItalic", FontStyle::BoldAndItalic}});
  TypeRegistry::RegisterEnum<Image::Type>("ImageType", {{"Simple", Image::Type::Simple},
                                                        {"Sliced", Image::Type::Sliced},
                                                        {"Tiled", Image::Type::Tiled},
                                                        {"Filled", Image::Type::Filled}});
  using Fill = Image::FillMethod;
  TypeRegistry::RegisterEnum<Fill>("FillMethod", {{"Horizontal", Fill::Horizontal},
                                                  {"Vertical", Fill::Vertical},
                                                  {"Radial90", Fill::Radial90},
                                                  {"Radial180", Fill::Radial180},
                                                  {"Radial360", Fill::Radial360}});
  using Dir = Slider::Direction;
  TypeRegistry::RegisterEnum<Dir>("SliderDirection", {{"LeftToRight", Dir::LeftToRight},
                                                      {"RightToLeft", Dir::RightToLeft},
                                                      {"BottomToTop", Dir::BottomToTop},
                                                      {"TopToBottom", Dir::TopToBottom}});
  TypeRegistry::RegisterEnum<ScrollRect::MovementType>(
      "ScrollMovementType", {{"Unrestricted", ScrollRect::MovementType::Unrestricted}, {"Clamped", ScrollRect::MovementType::Clamped}});
  using Corner = GridLayoutGroup::Corner;
  // Only the four real corners exist here. The names match the corner entries of TextAnchor, but
  // the enums are distinct, and a centre name such as "UpperCenter" has no counterpart in this
  // one.
  TypeRegistry::RegisterEnum<Corner>("GridCorner", {{"UpperLeft", Corner::UpperLeft},
                                                {"UpperRight", Corner::UpperRight},
                                                {"LowerLeft", Corner::LowerLeft},
                                                {"LowerRight", Corner::LowerRight}});
  TypeRegistry::RegisterEnum<GridLayoutGroup::StartAxis>(
      "GridStartAxis", {{"Horizontal", GridLayoutGroup::StartAxis::Horizontal}, {"Vertical", GridLayoutGroup::StartAxis::Vertical}});
  using Constraint = GridLayoutGroup::Constraint;
  TypeRegistry::RegisterEnum<Constraint>("GridConstraint", {{"Flexible", Constraint::Flexible},
                                                        {"FixedColumnCount", Constraint::FixedColumnCount},
                                                        {"FixedRowCount", Constraint::FixedRowCount}});
  using Fit = ContentSizeFitter::FitMode;
  TypeRegistry::RegisterEnum<Fit>(
      "ContentFitMode", {{"Unconstrained", Fit::Unconstrained}, {"MinSize", Fit::MinSize}, {"PreferredSize", Fit::PreferredSize}});
  TypeRegistry::RegisterEnum<EventTriggerType>("EventTriggerType", {{"PointerDown", EventTriggerType::PointerDown},
                                                                    {"PointerUp", EventTriggerType::PointerUp},
                                                                    {"PointerClick", EventTriggerType::PointerClick},
                                                                    {"BeginDrag", EventTriggerType::BeginDrag},
                                                                    {"Drag", EventTriggerType::Drag},
                                                                    {"EndDrag", EventTriggerType::EndDrag}});
}

}  // namespace

// Can be called from several places and threads: the first call does the work, and others arriving
// meanwhile wait for it to finish. If the work throws, the flag stays unset and the next call
// starts again from the top. Nothing called inside the lambda may call RegisterUiTypes itself, as
// that would wait on its own completion.
void RegisterUiTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Content types come first because the events below build on them, as ButtonClickedEvent does
    // on ContentEvent.
    RegisterContentTypes();
    RegisterRenderTypes();  // the Rect record and the sprite loader
    // Enums go in ahead of the components, so a value name such as "Clamped" is already known when
    // the class using it is registered.
    RegisterUiEnums();
    // RectOffset is a plain record with no Reflect member here, so its field list is passed as a
    // lambda. That works from outside the class only because the four sides are public.
    TypeRegistry::Register<RectOffset>("RectOffset", [](TypeBuilder<RectOffset>& t) {
      t.Field("left", &RectOffset::left).Field("right", &RectOffset::right).Field("top", &RectOffset::top).Field("bottom", &RectOffset::bottom);
    });
    // Types registered by name alone have a Reflect member defined above. A new type needs either
    // that or a lambda.
    TypeRegistry::Register<ButtonClickedEvent>("ButtonClickedEvent");
    TypeRegistry::Register<EventTrigger::Entry>("EventTriggerEntry", [](TypeBuilder<EventTrigger::Entry>& t) {
      t.Field("eventID", &EventTrigger::Entry::eventID).Field("callback", &EventTrigger::Entry::callback);
    });

    TypeRegistry::Register<RectTransform>("RectTransform");
    TypeRegistry::Register<Canvas>("Canvas");
    TypeRegistry::Register<CanvasScaler>("CanvasScaler");
    TypeRegistry::Register<CanvasGroup>("CanvasGroup");
    // Bases stand before the classes that name them: Graphic before Image, Selectable before
    // Button, LayoutGroup before the layout groups. Keep to this when adding a class, so a base is
    // already registered when a derived type refers to it.
    TypeRegistry::Register<Graphic>("Graphic");
    TypeRegistry::Register<Image>("Image");
    TypeRegistry::Register<RawImage>("RawImage");
    TypeRegistry::Register<Text>("Text");
    TypeRegistry::Register<RichText>("RichText");
    TypeRegistry::Register<Selectable>("Selectable");
    TypeRegistry::Register<Button>("Button", [](TypeBuilder<Button>& t) { t.Base<Selectable>().Field("onClick", &Button::onClick); });
    TypeRegistry::Register<Toggle>("Toggle");
    TypeRegistry::Register<ToggleGroup>("ToggleGroup");
    TypeRegistry::Register<Slider>("Slider");
    TypeRegistry::Register<ScrollRect>("ScrollRect");
    TypeRegistry::Register<LayoutElement>("LayoutElement");
    TypeRegistry::Register<LayoutGroup>("LayoutGroup");
    TypeRegistry::Register<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup");
    // Horizontal and vertical groups have identical field lists, so in content the type name alone
    // tells them apart.
    TypeRegistry::Register<HorizontalLayoutGroup>(
        "HorizontalLayoutGroup", [](TypeBuilder<HorizontalLayoutGroup>& t) { t.Base<HorizontalOrVerticalLayoutGroup>(); });
    TypeRegistry::Register<VerticalLayoutGroup>(
        "VerticalLayoutGroup", [](TypeBuilder<VerticalLayoutGroup>& t) { t.Base<HorizontalOrVerticalLayoutGroup>(); });
    TypeRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    TypeRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    TypeRegistry::Register<EventSystem>("EventSystem");
    TypeRegistry::Register<EventTrigger>("EventTrigger", [](TypeBuilder<EventTrigger>& t) { t.Field("triggers", &EventTrigger::triggers); });
    // The two on-screen controls are not part of ui.h, so their headers are included separately at
    // the top.
    TypeRegistry::Register<OnScreenStick>("OnScreenStick");
    TypeRegistry::Register<OnScreenButton>("OnScreenButton");
  });
}

}  // namespace engine
