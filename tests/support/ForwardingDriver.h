#pragma once

#include "download/Run.h"

namespace barvik::test {

// Hands every call on to a driver that a test keeps, so that the driver a run makes for itself talks
// to the test's scripted scanners.
class ForwardingDriver : public Csp2Driver {
public:
    explicit ForwardingDriver(Csp2Driver& target) : target_(target) {}

    std::int32_t csp2Init(std::int32_t port) override { return target_.csp2Init(port); }
    std::int32_t csp2WakeUp() override { return target_.csp2WakeUp(); }
    std::int32_t csp2DataAvailable() override { return target_.csp2DataAvailable(); }
    std::int32_t csp2ReadData() override { return target_.csp2ReadData(); }
    std::int32_t csp2GetDeviceId(std::span<std::uint8_t> buffer) override { return target_.csp2GetDeviceId(buffer); }
    std::int32_t csp2GetPacket(std::span<std::uint8_t> buffer, std::int32_t index) override
    {
        return target_.csp2GetPacket(buffer, index);
    }
    std::int32_t csp2TimeStamp2Str(std::span<const std::uint8_t, 4> packedTime, std::span<char> text) override
    {
        return target_.csp2TimeStamp2Str(packedTime, text);
    }
    std::int32_t csp2ClearData() override { return target_.csp2ClearData(); }
    std::int32_t csp2SetTime(std::span<const std::uint8_t, 6> time) override { return target_.csp2SetTime(time); }
    std::int32_t csp2Restore() override { return target_.csp2Restore(); }
    std::int32_t csp2GetStatus() override { return target_.csp2GetStatus(); }
    std::int32_t csp2GetTime(std::span<std::uint8_t, 6> time) override { return target_.csp2GetTime(time); }
    void SetReceiveProgress(ReceiveProgress progress) override { target_.SetReceiveProgress(std::move(progress)); }
    void SetStop(std::stop_token stop) override { target_.SetStop(std::move(stop)); }
    std::unique_ptr<Csp2Driver> NewConnection() const override { return target_.NewConnection(); }

private:
    Csp2Driver& target_;
};

// A factory for runs that all talk to the test's driver.
inline DriverFactory ForwardingTo(Csp2Driver& target)
{
    return [&target](const PortResolver&) { return std::make_unique<ForwardingDriver>(target); };
}

} // namespace barvik::test
