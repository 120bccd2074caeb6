/*
 * Points the program file into the temporary directory and starts the settings module, and undoes
 * both in reverse order on destruction.
 */
#include "support/ProgramDirectory.h"

#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"

namespace barvik::test {

ProgramDirectory::ProgramDirectory()
{
    SetProgramFile(dir_ / "Barvik");
    InitializeSettingsModule();
}

ProgramDirectory::~ProgramDirectory()
{
    FinalizeSettingsModule();
    SetProgramFile("");
}

} // namespace barvik::test
