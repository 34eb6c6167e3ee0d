/*
 * Lists a sales order's labels that are neither shipped nor cancelled, lets the user tick them in
 * a grid and opens the transfer dialog on them. The constructor prepares the query, Monta builds
 * the grid and buttons over it, and Abre binds the order and loads the rows. The ticks live only
 * in the SELECIONADO field of Q_EtqOv's rows, which the grid and MarcaLinha change and Posta
 * completes. Monta must run before a transfer, since the dialog is created on the editor it
 * stores.
 */
#include "exportorders/labels/U_OrdemVendaExportacaoEtiquetas.h"

#include "exportorders/labels/U_OrdemVendaExportacaoTransferenciaEtq.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

// The columns of one selection of labels; Empresa, Linha and the line texts
// differ between the selections.
std::string Selecao(const std::string& Tipo, const std::string& Ordem, const std::string& Empresa,
                    const std::string& Linha, const std::string& DescricaoLinha, const std::string& Juncao,
                    const std::string& Condicao) {
    // The arguments are spliced in as SQL text, so one may be a column, a literal such as 0 or the
    // bind parameter. All selections yield the same columns in the same order, as UNION ALL needs.
    // Gross weight is net plus tare when there is one (10 + 0.5 = 10.5); a null or zero tare falls
    // back to the product's calculation.
    return "SELECT '" + Tipo + "' TIPO, " + Ordem + " ID_ORDEM_VENDA, " + Empresa + " CODIGO_EMPRESA,\n"
           "       " + Linha + " ID_LINHA_PRODUCAO, " + DescricaoLinha + " DESCRICAO_LINHA_PRODUCAO,\n"
           "       " + Linha + " || ' - ' || " + DescricaoLinha + " LINHA_PRODUCAO,\n"
           "       P.CODIGO_PRODUTO, P.DESCRICAO DESCRICAO_PRODUTO, P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO PRODUTO,\n"
           "       L.ID_LOTE_ENTRADA, L.DATA_PRODUCAO, L.NUMERO_CAIXA, L.DATA_ETIQUETA, L.USUARIO_CRIACAO,\n"
           "       L.QUANTIDADE PECAS, L.PESO PESO_LIQUIDO,\n"
           "       CASE WHEN NVL(L.TARA_TOTAL, 0) <> 0 THEN L.PESO + L.TARA_TOTAL\n"
           "            ELSE KORVA_VEN.PESO_BRUTO_PRODUTO(L.SEQUENCIAL_PRODUTO, L.PESO, L.QUANTIDADE) END PESO_BRUTO,\n"
           "       0 SELECIONADO\n"
           "  FROM KORVA_PCP.LOTE_ENTRADA L\n"
           "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
           "  LEFT JOIN KORVA_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM\n" +
           Juncao +
           " WHERE L.ID_ITEM_PEDIDO_LOTE IS NULL AND NVL(L.EXPEDIDO, 0) = 0 AND NVL(L.CANCELADO, 0) = 0\n"
           "   AND " + Condicao + "\n";
}

// UNION ALL removes no duplicates, so the four selections must exclude each other. The first two
// need a label without an order and differ in whether its T row has one; the last two need the
// label's own order and differ in whether it has a production line. A changed condition in one can
// make a label appear twice or vanish.
std::string SqlEtiquetas() {
    const std::string linha = "  JOIN KORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO\n";
    const std::string tabela = "  JOIN KORVA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP\n";
    // The text stops before the comparison: each use appends its own and the closing parenthesis,
    // " = :ID_ORDEM_VENDA)" or " IS NOT NULL)".
    const std::string itemDaOrdem =
        "EXISTS (SELECT 1 FROM KORVA_PCP.ITEM_TABELA_PCP I WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "               AND I.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO AND I.ID_ORDEM_VENDA";
    // The line break must stay, or the SQL comment would swallow the first SELECT.
    return "--PROG #7313\n" +
           Selecao("ITEM", ":ID_ORDEM_VENDA", "LP.CODIGO_EMPRESA", "L.ID_LINHA_PRODUCAO", "LP.DESCRICAO", tabela + linha,
                   itemDaOrdem + " = :ID_ORDEM_VENDA)\n   AND T.ID_ORDEM_VENDA IS NULL AND L.ID_ORDEM_VENDA IS NULL") +
           "UNION ALL\n" +
           Selecao("OP", "T.ID_ORDEM_VENDA", "LP.CODIGO_EMPRESA", "L.ID_LINHA_PRODUCAO", "LP.DESCRICAO", tabela + linha,
                   "T.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND L.ID_ORDEM_VENDA IS NULL\n   AND NOT " + itemDaOrdem +
                       " IS NOT NULL)") +
           "UNION ALL\n" +
           Selecao("OP", "L.ID_ORDEM_VENDA", "LP.CODIGO_EMPRESA", "L.ID_LINHA_PRODUCAO", "LP.DESCRICAO", linha,
                   "L.ID_ORDEM_VENDA = :ID_ORDEM_VENDA") +
           "UNION ALL\n" +
           Selecao("OP", "L.ID_ORDEM_VENDA", "A.CODIGO_EMPRESA", "0", "'SEM LINHA PRODUCAO'",
                   "  LEFT JOIN KORVA_MAT.ALMOXARIFADO A ON A.ID_ALMOXARIFADO = L.ID_ALMOXARIFADO\n",
                   "L.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND L.ID_LINHA_PRODUCAO IS NULL") +
           "ORDER BY LINHA_PRODUCAO, DATA_PRODUCAO, NUMERO_CAIXA";
}

}  // namespace

TAbaEtiquetasOrdemVenda::TAbaEtiquetasOrdemVenda() {
    // the ticks stay in memory: nothing is written back
    UPD_EtqOv = std::make_unique<db::TUpdateSQL>("UPD_EtqOv");
    Q_EtqOv = std::make_unique<db::TQuery>("Q_EtqOv");
    Q_EtqOv->SetDatabaseName("Data_Base");
    Q_EtqOv->SQL().SetText(SqlEtiquetas());
    Q_EtqOv->SetCachedUpdates(true);
    Q_EtqOv->SetUpdateObject(UPD_EtqOv.get());
    // Set at each open, because Abre closes and reopens the query for every order.
    Q_EtqOv->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName("PECAS").SetDisplayFormat(",0");
        d.FieldByName("PESO_LIQUIDO").SetDisplayFormat(",0.000");
        d.FieldByName("PESO_BRUTO").SetDisplayFormat(",0.000");
    };
    // Abort ends the insert without a message, so the grid can't add rows.
    Q_EtqOv->BeforeInsert = [](db::TDataSet&) { rtl::Abort(); };
    DS_EtqOv = std::make_unique<db::TDataSource>(Q_EtqOv.get());
}

TAbaEtiquetasOrdemVenda::~TAbaEtiquetasOrdemVenda() {
    // The grid belongs to the editor while DS_EtqOv goes with this object, so the link is cut
    // first. The pointer is null when Monta never ran.
    if (DbtvEtiquetas) DbtvEtiquetas->SetDataSource(nullptr);
}

void TAbaEtiquetasOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba) {
    editor_ = &Editor;
    auto& painel = ui::CreateControl<ui::TPanel>(Editor, "pnlEtiquetas", &Aba);
    DbtvEtiquetas = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DbtvEtiquetas", &painel);
    ui::TcxGridDBTableView& g = *DbtvEtiquetas;
    auto somenteLeitura = [&](const char* campo, const char* titulo, int largura) -> ui::TColumn& {
        ui::TColumn& c = g.AddColumn(campo, titulo, largura);
        c.ReadOnly = true;
        return c;
    };
    // Hidden because it serves as the outer group level; the production date below is the inner
    // one.
    ui::TColumn& linha = somenteLeitura("LINHA_PRODUCAO", "Linha Produção", 200);
    linha.Visible = false;
    linha.GroupIndex = 0;
    ui::TColumn& data = somenteLeitura("DATA_PRODUCAO", "Data Produção", 90);
    data.Visible = false;
    data.GroupIndex = 1;
    // The only column the user can edit. "1" and "0" match the query's initial 0 and the value
    // MarcaLinha compares with.
    ui::TColumn& marca = g.AddColumn("SELECIONADO", "...", 30);
    marca.Kind = ui::TColumnKind::ckCheck;
    marca.ValueChecked = "1";
    marca.ValueUnchecked = "0";
    // Posts each tick at once, so it doesn't wait for the user to leave the row.
    marca.Properties.OnEditValueChanged = [this](ui::TObject*) { Posta(); };
    somenteLeitura("CODIGO_PRODUTO", "Cód. Produto", 80);
    somenteLeitura("DESCRICAO_PRODUTO", "Descrição Produto", 250);
    somenteLeitura("NUMERO_CAIXA", "N° Etiqueta", 110);
    somenteLeitura("PECAS", "Peças", 60);
    somenteLeitura("PESO_LIQUIDO", "Peso Líq.", 80);
    somenteLeitura("PESO_BRUTO", "Peso Bruto", 80);
    somenteLeitura("DATA_ETIQUETA", "Data Criação", 90);
    somenteLeitura("USUARIO_CRIACAO", "Usuário Criação", 100);
    g.ShowFooter = true;
    // The quoted part is literal text: a group of 12 labels shows "Etiquetas -> 12".
    g.GroupSummaryItems = {{"ID_LOTE_ENTRADA", ui::TcxSummaryKind::skCount, "'Etiquetas -> '0"},
                           {"PECAS", ui::TcxSummaryKind::skSum, ",0"},
                           {"PESO_LIQUIDO", ui::TcxSummaryKind::skSum, ",0.000"},
                           {"PESO_BRUTO", ui::TcxSummaryKind::skSum, ",0.000"}};
    g.FooterSummaryItems = {{"PECAS", ui::TcxSummaryKind::skSum, ",0"},
                            {"PESO_LIQUIDO", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"PESO_BRUTO", ui::TcxSummaryKind::skSum, ",0.000"}};
    g.OnExit = [this](ui::TObject*) { Posta(); };
    g.SetDataSource(DS_EtqOv.get());

    auto botao = [&](const char* nome, const char* dica, std::function<void()> acao) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(Editor, nome, &painel);
        b.SetHint(dica);
        // acao is copied into the handler, as the parameter is gone once botao returns.
        b.OnClick = [acao](ui::TObject*) { acao(); };
        return &b;
    };
    b_SelecionarTodosEtqOV = botao("b_SelecionarTodosEtqOV", "Marcar todas etiquetas da Linha de Produção",
                                   [this] { MarcaLinha(1); });
    b_DesmarcarTodosEtqOv = botao("b_DesmarcarTodosEtqOv", "Desmarcar todas etiquetas da Linha de Produção",
                                  [this] { MarcaLinha(0); });
    b_InverterSelecaoEtqOV = botao("b_InverterSelecaoEtqOV", "Inverter marcação das etiquetas da Linha de Produção",
                                   [this] { MarcaLinha(-1); });
    btnTransfEtqOV = botao("btnTransfEtqOV", "Transferir", [this] { btnTransfEtqOVClick(nullptr); });
    btnTransfEtqOV->SetCaption("Transferir");
}

// Reopening loads every row with SELECIONADO 0, so ticks made before are lost, also when the same
// order is opened again. The order is kept as the origin for the transfer dialog.
void TAbaEtiquetasOrdemVenda::Abre(double Id) {
    IdOrdemVenda = Id;
    Q_EtqOv->Close();
    Q_EtqOv->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(Id));
    Q_EtqOv->Open();
}

// Does nothing unless a row is being edited, so callers needn't check the state.
void TAbaEtiquetasOrdemVenda::Posta() {
    if (Q_EtqOv->State() == db::dsEdit) Q_EtqOv->Post();
}

// Valor 1 ticks, 0 unticks and a negative value inverts: ticks 1, 0, 0 become 0, 1, 1. It covers
// the rows with the current row's production line, across all dates and products; labels without a
// line share the id 0 and so count as one line.
void TAbaEtiquetasOrdemVenda::MarcaLinha(int Valor) {
    db::TDataSet& d = *Q_EtqOv;
    if (d.IsEmpty()) return;
    Posta();
    // Read before the loop, which moves the cursor away from the user's row.
    const Variant linha = d.FieldByName("ID_LINHA_PRODUCAO").AsVariant();
    const db::TBookmark atual = d.GetBookmark();
    // Keeps the grid from following each step; every way out must enable the controls again, hence
    // the catch that rethrows.
    d.DisableControls();
    try {
        for (d.First(); !d.Eof(); d.Next()) {
            if (d.FieldByName("ID_LINHA_PRODUCAO").AsVariant().AsString() != linha.AsString()) continue;
            const bool marcado = d.FieldByName("SELECIONADO").AsString() == "1";
            d.Edit();
            d.FieldByName("SELECIONADO").SetAsInteger(Valor < 0 ? (marcado ? 0 : 1) : Valor);
            d.Post();
        }
        // Returns to the user's row while the controls are still off, so the grid doesn't show the
        // jump.
        d.GotoBookmark(atual);
    } catch (...) {
        d.EnableControls();
        throw;
    }
    d.EnableControls();
}

void TAbaEtiquetasOrdemVenda::btnTransfEtqOVClick(ui::TObject*) {
    // Completes a tick still being edited before the dialog gets this tab.
    Posta();
    auto& dialogo = ui::Create<TF_OrdemVendaExportacaoTransferenciaEtq>(*editor_, "F_OrdemVendaExportacaoTransferenciaEtq",
                                                                         *this);
    // Frees the dialog when the click ends, also when ShowModal throws. The editor owns it, so
    // without this each click would leave one more dialog there until the editor closes.
    struct Libera {
        ui::TCustomForm& dono;
        ui::TCustomForm& f;
        ~Libera() { dono.FreeComponent(f); }
    } libera{*editor_, dialogo};
    dialogo.vIdOrdemVendaOrigem = IdOrdemVenda;
    dialogo.ShowModal();
}
