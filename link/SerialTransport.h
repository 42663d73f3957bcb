#pragma once
// The device protocol over a serial port: a termios character device in raw mode
// (57600 baud, 8 data bits, no parity, one stop bit unless told otherwise). Frames
// go out whole and come back as whatever bytes have arrived.
//
// open() takes the port for itself (TIOCEXCL), the way the port was always opened
// without sharing. A configuration step that fails is reported to the setup-error
// handler with the name of the step and opening goes on; only a port that cannot
// be opened at all fails open().

#include "link/Transport.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace dsplink {

constexpr int kSerialBaud = 57600;
constexpr char kSerialParity = 'N';
constexpr int kSerialDataBits = 8;
constexpr int kSerialStopBits = 1;
// A write that makes no progress for this long fails (the port's write time-out).
constexpr std::chrono::milliseconds kSerialWriteTimeout { 1000 };

struct SerialSettings {
    int baud = kSerialBaud;
    char parity = kSerialParity; // 'N', 'E' or 'O'
    int dataBits = kSerialDataBits; // 5..8
    int stopBits = kSerialStopBits; // 1 or 2
};

// Names of the configuration steps as the error message gives them.
constexpr const char* kStepTimeouts = "SetCommTimeouts()";
constexpr const char* kStepMask = "SetCommMask()";
constexpr const char* kStepGetState = "GetCommState()";
constexpr const char* kStepBuildState = "BuildCommDCB()";
constexpr const char* kStepSetState = "SetCommState()";

class SerialTransport : public Transport {
public:
    // `portName` is a device path ("/dev/ttyUSB0", "/dev/pts/3") or a bare name
    // under /dev ("ttyUSB0").
    explicit SerialTransport(std::string portName, SerialSettings settings = {});
    ~SerialTransport() override;

    TransportKind kind() const override { return TransportKind::Serial; }
    bool open() override;
    bool isOpen() const override;
    void close() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;

    const std::string& portName() const { return m_portName; }
    std::string devicePath() const;
    static std::string devicePathFor(const std::string& portName);

    // Called with the step name and errno for every configuration step that failed.
    using SetupErrorHandler = std::function<void(const char* step, int error)>;
    void setSetupErrorHandler(SetupErrorHandler handler);

    // Empties the input and output queues (data not yet read or not yet sent).
    bool purge();
    bool purgeInput();
    // Bytes waiting to be read; -1 when the port is closed or the query failed.
    int bytesWaiting() const;
    // True when the other end hung up or the port failed (nothing more can come).
    bool hungUp() const;
    // The open descriptor for poll(); -1 when closed. It stays valid until close()
    // and must not be closed by the caller.
    int nativeHandle() const;

private:
    struct Port;
    std::shared_ptr<Port> port() const;
    void configure(int fd);

    std::string m_portName;
    SerialSettings m_settings;
    SetupErrorHandler m_onSetupError;
    mutable std::mutex m_mutex;
    std::shared_ptr<Port> m_port;
};

} // namespace dsplink
