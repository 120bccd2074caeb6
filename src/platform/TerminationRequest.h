#pragma once

#include <csignal>

namespace barvik {

// While an object lives, SIGTERM (what systemd sends to stop a service) only records the request,
// so that work that must not stop halfway can end at its next safe point; afterwards SIGTERM does
// again what it did before. One at a time.
class DeferredTermination {
public:
    DeferredTermination();
    ~DeferredTermination();
    DeferredTermination(const DeferredTermination&) = delete;
    DeferredTermination& operator=(const DeferredTermination&) = delete;

private:
    struct sigaction previous_{};
};

// Whether SIGTERM arrived since the DeferredTermination that lives now began.
bool TerminationRequested();

} // namespace barvik
