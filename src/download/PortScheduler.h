#pragma once

#include "download/Csp2Driver.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <stop_token>

namespace barvik {

// What a pass does at each port, in three steps on the port's own thread and the caller's.
struct PortVisitSteps {
    // On the port's thread: opens the port and gets ready what is to be committed.
    std::function<void(std::size_t index, Csp2Driver& link)> prepare;
    // On the caller's thread, in port order, once the port is prepared and every port before it is
    // committed: makes its result durable. Not called for a port whose prepare threw.
    std::function<void(std::size_t index)> commit;
    // On the port's thread once its commit is decided: committed says whether it was made.
    std::function<void(std::size_t index, Csp2Driver& link, bool committed)> finish;
    // On the caller's thread, in port order, as soon as the port is finished: error is the first
    // that its steps threw, if any.
    std::function<void(std::size_t index, const std::exception_ptr& error)> tell;
};

// Carries out one visit per port: all at once, each on a connection and thread of its own, where the
// driver gives further connections; one after another on the driver where it holds one port only.
// Either way, the ports are committed and told in port order, each told as soon as it is finished.
// A stop ends the pass before the next port: it and the ports after it are not committed (a port
// already started is finished as not committed) nor told. An error ends the pass at its port: the
// ports up to it are told, and the error then reaches the caller.
void VisitPorts(Csp2Driver& driver, std::size_t count, std::stop_token stop, const PortVisitSteps& steps);

} // namespace barvik
