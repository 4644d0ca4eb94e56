#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/json/json.h"

namespace engine {

/// Replays a session of input events, each on its exact frame.
///
/// A session file is a JSON object:
///   { "frames": 600, "events": [ { "frame": 12, "type": "touchBegin", "finger": 0, "x": 100, "y": 200 }, ... ] }
/// Types: keyDown, keyUp, key (down, up the next frame), mouseDown, mouseUp, mouseMove, scroll,
/// touchBegin, touchMove, touchEnd, touchCancel, tap (begin, end the next frame),
/// gamepadConnect, gamepadDisconnect {pad}, gamepadControl {pad, control, x, y or value}.
/// Any event may carry a "comment". Other top-level keys are kept for the runner (Extra).
class ScriptedInput : public InputSource {
 public:
  /// Schedules an event for a frame; events of one frame play in the order added.
  /// One added for a frame already played comes out at the next Poll.
  void Add(int frame, const InputEvent& event);
  /// A finger put down at `from`, held `hold` frames, moved to `to` in `steps` even steps one a frame
  /// and lifted there the frame after.
  void AddDrag(int frame, int finger, Vector2 from, Vector2 to, int hold, int steps);
  /// A finger put down at `at` and lifted there the next frame.
  void AddTap(int frame, int finger, Vector2 at);
  /// Delivers every event not yet delivered whose frame is at or before this one, in order.
  void Poll(int frame, std::vector<InputEvent>& out) override;
  /// Starts playing from the beginning again.
  void Rewind();

  /// Reads a session file; null (and an error logged) if it can't be read or isn't a JSON object.
  static std::shared_ptr<ScriptedInput> LoadFile(const std::filesystem::path& path);
  /// Reads session text; sourceName names it in log lines. Each bad event is logged with its index
  /// and what is wrong, and skipped; the rest still play.
  static std::shared_ptr<ScriptedInput> Parse(std::string_view jsonText, std::string_view sourceName);

  /// The session's length from "frames", else the frame of its last event (-1 when empty).
  int lastFrame() const;
  /// Number of scheduled events (a key or tap counts twice).
  int eventCount() const { return static_cast<int>(events_.size()); }
  /// A top-level session value this class doesn't use itself; null if absent.
  const Json* Extra(std::string_view key) const;
  /// Names of all such values.
  std::vector<std::string> ExtraKeys() const;

 private:
  struct Timed {
    int frame;
    InputEvent event;
  };
  std::vector<Timed> events_;  // sorted by frame, stable
  size_t next_ = 0;            // first event not yet delivered
  int frames_ = -1;
  std::map<std::string, Json, std::less<>> extras_;
};

}  // namespace engine
