#pragma once

#include <string>

namespace barvik {

// Puts Qt's own texts (the file and directory choosers, the standard buttons and menus) into the
// window's language, from the translations that Debian ships with Qt: German for a window without
// translation ("STD"), Qt's English for "EN", else Qt's file for the language code when there is
// one. Replaces the translations put in before.
void InstallQtTranslations(const std::string& language);

} // namespace barvik
