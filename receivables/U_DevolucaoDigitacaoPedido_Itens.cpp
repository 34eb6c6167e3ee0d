// The item side of the return order entry: the returned products added as
// items in one step, the item grid, the item and price rules checked when an
// item is posted, and the replacement of an item by its product's components.
#include <string>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/Decimal.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/ConsultasDevolucao.h"
#include "receivables/U_DevolucaoDigitacaoPedido.h"
#include "receivables/U_DevolucaoMercadoriaAssistente.h"

namespace {

using rtl::Variant;
using devolucao::NovaQuery;
using devolucao::Consulta;
using devolucao::Existe;

// A null and an empty text both count as blank, but a zero does not: "0" is a filled value, so
// callers that also want to ignore zero test for it themselves.
bool Vazio(const Variant& v) { return v.IsNullOrEmpty() || v.AsString().empty(); }

bool Editando(const db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

// Gives -1 when the return screen is not open, so the comparison with 1 in Q_Item_PedidoBeforePost
// fails and the item follows the ordinary price path.
int TipoDevolucao() {
    return hostscreens::F_DevolucaoMercadoria ? hostscreens::F_DevolucaoMercadoria->RaruzoRadioGroup1.ItemIndex : -1;
}

// Shows the message and then raises the silent abort exception, so no code after the call runs.
// Raised from Q_Item_PedidoBeforePost it stops the post, and the row stays in edit mode with what
// the user typed.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// The callers pass a limit already cut to two decimals, so the message shows the same figure that
// the price was compared with.
std::string Menor(double preco) {
    return "Valor unitário não pode ser menor que " + rtl::FormatFloat("0.00", preco) + " !";
}

}  // namespace

// Cuts instead of rounding, by way of text: 10.999 with two places becomes "10.99" and is read
// back as 10.99. The separators are fixed here because the regional settings of the machine may
// use a comma as the decimal mark, and the text would then be misread.
double TF_DevolucaoDigitacaoPedido::TruncaValor(unsigned char Casas, double Valor) {
    rtl::TFormatSettings ponto;
    ponto.DecimalSeparator = '.';
    ponto.ThousandSeparator = ',';
    return rtl::StrToFloat(rtl::FixedDecimalTruncated(Valor, Casas), ponto);
}

// Tells whether step 5 of Q_Item_PedidoBeforePost checks prices. A blank setting or a number other
// than 1 turns the check off; the conversion to a number is inside the try as well, so a failure
// there also gives false.
bool TF_DevolucaoDigitacaoPedido::ValidaTabelaPreco() {
    try {
        const Variant v = ValorConfiguracao("UTILIZA_TABELA_PRECO");
        return !Vazio(v) && v.AsFloat() == 1;
    } catch (const std::exception&) {
        return false;  // a configuration that cannot be read enforces no price limits
    }
}

// Builds the item queries, the totals and the grid, and ties their events to this form.
// DS_Item_Pedido, Q_Peso, DBGrid1, tsProdutos and the buttons are used without being created here,
// so they must exist before the call.
void TF_DevolucaoDigitacaoPedido::CriaItens() {
    // The table stores the unit as P or U and the list shows KG or UN. A counted item is priced by
    // net weight: 10 UN of 2.5 kg at 4.00 gives 100.00, while 10 KG at 4.00 gives 40.00.
    // VALOR_TOTAL_GERAL is a window sum repeated on every row, which lets a label bound to the
    // current row show the order total. EXPEDIDO counts the item's lots; the item's own column
    // comes out as EXPEDIDO_ITEM.
    Q_Item_Pedido = NovaQuery(
        "Q_Item_Pedido",
        "SELECT /*PRG #5122*/ I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PEDIDO, I.QUANTIDADE,\n"
        "       I.VALOR_UNITARIO, I.VALOR_UNITARIO_TABELA, I.ACRESCIMO_FINANCEIRO, I.DESCONTO, I.DATA_VALIDADE,\n"
        "       I.MODO_EMBARQUE, I.PRECO_CUSTO, I.EXPEDIDO EXPEDIDO_ITEM, I.ROTULO, I.QUANTIDADE_FATURAMENTO,\n"
        "       I.UNIDADE_MEDIDA_FATURAMENTO, I.VALOR_UNITARIO_FATURAMENTO, I.PESO_MINIMO_NEGOCIADO, I.VALOR_UNITARIO_MINIMO,\n"
        "       CAST(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UN', 'P', 'KG', I.TIPO_UNIDADE_MEDIDA) AS VARCHAR2(2))\n"
        "         TIPO_UNIDADE_MEDIDA,\n"
        "       DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UNIDADE', 'QUILOS') DESC_UNIDADE,\n"
        "       P.CODIGO_PRODUTO, P.DESCRICAO NOME, P.SEQUENCIAL_LINHA, P.PESO_BRUTO, P.PESO_LIQUIDO,\n"
        "       ROUND(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(P.PESO_LIQUIDO, 0) * I.VALOR_UNITARIO\n"
        "                  ELSE I.QUANTIDADE * I.VALOR_UNITARIO END, 2) VALOR_TOTAL,\n"
        "       ROUND(SUM(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(P.PESO_LIQUIDO, 0) * I.VALOR_UNITARIO\n"
        "                      ELSE I.QUANTIDADE * I.VALOR_UNITARIO END) OVER (), 2) VALOR_TOTAL_GERAL,\n"
        "       (SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
        "           AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO) EXPEDIDO\n"
        "  FROM KORVA_VEN.ITEM_PEDIDO I JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE I.SEQUENCIAL_ITEM_PEDIDO > 0 AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
        " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
    Q_Item_Pedido->ParamByName("SEQUENCIAL_PEDIDO").SetDataType(db::ftFloat);
    // With cached updates a posted row waits in memory until AplicaItens sends it through
    // UpdQ_Item_Pedido. The query joins two tables and computes columns, so the statements that
    // write it are given by hand.
    Q_Item_Pedido->SetCachedUpdates(true);
    UpdQ_Item_Pedido = std::make_unique<db::TUpdateSQL>("UpdQ_Item_Pedido");
    // Fields left out of this statement, such as VALOR_TOTAL, change on the screen alone. The unit
    // is written as it stands in the row, so it must be back to P or U by the time the row is
    // posted. No insert statement is given, because new items are inserted by direct SQL.
    UpdQ_Item_Pedido->ModifySQL().SetText(
        "UPDATE /*PRG #5122*/ KORVA_VEN.ITEM_PEDIDO SET QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO,\n"
        "  VALOR_UNITARIO_TABELA = :VALOR_UNITARIO_TABELA, PRECO_CUSTO = :PRECO_CUSTO,\n"
        "  TIPO_UNIDADE_MEDIDA = :TIPO_UNIDADE_MEDIDA, VALOR_UNITARIO_FATURAMENTO = :VALOR_UNITARIO_FATURAMENTO,\n"
        "  UNIDADE_MEDIDA_FATURAMENTO = :UNIDADE_MEDIDA_FATURAMENTO, QUANTIDADE_FATURAMENTO = :QUANTIDADE_FATURAMENTO,\n"
        "  PESO_MINIMO_NEGOCIADO = :PESO_MINIMO_NEGOCIADO, VALOR_UNITARIO_MINIMO = :VALOR_UNITARIO_MINIMO\n"
        " WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO");
    UpdQ_Item_Pedido->DeleteSQL().SetText(
        "DELETE /*PRG #5122*/ FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO");
    Q_Item_Pedido->SetUpdateObject(UpdQ_Item_Pedido.get());
    Q_Item_Pedido->AfterOpen = [this](db::TDataSet& d) { Q_Item_PedidoAfterOpen(d); };
    Q_Item_Pedido->AfterInsert = [this](db::TDataSet& d) { Q_Item_PedidoAfterInsert(d); };
    // An abort in BeforePost keeps AfterPost from running, so a refused item is not sent to the
    // database.
    Q_Item_Pedido->BeforePost = [this](db::TDataSet& d) { Q_Item_PedidoBeforePost(d); };
    Q_Item_Pedido->AfterPost = [this](db::TDataSet& d) { Q_Item_PedidoAfterPost(d); };
    Q_Item_Pedido->AfterDelete = [this](db::TDataSet& d) { Q_Item_PedidoAfterDelete(d); };
    DS_Item_Pedido->SetDataSet(Q_Item_Pedido.get());
    DS_Peso = std::make_unique<db::TDataSource>(Q_Peso.get());
    ui::CreateControl<ui::TLabel>(*this, "lbValorTotalPedido", tsProdutos).SetCaption("Valor Total Pedido");
    dbValorTotalPedido = &ui::CreateControl<ui::TDBText>(*this, "dbValorTotalPedido", tsProdutos);
    dbValorTotalPedido->SetDataField("VALOR_TOTAL_GERAL");
    dbValorTotalPedido->SetDataSource(DS_Item_Pedido.get());
    ui::CreateControl<ui::TLabel>(*this, "lbPesoTotalPedido", tsProdutos).SetCaption("Peso Total Pedido");
    dbPesoTotalPedido = &ui::CreateControl<ui::TDBText>(*this, "dbPesoTotalPedido", tsProdutos);
    dbPesoTotalPedido->SetDataField("PESO_BRUTO");
    dbPesoTotalPedido->SetDataSource(DS_Peso.get());
    DBGrid1->SetDataSource(DS_Item_Pedido.get());
    // The order of this list fixes the column positions: EditaItem selects index 3, which is
    // QUANTIDADE. A column placed before it moves that focus. The unit is read-only for typing and
    // changes through the letters handled in DBGrid1KeyDown.
    struct Coluna {
        const char *campo, *titulo;
        bool leitura;
    } const colunas[] = {
        {"CODIGO_PRODUTO", "Produto", true},
        {"NOME", "Descrição", true},
        {"DATA_VALIDADE", "Validade", true},
        {"QUANTIDADE", "Quantidade", false},
        {"TIPO_UNIDADE_MEDIDA", "Und", true},
        {"VALOR_UNITARIO", "Unitário", false},
        {"VALOR_TOTAL", "Total", true},
        {"UNIDADE_MEDIDA_FATURAMENTO", "Unidade Faturamento", false},
        {"QUANTIDADE_FATURAMENTO", "Quantidade Faturamento", false},
        {"VALOR_UNITARIO_FATURAMENTO", "Vr. Unitário Faturamento", false},
    };
    for (const Coluna& c : colunas) DBGrid1->AddColumn(c.campo, c.titulo).ReadOnly = c.leitura;
    DBGrid1->OnColEnter = [this](ui::TObject*) { DBGrid1ColEnter(); };
    DBGrid1->OnColExit = [this](ui::TObject*) { DBGrid1ColExit(); };
    DBGrid1->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) { DBGrid1KeyDown(key); };
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { AlternaOrdemGrid(*DBGrid1, c); };
    b_adiciona->OnClick = [this](ui::TObject*) { b_adicionaClick(); };
    b_Composicao->OnClick = [this](ui::TObject*) { b_ComposicaoClick(); };
    SpeedButton4->OnClick = [this](ui::TObject*) { SpeedButton4Click(); };
    Q_TipoComissao = NovaQuery("Q_TipoComissao",
                               "SELECT /*PRG #5122*/ T.COMPOSICAO FROM KORVA_FIN.TIPO_COMISSAO T\n"
                               "  JOIN KORVA_FIN.REPRESENTANTE R ON R.ID_TIPO_COMISSAO = T.ID_TIPO_COMISSAO\n"
                               " WHERE R.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE");
    Q_Composicao = NovaQuery("Q_Composicao",
                             "SELECT /*PRG #5122*/ SEQUENCIAL_PRODUTO_FILHO, QUANTIDADE FROM KORVA_VEN.COMPOSICAO\n"
                             " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO");
    // The parameters are filled in step 5 of Q_Item_PedidoBeforePost. The function may return no
    // row for a product, and that step reads its prices as zero in that case.
    Q_PPL_TABELA_PRECO = NovaQuery(
        "Q_PPL_TABELA_PRECO",
        "SELECT /*PRG #5122*/ * FROM TABLE(KORVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(:SEQ_TABELA_PRECO, :SEQ_PRODUTO,\n"
        "  :CODIGO_EMPRESA, :CODIGO_CLIENTE, :SEQ_CONDICAO_PAGAMENTO, :DATA, :SEQUENCIAL_LINHA, :SEQUENCIAL_REGIAO_VENDA,\n"
        "  :CODIGO_REPRESENTANTE, :SEQ_ESPECIE_COBRANCA, :ID_SECAO_COMERCIAL, :PESO))");
}

// Reads the items and the order weight again so that the totals match the database, then goes back
// to the given item; 0 asks for no particular row. Saving a pending edit runs the whole post
// sequence, and Q_Item_PedidoAfterPost calls this method again from inside; by then the row is no
// longer modified, so the nesting ends. A refused post leaves before the list is closed.
void TF_DevolucaoDigitacaoPedido::ReabreItens(double Item) {
    const Variant pedido = Variant(PedidoAtual());
    // an item still being edited (a price typed, the row not left) is saved
    // before the list is read again, as walking the list would save it
    if (Q_Item_Pedido->Active() && Q_Item_Pedido->Modified()) Q_Item_Pedido->CheckBrowseMode();
    Q_Item_Pedido->Close();
    Q_Item_Pedido->ParamByName("SEQUENCIAL_PEDIDO").SetValue(pedido);
    Q_Item_Pedido->Open();
    // The weight label reads a query of its own, so it would keep the old weight if the item list
    // alone were reopened.
    Q_Peso->Close();
    Q_Peso->ParamByName("SEQUENCIAL_PEDIDO").SetValue(pedido);
    Q_Peso->Open();
    if (Item != 0) Q_Item_Pedido->Locate("SEQUENCIAL_ITEM_PEDIDO", Variant(Item));
}

// The current item in edit mode with the focus on "Quantidade"; an empty list
// has no item to edit (the insert this starts is cancelled at once).
void TF_DevolucaoDigitacaoPedido::EditaItem() {
    // On an empty list the abort raised in Q_Item_PedidoAfterInsert leaves this method here, and
    // the caller too, which is why callers test for an empty list first.
    Q_Item_Pedido->Edit();
    // Index 3 is the fourth column added in CriaItens, QUANTIDADE.
    DBGrid1->SetSelectedIndex(3);
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

// Sends the cached changes to the database and then clears them from the cache, so that the next
// call does not send them again. It is called after each post and each delete, so changes do not
// pile up until the form closes.
void TF_DevolucaoDigitacaoPedido::AplicaItens() {
    Q_Item_Pedido->ApplyUpdates();
    Q_Item_Pedido->CommitUpdates();
}

// Runs at every opening, once the fields can be reached by name. The formats affect the display
// and not the stored values, so a price with more decimals keeps them.
void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterOpen(db::TDataSet& d) {
    for (const char* c : {"VALOR_TOTAL", "DESCONTO"}) d.FieldByName(c).SetDisplayFormat("#,###,###,##0.00");
    for (const char* c : {"VALOR_UNITARIO", "VALOR_TOTAL_GERAL", "PRECO_CUSTO", "QUANTIDADE", "VALOR_UNITARIO_FATURAMENTO",
                          "QUANTIDADE_FATURAMENTO"})
        d.FieldByName(c).SetDisplayFormat("###,##0.00");
}

// Items come only from the returned products and from compositions.
void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterInsert(db::TDataSet& d) {
    // Cancel drops the row the grid has just started and the abort stops whatever began it without
    // a message. The inserts in b_adicionaClick and b_ComposicaoClick go straight to the table and
    // do not raise this event.
    d.Cancel();
    rtl::Abort();
}

void TF_DevolucaoDigitacaoPedido::DBGrid1ColEnter() {
    // The row goes into edit mode as soon as a column is entered, which DBGrid1KeyDown relies on.
    // The empty test is needed because editing an empty list starts an insert, and that is
    // aborted.
    if (Q_Item_Pedido->Active() && !Q_Item_Pedido->IsEmpty() && !Editando(*Q_Item_Pedido)) Q_Item_Pedido->Edit();
}

void TF_DevolucaoDigitacaoPedido::DBGrid1ColExit() {
    if (!Q_Item_Pedido->Active() || Q_Item_Pedido->IsEmpty()) return;
    // A field can be set only while the row is being edited, and the row may have gone back to
    // browsing since the column was entered.
    if (!Editando(*Q_Item_Pedido)) Q_Item_Pedido->Edit();
    const std::string coluna = DBGrid1->SelectedIndex() >= 0 ? DBGrid1->Columns(DBGrid1->SelectedIndex()).FieldName : "";
    if (coluna != "QUANTIDADE" && coluna != "VALOR_UNITARIO") return;
    db::TDataSet& i = *Q_Item_Pedido;
    const double quantidade = i.FieldByName("QUANTIDADE").AsFloat();
    const double unitario = i.FieldByName("VALOR_UNITARIO").AsFloat();
    // a counted item is priced by the product's net weight, as the list computes it
    const double peso = i.FieldByName("TIPO_UNIDADE_MEDIDA").AsString() == "UN" ? i.FieldByName("PESO_LIQUIDO").AsFloat() : 1;
    // This gives the user a total before the row is posted. It is cut, while the query rounds: 1.5
    // KG at 3.33 is 4.995, shown as 4.99 here and as 5.00 once the list is read again.
    i.FieldByName("VALOR_TOTAL").SetValue(Variant(TruncaValor(2, quantidade * peso * unitario)));
}

void TF_DevolucaoDigitacaoPedido::DBGrid1KeyDown(ui::Word& Key) {
    // A negative index means that no column is selected, and asking the grid for that column must
    // be avoided.
    if (DBGrid1->SelectedIndex() < 0 || DBGrid1->Columns(DBGrid1->SelectedIndex()).FieldName != "TIPO_UNIDADE_MEDIDA") return;
    if (!Editando(*Q_Item_Pedido)) return;
    // For letter keys the key code equals the capital letter, so one character is enough to
    // compare. K, G and P choose KG; N and U choose UN; other keys leave the unit as it is.
    const char k = static_cast<char>(rtl::UpperCase(std::string(1, static_cast<char>(Key)))[0]);
    if (k == 'G' || k == 'K' || k == 'P') Q_Item_Pedido->FieldByName("TIPO_UNIDADE_MEDIDA").SetAsString("KG");
    else if (k == 'N' || k == 'U') Q_Item_Pedido->FieldByName("TIPO_UNIDADE_MEDIDA").SetAsString("UN");
    ui::Application().ProcessMessages();
}

// Checks and completes an item before it enters the cache. The order of the steps matters: the
// unit code is settled before the weight is worked out, the refusals come before the prices are
// filled in, and the last steps may replace the table price that step 5 has set. A refusal leaves
// through Recusa; steps 6 and 7 can return early with the item accepted.
void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoBeforePost(db::TDataSet& i) {
    db::TQuery& p = Pedido();
    // 1
    const std::string unidade = i.FieldByName("TIPO_UNIDADE_MEDIDA").AsString();
    // The list shows KG and UN but the table holds P and U. Step 5 compares with "P", so the
    // change must come first. A unit that is already P or U passes unchanged.
    if (unidade == "KG") i.FieldByName("TIPO_UNIDADE_MEDIDA").SetAsString("P");
    else if (unidade == "UN") i.FieldByName("TIPO_UNIDADE_MEDIDA").SetAsString("U");
    // 2: a limit not set limits nothing
    auto itens = NovaQuery("Q_ContaItens",
                           "SELECT COUNT(*) /*PRG#4189*/ N FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :p");
    // The count comes from the table, where the item being edited is already stored. Reaching the
    // limit is accepted: with a limit of 20, an order of 20 items passes and one of 21 is refused.
    itens->ParamByName("p").SetValue(i.FieldByName("SEQUENCIAL_PEDIDO").Value());
    itens->Open();
    if (LimiteItensPedido > 0 && itens->FieldByName("N").AsInteger() > LimiteItensPedido)
        Recusa("Quantidade de itens maior que a quantidade permitida.", ui::TMsgDlgType::mtWarning);
    // 3
    {
        // The product must have a row in the price table of the order. This holds even when
        // ValidaTabelaPreco is false and no price limit is checked.
        auto q = NovaQuery("Q_ItemPreco", "SELECT 1 /*PRG #5122*/ FROM KORVA_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :t\n"
                                          "   AND SEQUENCIAL_PRODUTO = :p");
        q->ParamByName("t").SetValue(p.FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
        q->ParamByName("p").SetValue(i.FieldByName("SEQUENCIAL_PRODUTO").Value());
        q->Open();
        if (q->IsEmpty()) Recusa("Este produto não pertence à esta tabela! ", ui::TMsgDlgType::mtError);
    }
    // 4
    const Variant tabelaMantida = i.FieldByName("VALOR_UNITARIO_TABELA").Value();
    // Stays zero when step 5 is skipped or finds no price. The table price was copied just above
    // because step 5 overwrites the field and step 6 may need the former value.
    double minimo = 0;
    // 5
    if (ValidaTabelaPreco()) {
        Variant condicao = p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value();
        const std::string tipo =
            BuscaValorCampo("KORVA_VEN.TABELA_PRECO", "TIPO_PRECO", "SEQUENCIAL_TABELA_PRECO", "",
                            p.FieldByName("SEQUENCIAL_TABELA_PRECO").Value())
                .AsString();
        const Variant vista = ValorConfiguracao("condicao_pagamento_vista");
        // For the table types CA and CO the limits are looked up with the configured payment
        // condition instead of the order's own. A blank or zero setting leaves the order's
        // condition in place.
        if ((tipo == "CA" || tipo == "CO") && !Vazio(vista) && vista.AsFloat() != 0) condicao = vista;
        const double quantidade = i.FieldByName("QUANTIDADE").AsFloat();
        // The price function is given a weight. For P the quantity is that weight already;
        // otherwise it is multiplied by the gross weight, so 10 units of 2.6 kg give 26. The item
        // total uses the net weight instead.
        const double peso = i.FieldByName("TIPO_UNIDADE_MEDIDA").AsString() == "P"
                                ? quantidade
                                : quantidade * i.FieldByName("PESO_BRUTO").AsFloat();
        db::TQuery& t = *Q_PPL_TABELA_PRECO;
        t.Close();
        t.ParamByName("SEQ_TABELA_PRECO").SetValue(p.FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
        t.ParamByName("SEQ_PRODUTO").SetValue(i.FieldByName("SEQUENCIAL_PRODUTO").Value());
        t.ParamByName("CODIGO_EMPRESA").SetValue(p.FieldByName("CODIGO_EMPRESA").Value());
        t.ParamByName("CODIGO_CLIENTE").SetValue(p.FieldByName("CODIGO_CLIENTE").Value());
        t.ParamByName("SEQ_CONDICAO_PAGAMENTO").SetValue(condicao);
        t.ParamByName("DATA").SetValue(p.FieldByName("DATA_EMISSAO").Value());
        t.ParamByName("SEQUENCIAL_LINHA").SetValue(Variant(sequencial_linha));
        t.ParamByName("SEQUENCIAL_REGIAO_VENDA").SetValue(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value());
        t.ParamByName("CODIGO_REPRESENTANTE").SetValue(p.FieldByName("CODIGO_REPRESENTANTE").Value());
        t.ParamByName("SEQ_ESPECIE_COBRANCA").SetValue(p.FieldByName("ID_ESPECIE_COBRANCA").Value());
        t.ParamByName("ID_SECAO_COMERCIAL").SetValue(p.FieldByName("ID_SECAO_COMERCIAL").Value());
        t.ParamByName("PESO").SetValue(Variant(peso));
        t.Open();
        // Without a row each price reads as zero. TABELA_PRECO_BASE is then zero too, the plain
        // minimum of zero applies, and no price of zero or more is refused.
        auto campo = [&](const char* c) { return t.IsEmpty() ? 0.0 : t.FieldByName(c).AsFloat(); };
        minimo = campo("PRECO_MINIMO");
        // every price is compared cut to two decimals
        const double u = TruncaValor(2, i.FieldByName("VALOR_UNITARIO").AsFloat());
        // Because both sides are cut, a price of 9.999 counts as 9.99 and fails a limit of 10.00,
        // while a limit of 10.009 counts as 10.00 and lets a price of 10.00 through.
        const double base = TruncaValor(2, campo("PRECO_BASE"));
        const double liberado = TruncaValor(2, campo("PRECO_LIBERADO"));
        const double promocao = TruncaValor(2, campo("PRECO_PROMOCAO"));
        // A base table makes the base, released and promotional prices the limits in place of
        // PRECO_MINIMO. A value other than zero also proves that a row was found, so the fields
        // can be read directly inside this branch.
        if (campo("TABELA_PRECO_BASE") != 0) {
            if (t.FieldByName("SEQUENCIAL_PRODUTO_BASE").IsNull())
                Recusa("O Produto " + i.FieldByName("CODIGO_PRODUTO").AsString() + " não está informado na Tabela Base " +
                           t.FieldByName("NUMERO_TABELA_BASE").AsString() + " .Verifique!",
                       ui::TMsgDlgType::mtWarning);
            // A price at or above the base passes at once. Below it, a released price is the floor
            // if there is one, then a promotional price, and failing both the base itself. With
            // base 10.00 and released 9.00, a price of 9.50 passes and 8.90 is refused. With
            // nothing released and a promotion of 8.50, a price of 8.70 passes. A promotion is not
            // looked at when a released price exists.
            if (base > u) {
                if (liberado > 0) {
                    if (liberado > u) Recusa(Menor(liberado), ui::TMsgDlgType::mtError);
                } else if (promocao <= 0) {
                    Recusa(Menor(base), ui::TMsgDlgType::mtError);
                } else if (promocao > u) {
                    Recusa(Menor(promocao), ui::TMsgDlgType::mtError);
                }
            }
        } else if (TruncaValor(2, minimo) > u) {
            Recusa(Menor(TruncaValor(2, minimo)), ui::TMsgDlgType::mtError);
        }
        // The minimum is stored as it came, not cut. This table price is provisional, as steps 6
        // and 7 can still replace it.
        i.FieldByName("VALOR_UNITARIO_TABELA").SetValue(Variant(minimo));
        i.FieldByName("PESO_MINIMO_NEGOCIADO").SetValue(t.IsEmpty() ? Variant::Null()
                                                                    : t.FieldByName("PESO_MINIMO_NEGOCIADO").Value());
        i.FieldByName("VALOR_UNITARIO_MINIMO").SetValue(Variant(minimo));
    }
    // 6: a re-invoiced item keeps the returned item's table price
    if (TipoDevolucao() == 1) {
        // Undoes only the table price of step 5; the minimum price and the negotiated weight set
        // there remain. With 12.00 kept and a minimum of 11.00, the item is stored with table
        // price 12.00 and minimum 11.00. The return also keeps the commission rule of step 7 away
        // from these items.
        i.FieldByName("VALOR_UNITARIO_TABELA").SetValue(tabelaMantida);
        return;
    }
    // 7
    Q_TipoComissao->Close();
    Q_TipoComissao->ParamByName("CODIGO_REPRESENTANTE").SetValue(p.FieldByName("CODIGO_REPRESENTANTE").Value());
    Q_TipoComissao->Open();
    // Unless the representative's commission type has COMPOSICAO "O", the table price stays as the
    // steps above left it.
    if (Q_TipoComissao->IsEmpty() || Q_TipoComissao->FieldByName("COMPOSICAO").AsString() != "O") return;
    // With "T" the database function gives the table price, and it receives the order's own
    // payment condition, not the one that step 5 may have put in its place.
    if (ValorConfiguracao("valor_unitario_tabela_preco").AsString() == "T") {
        auto q = NovaQuery("Q_ValorTabela",
                           "SELECT /*PRG #5122*/ KORVA_VEN.PKG_TABELA_PRECO.valor_unitario_tabela(:SEQUENCIAL_TABELA_PRECO,\n"
                           "  :SEQUENCIAL_PRODUTO, :SEQUENCIAL_LINHA, :SEQUENCIAL_CONDICAO_PAGAMENTO, :CODIGO_CLIENTE,\n"
                           "  :SEQUENCIAL_REGIAO_VENDA) valor_tabela FROM DUAL");
        q->ParamByName("SEQUENCIAL_TABELA_PRECO").SetValue(p.FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
        q->ParamByName("SEQUENCIAL_PRODUTO").SetValue(i.FieldByName("SEQUENCIAL_PRODUTO").Value());
        q->ParamByName("SEQUENCIAL_LINHA").SetValue(Variant(sequencial_linha));
        q->ParamByName("SEQUENCIAL_CONDICAO_PAGAMENTO").SetValue(p.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value());
        q->ParamByName("CODIGO_CLIENTE").SetValue(p.FieldByName("CODIGO_CLIENTE").Value());
        q->ParamByName("SEQUENCIAL_REGIAO_VENDA").SetValue(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value());
        q->Open();
        // A select from DUAL gives one row, so no test for an empty result is needed; a null from
        // the function is stored as null.
        i.FieldByName("VALOR_UNITARIO_TABELA").SetValue(q->FieldByName("valor_tabela").Value());
    } else {
        i.FieldByName("VALOR_UNITARIO_TABELA").SetValue(Variant(minimo));
    }
}

void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterPost(db::TDataSet& i) {
    // The number is read before the list is closed, since it is the way back to the same row. The
    // item is then written, the list reread for fresh totals, and the row put in edit mode again.
    const double item = i.FieldByName("SEQUENCIAL_ITEM_PEDIDO").AsFloat();
    AplicaItens();
    ReabreItens(item);
    EditaItem();
}

void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterDelete(db::TDataSet&) {
    AplicaItens();
    // With an item gone, adding makes sense again: b_adicionaClick skips products still in the
    // order, so it can bring the deleted one back.
    b_adiciona->SetEnabled(true);
}

void TF_DevolucaoDigitacaoPedido::SpeedButton4Click() {
    if (!Q_Item_Pedido->Active() || Q_Item_Pedido->IsEmpty()) return;
    // Typed values are dropped first, so an item about to be deleted does not have to pass the
    // posting checks.
    if (Editando(*Q_Item_Pedido)) Q_Item_Pedido->Cancel();
    Q_Item_Pedido->Delete();
}

// Stores the order header, copies the returned products that the order does not have yet, and
// opens the first item for editing. Running it again adds just the products still absent. The rows
// are inserted directly, so the rules of Q_Item_PedidoBeforePost apply to an item when it is later
// posted, not here.
void TF_DevolucaoDigitacaoPedido::b_adicionaClick() {
    if (!b_adiciona->Enabled() || !b_adiciona->Visible()) return;
    db::TQuery& p = Pedido();
    hostscreens::TF_DevolucaoMercadoria* d = hostscreens::F_DevolucaoMercadoria;
    // 1: the header is stored (after its checks) and linked to the return
    if (Editando(p)) {
        // The header must be in the database before the link and the items that carry its number.
        // If its checks refuse the post, nothing is added.
        p.Post();
        p.ApplyUpdates();
        p.CommitUpdates();
        // one link per return and order, however often items are added; none without a return
        if (d) {
            auto q = NovaQuery("Q_Refaturado",
                               "INSERT /*PRG #5122*/ INTO KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO (ID_DEVOLUCAO_PEDIDO_REFATURADO,\n"
                               "  ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO)\n"
                               "SELECT KORVA_VEN.SQ_DEVOLUCAO_PEDIDO_REFATURADO.NEXTVAL, :id_devolucao_pedido, :sequencial_pedido\n"
                               "  FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO R\n"
                               "   WHERE R.ID_DEVOLUCAO_PEDIDO = :id_devolucao_pedido AND R.SEQUENCIAL_PEDIDO = :sequencial_pedido)");
            q->ParamByName("id_devolucao_pedido").SetValue(Variant(d->id_devolucao));
            q->ParamByName("sequencial_pedido").SetValue(Variant(PedidoAtual()));
            q->ExecSQL();
        }
        // The header goes back to edit mode so that the user can go on changing it, and a later
        // click stores it again.
        p.Edit();
    }
    // 2
    if (d) {
        db::TDataSet& w = d->Q_WorkItemPedido;
        const bool refaturamento = d->RaruzoRadioGroup1.ItemIndex == 1;
        // This walks the return screen's own dataset and leaves it at the end. b_ComposicaoClick
        // later takes the unit from the row where that dataset stands.
        for (w.First(); !w.Eof(); w.Next()) {
            const Variant produto = w.FieldByName("SEQUENCIAL_PRODUTO").Value();
            const Variant dia = BuscaValorCampo("KORVA_VEN.PRODUTO", "PERMITE_CARREGAR_PRODUCAO_DIA", "SEQUENCIAL_PRODUTO", "",
                                                produto);
            auto existe = NovaQuery("Q_ItemExiste",
                                    "SELECT 1 /*PRG #5122*/ FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido\n"
                                    "   AND SEQUENCIAL_PRODUTO = :produto");
            existe->ParamByName("pedido").SetValue(Variant(PedidoAtual()));
            existe->ParamByName("produto").SetValue(produto);
            existe->Open();
            // A product is held once per order. Each insert is done before the next row is
            // checked, so a product repeated in the returned list is skipped the second time.
            if (!existe->IsEmpty()) continue;
            const std::string tipo = w.FieldByName("TIPO_UNIDADE_MEDIDA").AsString();
            auto q = NovaQuery(
                "Q_InsereItem",
                "INSERT /*PRG #5122*/ INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,\n"
                "  QUANTIDADE, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA, EXPEDIDO,\n"
                "  UNIDADE_MEDIDA_FATURAMENTO, VALOR_UNITARIO_FATURAMENTO, QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_TABELA)\n"
                "VALUES (:item, :pedido, :produto, :quantidade, :unitario, :tipo, 'B', :dia, 1, :unidade_faturamento,\n"
                "  :unitario_faturamento, :quantidade_faturamento, :unitario_tabela)");
            q->ParamByName("item").SetValue(Variant(ProximoSequencial("KORVA_VEN.SQ_ITEM_PEDIDO")));
            q->ParamByName("pedido").SetValue(Variant(PedidoAtual()));
            q->ParamByName("produto").SetValue(produto);
            // The unit here is the stored code and not the KG or UN of the list. A counted product
            // takes the number of boxes as its quantity, the others take the returned quantity.
            q->ParamByName("quantidade")
                .SetValue(tipo == "U" ? w.FieldByName("QUANTIDADE_CAIXAS").Value() : w.FieldByName("QUANTIDADE").Value());
            // Without an invoicing unit the item starts at price zero, and a price limit in force
            // will then be checked when the item is posted.
            q->ParamByName("unitario")
                .SetValue(Vazio(w.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").Value()) ? Variant(0)
                                                                                     : w.FieldByName("VALOR_UNITARIO").Value());
            q->ParamByName("tipo").SetValue(Variant(tipo));
            q->ParamByName("dia").SetValue(Vazio(dia) ? Variant(0) : Variant(dia.AsInt64()));
            q->ParamByName("unidade_faturamento").SetValue(w.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").Value());
            q->ParamByName("unitario_faturamento").SetValue(w.FieldByName("VALOR_UNITARIO_FATURAMENTO").Value());
            q->ParamByName("quantidade_faturamento").SetValue(w.FieldByName("QUANTIDADE_FATURAMENTO").Value());
            // The type is declared first because the value can be null, and a null by itself does
            // not tell the database which type to bind.
            q->ParamByName("unitario_tabela").SetDataType(db::ftFloat);
            // The returned item's table price is carried over for a re-invoicing alone, and step 6
            // of Q_Item_PedidoBeforePost then keeps it. In the other cases it starts as null.
            q->ParamByName("unitario_tabela")
                .SetValue(refaturamento ? w.FieldByName("VALOR_UNITARIO_TABELA").Value() : Variant::Null());
            q->ExecSQL();
        }
    }
    // 3: without items the edit starts an insert that is cancelled, and the click ends there
    ReabreItens(0);
    Q_Item_Pedido->First();
    if (Q_Item_Pedido->IsEmpty()) return;
    EditaItem();
    // Adding stays disabled until an item is deleted, when Q_Item_PedidoAfterDelete enables it
    // again.
    b_adiciona->SetEnabled(false);
    b_Composicao->SetEnabled(true);
}

// Replaces the current item by the components of its product. What depends on that item, its
// composition and its unit, is read before the delete, and a product without composition is
// refused while the item is still in place.
void TF_DevolucaoDigitacaoPedido::b_ComposicaoClick() {
    if (!Q_Item_Pedido->Active() || Q_Item_Pedido->IsEmpty() || Q_Item_Pedido->State() == db::dsInsert) return;
    db::TQuery& p = Pedido();
    if (Editando(p)) {
        p.Post();
        p.ApplyUpdates();
        p.CommitUpdates();
        p.Edit();
    }
    Q_Composicao->Close();
    Q_Composicao->ParamByName("SEQUENCIAL_PRODUTO").SetValue(Q_Item_Pedido->FieldByName("SEQUENCIAL_PRODUTO").Value());
    Q_Composicao->Open();
    if (Q_Composicao->IsEmpty()) Recusa("Este produto não possui composição!", ui::TMsgDlgType::mtInformation);
    // the components take the unit of the return's current product, quantities typed by the user
    hostscreens::TF_DevolucaoMercadoria* d = hostscreens::F_DevolucaoMercadoria;
    const Variant tipo = d && !d->Q_WorkItemPedido.IsEmpty() ? d->Q_WorkItemPedido.FieldByName("TIPO_UNIDADE_MEDIDA").Value()
                                                               : Q_Item_Pedido->FieldByName("TIPO_UNIDADE_MEDIDA").Value();
    if (Editando(*Q_Item_Pedido)) Q_Item_Pedido->Cancel();
    // Q_Item_PedidoAfterDelete writes the deletion at once, before the first component is
    // inserted.
    Q_Item_Pedido->Delete();
    for (Q_Composicao->First(); !Q_Composicao->Eof(); Q_Composicao->Next()) {
        const Variant filho = Q_Composicao->FieldByName("SEQUENCIAL_PRODUTO_FILHO").Value();
        const Variant dia = BuscaValorCampo("KORVA_VEN.PRODUTO", "PERMITE_CARREGAR_PRODUCAO_DIA", "SEQUENCIAL_PRODUTO", "", filho);
        // Quantity and price start at zero and are filled in by the user. Unlike b_adicionaClick,
        // this does not look for the component among the items already in the order.
        auto q = NovaQuery("Q_InsereComponente",
                           "INSERT /*PRG #5122*/ INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO,\n"
                           "  SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE,\n"
                           "  PERMITE_CARREGAR_PRODUCAO_DIA)\n"
                           "VALUES (KORVA_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :pedido, :produto, 0, 0, :tipo, 'B', :dia)");
        q->ParamByName("pedido").SetValue(Variant(PedidoAtual()));
        q->ParamByName("produto").SetValue(filho);
        // The unit may come from the item list as KG or UN, or from the return as a stored code;
        // both forms end as the code the table holds.
        q->ParamByName("tipo").SetValue(Variant(tipo.AsString() == "UN" ? "U" : tipo.AsString() == "KG" ? "P" : tipo.AsString()));
        q->ParamByName("dia").SetValue(Vazio(dia) ? Variant(0) : Variant(dia.AsInt64()));
        q->ExecSQL();
    }
    // The components were inserted behind the dataset's back, so they appear only after the list
    // is read again.
    ReabreItens(0);
    if (!Q_Item_Pedido->IsEmpty()) EditaItem();
}
