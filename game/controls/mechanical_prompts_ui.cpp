/*
 * Writes the current bindings into a text label. Start collects the post-processors and listens to
 * the layout switch; a gamepad or keyboard-and-mouse event then rebuilds the whole text by looking
 * under each post-processor for children named after the device kind. Bindings are read during the
 * rebuild, so a changed one shows at the next such event.
 */
#include "game/controls/mechanical_prompts_ui.h"

#include <typeinfo>

#include "engine/reflect/type_builder.h"
#include "engine/ui/text.h"
#include "game/controls/input_component_controller.h"
#include "game/controls/input_postprocess_controller.h"
#include "game/controls/layout_switch_ui.h"
#include "game/controls/mechanical_controllers.h"

namespace game {

using namespace engine;

namespace {

// "Neg/Pos", or the one name when both are the same control.
std::string Pair(const std::string& negative, const std::string& positive) {
  // "A" and "D" give "A/D", while a signed control named on both sides is printed once.
  if (negative == positive) return positive;
  std::string out = negative;
  out += '/';
  out += positive;
  return out;
}

// A blank, then the names.
std::string Blank(const std::string& names) {
  std::string out(1, ' ');
  out += names;
  return out;
}

}  // namespace

void MechanicalPromptsUI::Awake() {
  label = GetComponent<Text>();
  if (!label) Log::Error("MechanicalPromptsUI {}: no Text on its object", name());
}

void MechanicalPromptsUI::Start() {
  layoutSwitch = GetComponentInParent<LayoutSwitchUI>();
  if (!layoutSwitch) {
    Log::Error("MechanicalPromptsUI {}: no LayoutSwitchUI on its object or above; no prompts", name());
    postprocessors.clear();
    if (label) label->SetText("");
    return;
  }
  // The list is a registered field and may already hold entries, which would otherwise be listed
  // twice.
  postprocessors.clear();
  for (InputPostprocessController* pp : layoutSwitch->GetComponentsInChildren<InputPostprocessController>())
    if (pp->isActiveAndEnabled()) postprocessors.emplace_back(pp);
  layoutSwitch->OnGamepadInput.AddListener([this] { UpdatePrompts({"Gamepad"}); }, this);
  // The filter order puts keyboard names before mouse names on each line.
  layoutSwitch->OnKeyboardMouseInput.AddListener([this] { UpdatePrompts({"Keyboard", "Mouse"}); }, this);
}

std::string MechanicalPromptsUI::DevicePrompt(const InputComponentController& device) {
  // The exact class is compared, so a class derived from one of these gets no prompt. The match is
  // also what makes the static casts below valid.
  const std::type_info& type = typeid(device);
  if (type == typeid(MechanicalButtonController)) {
    const auto& button = static_cast<const MechanicalButtonController&>(device);
    return button.Name.empty() ? std::string() : Blank(button.Name);
  }
  if (type == typeid(MechanicalAxisController)) {
    const auto& axis = static_cast<const MechanicalAxisController&>(device);
    // An axis with only one side named adds nothing, which avoids a dangling slash.
    if (axis.NegativeName.empty() || axis.PositiveName.empty()) return "";
    return Blank(Pair(axis.NegativeName, axis.PositiveName));
  }
  if (type == typeid(MechanicalDirection2DController)) {
    const auto& d = static_cast<const MechanicalDirection2DController&>(device);
    if (d.HorizontalNegativeName.empty() || d.HorizontalPositiveName.empty() || d.VerticalNegativeName.empty() ||
        d.VerticalPositiveName.empty())
      return "";
    // Names A, D, S and W give "A/D/S/W"; with "X" on both horizontal sides and "Y" on both
    // vertical ones the result is "X/Y".
    std::string names = Pair(d.HorizontalNegativeName, d.HorizontalPositiveName);
    names += '/';
    names += Pair(d.VerticalNegativeName, d.VerticalPositiveName);
    return Blank(names);
  }
  return "";
}

std::string MechanicalPromptsUI::UpdatePrompts(const std::vector<std::string>& filters) {
  std::string text;
  // Emptied first, so the old prompts do not stay on the label when no post-processor is left
  // alive.
  if (label) label->SetText(text);
  for (const Ref<InputPostprocessController>& ref : postprocessors) {
    const InputPostprocessController* pp = ref.Get();
    if (!pp) continue;
    // No blank follows the equals sign because each device prompt brings its own: Space and Enter
    // on two devices give "Jump = Space Enter". An input with no matching device still gets its
    // line, "Jump =".
    text += pp->AvatarInputName + " =";
    for (const std::string& filter : filters) {
      if (filter.empty()) continue;
      const Transform* child = pp->transform()->Find(filter);
      // An input need not have a child for each kind of device; the missing one is passed over.
      if (!child) continue;
      if (const InputComponentController* device = child->gameObject()->GetComponent<InputComponentController>())
        text += DevicePrompt(*device);
    }
    text += "\n";
    if (label) label->SetText(text);
  }
  return text;
}

// The layout switch is not registered, since Start looks it up itself.
void MechanicalPromptsUI::Reflect(TypeBuilder<MechanicalPromptsUI>& t) {
  t.Field("postprocessors", &MechanicalPromptsUI::postprocessors).Field("label", &MechanicalPromptsUI::label);
}

}  // namespace game
