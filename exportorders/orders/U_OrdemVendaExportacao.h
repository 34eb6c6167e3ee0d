#pragma once
// TF_OrdemVendaExportacao: the export order list of one company, filtered by
// situation (open, closed, both) and category (with or without contract).
// Its query MainTable is the only copy of the order row while an editor is open.
#include <memory>
#include <string>

#include "platform/db/MemData.h"
#include "platform/ui/DBCtrls.h"
#include "salesplug/C_EntryGrid5.h"

class TF_OrdemVendaExportacaoDetalhe;

class TF_OrdemVendaExportacao : public TF_EntryGrid5 {
public:
    TF_OrdemVendaExportacao();
    ~TF_OrdemVendaExportacao() override;

    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::TRadioButton* RdBtnAbertas = nullptr;
    ui::TRadioButton* RdBtnFechadas = nullptr;
    ui::TRadioButton* RdBtnAmbas = nullptr;
    ui::TRadioButton* rbComContrato = nullptr;
    ui::TRadioButton* rbSemContrato = nullptr;
    ui::TSpeedButton* B_LocalizaInvoice = nullptr;
    ui::TDBGrid* grdOV = nullptr;

    std::unique_ptr<db::TQuery> Q_Empresa;
    std::unique_ptr<db::TDataSource> DS_Empresa;
    std::unique_ptr<db::TClientDataSet> cdsSemanas;
    std::unique_ptr<db::TDataSource> dsSemanas;

    // Proforma number the order had before the edit being saved.
    std::string vNumeroProformaOld;
    // Asked before the save's transaction whether a changed proforma takes
    // the order's products with it; No leaves the order in edit with the
    // number it had and stops the save.
    void PerguntaProforma(db::TDataSet& d);
    bool proformaAceita_ = false;  // the answer, for the save's AfterPost

    // The order editor, created once with the list.
    TF_OrdemVendaExportacaoDetalhe* Detalhe = nullptr;

    void FormCreate(ui::TObject* Sender);
    void FormShow(ui::TObject* Sender);
    void B_NovoClick(ui::TObject* Sender);
    void B_AlteraClick(ui::TObject* Sender);
    void B_ExcluiClick(ui::TObject* Sender);
    void ReabreNaOrdem();
    void B_LocalizaClick(ui::TObject* Sender);
    void B_LocalizaInvoiceClick(ui::TObject* Sender);
    void MainTableAfterOpen(db::TDataSet& DataSet);
    // The order header's defaults and save rules (every post of the order runs them).
    void MainTableAfterInsert(db::TDataSet& DataSet);
    void MainTableBeforePost(db::TDataSet& DataSet);
    void MainTableAfterPost(db::TDataSet& DataSet);

    // The week names the editor's ship-week selectors offer: "Week 01" .. "Week 52".
    void PreencheSemanas();
};

extern TF_OrdemVendaExportacao* F_OrdemVendaExportacao;

// The list query (program 7314): every stored column of the order plus the
// derived ones; parameters codigo_empresa, chave, categoria, situacao.
// The outer joins of an order row's look-ups (importer, consignee, notify party,
// country, port, incoterms, payment form, currency, agent, forwarder, banks,
// preferred contract, slaughter destination), on OV.
#define KORVA_LOOKUPS_ORDEM_VENDA \
    "  LEFT JOIN KORVA_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = OV.CODIGO_CLIENTE\n" \
    "  LEFT JOIN KORVA_FIN.CLIENTE CON ON CON.CODIGO_CLIENTE = OV.CODIGO_CONSIGNATARIO\n" \
    "  LEFT JOIN KORVA_FIN.CLIENTE NOTI ON NOTI.CODIGO_CLIENTE = OV.CODIGO_NOTIFICADO\n" \
    "  LEFT JOIN KORVA_FIS.PAIS PAIS ON PAIS.ID_PAIS = OV.PAIS_DESTINO\n" \
    "  LEFT JOIN KORVA_VEN.PORTO PORTO ON PORTO.SEQUENCIAL_PORTO = OV.PORTO_DESTINO\n" \
    "  LEFT JOIN KORVA_VEN.INCOTERMS INC ON INC.ID_INCOTERMS = OV.ID_INCOTERMS\n" \
    "  LEFT JOIN KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO FP\n" \
    "         ON FP.ID_FORMA_PAGAMENTO_EXPORTACAO = OV.ID_FORMA_PAGAMENTO_EXPORTACAO\n" \
    "  LEFT JOIN KORVA_FIN.INDICE MOE ON MOE.CODIGO_INDICE = OV.CODIGO_MOEDA\n" \
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE AGE ON AGE.CODIGO_REPRESENTANTE = OV.CODIGO_AGENTE\n" \
    "  LEFT JOIN KORVA_MAT.FORNECEDOR DESP ON DESP.CODIGO_FORNECEDOR = OV.CODIGO_DESPACHANTE\n" \
    "  LEFT JOIN KORVA_FIN.BANCO BAN ON BAN.CODIGO_BANCO = OV.CODIGO_BANCO\n" \
    "  LEFT JOIN KORVA_FIN.CONTRATO_CAMBIO CC ON CC.ID_CONTRATO_CAMBIO = OV.ID_CONTRATO_CAMBIO_PREFERENCIA\n" \
    "  LEFT JOIN KORVA_FIN.BANCO BCC ON BCC.CODIGO_BANCO = CC.CODIGO_BANCO\n" \
    "  LEFT JOIN KORVA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
extern const char* const SqlOrdemVendaExportacao;

// True when the representative has a commission type in its register.
bool AgentePossuiTipoComissao(const rtl::Variant& CodigoAgente);
