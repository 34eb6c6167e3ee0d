#include "exportorders/orders/U_OrdemVendaExportacao.h"

#include <cstdio>

#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "finplug/frame/LibraryFrame.h"

TF_OrdemVendaExportacao* F_OrdemVendaExportacao = nullptr;

const char* const SqlOrdemVendaExportacao =
    "/*PROG# 7314*/\n"
    "SELECT OV.*,\n"
    "  NVL(OV.TIPO_EXPORTACAO_OSGT, '08') TIPO_EXPORTACAO_OSGT_LISTA,\n"
    "  CASE WHEN OV.PRE_PAGAMENTO IS NULL AND NVL(PE.VALIDA_PRE_PAGTO_FATURAMENTO, 0) = 1 THEN 'P'\n"
    "       ELSE OV.PRE_PAGAMENTO END PRE_PAGAMENTO_LISTA,\n"
    "  CLI.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CON.RAZAO_SOCIAL RAZAO_SOCIAL_CONSIGNATARIO,\n"
    "  NOTI.RAZAO_SOCIAL RAZAO_SOCIAL_NOTIFICADO,\n"
    "  PAIS.CODIGO_PAIS, PAIS.NOME DESCRICAO_PAIS, PORTO.DESCRICAO DESCRICAO_PORTO,\n"
    "  INC.CODIGO_INCOTERMS, INC.DESCRICAO DESCRICAO_INCOTERMS,\n"
    "  FP.CODIGO_FORMA_PAGAMENTO, FP.DESCRICAO DESCRICAO_FORMA_PAGAMENTO,\n"
    "  MOE.DESCRICAO DESCRICAO_MOEDA, MOE.CIFRA CIFRA_MOEDA,\n"
    "  AGE.RAZAO_SOCIAL RAZAO_SOCIAL_AGENTE, DESP.RAZAO_SOCIAL RAZAO_SOCIAL_DESPACHANTE,\n"
    "  CASE WHEN OV.TIPO_CONSIGNATARIO = 'N' THEN 'Nominal' ELSE 'Ao Portador' END DESCRICAO_TIPO_CONSIGNATARIO,\n"
    "  DECODE(OV.TIPO_COMISSAO, 'G', 'Conta Gráfica', 'R', 'Remeter', 'S', 'Sem Comissão',\n"
    "         'P', 'Pago em Território Nacional', 'D', 'Deduzido da Fatura') DESCRICAO_TIPO_COMISSAO,\n"
    "  BAN.NOME NOME_BANCO, MN.CIFRA CIFRA_MOEDA_NACIONAL,\n"
    "  CC.NUMERO_CONTRATO NUMERO_CONTRATO_PREFERENCIA, CC.CODIGO_BANCO CODIGO_BANCO_PREFERENCIA,\n"
    "  BCC.NOME NOME_BANCO_PREFERENCIA,\n"
    "  DA.DESCRICAO DESCRICAO_DESTINO_ABATE,\n"
    "  (SELECT COUNT(*) FROM KORVA_VEN.INVOICE I WHERE I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA) QTD_INVOICE,\n"
    "  (SELECT COUNT(*) FROM KORVA_VEN.INVOICE I, KORVA_VEN.CONTAINER C\n"
    "    WHERE C.ID_INVOICE = I.ID_INVOICE AND I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA) CONTAINER,\n"
    "  EMP.RAZAO_SOCIAL DESC_EMPRESA_FATURAMENTO, EMP.NOME_FANTASIA,\n"
    "  CASE WHEN OV.DATA_CONCLUSAO_EXPEDICAO IS NULL THEN NULL\n"
    "       ELSE OV.USUARIO_CONCLUSAO_EXPEDICAO || ' - ' ||\n"
    "            TO_CHAR(OV.DATA_CONCLUSAO_EXPEDICAO, 'DD/MM/YYYY HH24:MI:SS') END FECHAMENTO,\n"
    "  PRO.NUMERO_PROFORMA, PRO.CUSTOMERS_NUMBER,\n"
    "  NVL(PRO.IMPORTADOR, ENTP.NOME) IMPORTADOR_PROFORMA,\n"
    "  SUBSTR((SELECT LISTAGG(P.DESCRICAO, ',') WITHIN GROUP (ORDER BY P.DESCRICAO)\n"
    "            FROM KORVA_VEN.ORDEM_VENDA_ITEM IT, KORVA_VEN.PRODUTO P\n"
    "           WHERE P.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO AND IT.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA),\n"
    "         1, 500) DESCRICAO_PRODUTO,\n"
    "  IDI.DESCRICAO DESCRICAO_IDIOMA,\n"
    "  PE.UTILIZA_INTEGRACAO_OSGT,\n"
    // the order's latest queue row: the greatest time, then the greatest key
    "  (SELECT DECODE(Q.STATUS_INTEGRACAO, 'P', 'PENDENTE', 'I', 'REALIZADA', 'E', 'ERRO')\n"
    "     FROM KORVA_VEN.INTEGRACAO_OSGT Q\n"
    "    WHERE Q.CODIGO_EMPRESA = OV.CODIGO_EMPRESA AND Q.TABELA = 'ORDEM_VENDA' AND Q.CHAVE = OV.ID_ORDEM_VENDA\n"
    "      AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.INTEGRACAO_OSGT Q2\n"
    "                       WHERE Q2.CODIGO_EMPRESA = Q.CODIGO_EMPRESA AND Q2.TABELA = Q.TABELA AND Q2.CHAVE = Q.CHAVE\n"
    "                         AND (Q2.DATA_TRANSACAO > Q.DATA_TRANSACAO OR (Q2.DATA_TRANSACAO = Q.DATA_TRANSACAO\n"
    "                              AND Q2.ID_INTEGRACAO_OSGT > Q.ID_INTEGRACAO_OSGT)))) STATUS_INTEGRACAO,\n"
    "  DA.EXIGE_CONTROLE_CONTRA_MARCA, DA.VOLUME_MAXIMO_CONTRA_MARCA QUANTIDADE_MAXIMA_VOLUME,\n"
    "  DA.PESO_MAXIMO_CONTRA_MARCA QUANTIDADE_MAXIMA_PESO,\n"
    "  COMP.NOME NOME_COMPRADOR\n"
    "FROM KORVA_VEN.ORDEM_VENDA OV\n"
    "  JOIN KORVA_VEN.PARAMETRO_EXPORTACAO PE ON PE.CODIGO_EMPRESA = OV.CODIGO_EMPRESA\n"
    "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = OV.CODIGO_EMPRESA\n"
    "  JOIN KORVA.CONFIG_KORVA CFG ON 1 = 1\n"
    "  JOIN KORVA_FIN.INDICE MN ON MN.CODIGO_INDICE = CFG.MOEDA_NACIONAL\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = OV.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE CON ON CON.CODIGO_CLIENTE = OV.CODIGO_CONSIGNATARIO\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE NOTI ON NOTI.CODIGO_CLIENTE = OV.CODIGO_NOTIFICADO\n"
    "  LEFT JOIN KORVA_FIS.PAIS PAIS ON PAIS.ID_PAIS = OV.PAIS_DESTINO\n"
    "  LEFT JOIN KORVA_VEN.PORTO PORTO ON PORTO.SEQUENCIAL_PORTO = OV.PORTO_DESTINO\n"
    "  LEFT JOIN KORVA_VEN.INCOTERMS INC ON INC.ID_INCOTERMS = OV.ID_INCOTERMS\n"
    "  LEFT JOIN KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO FP\n"
    "         ON FP.ID_FORMA_PAGAMENTO_EXPORTACAO = OV.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
    "  LEFT JOIN KORVA_FIN.INDICE MOE ON MOE.CODIGO_INDICE = OV.CODIGO_MOEDA\n"
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE AGE ON AGE.CODIGO_REPRESENTANTE = OV.CODIGO_AGENTE\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR DESP ON DESP.CODIGO_FORNECEDOR = OV.CODIGO_DESPACHANTE\n"
    "  LEFT JOIN KORVA_FIN.BANCO BAN ON BAN.CODIGO_BANCO = OV.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.CONTRATO_CAMBIO CC ON CC.ID_CONTRATO_CAMBIO = OV.ID_CONTRATO_CAMBIO_PREFERENCIA\n"
    "  LEFT JOIN KORVA_FIN.BANCO BCC ON BCC.CODIGO_BANCO = CC.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
    "  LEFT JOIN KORVA_VEN.PROFORMA PRO ON PRO.ID_PROFORMA = OV.ID_PROFORMA\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE ENTP ON ENTP.CODIGO_ENTIDADE = PRO.CODIGO_IMPORTADOR\n"
    "  LEFT JOIN KORVA_PCP.IDIOMA IDI ON IDI.ID_IDIOMA = OV.ID_IDIOMA\n"
    "  LEFT JOIN KORVA_VEN.ENTIDADE COMP ON COMP.ID_ENTIDADE = OV.CODIGO_COMPRADOR\n"
    "WHERE OV.CODIGO_EMPRESA = :codigo_empresa\n"
    "  AND (:chave = 0 OR OV.ID_ORDEM_VENDA = :chave)\n"
    "  AND OV.CATEGORIA = :categoria\n"
    "/*AB Ambas, A Aberta, F Fechada*/\n"
    "  AND (:situacao = 'AB' OR (:situacao = 'A' AND OV.DATA_CONCLUSAO_EXPEDICAO IS NULL)\n"
    "       OR (:situacao = 'F' AND OV.DATA_CONCLUSAO_EXPEDICAO IS NOT NULL))\n"
    "ORDER BY OV.ID_ORDEM_VENDA DESC";

TF_OrdemVendaExportacao::TF_OrdemVendaExportacao() {
    SetCaption("Ordem Venda de Exportação");
    MainTable->SQL().SetText(SqlOrdemVendaExportacao);
    MainTable->AfterOpen = [this](db::TDataSet& d) { MainTableAfterOpen(d); };

    Q_Empresa = std::make_unique<db::TQuery>("Q_Empresa");
    Q_Empresa->SetDatabaseName("Data_Base");
    Q_Empresa->SQL().SetText(
        "SELECT CODIGO_EMPRESA, UF, '(' || LPAD(CODIGO_EMPRESA, 2, '0') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL,\n"
        "       RAZAO_SOCIAL DESC_EMPRESA_FATURAMENTO, NOME_FANTASIA\n"
        "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ORDER BY 3");
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    cdsSemanas = std::make_unique<db::TClientDataSet>("cdsSemanas");
    cdsSemanas->AddField("NUMERO_SEMANA", db::ftInteger);
    cdsSemanas->AddField("SEMANA", db::ftString, 10);
    dsSemanas = std::make_unique<db::TDataSource>(cdsSemanas.get());

    auto& filtros = ui::CreateControl<ui::TPanel>(*this, "Panel1", this);
    DBLookupComboBox1 = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "DBLookupComboBox1", &filtros);
    DBLookupComboBox1->ListSource = DS_Empresa.get();
    DBLookupComboBox1->KeyField = "CODIGO_EMPRESA";
    DBLookupComboBox1->ListField = "RAZAO_SOCIAL";
    auto& situacao = ui::CreateControl<ui::TPanel>(*this, "pnlSituacao", &filtros);
    auto& categoria = ui::CreateControl<ui::TPanel>(*this, "pnlCategoria", &filtros);
    auto radio = [&](const char* nome, const char* texto, ui::TPanel& grupo) {
        auto& r = ui::CreateControl<ui::TRadioButton>(*this, nome, &grupo);
        r.SetCaption(texto);
        return &r;
    };
    RdBtnAbertas = radio("RdBtnAbertas", "Abertas", situacao);
    RdBtnFechadas = radio("RdBtnFechadas", "Fechadas", situacao);
    RdBtnAmbas = radio("RdBtnAmbas", "Ambas", situacao);
    rbComContrato = radio("rbComContrato", "Com Contrato", categoria);
    rbSemContrato = radio("rbSemContrato", "Sem Contrato", categoria);
    RdBtnAbertas->SetChecked(true);
    rbComContrato->SetChecked(true);
    for (ui::TRadioButton* r : {RdBtnAbertas, RdBtnFechadas, RdBtnAmbas, rbComContrato, rbSemContrato})
        r->OnClick = [this](ui::TObject*) { B_Localiza->Click(); };
    B_LocalizaInvoice = &forms::AddToolButton(*this, *ToolBar1, "B_LocalizaInvoice", "Pes&quisa Avançada", "Localizar Invoice");
    B_LocalizaInvoice->OnClick = [this](ui::TObject* s) { B_LocalizaInvoiceClick(s); };
    grdOV = &ui::CreateControl<ui::TDBGrid>(*this, "grdOV", this);
    grdOV->SetDataSource(DS_MainTable.get());
    grdOV->SetReadOnly(true);
    Grid = grdOV;
    B_Print->SetVisible(false);
    Imprime1->SetVisible(false);
    B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

TF_OrdemVendaExportacao::~TF_OrdemVendaExportacao() {
    if (F_OrdemVendaExportacao == this) F_OrdemVendaExportacao = nullptr;
}

void TF_OrdemVendaExportacao::PreencheSemanas() {
    cdsSemanas->Close();
    cdsSemanas->CreateDataSet();
    cdsSemanas->EmptyDataSet();
    for (int semana = 1; semana <= 52; ++semana) {
        char texto[16];
        std::snprintf(texto, sizeof texto, "Week %.2d", semana);
        cdsSemanas->Append();
        cdsSemanas->FieldByName("NUMERO_SEMANA").SetValue(rtl::Variant(semana));
        cdsSemanas->FieldByName("SEMANA").SetValue(rtl::Variant(std::string(texto)));
        cdsSemanas->Post();
    }
    cdsSemanas->First();
}

void TF_OrdemVendaExportacao::FormShow(ui::TObject* Sender) {
    PreencheSemanas();
    MainTable->ParamByName("codigo_empresa").SetValue(rtl::Variant::Null());
    MainTable->ParamByName("chave").SetValue(rtl::Variant(0));
    MainTable->ParamByName("categoria").SetValue(rtl::Variant(std::string("C")));
    MainTable->ParamByName("situacao").SetValue(rtl::Variant(std::string("A")));
    TF_EntryGrid5::FormShow(Sender);
    Q_Empresa->Close();
    Q_Empresa->Open();
    DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    B_Localiza->Click();
}

void TF_OrdemVendaExportacao::B_LocalizaClick(ui::TObject* Sender) {
    TF_EntryGrid5::B_LocalizaClick(Sender);
    MainTable->Close();
    MainTable->ParamByName("codigo_empresa").SetValue(DBLookupComboBox1->KeyValue());
    MainTable->ParamByName("situacao")
        .SetValue(rtl::Variant(std::string(RdBtnAbertas->Checked() ? "A" : RdBtnFechadas->Checked() ? "F" : "AB")));
    MainTable->ParamByName("chave").SetValue(rtl::Variant(0));
    MainTable->ParamByName("categoria").SetValue(rtl::Variant(std::string(rbComContrato->Checked() ? "C" : "S")));
    MainTable->Open();
}

void TF_OrdemVendaExportacao::B_LocalizaInvoiceClick(ui::TObject*) {
    // the order locator comes with its own screen
    frame::NotAvailableYet("Pes&quisa Avançada");
}

void TF_OrdemVendaExportacao::MainTableAfterOpen(db::TDataSet&) { Ativa_Desativa_Botoes(); }
