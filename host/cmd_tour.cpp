// erphost tour: runs what the system does today on the database and ends by
// listing what it produced. Later builds add their steps here.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/HostedRoutine.h"
#include "host/Plugins.h"
#include "platform/print/Render.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) { print::WriteFileAtomic(path.string(), text); }

// The payment screen pays title NF-46002 by cheque 850200 from the Bradesco
// account: the advance warning goes on, the dialog takes account, history
// and number, and the cheque is printed.
const char* const kPagamentoCheque =
    "select ComboBox1 Chave\nset Edit1 46002\nfocus edtIndice\nset Edit2 4501\nfocus edtIndice\n"
    "click SpeedButton3\nclick btnProsseguir\nset dbNumeroConta 0098765\nfocus dbHistBanc\nset dbHistBanc 23\n"
    "focus dbDocumento\nset dbDocumento 850200\nfocus dbNominal\nclick B_OK\nanswer Yes\nanswer Yes\nclose OK\n";

// This program again with the arguments, in a process of its own (a screen
// loads its plug-in afresh there), its output into a file; its exit status.
int RunAgain(const std::vector<std::string>& args, const std::filesystem::path& output,
             const std::vector<std::pair<std::string, std::string>>& environment) {
    // only erphost itself runs again (a program that runs the tour in its own process does not)
    std::error_code e;
    // If the link cannot be read the path is empty, its file name is not "erphost", and the answer
    // is 1 as for another program.
    if (std::filesystem::read_symlink("/proc/self/exe", e).filename() != "erphost") return 1;
    const pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        // Opened in the child, so the tour's own output stays where it was. O_TRUNC clears the
        // transcript of an earlier run.
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // If the file cannot be opened the child still runs, writing to the output it inherited.
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        // Set after the fork, so the variables reach the new program and the tour's own
        // environment does not change.
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        // execv takes writable char pointers ended by a null one. They point into self and copy,
        // so neither string storage may change or go away before the call.
        std::vector<char*> argv;
        std::string self = "/proc/self/exe";
        argv.push_back(self.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return 1;
    // An exit status passes through as it is, so 3 gives 3 and a program that could not be started
    // gives 127; a child ended by a signal counts as 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

// Each step writes its result to the screen and again to log, which becomes tour.txt. A new step
// has to feed both, or the transcript will lack it.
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
    // Runs the exports command in this process with a string in place of its output, so the full
    // list goes to the file and the screen gets only a count per plug-in. Errors still go to the
    // tour's own error stream.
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
    // Resolved once, so each plug-in is handed the same session over the same connection.
    const HostSession session = ResolveSession(*connection, context.options);
    for (const auto& name : PluginNames()) {
        syncLog << name << ":\n";
        SyncPlugin(*connection, PluginPath(context.options.PluginDir(), name), session, syncLog);
    }
    context.out << syncLog.str();
    log << syncLog.str();

    step("Remittances of the approved batches and a bank's return (finplug)");
    std::ostringstream routinesLog;
    // The returned names are kept for the list of produced files at the end.
    const std::vector<std::string> routineFiles = TourRoutines(context.options, outDir, routinesLog);
    context.out << routinesLog.str();
    log << routinesLog.str();

    step("Sanitary certificate of the demo load (salesplug, Resquino)");
    const std::filesystem::path certificateText = outDir / "certificado_resquino.txt";
    const std::filesystem::path certificatePdf = outDir / "certificado_resquino.pdf";
    {
        // The command's output and errors are caught apart, because the summary shows only a part
        // of the first and the whole of the second.
        std::ostringstream certOut, certErr;
        CommandContext certificate{context.options,
                                   {"ex_impressao_certificado_sanitario_resquino", "--orders", "5901,5902,5903", "--set",
                                    "edCertificado=4471", "--set", "edVias=3", "--set", "RaruzoDateTimeEdit3=18:30",
                                    "--text", certificateText.string(), "--pdf", certificatePdf.string()},
                                   certOut,
                                   certErr};
        // Starts as a failure, so an exception that leaves RunCertificate before it returns is
        // reported as "certificate not printed".
        int status = 1;
        // Errors end here as text in the summary and the tour goes on to its next step. UsageError
        // has its own handler because its text is in message, not in what().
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
        // Keeps the output from the heading of the stamped lots onwards; what comes before it is
        // dropped from the summary. Without that heading nothing is added.
        const size_t stamped = printed.find("---- lotes carimbados");
        if (stamped != std::string::npos) summary += printed.substr(stamped);
        summary += certErr.str();
        context.out << summary;
        log << summary;
    }

    step("A payment by cheque (finplug, payment screen)");
    const std::filesystem::path chequeLog = outDir / "cheque_bematech.log";
    {
        const std::filesystem::path script = outDir / "pagamento_cheque.txt";
        const std::filesystem::path transcript = outDir / "pagamento_cheque_tela.txt";
        WriteFile(script, kPagamentoCheque);
        // A log from an earlier tour has to go before the run, or its cheques would be read below
        // as printed by this one.
        std::filesystem::remove(chequeLog);
        // the demo's BEMATECH printer prints through the driver's stand-in, which logs there
        std::vector<std::string> screenArgs = {"--db", context.options.db, "--plugins", context.options.PluginDir(),
                                               "screen", "ex_pagamento_titulo", "--modal", "--script", script.string()};
        // The company is passed on only when the tour was given one; otherwise the new process
        // gets no --company option and settles it by itself.
        if (context.options.company) screenArgs.insert(screenArgs.end(), {"--company", std::to_string(*context.options.company)});
        // Waits until the screen's process has ended. When another program hosts the tour,
        // RunAgain returns 1 without starting anything, and the step reports that the payment was
        // not made.
        const int status = RunAgain(screenArgs,
                                    transcript, {{"KORVA_CHEQUE_DRIVER_LOG", chequeLog.string()}});
        std::string summary;
        // A new connection, opened after the other process has finished, reads what that process
        // left in the database.
        auto reading = OpenDatabase(context.options.db, context.options.busyTimeoutMs);
        auto st = reading->Prepare(
            "SELECT M.DOCUMENTO, M.VALOR, M.NOMINAL, M.SEQUENCIAL_MOVIMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO M "
            "WHERE M.DOCUMENTO = '850200' AND M.ORIGEM = 'P'");
        // Both signs are needed: a movement row alone could come from an earlier tour, and an exit
        // status of 0 alone does not show that a payment was recorded.
        if (status == 0 && st->Step())
            summary = "title NF-46002 paid by cheque " + st->Column(0).AsString() + " of " +
                      rtl::FormatFloat("#,##0.00", st->Column(1).AsFloat()) + " to " + st->Column(2).AsString() +
                      " (movement " + st->Column(3).AsString() + ")\n";
        else
            summary = "payment not made (see " + transcript.string() + ")\n";
        // A log that was not created leaves the stream in a failed state, so the loop runs zero
        // times and the summary simply has no printer lines.
        std::ifstream driver(chequeLog);
        for (std::string line; std::getline(driver, line);)
            // the driver takes the workstation's ANSI text
            if (line.rfind("Bematech_DP_ImprimeCheque", 0) == 0)
                summary += "  the printer got: " + rtl::FromCp1252(line) + "\n";
        context.out << summary;
        log << summary;
    }

    step("Database");
    // Counted after the other steps, so rows they added are included.
    DatabaseSummary summary = Summarise(*connection);
    std::string dbLine = context.options.db + ": " + std::to_string(summary.tables) + " tables, " +
                         std::to_string(summary.rows) + " rows\n";
    context.out << dbLine;
    log << dbLine;
    // The transcript is complete at this point; the list of produced files that follows goes to
    // the screen only.
    WriteFile(outDir / "tour.txt", log.str());

    context.out << "\nProduced:\n"
                << "  " << context.options.db << " (" << summary.tables << " tables, " << summary.rows << " rows)\n"
                << "  " << (outDir / "exports.txt").string() << " (the plug-ins' entry points)\n"
                << "  " << (outDir / "tour.txt").string() << " (this tour's transcript)\n";
    for (const auto& file : routineFiles) context.out << "  " << file << "\n";
    // The certificate's text, its PDF and the cheque log depend on steps that may fail without
    // stopping the tour, so each is looked for on disk before it is listed.
    if (std::filesystem::exists(certificateText))
        context.out << "  " << certificateText.string() << " (the Resquino sanitary certificate of the demo load)\n";
    if (std::filesystem::exists(chequeLog))
        context.out << "  " << chequeLog.string() << " (the calls the cheque printer's driver got)\n";
    if (std::filesystem::exists(certificatePdf))
        context.out << "  " << certificatePdf.string() << " (the same certificate as a PDF)\n";
    // A certificate or cheque that did not work out is told in its summary and does not change the
    // exit status.
    return 0;
}

}  // namespace erphost
