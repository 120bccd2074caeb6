#pragma once

#include "download/Cs1504Driver.h"
#include "settings/PortTable.h"
#include "download/SerialPort.h"

#include <functional>

namespace barvik {

// The CS1504 on a serial port (or a USB serial adapter, or a pseudo-terminal).
class Cs1504SerialDriver : public Cs1504Driver {
public:
    // The serial device of a COM port; an empty path when the port has none (csp2Init then gives
    // kPortNoSuchDevice). The program hands in the devices read with its settings (PortTable).
    explicit Cs1504SerialDriver(PortResolver resolver, Cs1504Timing timing = {});
    ~Cs1504SerialDriver() override;

    std::unique_ptr<Csp2Driver> NewConnection() const override;

protected:
    std::int32_t OpenLine(std::int32_t port, Line& line) override;
    void CloseLine() override;

private:
    PortResolver resolver_;
    SerialPort port_;
};

} // namespace barvik
