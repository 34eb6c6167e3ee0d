/*
 * Shows one title line of the credit editor on the panel inherited from TPainelIdentificacao and
 * ties a new line to the credit being identified. The constructor binds the controls to the detail
 * screen's title source when that screen exists, and InstalaCommit installs the callback that
 * inserts the link row. Old_ValorBruto keeps the gross value found on opening, while
 * New_ValorBruto follows each recalculation.
 */
#include "settlement/U_Identificacao_Credito_Titulo.h"

#include "platform/rtl/Strings.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"

TF_Identificacao_Credito_Titulo::TF_Identificacao_Credito_Titulo()
    : TPainelIdentificacao("Detalhes Identificação Crédito", "PRG # 6362") {
    recalculaSoEditando_ = true;
    DBText2->SetDataField("NUMERO_TITULO");
    DBText3->SetDataField("DATA_VENCIMENTO");
    Label45 = &ui::CreateControl<ui::TLabel>(*this, "Label45", this);
    Label45->SetCaption("Cotação Dia");
    DBText13 = &ui::CreateControl<ui::TDBText>(*this, "DBText13", this);
    DBText13->SetDataField("VALOR_COTACAO");
    // The recalculation comes first, so Sugestao starts from the new values.
    DBEdit6->OnExit = [this](ui::TObject*) {
        Atualiza_Valor();
        Sugestao();
    };
    if (F_Identificacao_Credito_Detalhe) Liga(F_Identificacao_Credito_Detalhe->DS_Titulo.get());
}

void TF_Identificacao_Credito_Titulo::InstalaCommit() {
    OnCommit = [this](int acao) { Grava_Credito_Identificado(acao); };
}

void TF_Identificacao_Credito_Titulo::Atualiza_Valor() {
    TPainelIdentificacao::Atualiza_Valor();
    if (MainTable && MainTable->Active() && !MainTable->IsEmpty())
        New_ValorBruto = MainTable->FieldByName("VALOR_BRUTO").AsFloat();
}

void TF_Identificacao_Credito_Titulo::FormShow(ui::TObject* Sender) {
    TPainelIdentificacao::FormShow(Sender);
    if (!MainTable || !MainTable->Active()) return;
    // The quotation shows only when the line's currency differs from the credit's; without the
    // credit screen both count as equal and it stays hidden.
    const std::string linha = rtl::Trim(MainTable->FieldByName("CODIGO_INDICE").AsString());
    const std::string credito =
        F_Identificacao_Credito
            ? rtl::Trim(F_Identificacao_Credito->Q_Identificao_Credito->FieldByName("CODIGO_INDICE").AsString())
            : linha;
    Label45->SetVisible(linha != credito);
    DBText13->SetVisible(linha != credito);
    Old_ValorBruto = New_ValorBruto = MainTable->FieldByName("VALOR_BRUTO").AsFloat();
}

void TF_Identificacao_Credito_Titulo::B_SairClick(ui::TObject* Sender) {
    // Takes the focus off the box being edited before the values are recalculated and the panel
    // closes.
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TPainelIdentificacao::B_SairClick(Sender);
}

void TF_Identificacao_Credito_Titulo::Grava_Credito_Identificado(int Acao) {
    // Only Tag 0 with action 0 inserts a link; any other combination leaves the table alone.
    if (Tag() != 0 || Acao != 0 || !F_Identificacao_Credito || !MainTable) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "INSERT INTO /*PRG # 6362*/ korva_fin.credito_identificado (id_credito_identificado, id_credito_indefinido, "
        "id_recebimento_titulo) VALUES (KORVA_FIN.SQ_CREDITO_IDENTIFICADO.NEXTVAL, :id_credito_indefinido, "
        ":id_recebimento_titulo)");
    q.ParamByName("id_credito_indefinido")
        .SetValue(F_Identificacao_Credito->Q_Identificao_Credito->FieldByName("ID_CREDITO_INDEFINIDO").Value());
    q.ParamByName("id_recebimento_titulo").SetValue(MainTable->FieldByName("ID_RECEBIMENTO_TITULO").Value());
    q.ExecSQL();
}
