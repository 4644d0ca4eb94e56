#pragma once

// Reading the shipped content: the item catalogue and the string table, once per test program.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/l10n/string_table.h"
#include "game/equipment/equipment_passport.h"
#include "game/equipment/equipment_types_registry.h"

namespace content_data {

/// The game's content folder.
inline std::filesystem::path ContentDir() { return SANDBOX_CONTENT_DIR; }

/// Whole text of a file under the content folder ("" when it cannot be read).
inline std::string ReadContentFile(const std::string& relative) {
  std::ifstream in(ContentDir() / relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Resource paths of the catalogue files ("Passports/01_00_Scene"), in catalogue order.
inline std::vector<std::string> CataloguePaths() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(ContentDir() / "Passports"))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      paths.push_back("Passports/" + entry.path().stem().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

/// Registers the item records and points resource loading at the content folder.
inline void PrepareContent() {
  game::RegisterEquipmentTypes();
  if (engine::Content::Root() != ContentDir().string()) engine::Content::SetRoot(ContentDir().string());
}

/// One catalogue record and the resource path it came from.
struct CatalogueEntry {
  std::string path;
  std::shared_ptr<game::EquipmentPassport> record;
};

/// Every catalogue record that loads, in catalogue order.
inline const std::vector<CatalogueEntry>& Catalogue() {
  static const std::vector<CatalogueEntry> entries = [] {
    PrepareContent();
    std::vector<CatalogueEntry> out;
    for (const std::string& path : CataloguePaths())
      if (auto record = engine::Resources::Load<game::EquipmentPassport>(path)) out.push_back({path, record});
    return out;
  }();
  return entries;
}

/// Locale codes in the order of Locales.json.
inline const std::vector<std::string>& LocaleCodes() {
  static const std::vector<std::string> codes = {"en", "ru", "tr", "es", "pt"};
  return codes;
}

/// The string table read for one locale (its parse result, table null on failure).
inline const engine::StringTableParse& TableParse(const std::string& code) {
  static std::map<std::string, engine::StringTableParse> parsed;
  auto it = parsed.find(code);
  if (it == parsed.end()) {
    static const std::string text = ReadContentFile("Localization/Localization Table.json");
    it = parsed.emplace(code, engine::ParseStringTable(text, "Localization Table", code)).first;
  }
  return it->second;
}

}  // namespace content_data
