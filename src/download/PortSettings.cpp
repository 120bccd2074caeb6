#include "download/PortSettings.h"

#include "settings/MainSettings.h"

namespace barvik {

void TPortDevices::Read(int port) { paths_[port] = ReadPortDevice(port); }

void TPortDevices::Clear() { paths_.clear(); }

std::string TPortDevices::PathOf(int port) const
{
    const auto found = paths_.find(port);
    return found == paths_.end() ? "" : found->second;
}

std::function<std::string(int)> TPortDevices::Resolver() const
{
    return [this](int port) { return PathOf(port); };
}

} // namespace barvik
