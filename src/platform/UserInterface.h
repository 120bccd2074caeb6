#pragma once

#include <string>

namespace barvik {

// The two sounds the program makes: the default sound for a refused keystroke, the critical-stop
// sound for an entry that failed its check.
enum class BeepKind { Default, Critical };

// What the library asks of the user interface. The window plugs its own implementation in; without
// one, texts go to standard error and the program goes on as if OK had been pressed.
class UserInterface {
public:
    virtual ~UserInterface() = default;
    // Error box with one OK button; returns when it is closed.
    virtual void ShowError(const std::string& text) = 0;
    // Warning box with one OK button; returns when it is closed.
    virtual void ShowWarning(const std::string& text) = 0;
    // Must return at once, also without a display.
    virtual void Beep(BeepKind kind) = 0;
    // True once the application object is being torn down; then no box may be shown.
    virtual bool IsTearingDown() const = 0;

    // The titles of the error and the warning box, in the window's language ("Fehler", "Warnung").
    void SetBoxTitles(std::string error, std::string warning);
    const std::string& ErrorTitle() const { return errorTitle_; }
    const std::string& WarningTitle() const { return warningTitle_; }

private:
    std::string errorTitle_ = "Fehler";
    std::string warningTitle_ = "Warnung";
};

// Each text on standard error, after its box's title.
class ConsoleUserInterface : public UserInterface {
public:
    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void Beep(BeepKind kind) override;
    bool IsTearingDown() const override { return false; }
};

UserInterface& CurrentUserInterface();
// nullptr puts the console back. The caller keeps ownership.
void SetUserInterface(UserInterface* ui);

} // namespace barvik
