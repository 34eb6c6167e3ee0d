// erphost return: the host's return screen for one bank's return file. The
// screen, with the file in Edit2, goes to finplug's return routine of the
// bank; the host then prints what the screen shows.
#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/Erphost.h"
#include "host/HostedRoutine.h"
#include "host/Plugins.h"
#include "platform/host/TF_Processar_Retorno.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

const std::string kReturnPrefix = "ex_processar_retorno_";

// The banks finplug has a return routine for, for the message about an unknown one.
std::string KnownBanks(const Options& options) {
    std::string list;
    for (const auto& name : ExportedNames(PluginPath(options.PluginDir(), "finplug")))
        if (name.size() > kReturnPrefix.size() && name.compare(0, kReturnPrefix.size(), kReturnPrefix) == 0)
            list += (list.empty() ? "" : ", ") + name.substr(kReturnPrefix.size());
    return list;
}

// A bank named by its number, as its clerks know it ("341", "033"): the
// routine of that bank; Bradesco's 237 reads its CNAB 400 files.
std::string BankByNumber(const std::string& bank) {
    if (bank.empty() || bank.size() > 4 || bank.find_first_not_of("0123456789") != std::string::npos) return bank;
    static const std::map<int, std::string> banks = {{1, "brasil"},  {33, "santander"}, {237, "bradesco"},
                                                     {341, "itau"},  {356, "real"},      {399, "hsbc"},
                                                     {409, "unibanco"}, {422, "safra"}};
    const auto it = banks.find(std::stoi(bank));
    return it == banks.end() ? bank : it->second;
}

std::string Text(const db::TField& field) { return field.IsNull() ? std::string() : rtl::Trim(field.AsString()); }

// What the screen read, as the clerk reads it: a line for each item (the
// title, its supplier, value and day, whether the bank took or refused it
// and the bank's occurrence codes), then the counts and whether the return
// can be processed.
void WriteReading(db::Connection& connection, hostscreens::TF_Processar_Retorno& tela, const std::string& file,
                  std::ostream& out) {
    // the payable title by its number, through the modality row the item paid
    auto number = connection.Prepare(
        "SELECT TRIM(T.NUMERO_TITULO) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M JOIN KORVA_FIN.TITULO_PAGAR T "
        "ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR WHERE M.ID_TITULO_PAGAR_MODALIDADE = :1");
    db::TDataSet& q = *tela.Q_Retorno;
    const std::string name = std::filesystem::path(file).filename().string();
    const bool rows = q.Active() && !q.IsEmpty();
    if (!rows) {
        out << "Arquivo de retorno " << name << ": nenhum item lido.\n";
        return;
    }
    out << "Arquivo de retorno " << name << " (" << tela.Label8->Caption() << "): ";
    int taken = 0, refused = 0;
    std::string lines;
    for (q.First(); !q.Eof(); q.Next()) {
        const bool ok = Text(q.FieldByName("SITUACAO")) == "OK";
        (ok ? taken : refused)++;
        std::string title = Text(q.FieldByName("NUMERO_TITULO"));
        if (const double row = q.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsFloat(); row > 0) {
            number->Reset();
            number->Bind(0, rtl::Variant(row));
            if (number->Step() && !number->Column(0).IsNull() && !number->Column(0).AsString().empty())
                title = number->Column(0).AsString();
        }
        std::string line = "  Título " + title;
        if (const std::string supplier = Text(q.FieldByName("FORNECEDOR")); !supplier.empty()) line += " - " + supplier;
        line += ": " + rtl::FormatFloat("#,##0.00", q.FieldByName("VALOR_PAGAMENTO").AsFloat());
        if (!q.FieldByName("DATA_PAGAMENTO").IsNull())
            line += " em " + rtl::FormatDateTime("dd/mm/yyyy", q.FieldByName("DATA_PAGAMENTO").AsDateTime());
        line += ok ? ", aceito pelo banco" : ", recusado pelo banco";
        // each code once (Safra fills the codes it does not carry with "00")
        std::vector<std::string> codes;
        for (const char* ir : {"IR1", "IR2", "IR3", "IR4", "IR5"})
            if (const std::string code = Text(q.FieldByName(ir));
                !code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
        if (!codes.empty()) {
            line += codes.size() == 1 ? " (ocorrência " : " (ocorrências ";
            for (size_t i = 0; i < codes.size(); ++i) line += (i ? ", " : "") + codes[i];
            line += ")";
        }
        lines += line + ".\n";
    }
    q.First();
    out << Count(taken + refused, "item lido", "itens lidos") << ".\n"
        << lines << "Aceitos pelo banco: " << taken << "; recusados: " << refused << ".\n"
        << (tela.b_processa->Enabled() ? "O retorno pode ser processado em \"Processa Retorno\".\n"
                                       : "O retorno não pode ser processado.\n");
}

}  // namespace

int RunReturn(CommandContext& context) {
    Arguments args(context.args);
    const bool table = args.Flag("--tsv");
    context.args = args.Remaining();
    for (const auto& a : context.args)
        if (a.rfind("--", 0) == 0) throw UsageError{"unknown option '" + a + "'"};
    if (context.args.size() != 2) throw UsageError{"BANK and FILE are needed"};
    context.args[0] = BankByNumber(context.args[0]);
    if (!IsRoutineName(kReturnPrefix + rtl::LowerCase(context.args[0]), kReturnPrefix))
        throw UsageError{"unknown bank '" + context.args[0] + "' (known: " + KnownBanks(context.options) + ")"};
    HostedPlugin plugin(context.options, "finplug");
    const int status = ReadReturn(plugin, context.args[0], context.args[1], context.out, context.err, table);
    if (status == 2)
        throw UsageError{"unknown bank '" + context.args[0] + "': finplug has no return routine for it (known: " +
                         KnownBanks(context.options) + ")"};
    return status;
}

int ReadReturn(HostedPlugin& plugin, const std::string& bank, const std::string& file, std::ostream& out,
               std::ostream& err, bool table) {
    const std::string routine = kReturnPrefix + rtl::LowerCase(bank);
    if (!IsRoutineName(routine, kReturnPrefix)) return 2;
    auto process = reinterpret_cast<void (*)(void*)>(plugin.Find(routine));
    if (!process) return 2;
    // The screen goes before the plug-in is let go: its rows were made by the plug-in's code.
    auto tela = ui::MakeOwned<hostscreens::TF_Processar_Retorno>("F_Processar_Retorno");
    tela->Edit2->SetText(file);
    // By reference: the address of the variable that holds the screen.
    hostscreens::TF_Processar_Retorno* variavel = tela.get();
    process(&variavel);
    if (table) hostscreens::EscreveRetorno(*tela, out);
    else WriteReading(plugin.Connection(), *tela, file, out);
    out.flush();  // what was read first, the notes after it
    if (tela->LinhasNaoLidas > 0) err << "Linhas não lidas como detalhe: " << tela->LinhasNaoLidas << "\n";
    // A refused or unreadable file leaves no row and the button off; its
    // message went out through the plug-in.
    const bool empty = !tela->Q_Retorno->Active() || tela->Q_Retorno->IsEmpty();
    if (empty && !tela->b_processa->Enabled()) {
        err << "Nenhum item lido do arquivo " << file << "; nada a processar.\n";
        return 1;
    }
    return 0;
}

}  // namespace erphost
