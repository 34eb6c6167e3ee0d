/*
 * Resolves a port name to a device path and pushes raw bytes into it. EnviaParaPorta maps the name
 * through CaminhoPortaImpressora, opens the result for each call and closes it on each way out, so
 * no descriptor or state survives between calls. PortaPRN only reads the environment; its caller
 * decides where the value goes.
 */
#include "platform/devices/PrinterPort.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/Strings.h"

namespace devices {

std::string CaminhoPortaImpressora(const std::string& porta) {
    const std::string up = rtl::UpperCase(porta);
    // Port numbers start at 1 and devices at 0: "lpt3" gives '3' - 1 = '2', hence /dev/lp2.
    if (up.size() == 4 && up[3] >= '1' && up[3] <= '9') {
        const std::string n(1, static_cast<char>(up[3] - 1));
        if (up.compare(0, 3, "LPT") == 0) return "/dev/lp" + n;
        if (up.compare(0, 3, "COM") == 0) return "/dev/ttyS" + n;
    }
    return porta;
}

void EnviaParaPorta(const std::string& porta, std::string_view bytes) {
    const std::string caminho = CaminhoPortaImpressora(porta);
    const std::string nome = caminho == porta ? porta : porta + " (" + caminho + ")";
    if (caminho.empty()) throw EPortaImpressora("Nenhuma porta de impressão informada");
    // No O_CREAT and no O_TRUNC: a name that does not exist is refused, never made.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int erro = errno;
        if (erro == ENOENT || erro == ENXIO || erro == ENODEV)
            throw EPortaImpressora("Porta " + nome + " não encontrada neste computador");
        throw EPortaImpressora("Não foi possível abrir a porta " + nome + ": " + std::strerror(erro));
    }
    size_t feito = 0;
    while (feito < bytes.size()) {
        // A write may take only part of the bytes, so the rest is sent from feito onward.
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close, which may overwrite errno.
            const int erro = errno;
            ::close(fd);
            throw EPortaImpressora("Erro ao enviar para a porta " + nome + ": " + std::strerror(erro));
        }
        feito += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && errno != EINTR)
        throw EPortaImpressora("Erro ao enviar para a porta " + nome + ": " + std::strerror(errno));
}

std::string PortaPRN() {
    const char* valor = std::getenv("KORVA_PRN");
    return valor ? std::string(valor) : std::string();
}

}  // namespace devices
