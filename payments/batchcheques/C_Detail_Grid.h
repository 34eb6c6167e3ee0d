#pragma once
// TF_Detail_Grid: the record dialog base of the batch cheque tool, shown by
// one of its operations over a dataset ('N' new, 'A' change, 'C' consult).
#include "common/forms/FormHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Forms.h"

class TF_Detail_Grid : public ui::TForm, public forms::TToolBarFrame {
public:
    TF_Detail_Grid();

    db::TDataSet* MainTable = nullptr;
    char operation = ' ';
    ui::TWinControl* FirstTabField = nullptr;
    bool press_ok = false;
    ui::TSpeedButton* B_OK = nullptr;
    ui::TSpeedButton* B_Cancela = nullptr;

    void NovoRegistro(db::TDataSet& CurrentTable);
    void AlteraRegistro(db::TDataSet& CurrentTable);
    void ConsultaRegistro(db::TDataSet& CurrentTable);

    virtual void FormActivate(ui::TObject* Sender);
    virtual void B_OKClick(ui::TObject* Sender);
    virtual void B_CancelaClick(ui::TObject* Sender);
    virtual void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);

private:
    void Mostra(db::TDataSet& tabela, char operacao);
    void FocaPrimeiro();
};
