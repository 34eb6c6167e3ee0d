// The printer port: port names map onto devices, bytes arrive raw on a
// pseudo-terminal or an existing file, and nothing is ever created in place
// of a port that is not there.
#include "platform/devices/PrinterPort.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace devices;

// A temporary directory that lives as long as the object and is removed with its contents, also
// when an assertion ends the test early.
struct Pasta {
    Pasta() {
        std::string modelo = (std::filesystem::temp_directory_path() / "porta-XXXXXX").string();
        // mkdtemp replaces the six X characters inside modelo's own buffer, so modelo holds the
        // final name afterwards.
        caminho = ::mkdtemp(modelo.data()) ? modelo : std::string();
    }
    ~Pasta() { std::filesystem::remove_all(caminho); }
    std::string Arquivo(const std::string& nome) const { return caminho + "/" + nome; }
    std::string caminho;
};

std::string Le(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only one digit from 1 to 9 makes a port name: "LPT0" is out of range and "LPT10" is too long, so
// both stay plain paths. "a; rm x" comes back untouched, since the value is only ever a path to
// open.
TEST(PrinterPort, PortNamesStandForTheirDevices) {
    struct Caso {
        const char* porta;
        const char* caminho;
    } casos[] = {
        {"LPT1", "/dev/lp0"},   {"lpt9", "/dev/lp8"},         {"COM1", "/dev/ttyS0"}, {"com3", "/dev/ttyS2"},
        {"LPT0", "LPT0"},       {"LPT10", "LPT10"},           {"PRN", "PRN"},         {"/dev/usb/lp0", "/dev/usb/lp0"},
        {"a; rm x", "a; rm x"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta);
        EXPECT_EQ(CaminhoPortaImpressora(c.porta), c.caminho);
    }
}

TEST(PrinterPort, BytesArriveRawOnAPseudoTerminal) {
    const int mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(mestre, 0);
    ASSERT_EQ(::grantpt(mestre), 0);
    ASSERT_EQ(::unlockpt(mestre), 0);
    const std::string escravo = ::ptsname(mestre);
    // Control bytes surround the text, but there is no line feed, which the terminal's default
    // output processing could expand.
    const std::string bytes = std::string("\x1B\x0F") + "DUPLICATA 000123" + "\x1B\x12";
    EnviaParaPorta(escravo, bytes);
    std::string lido;
    // The bytes may come in several reads; two seconds without any end the wait and let the
    // comparison fail.
    while (lido.size() < bytes.size()) {
        pollfd p{mestre, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        char buf[64];
        const ssize_t n = ::read(mestre, buf, sizeof buf);
        if (n <= 0) break;
        lido.append(buf, static_cast<size_t>(n));
    }
    ::close(mestre);
    EXPECT_EQ(lido, bytes);
}

TEST(PrinterPort, AnExistingFileIsAppendedToAndAMissingOneNeverMade) {
    Pasta pasta;
    const std::string impressora = pasta.Arquivo("impressora");
    // The temporary stream closes at the end of the statement, so "antes|" is in the file before
    // the first send.
    std::ofstream(impressora) << "antes|";
    EnviaParaPorta(impressora, "primeiro|");
    EnviaParaPorta(impressora, "segundo");
    EXPECT_EQ(Le(impressora), "antes|primeiro|segundo") << "never truncated";

    struct Caso {
        std::string porta;
        const char* mensagem;
    } casos[] = {
        {pasta.Arquivo("nao-existe"), "não encontrada"},
        {pasta.caminho, "Não foi possível abrir"},
        {"LPT9", "LPT9 (/dev/lp8) não encontrada"},
        {"", "Nenhuma porta"},
    };
    // A directory exists but cannot be opened for writing, so it gets the general message instead
    // of "não encontrada". The "LPT9" case expects a machine without /dev/lp8.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta);
        try {
            EnviaParaPorta(c.porta, "x");
            ADD_FAILURE() << "no error";
        } catch (const EPortaImpressora& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(pasta.Arquivo("nao-existe")));
    EXPECT_FALSE(std::filesystem::exists("/dev/lp8"));
}

}  // namespace
