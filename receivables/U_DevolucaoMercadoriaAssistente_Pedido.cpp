// The wizard's order record: the returned order is read through Q_Pedido and
// the order that re-invoices the returned goods is inserted there, gets its
// key, number and defaults, and passes the order checks before it is stored.
#include "common/routines/U_RotinasGlobais.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_DevolucaoDigitacaoPedido.h"
#include "receivables/U_DevolucaoMercadoriaAssistente.h"

namespace {

using rtl::Variant;

// Drives the order record through one cached-update query and its events. CriaPedido builds the
// query, its write statements and the event hooks, and has to run before b_PedidoClick, which
// opens the returned order and hands the query to the entry form. An insert there draws the key
// and fills defaults in Q_PedidoAfterInsert. A post runs the numbered checks of
// Q_PedidoBeforePost, which also turn typed codes into the keys that are stored. A failed check
// shows a message and aborts, so the post does not happen.
constexpr const char* kPedidoSql =
    "SELECT /* PRG #5123 */ P.*, TRUNC(P.DATA_EMISSAO) EMISSAO, RV.NOME REGIAO_VENDA,\n"
    "       EC.CODIGO_ENTIDADE CODIGO_ENTIDADE_CLIENTE, EC.CNPJ_CPF CGC_CLIENTE,\n"
    "       EC.NOME_FANTASIA NOME_FANTASIA_CLIENTE, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,\n"
    "       C.SEQUENCIAL_SITUACAO_CLIENTE, C.SEQUENCIAL_TABELA_PRECO TABELA_CLIENTE, SC.DESCRICAO DESCRICAO_SITUACAO_CLIENTE,\n"
    "       TP.NUMERO_TABELA, TP.DESCRICAO DESCRICAO_TABELA_PRECO,\n"
    "       CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,\n"
    "       ER.CODIGO_ENTIDADE CODIGO_ENTIDADE_REPRESENTANTE, R.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE,\n"
    "       ER.NOME_FANTASIA NOME_FANTASIA_REPRESENTANTE, ECO.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"
    "       CAT.DESCRICAO DESCRICAO_CATEGORIA, V.VALOR_TOTAL,\n"
    "       NVL((SELECT MAX(X.PEDIDO_MINIMO) FROM KORVA_FIN.ESPECIE_COBRANCA_REPRES X\n"
    "             WHERE X.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
    "               AND X.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA), 0) PEDIDO_MINIMO,\n"
    "       V.QUANTIA_ITENS, (SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA N\n"
    "                          WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) NOTA_SAIDA, V.PESO,\n"
    "       RO.NUMERO_LACRE, E.RAZAO_SOCIAL, SCO.DESCRICAO DESCRICAO_SECAO_COMERCIAL, R.PERCENTUAL_LIMITE_PEDIDO,\n"
    "       EV.CODIGO_EQUIPE_VENDA, EV.DESCRICAO DESCRICAO_EQUIPE_VENDA,\n"
    "       CASE WHEN V.QUANTIA_ITENS > 0 AND V.VALOR_TOTAL >= NVL((SELECT MAX(X.PEDIDO_MINIMO)\n"
    "                 FROM KORVA_FIN.ESPECIE_COBRANCA_REPRES X WHERE X.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
    "                  AND X.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA), 0) THEN 'C' ELSE 'E' END SITUACAO_PEDIDO,\n"
    "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
    "            THEN 'FATURADO' WHEN P.SEQUENCIAL_ROMANEIO IS NULL THEN 'ABERTO' ELSE 'EXPEDIDO' END CONDICAO_PEDIDO,\n"
    "       SUM(V.VALOR_TOTAL) OVER () VALOR_TOTAL_GERAL, SUM(V.PESO) OVER () TOTAL_PESO, COUNT(*) OVER () TOTAL_PEDIDO\n"
    "  FROM KORVA_VEN.PEDIDO P\n"
    "  JOIN (SELECT PP.SEQUENCIAL_PEDIDO,\n"
    "               NVL(SUM(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(PR.PESO_LIQUIDO, 0)\n"
    "                            ELSE I.QUANTIDADE END * NVL(I.VALOR_UNITARIO, 0)), 0) VALOR_TOTAL,\n"
    "               COUNT(I.SEQUENCIAL_ITEM_PEDIDO) QUANTIA_ITENS,\n"
    "               NVL(SUM(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN I.QUANTIDADE\n"
    "                            ELSE NVL(PR.PESO_LIQUIDO, 0) * I.QUANTIDADE END), 0) PESO\n"
    "          FROM KORVA_VEN.PEDIDO PP\n"
    "          LEFT JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = PP.SEQUENCIAL_PEDIDO\n"
    "          LEFT JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "         WHERE PP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "         GROUP BY PP.SEQUENCIAL_PEDIDO) V ON V.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = P.SEQUENCIAL_REGIAO_VENDA\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE\n"
    "  LEFT JOIN KORVA_FIN.SITUACAO_CLIENTE SC ON SC.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
    "  LEFT JOIN KORVA_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO\n"
    "  LEFT JOIN KORVA_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA ECO ON ECO.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
    "  LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO CAT ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "  LEFT JOIN KORVA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_VEN.SECAO_COMERCIAL SCO ON SCO.ID_SECAO_COMERCIAL = P.ID_SECAO_COMERCIAL\n"
    "  LEFT JOIN KORVA_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = P.ID_EQUIPE_VENDA\n"
    " WHERE P.SEQUENCIAL_PEDIDO > 0 AND NVL(P.SITUACAO, 'A') <> 'C'";

// Every use of the host form in these methods goes through here, so a closed form ends in a
// readable exception instead of a null dereference.
hostscreens::TF_DevolucaoMercadoria& Devolucao() {
    if (!hostscreens::F_DevolucaoMercadoria)
        throw rtl::Exception("A tela de devolução de mercadorias não está aberta.");
    return *hostscreens::F_DevolucaoMercadoria;
}

// Builds and opens a new query for each call, and the caller owns it. Fields read from the result
// are valid only while the returned pointer lives, which is why the callers keep it in a local
// variable when they need more than the row's existence.
std::unique_ptr<db::TQuery> Consulta(const std::string& sql, std::initializer_list<std::pair<const char*, Variant>> p) {
    auto q = std::make_unique<db::TQuery>("Q_Consulta");
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    // a parameter the text does not use is left out (texts differ by mode)
    for (const auto& [nome, valor] : p)
        if (db::TParam* par = q->Params().FindParam(nome)) par->SetValue(valor);
    q->Open();
    return q;
}

// True when the query yields at least one row. The temporary query is destroyed at the end of the
// expression, so nothing stays open after the test.
bool Existe(const std::string& sql, std::initializer_list<std::pair<const char*, Variant>> p) {
    return !Consulta(sql, p)->IsEmpty();
}

// Treats null, empty text and zero alike as "not filled in". The empty text is tested before
// AsFloat so that it is never converted to a number.
bool NuloOuZero(const db::TField& f) { return f.IsNull() || f.AsString().empty() || f.AsFloat() == 0; }

// Shows the message and then raises the silent abort, so it does not return. Code after a call to
// it runs only when the check has passed, and no else branch is needed there.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// Called between a message and the abort in step 6. It does nothing when the entry form is not
// open or its team field cannot take the focus, and a failure here must not replace the abort that
// follows.
void FocaEquipe() {
    try {
        if (F_DevolucaoDigitacaoPedido && F_DevolucaoDigitacaoPedido->dbEquipeVenda->CanFocus())
            F_DevolucaoDigitacaoPedido->dbEquipeVenda->SetFocus();
    } catch (const rtl::Exception&) {
        // the focus only helps the user; the check's message is what counts
    }
}

std::string Aspas(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Creates the objects afresh and wires them together; no query is opened here. The event handlers
// capture this wizard, so the query must not outlive it.
void TF_DevolucaoMercadoriaAssistente::CriaPedido() {
    Q_Pedido = std::make_unique<db::TQuery>("Q_Pedido");
    Q_Pedido->SetDatabaseName("Data_Base");
    // The inner subquery V limits the result to one order, and its left joins keep an order
    // without items, with totals of 0. Unit 'U' is priced by quantity times net weight: 10 units
    // of weight 2.5 at 4.00 give 100.00, the same as quantity 25 of unit 'P' at 4.00. The weight
    // is 25 in both cases. A cancelled order (SITUACAO 'C') yields no row, while a null situation
    // counts as 'A'.
    Q_Pedido->SQL().SetText(kPedidoSql);
    // Order keys are held as double throughout this class, so the parameter is typed to match
    // before a value is given to it.
    Q_Pedido->ParamByName("SEQUENCIAL_PEDIDO").SetDataType(db::ftFloat);
    // With cached updates a post changes only the row in memory. The statements of UPD_Pedido
    // write it when the updates are applied, which is needed because the select joins many tables
    // and adds computed columns.
    Q_Pedido->SetCachedUpdates(true);
    UPD_Pedido = std::make_unique<db::TUpdateSQL>("UPD_Pedido");
    // Each parameter takes the value of the field with the same name. Empty discounts become 0 and
    // an empty customer order number becomes 'S/N'. COMISSAO, VALOR_FRETE and the other columns
    // missing from this list are not written on insert; a new column has to be added to both the
    // column list and the values, in the same position.
    UPD_Pedido->InsertSQL().SetText(
        "INSERT /* PRG #5123 */ INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO,\n"
        "  SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
        "  CODIGO_REPRESENTANTE, DATA_CHEGADA, DESCONTO_PROMOCIONAL, DESCONTO_CONCEDIDO, DESCONTO_DUPLICATA,\n"
        "  DESCONTO_ESPECIAL, PEDIDO_CLIENTE, OBSERVACAO, OBSERVACAO_NOTA, USUARIO_DIGITACAO, FORMA_PEDIDO,\n"
        "  ID_ESPECIE_COBRANCA, SITUACAO, MERCADO, ORDEM_CARREGAMENTO, SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO,\n"
        "  DATA_ENTREGA, ID_SECAO_COMERCIAL, ID_EQUIPE_VENDA)\n"
        "VALUES (:SEQUENCIAL_PEDIDO, :NUMERO_PEDIDO, :CODIGO_EMPRESA, :DATA_EMISSAO, :SEQUENCIAL_CATEGORIA_PEDIDO,\n"
        "  :CODIGO_CLIENTE, :SEQUENCIAL_TABELA_PRECO, :SEQUENCIAL_CONDICAO_PAGAMENTO, :CODIGO_REPRESENTANTE,\n"
        "  :DATA_CHEGADA, NVL(:DESCONTO_PROMOCIONAL, 0), NVL(:DESCONTO_CONCEDIDO, 0), NVL(:DESCONTO_DUPLICATA, 0),\n"
        "  NVL(:DESCONTO_ESPECIAL, 0), NVL(:PEDIDO_CLIENTE, 'S/N'), :OBSERVACAO, :OBSERVACAO_NOTA, :USUARIO_DIGITACAO,\n"
        "  :FORMA_PEDIDO, :ID_ESPECIE_COBRANCA, :SITUACAO, :MERCADO, :ORDEM_CARREGAMENTO, :SEQUENCIAL_REGIAO_VENDA,\n"
        "  :DATA_CANCELAMENTO, :DATA_ENTREGA, :ID_SECAO_COMERCIAL, :ID_EQUIPE_VENDA)");
    // OLD_ refers to the value before the edit, so the row is found by its original key. The key,
    // NUMERO_PEDIDO, CODIGO_EMPRESA, SITUACAO and ORDEM_CARREGAMENTO are left out, so an edit of
    // those fields does not reach the table through this statement. An empty MERCADO falls back to
    // 'I', the same value that a new order starts with.
    UPD_Pedido->ModifySQL().SetText(
        "UPDATE /* PRG #5123 */ KORVA_VEN.PEDIDO SET DATA_EMISSAO = :DATA_EMISSAO,\n"
        "  SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE = :CODIGO_CLIENTE,\n"
        "  SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
        "  CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE, COMISSAO = NVL(:COMISSAO, 0), DATA_CHEGADA = :DATA_CHEGADA,\n"
        "  SEQUENCIAL_COTA = :SEQUENCIAL_COTA, SEQUENCIAL_REDESPACHO = :SEQUENCIAL_REDESPACHO,\n"
        "  DESCONTO_PROMOCIONAL = NVL(:DESCONTO_PROMOCIONAL, 0), DESCONTO_CONCEDIDO = NVL(:DESCONTO_CONCEDIDO, 0),\n"
        "  DESCONTO_DUPLICATA = NVL(:DESCONTO_DUPLICATA, 0), DESCONTO_ESPECIAL = NVL(:DESCONTO_ESPECIAL, 0),\n"
        "  PEDIDO_CLIENTE = NVL(:PEDIDO_CLIENTE, 'S/N'), PREFERENCIA_FATURAMENTO = :PREFERENCIA_FATURAMENTO,\n"
        "  MERCADO = NVL(:MERCADO, 'I'), OBSERVACAO = :OBSERVACAO, OBSERVACAO_NOTA = :OBSERVACAO_NOTA,\n"
        "  VALOR_FRETE = :VALOR_FRETE, CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,\n"
        "  CODIGO_NATUREZA_REMESSA = :CODIGO_NATUREZA_REMESSA, USUARIO_DIGITACAO = :USUARIO_DIGITACAO,\n"
        "  FORMA_PEDIDO = :FORMA_PEDIDO, ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA,\n"
        "  SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO = :DATA_CANCELAMENTO,\n"
        "  DATA_ENTREGA = :DATA_ENTREGA, ID_SECAO_COMERCIAL = :ID_SECAO_COMERCIAL, ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA\n"
        " WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO");
    UPD_Pedido->DeleteSQL().SetText(
        "DELETE /* PRG #5123 */ FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO");
    // The query receives a plain pointer and ownership stays with the member, so UPD_Pedido must
    // not be replaced or released while Q_Pedido can still apply updates.
    Q_Pedido->SetUpdateObject(UPD_Pedido.get());
    // The three hooks are set before the first Open, so the display formats, the new-order
    // defaults and the checks apply from the first use of the query.
    Q_Pedido->AfterOpen = [this](db::TDataSet& d) { Q_PedidoAfterOpen(d); };
    Q_Pedido->AfterInsert = [this](db::TDataSet& d) { Q_PedidoAfterInsert(d); };
    Q_Pedido->BeforePost = [this](db::TDataSet& d) { Q_PedidoBeforePost(d); };
    I_OcorrenciaPedido = std::make_unique<db::TQuery>("I_OcorrenciaPedido");
    I_OcorrenciaPedido->SetDatabaseName("Data_Base");
    // Run by Q_PedidoAfterInsert when order numbering is controlled. Both dates come from the
    // database clock, both status columns start at 0, and the block holds no commit of its own.
    I_OcorrenciaPedido->SQL().SetText(
        "BEGIN /* PRG #5123 */\n"
        "  INSERT INTO KORVA_VEN.OCORRENCIA_PEDIDO (ID_OCORRENCIA_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_EMPRESA,\n"
        "    USUARIO_ULT_ALT_PEDIDO, DATA_ULT_ALTERACAO, DATA_PEDIDO, STATUS_PEDIDO, STATUS_FATURAMENTO)\n"
        "  VALUES (:id_ocorrencia_pedido, :sequencial_pedido, :codigo_empresa, :usuario_ult_alt_pedido, SYSDATE,\n"
        "    SYSDATE, 0, 0);\n"
        "END;");
}

// Sets display formats only; the field values keep their full precision. With ",0.00" a total of
// 1234.5 is shown with a thousands separator and two decimals, as 1,234.50 or its local form.
void TF_DevolucaoMercadoriaAssistente::Q_PedidoAfterOpen(db::TDataSet& DataSet) {
    for (const char* c : {"VALOR_TOTAL", "VALOR_TOTAL_GERAL"}) DataSet.FieldByName(c).SetDisplayFormat(",0.00");
    DataSet.FieldByName("TOTAL_PESO").SetDisplayFormat(",0.0");
}

// Runs when a new row is added to the order query and fills what the user does not have to type.
// The new key is also kept in the member pedido, where the rest of the wizard can read it after
// the entry form is gone.
void TF_DevolucaoMercadoriaAssistente::Q_PedidoAfterInsert(db::TDataSet& DataSet) {
    // The company comes from the choice on the host form, not from the returned order. It selects
    // the key sequence below and is stored on the new order.
    const Variant empresa = Devolucao().DBLookupComboBox1.KeyValue;
    const Variant sq = BuscaValorCampo("KORVA_VEN.PARAMETROS", "SQ_PEDIDO", "CODIGO_EMPRESA", "", empresa);
    // A company can name its own key sequence in its parameters. A missing row, a null or an empty
    // name falls back to the general sequence, so the function is not called with an empty name.
    pedido = ProximoSequencial(sq.IsNullOrEmpty() || sq.AsString().empty() ? "Korva_Ven.SQ_Pedido" : sq.AsString());
    DataSet.FieldByName("SEQUENCIAL_PEDIDO").SetValue(Variant(pedido));
    DataSet.FieldByName("CODIGO_EMPRESA").SetValue(empresa);
    DataSet.FieldByName("USUARIO_DIGITACAO").SetAsString(UsuarioBanco());
    DataSet.FieldByName("MERCADO").SetAsString("I");
    DataSet.FieldByName("SITUACAO").SetAsString("A");
    // Both dates are set to today without a time part, from the clock of the workstation. Step 2
    // of Q_PedidoBeforePost compares issue dates by day, against the database clock.
    DataSet.FieldByName("DATA_CHEGADA").SetValue(Variant::FromDate(rtl::Date()));
    DataSet.FieldByName("DATA_EMISSAO").SetValue(Variant::FromDate(rtl::Date()));
    DataSet.FieldByName("PERCENTUAL_FATURAMENTO").SetAsString("0");
    DataSet.FieldByName("PERCENTUAL_RECEBIMENTO").SetAsString("0");
    // The order number starts as the text of the key, so key 4821 gives number "4821". This has to
    // come after the key has been set above.
    DataSet.FieldByName("NUMERO_PEDIDO").SetAsString(DataSet.FieldByName("SEQUENCIAL_PEDIDO").AsString());
    DataSet.FieldByName("ORDEM_CARREGAMENTO").SetValue(Variant(0));
    const Variant controla = ValorConfiguracao("controla_numeracao_pedido");
    // A missing setting counts as 0. Only the exact value 1 turns the occurrence record on.
    v_controla_numeracao_pedido = controla.IsNullOrEmpty() ? 0 : static_cast<int>(controla.AsInt64());
    if (v_controla_numeracao_pedido == 1) {
        // the occurrence is stored at once, before the order itself
        I_OcorrenciaPedido->ParamByName("id_ocorrencia_pedido")
            .SetValue(Variant(ProximoSequencial("KORVA_VEN.SQ_OCORRENCIA_PEDIDO")));
        I_OcorrenciaPedido->ParamByName("sequencial_pedido").SetValue(Variant(pedido));
        I_OcorrenciaPedido->ParamByName("codigo_empresa").SetValue(empresa);
        I_OcorrenciaPedido->ParamByName("usuario_ult_alt_pedido").SetValue(Variant(UsuarioBanco()));
        // Executes directly on the database and bypasses the cached updates of Q_Pedido, so
        // cancelling the cached order row does not undo this insert by itself.
        I_OcorrenciaPedido->ExecSQL();
    }
}

// Runs before every post, for new and edited orders alike. The numbered steps depend on their
// order: step 5 fills the region that step 11 checks, and steps 8 and 9 look up keys before
// testing them. Step 2 is the one check that the user can override, and it applies to new orders
// only; any answer but yes aborts. Fields filled by earlier steps keep their new values when a
// later step refuses.
void TF_DevolucaoMercadoriaAssistente::Q_PedidoBeforePost(db::TDataSet& P) {
    TF_DevolucaoDigitacaoPedido* tela = F_DevolucaoDigitacaoPedido;
    const std::string usuario = UsuarioBanco();
    // The client, the representative and the company are read once, since none of the steps below
    // changes them.
    const Variant cliente = P.FieldByName("CODIGO_CLIENTE").Value();
    const Variant representante = P.FieldByName("CODIGO_REPRESENTANTE").Value();
    const Variant empresa = P.FieldByName("CODIGO_EMPRESA").Value();
    // Taken from the entry form when it exists, otherwise read from the company's parameters.
    // Value "E" turns on the sales-team rule of step 6 and "R" the region rule of step 11; with
    // other values step 6 clears the team and step 11 is skipped.
    const std::string filtro =
        tela ? tela->vFiltro_digitacao_pedido
             : BuscaValorCampo("KORVA_VEN.PARAMETROS", "FILTRO_DIGITACAO_PEDIDO", "CODIGO_EMPRESA", "", empresa).AsString();

    // 1
    P.FieldByName("FORMA_PEDIDO")
        .SetAsString(BuscaValorCampo("KORVA_FIN.REPRESENTANTE", "VENDA_PADRAO", "CODIGO_REPRESENTANTE", "", representante)
                         .AsString());
    // 2
    if (P.State() == db::dsInsert &&
        Existe("SELECT 1 /* PRG #5123 */ FROM KORVA_VEN.PEDIDO WHERE CODIGO_CLIENTE = :c\n"
               "   AND TRUNC(DATA_EMISSAO) = TRUNC(SYSDATE) AND SEQUENCIAL_PEDIDO <> :p",
               {{"c", cliente}, {"p", P.FieldByName("SEQUENCIAL_PEDIDO").Value()}}) &&
        ui::MessageDlg("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?",
                       ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        rtl::Abort();
    // 3
    {
        // Newest entry first, because only the latest one decides. A client with a 'B' entry last
        // week and one of another type yesterday passes, and so does a client without history.
        auto h = Consulta("SELECT TIPO /* PRG #5123 */ FROM KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = :c\n"
                          " ORDER BY DATA DESC",
                          {{"c", cliente}});
        if (!h->IsEmpty() && h->FieldByName("TIPO").AsString() == "B")
            Recusa("Não é possível realizar esta operação com um Cliente Bloqueado!", ui::TMsgDlgType::mtError);
    }
    // 4
    if (!Existe("SELECT 1 /* PRG #5123 */ FROM KORVA_FIN.CLIENTE_REPRESENTANTE WHERE CODIGO_CLIENTE = :c\n"
                "   AND CODIGO_REPRESENTANTE = :r",
                {{"c", cliente}, {"r", representante}}))
        Recusa("Esse Cliente não é desse Representante!", ui::TMsgDlgType::mtError);
    // 5
    if (NuloOuZero(P.FieldByName("SEQUENCIAL_REGIAO_VENDA"))) {
        // Reached only when the order has no region; one that was already chosen is kept. The
        // client's own region is the fallback, and without it the order is refused.
        const Variant r = BuscaValorCampo("KORVA_FIN.CLIENTE", "SEQUENCIAL_REGIAO_VENDA", "CODIGO_CLIENTE", "", cliente);
        if (r.IsNullOrEmpty())
            Recusa(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o cliente ou informe "
                   "uma região \r na tela de seleção de pedidos.",
                   ui::TMsgDlgType::mtInformation);
        P.FieldByName("SEQUENCIAL_REGIAO_VENDA").SetValue(r);
    }
    // 6
    if (filtro != "E") {
        // Without the team rule no team may be stored, so a team left over in the record is
        // removed. This key is the only team column that the insert and update statements write.
        P.FieldByName("ID_EQUIPE_VENDA").Clear();
    } else if (!NuloOuZero(P.FieldByName("CODIGO_EQUIPE_VENDA"))) {
        // The join on the user means that an unknown code and a team the user does not belong to
        // both give an empty result, which is why the message names both causes.
        auto e = Consulta("SELECT /* PRG #5123 */ E.ID_EQUIPE_VENDA, E.DESCRICAO FROM KORVA_VEN.EQUIPE_VENDA E\n"
                          "  JOIN KORVA_VEN.EQUIPE_VENDA_USUARIO U ON U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA\n"
                          " WHERE E.CODIGO_EQUIPE_VENDA = :codigo AND U.USERNAME = :usuario",
                          {{"codigo", P.FieldByName("CODIGO_EQUIPE_VENDA").Value()}, {"usuario", Variant(usuario)}});
        if (e->IsEmpty()) {
            ui::MessageDlg("O usuário " + Aspas(usuario) +
                               " não possui permissão de cadastro de pedidos\rna Equipe de Venda informada ou a equipe "
                               "de venda não existe.\r\rInforme uma Equipe de Venda válida!",
                           ui::TMsgDlgType::mtInformation, ui::mbOK);
            // Recusa is not used here because the focus has to move after the message is closed
            // and before the abort leaves the method.
            FocaEquipe();
            rtl::Abort();
        }
        // The key is what gets stored; the description is copied so that the record shows the team
        // that was actually matched.
        P.FieldByName("ID_EQUIPE_VENDA").SetValue(e->FieldByName("ID_EQUIPE_VENDA").Value());
        P.FieldByName("DESCRICAO_EQUIPE_VENDA").SetValue(e->FieldByName("DESCRICAO").Value());
    } else {
        // No team was typed, so it is derived from the user's teams: none refuses, exactly one is
        // filled in, and two or more make the user choose. DISTINCT keeps a repeated user and team
        // pair from counting as two teams.
        auto e = Consulta("SELECT DISTINCT /* PRG #5123 */ E.ID_EQUIPE_VENDA, E.CODIGO_EQUIPE_VENDA, E.DESCRICAO\n"
                          "  FROM KORVA_VEN.EQUIPE_VENDA E\n"
                          "  JOIN KORVA_VEN.EQUIPE_VENDA_USUARIO U ON U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA\n"
                          " WHERE U.USERNAME = :usuario",
                          {{"usuario", Variant(usuario)}});
        if (e->RecordCount() == 0)
            Recusa("O usuário " + Aspas(usuario) +
                       " não possui permissão de cadastro de pedidos\rem nenhuma Equipe de Venda. Complemente o "
                       "cadastro de Equipe de Vendas por usuários.",
                   ui::TMsgDlgType::mtInformation);
        if (e->RecordCount() > 1) {
            ui::MessageDlg("O usuário " + Aspas(usuario) +
                               " possui permissão de cadastro de pedidos \rem várias Equipes de Vendas. Informe a "
                               "Equipe de Vendas para continuar.",
                           ui::TMsgDlgType::mtInformation, ui::mbOK);
            FocaEquipe();
            rtl::Abort();
        }
        // Exactly one row is left at this point, so the current record is the user's only team.
        P.FieldByName("ID_EQUIPE_VENDA").SetValue(e->FieldByName("ID_EQUIPE_VENDA").Value());
        P.FieldByName("CODIGO_EQUIPE_VENDA").SetValue(e->FieldByName("CODIGO_EQUIPE_VENDA").Value());
        P.FieldByName("DESCRICAO_EQUIPE_VENDA").SetValue(e->FieldByName("DESCRICAO").Value());
    }
    // 7: values other than 0 to 3 set no category rule
    {
        const Variant f = BuscaValorCampo("KORVA_VEN.PARAMETROS", "FILTRO_CATEGORIA_PEDIDO", "CODIGO_EMPRESA", "", empresa);
        // A missing parameter counts as 0, which selects the representative rule rather than no
        // rule.
        const int fc = f.IsNullOrEmpty() ? 0 : static_cast<int>(f.AsInt64());
        if (fc >= 0 && fc <= 3) {
            const char* const listas[] = {
                "EXISTS (SELECT 1 FROM KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE X\n"
                "         WHERE X.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND X.CODIGO_REPRESENTANTE = :r)",
                "EXISTS (SELECT 1 FROM KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE X\n"
                "         WHERE X.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND X.CODIGO_CLIENTE = :c)"};
            // Value 0 tests the representative's categories, 1 the client's, and 2 or 3 accept
            // either. The parentheses are needed because AND binds tighter than OR: without them a
            // match in one list would skip the company condition, and a match in the other would
            // skip the test on the chosen category.
            std::string onde = fc == 0   ? listas[0]
                               : fc == 1 ? listas[1]
                                         : "(" + std::string(listas[0]) + " OR " + listas[1] + ")";
            // A category whose PERMISSAO_EMPRESA is null or 0 is open to all companies. Any other
            // value requires a row that links the category to the order's company.
            const std::string sql =
                "SELECT 1 /*PRG# 0263*/ FROM KORVA_VEN.CATEGORIA_PEDIDO C WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :cat\n"
                "   AND " + onde + "\n"
                "   AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0 OR EXISTS (SELECT 1 FROM KORVA_VEN.CATEGORIA_PEDIDO_EMPRESA CE\n"
                "        WHERE CE.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND CE.CODIGO_EMPRESA = :e))";
            // Both :r and :c are passed whatever the mode. With value 0 the text has no :c, and
            // Consulta leaves that parameter out.
            auto q = Consulta(sql, {{"cat", P.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value()},
                                    {"r", representante},
                                    {"c", cliente},
                                    {"e", empresa}});
            if (q->IsEmpty())
                Recusa(fc == 0   ? "Esta não é uma Categoria válida para o Agente, ou não permitida para a Empresa do Pedido!"
                       : fc == 1 ? "Esta não é uma Categoria válida para o Cliente, ou não permitida para a Empresa do "
                                   "Pedido!!"
                                 : "Esta não é uma Categoria válida para o Agente/Cliente, ou não permitida para a Empresa "
                                   "do Pedido!!",
                       ui::TMsgDlgType::mtInformation);
        }
    }
    // 8
    {
        const Variant d = BuscaValorCampo("KORVA_VEN.PARAMETROS", "TABELA_PRECO_DESCENTRALIZADA", "CODIGO_EMPRESA", "", empresa);
        // Only the value 1 makes price tables belong to a company. The table number is then looked
        // up within the order's company, and the representative check below is narrowed in the
        // same way.
        const bool descentralizada = !d.IsNullOrEmpty() && d.AsInt64() == 1;
        auto t = Consulta(std::string("SELECT /* PRG #5123 */ SEQUENCIAL_TABELA_PRECO FROM KORVA_VEN.TABELA_PRECO\n"
                                      " WHERE NUMERO_TABELA = :n") +
                              (descentralizada ? " AND CODIGO_EMPRESA = :e" : ""),
                          {{"n", P.FieldByName("NUMERO_TABELA").Value()}, {"e", empresa}});
        // The stored key always follows the number in the record. A number that matches nothing
        // clears the key, so a key from an earlier choice cannot stay behind.
        P.FieldByName("SEQUENCIAL_TABELA_PRECO")
            .SetValue(t->IsEmpty() ? Variant::Null() : t->FieldByName("SEQUENCIAL_TABELA_PRECO").Value());
        // The representative's right to the table is checked only while the table button of the
        // entry form is enabled; without the form the check is skipped. When it runs, a null key
        // matches no row and is refused.
        const bool botao = tela ? tela->B_TabelaPreco->Enabled() : false;
        if (botao &&
            !Existe(std::string("SELECT 1 /* PRG #5123 */ FROM KORVA_VEN.TABELA_PRECO_REPRESENTANTE X\n"
                                "  JOIN KORVA_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = X.SEQUENCIAL_TABELA_PRECO\n"
                                " WHERE X.SEQUENCIAL_TABELA_PRECO = :t AND X.CODIGO_REPRESENTANTE = :r") +
                        (descentralizada ? " AND T.CODIGO_EMPRESA = :e" : ""),
                    {{"t", P.FieldByName("SEQUENCIAL_TABELA_PRECO").Value()}, {"r", representante}, {"e", empresa}}))
            Recusa("Essa Tabela de Preço não pertence a este Representante!", ui::TMsgDlgType::mtError);
    }
    // 9
    {
        // Same pattern as the price table: the typed code is turned into the stored key, and an
        // unknown code gives null.
        auto c = Consulta("SELECT /* PRG #5123 */ SEQUENCIAL_CONDICAO_PAGAMENTO FROM KORVA_VEN.CONDICAO_PAGAMENTO\n"
                          " WHERE CODIGO_CONDICAO_PAGAMENTO = :c",
                          {{"c", P.FieldByName("CODIGO_CONDICAO_PAGAMENTO").Value()}});
        P.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO")
            .SetValue(c->IsEmpty() ? Variant::Null() : c->FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value());
        // Permission hangs on the client's situation, not on the client itself: all clients in one
        // situation share the same payment conditions. A null key from the lookup above matches
        // nothing, so an unknown code is refused here as well.
        if (!Existe("SELECT 1 /* PRG #5123 */ FROM KORVA_FIN.CONDICAO_SITUACAO S\n"
                    "  JOIN KORVA_FIN.CLIENTE C ON C.SEQUENCIAL_SITUACAO_CLIENTE = S.SEQUENCIAL_SITUACAO_CLIENTE\n"
                    " WHERE C.CODIGO_CLIENTE = :c AND S.SEQUENCIAL_CONDICAO_PAGAMENTO = :p",
                    {{"c", cliente}, {"p", P.FieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").Value()}}))
            Recusa("Esta Condição de Pagamento não é autorizada para este Cliente!", ui::TMsgDlgType::mtError);
    }
    // 10
    if (tela && tela->especie_pagamento_cliente) {
        // The flag on the entry form decides whose list applies. When it is set, the payment kind
        // must be in the client's list; when it is not, or when no form exists, it must be in the
        // representative's list.
        if (!Existe("SELECT 1 /* PRG #5123 */ FROM KORVA_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :c\n"
                    "   AND ID_ESPECIE_COBRANCA = :e",
                    {{"c", cliente}, {"e", P.FieldByName("ID_ESPECIE_COBRANCA").Value()}}))
            Recusa("Essa Espécie de Pagamento não é autorizada para este Cliente!", ui::TMsgDlgType::mtError);
    } else if (!Existe("SELECT 1 /* PRG #5123 */ FROM KORVA_FIN.ESPECIE_COBRANCA_REPRES WHERE CODIGO_REPRESENTANTE = :r\n"
                       "   AND ID_ESPECIE_COBRANCA = :e",
                       {{"r", representante}, {"e", P.FieldByName("ID_ESPECIE_COBRANCA").Value()}})) {
        Recusa("Essa Espécie de Pagamento não é desse Representante!", ui::TMsgDlgType::mtError);
    }
    // 11
    if (filtro == "R") {
        // The order of the tests matters: the field is read only once the form exists and its
        // permission query is open with a row. If one of these is missing, the user is limited to
        // their own regions.
        const bool todos = tela && tela->Q_VerificaPermissao->Active() && !tela->Q_VerificaPermissao->IsEmpty() &&
                           tela->Q_VerificaPermissao->FieldByName("VISUALIZAR_PEDIDOS").AsFloat() != 0;
        // With the wider permission the user filter is dropped, but the join to REGIAO_USUARIO
        // stays, so the region still needs at least one user assigned to it. The region is the one
        // on the order, which step 5 may have just filled in from the client.
        if (!Existe(std::string("SELECT 1 /* PRG #5123 */ FROM KORVA_FIN.REPRESENTANTE R\n"
                                "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                                "  JOIN KORVA_FIN.REGIAO_REPRESENTANTE RR ON RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
                                "  JOIN KORVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA\n"
                                "  JOIN KORVA_FIN.REGIAO_USUARIO RU ON RU.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA\n"
                                " WHERE E.CODIGO_ENTIDADE = :agente AND RV.SEQUENCIAL_REGIAO_VENDA = :regiao") +
                        (todos ? "" : " AND RU.USERNAME = :usuario"),
                    {{"agente", P.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").Value()},
                     {"regiao", P.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()},
                     {"usuario", Variant(usuario)}}))
            Recusa("Este não é um agente válido! ", ui::TMsgDlgType::mtInformation);
    }
    // 12
    if (!Existe("SELECT 1 /* PRG #5123 */ FROM KORVA_FIN.CLIENTE_REPRESENTANTE CR\n"
                "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CR.CODIGO_CLIENTE\n"
                "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
                " WHERE E.CODIGO_ENTIDADE = :cliente AND CR.CODIGO_REPRESENTANTE = :r",
                {{"cliente", P.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value()}, {"r", representante}}))
        Recusa("Este Cliente não pertence ao Agente informado! ", ui::TMsgDlgType::mtInformation);
    // 13
    InsereClausulaIn(0, P.FieldByName("SEQUENCIAL_PEDIDO").Value());
    // 14
    if (Existe("SELECT 1 /* PRG #5123 */ FROM KORVA_VEN.SECAO_COMERCIAL_CLIENTE WHERE CODIGO_CLIENTE = :c", {{"c", cliente}})) {
        // For a client with sections of its own, an empty section is accepted, but one that is
        // filled in must be in the client's list.
        if (!NuloOuZero(P.FieldByName("ID_SECAO_COMERCIAL")) &&
            !Existe("SELECT 1 /* PRG #5123 */ FROM KORVA_VEN.SECAO_COMERCIAL_CLIENTE WHERE CODIGO_CLIENTE = :c\n"
                    "   AND ID_SECAO_COMERCIAL = :s",
                    {{"c", cliente}, {"s", P.FieldByName("ID_SECAO_COMERCIAL").Value()}}))
            Recusa("Seção inválida para o cliente informado !", ui::TMsgDlgType::mtError);
    } else {
        // A client without any sections cannot carry one on the order, so a value left in the
        // record is removed instead of being refused.
        P.FieldByName("ID_SECAO_COMERCIAL").Clear();
    }
}

void TF_DevolucaoMercadoriaAssistente::b_PedidoClick() {
    // The destructor does the cleanup on every way out, including an exception or an abort during
    // the entry. Page 4 then allows forward but not back, whether or not an order was stored.
    struct Fim {
        TF_DevolucaoMercadoriaAssistente& a;
        // Stays null until the form has been created, so a failure while opening the order frees
        // nothing and only sets the buttons.
        TF_DevolucaoDigitacaoPedido* tela = nullptr;
        ~Fim() {
            if (tela) ui::Application().FreeComponent(*tela);
            a.Voltar[4]->SetEnabled(false);
            a.Avancar[4]->SetEnabled(true);
        }
    } fim{*this};
    // The query is closed first because a new parameter value takes effect only when it is opened
    // again. This also lets the button be pressed a second time.
    Q_Pedido->Close();
    // Loads the returned order as the starting point for the new one. If the host form is closed
    // this throws, and the cleanup above still runs.
    Q_Pedido->ParamByName("SEQUENCIAL_PEDIDO").SetValue(Variant(Devolucao().pedido_devolvido));
    Q_Pedido->Open();
    // List number 0 is the one that step 13 of Q_PedidoBeforePost passes the order key to, so this
    // call has to come before the entry can post anything.
    LimpaClausulaIn(0);
    fim.tela = &ui::Application().CreateForm<TF_DevolucaoDigitacaoPedido>("F_DevolucaoDigitacaoPedido");
    // The form works on the wizard's own Q_Pedido, so an insert or post made there runs the events
    // above. The form is released as soon as this call returns, so the entry has to be finished by
    // then.
    fim.tela->NovoRegistro(*Q_Pedido);
}
