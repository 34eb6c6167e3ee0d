#pragma once
// The register of standard requirement observations that the order editor's
// "Exigências" tab copies into an order: the list and its record editor.
#include "common/forms/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "salesplug/C_EntryGrid5.h"

class TF_OrdemVendaDetalheExigenciaDetalhe : public TF_DetailGrid5 {
public:
    TF_OrdemVendaDetalheExigenciaDetalhe();

    ui::TDBText* DBText1 = nullptr;  // "Código"
    ui::TDBMemo* DBMemo1 = nullptr;  // "Observação"

    void Liga(db::TDataSource* Fonte);
};

class TF_OrdemVendaDetalheExigencia : public TF_EntryGrid5 {
public:
    TF_OrdemVendaDetalheExigencia();
    ~TF_OrdemVendaDetalheExigencia() override;

    ui::TDBGrid* DBGrid1 = nullptr;
    TF_OrdemVendaDetalheExigenciaDetalhe* F_OrdemVendaDetalheExigenciaDetalhe = nullptr;
};
