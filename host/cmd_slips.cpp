// erphost slipprint and erphost duplicates: the host's invoice screens call
// finplug's dot-matrix slip and duplicate routines unattended. The host
// builds its titles dataset and print component (slips) or its invoicing
// screen (duplicates), calls the export, then prints the pages, where the
// output went and what became of the titles.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>

#include "host/Erphost.h"
#include "host/HostedRoutine.h"
#include "platform/devices/PrinterPort.h"
#include "platform/host/TF_Nota_Faturada.h"
#include "platform/print/Render.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

// These names serve twice: ParseLine accepts only what is listed, and RunSlipPrint looks the same
// text up in the plug-in. An entry must therefore match the exported name exactly.
const std::vector<std::string> kSlipExports = {
    "ex_impressao_boleto_resquino", "ex_imprime_boletos_nota_saida_banco_do_brasil",
    "ex_imprime_boletos_nota_saida_bradesco", "ex_imprime_boletos_nota_saida_credinosp",
    "ex_imprime_boletos_nota_saida_real"};
// RunDuplicates compares with the first of these names to choose between the text file and the
// print component, so a change of spelling has to be made there as well.
const std::vector<std::string> kDuplicateExports = {"ex_impressao_duplicata_morvenel",
                                                    "ex_impressao_duplicata_yostrela"};

}  // namespace

const std::vector<std::string>& SlipPrintExports() { return kSlipExports; }

namespace {

// A parsed command line. Keys stay in the order given, repeats included; options are stored under
// their full name, dashes included, such as "--pdf".
struct Line {
    std::string exportName;
    std::vector<int64_t> keys;
    std::map<std::string, std::string> options;
};

// EXPORT, then keys, with the options given (each at most once).
Line ParseLine(const std::vector<std::string>& args, const std::vector<std::string>& known,
               const std::vector<std::string>& exports, const char* what) {
    Line line;
    // Options may stand before, between or after the other arguments.
    // "ex_impressao_boleto_resquino 7 --first 100 8" gives that export, the keys 7 and 8, and
    // --first with the value 100.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0) {
            if (std::find(known.begin(), known.end(), a) == known.end()) throw UsageError{"unknown option '" + a + "'"};
            // The next argument is taken as the value whatever it looks like, even when it begins
            // with two dashes.
            if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
            // emplace keeps the entry already there and returns false in second, which is how a
            // repeated option shows up.
            if (!line.options.emplace(a, args[i + 1]).second) throw UsageError{a + " given more than once"};
            // Steps over the value; otherwise it would be read as the export's name or as a key.
            ++i;
        } else if (line.exportName.empty()) {
            line.exportName = a;
        } else {
            int64_t key = 0;
            // Once the export is known, "-5" has only one dash, so it comes here as a key and is
            // refused, as 0 is.
            if (!rtl::TryStrToInt(a, key) || key <= 0)
                throw UsageError{std::string(what) + " keys are positive numbers, got '" + a + "'"};
            line.keys.push_back(key);
        }
    }
    if (line.exportName.empty()) throw UsageError{"EXPORT is needed"};
    // Checked after the loop, so a bad option or key is reported ahead of an unknown export.
    if (std::find(exports.begin(), exports.end(), line.exportName) == exports.end()) {
        std::string list;
        for (const auto& e : exports) list += (list.empty() ? "" : ", ") + e;
        throw UsageError{"unknown export '" + line.exportName + "' (known: " + list + ")"};
    }
    if (line.keys.empty()) throw UsageError{std::string("at least one ") + what + " is needed"};
    return line;
}

// nullopt means the option was not given, which callers can tell apart from one given with an
// empty value.
std::optional<std::string> Option(const Line& line, const std::string& name) {
    auto it = line.options.find(name);
    if (it == line.options.end()) return std::nullopt;
    return it->second;
}

// The port the host's print component writes to: the workstation's PRN, else LPT1.
std::string ConfiguredPort() {
    const std::string prn = devices::PortaPRN();
    return prn.empty() ? "LPT1" : prn;
}

// The device is added in brackets only when it differs from the port's own name, so a port that
// maps to itself is shown once.
std::string PortText(const std::string& port) {
    const std::string device = devices::CaminhoPortaImpressora(port);
    return device == port ? port : port + " (" + device + ")";
}

// The counter belongs to the caller and goes up before each mark: starting from 0, the first page
// is number 1, and a second call would carry on the numbering.
void PrintPages(const std::vector<std::string>& pages, int& pageNo, std::ostream& out) {
    for (const auto& page : pages) out << PageMark(++pageNo) << page;
}

// Gives the first column of the first row; a missing row and a NULL both come back as an empty
// string. The key is bound as a double, which holds whole numbers exactly up to 2^53.
std::string Text(db::Connection& c, const std::string& sql, int64_t key) {
    auto st = c.Prepare(sql);
    st->Bind(0, rtl::Variant(static_cast<double>(key)));
    if (!st->Step() || st->Column(0).IsNull()) return "";
    return st->Column(0).AsString();
}

}  // namespace

int RunSlipPrint(CommandContext& context) {
    const Line line = ParseLine(context.args, {"--first", "--pdf"}, kSlipExports, "TITLE");
    const std::optional<std::string> first = Option(line, "--first");
    // ParseLine only knows which options are allowed; that this one is required is settled here,
    // before the plug-in is loaded.
    if (!first) throw UsageError{"--first is needed"};
    int64_t firstNumber = 0;
    if (!rtl::TryStrToInt(*first, firstNumber) || firstNumber < 0)
        throw UsageError{"--first is a slip number, got '" + *first + "'"};
    const std::optional<std::string> pdf = Option(line, "--pdf");

    // These results are declared outside the block because the plug-in, the dataset and the print
    // component end with it; what is printed afterwards must be copied out first.
    std::vector<std::string> pages;
    print::TDocument document;
    bool printed = false;
    // A title as the database has it after the routine has run. An empty string stands for a NULL
    // column or a row that was not found.
    struct SlipTitle {
        int64_t key;
        std::string number, situation, slip;
    };
    std::vector<SlipTitle> titles;
    {
        HostedPlugin plugin(context.options, "finplug");
        // Has to stay ahead of the routine's call, since the routine marks the titles it prints.
        RefuseOtherCompanies(plugin.Connection(), plugin.Session(), "o título",
                             "SELECT CODIGO_EMPRESA, NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER "
                             "WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                             line.keys);
        // Find gives an untyped address, and the compiler cannot check this cast: the signature
        // must agree with the plug-in's, two pointers that each carry the address of a host
        // variable.
        auto routine = reinterpret_cast<void (*)(void*, void*)>(plugin.Find(line.exportName));
        if (!routine) throw rtl::Exception("O finplug não tem a rotina " + line.exportName + ". Nada foi impresso.");
        auto dataset = hostscreens::ConsultaTitulosBoleto(line.keys, firstNumber);
        auto rd = std::make_unique<print::TRDprint>();
        rd->Name = "RDprint1";
        if (pdf) {
            // For a PDF, printed becomes true only in this callback. The captured variables are
            // declared outside the block and so outlive the component that holds the callback.
            rd->OnPreview = [&](print::TRDprint& r) {
                document = r.Documento();
                printed = true;
            };
        } else {
            rd->OpcoesPreview.Preview = false;
            rd->PortaComunicacao = ConfiguredPort();
        }
        // By reference: the addresses of the host's variables.
        db::TDataSet* datasetVariable = dataset.get();
        print::TRDprint* rdVariable = rd.get();
        // The owners dataset and rd keep the objects; the routine sees plain copies of their
        // pointers, so changing one there would not reach the owners.
        routine(&datasetVariable, &rdVariable);
        // The page text is taken only from a document that has pages and is no longer open.
        // Without a PDF this is also the proof that something was printed.
        if (rd->QuantidadePaginas() > 0 && !rd->Aberto()) {
            pages = rd->TextoPaginas();
            if (!pdf) printed = true;
        }
        // Read on the plug-in's own connection after the call, to learn what the routine did to
        // the titles.
        auto state = plugin.Connection().Prepare(
            "SELECT TRIM(NUMERO_TITULO), SITUACAO, NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER "
            "WHERE SEQUENCIAL_TITULO_RECEBER = :1");
        for (int64_t key : line.keys) {
            // One prepared statement serves all the keys, so it is reset before the next key is
            // bound and run.
            state->Reset();
            state->Bind(0, rtl::Variant(static_cast<double>(key)));
            // A key without a row keeps this value and is listed as not printed, with "-" for its
            // slip number.
            SlipTitle t{key, {}, {}, {}};
            if (state->Step()) {
                auto text = [&](int i) { return state->Column(i).IsNull() ? std::string() : state->Column(i).AsString(); };
                t = {key, text(0), text(1), text(2)};
            }
            titles.push_back(t);
        }
    }
    int pageNo = 0;
    if (printed) PrintPages(pages, pageNo, context.out);
    context.out << "---- títulos (impressão, número do boleto)\n";
    // One title in another situation turns this false for good. ParseLine refuses a line without
    // keys, so an empty list cannot leave it true.
    bool allPrinted = true;
    for (const SlipTitle& t : titles) {
        // the print marks its titles 'I'; any other situation was not printed by it
        const std::string printedAs = t.situation == "I"   ? "impresso"
                                      : t.situation.empty() ? "não impresso"
                                                            : "não impresso (situação " + t.situation + ")";
        context.out << "  " << TitleName(t.number, t.key) << " (chave "
                    << t.key << "): " << printedAs << ", boleto " << (t.slip.empty() ? "-" : t.slip) << "\n";
        allPrinted = allPrinted && t.situation == "I";
    }
    if (!printed || !allPrinted) {
        context.err << "Nada foi impresso e nenhum título mudou.\n";
        return 1;
    }
    if (pdf) {
        // Reached only when the preview ran and every title reads 'I', so a run that failed writes
        // no PDF.
        print::SavePdf(document, *pdf);
        context.out << "Saída: " << *pdf << " (visualização)\n";
    } else {
        context.out << "Saída: porta " << PortText(ConfiguredPort()) << "\n";
    }
    return 0;
}

int RunDuplicates(CommandContext& context) {
    const Line line = ParseLine(context.args, {"--conditions", "--setup", "--pdf"}, kDuplicateExports, "INVOICE");
    // This export leaves a text file, whose name is read back from the screen object; the other
    // one goes through the print component, to a PDF or a port.
    const bool morvenel = line.exportName == "ex_impressao_duplicata_morvenel";
    const std::optional<std::string> setup = Option(line, "--setup");
    if (setup && *setup != "no" && *setup != "yes") throw UsageError{"--setup takes yes or no"};
    const std::optional<std::string> pdf = Option(line, "--pdf");
    const std::optional<std::string> conditions = Option(line, "--conditions");
    // Tests whether the options were given, not their values, so "--setup no" is refused here as
    // well.
    if (morvenel && (pdf || setup || conditions))
        throw UsageError{"the text-file duplicates take no --pdf, --setup nor --conditions"};

    std::vector<std::string> pages;
    print::TDocument document;
    std::string file;
    std::vector<std::pair<std::string, std::string>> titles;  // key, state
    {
        HostedPlugin plugin(context.options, "finplug");
        auto routine = reinterpret_cast<void (*)(void*)>(plugin.Find(line.exportName));
        if (!routine) throw rtl::Exception("O finplug não tem a rotina " + line.exportName + ". Nada foi impresso.");
        auto tela = ui::MakeOwned<hostscreens::TF_Nota_Faturada>("F_Nota_Faturada");
        hostscreens::PreparaNotaFaturada(*tela, line.keys);
        print::TRDprint& rd = *tela->RDprint_Duplicata;
        // Without --setup the answer is yes; only an explicit "no" makes it false.
        rd.SetupConfirmado = !setup || *setup == "yes";
        if (pdf) {
            // Pages are appended, not replaced, so several previews in one call end up in one PDF:
            // two pages and then three make five.
            rd.OnPreview = [&](print::TRDprint& r) {
                const std::vector<std::string> p = r.TextoPaginas();
                pages.insert(pages.end(), p.begin(), p.end());
                const print::TDocument d = r.Documento();
                document.Pages.insert(document.Pages.end(), d.Pages.begin(), d.Pages.end());
            };
        } else {
            rd.OpcoesPreview.Preview = false;
            rd.PortaComunicacao = ConfiguredPort();
            rd.OnNewPage = nullptr;
        }
        // The answer of the routine's input box, when the command line gives one.
        if (conditions) ::setenv("KORVA_ROUTINE_INPUT", conditions->c_str(), 1);
        hostscreens::TF_Nota_Faturada* variable = tela.get();
        routine(&variable);
        // The answer is meant for this one call; left in the environment, it would still be there
        // for a later routine in the same process.
        if (conditions) ::unsetenv("KORVA_ROUTINE_INPUT");
        // Copied now because the screen object is destroyed at the end of the block, and the
        // report below needs the name.
        file = tela->ArquivoDuplicata;
        db::TQuery& q = *tela->Q_Impressao_Duplicata;
        // The titles come from the query behind the screen's duplicates; if it is not open the
        // list stays empty and the report says "nenhum".
        if (q.Active())
            for (q.First(); !q.Eof(); q.Next()) {
                // The field is read as a floating number and cut to an integer, so that the key
                // prints as 46002 and not with decimals.
                const int64_t key = static_cast<int64_t>(q.FieldByName("sequencial_titulo_receber").AsFloat());
                titles.emplace_back(std::to_string(key),
                                    Text(plugin.Connection(),
                                         "SELECT NVL(SITUACAO_DUPLICATA, '-') FROM KORVA_FIN.TITULO_RECEBER "
                                         "WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                                         key));
            }
    }
    int pageNo = 0;
    PrintPages(pages, pageNo, context.out);
    context.out << "---- títulos (situação da duplicata)\n";
    if (titles.empty()) context.out << "  nenhum\n";
    for (const auto& [key, state] : titles) context.out << "  " << key << ": " << state << "\n";
    if (morvenel) {
        // For the text-file export the file's name is the sign of success: an empty name means
        // exit status 1.
        if (file.empty()) {
            context.err << "Nenhum arquivo de duplicatas foi gravado.\n";
            return 1;
        }
        // Asks for PRN directly and not through ConfiguredPort, whose LPT1 fallback would hide
        // that no port is set; that case is reported as the lp queue.
        const std::string prn = devices::PortaPRN();
        context.out << "Arquivo: " << file << "\n"
                    << "Saída: " << (prn.empty() ? "a fila de impressão padrão (lp -o raw)" : "porta " + PortText(prn))
                    << "\n";
        return 0;
    }
    if (pdf) {
        // Only the preview callback fills the document, so no pages means that nothing was
        // previewed, and no PDF is written.
        if (document.Pages.empty()) {
            context.err << "Nada foi impresso.\n";
            return 1;
        }
        print::SavePdf(document, *pdf);
        context.out << "Saída: " << *pdf << " (visualização)\n";
    } else {
        context.out << "Saída: porta " << PortText(ConfiguredPort()) << "\n";
    }
    return 0;
}

}  // namespace erphost
