/*
 * Checks the file and workstation helpers: text scrambling and its key settings, the station name,
 * name cleaning, printer forms, opening and printing, PDF merging and stored-file copies. Much of
 * what they depend on is process-wide (environment variables, default printer, opener hook,
 * working directory), so tests set it for their own length and put it back. Files go into the
 * program's private temporary folder, which PastaDoTeste removes when the run ends. Fake scripts
 * found through PATH and a scripted interaction with expected messages take the place of real
 * programs and dialogs.
 */
#include "common/routines/U_Arquivos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "database/testing/BancoTeste.h"
#include "common/routines/tests/PastaDoTeste.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for a scope and puts the old value back.
class Ambiente {
public:
    // A null value removes the variable for the scope. The old value is copied before setenv runs,
    // since the text getenv points to may not outlive the change.
    Ambiente(const char* nome, const char* valor) : nome_(nome) {
        if (const char* antes = std::getenv(nome)) antes_ = antes, tinha_ = true;
        if (valor) ::setenv(nome, valor, 1);
        else ::unsetenv(nome);
    }
    ~Ambiente() {
        // tinha_ tells a variable that was set but empty from one that did not exist, so the
        // latter is removed again, not left empty.
        if (tinha_) ::setenv(nome_.c_str(), antes_.c_str(), 1);
        else ::unsetenv(nome_.c_str());
    }

private:
    std::string nome_, antes_;
    bool tinha_ = false;
};

std::string LeArquivo(const std::string& caminho) {
    // Reads the bytes unchanged; a file that cannot be opened gives an empty text, not an error.
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string NomeDoComputador() {
    // The buffer starts zeroed and gethostname gets one byte less, so the name ends in a zero even
    // when it is cut.
    char buffer[256] = {};
    ::gethostname(buffer, sizeof buffer - 1);
    return rtl::UpperCase(rtl::Copy(buffer, 1, 15));
}

}  // namespace

// The length is two hex digits for the start plus two per character, not per byte: one character
// gives 4 digits, 255 give 512. Codes are added modulo 255, where 0 and 255 fall together, and
// reading settles on 255, so the range starts at 1.
TEST(CriptografaTexto, EveryCodeRoundTripsAndTheLengthIsTwoPlusTwoPerCharacter) {
    std::u32string todos;
    for (char32_t c = 1; c <= 255; ++c) {
        const std::string texto = rtl::Utf8Char(c);
        const std::string embaralhado = CriptografaTexto("E", texto, "");
        EXPECT_EQ(embaralhado.size(), 4u) << "code " << static_cast<int>(c);
        EXPECT_EQ(CriptografaTexto("D", embaralhado, ""), texto) << "code " << static_cast<int>(c);
        todos += c;
    }
    const std::string texto = rtl::FromUtf32(todos);
    const std::string embaralhado = CriptografaTexto("E", texto, "chave do chamador");
    EXPECT_EQ(embaralhado.size(), 2u + 2u * 255u);
    EXPECT_EQ(embaralhado.find_first_not_of("0123456789ABCDEF"), std::string::npos) << embaralhado;
    EXPECT_EQ(CriptografaTexto("D", embaralhado, "chave do chamador"), texto);
    // Code 255 after a start (or pair) of 255: (255 + 255) % 255 = 0, xor "A".
    EXPECT_EQ(CriptografaTexto("D", "FF41", "A"), "\u00FF");
}

TEST(CriptografaTexto, TextsOfTheBuiltInKeyReadBackUnlessTheSettingChangesIt) {
    struct Caso {
        const char* embaralhado;
        const char* chave;
        const char* claro;
    } casos[] = {
        {"5ACC0240C06AF61B0E", "", "Chave123"},
        {"C347F422D67CC883881D33E2", "ABC", "Boleto-Ação"},
    };
    {
        // Both settings are taken away, so a key set on the machine running the tests cannot
        // change the result.
        Ambiente semAjuste("KORVA_CHAVE_TEXTO", nullptr);
        Ambiente semArquivo("KORVA_CHAVE_TEXTO_FILE", nullptr);
        for (const Caso& c : casos)
            EXPECT_EQ(CriptografaTexto("D", c.embaralhado, c.chave), c.claro) << c.embaralhado;
    }
    // With a key in the setting the fixed texts still decode without an exception, just to
    // something else, even the one that has a caller's key as well. A text scrambled under the new
    // key reads back under it.
    Ambiente outra("KORVA_CHAVE_TEXTO", "uma chave da instalacao");
    for (const Caso& c : casos)
        EXPECT_NE(CriptografaTexto("D", c.embaralhado, c.chave), c.claro) << c.embaralhado;
    const std::string embaralhado = CriptografaTexto("E", "Chave123", "");
    EXPECT_EQ(CriptografaTexto("D", embaralhado, ""), "Chave123");
}

TEST(CriptografaTexto, KeyFromTheSettingFile) {
    const fs::path arquivo = fs::path(PastaTemporaria()) / "chave.txt";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the key is read. Just the first line counts, without its carriage return.
    std::ofstream(arquivo) << "chave do arquivo\r\nsegunda linha\n";
    Ambiente semAjuste("KORVA_CHAVE_TEXTO", nullptr);
    Ambiente comArquivo("KORVA_CHAVE_TEXTO_FILE", arquivo.c_str());
    EXPECT_EQ(ChaveCriptografia(), "chave do arquivo");
    EXPECT_NE(CriptografaTexto("D", "5ACC0240C06AF61B0E", ""), "Chave123");
}

// The modes are the capitals E and D; a small e or an X gives an empty text and no exception.
TEST(CriptografaTexto, ModesAndBadTexts) {
    EXPECT_EQ(CriptografaTexto("e", "abc", ""), "");
    EXPECT_EQ(CriptografaTexto("X", "abc", ""), "");
    EXPECT_EQ(CriptografaTexto("E", "", "").size(), 2u);
    // Reading needs the start and at least one whole hex pair: 5A has the start alone, ZZ and G0
    // are no hex, and a blank is not skipped.
    struct Caso {
        const char* texto;
    } ruins[] = {{""}, {"5A"}, {"5ACC02ZZ"}, {"G0CC"}, {"5A C"}};
    for (const Caso& c : ruins)
        EXPECT_THROW(CriptografaTexto("D", c.texto, ""), rtl::EConvertError) << "'" << c.texto << "'";
    // A trailing odd digit is not read.
    EXPECT_EQ(CriptografaTexto("D", "5ACC0240C06AF61B0E7", ""), "Chave123");
}

// A single pair may agree by chance, so eight are tried and one difference is enough.
TEST(CriptografaTexto, TheSameTextTwiceNormallyDiffers) {
    int diferentes = 0;
    for (int i = 0; i < 8; ++i)
        if (CriptografaTexto("E", "mesmo texto", "") != CriptografaTexto("E", "mesmo texto", "")) ++diferentes;
    EXPECT_GT(diferentes, 0);
}

// An unset, blank or very short client name, or one with an odd character, falls back to the
// computer name. Console is matched by exact case: it falls back, while console is taken as
// CONSOLE. Outer blanks are kept, as in " PC1 ".
TEST(NomeEstacao, TerminalClientOrComputerName) {
    const std::string computador = NomeDoComputador();
    struct Caso {
        const char* cliente;  // null: not set
        std::string esperado;
    } casos[] = {
        {nullptr, computador},       {"", computador},          {"   ", computador},
        {"Console", computador},     {"MS Sans Serif", computador}, {"ab", computador},
        {"abc", computador},         {"caixa?01", computador},  {"estÿ01", computador},
        {"caixa01", "CAIXA01"},      {"Estação 3", "ESTAÇÃO 3"}, {" pc1 ", " PC1 "},
        {"console", "CONSOLE"},
    };
    for (const Caso& c : casos) {
        Ambiente cliente("ClientName", c.cliente);
        EXPECT_EQ(NomeEstacao(), c.esperado) << (c.cliente ? c.cliente : "(unset)");
    }
}

// In file names each refused character, control codes and the zero byte included, turns into one
// hyphen, so the neighbours \x7f and zero give two. The cheque line instead loses its marks
// without a substitute, while blanks, tabs and carriage returns stay.
TEST(Limpeza, FileNamesAndChequeReaderLines) {
    struct Caso {
        std::string texto, esperado;
    } nomes[] = {
        {"123/2024/01", "123-2024-01"},
        {"a\"b*c/d:e<f>g?h\\i|j", "a-b-c-d-e-f-g-h-i-j"},
        {"Relatório çã 1.pdf", "Relatório çã 1.pdf"},
        {"a\tb\nc\x7f" + std::string(1, '\0') + "d", "a-b-c--d"},
        {"", ""},
    };
    for (const Caso& c : nomes) EXPECT_EQ(NomeArquivoValido(c.texto), c.esperado) << c.texto;
    Caso linhas[] = {
        {"<00100014<0090000015>000000000000:", "001000140090000015000000000000"},
        {"!Ç12 ç34?", "12 34"},
        {"12\t34\r", "12\t34\r"},
    };
    for (const Caso& c : linhas) EXPECT_EQ(LimpaCMC7(c.texto), c.esperado) << c.texto;
}

// The paper form goes to the current printer in millimetres and is
// selected there; without a printer nothing is registered.
TEST(RegistraFormularioImpressora, TheFormOfTheCurrentPrinterInMillimetres) {
    print::SetDefaultPrinterForTesting(std::string());
    RegistraFormularioImpressora("Custom", 18, 18);
    EXPECT_EQ(FormularioImpressoraSelecionado(), std::nullopt);
    print::SetDefaultPrinterForTesting(std::string("Epson LX-300"));
    // The form registered while there was no printer is not kept for the one that appears later.
    EXPECT_EQ(FormularioImpressoraSelecionado(), std::nullopt);
    RegistraFormularioImpressora("Custom", 18, 18);
    EXPECT_EQ(FormularioImpressoraSelecionado(), (print::TPaperForm{"Custom", 180, 180}));
    // Sizes are given in centimetres: 17 by 8 becomes 170 by 80. Registering Custom again leaves a
    // single Custom in the list.
    RegistraFormularioImpressora("Cheque", 17, 8);
    RegistraFormularioImpressora("Custom", 18, 18);
    EXPECT_EQ(print::PaperForms("Epson LX-300"),
              (std::vector<print::TPaperForm>{{"Cheque", 170, 80}, {"Custom", 180, 180}}));
    print::SetDefaultPrinterForTesting(std::nullopt);
}

// Line breaks are removed first, so they do not separate pieces themselves. Empty pieces count,
// also after a closing separator: "a||b|" gives four.
TEST(SeparaTexto, LineBreaksGoThenTheTextSplits) {
    struct Caso {
        std::string texto, separador;
        std::vector<std::string> esperado;
    } casos[] = {
        {"a|b|c", "|", {"a", "b", "c"}},
        {"a|\r\nb\n|c\r", "|", {"a", "b", "c"}},
        {"a||b|", "|", {"a", "", "b", ""}},
        {"um;;dois", ";;", {"um", "dois"}},
        {"sem separador", "|", {"sem separador"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(SeparaTexto(c.texto, c.separador).Lines(), c.esperado) << c.texto;
}

// A fake desktop opener on PATH that records each argument it got, one a line.
class Abertura : public ::testing::Test {
protected:
    void SetUp() override {
        // serie_ grows across the tests of the process, so each gets a folder of its own and no
        // old record file.
        pasta_ = fs::path(PastaTemporaria()) / ("abre-" + std::to_string(++serie_));
        fs::create_directories(pasta_ / "bin");
        registro_ = (pasta_ / "argv.txt").string();
        // The opener and the print command record their arguments alike.
        for (const char* programa : {"xdg-open", "lp"}) {
            const fs::path falso = pasta_ / "bin" / programa;
            // The script appends one line per argument, so a name split at its blanks would show
            // as several lines.
            std::ofstream(falso) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << registro_
                                 << "'; done\n";
            fs::permissions(falso, fs::perms::owner_all);
        }
        // The fake folder comes first on PATH and hides real programs of the same names. caminho_
        // restores PATH when the fixture object is destroyed.
        caminho_ = std::make_unique<Ambiente>("PATH", ((pasta_ / "bin").string() + ":/usr/bin:/bin").c_str());
    }
    std::string Cria(const std::string& nome) {
        const std::string p = (pasta_ / nome).string();
        std::ofstream(p) << "conteudo";
        return p;
    }
    fs::path pasta_;
    std::string registro_;
    std::unique_ptr<Ambiente> caminho_;
    static inline int serie_ = 0;
};

TEST_F(Abertura, TheFileNameIsOneArgumentAndNoCommandRuns) {
    const std::string vitima = Cria("vitima.txt");
    const std::string nomes[] = {
        "a; rm -rf vitima.txt; .pdf", "aspas ' e \" dupla.pdf", "$(touch invadido).pdf", "`touch invadido`.pdf",
    };
    for (const std::string& nome : nomes) {
        const std::string arquivo = Cria(nome);
        // The scripts append to the record, so the lines of the round before must go first.
        fs::remove(registro_);
        ASSERT_TRUE(AbreArquivo(arquivo)) << nome;
        EXPECT_EQ(LeArquivo(registro_), arquivo + "\n") << nome;
    }
    const std::string arquivo = Cria("a; rm -rf vitima.txt; .pdf");
    fs::remove(registro_);
    ASSERT_TRUE(ImprimeArquivo(arquivo));
    // lp gets -- before the path, which ends its options.
    EXPECT_EQ(LeArquivo(registro_), "--\n" + arquivo + "\n");
    // No shell ran: the victim file is still there, and invadido exists neither in the folder nor
    // in the working directory, where a command substitution would create it.
    EXPECT_TRUE(fs::exists(vitima));
    EXPECT_FALSE(fs::exists(pasta_ / "invadido"));
    EXPECT_FALSE(fs::exists("invadido"));
}

TEST_F(Abertura, MissingFileOrMissingOpener) {
    EXPECT_FALSE(AbreArquivo((pasta_ / "nao existe.pdf").string()));
    EXPECT_FALSE(fs::exists(registro_));
    EXPECT_FALSE(ImprimeArquivo((pasta_ / "nao existe.pdf").string()));
    const std::string arquivo = Cria("existe.pdf");
    // Hides the fakes too, so the file exists and only the program is missing. This object ends
    // before the fixture, which then restores the first PATH.
    Ambiente semOpener("PATH", "/nonexistent");
    EXPECT_FALSE(AbreArquivo(arquivo));
    EXPECT_FALSE(ImprimeArquivo(arquivo));
}

TEST_F(Abertura, ANameThatLooksLikeAnOptionStaysAFile) {
    ::chdir(pasta_.c_str());
    // The working directory is the test's folder, so the bare name starts with a hyphen; the ./
    // put in front keeps the opener from reading it as an option.
    Cria("-n.pdf");
    ASSERT_TRUE(AbreArquivo("-n.pdf"));
    EXPECT_EQ(LeArquivo(registro_), "./-n.pdf\n");
    ::chdir(KORVA_SOURCE_DIR);
}

namespace {

// A one-page PDF, its cross-reference table laid out by hand.
std::string PdfDeUmaPagina() {
    std::string corpo = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    const char* objetos[] = {
        "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n",
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n",
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n",
    };
    for (const char* o : objetos) {
        // The byte offset is taken before the object is appended; the first is 9, the length of
        // the header line with its line end.
        offsets.push_back(corpo.size());
        corpo += o;
    }
    const size_t xref = corpo.size();
    corpo += "xref\n0 4\n0000000000 65535 f \n";
    char linha[32];
    for (size_t o : offsets) {
        // A cross-reference entry must be exactly 20 bytes: ten digits, a blank, five digits, a
        // blank, the letter, a blank and the line end. linha has room for that and the closing
        // zero.
        std::snprintf(linha, sizeof linha, "%010zu 00000 n \n", o);
        corpo += linha;
    }
    corpo += "trailer << /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return corpo;
}

}  // namespace

TEST(JuntaPDF, MergesIntoAPrivateFolderKeepingTheName) {
    const std::string a = ArquivoTemporario("a", ".pdf"), b = ArquivoTemporario("b", ".pdf");
    EXPECT_NE(a, b);
    std::ofstream(a) << PdfDeUmaPagina();
    std::ofstream(b) << PdfDeUmaPagina();

    struct stat st {};
    ASSERT_EQ(::stat(PastaTemporaria().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The slash in the requested name becomes a hyphen. Both merges ask for the same name and
    // still get different paths, so the second does not overwrite the first.
    const std::string primeiro = JuntaPDF({a, b}, "boletos 10/2024.pdf");
    const std::string segundo = JuntaPDF({a}, "boletos 10/2024.pdf");
    EXPECT_NE(primeiro, segundo);
    for (const std::string& saida : {primeiro, segundo}) {
        EXPECT_EQ(fs::path(saida).filename(), "boletos 10-2024.pdf");
        EXPECT_TRUE(saida.starts_with(PastaTemporaria() + "/")) << saida;
        EXPECT_TRUE(LeArquivo(saida).starts_with("%PDF")) << saida;
    }
    EXPECT_GT(LeArquivo(primeiro).size(), LeArquivo(segundo).size());

    // A name that is a directory reference is refused, and one missing input makes the whole merge
    // fail.
    EXPECT_THROW(JuntaPDF({a}, ".."), rtl::Exception);
    EXPECT_THROW(JuntaPDF({a, "/nonexistent/x.pdf"}, "falha.pdf"), rtl::Exception);
}

TEST(ComponentesPDF, TheMergeIsTheComponent) {
    EXPECT_TRUE(DLLDisponivel("PDFSplitMerge.DLL"));
    EXPECT_TRUE(DLLDisponivel("pdfkit.dll"));
    EXPECT_FALSE(DLLDisponivel("nenhuma-biblioteca-assim.so"));
    ui::TScriptedInteraction script;
    // One message is scripted for the two calls below, so just one of them may show it.
    script.Message("DLL PDFSplitMerge.DLL registrada com sucesso!");
    ui::TInteractionScope scope(script);
    InstalaDLLsPDF(0);
    InstalaDLLsPDF(1);
    script.Verify();
}

TEST(VerificaHomologacaoBoleto, ARowIsTheHomologation) {
    testes::BancoTeste banco("JOAO", true);
    const rtl::Variant conta = banco.Valor("SELECT MIN(SEQUENCIAL_CONTA_CORRENTE) FROM KORVA_FIN.CONTA_CORRENTE");
    ASSERT_FALSE(conta.IsNullOrEmpty());
    // HOMOLOGADO stays null here: the row's existence is what counts, not that column.
    auto insere = banco.Host().Prepare(
        "INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, HOMOLOGADO) "
        "VALUES (:SEQ, 7, NULL)");
    insere->Bind("SEQ", conta);
    insere->Step();
    const double seq = conta.AsFloat();

    ui::TScriptedInteraction script;
    // The two refused calls differ only in the flag, and one message is scripted for them, so the
    // flag decides whether the user is told. Kind 8 appears in the text as 00008.
    script.Message("ATENÇÃO: Não está homologada a impressão de boleto para a conta 1234-5, espécie de cobrança "
                   "00008  e não será possível a emissão do boleto, por favor, contacte o administrador do "
                   "sistema!");
    ui::TInteractionScope scope(script);
    EXPECT_TRUE(VerificaHomologacaoBoleto("1234-5", true, seq, 7));
    EXPECT_FALSE(VerificaHomologacaoBoleto("1234-5", false, seq, 8));
    EXPECT_FALSE(VerificaHomologacaoBoleto("1234-5", true, seq, 8));
    script.Verify();
}

namespace {

// A stored file's copy: private, complete, never outside the program's folder, never replacing another.
TEST(ArquivoArmazenado, CopyKeepsTheLastNameComponentAndProgramsAreOnlySaved) {
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    std::vector<std::string> abertos;
    // The opener is a replaceable global. It is put back at the end because the recorder refers to
    // abertos, which ends with this test.
    const auto abridor = AbridorArquivoArmazenado;
    AbridorArquivoArmazenado = [&](const std::string& a) {
        abertos.push_back(a);
        return true;
    };
    struct Caso {
        const char* nome;
        const char* final;  // the copy's file name
        bool abre;
    };
    // Just the part after the last slash or backslash is used, then cleaned: C:\docs\a:b.jpg ends
    // as a-b.jpg. An empty name or .. becomes arquivo. Program extensions, .SH in capitals
    // included, are saved but not opened, and the user is told.
    const Caso casos[] = {
        {"laudo.pdf", "laudo.pdf", true},     {"../../etc/passwd", "passwd", true}, {"C:\\docs\\a:b.jpg", "a-b.jpg", true},
        {"..", "arquivo", true},              {"", "arquivo", true},                {"instala.SH", "instala.SH", false},
        {"pasta/run.desktop", "run.desktop", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abertos.clear();
        if (!c.abre) script.Message("não será aberto");
        const std::string copia = AbreArquivoArmazenado(rtl::Blob{'o', 'k'}, c.nome);
        script.Verify();
        EXPECT_EQ(fs::path(copia).filename().string(), c.final);
        // The copy sits in a folder of its own directly under the private one, so equal names do
        // not collide.
        EXPECT_EQ(fs::path(copia).parent_path().parent_path().string(), PastaTemporaria());
        EXPECT_EQ(fs::status(copia).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        // only the complete copy is in its folder
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(copia).parent_path()), fs::directory_iterator{}), 1);
        EXPECT_EQ(abertos, c.abre ? std::vector<std::string>{copia} : std::vector<std::string>{});
    }
    EXPECT_NE(AbreArquivoArmazenado({}, "a.pdf"), AbreArquivoArmazenado({}, "a.pdf"));
    AbridorArquivoArmazenado = abridor;
}

}  // namespace
