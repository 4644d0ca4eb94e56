/*
 * Turns session text or direct Add calls into a list of input events ordered by frame, and hands
 * them out as Poll reaches their frames. LoadFile passes a file's text to Parse, which checks the
 * top level and runs each entry through ReadEvent; that reads the fields through a FieldReader and
 * schedules raw events only once the entry has passed its checks. next_ splits the list into
 * delivered events and those still to come, and Add never inserts before it. A bad entry costs
 * only itself, while malformed text, or a root or 'events' of the wrong kind, gives no session at
 * all.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

/// Why an event was rejected.
struct BadEvent {
  std::string why;
};

constexpr size_t kMaxQuoted = 40;

/// A name from the file as quoted in a log line: cut short so a huge or hostile value stays readable.
std::string Quoted(std::string_view text) {
  // The limit counts bytes, not characters: a 50-byte name shows its first 40 bytes, then "(50
  // bytes)".
  if (text.size() <= kMaxQuoted) return fmt::format("'{}'", text);
  return fmt::format("'{}...' ({} bytes)", text.substr(0, kMaxQuoted), text.size());
}

/// Reads the fields of one event object and remembers which were used.
class FieldReader {
 public:
  // Only a reference is kept, so the event must outlive the reader.
  explicit FieldReader(const Json& event) : event_(event) {}

  const Json* Find(const char* name) {
    // Recorded even when the field is absent: the set holds the names this type understands, and
    // CheckNoOthers compares the event against it.
    used_.insert(name);
    auto it = event_.find(name);
    return it == event_.end() ? nullptr : &*it;
  }

  std::optional<long long> Int(const char* name, long long min, long long max) {
    const Json* v = Find(name);
    if (v == nullptr) return std::nullopt;
    // 12.0 is held as a floating-point number, so it is refused here although its value is whole.
    if (!v->is_number_integer()) throw BadEvent{fmt::format("'{}' must be a whole number", name)};
    const auto value = v->get<long long>();
    if (value < min || value > max) throw BadEvent{fmt::format("'{}' is out of range: {}", name, value)};
    return value;
  }

  std::optional<float> Number(const char* name) {
    const Json* v = Find(name);
    if (v == nullptr) return std::nullopt;
    if (!v->is_number()) throw BadEvent{fmt::format("'{}' must be a number", name)};
    return v->get<float>();
  }

  std::optional<std::string> String(const char* name) {
    const Json* v = Find(name);
    if (v == nullptr) return std::nullopt;
    if (!v->is_string()) throw BadEvent{fmt::format("'{}' must be a string", name)};
    return v->get<std::string>();
  }

  /// The x/y pair, or nullopt when neither is given.
  std::optional<Vector2> Position() {
    const auto x = Number("x");
    const auto y = Number("y");
    // Both fields have been looked up by now, so a lone 'x' is reported as half a pair instead of
    // being dropped.
    if (x.has_value() != y.has_value()) throw BadEvent{"needs both 'x' and 'y'"};
    if (!x) return std::nullopt;
    return Vector2(*x, *y);
  }

  Vector2 RequiredPosition() {
    const auto p = Position();
    if (!p) throw BadEvent{"needs 'x' and 'y'"};
    return *p;
  }

  /// Rejects fields the event's type doesn't use.
  void CheckNoOthers() const {
    // Must run after the last lookup, since a field read later would be reported as unknown. This
    // catches a misspelt optional field, such as 'buton', which would otherwise quietly take its
    // default.
    for (const auto& [key, value] : event_.items()) {
      if (key != "comment" && !used_.contains(key)) throw BadEvent{fmt::format("unknown field {}", Quoted(key))};
    }
  }

 private:
  const Json& event_;
  std::set<std::string, std::less<>> used_;
};

/// How a session event type turns into raw events.
enum class Shape { Key, Mouse, MouseMove, Scroll, TouchDown, TouchUp, Tap, Drag, Pad, PadControl };

struct EventKind {
  std::string_view name;
  Shape shape;
  InputEventType type;  // first raw event; Key and Tap add their release on the next frame
};

// 'keyDown' and 'key' differ only in name, so ReadEvent tests the name to decide whether a release
// follows. A new row needs the array size raised with it.
constexpr std::array<EventKind, 16> kKinds{{
    {"keyDown", Shape::Key, InputEventType::KeyDown},
    {"keyUp", Shape::Key, InputEventType::KeyUp},
    {"key", Shape::Key, InputEventType::KeyDown},
    {"mouseDown", Shape::Mouse, InputEventType::MouseDown},
    {"mouseUp", Shape::Mouse, InputEventType::MouseUp},
    {"mouseMove", Shape::MouseMove, InputEventType::MouseMove},
    {"scroll", Shape::Scroll, InputEventType::Scroll},
    {"touchBegin", Shape::TouchDown, InputEventType::TouchBegin},
    {"touchMove", Shape::TouchDown, InputEventType::TouchMove},
    {"touchEnd", Shape::TouchUp, InputEventType::TouchEnd},
    {"touchCancel", Shape::TouchUp, InputEventType::TouchCancel},
    {"tap", Shape::Tap, InputEventType::TouchBegin},
    {"drag", Shape::Drag, InputEventType::TouchBegin},
    {"gamepadConnect", Shape::Pad, InputEventType::GamepadConnect},
    {"gamepadDisconnect", Shape::Pad, InputEventType::GamepadDisconnect},
    {"gamepadControl", Shape::PadControl, InputEventType::GamepadControl},
}};

// Leaves room in an int for what is added to a frame: the longest drag from a file lifts at
// 1,000,000,000 + 3600 + 3600 + 1, well below 2,147,483,647.
constexpr long long kMaxFrame = 1'000'000'000;
/// Longest hold or move of a scripted drag, in frames (a minute at 60 frames a second).
constexpr long long kMaxDragFrames = 3600;

/// Turns one session event into one or two timed raw events; throws BadEvent.
void ReadEvent(const Json& item, ScriptedInput& into) {
  if (!item.is_object()) throw BadEvent{"not an object"};
  FieldReader r(item);
  const auto typeName = r.String("type");
  if (!typeName) throw BadEvent{"missing 'type'"};
  const auto kind = std::find_if(kKinds.begin(), kKinds.end(), [&](const EventKind& k) { return k.name == *typeName; });
  if (kind == kKinds.end()) throw BadEvent{fmt::format("unknown type {}", Quoted(*typeName))};
  const auto frameValue = r.Int("frame", 0, kMaxFrame);
  if (!frameValue) throw BadEvent{"missing 'frame'"};
  const int frame = static_cast<int>(*frameValue);

  InputEvent e;
  e.type = kind->type;
  std::optional<InputEvent> release;  // played on the next frame
  // Taken ahead of the switch because a drag makes more events than `e` and `release` can hold;
  // AddDrag schedules them instead.
  if (kind->shape == Shape::Drag) {
    // A finger put down, held, moved in even steps one a frame, and lifted where it stopped.
    e.fingerId = static_cast<int>(r.Int("finger", 0, 1000).value_or(0));
    e.position = r.RequiredPosition();
    const auto toX = r.Number("toX");
    const auto toY = r.Number("toY");
    if (!toX || !toY) throw BadEvent{"needs 'toX' and 'toY'"};
    const int hold = static_cast<int>(r.Int("hold", 0, kMaxDragFrames).value_or(0));
    const int steps = static_cast<int>(r.Int("frames", 1, kMaxDragFrames).value_or(10));
    // Comes before AddDrag so that a drag with a stray field leaves no events behind.
    r.CheckNoOthers();
    into.AddDrag(frame, e.fingerId, e.position, Vector2(*toX, *toY), hold, steps);
    return;
  }
  switch (kind->shape) {
    case Shape::Key: {
      const auto name = r.String("key");
      if (!name) throw BadEvent{"missing 'key'"};
      const auto key = KeyCodeFromName(*name);
      if (!key || *key == KeyCode::None) throw BadEvent{fmt::format("unknown key {}", Quoted(*name))};
      e.key = *key;
      if (kind->name == "key") {
        // Copied after the key is set, so the release names the same key. A 'key' at frame 12 goes
        // down at 12 and up at 13.
        release = e;
        release->type = InputEventType::KeyUp;
      }
      break;
    }
    case Shape::Mouse: {
      e.button = static_cast<int>(r.Int("button", 0, 2).value_or(0));
      const auto p = r.Position();
      // Records whether the file gave a position, because `position` holds a default value
      // otherwise.
      e.hasPosition = p.has_value();
      e.position = p.value_or(Vector2());
      break;
    }
    case Shape::MouseMove:
      e.position = r.RequiredPosition();
      break;
    case Shape::Scroll:
      e.delta = Vector2(r.Number("dx").value_or(0.0f), r.Number("dy").value_or(0.0f));
      break;
    case Shape::Drag:  // read above
      break;
    case Shape::TouchDown:
    case Shape::Tap:
      e.fingerId = static_cast<int>(r.Int("finger", 0, 1000).value_or(0));
      e.position = r.RequiredPosition();
      if (kind->shape == Shape::Tap) {
        // Copied once finger and position are filled in, so the same finger lifts where it landed.
        release = e;
        release->type = InputEventType::TouchEnd;
      }
      break;
    case Shape::TouchUp: {
      e.fingerId = static_cast<int>(r.Int("finger", 0, 1000).value_or(0));
      const auto p = r.Position();
      e.hasPosition = p.has_value();
      e.position = p.value_or(Vector2());
      break;
    }
    case Shape::Pad:
      e.pad = static_cast<int>(r.Int("pad", 0, 1000).value_or(0));
      break;
    case Shape::PadControl: {
      e.pad = static_cast<int>(r.Int("pad", 0, 1000).value_or(0));
      const auto name = r.String("control");
      if (!name) throw BadEvent{"missing 'control'"};
      const auto control = GamepadControlFromName(*name);
      if (!control) throw BadEvent{fmt::format("unknown gamepad control {}", Quoted(*name))};
      e.control = *control;
      // The control decides which fields count: a vector control takes x and y, any other takes
      // 'value', stored in the x component with y at 0. The form that doesn't apply is never
      // looked up, so CheckNoOthers rejects it.
      if (IsGamepadVectorControl(*control)) {
        e.value = r.RequiredPosition();
      } else {
        const auto value = r.Number("value");
        if (!value) throw BadEvent{"needs 'value'"};
        e.value = Vector2(*value, 0.0f);
      }
      break;
    }
  }
  // Nothing has been scheduled up to here, so a rejected event can't leave a press without its
  // release.
  r.CheckNoOthers();
  into.Add(frame, e);
  if (release) into.Add(frame + 1, *release);
}

}  // namespace

void ScriptedInput::Add(int frame, const InputEvent& event) {
  // Searching from next_ keeps new events out of the delivered part, where Poll would never see
  // them. upper_bound lands behind events of the same frame, which preserves the order of adding.
  // If 5 and 9 were delivered and 7 is added, the list reads 5, 9, 7 and 7 is next.
  auto pos = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(), frame,
                              [](int f, const Timed& t) { return f < t.frame; });
  events_.insert(pos, Timed{frame, event});
}

void ScriptedInput::AddDrag(int frame, int finger, Vector2 from, Vector2 to, int hold, int steps) {
  // At least one step, because the fraction below divides by the count.
  steps = std::max(steps, 1);
  InputEvent down;
  down.type = InputEventType::TouchBegin;
  down.fingerId = finger;
  down.position = from;
  Add(frame, down);
  InputEvent move = down;
  move.type = InputEventType::TouchMove;
  // Counting from 1 makes the first move leave `from` and the last one use a fraction of exactly
  // 1. With frame 10, hold 5 and 2 steps, the finger goes down at 10, moves at 16 and 17 and lifts
  // at 18.
  for (int i = 1; i <= steps; ++i) {
    move.position = Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps));
    Add(frame + hold + i, move);
  }
  InputEvent up = move;
  up.type = InputEventType::TouchEnd;
  up.position = to;
  Add(frame + hold + steps + 1, up);
}

void ScriptedInput::AddTap(int frame, int finger, Vector2 at) {
  InputEvent down;
  down.type = InputEventType::TouchBegin;
  down.fingerId = finger;
  down.position = at;
  Add(frame, down);
  down.type = InputEventType::TouchEnd;
  Add(frame + 1, down);
}

// Appends to `out` without clearing it. Skipped frames are caught up in one call: after Poll(3),
// Poll(6) delivers the events of 4, 5 and 6.
void ScriptedInput::Poll(int frame, std::vector<InputEvent>& out) {
  while (next_ < events_.size() && events_[next_].frame <= frame) out.push_back(events_[next_++].event);
}

void ScriptedInput::Rewind() {
  // A late Add can leave the list out of frame order, such as 5, 9, 7; sorting makes the replay
  // run 5, 7, 9. The sort is stable so that events of one frame keep their order.
  std::stable_sort(events_.begin(), events_.end(), [](const Timed& a, const Timed& b) { return a.frame < b.frame; });
  next_ = 0;
}

std::shared_ptr<ScriptedInput> ScriptedInput::LoadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Log::Error("{}: can't open input session", path.string());
    return nullptr;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), path.string());
}

std::shared_ptr<ScriptedInput> ScriptedInput::Parse(std::string_view jsonText, std::string_view sourceName) {
  Json root;
  std::string error;
  if (!ParseJson(jsonText, root, error)) {
    Log::Error("{}: malformed JSON: {}", sourceName, error);
    return nullptr;
  }
  if (!root.is_object()) {
    Log::Error("{}: an input session must be a JSON object", sourceName);
    return nullptr;
  }

  auto session = std::make_shared<ScriptedInput>();
  // Points into `root`, which lives until the function returns.
  const Json* events = nullptr;
  for (const auto& [key, value] : root.items()) {
    if (key == "events") {
      if (!value.is_array()) {
        Log::Error("{}: 'events' must be an array", sourceName);
        return nullptr;
      }
      events = &value;
    } else if (key == "frames") {
      // The upper bound makes the value fit an int. A refused value leaves frames_ at -1, so
      // lastFrame goes by the events.
      if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= kMaxFrame) {
        session->frames_ = value.get<int>();
      } else {
        Log::Error("{}: 'frames' must be a whole number of frames; ignored", sourceName);
      }
    } else {
      // Any other key is kept without complaint, so a misspelt 'events' ends up here and the
      // session has no events.
      session->extras_.emplace(key, value);
    }
  }
  if (events == nullptr) return session;

  for (size_t i = 0; i < events->size(); ++i) {
    JsonError bad;
    // BadEvent becomes `why` inside the callback because InterpretJson catches only JSON
    // exceptions and JsonFault; past it, one bad event would end the whole load.
    const bool read = InterpretJson((*events)[i], sourceName, [&](const Json& item, std::string& why) {
      try {
        ReadEvent(item, *session);
        return true;
      } catch (const BadEvent& e) {
        why = e.why;
        return false;
      }
    }, bad);
    if (!read) Log::Error("{}: event {}: {}; skipped", sourceName, i, bad.what);
  }
  return session;
}

int ScriptedInput::lastFrame() const {
  // A length given in the file wins even when events lie beyond it.
  if (frames_ >= 0) return frames_;
  int last = -1;
  // Looks at every event because, after a late Add, the last in the list need not have the highest
  // frame.
  for (const auto& t : events_) last = std::max(last, t.frame);
  return last;
}

const Json* ScriptedInput::Extra(std::string_view key) const {
  // The pointer refers to the session's own map entry, so it must not outlive the session.
  auto it = extras_.find(key);
  return it == extras_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptedInput::ExtraKeys() const {
  std::vector<std::string> keys;
  // Keys come out in the map's sorted order, not in the order of the file.
  for (const auto& [key, value] : extras_) keys.push_back(key);
  return keys;
}

}  // namespace engine
