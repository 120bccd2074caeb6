#pragma once

#include "download/PortOutcome.h"

#include <cstdint>
#include <functional>
#include <string>

namespace barvik {

// What a run tells while it goes on, from the run's threads: its owner hands it over to its own.
struct RunEvents {
    std::function<void(const std::string& text)> message;
    // A scanner's download has got so far: its port, scans received, the scanner's count (-1 while
    // they arrive).
    std::function<void(std::int32_t port, std::int32_t done, std::int32_t count)> progress;
    // A download's port is told, in port order, after its messages.
    std::function<void(const PortOutcome& outcome)> portTold;
};

} // namespace barvik
