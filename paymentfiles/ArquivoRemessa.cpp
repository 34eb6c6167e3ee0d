#include "paymentfiles/ArquivoRemessa.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

std::string JuntaCaminho(std::string_view diretorio, std::string_view nome) {
    std::string dir(diretorio);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) return std::string(nome);
    if (dir == "/") return dir + std::string(nome);
    return dir + "/" + std::string(nome);
}

TArquivoRemessa::TArquivoRemessa(std::string caminhoFinal, int tamanhoRegistro)
    : final_(std::move(caminhoFinal)), temporario_(final_ + ".tmp"), tamanho_(tamanhoRegistro) {
    out_.open(temporario_, std::ios::binary | std::ios::trunc);
    if (!out_) throw rtl::Exception("Não foi possível criar o arquivo " + temporario_ + ": " + std::strerror(errno));
}

TArquivoRemessa::~TArquivoRemessa() {
    // The temporary file stays for inspection; it never carries the final name.
    if (out_.is_open()) out_.close();
}

void TArquivoRemessa::Grava(std::string_view nomeRegistro, std::string_view registro) {
    Grava(nomeRegistro, registro, tamanho_);
}

void TArquivoRemessa::Grava(std::string_view nomeRegistro, std::string_view registro, int tamanho) {
    if (fechado_) throw rtl::Exception("O arquivo " + temporario_ + " já foi fechado.");
    // Most records are plain ASCII: one byte per position, nothing to convert.
    bool ascii = true;
    for (char c : registro) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    const int tem = ascii ? static_cast<int>(registro.size()) : rtl::Length(registro);
    if (tem != tamanho)
        throw rtl::Exception("Registro " + std::string(nomeRegistro) + " (linha " + rtl::IntToStr(linhas_ + 1) +
                             ") com " + rtl::IntToStr(tem) + " posições; o leiaute exige " +
                             rtl::IntToStr(tamanho) + ". Arquivo não gerado.");
    if (ascii) out_ << registro << "\r\n";
    else out_ << rtl::ToCp1252(registro) << "\r\n";
    if (!out_) throw rtl::Exception("Erro ao gravar o arquivo " + temporario_ + ".");
    ++linhas_;
}

void TArquivoRemessa::Fecha() {
    if (fechado_) return;
    out_.flush();
    const bool ok = static_cast<bool>(out_);
    out_.close();
    fechado_ = true;
    if (!ok || out_.fail()) throw rtl::Exception("Erro ao gravar o arquivo " + temporario_ + ".");
}

void TArquivoRemessa::Publica(bool substituir) {
    if (!fechado_) Fecha();
    if (substituir) {
        if (std::rename(temporario_.c_str(), final_.c_str()) != 0)
            throw rtl::Exception("Não foi possível gravar o arquivo " + final_ + ": " + std::strerror(errno));
        return;
    }
    // A file that appeared under the final name meanwhile is never replaced.
    if (::renameat2(AT_FDCWD, temporario_.c_str(), AT_FDCWD, final_.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(temporario_.c_str(), final_.c_str()) == 0) {
            ::unlink(temporario_.c_str());
            return;
        }
    }
    throw rtl::Exception("Não foi possível gravar o arquivo " + final_ + ": " + std::strerror(errno));
}

void TArquivoRemessa::Despublica() {
    if (std::rename(final_.c_str(), temporario_.c_str()) != 0)
        throw rtl::Exception("Não foi possível retirar o arquivo " + final_ + ": " + std::strerror(errno));
}
