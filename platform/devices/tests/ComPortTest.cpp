// The serial port over a pseudo-terminal: the line settings reach the
// device, packets are split between start and stop strings, writes arrive,
// and the reader's stored settings map onto the port.
#include "platform/devices/ComPort.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices/testing/Pty.h"

namespace {

using namespace devices;

using testes::Pty;

// Asks the open descriptor for its settings, so a test sees what the terminal kept and not what
// was requested.
termios Settings(const TComPort& port) {
    termios t{};
    EXPECT_EQ(::tcgetattr(port.Handle(), &t), 0);
    return t;
}

// The number may have several digits here: "COM12" gives 12 - 1 = 11, hence /dev/ttyS11. "COM0"
// has no device below it and "COMX" has no number, so both pass through unchanged as paths.
TEST(ComPort, PortNamesAndTheirDevices) {
    struct Caso {
        const char* porta;
        const char* dispositivo;
    } casos[] = {{"COM1", "/dev/ttyS0"}, {"com3", "/dev/ttyS2"}, {"COM12", "/dev/ttyS11"},
                 {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM0", "COM0"}, {"COMX", "COMX"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta);
        EXPECT_EQ(TComPort::DevicePath(c.porta), c.dispositivo);
    }
}

// Each case is checked twice: first in the record MontaTermios fills, where all the flags can be
// compared, then on a real open port, where only speed and stop bits are.
TEST(ComPort, LineSettingsReachTheDevice) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    struct Caso {
        int baud;
        speed_t code;
        int bits;
        tcflag_t size;
        TStopBits stop;
        bool cstopb;
        TParityBits parity;
        tcflag_t parityFlags;
        TFlowControl flow;
    } casos[] = {
        {19200, B19200, 8, CS8, TStopBits::sbOneStopBit, false, TParityBits::prNone, 0, TFlowControl::fcNone},
        {9600, B9600, 7, CS7, TStopBits::sbTwoStopBits, true, TParityBits::prEven, PARENB, TFlowControl::fcSoftware},
        {115200, B115200, 8, CS8, TStopBits::sbOneStopBit, false, TParityBits::prNone, 0, TFlowControl::fcHardware},
        {2400, B2400, 5, CS5, TStopBits::sbOne5StopBits, true, TParityBits::prOdd, PARENB | PARODD, TFlowControl::fcNone},
        {38400, B38400, 6, CS6, TStopBits::sbOneStopBit, false, TParityBits::prMark, PARENB | PARODD | CMSPAR,
         TFlowControl::fcNone},
        {4800, B4800, 8, CS8, TStopBits::sbOneStopBit, false, TParityBits::prSpace, PARENB | CMSPAR, TFlowControl::fcNone},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.baud);
        TComPort port;
        port.Port = pty.Slave();
        port.BaudRate = c.baud;
        port.DataBits = c.bits;
        port.StopBits = c.stop;
        port.Parity = c.parity;
        port.FlowControl = c.flow;
        termios t{};
        MontaTermios(port, t);
        EXPECT_EQ(::cfgetispeed(&t), c.code);
        EXPECT_EQ(::cfgetospeed(&t), c.code);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        // termios has a single stop-bit flag, so the one-and-a-half case with five data bits
        // expects CSTOPB just as two stop bits do.
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
        // The three bits are compared together so that a stray one also fails. Mark parity is
        // PARENB, PARODD and CMSPAR; space parity is the same without PARODD.
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.flow == TFlowControl::fcSoftware);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.flow == TFlowControl::fcHardware);
        // a pseudo-terminal keeps eight data bits without parity; speed and stop bits reach it
        port.Open();
        ASSERT_TRUE(port.Connected());
        const termios d = Settings(port);
        EXPECT_EQ(::cfgetospeed(&d), c.code);
        EXPECT_EQ((d.c_cflag & CSTOPB) != 0, c.cstopb);
        port.Close();
        EXPECT_FALSE(port.Connected());
    }
}

TEST(ComPort, PacketsBetweenStartAndStopStrings) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    TComPort port;
    port.Port = pty.Slave();
    // Declared after the port it is attached to, so it is destroyed before it.
    TComDataPacket leitor(port);
    std::vector<std::string> pacotes;
    leitor.OnPacket = [&](const std::string& p) { pacotes.push_back(p); };
    TComLed led(port);
    EXPECT_FALSE(led.Lit());
    port.Open();
    EXPECT_TRUE(led.Lit());

    // one reading arrives in two pieces, two readings in one
    pty.Write("2379166");
    port.ProcessInput(1000);
    EXPECT_TRUE(pacotes.empty());
    // The first piece is still buffered: "2379166" and "70000" join into "237916670000" at the
    // first stop string. "34191" has no stop string yet and raises no event.
    pty.Write("70000\r\n83630000\r\n34191");
    port.ProcessInput(1000);
    EXPECT_EQ(pacotes, (std::vector<std::string>{"237916670000", "83630000"}));

    // with a start string, what comes before it is dropped
    pacotes.clear();
    // Throws away the unfinished "34191", so the second half of the test starts from an empty
    // buffer.
    leitor.ResetBuffer();
    leitor.StartString = "\x02";
    // The literals are split because a hex escape takes in all the hex digits that follow it:
    // "\x02123" would be read as one character. "sem inicio" ends with a stop string but follows
    // no start byte, so it is expected to vanish like "lixo".
    pty.Write("lixo\x02" "123\r\nsem inicio\r\n\x02" "456\r\n");
    // The bytes may need more than one read, so up to three polls are made, ending early once both
    // packets are in.
    for (int i = 0; i < 3 && pacotes.size() < 2; ++i) port.ProcessInput(500);
    EXPECT_EQ(pacotes, (std::vector<std::string>{"123", "456"}));

    port.WriteStr("OK\r\n");
    // Four bytes exactly: with a terminal's usual output processing the line feed would gain a
    // second carriage return, so this also shows that the port is in raw mode.
    EXPECT_EQ(pty.Read(4), "OK\r\n");
    port.Close();
    EXPECT_FALSE(led.Lit());
}

// Changes one setting at a time on the same port object and puts the previous one back to a valid
// value, so each refusal can only come from the setting under test.
TEST(ComPort, RefusalsNameTheDevice) {
    TComPort port;
    port.Port = "/dev/nao-existe-porta";
    try {
        port.Open();
        FAIL() << "opened a missing device";
    } catch (const EComPort& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/nao-existe-porta"), std::string::npos);
    }
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    port.Port = pty.Slave();
    port.BaudRate = 14400;  // no termios speed
    EXPECT_THROW(port.Open(), EComPort);
    port.BaudRate = 9600;
    port.DataBits = 9;
    EXPECT_THROW(port.Open(), EComPort);
    port.DataBits = 7;  // one and a half stop bits only with five data bits
    port.StopBits = TStopBits::sbOne5StopBits;
    EXPECT_THROW(port.Open(), EComPort);
    // The failed attempts must leave no descriptor behind, and writing to a port that is not open
    // raises instead of dropping the text.
    EXPECT_FALSE(port.Connected());
    EXPECT_THROW(port.WriteStr("x"), EComPort);
}

// One port goes through all the cases, so a value that is not recognised shows up as the one the
// previous case left. "12345" and "9" keep 4800 and 7 from the second case; "outro" and the empty
// flow keep the software control set by the third. The second case also stores 7 data bits with
// 1.5 stop bits: the combination is accepted here and refused only by Open.
TEST(ComPort, StoredReaderSettings) {
    struct Caso {
        const char* velocidade;
        const char* dados;
        const char* parada;
        const char* paridade;
        const char* fluxo;
        int baud;
        int bits;
        TStopBits stop;
        TParityBits parity;
        TFlowControl flow;
    } casos[] = {
        {"19200", "8", "1", "Nenhum", "Nenhum", 19200, 8, TStopBits::sbOneStopBit, TParityBits::prNone, TFlowControl::fcNone},
        {"4800", "7", "1.5", "Par", "Hardware", 4800, 7, TStopBits::sbOne5StopBits, TParityBits::prEven,
         TFlowControl::fcHardware},
        {"12345", "9", "2", "Ímpar", "Software", 4800, 7, TStopBits::sbTwoStopBits, TParityBits::prOdd,
         TFlowControl::fcSoftware},
        {"38400", "5", "x", "Marca", "outro", 38400, 5, TStopBits::sbTwoStopBits, TParityBits::prMark,
         TFlowControl::fcSoftware},
        {"2400", "6", "1", "?", "", 2400, 6, TStopBits::sbOneStopBit, TParityBits::prSpace, TFlowControl::fcSoftware},
    };
    TComPort port;
    // These starting values differ from the first case's, so that case has to change speed, data
    // bits and flow.
    port.BaudRate = 1200;
    port.DataBits = 6;
    port.FlowControl = TFlowControl::fcSoftware;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.velocidade);
        AplicaParametros(port, "COM4", c.velocidade, c.dados, c.parada, c.paridade, c.fluxo);
        EXPECT_EQ(port.Port, "COM4");
        EXPECT_EQ(port.BaudRate, c.baud);
        EXPECT_EQ(port.DataBits, c.bits);
        EXPECT_EQ(port.StopBits, c.stop);
        EXPECT_EQ(port.Parity, c.parity);
        EXPECT_EQ(port.FlowControl, c.flow);
    }
}

}  // namespace
