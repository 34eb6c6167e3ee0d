/*
 * Saves a cheque line of the credit being identified. The shared panel supplies the form, the
 * value calculation and the save; this class adds the account checks, the movement-date check and
 * the row that links the cheque to the credit. GravaSemMostrar runs the checks in a fixed order,
 * then installs the commit hook and calls Grava, so a failed check stops before anything is
 * written. The link insert takes its keys from the credit list and from the detail editor, so both
 * forms must exist for it to run.
 */
#include "settlement/U_Identificacao_Credito_Cheque.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"

TF_Identificacao_Credito_Cheque::TF_Identificacao_Credito_Cheque()
    : TPainelIdentificacao("Detalhes Identificação Crédito Cheques", "PRG # 6697") {
    DBText2->SetDataField("NUMERO_CHEQUE");
    DBText3->SetDataField("VENCIMENTO");
    // The line source belongs to the detail editor, which sets its global pointer before creating
    // this dialog; without that editor the panel is not bound here.
    if (F_Identificacao_Credito_Detalhe) Liga(F_Identificacao_Credito_Detalhe->DS_Cheque.get());
}

void TF_Identificacao_Credito_Cheque::InstalaCommit() {
    // The hook captures this, so it must not be called after the dialog is destroyed.
    OnCommit = [this](int acao) { Grava_Credito_Identificado_Cheque(acao); };
}

void TF_Identificacao_Credito_Cheque::FormShow(ui::TObject* Sender) {
    TPainelIdentificacao::FormShow(Sender);
    Atualiza_Valor();
}

// Edits DATA on the current line through the date dialog until it reaches the cheque's latest
// movement. With a last movement on 10/05, a line dated 08/05 prompts the user, while 10/05 passes
// because only an earlier day is refused.
bool TF_Identificacao_Credito_Cheque::Verifica_Data_Movimento() {
    db::TDataSet& d = *MainTable;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG # 6697*/ MAX(DATA) ULTIMA_DATA   FROM KORVA_FIN.MOVIMENTO_CHEQUE_PRE  WHERE "
        "SEQUENCIAL_CHEQUE_PRE = :SEQUENCIAL_CHEQUE_PRE ");
    q.ParamByName("SEQUENCIAL_CHEQUE_PRE").SetValue(d.FieldByName("SEQUENCIAL_CHEQUE_PRE").Value());
    q.Open();
    // MAX gives one row holding null when the cheque has no movements, so the null test matters as
    // much as the empty one.
    if (q.IsEmpty() || q.Fields()[0].IsNull()) return true;
    const rtl::TDateTime ultima = rtl::DateOf(q.Fields()[0].AsDateTime());
    auto dialogo = ui::MakeOwned<TF_DataMovimentoCheque>("F_DataMovimentoCheque");
    dialogo->Linha = &d;
    dialogo->DATA->SetDate(d.FieldByName("DATA").AsDateTime());
    try {
        // The field is read again on each pass because the dialog writes the chosen date into it;
        // closing the dialog without a valid date brings the question back.
        while (rtl::DateOf(d.FieldByName("DATA").AsDateTime()) < ultima) {
            const std::string pergunta = "A última data de movimentação deste cheque (" +
                                         rtl::FormatDateTime("DD/MM/YYYY", ultima) + ")\r" +
                                         "é maior do que a data do crédito (" +
                                         rtl::FormatDateTime("DD/MM/YYYY", d.FieldByName("DATA").AsDateTime()) +
                                         ")\rDeseja informar uma data válida ?";
            if (ui::MessageDlg(pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return false;
            dialogo->ShowModal();
        }
    } catch (const std::exception&) {
        // A failure while asking or converting the date counts as a refusal, so the caller aborts
        // the save.
        return false;
    }
    return true;
}

void TF_Identificacao_Credito_Cheque::GravaSemMostrar() {
    Atualiza_Valor();
    db::TDataSet& d = *MainTable;
    // The stored totals are rebuilt from their two parts at each save: additions of 1.50 and 0.25
    // give ACRESCIMOS 1.75.
    d.FieldByName("ACRESCIMOS").SetAsFloat(d.FieldByName("ACRESCIMO1").AsFloat() + d.FieldByName("ACRESCIMO2").AsFloat());
    d.FieldByName("DESCONTOS").SetAsFloat(d.FieldByName("DESCONTO1").AsFloat() + d.FieldByName("DESCONTO2").AsFloat());
    struct Falta {
        const char* valor;
        ui::TDBEdit* conta;
        const char* mensagem;
    } faltas[] = {{"ACRESCIMO1", DBEdit11, "Falta Conta Acréscimo 1 !"},
                  {"ACRESCIMO2", DBEdit12, "Falta Conta Acréscimo 2 !"},
                  {"DESCONTO1", DBEdit13, "Falta Conta Desconto 1 !"},
                  {"DESCONTO2", DBEdit14, "Falta Conta Desconto 2 !"}};
    // An account is required only for an amount above zero. The account field's name comes from
    // the edit's own binding, so rebinding the edit also changes what is checked here.
    for (const Falta& f : faltas)
        if (d.FieldByName(f.valor).AsFloat() > 0 &&
            rtl::Trim(d.FieldByName(f.conta->DataField()).AsString()).empty()) {
            ui::MessageDlg(f.mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    if (!Verifica_Data_Movimento()) {
        ui::MessageDlg("Data do movimento inválida. Baixa não efetuada.", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    InstalaCommit();
    Grava();
}

void TF_Identificacao_Credito_Cheque::B_GravaClick(ui::TObject*) {
    // Dropping the focus first lets the control being edited deliver its value before the checks
    // read the row.
    SetActiveControl(nullptr);
    GravaSemMostrar();
    Close();
}

void TF_Identificacao_Credito_Cheque::B_SairClick(ui::TObject* Sender) {
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TPainelIdentificacao::B_SairClick(Sender);
    SetTag(0);
}

void TF_Identificacao_Credito_Cheque::Grava_Credito_Identificado_Cheque(int Acao) {
    // Only a commit call with action 0 on a dialog whose tag is 0 inserts the link; other calls
    // return without writing, so an existing link is not duplicated by them.
    if (Tag() != 0 || Acao != 0 || !F_Identificacao_Credito || !F_Identificacao_Credito_Detalhe) return;
    db::TQuery& c = *F_Identificacao_Credito->Q_Identificao_Credito;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "INSERT INTO /*PRG # 6697*/ korva_fin.credito_identificado_cheque (id_credito_identificado_cheque, "
        "id_credito_indefinido, sequencial_movimento_bancario, sequencial_cheque_pre) VALUES "
        "(KORVA_FIN.SQ_CREDITO_IDENTIFICADO_CHEQUE.NEXTVAL, :id_credito_indefinido, :movimento, :cheque)");
    q.ParamByName("id_credito_indefinido").SetValue(c.FieldByName("ID_CREDITO_INDEFINIDO").Value());
    q.ParamByName("movimento").SetValue(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value());
    // The cheque key comes from the editor's cheque_localizado, not from the line, so it must
    // still hold the located cheque when the commit runs.
    q.ParamByName("cheque").SetAsFloat(F_Identificacao_Credito_Detalhe->cheque_localizado);
    q.ExecSQL();
}
