/*
 * A DeferredTermination swaps in a SIGTERM handler that only sets a shared atomic flag, which
 * TerminationRequested polls; the destructor puts the saved handler back and clears the flag.
 */
#include "platform/TerminationRequest.h"

#include <atomic>

namespace barvik {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free); // set from a signal handler

void RecordRequest(int) { requested.store(true); }

} // namespace

DeferredTermination::DeferredTermination()
{
    // Clears a request left over from an earlier object.
    requested.store(false);
    struct sigaction action{};
    action.sa_handler = RecordRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previous_);
}

DeferredTermination::~DeferredTermination()
{
    sigaction(SIGTERM, &previous_, nullptr);
    requested.store(false);
}

bool TerminationRequested() { return requested.load(); }

} // namespace barvik
