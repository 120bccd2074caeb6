#pragma once

#include <string>
#include <vector>

namespace barvik {

// One line of a raw device log and the file it belongs in.
struct RawLogEntry {
    std::string fileName;
    std::string line;
};

// What the visit to one port tells, kept in the order told: messages, raw log lines and the ends of
// the port's raw log. A pass that visits its ports at the same time hands each port's output on in
// port order, so that the memo and the raw logs get exactly what one port after another would give.
class PortOutput {
public:
    enum class Kind { Message, RawLogLine, RawLogEnd };
    struct Item {
        Kind kind;
        std::string message; // Message
        RawLogEntry entry;   // RawLogLine
    };

    void Tell(std::string message) { items_.push_back({Kind::Message, std::move(message), {}}); }
    void Log(RawLogEntry entry) { items_.push_back({Kind::RawLogLine, {}, std::move(entry)}); }
    void EndLog() { items_.push_back({Kind::RawLogEnd, {}, {}}); }
    const std::vector<Item>& Items() const { return items_; }

private:
    std::vector<Item> items_;
};

} // namespace barvik
