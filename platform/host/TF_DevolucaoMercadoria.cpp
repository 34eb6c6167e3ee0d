/*
 * Holds the working state of a goods return and the SQL that feeds it. The constructor builds an
 * in-memory table for the returned products and gives four queries their connection and text
 * without opening them. AbrePedido must run first: it stores the order number and opens the
 * parameter and agent queries for that order. AdicionaProduto then looks products up by that
 * stored number, appends them to the table and recomputes the totals carried on the rows. Two
 * smaller screens get only one-column in-memory tables, and the three global instance pointers
 * start out null.
 */
#include "platform/host/TF_DevolucaoMercadoria.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace hostscreens {

TF_DevolucaoMercadoria* F_DevolucaoMercadoria = nullptr;
TF_AprovacaoTituloPagar* F_AprovacaoTituloPagar = nullptr;
TF_Historico_Cliente_Detalhe* F_Historico_Cliente_Detalhe = nullptr;

namespace {

// Defines the columns and then creates the set, in that order because the set is built from the
// definitions. String columns get size 10 and other types size 0, so a text column for longer
// values needs a size of its own.
void Campos(db::TClientDataSet& d, std::initializer_list<std::pair<const char*, db::TFieldType>> campos) {
    for (const auto& [nome, tipo] : campos) d.AddField(nome, tipo, tipo == db::ftString ? 10 : 0);
    d.CreateDataSet();
}

}  // namespace

TF_DevolucaoMercadoria::TF_DevolucaoMercadoria() {
    Campos(Q_WorkItemPedido, {{"SEQUENCIAL_PRODUTO", db::ftFloat},
                              {"TIPO_UNIDADE_MEDIDA", db::ftString},
                              {"QUANTIDADE", db::ftFloat},
                              {"QUANTIDADE_CAIXAS", db::ftFloat},
                              {"DESCONTO", db::ftFloat},
                              {"VALOR_UNITARIO", db::ftFloat},
                              {"VALOR_UNITARIO_TABELA", db::ftFloat},
                              {"UNIDADE_MEDIDA_FATURAMENTO", db::ftString},
                              {"QUANTIDADE_FATURAMENTO", db::ftFloat},
                              {"VALOR_UNITARIO_FATURAMENTO", db::ftFloat},
                              {"TOTAL_DESCONTO_2", db::ftFloat},
                              {"TOTAL_VALOR_ICMS_ST", db::ftFloat},
                              {"TOTAL_GERAL", db::ftFloat},
                              {"TOTAL_DESCONTO", db::ftFloat},
                              {"DESCONTO_SOBREPRECO", db::ftFloat}});
    for (db::TQuery* q : {&Q_Parametros, &Q_Representante, &Q_InstrucaoTitulo, &Q_Titulo_Aberto})
        q->SetDatabaseName("Data_Base");
    Q_Parametros.SQL().SetText(
        "SELECT CODIGO_INSTRUCAO_PARCIAL, CODIGO_INSTRUCAO_INTEGRAL, CODIGO_BONIFICACAO, CLASSIFICACAO_SEM_ENVIO,\n"
        "       DEVOLUCAO_OUTRA_VENDA_S_ENVIO\n"
        "  FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // Both joins are inner, so an agent without a matching commission type yields no row rather
    // than a null COMPOSICAO.
    Q_Representante.SQL().SetText(
        "SELECT TC.COMPOSICAO FROM KORVA_FIN.REPRESENTANTE R\n"
        "  JOIN KORVA_FIN.TIPO_COMISSAO TC ON TC.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO\n"
        " WHERE R.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE");
    // DISTINCT keeps a title from repeating when several relationship rows tie it to the same
    // order, and the left join keeps titles that have no matching ESPECIE_TITULO row. The quoted
    // aliases are the column names readers must use, accents and spaces included.
    Q_InstrucaoTitulo.SQL().SetText(
        "SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER \"Chave\", T.NUMERO_TITULO \"Numero\",\n"
        "       T.CODIGO_EMPRESA \"Codigo Empresa\", ET.CODIGO_ESPECIE \"Especie\",\n"
        "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO_RECEBER(T.SEQUENCIAL_TITULO_RECEBER), 1, 40) \"Favorecido\",\n"
        "       T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\", T.CODIGO_CLIENTE \"Codigo Cliente\",\n"
        "       T.DATA_EMISSAO \"Data Emissão\", T.ORIGEM \"Origem\", T.CODIGO_BANCO \"Codigo Banco\", T.ABATIMENTO,\n"
        "       T.NUMERO_TITULO_BANCO, T.SEQUENCIAL_BORDERO \"Borderô\",\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        " WHERE R.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND T.DATA_BAIXA IS NULL");
    // the receipt screen's open titles, every local company when LOCAL is 0
    Q_Titulo_Aberto.SQL().SetText(
        "SELECT V.*, KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MULTA,\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MORA,\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_ATUALIZADO\n"
        "  FROM KORVA_FIN.V_TITULO_RECEBER_ABERTO V\n"
        " WHERE (V.CODIGO_EMPRESA = :EMPRESA OR :EMPRESA = 0)\n"
        "   AND (V.CODIGO_EMPRESA_LOCAL = :LOCAL OR :LOCAL = 0)\n"
        "   AND KORVA.PERMISSAO_EMPRESA(V.CODIGO_EMPRESA) = 1\n");
}

void TF_DevolucaoMercadoria::B_RetiraItemClick() {
    // With no current row there is nothing to delete, so a click on an empty table does nothing.
    if (!Q_WorkItemPedido.IsEmpty()) Q_WorkItemPedido.Delete();
}

namespace {

// A one-off read on the host's connection, closed when it goes.
struct Leitura {
    db::TQuery q{"Q_Leitura"};
    Leitura(const std::string& sql, std::initializer_list<std::pair<const char*, rtl::Variant>> params) {
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(sql);
        // Parameters are bound after the text is set, since the names come from the SQL, and
        // before Open, which runs with the bound values.
        for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
        q.Open();
    }
    // Gives 0 both for no row and for a null column, so callers that must tell a missing row apart
    // test IsEmpty themselves. The empty test comes first so that no field is read without a row.
    double Numero(const char* campo) { return q.IsEmpty() || q.FieldByName(campo).IsNull() ? 0 : q.FieldByName(campo).AsFloat(); }
};

}  // namespace

void TF_DevolucaoMercadoria::AbrePedido(double SequencialPedido) {
    Leitura pedido("SELECT P.CODIGO_EMPRESA, P.CODIGO_CLIENTE, P.CODIGO_REPRESENTANTE,\n"
                   "       (SELECT MIN(N.SEQUENCIAL_NOTA_SAIDA) FROM KORVA_MAT.NOTA_SAIDA N\n"
                   "         WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) NOTA,\n"
                   "       (SELECT COUNT(*) FROM KORVA_VEN.ITEM_DISTRIBUICAO_PEDIDO D\n"
                   "         WHERE D.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) AGRUPADO\n"
                   "  FROM KORVA_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :pedido",
                   {{"pedido", rtl::Variant(SequencialPedido)}});
    // Thrown before any member is assigned, so an unknown order number leaves the previously
    // opened order in place.
    if (pedido.q.IsEmpty()) throw rtl::Exception("Pedido " + rtl::FormatFloat("0", SequencialPedido) + " não encontrado.");
    pedido_devolvido = SequencialPedido;
    // MIN picks the lowest invoice sequence when the order has several; an order without an
    // invoice gives null, stored here as 0.
    nota_devolvida = pedido.Numero("NOTA");
    // Reduces the row count to a flag: 3 distribution rows give 1, none gives 0.
    pedido_agrupado = pedido.Numero("AGRUPADO") > 0 ? 1 : 0;
    cliente_devolucao = pedido.Numero("CODIGO_CLIENTE");
    DBLookupComboBox1.KeyValue = pedido.q.FieldByName("CODIGO_EMPRESA").Value();
    // Closed before the parameter changes, because an open query would keep the previous company's
    // rows. The company comes from KeyValue, so that must be assigned first.
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(DBLookupComboBox1.KeyValue);
    Q_Parametros.Open();
    Q_Representante.Close();
    Q_Representante.ParamByName("CODIGO_REPRESENTANTE").SetValue(pedido.q.FieldByName("CODIGO_REPRESENTANTE").Value());
    Q_Representante.Open();
}

void TF_DevolucaoMercadoria::AdicionaProduto(double SequencialProduto, double Quantidade, double QuantidadeCaixas) {
    // Only the first row is read, so when the order lists the product on several lines, the one
    // with the lowest SEQUENCIAL_ITEM_PEDIDO supplies the unit and prices.
    Leitura item("SELECT TIPO_UNIDADE_MEDIDA, VALOR_UNITARIO, VALOR_UNITARIO_TABELA, UNIDADE_MEDIDA_FATURAMENTO,\n"
                 "       QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_FATURAMENTO\n"
                 "  FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido AND SEQUENCIAL_PRODUTO = :produto\n"
                 " ORDER BY SEQUENCIAL_ITEM_PEDIDO",
                 {{"pedido", rtl::Variant(pedido_devolvido)}, {"produto", rtl::Variant(SequencialProduto)}});
    // Checked before Append, so a product outside the order leaves no half-filled row behind.
    if (item.q.IsEmpty())
        throw rtl::Exception("O produto " + rtl::FormatFloat("0", SequencialProduto) + " não pertence ao pedido " +
                             rtl::FormatFloat("0", pedido_devolvido) + ".");
    db::TDataSet& w = Q_WorkItemPedido;
    // Always a new row: adding the same product twice gives two rows, and both count in the
    // totals.
    w.Append();
    w.FieldByName("SEQUENCIAL_PRODUTO").SetAsFloat(SequencialProduto);
    w.FieldByName("TIPO_UNIDADE_MEDIDA").SetAsString(item.q.FieldByName("TIPO_UNIDADE_MEDIDA").AsString());
    w.FieldByName("QUANTIDADE").SetAsFloat(Quantidade);
    w.FieldByName("QUANTIDADE_CAIXAS").SetAsFloat(QuantidadeCaixas);
    w.FieldByName("VALOR_UNITARIO").SetAsFloat(item.Numero("VALOR_UNITARIO"));
    w.FieldByName("VALOR_UNITARIO_TABELA").SetAsFloat(item.Numero("VALOR_UNITARIO_TABELA"));
    // The billing columns are copied as variants so that a null stays null, whereas the two prices
    // above turn a null into 0.
    w.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").SetValue(item.q.FieldByName("UNIDADE_MEDIDA_FATURAMENTO").Value());
    w.FieldByName("QUANTIDADE_FATURAMENTO").SetValue(item.q.FieldByName("QUANTIDADE_FATURAMENTO").Value());
    w.FieldByName("VALOR_UNITARIO_FATURAMENTO").SetValue(item.q.FieldByName("VALOR_UNITARIO_FATURAMENTO").Value());
    // the rebate on the decimal values, to the cent
    w.FieldByName("DESCONTO").SetAsFloat(static_cast<double>(rtl::ProductToCents(Quantidade, item.Numero("VALOR_UNITARIO"))) / 100.0);
    // Posted before the scan below, so the new row is part of the sum.
    w.Post();
    // the return's totals, on every row
    int64_t centavos = 0;
    // Sums whole cents so that binary fractions cannot accumulate: rows of 0.10 and 0.20 add up as
    // 10 + 20 = 30 cents, giving 0.30.
    for (w.First(); !w.Eof(); w.Next()) centavos += rtl::AmountToCents(w.FieldByName("DESCONTO").AsFloat());
    const double total = static_cast<double>(centavos) / 100.0;
    // A second pass is needed because the total is known only once every row has been read. It
    // also overwrites the totals that earlier calls left on older rows, so any row can be read for
    // the return's total.
    for (w.First(); !w.Eof(); w.Next()) {
        w.Edit();
        for (const char* campo : {"TOTAL_GERAL", "TOTAL_DESCONTO", "TOTAL_DESCONTO_2"}) w.FieldByName(campo).SetAsFloat(total);
        w.FieldByName("TOTAL_VALOR_ICMS_ST").SetAsFloat(0);
        w.FieldByName("DESCONTO_SOBREPRECO").SetAsFloat(0);
        w.Post();
    }
    // The loop ends past the last row. Going back to the first leaves a valid current row, which
    // is not necessarily the product just added; B_RetiraItemClick acts on whichever row is
    // current.
    w.First();
}

// Both sets are created empty but ready for use; their rows come from outside this constructor.
TF_AprovacaoTituloPagar::TF_AprovacaoTituloPagar() {
    Campos(Q_Empresa, {{"CODIGO_EMPRESA", db::ftFloat}});
    Campos(Q_Titulo, {{"SEQUENCIAL_TITULO_RECEBER", db::ftFloat}});
}

TF_Historico_Cliente_Detalhe::TF_Historico_Cliente_Detalhe() { Campos(Q_Titulo, {{"SEQUENCIAL_TITULO_RECEBER", db::ftFloat}}); }

}  // namespace hostscreens
