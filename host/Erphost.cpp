/*
 * Runs one erphost command line: the global options come first, then the command's name, then its
 * own arguments. The name is looked up in a table that also feeds the usage text, so a command
 * added there is both listed and runnable. For commands that open a session, the company, user and
 * password options are taken out of the arguments and put into the options before the command
 * starts. The argument helpers remove what they recognise, so a command must take its options
 * first and treat what is left as positional or unexpected. Errors end here as exit statuses.
 */
#include "host/Erphost.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>

#include "host/Plugins.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

// Zero takes the plural too: Count(0, "minuto", "minutos") gives "0 minutos".
std::string Count(int n, const char* singular, const char* plural) {
    return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

std::string PageMark(int page) { return "---- página " + std::to_string(page) + "\n"; }

// A variable that is set but empty counts as not set, so the search goes on to the executable's
// folder.
std::string Options::PluginDir() const {
    if (!pluginDir.empty()) return pluginDir;
    const char* fromEnvironment = std::getenv("KORVA_PLUGIN_DIR");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : ExecutableDir();
}

// The order here is the order of the usage listing. An entry that leaves out the last field opens
// a session, by the default in Command; init and exports turn it off.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"init", "[--demo] [--force]", "create the database with the KORVA schemas (and demo data)", RunInit, false},
        {"exports", "[--plugin NAME]", "load each plug-in and list its entry points", RunExports, false},
        {"sync", "[--plugin NAME] [--param NAME=VALUE ...]",
         "hand the session and the database over to the plug-ins (DBSync, then LibExit)", RunSync},
        {"tour", "[--out DIR]", "run what works today and show what it produced", RunTour},
        {"approve", "TITLE... [--visa]", "approve payable titles (or mark them seen with --visa)", RunApprove},
        {"batch", "--account SEQ --date DD/MM/YYYY TITLE...",
         "gather the titles' modality rows paid through the account's bank into one approved batch; print "
         "\"Lote N criado com ...\"",
         RunBatch},
        {"remittance", "BATCH [--overwrite | --as NAME]",
         "send an approved payment batch: print \"Lote N enviado. Arquivo de remessa: FILE\", or the titles the "
         "validation refused",
         RunRemittance},
        {"return", "BANK FILE [--tsv]",
         "read a bank's return file and print what was read, item by item (--tsv: the screen's result table and "
         "state, tab-separated)",
         RunReturn},
        {"screen", "EXPORT [--modal] (--script FILE | --session [--user NAME]) [--plugin NAME] [--param NAME=VALUE ...]",
         "open a screen export after the hand-over and drive it with a script of user actions (--session: "
         "command lines on standard input, the screen's state as a JSON line on standard output after each)",
         RunScreen},
        {"receipt", "[--modal] (--script FILE | --session [--user NAME]) [--param NAME=VALUE ...]",
         "open the receipt screen of receivable titles (bank credit, cheques, conversion, direct receipts, the "
         "settled receipts; no plug-in export shows it: the host's own code does) after the same hand-over, and "
         "drive it as screen does",
         RunReceipt},
        {"serve", "[--bind ADDRESS] [--port N] [--tls-cert FILE --tls-key FILE] [--host NAME ...] [--idle-minutes N] "
         "[--worker-timeout SECONDS] [--max-workers N] [--output DIR ...]",
         "serve every screen to web browsers: a log-in with the user's stored password and the company, the "
         "screens of the plug-ins, one worker process per screen opened (at most N on the server, 20 a session); "
         "--host: a name browsers reach it by, besides the bound address",
         RunServe},
        {"certificate",
         "EXPORT --orders N,... --set edCertificado=N | --item PRODUTO:PESO:VOLUME:NATUREZA ... [--set NAME=VALUE ...] "
         "[--guide-model N] "
         "[--pdf F] [--text F] [--escp F]",
         "print a sanitary certificate of orders of one load through salesplug: the pages, the stamped batches and "
         "the texts the job refused (exit 2)",
         RunCertificate},
        {"slipprint", "EXPORT --first N TITLE... [--pdf FILE]",
         "print pre-printed slips of receivable titles through finplug on the configured port (KORVA_PRN, else "
         "LPT1) or as a PDF preview: the pages, the titles' situation and slip number, where the output went",
         RunSlipPrint},
        {"duplicates", "EXPORT INVOICE... [--conditions TEXT] [--setup no] [--pdf FILE]",
         "print the duplicates of invoices through finplug (the invoices under key 0 of KORVA.CLAUSULA_IN, their titles "
         "under key 2; --conditions answers the special-conditions box): the pages, the titles, where the output went",
         RunDuplicates},
        {"mail", "",
         "send the queued e-mail notifications (type E, not sent) with their attachments through the SMTP server of "
         "KORVA_SMTP_* (TLS only), one line each; a refused one stays queued and the status is 1",
         RunMail},
    };
    return commands;
}

namespace {

// The separating space is added only after arguments of the command's own: mail has none, so its
// usage starts directly with "[--company N]".
std::string Usage(const Command& c) {
    std::string usage = c.usage;
    if (c.session) usage += std::string(usage.empty() ? "" : " ") + "[--company N] [--user NAME] [--password-fd N]";
    return usage;
}

// Goes to standard output for --help and to the error stream after a wrong command line, hence the
// stream parameter.
void PrintUsage(std::ostream& os) {
    os << "usage: erphost [--db FILE] [--plugins DIR] [--busy-timeout MS] COMMAND ...\n\ncommands:\n";
    for (const auto& c : Commands()) os << "  " << c.name << " " << Usage(c) << "\n      " << c.summary << "\n";
    os << "\nA command that opens the host's session works in company N of --company N, else in the user's\n"
          "company (the lowest of KORVA.EMPRESA_USUARIO), else in company 1; as user NAME of --user NAME\n"
          "(who may work in that company), else as the database's own user. --password-fd N reads the\n"
          "user's password from descriptor N.\n";
}

// "--company N" of a command that opens the host's session.
std::optional<int64_t> CompanyOption(Arguments& args) {
    // An empty value is treated like an absent option, which leaves the choice of company to the
    // session.
    const std::string text = args.Value("--company");
    if (text.empty()) return std::nullopt;
    int64_t company = 0;
    // The digits test refuses signs, spaces and other notations a string-to-integer routine might
    // take. With at most five digits, codes run from 1 to 99999; "00012" is accepted as 12 and "0"
    // is refused.
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
        !rtl::TryStrToInt(text, company) || company <= 0)
        throw UsageError{"--company takes a company code, got '" + text + "'"};
    return company;
}

// "--user NAME": a name a database user can have.
std::string UserOption(Arguments& args) {
    // Upper-cased before the test, so "maria" passes as "MARIA". An empty name also passes and
    // means that no user was given.
    const std::string name = rtl::UpperCase(args.Value("--user"));
    if (name.size() > 30 || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.$#") != std::string::npos)
        throw UsageError{"--user takes a database user's name, got '" + name + "'"};
    return name;
}

// "--password-fd N": the password is all the descriptor holds (up to its end).
std::string PasswordOption(Arguments& args) {
    // Every byte is kept as read, so a newline at the end becomes part of the password. The
    // descriptor is closed after reading and cannot be read a second time.
    const std::string text = args.Value("--password-fd");
    if (text.empty()) return {};
    int64_t fd = -1;
    // Descriptors 0 to 2 are the standard streams, which the commands use themselves; at most four
    // digits keeps the number well inside int.
    if (text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos || !rtl::TryStrToInt(text, fd) ||
        fd < 3)
        throw UsageError{"--password-fd takes an open descriptor from 3 up, got '" + text + "'"};
    std::string password;
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(fd), chunk, sizeof chunk);
        // A signal can interrupt the read before any byte arrives; that is no failure, so the read
        // is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw UsageError{"--password-fd " + text + " is not an open descriptor"};
        if (n == 0) break;
        password.append(chunk, static_cast<size_t>(n));
        // Bounds what an endless descriptor can make the host hold. The test follows the append,
        // so the text can pass 4096 by up to one chunk: 17 full chunks make 4352 bytes.
        if (password.size() > 4096) break;
    }
    // An ordinary memset on a buffer that is not read again may be optimised away; this call is
    // made to survive that.
    OPENSSL_cleanse(chunk, sizeof chunk);
    ::close(static_cast<int>(fd));
    return password;
}

}  // namespace

// Removes only the first occurrence. A flag given twice leaves its second copy in the list, where
// ExpectNoMore will refuse it.
bool Arguments::Flag(const std::string& name) {
    for (size_t i = 0; i < args_.size(); ++i)
        if (args_[i] == name) {
            args_.erase(args_.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

// Values has already removed each occurrence when the count is checked. An option given with an
// empty value returns that empty text, not the fallback.
std::string Arguments::Value(const std::string& name, const std::string& fallback) {
    std::vector<std::string> all = Values(name);
    if (all.size() > 1) throw UsageError{name + " given more than once"};
    return all.empty() ? fallback : all.front();
}

// Returns the values in command-line order and removes each name together with its value.
std::vector<std::string> Arguments::Values(const std::string& name) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args_.size();) {
        if (args_[i] != name) {
            ++i;
            continue;
        }
        // The next argument is the value whatever it looks like, even when it starts with "--";
        // only the end of the list counts as a missing value.
        if (i + 1 >= args_.size()) throw UsageError{name + " needs a value"};
        out.push_back(args_[i + 1]);
        // The index stays where it is, because the erase moves the next argument into this place:
        // from "--param A=1 --param B=2", position 0 then holds the second "--param".
        args_.erase(args_.begin() + static_cast<long>(i), args_.begin() + static_cast<long>(i) + 2);
    }
    return out;
}

// The name must match exactly, case included. Without the option the whole list is returned, in
// the order of PluginNames.
std::vector<std::string> SelectedPlugins(Arguments& args) {
    std::string only = args.Value("--plugin");
    if (only.empty()) return PluginNames();
    for (const auto& name : PluginNames())
        if (name == only) return {name};
    throw UsageError{"unknown plug-in '" + only + "' (finplug, salesplug or reportplug)"};
}

// To be called after the options have been taken, since whatever remains is an error; only the
// first leftover is named.
void Arguments::ExpectNoMore() const {
    if (!args_.empty()) throw UsageError{"unexpected argument '" + args_.front() + "'"};
}

int RunErphost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options options;
    size_t i = 0;
    try {
        // Stops at the first argument without a leading "--", the command's name. An option with a
        // value moves the index by two: once at the end of the body and once in the loop header.
        for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
            if (args[i] == "--help") {
                PrintUsage(out);
                return 0;
            }
            if (args[i] != "--db" && args[i] != "--plugins" && args[i] != "--busy-timeout")
                throw UsageError{"unknown option '" + args[i] + "'"};
            if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError{args[i] + " needs a value"};
            if (args[i] == "--busy-timeout") {
                const std::string& ms = args[i + 1];
                // Seven digits at most (9999999) keeps std::stoi from overflowing; the empty text
                // it would throw on was refused above.
                if (ms.size() > 7 || ms.find_first_not_of("0123456789") != std::string::npos)
                    throw UsageError{"--busy-timeout is a number of milliseconds, got '" + ms + "'"};
                options.busyTimeoutMs = std::stoi(ms);
            } else {
                (args[i] == "--db" ? options.db : options.pluginDir) = args[i + 1];
            }
            ++i;
        }
        if (i >= args.size()) throw UsageError{"no command given"};
        for (const auto& command : Commands()) {
            if (args[i] != command.name) continue;
            // Options and arguments are copied, so a command may change its own. With "--db x.db
            // tour --out d" the index is 2 here and the command gets "--out d".
            CommandContext context{options, {args.begin() + static_cast<long>(i) + 1, args.end()}, out, err};
            try {
                // Taken out before the command runs, so its own parsing never meets these options.
                // Commands without a session get their arguments untouched.
                if (command.session) {
                    Arguments rest(context.args);
                    context.options.company = CompanyOption(rest);
                    context.options.user = UserOption(rest);
                    context.options.password = PasswordOption(rest);
                    context.args = rest.Remaining();
                }
                return command.run(context);
            } catch (const UsageError& e) {
                // Caught here and not by the outer handler, so that a mistake in a command's
                // arguments shows that command's usage instead of the whole list.
                err << "erphost " << command.name << ": " << e.message << "\nusage: erphost " << command.name
                    << " " << Usage(command) << "\n";
                return 2;
            }
        }
        // Reached only when no name in the table matched, since a match returns from inside the
        // loop.
        throw UsageError{"unknown command '" + args[i] + "'"};
    } catch (const UsageError& e) {
        err << "erphost: " << e.message << "\n";
        PrintUsage(err);
        return 2;
    } catch (const std::exception& e) {
        // Puts what the command had already printed ahead of the error message when both streams
        // go to the same place.
        out.flush();
        // A failure of the database file says what happened and what to do before the engine's words.
        err << "erphost: " << db::MensagemParaUsuario(e.what()) << "\n";
        return 1;
    }
}

}  // namespace erphost
