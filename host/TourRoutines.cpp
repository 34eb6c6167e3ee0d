// The tour's routine steps: every approved demo batch sent through its
// bank's generator, and a demo return file read, in one session of finplug
// as the host keeps its libraries loaded between routines.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/HostedRoutine.h"
#include "platform/print/Render.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

void Indented(const std::string& text, std::ostream& log) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) log << "    " << line << "\n";
}

std::vector<std::string> ApprovedBatches(db::Connection& connection) {
    auto query = connection.Prepare(
        "SELECT SEQUENCIAL_PAGAMENTO FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SITUACAO = 'A' AND TIPO = 'E' "
        "ORDER BY SEQUENCIAL_PAGAMENTO");
    std::vector<std::string> batches;
    while (query->Step()) batches.push_back(query->Column(0).AsString());
    return batches;
}

// The tour writes under its --out folder only: while it runs, the accounts
// send their remittance files to DIR/remessas, and each gets its own folder
// back afterwards.
class RemittanceFolderOfTheTour {
public:
    RemittanceFolderOfTheTour(db::Connection& connection, const std::filesystem::path& outDir)
        : connection_(connection) {
        const std::filesystem::path folder = std::filesystem::absolute(outDir) / "remessas";
        std::filesystem::create_directories(folder);
        auto query = connection.Prepare(
            "SELECT SEQUENCIAL_CONTA_CORRENTE, DIRETORIO_ARQUIVO_REMESSA FROM KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
        while (query->Step()) saved_.emplace_back(query->Column(0), query->Column(1));
        query.reset();
        connection.Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :1",
                           {rtl::Variant(folder.string() + "/")});
    }
    ~RemittanceFolderOfTheTour() {
        try {
            for (const auto& [account, folder] : saved_)
                connection_.Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :1 "
                                    "WHERE SEQUENCIAL_CONTA_CORRENTE = :2",
                                    {folder, account});
        } catch (const std::exception&) {
            // A database that no longer answers keeps the tour's folder; the tour's own error says why.
        }
    }
    RemittanceFolderOfTheTour(const RemittanceFolderOfTheTour&) = delete;
    RemittanceFolderOfTheTour& operator=(const RemittanceFolderOfTheTour&) = delete;

private:
    db::Connection& connection_;
    std::vector<std::pair<rtl::Variant, rtl::Variant>> saved_;
};

}  // namespace

std::vector<std::string> TourRoutines(const Options& options, const std::filesystem::path& outDir, std::ostream& log) {
    std::vector<std::string> produced;
    HostedPlugin plugin(options, "finplug");

    const std::vector<std::string> batches = ApprovedBatches(plugin.Connection());
    if (batches.empty()) log << "no approved batch left to send\n";
    RemittanceFolderOfTheTour folder(plugin.Connection(), outDir);
    for (const auto& batch : batches) {
        std::ostringstream out, err;
        int status = 1;
        std::string file;
        try {
            status = SendBatch(plugin, batch, false, "", out, err, &file);
        } catch (const std::exception& e) {
            // One batch's failure is shown; the tour goes on with the next.
            err << e.what() << "\n";
        }
        if (status == 0) {
            log << "batch " << batch << ": " << file << "\n";
            produced.push_back(file + " (remittance of batch " + batch + ")");
        } else {
            log << "batch " << batch << ": not sent\n";
            Indented(out.str(), log);
            Indented(err.str(), log);
        }
    }

    const std::filesystem::path demo = std::filesystem::path(KORVA_DEMO_RETURNS) / "retorno_cnab240.ret";
    if (!std::filesystem::exists(demo)) {
        log << "demo return file " << demo.string() << " not found\n";
        return produced;
    }
    std::ostringstream out, err;
    const int status = ReadReturn(plugin, "cnab240", demo.string(), out, err, true);
    const std::filesystem::path result = outDir / "return_cnab240.tsv";
    // Written beside and renamed, so a failed run leaves no half file.
    print::WriteFileAtomic(result.string(), out.str());
    std::istringstream lines(out.str());
    int rows = -4;  // the header and the three lines of the screen's state
    for (std::string line; std::getline(lines, line);) ++rows;
    log << "return " << demo.filename().string() << " (cnab240): " << (status == 0 ? std::max(rows, 0) : 0)
        << " rows\n";
    Indented(err.str(), log);
    produced.push_back(result.string() + " (the result table of " + demo.filename().string() + ")");
    return produced;
}

}  // namespace erphost
