#include "download/PortScheduler.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace barvik {
namespace {

// Connections for all ports at once, the driver itself being the first; empty when the driver holds
// one port only.
std::vector<std::unique_ptr<Csp2Driver>> ExtraConnections(const Csp2Driver& driver, std::size_t ports)
{
    std::vector<std::unique_ptr<Csp2Driver>> connections;
    for (std::size_t i = 1; i < ports; ++i) {
        connections.push_back(driver.NewConnection());
        if (!connections.back())
            return {};
    }
    return connections;
}

// The ports' threads and how far each has got. Whatever ends the pass, also an error, the destructor
// leaves every port started but not decided as it is (not committed) and waits for every thread, so
// that no thread outlives the pass and no scanner is touched after it.
class PortThreads {
public:
    PortThreads(const PortVisitSteps& steps, std::size_t count) : steps_(steps), ports_(count) {}
    PortThreads(const PortThreads&) = delete;
    PortThreads& operator=(const PortThreads&) = delete;
    ~PortThreads()
    {
        LeaveUndecided();
        for (std::thread& thread : threads_)
            thread.join();
    }

    void Start(std::size_t index, Csp2Driver& link)
    {
        threads_.emplace_back([this, index, &link] { Run(index, link); });
    }

    // Waits until the port is prepared, telling meanwhile the ports before it as they finish. The
    // error its prepare threw, if any.
    std::exception_ptr WaitPrepared(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        while (ports_[index].stage < Stage::Prepared) {
            if (!TellNextIfFinished(lock))
                changed_.wait(lock);
        }
        return ports_[index].error;
    }

    // The port's commit is decided: it finishes, and is told once it has.
    void Decide(std::size_t index, std::exception_ptr commitError)
    {
        const std::lock_guard lock(mutex_);
        Port& port = ports_[index];
        if (!port.error)
            port.error = std::move(commitError);
        port.decision = !port.error;
        decided_ = index + 1;
        changed_.notify_all();
    }

    void WaitFinished(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ports_[index].stage == Stage::Finished; });
    }

    // Tells the decided ports in port order as far as they have finished; with wait, all of them.
    void TellFinished(bool wait)
    {
        std::unique_lock lock(mutex_);
        while (told_ < decided_) {
            if (TellNextIfFinished(lock))
                continue;
            if (!wait)
                return;
            changed_.wait(lock);
        }
    }

    void LeaveUndecided()
    {
        const std::lock_guard lock(mutex_);
        for (Port& port : ports_)
            if (!port.decision)
                port.decision = false;
        changed_.notify_all();
    }

    // The first error of a port told.
    std::exception_ptr FirstError()
    {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < told_; ++i)
            if (ports_[i].error)
                return ports_[i].error;
        return nullptr;
    }

private:
    enum class Stage { Waiting, Prepared, Finished };
    struct Port {
        Stage stage = Stage::Waiting;
        std::optional<bool> decision; // committed, or left as it is
        std::exception_ptr error;
    };

    void Run(std::size_t index, Csp2Driver& link)
    {
        Port& port = ports_[index];
        std::exception_ptr error;
        try {
            steps_.prepare(index, link);
        } catch (...) {
            error = std::current_exception();
        }
        bool committed = false;
        {
            std::unique_lock lock(mutex_);
            port.error = error;
            port.stage = Stage::Prepared;
            changed_.notify_all();
            changed_.wait(lock, [&] { return port.decision.has_value(); });
            committed = *port.decision;
        }
        try {
            steps_.finish(index, link, committed);
            error = nullptr;
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        if (!port.error)
            port.error = error;
        port.stage = Stage::Finished;
        changed_.notify_all();
    }

    // Tells the next port when it is decided and finished, with the lock let go meanwhile.
    bool TellNextIfFinished(std::unique_lock<std::mutex>& lock)
    {
        if (told_ >= decided_ || ports_[told_].stage != Stage::Finished)
            return false;
        const std::size_t index = told_;
        const std::exception_ptr error = ports_[index].error;
        lock.unlock();
        steps_.tell(index, error);
        lock.lock();
        ++told_;
        return true;
    }

    const PortVisitSteps& steps_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Port> ports_;
    std::vector<std::thread> threads_;
    std::size_t decided_ = 0; // the ports whose commit is decided, from the first on
    std::size_t told_ = 0;
};

} // namespace

void VisitPorts(Csp2Driver& driver, std::size_t count, std::stop_token stop, const PortVisitSteps& steps)
{
    const std::vector<std::unique_ptr<Csp2Driver>> connections = ExtraConnections(driver, count);
    const bool atOnce = !connections.empty();
    std::exception_ptr failure;
    {
        PortThreads threads(steps, count); // after the connections: their threads end before them
        for (std::size_t i = 0; atOnce && i < count; ++i)
            threads.Start(i, i == 0 ? driver : *connections[i - 1]);
        for (std::size_t i = 0; i < count && !stop.stop_requested(); ++i) {
            if (!atOnce)
                threads.Start(i, driver);
            failure = threads.WaitPrepared(i);
            if (!failure) {
                try {
                    steps.commit(i);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            threads.Decide(i, failure);
            if (failure)
                break;
            // The one-port wait: a driver that holds one port serves the next port only once this
            // port's thread has cleared its scanner, set its clock and closed it; otherwise both
            // threads would talk through the same connection at once.
            if (!atOnce)
                threads.WaitFinished(i);
            threads.TellFinished(false);
        }
        threads.LeaveUndecided();
        threads.TellFinished(true);
        if (!failure)
            failure = threads.FirstError();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace barvik
