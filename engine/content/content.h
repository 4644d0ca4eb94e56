#pragma once

#include <optional>
#include <string>

namespace engine {

/// Where content lives on disk. Resource paths are relative to the root and carry no extension.
class Content {
 public:
  /// The content folder: set by SetRoot, else $SANDBOX_CONTENT_DIR, else "./content".
  static std::string Root();
  /// Changes the content folder; cached resources are dropped when it changes.
  static void SetRoot(std::string dir);
  /// Back to the start-up folder ($SANDBOX_CONTENT_DIR, else "./content"), with the cache dropped.
  static void ResetRoot();
  /// File of a resource path with an extension ("Templates/Bomb", ".json").
  static std::string FileOf(const std::string& path, const std::string& extension);
  /// Whole text of a file, or nothing when it cannot be read.
  static std::optional<std::string> ReadText(const std::string& file);
};

}  // namespace engine
