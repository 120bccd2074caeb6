/*
 * Tests TBackgroundRun from the owner's side. The fixture gives it a wake callback that counts
 * wake-ups under a mutex, and DeliverUntilFinished sleeps on that count and calls Deliver on the
 * test thread until Running turns false. The tests check that queued reports and the end callback
 * arrive in order, that a second Start is refused, and that StartHere delivers in the same way.
 */
#include "platform/BackgroundRun.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace barvik {
namespace {

// The owner's side: Deliver is called on the test's thread whenever the job has woken it.
class BackgroundRunTest : public ::testing::Test {
protected:
    void DeliverUntilFinished()
    {
        while (run_.Running()) {
            {
                std::unique_lock lock(mutex_);
                // Several wake-ups before this point fold into one Deliver call. The predicate
                // also catches a wake that happened before the wait began.
                woken_.wait(lock, [this] { return wakeUps_ > 0; });
                wakeUps_ = 0;
            }
            run_.Deliver();
        }
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    int wakeUps_ = 0;
    // Declared after mutex_, woken_ and wakeUps_, so these exist before the callback can run.
    // Members are destroyed in reverse order, so they also outlive run_.
    TBackgroundRun run_{[this] {
        const std::lock_guard lock(mutex_);
        ++wakeUps_;
        woken_.notify_all();
    }};
    std::vector<std::string> delivered_; // owner's thread only
};

TEST_F(BackgroundRunTest, ReportsArriveInOrderAndTheEndLast)
{
    // Both passes reuse the same run_, so it must start again once a run has finished.
    for (const bool fails : {false, true}) {
        delivered_.clear();
        run_.Start(
            [this, fails] {
                for (int i = 0; i < 200; ++i)
                    run_.Queue([this, i] { delivered_.push_back(std::to_string(i)); });
                if (fails)
                    throw Error("Die Linear-Datei kann nicht geöffnet werden.");
            },
            [this](const std::string& error) { delivered_.push_back("end:" + error); });
        EXPECT_TRUE(run_.Running());
        DeliverUntilFinished();
        // 200 reports plus exactly one end entry. ASSERT stops the test here, so the index loop
        // below cannot read past the end.
        ASSERT_EQ(delivered_.size(), 201u);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(delivered_[static_cast<std::size_t>(i)], std::to_string(i));
        EXPECT_EQ(delivered_.back(), fails ? "end:Die Linear-Datei kann nicht geöffnet werden." : "end:");
    }
}

TEST_F(BackgroundRunTest, SecondStartWhileRunningIsRefused)
{
    std::atomic<bool> release{false};
    // The job spins until release, so run_ stays Running while the second Start is tried.
    run_.Start([&] { while (!release) std::this_thread::yield(); }, [](const std::string&) {});
    EXPECT_THROW(run_.Start([] {}, [](const std::string&) {}), Error);
    // Without this release, DeliverUntilFinished would wait forever.
    release = true;
    DeliverUntilFinished();
    EXPECT_FALSE(run_.Running());
}

// A job with nothing to wait for runs on the owner's thread at once; its reports and its end still
// come through Deliver, in order, as from a thread.
TEST_F(BackgroundRunTest, AJobRunHereIsDeliveredLikeAnyOther)
{
    for (const bool fails : {false, true}) {
        delivered_.clear();
        std::thread::id ranOn;
        run_.StartHere(
            [&] {
                ranOn = std::this_thread::get_id();
                run_.Queue([this] { delivered_.push_back("report"); });
                if (fails)
                    throw Error("kaputt");
            },
            [this](const std::string& error) { delivered_.push_back("end:" + error); });
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        EXPECT_TRUE(run_.Running());
        // Nothing has been delivered yet, even though the job has already run.
        EXPECT_TRUE(delivered_.empty());
        DeliverUntilFinished();
        EXPECT_EQ(delivered_, (std::vector<std::string>{"report", fails ? "end:kaputt" : "end:"}));
    }
}

} // namespace
} // namespace barvik
