// The INI parser and writer: any file loads and reads; a key written stays readable after the file
// is written and loaded again, and writing what was loaded gives the same bytes again.
#include "FuzzFile.h"
#include "platform/FileHelpers.h"
#include "settings/MemIniFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace barvik;
    static const std::string path = fuzz::FuzzFilePath("Setting.Ini");
    fuzz::WriteFuzzFile(path, data, size);
    {
        TMemIniFile ini(path);
        StringList values;
        for (const char* section : {"Allgemein", "Com-Ports", "DeviceIDMapping", ""}) {
            ini.ReadSectionValues(section, values);
            ini.ReadString(section, "Com1", "False");
        }
        ini.WriteString("Allgemein", "Sprache", "STD");
        ini.UpdateFile();
    }
    const std::string written = ReadFileBytes(path);
    {
        TMemIniFile again(path);
        if (again.ReadString("Allgemein", "Sprache", "") != "STD")
            fuzz::Broken("ein geschriebener Schlüssel ist nach dem Laden nicht mehr zu lesen");
        again.UpdateFile();
    }
    if (ReadFileBytes(path) != written)
        fuzz::Broken("die INI-Datei ändert sich beim zweiten Schreiben");
    return 0;
}
