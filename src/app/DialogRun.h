#pragma once

#include "download/Run.h"
#include "platform/BackgroundRun.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <stop_token>

namespace barvik {

// A run that a dialog starts beside it (asking scanners for their device IDs), so that the dialog
// stays live. A stop ends the run as soon as the run allows (within one interrogate). A dialog
// closed during the run closes once the run has ended, with its controls off meanwhile: the ports
// being asked may take seconds, and neither the window nor the user must wait for it.
class DialogRun : public QObject {
    Q_OBJECT

public:
    explicit DialogRun(QDialog& dialog);
    // Stops the run and waits for it.
    ~DialogRun();
    DialogRun(const DialogRun&) = delete;
    DialogRun& operator=(const DialogRun&) = delete;

    bool Running() const { return worker_.Running(); }
    // The request gets a stop of its own; ended follows on the dialog's thread, unless the dialog
    // is closing.
    void Start(RunRequest request, const DriverFactory& drivers, const DownloadTexts& texts, RunEvents events,
               std::function<void(const RunResult& result)> ended);
    void Stop() { stop_.request_stop(); }
    bool StopRequested() const { return stop_.stop_requested(); }
    // From the run's thread: a call on the dialog's thread, in order with the run's end.
    void Queue(std::function<void()> call) { worker_.Queue(std::move(call)); }
    // Closes the dialog with the result: at once, or when the run has ended.
    void Close(int result);

private:
    // Called by name, so that Qt makes the queued call itself: the thread sanitizer cannot see the
    // locks of Qt's event queue, and would take a call object made by the run's thread and read on
    // the dialog's for raced.
    Q_INVOKABLE void Deliver() { worker_.Deliver(); }

    QDialog& dialog_;
    std::stop_source stop_;
    std::optional<int> closeWith_;
    // Last, so that it goes first: until its thread has ended, the run may still queue calls.
    TBackgroundRun worker_;
};

} // namespace barvik
