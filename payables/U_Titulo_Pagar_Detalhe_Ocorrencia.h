#pragma once
// TF_Titulo_Pagar_Detalhe_Ocorrencia ("Detalhes Ocorrências"): the entry of
// one occurrence of the title open in the title editor. Its controls are
// bound to the editor's occurrence history; the history's dataset events
// decide whether a row may be stored, this form looks the occurrence type up
// and fills the complement as the type asks.
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Ocorrencia();
    ~TF_Titulo_Pagar_Detalhe_Ocorrencia() override;

    TF_Titulo_Pagar_Detalhe* Editor = nullptr;

    ui::TDBDateEdit* DBDateEdit1 = nullptr;  // date, filled and locked
    ui::TDBEdit* DBEdit1 = nullptr;          // occurrence type
    ui::TButton* b_ocorrencia = nullptr;
    ui::TDBEdit* DBEdit2 = nullptr;          // the type's description
    ui::TMaskEdit* RaruzoMaskEdit1 = nullptr;  // complement (not bound: copied on change)
    ui::TDBMemo* DBMemo1 = nullptr;          // observation

    // Binds the data controls to the editor's occurrence rows.
    void Liga(db::TDataSource* Ocorrencias);
    void FormShow(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void b_ocorrenciaClick(ui::TObject* Sender);
    void DBEdit1Exit(ui::TObject* Sender);
    void RaruzoMaskEdit1Change(ui::TObject* Sender);

private:
    db::TDataSet& Ocorrencia() const;
};

// The refusal of a type the database user may not use (with the type's description).
std::string MensagemPermissaoOcorrencia(const std::string& Descricao);
