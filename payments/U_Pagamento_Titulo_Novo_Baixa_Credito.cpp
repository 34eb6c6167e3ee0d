/*
 * Lists the open credits of the suppliers being paid and lets the user look into one of them. The
 * constructor builds the query, the grid and the data source between them but does not open the
 * query, so the caller has to. The button and a double click on the grid both go to
 * btnDetalhesClick, which takes the supplier, date and key from the current row and opens the
 * credit's own form with its editing controls off.
 */
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Credito.h"

#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/credits/U_IdentificacaoCreditoPagar.h"
#include "payments/credits/U_IdentificacaoCreditoPagarDetalhe.h"

TF_Pagamento_Titulo_Novo_Baixa_Credito::TF_Pagamento_Titulo_Novo_Baixa_Credito() {
    SetCaption("Créditos");
    btnDetalhes = &forms::AddToolButton(*this, *ToolBar1, "btnDetalhes", "&Detalhes", "");
    btnDetalhes->OnClick = [this](ui::TObject*) { btnDetalhesClick(); };
    // The pending amount is the credit less what is already identified: 500 with 200 identified
    // shows 300. The left joins keep credits without a return note, whose document and currency
    // stay blank.
    Q_Credito = pagamento::Consulta(
        "Q_Credito",
        "SELECT /*PRG# 3740*/ C.ID_CREDITO_PAGAR, C.DATA, C.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL,\n"
        "       NS.NUMERO_NOTA_SAIDA DOCUMENTO, NS.CODIGO_INDICE, I.CIFRA CIFRA_INDICE, NS.CODIGO_EMPRESA, C.VALOR,\n"
        "       C.VALOR - " + TotalIdentificadoCredito("C.ID_CREDITO_PAGAR") + " VALOR_PENDENTE\n"
        "  FROM KORVA_FIN.CREDITO_PAGAR C\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = C.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KORVA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = C.ID_NOTA_DEVOLUCAO\n"
        "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = NS.CODIGO_INDICE\n"
        " WHERE C.DATA_IDENTIFICACAO IS NULL\n"
        "   AND C.CODIGO_FORNECEDOR IN (SELECT P.CODIGO_FORNECEDOR FROM KORVA_FIN.TEMP_PAGAMENTO P)\n"
        " ORDER BY C.CODIGO_FORNECEDOR, C.DATA, NS.NUMERO_NOTA_SAIDA");
    // The display format goes on after opening because the fields may not exist before.
    Q_Credito->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_PENDENTE"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    };
    grdCreditos = &ui::CreateControl<ui::TcxGrid>(*this, "grdCreditos", this);
    grdCreditosTV = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "grdCreditosTV", grdCreditos);
    grdCreditos->Levels().Add(*grdCreditosTV);
    grdCreditosTV->SetReadOnly(true);
    const std::pair<const char*, const char*> cols[] = {
        {"DATA", "Data"},           {"CODIGO_FORNECEDOR", "Fornecedor"}, {"RAZAO_SOCIAL", "Razão Social"},
        {"DOCUMENTO", "Documento"}, {"CIFRA_INDICE", "Moeda"},          {"VALOR", "Valor"},
        {"VALOR_PENDENTE", "Pendente"}};
    for (auto [c, t] : cols) grdCreditosTV->AddColumn(c, t);
    DS_Credito = std::make_unique<db::TDataSource>(Q_Credito.get());
    grdCreditosTV->SetDataSource(DS_Credito.get());
    grdCreditosTV->OnDblClick = [this](ui::TObject*) { btnDetalhesClick(); };
}

void TF_Pagamento_Titulo_Novo_Baixa_Credito::btnDetalhesClick() {
    db::TQuery& c = *Q_Credito;
    // A closed or empty list has no current row to read the parameters from.
    if (!c.Active() || c.IsEmpty()) return;
    // the credit's own detail, for consultation only
    auto lista = ui::MakeOwned<TF_IdentificacaoCreditoPagar>("F_IdentificacaoCreditoPagar");
    db::TQuery& q = *lista->Q_Credito;
    AlternaBlocosSQL(q, {"PENDENTE", "IDENTIFICADO"}, false);
    q.ParamByName("codigo_fornecedor").SetValue(c.FieldByName("CODIGO_FORNECEDOR").Value());
    // Both ends of the period take the credit's own date, and the key narrows it to one credit.
    q.ParamByName("data_inicial").SetValue(c.FieldByName("DATA").Value());
    q.ParamByName("data_final").SetValue(c.FieldByName("DATA").Value());
    q.ParamByName("chave").SetValue(c.FieldByName("ID_CREDITO_PAGAR").Value());
    q.Open();
    TF_IdentificacaoCreditoPagarDetalhe& d = *lista->Detalhe;
    // The blanket disable comes first, then B_Sair is enabled again. Reversed, the user could not
    // leave by that button.
    HabilitaControles(d, false);
    d.MainTable = &q;
    d.B_Sair->SetEnabled(true);
    d.B_Novo->SetVisible(false);
    d.B_Grava->SetVisible(false);
    d.B_Grava->SetEnabled(false);
    d.ShowModal();
}

// The view is detached here because DS_Credito is destroyed right after this body.
TF_Pagamento_Titulo_Novo_Baixa_Credito::~TF_Pagamento_Titulo_Novo_Baixa_Credito() {
    grdCreditosTV->SetDataSource(nullptr);
}
