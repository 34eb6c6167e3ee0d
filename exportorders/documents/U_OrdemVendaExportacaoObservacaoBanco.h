#pragma once
// The register of standard observations per bank that the order editor's
// bank look-ups copy into an order: the list and its record editor.
#include "common/forms/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "salesplug/C_EntryGrid5.h"

class TF_OrdemVendaExportacaoObservacaoBancoDetalhe : public TF_DetailGrid5 {
public:
    TF_OrdemVendaExportacaoObservacaoBancoDetalhe();

    ui::TDBEdit* DBEdit1 = nullptr;        // "Banco"
    ui::TSpeedButton* b_banco = nullptr;
    ui::TDBText* DBText1 = nullptr;        // the bank's name
    ui::TDBMemo* DBMemo1 = nullptr;        // "Observação"

    void Liga(db::TDataSource* Fonte);
    void b_bancoClick(ui::TObject* Sender);
    void DBEdit1Exit(ui::TObject* Sender);
};

class TF_OrdemVendaExportacaoObservacaoBanco : public TF_EntryGrid5 {
public:
    TF_OrdemVendaExportacaoObservacaoBanco();
    ~TF_OrdemVendaExportacaoObservacaoBanco() override;

    ui::TDBGrid* DBGrid1 = nullptr;
    TF_OrdemVendaExportacaoObservacaoBancoDetalhe* F_OrdemVendaExportacaoObservacaoBancoDetalhe = nullptr;

    void FormShow(ui::TObject* Sender);
};
