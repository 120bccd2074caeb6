#pragma once

#include "platform/UserInterface.h"

namespace barvik {

// Boxes in German with one OK button. Without a display (the offscreen platform, as from cron) a
// box must not block: its text goes to standard error and the program goes on as if OK had been
// pressed.
class QtUserInterface : public UserInterface {
public:
    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void Beep() override;
    bool IsTearingDown() const override { return tearingDown_; }
    void SetTearingDown() { tearingDown_ = true; }

private:
    bool tearingDown_ = false;
};

// True when the program runs without a display.
bool IsHeadless();

} // namespace barvik
