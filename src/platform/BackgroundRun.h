#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace barvik {

// Runs long work (a download, the clock setting, an import) on a thread of its own, one job at a
// time, so that the window stays live. What the job reports is queued in order and carried out on
// the owner's thread by Deliver, the job's end last of all. Everything the job hands over passes
// through the queue's lock, so the owner sees all that the job wrote before it.
class TBackgroundRun {
public:
    // Called on the job's thread when the queue gets its first entry: the owner is to call Deliver
    // on its own thread soon (a queued call in the window).
    using WakeOwner = std::function<void()>;
    // The job's end, on the owner's thread: the text of the error that ended it, empty when none did.
    using Finished = std::function<void(const std::string& error)>;

    explicit TBackgroundRun(WakeOwner wake);
    // Waits for a running job; what it still reports is dropped.
    ~TBackgroundRun();
    TBackgroundRun(const TBackgroundRun&) = delete;
    TBackgroundRun& operator=(const TBackgroundRun&) = delete;

    // Owner's thread, only while no job runs.
    void Start(std::function<void()> job, Finished finished);
    // The same for a job with nothing to wait for: it runs at once on the owner's thread, and what it
    // reports and its end are delivered like those of a job on its own thread.
    void StartHere(const std::function<void()>& job, Finished finished);
    // Owner's thread: from Start until the job's end has been delivered.
    bool Running() const { return running_; }
    // Job's thread: a call for the owner's thread, after those queued before it.
    void Queue(std::function<void()> call);
    // Owner's thread: makes the queued calls in order. A call may run an event loop of its own (an
    // error box) that delivers the rest.
    void Deliver();

private:
    void Begin();
    // Runs the job; the text of the error that ended it, empty when none did.
    static std::string Attempt(const std::function<void()>& job);
    // Job's side: the end, queued after everything the job reported.
    void QueueEnd(Finished finished, const std::string& error);

    WakeOwner wake_;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::thread thread_;
    bool running_ = false;
};

} // namespace barvik
