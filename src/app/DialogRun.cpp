/*
 * Couples a background run to its dialog. The worker's wake-up queues Deliver onto the dialog's
 * thread. Start hands the run a fresh stop token. Close ends the dialog at once, or else records
 * the result so that the run's end closes the dialog instead of calling ended.
 */
#include "app/DialogRun.h"

namespace barvik {

DialogRun::DialogRun(QDialog& dialog)
    : dialog_(dialog), worker_([this] { QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection); })
{
}

DialogRun::~DialogRun() { stop_.request_stop(); }

void DialogRun::Start(RunRequest request, const DriverFactory& drivers, const DownloadTexts& texts, RunEvents events,
                      std::function<void(const RunResult& result)> ended)
{
    // A fresh source for each run, since a stop requested earlier would otherwise end this run at
    // once.
    stop_ = std::stop_source();
    request.stop = stop_.get_token();
    StartRun(worker_, std::move(request), drivers, texts, std::move(events),
             [this, ended = std::move(ended)](RunResult& result) {
                 if (closeWith_)
                     dialog_.done(*closeWith_);
                 else
                     ended(result);
             });
}

void DialogRun::Close(int result)
{
    stop_.request_stop();
    if (!Running()) {
        dialog_.done(result);
        return;
    }
    closeWith_ = result;
    // Disabled so the user cannot start anything more while the run winds down.
    dialog_.setEnabled(false);
}

} // namespace barvik
