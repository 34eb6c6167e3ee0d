#include "platform/host/TF_DevolucaoMercadoria.h"

namespace hostscreens {

TF_DevolucaoMercadoria* F_DevolucaoMercadoria = nullptr;
TF_AprovacaoTituloPagar* F_AprovacaoTituloPagar = nullptr;
TF_Historico_Cliente_Detalhe* F_Historico_Cliente_Detalhe = nullptr;

namespace {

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
    Q_Representante.SQL().SetText(
        "SELECT TC.COMPOSICAO FROM KORVA_FIN.REPRESENTANTE R\n"
        "  JOIN KORVA_FIN.TIPO_COMISSAO TC ON TC.ID_TIPO_COMISSAO = R.ID_TIPO_COMISSAO\n"
        " WHERE R.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE");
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
    if (!Q_WorkItemPedido.IsEmpty()) Q_WorkItemPedido.Delete();
}

TF_AprovacaoTituloPagar::TF_AprovacaoTituloPagar() {
    Campos(Q_Empresa, {{"CODIGO_EMPRESA", db::ftFloat}});
    Campos(Q_Titulo, {{"SEQUENCIAL_TITULO_RECEBER", db::ftFloat}});
}

TF_Historico_Cliente_Detalhe::TF_Historico_Cliente_Detalhe() { Campos(Q_Titulo, {{"SEQUENCIAL_TITULO_RECEBER", db::ftFloat}}); }

}  // namespace hostscreens
