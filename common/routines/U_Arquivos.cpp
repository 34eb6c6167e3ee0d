/*
 * Manages temporary files, opens and prints documents, merges PDFs, and holds small helpers for
 * names, stored texts and boleto checks. Temporary files live in one folder per process, made by
 * the first PastaTemporaria call and removed by a static object's destructor, except for files
 * that AbreArquivo handed to a viewer. AbreArquivoArmazenado writes each stored document to a
 * subfolder of its own there and keeps a second list, which ApagaArquivosArmazenados empties.
 * CriptografaTexto scrambles and restores texts with the caller's key followed by the one
 * ChaveCriptografia finds.
 */
#include "common/routines/U_Arquivos.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "platform/db/Query.h"
#include "platform/print/Render.h"
#include "platform/rtl/Settings.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

// POSIX leaves this declaration to the program; Executa passes it on so that the child gets the
// same environment.
extern char** environ;

namespace {

bool ArquivoExiste(const std::string& arquivo) {
    std::error_code ec;
    // The error_code form answers false instead of throwing when the path cannot be examined. A
    // folder is not a regular file and gives false too.
    return !arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec);
}

// A name that begins with "-" would be read as an option by the program it
// is handed to; "./" keeps it the same file.
std::string ComoArgumento(const std::string& arquivo) {
    return arquivo.starts_with("-") ? "./" + arquivo : arquivo;
}

// Runs a program found on PATH with its arguments as given (no shell) and
// waits for it; its exit status, or -1 when it could not be started.
int Executa(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the program is
    // started. The list has to end with a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait; it is then resumed, so the child is still collected and its
    // status is not lost.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A program ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The PDF component names of the desktop version.
bool ComponentePDF(const std::string& nome) {
    return rtl::SameText(nome, "PDFSplitMerge.DLL") || rtl::SameText(nome, "pdfkit.dll");
}

// The merge is the print layer's own (linked in); nothing to install.
bool JuncaoPDFDisponivel() { return true; }

// Fixed key text of the scrambler as the earlier versions carried it.
constexpr const char* kChaveFixa = "Q7#vLm2@Rt9!Zx4$Kp8&Nw3*Hd6^Fj1%Bs5(Gc0)Yq-Ue+T";
// CriptografaTexto wraps at the length of the whole key, so one character more or less would
// change how longer texts read back. A wrong length stops the build.
static_assert(std::char_traits<char>::length(kChaveFixa) == 47);

std::string Hex2(int valor) {
    static const char* digitos = "0123456789ABCDEF";
    // Two upper-case digits, the high half first: 10 gives "0A" and 255 gives "FF".
    return {digitos[(valor >> 4) & 15], digitos[valor & 15]};
}

int LeHex2(const std::u32string& texto, size_t pos) {
    auto valor = [&](size_t i) -> int {
        // A position past the end counts as a bad digit, so a text that stops short raises the
        // error below instead of being read beyond its end.
        if (i >= texto.size()) return -1;
        char32_t c = texto[i];
        if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
        if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
        if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
        return -1;
    };
    int alto = valor(pos), baixo = valor(pos + 1);
    if (alto < 0 || baixo < 0) {
        // The position is tested because substr throws an exception of its own when it starts past
        // the end.
        std::u32string par = pos < texto.size() ? texto.substr(pos, 2) : std::u32string();
        throw rtl::EConvertError("'$" + rtl::FromUtf32(par) + "' is not a valid integer value");
    }
    return alto * 16 + baixo;
}

}  // namespace

namespace {

// The process's temporary folder. It goes when the process ends (or the
// library is unloaded) with all it holds but the files a viewer was handed,
// which the viewer may still be reading; a child process made by fork keeps
// its parent's folder.
struct PastaDoProcesso {
    std::once_flag criada;
    // Empty until PastaTemporaria has made the folder, which the destructor and GuardaEntregue
    // take as nothing to do.
    std::string caminho;
    // The process that made the folder. A forked child inherits this value but has another id, so
    // its destructor leaves the parent's folder alone.
    pid_t dono = 0;
    std::mutex trava;
    // Canonical paths, as caminho normally is, so that Entregue can compare them directly with the
    // entries listed in the folder.
    std::vector<std::string> entregues;

    ~PastaDoProcesso() {
        if (caminho.empty() || ::getpid() != dono) return;
        std::error_code erro;
        if (entregues.empty()) {
            std::filesystem::remove_all(caminho, erro);
            return;
        }
        RemoveMenosEntregues(caminho);
        std::filesystem::remove(caminho, erro);  // only when nothing was kept
    }

    bool Entregue(const std::filesystem::path& p) const {
        for (const std::string& e : entregues)
            if (p == e) return true;
        return false;
    }

    // Removes what the folder holds but the handed files; then the folders left empty.
    void RemoveMenosEntregues(const std::filesystem::path& pasta) {
        std::error_code erro;
        // The entries are collected before anything is removed, because whether a running
        // directory iterator notices a removal is not defined.
        std::vector<std::filesystem::path> itens;
        for (auto it = std::filesystem::directory_iterator(pasta, erro); !erro && it != std::filesystem::directory_iterator();
             it.increment(erro))
            itens.push_back(it->path());
        for (const auto& item : itens) {
            // symlink_status looks at the link itself: a link to a folder is removed as a link,
            // and what it points to is not walked into.
            if (std::filesystem::is_directory(std::filesystem::symlink_status(item, erro))) {
                RemoveMenosEntregues(item);
                std::filesystem::remove(item, erro);  // fails while a kept file is inside
            } else if (!Entregue(item)) {
                std::filesystem::remove(item, erro);
            }
        }
    }
};

PastaDoProcesso& Pasta() {
    // Built on first use and destroyed at the process's exit or the library's unloading, which is
    // when the folder is cleaned up.
    static PastaDoProcesso pasta;
    return pasta;
}

// A file of the temporary folder handed to a viewer stays when the process ends.
void GuardaEntregue(const std::string& arquivo) {
    PastaDoProcesso& pasta = Pasta();
    if (pasta.caminho.empty()) return;
    std::error_code erro;
    // Links and ".." are resolved first, so that the same file reached by another path is still
    // recognised as one of the folder's.
    const std::filesystem::path p = std::filesystem::weakly_canonical(arquivo, erro);
    if (erro) return;
    // The slash at the end keeps a sibling out: a file in "/tmp/korva-ab12" does not count as
    // inside "/tmp/korva-ab1".
    const std::string dentro = pasta.caminho + "/";
    if (p.string().compare(0, dentro.size(), dentro) != 0) return;
    std::lock_guard<std::mutex> trava(pasta.trava);
    pasta.entregues.push_back(p.string());
}

}  // namespace

bool AbreArquivo(const std::string& Arquivo, void* /*Janela*/) {
    if (!ArquivoExiste(Arquivo)) return false;
    // Recorded before the launch, because xdg-open may return while the viewer is still reading. A
    // true result means that xdg-open ended with status 0, not that the user has closed the
    // document.
    GuardaEntregue(Arquivo);
    return Executa({"xdg-open", ComoArgumento(Arquivo)}) == 0;
}

void RegistraFormularioImpressora(const std::string& Nome, int Largura, int Altura) {
    const std::string impressora = print::DefaultPrinter();
    if (impressora.empty()) return;
    // centimetres to the print layer's millimetres; the whole form is printable
    print::AddPaperForm(impressora, {Nome, Largura * 10.0, Altura * 10.0});
}

std::optional<print::TPaperForm> FormularioImpressoraSelecionado() {
    const std::string impressora = print::DefaultPrinter();
    if (impressora.empty()) return std::nullopt;
    return print::SelectedPaperForm(impressora);
}

bool ImprimeArquivo(const std::string& Arquivo, void* /*Janela*/) {
    if (!ArquivoExiste(Arquivo)) return false;
    try {
        print::PrintFile(Arquivo);
    } catch (const rtl::Exception&) {
        // Printing a file answers only with its result, as the callers expect.
        return false;
    }
    return true;
}

// A replaceable hook. AbreArquivoArmazenado calls it only for names that ArquivoExecutavel does
// not match, and does not look at its result.
std::function<bool(const std::string&)> AbridorArquivoArmazenado = [](const std::string& a) { return AbreArquivo(a); };

bool ArquivoExecutavel(const std::string& Nome) {
    static const char* const kinds[] = {".exe", ".bat", ".cmd", ".com", ".sh", ".bash", ".desktop", ".jar", ".scr",
                                        ".msi", ".vbs", ".vbe", ".js", ".jse", ".wsf", ".ps1", ".pif", ".lnk", ".run",
                                        ".appimage", ".py", ".pl", ".rb", ".bin", ".elf", ".deb", ".rpm", ".reg", ".hta"};
    // Only the ending counts, whatever its case or outer blanks: " Setup.EXE " matches and
    // "setup.exe.txt" does not.
    const std::string nome = rtl::LowerCase(rtl::Trim(Nome));
    for (const char* k : kinds)
        if (nome.ends_with(k)) return true;
    return false;
}

std::string NomeSemPasta(const std::string& Arquivo) {
    // Both kinds of slash separate folders, so a Windows path works too: "C:\docs\a.pdf" gives
    // "a.pdf". A path that ends in a slash gives an empty name.
    const size_t barra = Arquivo.find_last_of("/\\");
    return barra == std::string::npos ? Arquivo : Arquivo.substr(barra + 1);
}

rtl::Blob BytesDe(const rtl::Variant& Valor) {
    if (Valor.IsNullOrEmpty()) return {};
    if (Valor.Type() == rtl::VarType::Blob) return Valor.AsBlob();
    // Any other type is turned into its text form, and the bytes of that text are returned.
    const std::string s = Valor.AsString();
    return rtl::Blob(s.begin(), s.end());
}

rtl::Blob ConteudoArquivo(const std::string& Arquivo) {
    std::ifstream in(Arquivo, std::ios::binary);
    // The separate test is needed because on Linux a folder can be opened as a stream and fails
    // only when it is read.
    if (!ArquivoExiste(Arquivo) || !in) throw rtl::Exception("O arquivo não foi encontrado!");
    rtl::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error halfway also raises, so a partial content is never returned as the whole file.
    if (in.bad()) throw rtl::Exception("O arquivo não foi encontrado!");
    return bytes;
}

namespace {

// The folders of the copies opened so far, removed at the library's exit.
std::mutex& TravaArmazenados() {
    static std::mutex m;
    return m;
}
// Read and changed only while TravaArmazenados is held.
std::vector<std::string>& PastasArmazenadas() {
    static std::vector<std::string> p;
    return p;
}

}  // namespace

void ApagaArquivosArmazenados() {
    std::lock_guard<std::mutex> trava(TravaArmazenados());
    std::error_code erro;
    // The folders go whole, including copies a viewer was handed: the list kept by PastaDoProcesso
    // is not consulted here.
    for (const std::string& p : PastasArmazenadas()) std::filesystem::remove_all(p, erro);
    PastasArmazenadas().clear();
}

std::string AbreArquivoArmazenado(const rtl::Blob& Conteudo, const std::string& Nome) {
    // Only the last component: a stored name never picks the folder.
    std::string nome = NomeArquivoValido(rtl::Trim(NomeSemPasta(Nome)));
    // An empty name or "." would point at the folder itself and ".." at its parent, so a plain
    // name takes their place.
    if (nome.empty() || nome == "." || nome == "..") nome = "arquivo";
    std::string pasta = PastaTemporaria() + "/anexo-XXXXXX";
    // mkdtemp writes the final name over the X's in place. A folder for each copy lets two
    // documents with the same name coexist, each under its own name.
    if (!::mkdtemp(pasta.data()))
        throw rtl::Exception("Não foi possível criar a pasta temporária: " + std::string(std::strerror(errno)));
    {
        // Listed before the file is written, so that the folder is still cleaned up when the
        // writing fails.
        std::lock_guard<std::mutex> trava(TravaArmazenados());
        PastasArmazenadas().push_back(pasta);
    }
    const std::string final = pasta + "/" + nome;
    GravaArquivoCompleto(final, Conteudo, 0600);
    if (ArquivoExecutavel(nome)) {
        ui::MessageDlg("O arquivo foi salvo em " + final + " e não será aberto: é um programa.",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        return final;
    }
    AbridorArquivoArmazenado(final);
    return final;
}

const std::string& PastaTemporaria() {
    PastaDoProcesso& pasta = Pasta();
    // When the creation throws, call_once does not count it as done and the next call tries again.
    std::call_once(pasta.criada, [&pasta] {
        std::string modelo = (std::filesystem::temp_directory_path() / "korva-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            throw rtl::Exception("Não foi possível criar a pasta temporária: " + std::string(std::strerror(errno)));
        std::error_code erro;
        // GuardaEntregue compares canonical paths with this one by prefix; a temporary directory
        // reached through a link would otherwise never match.
        const std::filesystem::path canonica = std::filesystem::weakly_canonical(modelo, erro);
        pasta.caminho = erro ? modelo : canonica.string();
        pasta.dono = ::getpid();
    });
    return pasta.caminho;
}

std::string ArquivoTemporario(const std::string& Prefixo, const std::string& Sufixo) {
    std::string modelo = PastaTemporaria() + "/" + NomeArquivoValido(Prefixo) + "XXXXXX" + Sufixo;
    // mkstemps needs the length of the ending to find the X's before it: 4 for ".pdf". The empty
    // file it creates is left in place, which keeps the name taken until the caller writes to it.
    int fd = ::mkstemps(modelo.data(), static_cast<int>(Sufixo.size()));
    if (fd < 0) throw rtl::Exception("Não foi possível criar o arquivo temporário: " + std::string(std::strerror(errno)));
    ::close(fd);
    return modelo;
}

void GravaArquivoCompleto(const std::string& Caminho, const std::vector<uint8_t>& Bytes, unsigned Modo) {
    print::WriteFileAtomic(Caminho, std::string(Bytes.begin(), Bytes.end()), Modo);
}

std::string JuntaPDF(const std::vector<std::string>& Arquivos, const std::string& NomeArquivo) {
    // Slashes become "-", so the result stays in the folder made below: "a/b.pdf" gives "a-b.pdf".
    // Unlike AbreArquivoArmazenado, an unusable name is refused rather than replaced.
    const std::string nome = NomeArquivoValido(NomeArquivo);
    if (nome.empty() || nome == "." || nome == "..")
        throw rtl::Exception("Nome de arquivo inválido para juntar PDF: \"" + NomeArquivo + "\"");
    // A folder of its own keeps the caller's file name while two merges of
    // the same name never meet.
    std::string pasta = PastaTemporaria() + "/pdf-XXXXXX";
    if (!::mkdtemp(pasta.data()))
        throw rtl::Exception("Não foi possível criar a pasta temporária: " + std::string(std::strerror(errno)));
    std::string saida = pasta + "/" + nome;
    print::MergePdf(Arquivos, saida);
    return saida;
}

bool DLLDisponivel(const std::string& NomeDLL) {
    // The two PDF names are answered without loading anything. For another name the library is
    // loaded as a test and released at once, so a caller that wants to use it must load it again.
    if (ComponentePDF(NomeDLL)) return JuncaoPDFDisponivel();
    void* handle = ::dlopen(NomeDLL.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return false;
    ::dlclose(handle);
    return true;
}

void InstalaDLLsPDF(int Avisa) {
    const std::string nome = "PDFSplitMerge.DLL";
    if (!JuncaoPDFDisponivel()) {
        ui::MessageBox("Atenção não foi possível registrar a DLL " + nome + "\rJunção de PDF indisponível", "",
                       ui::MB_ICONERROR | ui::MB_OK);
        return;
    }
    if (Avisa == 1)
        ui::MessageBox("DLL " + nome + " registrada com sucesso!", "", ui::MB_ICONINFORMATION | ui::MB_OK);
}

std::string NomeEstacao() {
    const char* cliente = std::getenv("ClientName");
    std::string nome = cliente ? cliente : "";
    const std::string aparado = rtl::Trim(nome);
    // The client's name is dropped for the computer's when it is blank, one of two fixed texts,
    // shorter than 4 characters or holds "?" or "ÿ". "PC1" is too short, while "caixa01" is kept
    // and returned as "CAIXA01".
    bool usaComputador = aparado.empty() || nome == "Console" || nome == "MS Sans Serif" ||
                         rtl::Length(nome) < 4 || nome.find('?') != std::string::npos ||
                         nome.find("ÿ") != std::string::npos;
    if (usaComputador) {
        // The workstation names stored in settings were read into a buffer of
        // 16 characters: 15 at most.
        char buffer[256] = {};
        // One byte is held back so that the zeroed buffer always ends in a zero, even if the name
        // fills the rest. A failed call gives an empty name.
        if (::gethostname(buffer, sizeof buffer - 1) != 0) buffer[0] = 0;
        // The host "financeiro-estacao-07" becomes "FINANCEIRO-ESTA". Only the computer's name is
        // cut; the client's keeps its length.
        nome = rtl::Copy(buffer, 1, 15);
    }
    return rtl::UpperCase(nome);
}

std::string NomeArquivoValido(const std::string& Texto) {
    std::string r = Texto;
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || (c != 0 && std::strchr("\"*/:<>?\\|", c))) c = '-';
    return r;
}

std::string LimpaCMC7(const std::string& Texto) {
    std::u32string r;
    // The text is decoded first because "Ç" takes two bytes in UTF-8. Blanks are not removed, so
    // DivideCMC7 refuses a line that contains them.
    for (char32_t c : rtl::ToUtf32(Texto))
        if (!(c == U'!' || c == U':' || c == U'<' || c == U'>' || c == U'?' || c == U'Ç' || c == U'ç')) r += c;
    return rtl::FromUtf32(r);
}

bool VerificaHomologacaoBoleto(const std::string& Conta, bool Avisa, double SequencialContaCorrente,
                               double IdEspecieCobranca) {
    db::TQuery query;
    query.SetDatabaseName("Data_Base");
    query.SQL().Add("select hb.versao_patch                                            ");
    query.SQL().Add("    ,  nvl(hb.homologado,0)homologado                             ");
    query.SQL().Add("    ,  hb.chave_boleto                                            ");
    query.SQL().Add("  from KORVA_fin.homologacao_boleto hb                            ");
    query.SQL().Add(" where hb.id_especie_cobranca       = :id_especie_cobranca        ");
    query.SQL().Add("   and hb.sequencial_conta_corrente = :sequencial_conta_corrente  ");
    query.ParamByName("id_especie_cobranca").SetAsFloat(IdEspecieCobranca);
    query.ParamByName("sequencial_conta_corrente").SetAsFloat(SequencialContaCorrente);
    query.Open();
    // A row is the homologation; its flag and version are not compared.
    const bool homologado = !query.IsEmpty();
    query.Close();
    // Avisa only decides whether the user is told; the result is the same either way. The species
    // is shown with five digits, 12 as "00012".
    if (!homologado && Avisa)
        ui::MessageBox("ATENÇÃO: Não está homologada a impressão de boleto para a conta " + Conta +
                           ", espécie de cobrança " + rtl::FormatFloat("00000", IdEspecieCobranca) + " " +
                           " e não será possível a emissão do boleto, por favor, contacte o administrador do "
                           "sistema!",
                       ".:: Advertência ::.", ui::MB_ICONWARNING | ui::MB_OK);
    return homologado;
}

std::string ChaveCriptografia() {
    // The variable comes first, then the first line of the file named by the other variable, then
    // the fixed text. A source that is empty counts as absent, so the result is never empty, which
    // CriptografaTexto needs to have a key character to read.
    if (const char* valor = std::getenv("KORVA_CHAVE_TEXTO"); valor && *valor) return valor;
    if (const char* arquivo = std::getenv("KORVA_CHAVE_TEXTO_FILE"); arquivo && *arquivo) {
        if (const std::optional<std::string> conteudo = rtl::ReadPrivateFile("KORVA_CHAVE_TEXTO_FILE", arquivo)) {
            // Without a line break the whole content is the key. The "\r" of a Windows line ending
            // is dropped, but blanks stay part of it.
            std::string linha = conteudo->substr(0, conteudo->find('\n'));
            if (!linha.empty() && linha.back() == '\r') linha.pop_back();
            if (!linha.empty()) return linha;
        }
    }
    return kChaveFixa;
}

std::string CriptografaTexto(const std::string& Modo, const std::string& Texto, const std::string& Chave) {
    if (Modo != "E" && Modo != "D") return "";
    const std::u32string chave = rtl::ToUtf32(Chave + ChaveCriptografia());
    const size_t L = chave.size();
    size_t p = 0;
    auto avanca = [&]() -> int {
        // p is a 1-based position that starts at 0: the first call reads the first character, and
        // after the last one it returns to the first.
        p = p < L ? p + 1 : 1;
        return static_cast<int>(chave[p - 1]);
    };
    if (Modo == "E") {
        static std::mt19937 gerador{std::random_device{}()};
        // The random start is written as the first pair, so the same text usually scrambles
        // differently each time and reading back needs only the key.
        int b = std::uniform_int_distribution<int>(0, 255)(gerador);
        std::string saida = Hex2(b);
        for (char32_t c : rtl::ToUtf32(Texto)) {
            // Each pair depends on the one before it. With start 10, the letter "A" (65) and a key
            // character "B" (66), (10 + 65) % 255 is 75, and 75 ^ 66 is 9, so the output is
            // "0A09".
            b = ((b + static_cast<int>(c)) % 255) ^ avanca();
            saida += Hex2(b);
        }
        return saida;
    }
    const std::u32string texto = rtl::ToUtf32(Texto);
    int b = LeHex2(texto, 0);
    std::u32string saida;
    size_t pos = 2;
    // At least one pair is read after the start value, as the stored texts
    // always carry one.
    do {
        int c = LeHex2(texto, pos);
        int d = c ^ avanca();
        // Undoes the sum modulo 255. With b at 200, code 100 was stored as 300 % 255 = 45; 45 is
        // not above 200, so 45 - 200 + 255 gives 100 again.
        int codigo = b < d ? d - b : d - b + 255;
        // Codes run from 1 to 255: after a pair of 255, code 255 scrambles to
        // the value that would read back as 0.
        if (codigo == 0) codigo = 255;
        saida += static_cast<char32_t>(codigo);
        // The next step needs the pair as it was stored, not the decoded character, because that
        // is what the scrambling carried forward.
        b = c;
        pos += 2;
    } while (pos + 1 < texto.size());
    return rtl::FromUtf32(saida);
}

rtl::TStringList SeparaTexto(const std::string& Texto, const std::string& Separador) {
    // Line breaks are dropped, not taken as separators: "a;b\r\nc" split at ";" gives "a" and
    // "bc".
    std::string linha = rtl::StringReplace(Texto, "\r\n", "");
    linha = rtl::StringReplace(linha, "\r", "");
    linha = rtl::StringReplace(linha, "\n", "");
    rtl::TStringList partes;
    // Searching for an empty separator would match at the same place forever, so the text comes
    // back as one part.
    if (Separador.empty()) {
        partes.Add(linha);
        return partes;
    }
    size_t inicio = 0;
    for (size_t achado; (achado = linha.find(Separador, inicio)) != std::string::npos;
         inicio = achado + Separador.size())
        partes.Add(linha.substr(inicio, achado - inicio));
    // What follows the last separator is added even when empty, so n separators give n + 1 parts:
    // "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
    partes.Add(linha.substr(inicio));
    return partes;
}
