#pragma once

#include "controls/CheckEdit.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "support/RecordingUserInterface.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace barvik::test {

// A window holding an edit box and a line edit to leave it for, under the German formats, a clock
// standing at the given time and a recording user interface; all undone when it goes.
class EditWindow {
public:
    explicit EditWindow(const DateTimeParts& now) : savedFormats_(FormatSettings())
    {
        ForceGermanFormats();
        SetClock([now] { return now; });
        auto* layout = new QVBoxLayout(window_.get());
        edit = new TEnhEdit(window_.get());
        next = new QLineEdit(window_.get());
        layout->addWidget(edit);
        layout->addWidget(next);
    }
    ~EditWindow()
    {
        window_.reset();
        SetClock({});
        FormatSettings() = savedFormats_;
    }
    EditWindow(const EditWindow&) = delete;
    EditWindow& operator=(const EditWindow&) = delete;

    // Shows the window at a fixed place and waits until it is active.
    bool Show()
    {
        window_->move(100, 100);
        window_->show();
        window_->activateWindow();
        return QTest::qWaitForWindowActive(window_.get());
    }

    // Where a test adds controls of its own beside the edit box.
    QWidget* Window() const { return window_.get(); }

    RecordingUserInterface ui;
    TEnhEdit* edit = nullptr;
    QLineEdit* next = nullptr;

private:
    TFormatSettings savedFormats_;
    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
};

} // namespace barvik::test
