#include "platform/TerminationRequest.h"

#include <gtest/gtest.h>

#include <atomic>

namespace barvik {
namespace {

std::atomic<int> earlierHandlerCalls{0};
void EarlierHandler(int) { ++earlierHandlerCalls; }

// While a deferral lives SIGTERM is only recorded; afterwards the handler from before is back.
TEST(DeferredTermination, RecordsSigtermAndGivesTheEarlierHandlerBack)
{
    struct sigaction earlier{};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction saved{};
    ASSERT_EQ(sigaction(SIGTERM, &earlier, &saved), 0);
    {
        const DeferredTermination deferral;
        EXPECT_FALSE(TerminationRequested());
        raise(SIGTERM);
        EXPECT_TRUE(TerminationRequested());
        EXPECT_EQ(earlierHandlerCalls, 0);
    }
    raise(SIGTERM);
    EXPECT_EQ(earlierHandlerCalls, 1);
    {
        const DeferredTermination next; // a new deferral starts without a request
        EXPECT_FALSE(TerminationRequested());
    }
    sigaction(SIGTERM, &saved, nullptr);
}

} // namespace
} // namespace barvik
