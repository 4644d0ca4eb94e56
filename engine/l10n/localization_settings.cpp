/*
 * Loads the locale list in the background and keeps the selected locale, with the state held in a
 * per-world module. InitializationOperation gives reading and parsing to a worker; Poll, hooked
 * into the world's frame, later runs the completion, which stores the locales, picks a default and
 * completes the operation. Selecting works only on loaded locales, so it is refused until then.
 * The content root lives in a process-wide static instead of the world.
 */
#include "engine/l10n/localization_settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/l10n/localization_state.h"

namespace engine {
namespace {

std::filesystem::path DefaultContentRoot() {
  const char* env = std::getenv("SANDBOX_CONTENT_DIR");
  // An environment variable that is set but empty counts as unset.
  return env && *env ? std::filesystem::path(env) : std::filesystem::path("content");
}

std::filesystem::path& ContentRootSlot() {
  static std::filesystem::path root = DefaultContentRoot();
  return root;
}

detail::LocalizationState& State() { return World::Current().Module<detail::LocalizationState>(); }

// Makes `locale` the selection and tells the listeners.
void Select(detail::LocalizationState& s, const Locale& locale) {
  s.selected = locale;
  Locale copy = locale;  // a listener may select again
  s.selectedChanged.Invoke(copy);
}

}  // namespace

namespace detail {

bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  std::error_code ec;
  // The error_code overloads keep file system failures from throwing; they end up as a reason in
  // `error`.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = std::filesystem::exists(path, ec) ? "not a regular file" : "file not found";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  std::ostringstream buffer;
  // An empty file sets the fail bit on `buffer` only, which is not checked, so it yields empty
  // text and true.
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "reading the file failed";
    return false;
  }
  text = std::move(buffer).str();
  return true;
}

LocalizationState::LocalizationState(World& world) : database(*this), world_(world) {
  hookId_ = world_.AddHook(FramePhase::InputPoll, [this] { Poll(); }, 100);
}

// The hook captures `this`, so it must be gone before the module is.
LocalizationState::~LocalizationState() { world_.RemoveHook(hookId_); }

void LocalizationState::Track(std::function<bool()> finish) {
  pending_.push_back({world_.time().frameCount, std::move(finish)});
}

void LocalizationState::Poll() {
  const int frame = world_.time().frameCount;
  const int generation = generation_;
  // Taking the list out first lets callbacks call Track, which appends to pending_, without
  // disturbing this loop.
  std::vector<Pending> current = std::move(pending_);
  pending_.clear();
  std::vector<Pending> waiting;
  for (auto& p : current) {
    if (generation_ != generation) return;  // cleared by a callback
    // A load tracked in frame 10 is first checked in frame 11, even if its worker is already done,
    // so callers have time to attach to the operation.
    if (frame > p.requestFrame && p.finish()) continue;
    waiting.push_back(std::move(p));
  }
  if (generation_ != generation) return;
  // Loads started by callbacks went to pending_; keep them after the older ones.
  for (auto& p : pending_) waiting.push_back(std::move(p));
  pending_ = std::move(waiting);
}

void LocalizationState::Clear() {
  // Tells a Poll that is running further up the stack to drop its local list instead of putting
  // old loads back.
  ++generation_;
  pending_.clear();
  init.reset();
  locales.clear();
  selected = {};
  selectedChanged.Clear();
  database.ClearCache();
}

}  // namespace detail

std::shared_ptr<AsyncOperation> LocalizationSettings::InitializationOperation() {
  detail::LocalizationState& s = State();
  if (s.init) return s.init;
  auto op = std::make_shared<AsyncOperation>();
  // Stored before the work starts, so later calls share this operation, whether it is running,
  // done or failed.
  s.init = op;
  // The path is fixed here and copied into the worker, which therefore never touches the content
  // root.
  const std::filesystem::path path = contentRoot() / "Localization" / "Locales.json";
  s.RunOnWorker<LocaleListParse>(
      [path] {
        std::string text, error;
        if (!detail::ReadWholeFile(path, text, error)) return LocaleListParse{{}, error, {}};
        return ParseLocaleList(text);
      },
      [&s, op, path](TaskResult<LocaleListParse>& r) {
        // A failed task becomes a failed parse, so both are logged and completed in one place.
        LocaleListParse parse = r.ok() ? std::move(*r.value) : LocaleListParse{{}, r.error, {}};
        for (const auto& w : parse.warnings) Log::Warning("locales file {}: {}", path.string(), w);
        if (!parse.ok()) {
          Log::Error("locales file {}: {}; no locales are available", path.string(), parse.error);
          op->Complete(false);
          return;
        }
        s.locales = std::move(parse.locales);
        const bool keep = std::any_of(s.locales.begin(), s.locales.end(),
                                      [&](const Locale& l) { return l == s.selected; });
        // Listeners hear of the default selection before the operation completes.
        if (!keep && !s.locales.empty()) Select(s, s.locales.front());
        op->Complete(true);
      });
  return op;
}

const std::vector<Locale>& LocalizationSettings::AvailableLocales() { return State().locales; }

// The pointer refers into the state's list, so it must not be kept across Reset.
const Locale* LocalizationSettings::GetLocale(std::string_view code) {
  for (const Locale& l : State().locales) {
    if (l.code == code) return &l;
  }
  return nullptr;
}

const Locale* LocalizationSettings::GetLocaleByName(std::string_view name) {
  for (const Locale& l : State().locales) {
    // Names are not checked for duplicates when loaded; the first match wins.
    if (l.name == name) return &l;
  }
  return nullptr;
}

const Locale& LocalizationSettings::SelectedLocale() { return State().selected; }

bool LocalizationSettings::SetSelectedLocale(const Locale& locale) {
  detail::LocalizationState& s = State();
  const Locale* available = GetLocale(locale.code);
  if (!available) {
    Log::Warning("locale '{}' ({}) is not available; the selection stays '{}'", locale.name, locale.code,
                 s.selected.code);
    return false;
  }
  // The listed locale is stored, not the caller's, whose name may differ; selecting the current
  // one again raises no event.
  if (*available != s.selected) Select(s, *available);
  return true;
}

Event<const Locale&>& LocalizationSettings::selectedLocaleChanged() { return State().selectedChanged; }

StringTableDatabase& LocalizationSettings::StringDatabase() { return State().database; }

const std::filesystem::path& LocalizationSettings::contentRoot() { return ContentRootSlot(); }

void LocalizationSettings::SetContentRoot(std::filesystem::path dir) { ContentRootSlot() = std::move(dir); }

void LocalizationSettings::Reset() {
  // Works without a world, or with one that has no localization state.
  if (World* world = World::CurrentOrNull()) {
    if (auto* s = world->FindModule<detail::LocalizationState>()) s->Clear();
  }
  // Reads the environment variable again, so a change since startup takes effect.
  ContentRootSlot() = DefaultContentRoot();
}

}  // namespace engine
