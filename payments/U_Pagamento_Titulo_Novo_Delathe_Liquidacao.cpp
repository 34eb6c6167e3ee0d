/*
 * Shows the two sides of a compensation in two read-only grids: the payable titles and the
 * receivable titles tied to one payment transaction. The constructor builds both queries, their
 * data sources and the grids, but opens nothing; Abre then gives both queries the same transaction
 * key and opens them. Each opening runs Formatos, which sets how the amounts are displayed. Both
 * queries return their amounts as VALOR and VALOR_LIQUIDO, the names that the formats and the
 * footer totals rely on.
 */
#include "payments/U_Pagamento_Titulo_Novo_Delathe_Liquidacao.h"

#include <initializer_list>
#include <utility>

#include "payments/U_Pagamento_Titulo_Novo.h"

namespace {

using Colunas = std::initializer_list<std::pair<const char*, const char*>>;

// Builds one grid with its view and returns the view; the grid comes back through grade, which has
// to be set first because the view is created inside it. colunas is a list that lives only for the
// duration of the call, so it is read here and must not be stored.
ui::TcxGridDBTableView& Lista(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* nomeVista,
                              ui::TcxGrid*& grade, db::TDataSource* fonte, Colunas colunas) {
    grade = &ui::CreateControl<ui::TcxGrid>(f, nome, pai);
    auto& v = ui::CreateControl<ui::TcxGridDBTableView>(f, nomeVista, grade);
    grade->Levels().Add(v);
    v.SetReadOnly(true);
    for (auto [campo, titulo] : colunas) v.AddColumn(campo, titulo);
    v.ShowFooter = true;
    // The footer totals go by field name, so a query shown through this function needs both
    // columns.
    for (const char* c : {"VALOR", "VALOR_LIQUIDO"}) v.FooterSummaryItems.push_back({c, ui::TcxSummaryKind::skSum, ",0.00"});
    v.SetDataSource(fonte);
    return v;
}

// Runs after each opening. A column that the dataset does not have is skipped.
void Formatos(db::TDataSet& d) {
    for (const char* c : {"VALOR", "VALOR_LIQUIDO"})
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
}

}  // namespace

TF_Pagamento_Titulo_Novo_Delathe_Liquidacao::TF_Pagamento_Titulo_Novo_Delathe_Liquidacao() {
    SetCaption("Detalhes da Liquidação por Compensação Financeira (Encontro de Contas)");
    B_Sair = &ui::CreateControl<ui::TSpeedButton>(*this, "B_Sair", this);
    B_Sair->SetCaption("&Sair");
    B_Sair->OnClick = [this](ui::TObject*) { B_SairClick(); };
    // The link table is read through IN and not joined, so a payment linked by several rows still
    // appears once and is not added twice in the footer. A title without its own currency takes
    // the national one from CONFIG_KORVA; that subquery must return no more than one row, or
    // Oracle rejects the statement.
    Q_Detalhe = pagamento::Consulta(
        "Q_Detalhe",
        "SELECT E.CODIGO_ESPECIE, T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_EMISSAO,\n"
        "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), 1, 60) FORNECEDOR, I.CIFRA,\n"
        "       T.DATA_VENCIMENTO, T.VALOR, PF.VALOR_LIQUIDO\n"
        "  FROM KORVA_FIN.PAGAMENTO_FATURA PF\n"
        "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR\n"
        "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = NVL(T.CODIGO_INDICE, (SELECT K.MOEDA_NACIONAL FROM "
        "KORVA.CONFIG_KORVA K))\n"
        " WHERE PF.ID_PAGAMENTO_FATURA IN (SELECT L.ID_PAGAMENTO_FATURA FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR L\n"
        "                                   WHERE L.ID_TRANSACAO_PAGAMENTO = :ID_TRANSACAO_PAGAMENTO)\n"
        " ORDER BY T.SEQUENCIAL_TITULO_PAGAR");
    // The receivable side of the same transaction. VALOR_BRUTO is renamed VALOR to fit the shared
    // footer and formats. The outer joins keep a settlement in the list, and in the totals, even
    // when its species, client or currency is not found.
    Q_Titulo_Compensacao = pagamento::Consulta(
        "Q_Titulo_Compensacao",
        "SELECT E.CODIGO_ESPECIE, T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.DATA_EMISSAO,\n"
        "       C.RAZAO_SOCIAL CLIENTE, I.CIFRA, T.DATA_VENCIMENTO, RF.VALOR_BRUTO VALOR, RF.VALOR_LIQUIDO\n"
        "  FROM KORVA_FIN.RECEBIMENTO_FATURA RF\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RF.SEQUENCIAL_TITULO_RECEBER\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = NVL(T.CODIGO_INDICE, (SELECT K.MOEDA_NACIONAL FROM "
        "KORVA.CONFIG_KORVA K))\n"
        " WHERE RF.SEQUENCIAL_RECEBIMENTO_FATURA IN (SELECT L.SEQUENCIAL_RECEBIMENTO_FATURA\n"
        "                                             FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR L\n"
        "                                            WHERE L.ID_TRANSACAO_PAGAMENTO = :ID_TRANSACAO_PAGAMENTO)\n"
        " ORDER BY T.SEQUENCIAL_TITULO_RECEBER");
    // Hooked up before Abre can open the queries, so the first opening is formatted too.
    Q_Detalhe->AfterOpen = Formatos;
    Q_Titulo_Compensacao->AfterOpen = Formatos;
    DS_Detalhe = std::make_unique<db::TDataSource>(Q_Detalhe.get());
    DS_Titulo_Compensacao = std::make_unique<db::TDataSource>(Q_Titulo_Compensacao.get());
    auto& detalhes = ui::CreateControl<ui::TGroupBox>(*this, "GroupBox1", this);
    detalhes.SetCaption("Detalhes");
    cxGridDetalheDBTV = &Lista(*this, &detalhes, "cxGridDetalhe", "cxGridDetalheDBTV", cxGridDetalhe, DS_Detalhe.get(),
                               {{"CODIGO_ESPECIE", "Esp."},
                                {"SEQUENCIAL_TITULO_PAGAR", "Chave"},
                                {"NUMERO_TITULO", "Título"},
                                {"DATA_EMISSAO", "Emissão"},
                                {"FORNECEDOR", "Fornecedor"},
                                {"CIFRA", "Moeda"},
                                {"VALOR", "Valor"},
                                {"VALOR_LIQUIDO", "Valor Liquidado Compensação"}});
    auto& receber = ui::CreateControl<ui::TGroupBox>(*this, "GroupBox2", this);
    receber.SetCaption(" Título a Receber Compensados ");
    cxGridCompensacaoDBTV =
        &Lista(*this, &receber, "cxGridCompensacao", "cxGridCompensacaoDBTV", cxGridCompensacao,
               DS_Titulo_Compensacao.get(),
               {{"CODIGO_ESPECIE", "Esp."},
                {"SEQUENCIAL_TITULO_RECEBER", "Chave"},
                {"NUMERO_TITULO", "Título"},
                {"DATA_EMISSAO", "Emissão"},
                {"CLIENTE", "Cliente"},
                {"CIFRA", "Moeda"},
                {"VALOR", "Valor"},
                {"VALOR_LIQUIDO", "Valor Liquidado"}});
}

// The queries and data sources are members and are destroyed before the ui::TForm base. The views
// are detached first so that they do not keep pointing at data sources that are already gone.
TF_Pagamento_Titulo_Novo_Delathe_Liquidacao::~TF_Pagamento_Titulo_Novo_Delathe_Liquidacao() {
    cxGridDetalheDBTV->SetDataSource(nullptr);
    cxGridCompensacaoDBTV->SetDataSource(nullptr);
}

void TF_Pagamento_Titulo_Novo_Delathe_Liquidacao::Abre(double transacao) {
    // Closing first lets Abre be called again for another transaction: the new key takes effect
    // when the query is reopened.
    for (db::TQuery* q : {Q_Detalhe.get(), Q_Titulo_Compensacao.get()}) {
        q->Close();
        q->ParamByName("ID_TRANSACAO_PAGAMENTO").SetAsFloat(transacao);
        q->Open();
    }
}

void TF_Pagamento_Titulo_Novo_Delathe_Liquidacao::B_SairClick() { SetModalResult(ui::mrCancel); }
