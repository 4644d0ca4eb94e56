#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace engine {
class Text;
template <class T>
class TypeBuilder;
}

namespace game {

class InputComponentController;
class InputPostprocessController;
class LayoutSwitchUI;

/// Lists the current bindings as text, one line per input ("Jump = Space"), for the kind of
/// device the layout switch above it reports.
///
/// The layout switch and the post-processors are found at Start, not at Awake: they are often made
/// in the same instantiation as the prompt, after it. A prompt with no layout switch on its object
/// or above logs one error and shows an empty text.
class MechanicalPromptsUI : public engine::Behaviour {
 public:
  /// The inputs listed, in order: every active post-processor below the layout switch.
  std::vector<engine::Ref<InputPostprocessController>> postprocessors;
  /// The text on this object, taken at creation.
  engine::Ref<engine::Text> label;

  /// Rebuilds the text from the devices on the post-processors' children named by the filters,
  /// in the filters' order; returns what the label shows.
  std::string UpdatePrompts(const std::vector<std::string>& filters);
  /// What one device adds to its input's line (" A/D/S/W"), by the device's exact class.
  static std::string DevicePrompt(const InputComponentController& device);

  void Awake() override;
  void Start() override;
  static void Reflect(engine::TypeBuilder<MechanicalPromptsUI>& t);

 private:
  engine::Ref<LayoutSwitchUI> layoutSwitch;
};

}  // namespace game
