// erphost tour: runs what the system does today on the database and ends by
// listing what it produced. Later builds add their steps here.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/HostedRoutine.h"
#include "host/Plugins.h"
#include "platform/print/Render.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) { print::WriteFileAtomic(path.string(), text); }

}  // namespace

int RunTour(CommandContext& context) {
    Arguments args(context.args);
    std::filesystem::path outDir = args.Value("--out", ".");
    args.ExpectNoMore();
    auto connection = OpenDatabase(context.options.db, context.options.busyTimeoutMs);
    std::filesystem::create_directories(outDir);
    std::ostringstream log;
    auto step = [&](const std::string& title) {
        context.out << "\n== " << title << "\n";
        log << "\n== " << title << "\n";
    };

    step("Plug-ins and their entry points");
    std::ostringstream exportList;
    CommandContext exportsContext{context.options, {}, exportList, context.err};
    RunExports(exportsContext);
    WriteFile(outDir / "exports.txt", exportList.str());
    for (const auto& name : PluginNames()) {
        std::string path = PluginPath(context.options.PluginDir(), name);
        std::string line = name + ": " + std::to_string(ExportedNames(path).size()) + " entry points\n";
        context.out << line;
        log << line;
    }

    step("Session hand-over (DBSync, LibExit)");
    std::ostringstream syncLog;
    SessionParameters params = BuildSessionParameters(context.options.db, connection->User(), {});
    for (const auto& name : PluginNames()) {
        syncLog << name << ":\n";
        SyncPlugin(*connection, PluginPath(context.options.PluginDir(), name), params, syncLog);
    }
    context.out << syncLog.str();
    log << syncLog.str();

    step("Remittances of the approved batches and a bank's return (finplug)");
    std::ostringstream routinesLog;
    const std::vector<std::string> routineFiles = TourRoutines(context.options, outDir, routinesLog);
    context.out << routinesLog.str();
    log << routinesLog.str();

    step("Sanitary certificate of the demo load (salesplug, Resquino)");
    const std::filesystem::path certificateText = outDir / "certificado_resquino.txt";
    const std::filesystem::path certificatePdf = outDir / "certificado_resquino.pdf";
    {
        std::ostringstream certOut, certErr;
        CommandContext certificate{context.options,
                                   {"ex_impressao_certificado_sanitario_resquino", "--orders", "5901,5902,5903", "--set",
                                    "edCertificado=4471", "--set", "edVias=3", "--set", "RaruzoDateTimeEdit3=18:30",
                                    "--text", certificateText.string(), "--pdf", certificatePdf.string()},
                                   certOut,
                                   certErr};
        int status = 1;
        try {
            status = RunCertificate(certificate);
        } catch (const std::exception& e) {
            certErr << e.what() << "\n";
        } catch (const UsageError& e) {
            certErr << e.message << "\n";
        }
        std::string summary = status == 0 ? "orders 5901, 5902 and 5903: " + certificateText.string() + "\n"
                                          : "certificate not printed\n";
        const std::string printed = certOut.str();
        const size_t stamped = printed.find("---- stamped batches");
        if (stamped != std::string::npos) summary += printed.substr(stamped);
        summary += certErr.str();
        context.out << summary;
        log << summary;
    }

    step("Database");
    DatabaseSummary summary = Summarise(*connection);
    std::string dbLine = context.options.db + ": " + std::to_string(summary.tables) + " tables, " +
                         std::to_string(summary.rows) + " rows\n";
    context.out << dbLine;
    log << dbLine;
    WriteFile(outDir / "tour.txt", log.str());

    context.out << "\nProduced:\n"
                << "  " << context.options.db << " (" << summary.tables << " tables, " << summary.rows << " rows)\n"
                << "  " << (outDir / "exports.txt").string() << " (the plug-ins' entry points)\n"
                << "  " << (outDir / "tour.txt").string() << " (this tour's transcript)\n";
    for (const auto& file : routineFiles) context.out << "  " << file << "\n";
    if (std::filesystem::exists(certificateText))
        context.out << "  " << certificateText.string() << " (the Resquino sanitary certificate of the demo load)\n";
    if (std::filesystem::exists(certificatePdf))
        context.out << "  " << certificatePdf.string() << " (the same certificate as a PDF)\n";
    return 0;
}

}  // namespace erphost
