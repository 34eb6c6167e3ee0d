#include "host/serve/HostRoutines.h"

#include <filesystem>
#include <regex>
#include <sstream>

#include "host/serve/Answers.h"
#include "host/serve/Files.h"
#include "platform/print/Render.h"
#include "platform/rtl/Strings.h"

namespace erphost {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Each field is checked against its pattern and passed as one argument
// (never through a shell).
struct HostField {
    const char* name;
    const char* label;
    const char* pattern;
    bool many;  // blank-separated values, one argument each
};
struct HostAction {
    const char* name;
    const char* caption;
    std::vector<const char*> words;  // before the fields
    std::vector<HostField> fields;   // in command-line order; "--x" names become options
    bool upload = false;             // the last field is an uploaded file
};

const std::vector<HostAction>& HostActions() {
    static const std::vector<HostAction> actions = {
        {"approve", "Aprovação de Títulos a Pagar", {"approve"},
         {{"titulos", "Títulos (sequenciais)", "[0-9]{1,12}", true}}},
        {"batch", "Lote de Pagamento", {"batch"},
         {{"--account", "Conta (sequencial)", "[0-9]{1,10}", false},
          {"--date", "Data (dd/mm/aaaa)", "[0-9]{2}/[0-9]{2}/[0-9]{4}", false},
          {"titulos", "Títulos (sequenciais)", "[0-9]{1,12}", true}}},
        {"remittance", "Remessa de Pagamento Eletrônico", {"remittance"},
         {{"lote", "Lote", "[0-9]{1,12}", false}}},
        {"return", "Leitura do Arquivo de Retorno", {"return"},
         {{"banco", "Banco", "[0-9]{1,4}", false}, {"arquivo", "Arquivo de retorno", "", false}}, true},
        {"certificate", "Certificados e Guias", {"certificate"},
         {{"export", "Certificado ou guia (export)", "[A-Za-z0-9_]{1,80}", false},
          {"--orders", "Pedidos (n,n,...)", "[0-9]{1,12}(,[0-9]{1,12}){0,99}", false},
          {"--pdf", "", "", false}}},
        {"slipprint", "Boletos Pré-impressos", {"slipprint"},
         {{"export", "Boleto (export)", "[A-Za-z0-9_]{1,80}", false},
          {"--first", "Primeiro número", "[0-9]{1,12}", false},
          {"titulos", "Títulos (sequenciais)", "[0-9]{1,12}", true},
          {"--pdf", "", "", false}}},
    };
    return actions;
}

}  // namespace

json HostActionsJson() {
    json out = json::array();
    for (const HostAction& a : HostActions()) {
        json fields = json::array();
        for (const HostField& f : a.fields) {
            if (!*f.label) continue;
            fields.push_back({{"name", f.name}, {"label", f.label}, {"file", a.upload && &f == &a.fields.back()}});
        }
        out.push_back({{"name", a.name}, {"caption", a.caption}, {"fields", std::move(fields)}});
    }
    return out;
}

void RunHost(const ServeOptions& o, const Session& s, const httplib::Request& req, httplib::Response& res,
             const std::function<void(const std::string&)>& log) {
    const std::string name = req.has_param("action") ? req.get_param_value("action") : "";
    const HostAction* action = nullptr;
    for (const HostAction& a : HostActions())
        if (name == a.name) action = &a;
    if (!action) return Error(res, 400, "Ação desconhecida.");
    const std::string folder = (fs::path(s.folder) / "host").string();
    fs::create_directories(folder);
    std::vector<std::string> args = {"--db", o.db, "--busy-timeout", std::to_string(o.busyTimeoutMs)};
    if (!o.pluginDir.empty()) args.insert(args.end(), {"--plugins", o.pluginDir});
    for (const char* w : action->words) args.push_back(w);
    std::vector<std::string> options;
    for (const HostField& f : action->fields) {
        std::vector<std::string> values;
        const bool isFile = action->upload && &f == &action->fields.back();
        if (!*f.label) {
            // The PDF the command writes, in the folder.
            values.push_back(std::string(action->name) + ".pdf");
        } else if (isFile) {
            if (!req.has_file(f.name)) return Error(res, 400, std::string("Falta o arquivo: ") + f.label);
            const auto file = req.get_file_value(f.name);
            std::string base = fs::path(file.filename).filename().string();
            if (!IsPlainRelativePath(base)) base = "retorno.txt";
            const fs::path path = fs::path(folder) / "uploads" / base;
            fs::create_directories(path.parent_path());
            try {
                print::WriteFileAtomic(path.string(), file.content);
            } catch (const std::exception& e) {
                return Error(res, 500, std::string("O arquivo não foi gravado: ") + e.what());
            }
            values.push_back(path.string());
        } else {
            std::string text = req.has_file(f.name) ? rtl::Trim(req.get_file_value(f.name).content) : std::string();
            std::istringstream words(text);
            const std::regex pattern(f.pattern);
            for (std::string w; words >> w;) {
                if (!std::regex_match(w, pattern)) return Error(res, 400, std::string("Valor inválido em ") + f.label);
                values.push_back(w);
                if (!f.many) break;
            }
            if (values.empty()) return Error(res, 400, std::string("Preencha: ") + f.label);
        }
        for (const auto& v : values) {
            if (f.name[0] == '-') options.push_back(f.name);
            (f.name[0] == '-' ? options : args).push_back(v);
        }
    }
    args.insert(args.end(), options.begin(), options.end());
    // As the session: rows record its user, rows of other companies are refused.
    args.insert(args.end(), {"--user", s.user, "--company", s.company});
    std::string output;
    const int status = RunToEnd(o.program, args, folder, s.password, o.workerTimeoutMs, output);
    log("user " + s.user + " ran " + action->name + " on company " + s.company + " (status " + std::to_string(status) +
        ")");
    Answer(res, json{{"action", action->name},
                     {"status", status},
                     {"output", output},
                     {"files", ListFiles(folder)},
                     {"outputs", OutputsJson(o.outputs)}});
}

}  // namespace erphost
