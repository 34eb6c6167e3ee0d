#pragma once
// A serial port on termios as the serial component of the original platform
// offers it: port name, speed, data bits, stop bits, parity and flow control
// set before Open; what arrives is handed to the attached packet splitters
// (an optional start string, a stop string; one packet event per stop) when
// the caller polls (ProcessInput); connection changes light the attached
// LEDs. "COMn" names /dev/ttyS(n-1); any other name is a device path.
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

struct termios;

namespace devices {

class EComPort : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum class TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum class TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum class TFlowControl { fcNone, fcHardware, fcSoftware };

class TComDataPacket;

class TComPort {
public:
    TComPort() = default;
    ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    std::string Port = "COM1";
    int BaudRate = 9600;
    int DataBits = 8;  // 5 to 8
    TStopBits StopBits = TStopBits::sbOneStopBit;
    TParityBits Parity = TParityBits::prNone;
    TFlowControl FlowControl = TFlowControl::fcNone;

    // The device a port name stands for ("COM3" -> "/dev/ttyS2").
    static std::string DevicePath(const std::string& port);
    static bool SpeedSupported(int baudRate);

    // Raises EComPort naming the device when it cannot be opened or set.
    void Open();
    void Close();
    bool Connected() const { return fd_ >= 0; }
    int Handle() const { return fd_; }

    // Writes everything or raises EComPort.
    void WriteStr(const std::string& text);
    // Reads what arrived within timeoutMs (0: only what is waiting) and
    // hands it to the packet splitters; the bytes read.
    std::string ProcessInput(int timeoutMs = 0);
    // Drops what waits in the input and/or output buffers (the splitters'
    // partial packets with the input).
    void ClearBuffer(bool Input, bool Output);

    std::function<void(const std::string&)> OnRxChar;
    // Connected (true) or closed (false): the LEDs' signal.
    std::vector<std::function<void(bool)>> ConnectionListeners;

private:
    friend class TComDataPacket;
    void Notify(bool connected);
    int fd_ = -1;
    std::vector<TComDataPacket*> packets_;
};

// Splits the port's input into packets: with a start string, what comes
// before it is dropped; each stop string ends one packet (without the stop).
class TComDataPacket {
public:
    explicit TComDataPacket(TComPort& port);
    ~TComDataPacket();
    std::string StartString;
    std::string StopString = "\r\n";
    std::function<void(const std::string&)> OnPacket;
    // Bytes as they came from the port.
    void Feed(const std::string& bytes);
    void ResetBuffer() { buffer_.clear(); }

private:
    friend class TComPort;
    TComPort* port_;
    std::string buffer_;
};

// The connection LED: lit while the port is open.
class TComLed {
public:
    explicit TComLed(TComPort& port);
    bool Lit() const { return lit_; }

private:
    bool lit_ = false;
};

class TComPort;
// The line settings of a port written into a termios record (raw mode,
// receiver on, modem lines ignored); raises EComPort for a speed termios
// lacks or data bits outside 5 to 8.
void MontaTermios(const TComPort& Port, termios& t);

// The reader's settings as the workstation register stores them: speed
// among 2400 to 38400 and data bits 5 to 8 (others keep the port's value),
// stop bits "1", "1.5" (else two), parity "Nenhum", "Par", "Ímpar",
// "Marca" (else space), flow "Nenhum", "Hardware", "Software" (else kept).
void AplicaParametros(TComPort& Port, const std::string& Porta, const std::string& Velocidade,
                      const std::string& BitsDados, const std::string& BitsParada, const std::string& Paridade,
                      const std::string& ControleFluxo);

// The port's set-up dialog: a modal form of six choices; OK applies them
// (and reopens an open port), Cancel leaves the port as it was.
bool SetupDialog(TComPort& Port);

}  // namespace devices
