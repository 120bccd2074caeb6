#pragma once

namespace barvik {

// The options that the settings files set for the whole run. They read the open files through the
// accessors, so the keys they read are created with their defaults.

// [CodeSite] in the local file: switches and log file of the diagnostic log.
void ApplyCodeSiteOptions();
// [System] DatumsformatDeutschErzwingen in the global file: German date and number formats.
void ApplyDateFormatOption();
// [System] ProFensterEinTaskicon (global), overridden by ProFensterEinTaskiconLokal (local).
bool ReadTaskbarButtonPerWindow();

} // namespace barvik
