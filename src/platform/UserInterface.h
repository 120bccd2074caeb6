#pragma once

#include <string>

namespace barvik {

// What the library asks of the user interface. The window plugs its own implementation in; without
// one, texts go to standard error and the program goes on as if OK had been pressed.
class UserInterface {
public:
    virtual ~UserInterface() = default;
    // Error box with one OK button; returns when it is closed.
    virtual void ShowError(const std::string& text) = 0;
    // Warning box with one OK button; returns when it is closed.
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void Beep() = 0;
    // True once the application object is being torn down; then no box may be shown.
    virtual bool IsTearingDown() const = 0;
};

class ConsoleUserInterface : public UserInterface {
public:
    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void Beep() override;
    bool IsTearingDown() const override { return false; }
};

UserInterface& CurrentUserInterface();
// nullptr puts the console back. The caller keeps ownership.
void SetUserInterface(UserInterface* ui);

} // namespace barvik
