#pragma once

#include "download/LinearFile.h"
#include "download/RawFileImport.h"
#include "download/ScannerClocks.h"
#include "download/SymbolReader.h"
#include "platform/DateTime.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"
#include "support/ProgramDirectory.h"

#include <gtest/gtest.h>
#include <memory>

namespace barvik::test {

// The German texts, as a run in the settings' default language has them.
inline DownloadTexts GermanTexts()
{
    tTranslate translator(false);
    return DownloadTexts::Translated(translator);
}

// A program directory with both settings files; the PC's clock stands at 8 March 2024, 10:00:00.
// The parts of a run are built from Settings(), and tell their messages into messages.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr DateTimeParts kNow{2024, 3, 8, 10, 0, 0, 0};

    EngineFixture()
    {
        WriteBytes(dir_ / "Setting.Ini", "[Allgemein]\r\nSprache=STD\r\n");
        WriteBytes(dir_ / "Barvik.ini", "");
        SetClock([] { return kNow; });
        events_.message = [this](const std::string& text) { messages.push_back(text); };
    }
    ~EngineFixture() override
    {
        SetClock({});
    }

    // The Linear file in the program directory and two mapped scanners, on the ports given.
    RunSettings Settings(std::vector<std::int32_t> ports = {1}) const
    {
        RunSettings settings;
        for (const std::int32_t port : ports)
            settings.ports.Tick(port, true);
        settings.linearFileName = LinearFile();
        settings.deviceMapping = {"1A2003F100B=42", "B0B=7"};
        return settings;
    }
    std::unique_ptr<TSymbolReader> MakeReader(Csp2Driver& driver, RunSettings settings, std::stop_token stop = {})
    {
        return std::make_unique<TSymbolReader>(driver, std::move(settings), texts_, stop, events_);
    }
    std::unique_ptr<TSymbolReader> MakeReader(Csp2Driver& driver, std::vector<std::int32_t> ports = {1})
    {
        return MakeReader(driver, Settings(std::move(ports)));
    }
    bool RunImport(const std::string& directory, ImportPieces pieces = {}, RunSettings settings = {})
    {
        if (settings.linearFileName.empty())
            settings = Settings();
        return ImportFromDirectory(settings, texts_, directory, events_.message, pieces);
    }
    void AppendLines(const std::vector<TSymbolData>& records, const std::string& file = {})
    {
        AppendLinearLines(file.empty() ? LinearFile() : file, {}, records, texts_, events_.message);
    }
    std::string LinearFile() const { return dir_ / "Linear.txt"; }
    std::string RawLog(const std::string& name) const { return dir_ / ("Log/" + name); }

    ProgramDirectory program_;
    const TempDir& dir_ = program_.Dir();
    RecordingUserInterface& ui_ = program_.Ui();
    std::vector<std::string> messages;
    RunEvents events_;
    DownloadTexts texts_ = GermanTexts();
};

} // namespace barvik::test
