/*
 * Drives a serial line through termios and cuts what arrives into packets. The settings are plain
 * fields of the port and reach the device only in Open, so a change made while it is open waits
 * for a Close and a new Open. Nothing is read in the background: the program has to call
 * ProcessInput, which hands the same bytes first to OnRxChar and then to each packet splitter.
 * Port and splitters point at each other, and whichever is destroyed first removes the link.
 */
#include "platform/devices/ComPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/Strings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace devices {

namespace {

struct Velocidade {
    int baud;
    speed_t code;
};
// termios takes speed codes, not plain numbers, so each rate needs its constant. SpeedSupported
// and MontaTermios both search this table, so a rate added here is accepted by both.
constexpr Velocidade Velocidades[] = {{110, B110},     {300, B300},     {600, B600},     {1200, B1200},
                                      {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200},
                                      {38400, B38400}, {57600, B57600}, {115200, B115200}};

// Reads errno, so it has to run before any other call that may change it.
std::string Erro(const std::string& acao, const std::string& dispositivo) {
    return acao + " " + dispositivo + ": " + std::strerror(errno);
}

}  // namespace

// COM names count from 1 and ttyS devices from 0: " com3 " gives /dev/ttyS2. A name that doesn't
// fit, such as COM0 or a device path, comes back trimmed but with its case kept, since paths are
// case sensitive.
std::string TComPort::DevicePath(const std::string& port) {
    const std::string p = rtl::UpperCase(rtl::Trim(port));
    if (p.size() > 3 && p.compare(0, 3, "COM") == 0) {
        bool digitos = true;
        for (size_t i = 3; i < p.size(); ++i)
            if (p[i] < '0' || p[i] > '9') digitos = false;
        // At most three digits, which also keeps stoi from overflowing.
        if (digitos && p.size() <= 6) {
            const int n = std::stoi(p.substr(3));
            if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return rtl::Trim(port);
}

bool TComPort::SpeedSupported(int baudRate) {
    for (const Velocidade& v : Velocidades)
        if (v.baud == baudRate) return true;
    // 14400 has no termios speed: it is refused when the port opens.
    return false;
}

// Writes the port's settings over t and throws EComPort for a combination the line can't have. It
// touches no device, so Open can also use it as a check.
void MontaTermios(const TComPort& Port, termios& t) {
    if (Port.DataBits < 5 || Port.DataBits > 8)
        throw EComPort("porta " + Port.Port + ": " + std::to_string(Port.DataBits) + " bits de dados");
    speed_t velocidade = 0;
    bool achou = false;
    for (const Velocidade& v : Velocidades)
        if (v.baud == Port.BaudRate) {
            velocidade = v.code;
            achou = true;
        }
    if (!achou) throw EComPort("porta " + Port.Port + ": velocidade " + std::to_string(Port.BaudRate) + " não suportada");
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect works; CREAD turns
    // the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CSIZE;
    static const tcflag_t Tamanhos[] = {CS5, CS6, CS7, CS8};
    // The size bits are a field, not separate flags, so they are cleared above before one is set.
    // The range check at the top keeps the index between 0 and 3: 8 data bits pick CS8.
    t.c_cflag |= Tamanhos[Port.DataBits - 5];
    // termios knows one or two stop bits; the line sends 1.5 where it would
    // send two with five data bits, as the serial chips do, and refuses 1.5
    // with more data bits, as they do.
    if (Port.StopBits == TStopBits::sbOne5StopBits && Port.DataBits != 5)
        throw EComPort("porta " + Port.Port + ": 1,5 bits de parada só com 5 bits de dados");
    if (Port.StopBits == TStopBits::sbOneStopBit) t.c_cflag &= ~CSTOPB;
    else t.c_cflag |= CSTOPB;
    // cfmakeraw leaves some of these flags as the device had them, PARODD, CMSPAR and IXOFF among
    // them. Without the clearing, a setting from the port's last user would mix with the ones
    // chosen below.
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    switch (Port.Parity) {
        case TParityBits::prNone: break;
        case TParityBits::prOdd: t.c_cflag |= PARENB | PARODD; break;
        case TParityBits::prEven: t.c_cflag |= PARENB; break;
        // With CMSPAR the parity bit is constant: 1 when PARODD is set (mark), 0 when it is not
        // (space).
        case TParityBits::prMark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case TParityBits::prSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (Port.Parity != TParityBits::prNone) t.c_iflag |= INPCK;
    t.c_cflag &= ~CRTSCTS;
    if (Port.FlowControl == TFlowControl::fcHardware) t.c_cflag |= CRTSCTS;
    if (Port.FlowControl == TFlowControl::fcSoftware) t.c_iflag |= IXON | IXOFF;
    // With both at zero a read returns at once with whatever is there; the waiting is left to
    // poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, velocidade);
    ::cfsetospeed(&t, velocidade);
}

// Close comes first, so listeners still hear of the disconnection. The splitters are not owned
// here: they are only detached, so that one destroyed later doesn't reach for a port that is gone.
TComPort::~TComPort() {
    Close();
    for (TComDataPacket* p : packets_) p->port_ = nullptr;
}

void TComPort::Open() {
    if (Connected()) return;
    const std::string dispositivo = DevicePath(Port);
    termios desejado{};
    // A trial run on an empty struct: wrong settings throw here, before there is a descriptor to
    // close. The second call, with the device's own flags, sees settings that have already passed.
    MontaTermios(*this, desejado);
    // O_NOCTTY keeps the device from becoming the process's controlling terminal. O_NONBLOCK keeps
    // open from waiting for a carrier and lets the read loop in ProcessInput end when the input is
    // drained.
    const int fd = ::open(dispositivo.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw EComPort(Erro("abrindo", dispositivo));
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        // The message is built before close, which could overwrite errno.
        const std::string e = Erro("lendo a configuração de", dispositivo);
        ::close(fd);
        throw EComPort(e);
    }
    MontaTermios(*this, t);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        const std::string e = Erro("configurando", dispositivo);
        ::close(fd);
        throw EComPort(e);
    }
    // Stored only once the device is configured, so a failed Open leaves the port closed. Half a
    // packet from an earlier session is dropped before the listeners are told.
    fd_ = fd;
    for (TComDataPacket* p : packets_) p->ResetBuffer();
    Notify(true);
}

void TComPort::Close() {
    if (!Connected()) return;
    ::close(fd_);
    // Cleared before Notify, so listeners find the port already closed.
    fd_ = -1;
    Notify(false);
}

void TComPort::Notify(bool connected) {
    for (auto& f : ConnectionListeners) f(connected);
}

// One write may take only part of the text: if 6 of 10 bytes go, the next call offers the last 4.
// It returns once write has taken them all, which doesn't mean they have left the line.
void TComPort::WriteStr(const std::string& text) {
    if (!Connected()) throw EComPort("porta " + Port + " fechada");
    size_t feito = 0;
    while (feito < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + feito, text.size() - feito);
        if (n > 0) {
            feito += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) throw EComPort(Erro("escrevendo em", DevicePath(Port)));
        // The output queue is full or the call was interrupted: wait up to a second for room, then
        // try again whatever poll said.
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 1000);
    }
}

// Waits up to timeoutMs for the first bytes, then takes all that is there without waiting more.
// Zero only looks, and a negative time waits without limit, as poll does. A closed port, a timeout
// or no data gives an empty string and calls no event.
std::string TComPort::ProcessInput(int timeoutMs) {
    if (!Connected()) return {};
    std::string lido;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return lido;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            lido.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (lido.empty()) return lido;
    if (OnRxChar) OnRxChar(lido);
    // a splitter's event may free another splitter: walk a copy
    const std::vector<TComDataPacket*> pacotes = packets_;
    for (TComDataPacket* pk : pacotes) pk->Feed(lido);
    return lido;
}

// Input also empties the splitters, even with the port closed, since bytes already read from the
// device wait there and tcflush can't reach them.
void TComPort::ClearBuffer(bool Input, bool Output) {
    if (Input)
        for (TComDataPacket* p : packets_) p->ResetBuffer();
    if (!Connected() || (!Input && !Output)) return;
    ::tcflush(fd_, Input && Output ? TCIOFLUSH : Input ? TCIFLUSH : TCOFLUSH);
}

// The port keeps a bare pointer, not ownership; the destructor takes it out again, unless the port
// went first and has set port_ to null.
TComDataPacket::TComDataPacket(TComPort& port) : port_(&port) { port.packets_.push_back(this); }

TComDataPacket::~TComDataPacket() {
    if (!port_) return;
    auto& v = port_->packets_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (*it == this) {
            v.erase(it);
            break;
        }
}

// Packets may arrive in pieces or several at once, so bytes gather in buffer_ and the loop runs
// until no whole packet is left. With start S and stop E, xS12EyS3 delivers 12 and keeps S3 for
// the next call.
void TComDataPacket::Feed(const std::string& bytes) {
    buffer_ += bytes;
    for (;;) {
        if (!StartString.empty()) {
            const size_t inicio = buffer_.find(StartString);
            // The start string itself may be cut between two reads. With the start STX, abcST
            // loses 5 - 3 + 1 = 3 bytes and keeps ST.
            if (inicio == std::string::npos) {
                // keep a tail that may be the start of the start string
                if (buffer_.size() >= StartString.size()) buffer_.erase(0, buffer_.size() - StartString.size() + 1);
                return;
            }
            buffer_.erase(0, inicio + StartString.size());
            // the start stays consumed; the packet runs to the stop
            const size_t fim = buffer_.find(StopString);
            if (StopString.empty() || fim == std::string::npos) {
                // The start was cut off above, so it is put back for the next call to find;
                // otherwise the rest of the packet would be thrown away as noise.
                buffer_.insert(0, StartString);
                return;
            }
            const std::string pacote = buffer_.substr(0, fim);
            buffer_.erase(0, fim + StopString.size());
            if (OnPacket) OnPacket(pacote);
            continue;
        }
        // An empty StopString would be found at 0 and erase nothing, and the loop would never end.
        if (StopString.empty()) return;
        const size_t fim = buffer_.find(StopString);
        if (fim == std::string::npos) return;
        const std::string pacote = buffer_.substr(0, fim);
        // Taken out of the buffer before the event, so the packet is not seen again. Two stops in
        // a row give an empty packet.
        buffer_.erase(0, fim + StopString.size());
        if (OnPacket) OnPacket(pacote);
    }
}

// Listeners hear only of later changes, so the starting state is read from the port.
TComLed::TComLed(TComPort& port) : lit_(port.Connected()) {
    port.ConnectionListeners.push_back([this](bool c) { lit_ = c; });
}

// Turns setting texts into port fields without touching an open line. Texts that match nothing are
// treated differently: speed, data bits and flow control keep their old value, stop bits become
// two and parity becomes space. Case and accents must match.
void AplicaParametros(TComPort& Port, const std::string& Porta, const std::string& Velocidade,
                      const std::string& BitsDados, const std::string& BitsParada, const std::string& Paridade,
                      const std::string& ControleFluxo) {
    Port.Port = Porta;
    const std::string v = rtl::Trim(Velocidade);
    for (const char* s : {"2400", "4800", "9600", "14400", "19200", "38400"})
        if (v == s) Port.BaudRate = std::stoi(v);
    const std::string b = rtl::Trim(BitsDados);
    if (b == "5" || b == "6" || b == "7" || b == "8") Port.DataBits = std::stoi(b);
    const std::string p = rtl::Trim(BitsParada);
    Port.StopBits = p == "1" ? TStopBits::sbOneStopBit : p == "1.5" || p == "1,5" ? TStopBits::sbOne5StopBits
                                                                                   : TStopBits::sbTwoStopBits;
    const std::string par = rtl::Trim(Paridade);
    Port.Parity = par == "Nenhum" || par == "Nenhuma" ? TParityBits::prNone
                  : par == "Par"                      ? TParityBits::prEven
                  : par == "Ímpar"                    ? TParityBits::prOdd
                  : par == "Marca"                    ? TParityBits::prMark
                                                      : TParityBits::prSpace;
    const std::string f = rtl::Trim(ControleFluxo);
    if (f == "Nenhum") Port.FlowControl = TFlowControl::fcNone;
    if (f == "Hardware") Port.FlowControl = TFlowControl::fcHardware;
    if (f == "Software") Port.FlowControl = TFlowControl::fcSoftware;
}

// Returns false, with the port untouched, unless the form closes with OK.
bool SetupDialog(TComPort& Port) {
    auto form = ui::MakeOwned<ui::TForm>("F_ConfiguraPortaSerial");
    form->SetCaption("Configuração da Porta Serial");
    auto combo = [&](const char* nome, std::initializer_list<const char*> itens, const std::string& atual) {
        auto& c = ui::CreateControl<ui::TComboBox>(*form, nome, form.get());
        c.Style = ui::TComboBoxStyle::csDropDownList;
        for (const char* i : itens) c.Items().Add(i);
        c.SetItemIndex(c.Items().IndexOf(atual));
        return &c;
    };
    // These tables are indexed by the enum's number, and further down the chosen index is cast
    // back to the enum. The tables, the combo lists and the enums must therefore keep the same
    // order.
    static const char* const Paridades[] = {"Nenhum", "Ímpar", "Par", "Marca", "Espaço"};
    static const char* const Paradas[] = {"1", "1.5", "2"};
    static const char* const Fluxos[] = {"Nenhum", "Hardware", "Software"};
    auto* porta = combo("cbPorta", {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}, Port.Port);
    auto* velocidade = combo("cbVelocidade", {"2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"},
                             std::to_string(Port.BaudRate));
    auto* dados = combo("cbBitsDados", {"5", "6", "7", "8"}, std::to_string(Port.DataBits));
    auto* parada = combo("cbBitsParada", {"1", "1.5", "2"}, Paradas[static_cast<int>(Port.StopBits)]);
    auto* paridade = combo("cbParidade", {"Nenhum", "Ímpar", "Par", "Marca", "Espaço"},
                           Paridades[static_cast<int>(Port.Parity)]);
    auto* fluxo = combo("cbControleFluxo", {"Nenhum", "Hardware", "Software"}, Fluxos[static_cast<int>(Port.FlowControl)]);
    auto& ok = ui::CreateControl<ui::TButton>(*form, "btnOK", form.get());
    ok.SetCaption("OK");
    ok.SetModalResult(ui::mrOk);
    auto& cancela = ui::CreateControl<ui::TButton>(*form, "btnCancela", form.get());
    cancela.SetCaption("Cancelar");
    cancela.SetModalResult(ui::mrCancel);
    if (form->ShowModal() != ui::mrOk) return false;
    const bool aberta = Port.Connected();
    // Open returns at once on a connected port, so it has to be closed for the new settings to
    // reach the device. It is opened again only if it was open before.
    Port.Close();
    // A combo with nothing selected leaves its setting as it was.
    if (porta->ItemIndex() >= 0) Port.Port = porta->Items()[porta->ItemIndex()];
    if (velocidade->ItemIndex() >= 0) Port.BaudRate = std::stoi(velocidade->Items()[velocidade->ItemIndex()]);
    if (dados->ItemIndex() >= 0) Port.DataBits = std::stoi(dados->Items()[dados->ItemIndex()]);
    if (parada->ItemIndex() >= 0) Port.StopBits = static_cast<TStopBits>(parada->ItemIndex());
    if (paridade->ItemIndex() >= 0) Port.Parity = static_cast<TParityBits>(paridade->ItemIndex());
    if (fluxo->ItemIndex() >= 0) Port.FlowControl = static_cast<TFlowControl>(fluxo->ItemIndex());
    if (aberta) Port.Open();
    return true;
}

}  // namespace devices
