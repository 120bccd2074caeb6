// The INI parser and writer: any bytes load and read; a key written stays readable after the bytes
// written are loaded again, and writing what was loaded gives the same bytes again.
#include "FuzzCheck.h"
#include "settings/MemIniFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace barvik;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMemIniFile ini("Setting.Ini", bytes);
    StringList values;
    for (const char* section : {"Allgemein", "Com-Ports", "DeviceIDMapping", ""}) {
        ini.ReadSectionValues(section, SectionView::AsWritten, values);
        ini.ReadSectionValues(section, SectionView::KeyValues, values);
        ini.ReadString(section, "Com1", "False");
    }
    ini.WriteString("Allgemein", "Sprache", "STD");
    const std::string written = ini.Bytes();

    TMemIniFile again("Setting.Ini", written);
    if (again.ReadString("Allgemein", "Sprache", "") != "STD")
        fuzz::Broken("ein geschriebener Schlüssel ist nach dem Laden nicht mehr zu lesen");
    if (again.Bytes() != written)
        fuzz::Broken("die INI-Datei ändert sich beim zweiten Schreiben");
    return 0;
}
