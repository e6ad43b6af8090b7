#pragma once
// Shared pieces of the fuzz targets: a private folder per process for the readers that take
// a path or a folder, and the UI texts and message boxes that the Qt readers report through.
#include "core/settings/paramstore.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor::core {
class Messages;
class UiTexts;
}

namespace qor::fuzz {

// The process's own empty folder (created on first use, removed at exit).
const std::string &folder();
QString qFolder();

// Writes the bytes to `name` inside the folder (replacing it) and returns its path.
std::string writeInput(const std::string &name, const std::uint8_t *data, std::size_t size);

// Removes every file of the folder, so that one input leaves nothing for the next.
void clearFolder();

// A settings environment that does not depend on the machine (screen, folders, clock).
qor::core::SettingsEnvironment fixedSettingsEnvironment();

// The embedded UI texts, loaded once.
const qor::core::UiTexts &texts();

} // namespace qor::fuzz
