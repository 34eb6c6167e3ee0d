/*
 * Edits one open title's settlement line in a dialog and hands the result to the window that
 * opened it. Leaving a field recalculates the line, checks the gross amount or resolves an account
 * key, all on the current record of MainTable. Saving posts that record and then passes it to
 * Tela, which must be set beforehand; nothing is committed here.
 */
#include "settlement/U_Identificacao_Credito_Por_Titulo_Detalhe.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Por_Titulo.h"

TF_Identificacao_Credito_Por_Titulo_Detalhe::TF_Identificacao_Credito_Por_Titulo_Detalhe()
    : TPainelIdentificacao("Detalhes Título", "PRG # 6747") {
    DBText2->SetDataField("NUMERO_TITULO");
    DBText3->SetDataField("DATA_VENCIMENTO");
    DBText11->SetDataField("DATA_BASE");
    DBText12 = &ui::CreateControl<ui::TDBText>(*this, "DBText12", this);
    DBText12->SetDataField("DATA_DIA");
    DBEdit1->OnExit = [this](ui::TObject*) { BrutoExit(); };
    DBEdit6->OnExit = [this](ui::TObject*) {
        Atualiza_Valor();
        Sugestao();
    };
    // The array order must match kContasLinha, because the index captured by value is what
    // ContaTituloExit uses to pick the number and key fields.
    ui::TDBEdit* contas[] = {DBEdit11, DBEdit12, DBEdit13, DBEdit14};
    for (int i = 0; i < 4; ++i) contas[i]->OnExit = [this, i](ui::TObject*) { ContaTituloExit(i); };
}

// An empty handler keeps a commit from writing anything, since the line lives only in memory.
void TF_Identificacao_Credito_Por_Titulo_Detalhe::InstalaCommit() { OnCommit = [](int) {}; }

void TF_Identificacao_Credito_Por_Titulo_Detalhe::FormShow(ui::TObject* Sender) {
    TPainelIdentificacao::FormShow(Sender);
    B_Novo->SetVisible(false);
    Novo1->SetEnabled(false);
    Novo1->SetVisible(false);
}

// Closing is "&Grava" or "&Sair": never the question to save.
void TF_Identificacao_Credito_Por_Titulo_Detalhe::FormClose(ui::TObject*, ui::TCloseAction&) {}

void TF_Identificacao_Credito_Por_Titulo_Detalhe::BrutoExit() {
    Atualiza_Valor();
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    db::TDataSet& d = *MainTable;
    // Comparing whole cents keeps floating-point noise from refusing an equal amount: with 100.00
    // open, 100.00 passes and 100.01 (10001 > 10000) is refused. Abort then stops the exit
    // silently, the message having been shown.
    if (rtl::AmountToCents(d.FieldByName("VALOR_BRUTO").AsFloat()) >
        rtl::AmountToCents(d.FieldByName("VALOR_ABERTO_DIA").AsFloat())) {
        ui::MessageDlg("O valor bruto não pode ser maior que o valor em aberto do título.", ui::TMsgDlgType::mtError,
                       ui::mbOK);
        if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
        rtl::Abort();
    }
}

void TF_Identificacao_Credito_Por_Titulo_Detalhe::ContaTituloExit(int Indice) {
    ContaExit(Indice);
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    db::TDataSet& d = *MainTable;
    const std::string numero = rtl::Trim(d.FieldByName(kContasLinha[Indice].numero).AsString());
    // The credit list's company takes precedence over the current one when that list exists.
    const int empresa = F_Identificacao_Credito ? F_Identificacao_Credito->Empresa() : static_cast<int>(EmpresaAtual().AsFloat());
    const std::string e = std::to_string(empresa);
    // An empty number clears the key to null. Otherwise the account may belong to the company
    // itself or to the one it is a branch of.
    const rtl::Variant chave =
        numero.empty() ? rtl::Variant::Null()
                       : BuscaValorCampo("KORVA_FIS.CONTA_CONTABIL", "codigo_conta_contabil", "Conta",
                                         "(codigo_empresa = " + e +
                                             " OR codigo_empresa IN (SELECT codigo_empresa FROM KORVA_FIS.FILIAL "
                                             "WHERE codigo_empresa_filial = " + e + "))",
                                         rtl::Variant(numero));
    d.FieldByName(kContasLinha[Indice].chave).SetValue(chave);
}

void TF_Identificacao_Credito_Por_Titulo_Detalhe::B_GravaClick(ui::TObject*) {
    // Dropping the focus runs the active field's exit handler, so the last typed value is
    // processed before the post.
    SetActiveControl(nullptr);
    if (!MainTable || !Tela) return;
    db::TDataSet& d = *MainTable;
    // the line's checks first, so a refused line leaves the summary as it was
    if (d.State() == db::dsEdit || d.State() == db::dsInsert) d.Post();
    // False marks the line as a title, not a cheque.
    Tela->TomaValoresLinha(d, false);
    Close();
}

void TF_Identificacao_Credito_Por_Titulo_Detalhe::B_SairClick(ui::TObject* Sender) {
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TPainelIdentificacao::B_SairClick(Sender);
}
