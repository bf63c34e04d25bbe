// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/key_file.h"

#include "morse/key_fields.h"
#include "shell/setting_rows_file.h"

namespace kl {
namespace {
constexpr SettingsFileName kFile{keyFileName, "the key's settings"};
}  // namespace

KeySettings readKeyFile(std::string* note) { return readSettingRowsFile(keyFields(), kFile, note); }

KeySettings keySettingsOfFile(const platform::FileRead& file, std::string* note) {
  return settingsOfRowsFile(keyFields(), kFile, file, note);
}

bool writeKeyFile(const KeySettings& settings, std::string* reason) {
  return replaceSettingRowsFile(keyFileName, keySettingsText(settings), reason);
}

}  // namespace kl
