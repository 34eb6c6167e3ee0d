/*
 * Shows one cheque line for editing and, on saving, passes its figures to the screen that opened
 * it. The base class supplies the dialog; the code here binds its labels to the cheque query's
 * fields and replaces its show, close and save steps. Saving runs in a fixed order: sum the
 * charges, check the accounts, post, hand over through Tela, close. Without MainTable or Tela a
 * save does nothing.
 */
#include "settlement/U_Identificacao_Credito_Por_Cheque_Detalhe.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/U_Identificacao_Credito_Por_Titulo.h"

TF_Identificacao_Credito_Por_Cheque_Detalhe::TF_Identificacao_Credito_Por_Cheque_Detalhe()
    : TPainelIdentificacao("Detalhes Identificação Crédito Cheques", "PRG # 6765") {
    DBText2->SetDataField("NUMERO_CHEQUE");
    DBText3->SetDataField("VENCIMENTO");
    DBText10->SetDataField("DATA");
    DBText11->SetDataField("VALOR_ABERTO_DIA");
    DBText12 = &ui::CreateControl<ui::TDBText>(*this, "DBText12", this);
    DBText12->SetDataField("DATA_DIA");
}

// The commit handler does nothing, because the line is only a working copy in a query with cached
// updates.
void TF_Identificacao_Credito_Por_Cheque_Detalhe::InstalaCommit() { OnCommit = [](int) {}; }

void TF_Identificacao_Credito_Por_Cheque_Detalhe::FormShow(ui::TObject* Sender) {
    TPainelIdentificacao::FormShow(Sender);
    B_Novo->SetVisible(false);
    Novo1->SetEnabled(false);
    Novo1->SetVisible(false);
}

// Closing is "&Grava" or "&Sair": never the question to save.
void TF_Identificacao_Credito_Por_Cheque_Detalhe::FormClose(ui::TObject*, ui::TCloseAction&) {}

void TF_Identificacao_Credito_Por_Cheque_Detalhe::B_GravaClick(ui::TObject*) {
    SetActiveControl(nullptr);
    if (!MainTable || !Tela) return;
    db::TDataSet& d = *MainTable;
    SomaEncargos(d);
    struct Falta {
        const char* valor;
        const char* conta;
        const char* mensagem;
    } faltas[] = {{"ACRESCIMO1", "CONTA_CA1", "Falta Conta Acréscimo 1 !"},
                  {"ACRESCIMO2", "CONTA_CA2", "Falta Conta Acréscimo 2 !"},
                  {"DESCONTO1", "CONTA_CD1", "Falta Conta Desconto 1 !"},
                  {"DESCONTO2", "CONTA_CD2", "Falta Conta Desconto 2 !"}};
    // Account 0 counts as missing because the query seeds the CONTA_ columns with 0. With
    // ACRESCIMO1 at 5.00 and CONTA_CA1 at 0, the message appears and Abort stops before the post.
    for (const Falta& f : faltas) {
        const std::string conta = rtl::Trim(d.FieldByName(f.conta).AsString());
        if (d.FieldByName(f.valor).AsFloat() > 0 && (conta.empty() || conta == "0")) {
            ui::MessageDlg(f.mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    }
    // the post resolves the account keys; a refused line leaves the summary as it was
    if (d.State() == db::dsEdit || d.State() == db::dsInsert) d.Post();
    Tela->TomaValoresLinha(d, true);
    Close();
}

void TF_Identificacao_Credito_Por_Cheque_Detalhe::B_SairClick(ui::TObject* Sender) {
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TPainelIdentificacao::B_SairClick(Sender);
}
