/*
 * Runs one job at a time, on a thread of its own or in place, and passes everything it reports to
 * the owner's thread through a locked queue that Deliver drains in order. running_ is set by Begin
 * and cleared only by the queued end call, so both happen on the owner's thread.
 */
#include "platform/BackgroundRun.h"

#include "platform/Error.h"

namespace barvik {

TBackgroundRun::TBackgroundRun(WakeOwner wake) : wake_(std::move(wake)) {}

TBackgroundRun::~TBackgroundRun()
{
    if (thread_.joinable())
        thread_.join();
}

void TBackgroundRun::Begin()
{
    if (running_)
        throw Error("Ein Lauf wurde gestartet, während der vorige noch lief.");
    if (thread_.joinable()) // ended, its end delivered
        thread_.join();
    running_ = true;
}

std::string TBackgroundRun::Attempt(const std::function<void()>& job)
{
    try {
        job();
        return "";
    } catch (const std::exception& e) {
        // An exception with empty text, or one not derived from std::exception, gets the generic
        // text below.
        if (*e.what() != '\0')
            return e.what();
    } catch (...) {
    }
    return "Unerwarteter Fehler im Lauf.";
}

void TBackgroundRun::QueueEnd(Finished finished, const std::string& error)
{
    Queue([this, finished = std::move(finished), error] {
        running_ = false;
        finished(error);
    });
}

void TBackgroundRun::Start(std::function<void()> job, Finished finished)
{
    Begin();
    thread_ = std::thread([this, job = std::move(job), finished = std::move(finished)] { QueueEnd(finished, Attempt(job)); });
}

void TBackgroundRun::StartHere(const std::function<void()>& job, Finished finished)
{
    Begin();
    // The end is queued rather than called here, so Finished runs at the next Deliver, as it does
    // for a job on its own thread.
    QueueEnd(std::move(finished), Attempt(job));
}

void TBackgroundRun::Queue(std::function<void()> call)
{
    bool first = false;
    {
        const std::lock_guard lock(mutex_);
        first = queue_.empty();
        queue_.push_back(std::move(call));
    }
    // Only the entry that finds the queue empty wakes the owner: Deliver drains the whole queue,
    // so one wake serves the batch; wake_ runs outside the lock.
    if (first && wake_)
        wake_();
}

void TBackgroundRun::Deliver()
{
    for (;;) {
        std::function<void()> call;
        {
            const std::lock_guard lock(mutex_);
            if (queue_.empty())
                return;
            call = std::move(queue_.front());
            queue_.pop_front();
        }
        // The lock is released before the call, so the call may queue more or run a nested Deliver
        // without deadlock.
        call();
    }
}

} // namespace barvik
