/*
 * Keeps one installed UserInterface pointer and falls back to a console implementation, which
 * writes each box to standard error after its title.
 */
#include "platform/UserInterface.h"

#include <iostream>
#include <utility>

namespace barvik {
namespace {

UserInterface*& Installed()
{
    static UserInterface* ui = nullptr;
    return ui;
}

} // namespace

void UserInterface::SetBoxTitles(std::string error, std::string warning)
{
    errorTitle_ = std::move(error);
    warningTitle_ = std::move(warning);
}

void ConsoleUserInterface::ShowError(const std::string& text) { std::cerr << ErrorTitle() << ": " << text << std::endl; }

void ConsoleUserInterface::ShowWarning(const std::string& text) { std::cerr << WarningTitle() << ": " << text << std::endl; }

void ConsoleUserInterface::Beep(BeepKind) { std::cerr << '\a' << std::flush; }

UserInterface& CurrentUserInterface()
{
    static ConsoleUserInterface console;
    // The pointer is read on each call, so SetUserInterface takes effect at once; the installed
    // object must stay alive while it is installed.
    return Installed() != nullptr ? *Installed() : console;
}

void SetUserInterface(UserInterface* ui) { Installed() = ui; }

} // namespace barvik
