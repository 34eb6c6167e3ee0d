// erphost remittance: the host's payment sending for one approved batch. The
// host's screens stand on the batch with its parameter row open, the
// validation log is emptied, and the bank's generator named in
// KORVA_FIN.BANCO.REMESSA_PAGAMENTO_ELETRONICO runs over them in finplug.
#include <filesystem>
#include <optional>
#include <ostream>

#include "host/Erphost.h"
#include "host/HostedRoutine.h"
#include "paymentfiles/ArquivoRemessa.h"
#include "platform/db/Fields.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/host/TF_Enviar_Pagamento_Banco.h"
#include "platform/host/TF_Enviar_Pagamento_Banco_Senha.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace erphost {

namespace {

const char* const kRemittancePrefix = "ex_gera_pagamento_eletronico_";

// The answers of the host's own dialogs: the file dialog that asks for
// another name when the proposed one is taken gets the name from the command
// line once; asked again (that name is taken too) it is cancelled. Nobody is
// asked on standard input.
class FileNameAnswer : public ui::TInteraction {
public:
    FileNameAnswer(std::string name, std::ostream& err) : name_(std::move(name)), err_(err) {}

    ui::TDialogAnswer Ask(const ui::TDialogRequest& request) override {
        ui::TDialogAnswer answer;
        answer.Result = ui::mrCancel;
        if (request.Kind != ui::TDialogKind::OpenFile && request.Kind != ui::TDialogKind::SaveFile) {
            err_ << request.Describe() << "\n";
            answer.Result = request.Buttons.size() == 1 ? request.Buttons.front() : ui::mrCancel;
            return answer;
        }
        taken_.push_back(request.Value);
        if (name_.empty() || given_) return answer;
        given_ = true;
        answer.Result = ui::mrOk;
        answer.Value = Resolve(request.Value);
        givenPath_ = answer.Value;
        return answer;
    }
    void RunModal(ui::TCustomForm& form) override {
        throw ui::EInteractionFailure("Nenhuma tela do host se abre durante uma remessa (" + form.Name() + ").");
    }
    // The names found taken, in the order they were proposed.
    const std::vector<std::string>& Taken() const { return taken_; }
    // The name from the command line, as answered to a taken one ("" when not asked).
    const std::string& GivenPath() const { return givenPath_; }

private:
    // The name goes beside the proposed file, in the batch's remittance
    // folder; a name without extension gets ".REM".
    std::string Resolve(const std::string& proposed) const {
        std::filesystem::path path = std::filesystem::path(proposed).parent_path() / name_;
        if (!std::filesystem::path(name_).has_extension()) path += ".REM";
        return path.string();
    }

    std::string name_;
    std::ostream& err_;
    bool given_ = false;
    std::vector<std::string> taken_;
    std::string givenPath_;
};

// --as takes a plain file name: whatever could lead out of the remittance
// folder, or break a listing of it, is refused.
void CheckFileName(const std::string& name) {
    if (name.size() > 255) throw UsageError{"--as takes a file name of at most 255 bytes"};
    if (name == "." || name == "..") throw UsageError{"--as takes a file name, not '" + name + "'"};
    for (unsigned char c : name) {
        if (c == '/') throw UsageError{"--as takes a plain file name without folders (no '/'); it goes into the "
                                       "batch's remittance folder"};
        if (c < 0x20 || c == 0x7F) throw UsageError{"--as takes a file name without control characters"};
    }
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// What a sent batch prints: its file last, so that a script can take it.
std::string SentLine(const std::string& batch, const std::string& file) {
    return "Lote " + batch + " enviado. " + kSentFile + file + "\n";
}

double ParseBatch(const std::string& text) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{"BATCH is a batch number (SEQUENCIAL_PAGAMENTO), got '" + text + "'"};
    return std::stod(text);
}

// Why a batch cannot be sent: missing, or not in situation 'A'.
std::string NotApproved(db::Connection& connection, const std::string& batch) {
    auto query = connection.Prepare(
        "SELECT SITUACAO, TIPO FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :SEQUENCIAL");
    query->Bind(0, rtl::Variant(std::stoll(batch)));
    if (!query->Step()) return "O lote " + batch + " não existe.";
    return "O lote " + batch + " não é um lote de pagamento eletrônico aprovado (situação " + query->Column(0).AsString() +
           ", tipo " + query->Column(1).AsString() + "); só se envia um lote na situação A.";
}

// A batch committed as sent whose file still waits under its temporary name
// (its run stopped, or has not got to the rename yet): this run gives the
// file its name, as that run would (the file was complete and checked before
// the commit), and says so; it did not send the batch, so it ends with 1.
// Nothing when the batch has no file waiting.
std::optional<int> FinishPendingFile(db::Connection& connection, const std::string& batch, std::ostream& out,
                                     std::ostream& err) {
    auto query = connection.Prepare(
        "SELECT ARQUIVO_TEMPORARIO, CAMINHO_ARQUIVO FROM KORVA_FIN.PAGAMENTO_ELETRONICO "
        "WHERE SEQUENCIAL_PAGAMENTO = :SEQUENCIAL AND SITUACAO = 'E' AND ARQUIVO_TEMPORARIO IS NOT NULL");
    query->Bind(0, rtl::Variant(std::stoll(batch)));
    if (!query->Step()) return std::nullopt;
    const std::string temporary = query->Column(0).AsString(), final = query->Column(1).AsString();
    query.reset();
    switch (ConcluiArquivoPendente(temporary, final)) {
    case ArquivoPendente::Publicado:
        connection.Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET ARQUIVO_TEMPORARIO = NULL "
                           "WHERE SEQUENCIAL_PAGAMENTO = :1 AND ARQUIVO_TEMPORARIO = :2",
                           {rtl::Variant(std::stoll(batch)), rtl::Variant(temporary)});
        err << "O lote " << batch
            << " já tinha sido enviado por outra estação, que não chegou a dar o nome ao arquivo; o arquivo está agora "
               "no lugar.\n";
        out << SentLine(batch, final);
        return 1;
    case ArquivoPendente::NomeOcupado:
        err << "O lote " << batch << " está enviado e seu arquivo aguarda como " << temporary << ", mas outro arquivo "
            << "ocupa " << final << "; retire esse arquivo e envie o lote de novo.\n";
        return 1;
    case ArquivoPendente::Sumiu:
        break;
    }
    err << "O lote " << batch << " está enviado, mas seu arquivo não está em " << final << " nem em " << temporary
        << "; o lote precisa ser conferido à mão.\n";
    return 1;
}

// The batch's validation log, a line for each title refused: its number
// (its key when it has none), its supplier and the reason; false when empty.
bool WriteLogRows(db::Connection& connection, const std::string& batch, std::ostream& out) {
    auto query = connection.Prepare(
        "SELECT NVL(TRIM(T.NUMERO_TITULO), 'de chave ' || L.SEQUENCIAL_TITULO_PAGAR), L.CODIGO_FORNECEDOR, L.OBSERVACAO "
        "FROM KORVA_FIN.LOG_REMESSA_PAGFOR L LEFT JOIN KORVA_FIN.TITULO_PAGAR T "
        "ON T.SEQUENCIAL_TITULO_PAGAR = L.SEQUENCIAL_TITULO_PAGAR WHERE L.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL");
    query->Bind(0, rtl::Variant(std::stoll(batch)));
    bool any = false;
    while (query->Step()) {
        any = true;
        out << "Título " << query->Column(0).AsString();
        if (!query->Column(1).IsNull()) out << ", fornecedor " << query->Column(1).AsString();
        out << ": " << query->Column(2).AsString() << '\n';
    }
    return any;
}

}  // namespace

int RunRemittance(CommandContext& context) {
    bool overwrite = false;
    std::string as;
    std::vector<std::string> positional;
    for (size_t i = 0; i < context.args.size(); ++i) {
        const std::string& a = context.args[i];
        if (a == "--overwrite") {
            overwrite = true;
        } else if (a == "--as") {
            if (i + 1 >= context.args.size() || context.args[i + 1].empty()) throw UsageError{"--as needs a file name"};
            if (!as.empty()) throw UsageError{"--as given more than once"};
            as = context.args[++i];
            CheckFileName(as);
        } else if (a.rfind("--", 0) == 0) {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 1) throw UsageError{positional.empty() ? "no BATCH given" : "one BATCH at a time"};
    if (overwrite && !as.empty()) throw UsageError{"--overwrite and --as exclude each other"};
    ParseBatch(positional.front());
    try {
        HostedPlugin plugin(context.options, "finplug");
        RefuseOtherCompanies(plugin.Connection(), plugin.Session(), "o lote",
                             "SELECT CODIGO_EMPRESA FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :1",
                             {std::stoll(positional.front())});
        return SendBatch(plugin, positional.front(), overwrite, as, context.out, context.err, nullptr);
    } catch (const rtl::EDatabaseError& e) {
        if (db::ClassifyDatabaseError(e.what()).kind != db::DatabaseTrouble::Busy) throw;
        context.err << "Lote " << positional.front()
                    << " não enviado: outra estação manteve o banco de dados ocupado por mais de "
                    << context.options.busyTimeoutMs << " ms; o lote continua aprovado, tente de novo.\n";
        return 1;
    }
}

int SendBatch(HostedPlugin& plugin, const std::string& batch, bool overwrite, const std::string& as,
              std::ostream& out, std::ostream& err, std::string* file) {
    const double sequencial = ParseBatch(batch);
    // The screens go before the plug-in is let go: the export may have left its own objects in them.
    auto tela = ui::MakeOwned<hostscreens::TF_Enviar_Pagamento_Banco>("F_Enviar_Pagamento_Banco");
    auto senha = ui::MakeOwned<hostscreens::TF_Enviar_Pagamento_Banco_Senha>("F_Enviar_Pagamento_Banco_Senha");
    if (!tela->PosicionaPagamento(sequencial)) {
        if (auto status = FinishPendingFile(plugin.Connection(), batch, out, err)) return *status;
        err << NotApproved(plugin.Connection(), batch) << "\n";
        return 1;
    }
    // An earlier run's rows of this batch would stop this one; other batches' rows belong to their own runs.
    plugin.DataBase().ExecSQL("DELETE FROM KORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO = :1",
                              {rtl::Variant(std::stoll(batch))});

    const double banco = tela->Q_Pagamento.FieldByName("CODIGO_BANCO").AsFloat();
    senha->Q_Banco.Close();
    senha->Q_Banco.ParamByName("CODIGO_BANCO").SetAsFloat(banco);
    senha->Q_Banco.Open();
    const std::string routine =
        senha->Q_Banco.IsEmpty() ? "" : senha->Q_Banco.FieldByName("REMESSA_PAGAMENTO_ELETRONICO").AsString();
    senha->Q_Banco.Close();
    const std::string bank = rtl::Variant(static_cast<int64_t>(banco)).AsString();
    if (routine.empty())
        throw rtl::Exception("O banco " + bank + " não tem rotina de remessa (KORVA_FIN.BANCO.REMESSA_PAGAMENTO_ELETRONICO)."
                             " Nada foi enviado.");
    if (!IsRoutineName(routine, kRemittancePrefix))
        throw rtl::Exception("Banco " + bank + ": '" + routine + "' não é uma rotina de remessa (" + kRemittancePrefix +
                             "...). Nada foi enviado.");
    auto generate = reinterpret_cast<void (*)(void*, void*)>(plugin.Find(routine));
    if (!generate)
        throw rtl::Exception("O finplug não tem a rotina " + routine + " (banco " + bank + "). Nada foi enviado.");

    senha->SubstituiArquivoExistente = overwrite;
    FileNameAnswer answer(as, err);
    {
        ui::TInteractionScope scope(answer);
        // The sending screen by reference (the address of its variable), the password screen itself.
        hostscreens::TF_Enviar_Pagamento_Banco* variavel = tela.get();
        generate(&variavel, senha.get());
    }

    if (senha->ErroRemessa == 0 && !senha->ArquivoRemessa.empty()) {
        out << SentLine(batch, senha->ArquivoRemessa);
        if (file) *file = senha->ArquivoRemessa;
        if (!as.empty() && answer.Taken().empty())
            err << "O nome proposto estava livre; --as " << as << " não foi preciso.\n";
        return 0;
    }
    if (WriteLogRows(plugin.Connection(), batch, out))
        err << "Lote " << batch << " não enviado: a validação recusou os títulos acima.\n";
    else if (!senha->MensagemErro.empty())
        err << "Lote " << batch << " não enviado: " << FirstLine(senha->MensagemErro) << "\n";
    else if (!answer.GivenPath().empty() && senha->ArquivoRemessa.empty())
        // The proposed name is never a sent batch's file; the one given may be (the run said whose, above).
        err << "Lote " << batch << " não enviado: " << answer.GivenPath()
            << (answer.Taken().back() == answer.GivenPath() ? " também já existe"
                                                            : " é o arquivo de outro lote (veja acima)")
            << "; envie de novo com outro --as NOME.\n";
    else if (!answer.Taken().empty() && senha->ArquivoRemessa.empty())
        err << "Lote " << batch << " não enviado: " << answer.Taken().back()
            << " já existe; envie de novo com --overwrite ou --as NOME.\n";
    else if (!senha->ArquivoRemessa.empty())
        err << "Lote " << batch << " não enviado: a conferência recusou o arquivo " << senha->ArquivoRemessa << ".\n";
    else if (!tela->PosicionaPagamento(sequencial))
        err << "Lote " << batch << " não enviado por esta execução: outra estação o tomou antes. "
            << NotApproved(plugin.Connection(), batch) << "\n";
    else
        err << "Lote " << batch << " não enviado: " << routine << " não gravou arquivo.\n";
    return 1;
}

}  // namespace erphost
