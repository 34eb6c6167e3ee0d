/*
 * Offers a fixed set of erphost commands as forms and runs the chosen one as the session's user.
 * HostActions is the single table behind it all: HostActionsJson describes the forms from it,
 * HostChoicesJson fills their lists through Choices, and RunHost checks the submitted fields
 * against it and builds the command line. RunHost then runs the program to its end in the
 * session's "host" folder, passes its output through ForTheClerk and answers with the status, the
 * text and the files now there. A new action needs its entry in the table, and each new kind of
 * list also needs its rows and columns here.
 */
#include "host/serve/HostRoutines.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "certificates/plants/Perfis.h"
#include "certificates/frame/PerfilCertificado.h"
#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/serve/Answers.h"
#include "host/serve/Files.h"
#include "platform/print/Render.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace erphost {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Each field is checked against its pattern and passed as one argument
// (never through a shell).
struct HostField {
    // Both the key of the form's field and, when it starts with "-", the option written before
    // each value.
    const char* name;
    // An empty label keeps the field off the form; RunHost then supplies the value itself.
    const char* label;
    const char* pattern;
    bool many;                     // blank-separated values, one argument each
    const char* choices = nullptr;  // the rows the user picks from (Choices), none: typed
    const char* prefix = "";        // written before the value ("edCertificado=")
};
struct HostAction {
    const char* name;
    const char* caption;
    std::vector<const char*> words;  // before the fields
    std::vector<HostField> fields;   // in command-line order; "--x" names become options
    bool upload = false;             // the last field is an uploaded file
};

const std::vector<HostAction>& HostActions() {
    // Built once and never changed: RunHost keeps a pointer into it and recognizes the upload
    // field by its address.
    static const std::vector<HostAction> actions = {
        {"approve", "Aprovação de Títulos a Pagar", {"approve"},
         {{"titulos", "Títulos a aprovar", "[1-9][0-9]{0,9}", true, "pendentes"}}},
        {"batch", "Lote de Pagamento", {"batch"},
         {{"--account", "Conta", "[1-9][0-9]{0,9}", false, "contas"},
          {"--date", "Data do pagamento (dd/mm/aaaa)", "[0-9]{2}/[0-9]{2}/[0-9]{4}", false},
          {"titulos", "Títulos aprovados", "[1-9][0-9]{0,9}", true, "aprovados"}}},
        {"remittance", "Remessa de Pagamento Eletrônico", {"remittance"},
         {{"lote", "Lote", "[1-9][0-9]{0,11}", false, "lotes"}}},
        {"return", "Leitura do Arquivo de Retorno", {"return"},
         {{"banco", "Banco", "[a-z0-9]{1,20}", false, "bancos"}, {"arquivo", "Arquivo de retorno", "", false}}, true},
        // the certificate's number, never 0: each order's batches are stamped with it
        {"certificate", "Certificados e Guias", {"certificate"},
         {{"export", "Certificado ou guia", "[A-Za-z0-9_]{1,80}", false, "certificados"},
          {"--set", "Número do certificado", "[1-9][0-9]{0,8}", false, nullptr, "edCertificado="},
          {"--orders", "Pedidos (n,n,...)", "[1-9][0-9]{0,11}(,[1-9][0-9]{0,11}){0,99}", false},
          {"--pdf", "", "", false}}},
        {"slipprint", "Boletos Pré-impressos", {"slipprint"},
         {{"export", "Boleto", "[A-Za-z0-9_]{1,80}", false, "boletos"},
          {"--first", "Primeiro número", "[0-9]{1,12}", false},
          {"titulos", "Títulos a receber (chaves)", "[1-9][0-9]{0,11}", true},
          {"--pdf", "", "", false}}},
    };
    return actions;
}

// The banks whose return files the host reads, by the name a clerk knows:
// the routine's name and the caption.
const std::vector<std::pair<const char*, const char*>>& ReturnBanks() {
    // Each name must fit the pattern of the "banco" field, as the picked value is checked like a
    // typed one.
    static const std::vector<std::pair<const char*, const char*>> banks = {
        {"brasil", "001 - Banco do Brasil"},          {"santander", "033 - Santander"},
        {"bradesco", "237 - Bradesco (CNAB 400)"},    {"bradescocnab240", "237 - Bradesco (CNAB 240)"},
        {"itau", "341 - Itaú"},                       {"real", "356 - Real"},
        {"hsbc", "399 - HSBC"},                       {"unibanco", "409 - Unibanco"},
        {"safra", "422 - Safra"},                     {"cnab240", "Outro banco (CNAB 240 padrão FEBRABAN)"},
    };
    return banks;
}

// A print's export as its caption: "ex_impressao_certificado_sanitario_avulso_morvenel"
// reads "Certificado Sanitário Avulso - Morvenel".
std::string CaptionOfExport(const std::string& exportName) {
    // Words with an empty caption are dropped from the title.
    static const std::map<std::string, std::string> words = {
        {"impressao", ""},          {"imprime", ""},        {"ex", ""},           {"certificado", "Certificado"},
        {"sanitario", "Sanitário"}, {"avulso", "Avulso"},   {"guia", "Guia"},     {"boletos", "Boletos"},
        {"boleto", "Boleto"},       {"nota", "Nota de"},    {"saida", "Saída"},   {"duplicata", "Duplicata"}};
    // the plant's or bank's own words
    static const std::map<std::string, std::string> names = {
        {"para", "Pará"}, {"do", "do"}, {"da", "da"}, {"de", "de"}, {"dos", "dos"}};
    std::string known, rest, word;
    std::istringstream in(rtl::LowerCase(rtl::StringReplace(exportName, "_", " ", true, false)));
    bool plant = false;
    while (in >> word) {
        const auto w = words.find(word);
        // The first word not in the table begins the plant's or bank's name, and from there on
        // even known words belong to it. "imprime_boleto_do_para" gives "Boleto" and then "do
        // Pará", so "Boleto - do Pará".
        if (w != words.end() && !plant) {
            if (!w->second.empty()) known += (known.empty() ? "" : " ") + w->second;
            continue;
        }
        plant = true;
        if (const auto n = names.find(word); n != names.end()) word = n->second;
        else word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        rest += (rest.empty() ? "" : " ") + word;
    }
    // A name made of dropped words alone, such as "ex_impressao", is shown as it stands rather
    // than as an empty caption.
    if (known.empty()) return rest.empty() ? exportName : rest;
    return rest.empty() ? known : known + " - " + rest;
}

std::string Money(double v) { return rtl::FormatFloat("#,##0.00", v); }

// The rows a field offers, of the session's company: each a value passed as
// the argument and the columns the clerk reads.
json Choices(const ServeOptions& o, const Session& s, const std::string& which) {
    json rows = json::array();
    if (which == "certificados") {
        // the stand-alone ones take typed items, not orders: not from this form
        for (const auto* p : certificados::Perfis())
            if (!p->TelaAvulsa) rows.push_back({{"value", p->Export}, {"cells", {CaptionOfExport(p->Export)}}});
        return rows;
    }
    if (which == "boletos") {
        for (const std::string& e : SlipPrintExports()) rows.push_back({{"value", e}, {"cells", {CaptionOfExport(e)}}});
        return rows;
    }
    if (which == "bancos") {
        for (const auto& [name, caption] : ReturnBanks()) rows.push_back({{"value", name}, {"cells", {caption}}});
        return rows;
    }
    // In each query the first column is the value to submit, and the others are the cells in the
    // order ChoiceColumns names them. A new column has to be added in both places. The single
    // parameter is the company, so a query without it would not fit the Bind below.
    static const std::map<std::string, std::string> queries = {
        {"pendentes",
         "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL),"
         " TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY'), T.VALOR FROM KORVA_FIN.TITULO_PAGAR T"
         " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
         " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
         " WHERE T.CODIGO_EMPRESA = :1 AND T.DATA_BAIXA IS NULL AND NVL(T.SITUACAO_APROVACAO, 'N') IN ('N', 'V')"
         " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO"},
        {"aprovados",
         "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL),"
         " TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY'), T.VALOR FROM KORVA_FIN.TITULO_PAGAR T"
         " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
         " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
         " WHERE T.CODIGO_EMPRESA = :1 AND T.DATA_BAIXA IS NULL AND T.SITUACAO_APROVACAO = 'A'"
         " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO"},
        {"contas",
         "SELECT C.SEQUENCIAL_CONTA_CORRENTE, LPAD(TO_CHAR(C.CODIGO_BANCO), 3, '0') || ' - ' || NVL(B.NOME, '?'),"
         " C.AGENCIA, C.NUMERO_CONTA || NVL2(C.DIGITO_CONTA, '-' || C.DIGITO_CONTA, ''), C.DESCRICAO"
         " FROM KORVA_FIN.CONTA_CORRENTE C LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO"
         " WHERE C.CODIGO_EMPRESA = :1 AND NVL(C.ATIVA, 1) <> 0 ORDER BY C.CODIGO_BANCO, C.NUMERO_CONTA"},
        {"lotes",
         "SELECT P.SEQUENCIAL_PAGAMENTO, TO_CHAR(P.SEQUENCIAL_PAGAMENTO), TO_CHAR(P.DATA_PAGAMENTO, 'DD/MM/YYYY'),"
         " LPAD(TO_CHAR(C.CODIGO_BANCO), 3, '0') || ' - ' || NVL(B.NOME, '?') || ' ' || C.NUMERO_CONTA,"
         " NVL(P.NOME_ARQUIVO, 'ainda não enviado') FROM KORVA_FIN.PAGAMENTO_ELETRONICO P"
         " JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE"
         " LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO"
         " WHERE P.CODIGO_EMPRESA = :1 AND P.SITUACAO = 'A' ORDER BY P.DATA_PAGAMENTO DESC, P.SEQUENCIAL_PAGAMENTO DESC"},
    };
    const auto q = queries.find(which);
    // An unknown list name gives no rows and opens no database.
    if (q == queries.end()) return rows;
    auto connection = OpenDatabase(o.db, o.busyTimeoutMs);
    auto st = connection->Prepare(q->second);
    st->Bind(0, rtl::Variant(s.company));
    // Both title queries have the amount in column 4, which is formatted as money; every other
    // cell is shown as the database's text.
    const bool titles = which == "pendentes" || which == "aprovados";
    // At most 500 rows are offered; the query's order decides which ones.
    while (st->Step() && rows.size() < 500) {
        json cells = json::array();
        for (int i = 1; i < st->ColumnCount(); ++i)
            cells.push_back(titles && i == 4 ? Money(st->Column(i).AsFloat()) : st->Column(i).AsString());
        rows.push_back({{"value", st->Column(0).AsString()}, {"cells", std::move(cells)}});
    }
    return rows;
}

// The columns each kind of row shows.
json ChoiceColumns(const std::string& which) {
    if (which == "pendentes" || which == "aprovados") return {"Número", "Fornecedor", "Vencimento", "Valor"};
    if (which == "contas") return {"Banco", "Agência", "Conta", "Descrição"};
    if (which == "certificados") return {"Certificado ou guia"};
    if (which == "boletos") return {"Boleto"};
    if (which == "lotes") return {"Lote", "Pagamento", "Conta", "Arquivo"};
    return {"Banco"};
}

}  // namespace

// Rewrites the program's output line by line for someone who knows neither the command line nor
// the server's folders. "erphost return: cannot read /srv/tabs/7/a.ret" becomes "cannot read
// a.ret".
std::string ForTheClerk(const std::string& output) {
    // a path starts a word: "21/12/2026" is a date, not a folder
    static const std::regex path(R"((^|[\s"'(])(/[^/\s"']+)+/([^/\s"']+))");
    static const std::regex program(R"(^erphost( [a-z]+)?: )");
    std::istringstream in(output);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        // Usage lines explain command-line options, which the form does not have.
        if (line.rfind("usage: erphost ", 0) == 0) continue;
        out += std::regex_replace(std::regex_replace(line, program, ""), path, "$1$3") + "\n";
    }
    return out;
}

json HostActionsJson() {
    json out = json::array();
    for (const HostAction& a : HostActions()) {
        json fields = json::array();
        for (const HostField& f : a.fields) {
            // A field without a label is filled in by RunHost, so the page has nothing to ask for.
            if (!*f.label) continue;
            json field{{"name", f.name}, {"label", f.label}, {"file", a.upload && &f == &a.fields.back()}};
            if (f.choices) {
                // Only the list's name goes out here; the rows need a session's company and come
                // from HostChoicesJson.
                field["choices"] = f.choices;
                field["many"] = f.many;
                field["columns"] = ChoiceColumns(f.choices);
            }
            fields.push_back(std::move(field));
        }
        out.push_back({{"name", a.name}, {"caption", a.caption}, {"fields", std::move(fields)}});
    }
    return out;
}

// The rows are keyed by the field's name, the same one HostActionsJson gives, so the page can
// match them. An unknown action, or one without lists, gives an empty object.
json HostChoicesJson(const ServeOptions& o, const Session& s, const std::string& action) {
    json out = json::object();
    for (const HostAction& a : HostActions())
        if (action == a.name)
            for (const HostField& f : a.fields)
                if (f.choices) out[f.name] = Choices(o, s, f.choices);
    return out;
}

// Every field is checked before the program starts, and the first one that fails ends the request
// with its own message. The action comes as a request parameter, the fields as parts of a
// multipart form.
void RunHost(const ServeOptions& o, const Session& s, const httplib::Request& req, httplib::Response& res,
             const std::function<void(const std::string&)>& log) {
    const std::string name = req.has_param("action") ? req.get_param_value("action") : "";
    const HostAction* action = nullptr;
    for (const HostAction& a : HostActions())
        if (name == a.name) action = &a;
    if (!action) return Error(res, 400, "Ação desconhecida.");
    const std::string folder = (fs::path(s.folder) / "host").string();
    fs::create_directories(folder);
    // These settings precede the command's words. A batch for account 3 with titles 10 and 11 goes
    // on as: batch 10 11 --account 3 --date 21/12/2026, then the user and the company.
    std::vector<std::string> args = {"--db", o.db, "--busy-timeout", std::to_string(o.busyTimeoutMs)};
    if (!o.pluginDir.empty()) args.insert(args.end(), {"--plugins", o.pluginDir});
    for (const char* w : action->words) args.push_back(w);
    std::vector<std::string> options;
    for (const HostField& f : action->fields) {
        std::vector<std::string> values;
        // Compared by address, since only the last field of an upload action is a file.
        const bool isFile = action->upload && &f == &action->fields.back();
        if (!*f.label) {
            // The PDF the command writes, in the folder.
            values.push_back(std::string(action->name) + ".pdf");
        } else if (isFile) {
            if (!req.has_file(f.name)) return Error(res, 400, std::string("Falta o arquivo: ") + f.label);
            const auto file = req.get_file_value(f.name);
            // Keeps the last part of the name the browser sent; if even that is not a plain name,
            // a fixed one takes its place.
            std::string base = fs::path(file.filename).filename().string();
            if (!IsPlainRelativePath(base)) base = "retorno.txt";
            // ListFiles leaves out "uploads/", so the file sent in is not offered back among the
            // results.
            const fs::path path = fs::path(folder) / "uploads" / base;
            fs::create_directories(path.parent_path());
            try {
                print::WriteFileAtomic(path.string(), file.content);
            } catch (const std::exception& e) {
                return Error(res, 500, std::string("O arquivo não foi gravado: ") + e.what());
            }
            values.push_back(path.string());
        } else {
            // In a multipart form cpp-httplib keeps typed fields among the files too, so has_file
            // also finds plain text. A missing field becomes empty text and is refused below as
            // not filled in.
            std::string text = req.has_file(f.name) ? rtl::Trim(req.get_file_value(f.name).content) : std::string();
            std::istringstream words(text);
            const std::regex pattern(f.pattern);
            for (std::string w; words >> w;) {
                // The field's pattern would refuse zero as well; this check comes first to give
                // the clerk a clearer message.
                if (std::string(f.prefix) == "edCertificado=" && std::regex_match(w, std::regex("0+")))
                    return Error(res, 400, "O número do certificado precisa ser maior que zero.");
                // The whole word has to match. No pattern used here admits a leading "-", so a
                // value cannot be taken for an option.
                if (!std::regex_match(w, pattern)) return Error(res, 400, std::string("Valor inválido em ") + f.label);
                values.push_back(w);
                if (!f.many) break;
            }
            if (values.empty()) return Error(res, 400, std::string("Preencha: ") + f.label);
        }
        for (const auto& v : values) {
            // The option is repeated before each of its values. Positional values go straight to
            // args, which keeps them together after the command's words while the options wait in
            // their own list.
            if (f.name[0] == '-') options.push_back(f.name);
            (f.name[0] == '-' ? options : args).push_back(f.prefix + v);
        }
    }
    // Options follow all positional values, whatever their order in the table: in "batch" the
    // account and the date are listed first but land after the titles.
    args.insert(args.end(), options.begin(), options.end());
    // As the session: rows record its user, rows of other companies are refused.
    args.insert(args.end(), {"--user", s.user, "--company", s.company});
    std::string output;
    const int status = RunToEnd(o.program, args, folder, s.password, o.workerTimeoutMs, output);
    output = ForTheClerk(output);
    log("user " + s.user + " ran " + action->name + " on company " + s.company + " (status " + std::to_string(status) +
        ")");
    // A command that failed does not set an HTTP error: its status travels in the body beside the
    // output, and the files are listed either way.
    Answer(res, json{{"action", action->name},
                     {"status", status},
                     {"output", output},
                     {"files", ListFiles(folder)},
                     {"outputs", OutputsJson(o.outputs)}});
}

}  // namespace erphost
