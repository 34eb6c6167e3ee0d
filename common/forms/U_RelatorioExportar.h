#pragma once
// TF_RelatorioExportar: asks for the format ("Excel" or "PDF") and the file
// of an export and runs it through F_Print_Form5.
#include "common/forms/C_Consult_Form5.h"
#include "platform/print/Report.h"
#include "platform/ui/Dialogs.h"

class TF_RelatorioExportar : public TF_Consult_Form5 {
public:
    TF_RelatorioExportar();

    ui::TComboBox* cxComboFormaExportar = nullptr;
    ui::TEdit* caminho = nullptr;
    ui::TSpeedButton* b_arquivo = nullptr;
    ui::TSaveDialog* SaveDialog1 = nullptr;

    db::TDataSet* Q_Registro = nullptr;
    print::TReport* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormDestroy(ui::TObject* Sender) override;
    // "&Salvar".
    void B_LocalizaClick(ui::TObject* Sender) override;
    virtual void b_arquivoClick(ui::TObject* Sender);
};
