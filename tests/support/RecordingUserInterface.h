#pragma once

#include "platform/UserInterface.h"

#include <string>
#include <vector>

namespace barvik::test {

// Records every box instead of showing it, and installs itself for its lifetime.
class RecordingUserInterface : public UserInterface {
public:
    RecordingUserInterface() { SetUserInterface(this); }
    ~RecordingUserInterface() override { SetUserInterface(nullptr); }

    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void Beep(BeepKind kind) override { beeps.push_back(kind); }
    bool IsTearingDown() const override { return tearingDown; }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<BeepKind> beeps;
    bool tearingDown = false;
};

} // namespace barvik::test
