#include "paymentfiles/ArquivoRemessa.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <algorithm>
#include <random>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "paymentfiles/CamposRemessa.h"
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

namespace {

std::string Pasta(const std::string& caminho) {
    const size_t barra = caminho.rfind('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : caminho.substr(0, barra);
}

// A rename is durable once its folder is synced.
void SincronizaPasta(const std::string& caminho) {
    const int fd = ::open(Pasta(caminho).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string Sufixo() {
    static const char digitos[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device semente;
    std::uniform_int_distribution<int> d(0, 35);
    std::string s = rtl::IntToStr(::getpid()) + "-";
    for (int i = 0; i < 8; ++i) s += digitos[d(semente)];
    return s;
}

// The path still names the file open on fd.
bool MesmoInode(const std::string& caminho, int fd) {
    struct stat a {}, b {};
    return ::lstat(caminho.c_str(), &a) == 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Existe(const std::string& caminho) {
    struct stat st {};
    return ::lstat(caminho.c_str(), &st) == 0;
}

std::string NomeDoArquivo(const std::string& caminho) {
    const size_t barra = caminho.rfind('/');
    return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

// The folder's path without "." parts and doubled slashes, for folders that do not exist.
std::string PastaNormal(const std::string& caminho) {
    std::string pasta = std::filesystem::path(Pasta(caminho)).lexically_normal().string();
    while (pasta.size() > 1 && pasta.back() == '/') pasta.pop_back();
    return pasta;
}

}  // namespace

bool MesmoArquivo(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa {}, sb {};
    if (::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
        sa.st_ino == sb.st_ino)
        return true;
    const std::string nome = NomeDoArquivo(a);
    if (nome.empty() || nome != NomeDoArquivo(b)) return false;
    // stat follows a link to the folder: the folder itself is compared.
    if (::stat(Pasta(a).c_str(), &sa) == 0 && ::stat(Pasta(b).c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return PastaNormal(a) == PastaNormal(b);
}

bool PublicaArquivoRemessa(const std::string& temporario, const std::string& final) {
    if (::renameat2(AT_FDCWD, temporario.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) != 0) {
        const int erro = errno;
        if (erro == EINVAL || erro == ENOSYS) {
            // A file system without the flag: a hard link never replaces either.
            if (::link(temporario.c_str(), final.c_str()) == 0) {
                ::unlink(temporario.c_str());
                SincronizaPasta(final);
                return true;
            }
        }
        // Another run finished this file first.
        if (erro == ENOENT && Existe(final)) return true;
        if (erro == ENOENT) return false;
        throw rtl::Exception("Não foi possível gravar o arquivo " + final + ": " + std::strerror(erro));
    }
    SincronizaPasta(final);
    return true;
}

ArquivoPendente ConcluiArquivoPendente(const std::string& temporario, const std::string& final) {
    if (Existe(temporario)) {
        if (Existe(final)) return ArquivoPendente::NomeOcupado;
        return PublicaArquivoRemessa(temporario, final) ? ArquivoPendente::Publicado : ArquivoPendente::Sumiu;
    }
    return Existe(final) ? ArquivoPendente::Publicado : ArquivoPendente::Sumiu;
}

TArquivoRemessa::TArquivoRemessa(std::string caminhoFinal, int tamanhoRegistro)
    : final_(std::move(caminhoFinal)), tamanho_(tamanhoRegistro) {
    // A name of its own for each run, made here and nowhere else: a file or a
    // link someone placed at the name is never opened. The run holds a lock
    // on its file until it is done with it, so that another run's clean-up
    // (RemoveTemporariosAbandonados) leaves it alone.
    for (int tentativa = 0; fd_ < 0; ++tentativa) {
        temporario_ = final_ + "." + Sufixo() + ".tmp";
        fd_ = ::open(temporario_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0 && (errno != EEXIST || tentativa >= 16))
            throw rtl::Exception("Não foi possível criar o arquivo " + temporario_ + ": " + std::strerror(errno));
        if (fd_ < 0) continue;
        trava_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (trava_ < 0 || ::flock(trava_, LOCK_EX) != 0) {
            const int erro = errno;
            ::close(fd_);
            if (trava_ >= 0) ::close(trava_);
            ::unlink(temporario_.c_str());
            throw rtl::Exception("Não foi possível criar o arquivo " + temporario_ + ": " + std::strerror(erro));
        }
        // A clean-up that took the file between its creation and the lock removed it: another name.
        if (!MesmoInode(temporario_, trava_)) {
            ::close(fd_);
            ::close(trava_);
            fd_ = trava_ = -1;
        }
    }
}

TArquivoRemessa::~TArquivoRemessa() {
    if (fd_ >= 0) ::close(fd_);
    // A file no batch was committed with is nobody's: a refused or failed run takes it away.
    if (!publicado_ && !conservado_) ::unlink(temporario_.c_str());
    if (trava_ >= 0) ::close(trava_);
}

void TArquivoRemessa::Conserva() { conservado_ = true; }

void TArquivoRemessa::Grava(std::string_view nomeRegistro, std::string_view registro) {
    Grava(nomeRegistro, registro, tamanho_);
}

void TArquivoRemessa::Grava(std::string_view nomeRegistro, std::string_view registro, int tamanho) {
    GravaRegistro([&] { return std::string(nomeRegistro); }, registro, tamanho);
}

void TArquivoRemessa::Grava(const std::function<std::string()>& nomeRegistro, std::string_view registro) {
    GravaRegistro(nomeRegistro, registro, tamanho_);
}

void TArquivoRemessa::GravaRegistro(const std::function<std::string()>& nomeRegistro, std::string_view registro,
                                    int tamanho) {
    if (fechado_) throw rtl::Exception("O arquivo " + temporario_ + " já foi fechado.");
    // Most records are plain ASCII without control characters: one byte per
    // position, nothing to convert; one pass over the record tells.
    unsigned char alto = 0, controles = 0;
    for (char c : registro) {
        const auto b = static_cast<unsigned char>(c);
        alto |= b;
        controles |= static_cast<unsigned char>((b < 0x20) | (b == 0x7F));
    }
    const bool ascii = alto < 0x80, controle = controles != 0;
    const int tem = ascii ? static_cast<int>(registro.size()) : rtl::Length(registro);
    if (tem != tamanho)
        throw rtl::Exception("Registro " + nomeRegistro() + " (linha " + rtl::IntToStr(linhas_ + 1) +
                             ") com " + rtl::IntToStr(tem) + " posições; o leiaute exige " +
                             rtl::IntToStr(tamanho) + ". Arquivo não gerado.");
    const size_t inicio = buffer_.size();
    // Nothing outside the layouts' character set reaches the bank, whatever a field let through.
    if (ascii) buffer_.append(registro);
    else buffer_ += remessa::CaracteresDoLeiaute(registro);
    if (controle || !ascii)
        for (size_t i = inicio; i < buffer_.size(); ++i)
            if (static_cast<unsigned char>(buffer_[i]) < 0x20 || buffer_[i] == 0x7F) buffer_[i] = ' ';
    buffer_ += "\r\n";
    ++linhas_;
    if (buffer_.size() >= 1 << 16) Descarrega();
}

void TArquivoRemessa::Descarrega() {
    size_t feito = 0;
    while (feito < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + feito, buffer_.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw rtl::Exception("Erro ao gravar o arquivo " + temporario_ + ": " + std::strerror(errno));
        feito += static_cast<size_t>(n);
    }
    buffer_.clear();
}

void TArquivoRemessa::Fecha() {
    if (fechado_) return;
    fechado_ = true;
    Descarrega();
    const bool sincronizado = ::fsync(fd_) == 0;
    const bool fechado = ::close(fd_) == 0;
    fd_ = -1;
    if (!sincronizado || !fechado) throw rtl::Exception("Erro ao gravar o arquivo " + temporario_ + ".");
}

void TArquivoRemessa::Publica(bool substituir) {
    if (!fechado_) Fecha();
    if (substituir) {
        // Replaces the directory entry itself: a link standing there is replaced, never followed.
        if (std::rename(temporario_.c_str(), final_.c_str()) != 0)
            throw rtl::Exception("Não foi possível gravar o arquivo " + final_ + ": " + std::strerror(errno));
        SincronizaPasta(final_);
        publicado_ = true;
        return;
    }
    if (!PublicaArquivoRemessa(temporario_, final_))
        throw rtl::Exception("Não foi possível gravar o arquivo " + final_ + ": o arquivo temporário " + temporario_ +
                             " sumiu.");
    publicado_ = true;
}

std::vector<std::string> RemoveTemporariosAbandonados(const std::string& diretorio,
                                                      const std::function<bool(const std::string&)>& pendente) {
    static const std::regex nome(R"(.+\.[0-9]+-[0-9a-z]{8}\.tmp)");
    std::vector<std::string> removidos;
    std::error_code erro;
    for (const auto& entrada : std::filesystem::directory_iterator(diretorio, erro)) {
        const std::string arquivo = entrada.path().filename().string();
        if (!std::regex_match(arquivo, nome)) continue;
        const std::string caminho = JuntaCaminho(diretorio, arquivo);
        const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // A run still at work holds its lock; the batch rows are read after the lock is taken, so a run that
        // committed and then stopped is seen naming its file.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            MesmoInode(caminho, fd) && !pendente(caminho) && ::unlink(caminho.c_str()) == 0)
            removidos.push_back(arquivo);
        ::close(fd);
    }
    std::sort(removidos.begin(), removidos.end());
    return removidos;
}
