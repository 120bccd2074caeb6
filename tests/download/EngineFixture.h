#pragma once

#include "download/SymbolReader.h"
#include "platform/DateTime.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"
#include "support/ProgramDirectory.h"

#include <gtest/gtest.h>
#include <memory>

namespace barvik::test {

// A program directory with both settings files; the PC's clock stands at 8 March 2024, 10:00:00.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr DateTimeParts kNow{2024, 3, 8, 10, 0, 0, 0};

    EngineFixture()
    {
        WriteBytes(dir_ / "Setting.Ini", "[Allgemein]\r\nSprache=STD\r\n");
        WriteBytes(dir_ / "Barvik.ini", "");
        SetClock([] { return kNow; });
    }
    ~EngineFixture() override
    {
        SetClock({});
    }

    std::unique_ptr<TSymbolReader> MakeReader(Csp2Driver& driver, StringList ports = {"1"})
    {
        auto reader = std::make_unique<TSymbolReader>(driver);
        reader->OnMessage = [this](const std::string& text) { messages.push_back(text); };
        reader->LinearFileName = LinearFile();
        reader->DeviceMapping = {"1A2003F100B=42", "B0B=7"};
        reader->Ports = std::move(ports);
        return reader;
    }
    std::string LinearFile() const { return dir_ / "Linear.txt"; }
    std::string RawLog(const std::string& name) const { return dir_ / ("Log/" + name); }

    ProgramDirectory program_;
    const TempDir& dir_ = program_.Dir();
    RecordingUserInterface& ui_ = program_.Ui();
    std::vector<std::string> messages;
};

} // namespace barvik::test
