#pragma once

#include "platform/UserInterface.h"

namespace barvik {

// Boxes with one OK button, titled in the window's language. Without a display (the offscreen platform, as from cron) a
// box must not block: it falls back to the console, whose text goes to standard error, and the
// program goes on as if OK had been pressed.
class QtUserInterface : public ConsoleUserInterface {
public:
    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void Beep(BeepKind kind) override;
    bool IsTearingDown() const override { return tearingDown_; }
    void SetTearingDown() { tearingDown_ = true; }

private:
    bool tearingDown_ = false;
};

} // namespace barvik
