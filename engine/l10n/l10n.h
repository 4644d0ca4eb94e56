#pragma once

// Locales, string tables and the localization settings.
#include "engine/l10n/locale.h"
#include "engine/l10n/localization_settings.h"
#include "engine/l10n/number_format.h"
#include "engine/l10n/string_table_database.h"
#include "engine/l10n/string_table.h"
