/*
 * Builds a dialog with two grids over payable titles of origin 'A', and CompensacaoDeAdiantamentos
 * decides which one the user sees. The constructor makes the buttons, queries, grids and data
 * sources but opens neither query, so both click handlers test Active before they read a row. The
 * flag is read in FormShow, so it has to be set before the form is shown. Choosing an open advance
 * ends the dialog with mrOk and leaves the query on that row, while the settled list leads to the
 * title's details.
 */
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Adiantamento.h"

#include "common/forms/FormHelpers.h"
#include "payments/U_Pagamento_Titulo_Novo.h"

TF_Pagamento_Titulo_Novo_Baixa_Adiantamento* F_Pagamento_Titulo_Novo_Baixa_Adiantamento = nullptr;

namespace pagamento {

// Returns SQL text in parentheses, not a number, so it fits both a select list and a comparison.
// NVL covers a title without payments, where a NULL sum would make the whole result NULL and a ">
// 0" filter would drop the row. For example, value 1000, notes paid 300, offset 200 and reimbursed
// 100 give 400. The alias is pasted in as it stands and must not be VN, which the subquery uses
// itself.
std::string AbertoAdiantamento(const std::string& a) {
    return "(" + a + ".VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA VN WHERE " +
           "VN.SEQUENCIAL_TITULO_PAGAR = " + a + ".SEQUENCIAL_TITULO_PAGAR), 0) - " +
           "KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(" + a + ".SEQUENCIAL_TITULO_PAGAR) - " +
           "KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(" + a + ".ID_ADIANTAMENTO_FORNECEDOR))";
}

}  // namespace pagamento

namespace {

// The grid is stored through g before the view is made, because the view is created with that grid
// as its parent. The caller gets the view back as a reference and the grid through the out
// parameter.
ui::TcxGridDBTableView& Grade(ui::TForm& f, const char* grade, const char* vista, ui::TcxGrid*& g) {
    g = &ui::CreateControl<ui::TcxGrid>(f, grade, &f);
    auto& v = ui::CreateControl<ui::TcxGridDBTableView>(f, vista, g);
    g->Levels().Add(v);
    v.SetReadOnly(true);
    v.SetTabStop(true);
    return v;
}

// A name that is not in the result is skipped, so the list may hold more columns than the query
// returns.
void Dinheiro(db::TDataSet& d, std::initializer_list<const char*> campos) {
    for (const char* c : campos)
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
}

}  // namespace

TF_Pagamento_Titulo_Novo_Baixa_Adiantamento::TF_Pagamento_Titulo_Novo_Baixa_Adiantamento() {
    SetCaption("Titulos de Adiantamento");
    btnAdicionar = &forms::AddToolButton(*this, *ToolBar1, "btnAdicionar", "&Adicionar", "");
    btnAdicionar->OnClick = [this](ui::TObject*) { btnAdicionarClick(); };
    btnDetalhes = &forms::AddToolButton(*this, *ToolBar1, "btnDetalhes", "&Detalhes", "");
    btnDetalhes->OnClick = [this](ui::TObject*) { btnDetalhesClick(); };
    // Built once and used both as the VALOR_ABERTO column and in the WHERE clause, so the value
    // shown and the value tested come from the same formula.
    const std::string aberto = pagamento::AbertoAdiantamento("T");
    // The supplier is matched by its own CGC or by its head office's, which brings in the whole
    // group. The company test takes the company itself, its branches, its parent and the parent's
    // other branches: if 10 has branches 11 and 12, choosing 11 lists titles of 10, 11 and 12. NVL
    // inside the NOT IN is needed because a single NULL in that list would keep the test from ever
    // being true and would empty the grid.
    Q_TitulosAdiantamento = pagamento::Consulta(
        "Q_TitulosAdiantamento",
        "SELECT /*PRG# 3740*/ T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO,\n"
        "       T.DATA_VENCIMENTO, T.VALOR, " + aberto + " VALOR_ABERTO,\n"
        "       NVL((SELECT SUM(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER, SYSDATE))\n"
        "              FROM KORVA_FIN.ADIANTAMENTO_RESARCIMENTO R\n"
        "             WHERE R.ID_ADIANTAMENTO_FORNECEDOR = T.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIMENTO_ABERTO,\n"
        "       T.DATA_BAIXA,\n"
        "       CASE T.ORIGEM WHEN 'M' THEN 'Materiais' WHEN 'T' THEN 'Contratos' WHEN 'A' THEN 'Adiantamento'\n"
        "                     WHEN 'D' THEN 'Diversos' WHEN 'P' THEN 'Previsões' END DESCRICAO_ORIGEM,\n"
        "       T.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
        " WHERE T.ORIGEM = 'A'\n"
        "   AND " + aberto + " > 0\n"
        "   AND T.CODIGO_FORNECEDOR IN (SELECT G.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR G, KORVA_MAT.FORNECEDOR X\n"
        "                                WHERE X.CGC = :CGC_FORNECEDOR\n"
        "                                  AND (G.CGC = X.CGC OR G.CGC_MATRIZ = X.CGC_MATRIZ OR G.CGC = X.CGC_MATRIZ\n"
        "                                       OR G.CGC_MATRIZ = X.CGC))\n"
        "   AND ((NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA VN\n"
        "                      WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
        "         AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL)\n"
        "        OR T.VALOR > NVL((SELECT SUM(VN.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA VN\n"
        "                           WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)\n"
        "                     + KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(T.ID_ADIANTAMENTO_FORNECEDOR))\n"
        "   AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "        OR T.CODIGO_EMPRESA IN (SELECT FL.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL FL\n"
        "                                 WHERE FL.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "                                    OR FL.CODIGO_EMPRESA IN (SELECT FM.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FM\n"
        "                                                              WHERE FM.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
        "        OR T.CODIGO_EMPRESA IN (SELECT FM.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FM\n"
        "                                 WHERE FM.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
        "   AND T.SEQUENCIAL_TITULO_PAGAR NOT IN (SELECT NVL(TA.SEQUENCIAL_TITULO_ADIANTAMENTO, 0)\n"
        "                                           FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS TA)\n"
        " ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR");
    // Formats are set after the open, when the fields of the result can be looked up by name.
    Q_TitulosAdiantamento->AfterOpen = [](db::TDataSet& d) {
        Dinheiro(d, {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"});
    };
    // This query has no parameters: its suppliers come from TEMP_PAGAMENTO, which must be filled
    // before the open. A title drops out once its history holds the occurrence set as
    // OCORRENCIA_ADIANTAMENTO for its company. If that setting is NULL, the comparison is never
    // true and the title stays listed.
    Q_Titulo = pagamento::Consulta(
        "Q_Titulo",
        "SELECT /*PRG# 3740*/ T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_EMISSAO,\n"
        "       T.DATA_VENCIMENTO, T.VALOR, T.DATA_BAIXA, T.CODIGO_FORNECEDOR\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        " WHERE T.ORIGEM = 'A' AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL AND T.DATA_BAIXA IS NOT NULL\n"
        "   AND T.CODIGO_FORNECEDOR IN (SELECT P.CODIGO_FORNECEDOR FROM KORVA_FIN.TEMP_PAGAMENTO P)\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.HISTORICO_OCORRENCIA H, KORVA_FIN.PARAMETROS PA\n"
        "                    WHERE H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
        "                      AND PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "                      AND H.ID_OCORRENCIA_PAGAR = PA.OCORRENCIA_ADIANTAMENTO)\n"
        " ORDER BY T.CODIGO_FORNECEDOR, T.DATA_BAIXA");
    Q_Titulo->AfterOpen = [](db::TDataSet& d) { Dinheiro(d, {"VALOR"}); };

    ui::TcxGridDBTableView& a = Grade(*this, "grdAdiantamentos", "grdAdiantamentosTV", grdAdiantamentos);
    grdAdiantamentosTV = &a;
    // Each first name must match a column of the query's select list, and the order here is the
    // order in which the columns are added.
    const std::pair<const char*, const char*> ca[] = {
        {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"NUMERO_TITULO", "Título"},
        {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"},
        {"VALOR_ABERTO", "Valor Aberto"}, {"RESSARCIMENTO_ABERTO", "Ressarcimento"}, {"DESCRICAO_ORIGEM", "Origem"},
        {"RAZAO_SOCIAL_FORNECEDOR", "Fornecedor"}};
    for (auto [c, t] : ca) a.AddColumn(c, t);
    DS_TitulosAdiantamento = std::make_unique<db::TDataSource>(Q_TitulosAdiantamento.get());
    a.SetDataSource(DS_TitulosAdiantamento.get());
    ui::TcxGridDBTableView& l = Grade(*this, "grdLiquidados", "grdLiquidadosTV", grdLiquidados);
    grdLiquidadosTV = &l;
    const std::pair<const char*, const char*> cl[] = {
        {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"NUMERO_TITULO", "Número"},
        {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"},
        {"DATA_BAIXA", "Liquidação"}};
    for (auto [c, t] : cl) l.AddColumn(c, t);
    DS_Titulo = std::make_unique<db::TDataSource>(Q_Titulo.get());
    l.SetDataSource(DS_Titulo.get());
    // Double-click does the same as the details button, and is wired to the settled grid alone.
    l.OnDblClick = [this](ui::TObject*) { btnDetalhesClick(); };
}

void TF_Pagamento_Titulo_Novo_Baixa_Adiantamento::btnDetalhesClick() {
    // FieldByName needs an open query with a current row, so a double-click on an empty list does
    // nothing.
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
    pagamento::ConsultaTituloPagar(Q_Titulo->FieldByName("CODIGO_EMPRESA").AsInteger(),
                                   Q_Titulo->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
}

TF_Pagamento_Titulo_Novo_Baixa_Adiantamento::~TF_Pagamento_Titulo_Novo_Baixa_Adiantamento() {
    // The data sources are members, destroyed after this body but before the base form, so the
    // views let go of them first. Reverse member order then destroys each data source before the
    // query it points to.
    grdAdiantamentosTV->SetDataSource(nullptr);
    grdLiquidadosTV->SetDataSource(nullptr);
    // Cleared only if it points to this object, so destroying a second instance leaves the pointer
    // to another one intact.
    if (F_Pagamento_Titulo_Novo_Baixa_Adiantamento == this) F_Pagamento_Titulo_Novo_Baixa_Adiantamento = nullptr;
}

// Visibility is set again on each show, so the same form object can serve one mode and later the
// other.
void TF_Pagamento_Titulo_Novo_Baixa_Adiantamento::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    // choosing: the open advances over the whole form; listing: the settled ones
    grdAdiantamentos->SetVisible(CompensacaoDeAdiantamentos);
    btnAdicionar->SetVisible(CompensacaoDeAdiantamentos);
    grdLiquidados->SetVisible(!CompensacaoDeAdiantamentos);
    btnDetalhes->SetVisible(!CompensacaoDeAdiantamentos);
}

void TF_Pagamento_Titulo_Novo_Baixa_Adiantamento::btnAdicionarClick() {
    // Without a row the dialog stays open, so an OK given here means that the query has a current
    // advance.
    if (Q_TitulosAdiantamento->Active() && !Q_TitulosAdiantamento->IsEmpty()) SetModalResult(ui::mrOk);
}
