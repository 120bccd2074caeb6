#include "platform/UserInterface.h"

#include <iostream>

namespace barvik {
namespace {

UserInterface*& Installed()
{
    static UserInterface* ui = nullptr;
    return ui;
}

} // namespace

void ConsoleUserInterface::ShowError(const std::string& text) { std::cerr << "Fehler: " << text << std::endl; }

void ConsoleUserInterface::ShowWarning(const std::string& text) { std::cerr << "Warnung: " << text << std::endl; }

void ConsoleUserInterface::Beep(BeepKind) { std::cerr << '\a' << std::flush; }

UserInterface& CurrentUserInterface()
{
    static ConsoleUserInterface console;
    return Installed() != nullptr ? *Installed() : console;
}

void SetUserInterface(UserInterface* ui) { Installed() = ui; }

} // namespace barvik
