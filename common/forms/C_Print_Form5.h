#pragma once
// TF_Print_Form5: the fifth-generation report-parameter form: the click
// guard, preview through TF_Preview, and export of a query to a spreadsheet
// file or of a report to a PDF file.
#include <functional>
#include <string>

#include "common/forms/PrintFormBase.h"
#include "platform/print/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Language.h"

class TF_Print_Form5 : public forms::TPrintFormBase {
public:
    TF_Print_Form5();

    ui::TsiLang* siLang_F_Print_Form5 = nullptr;

    // For heirs; the base never reads them.
    db::TQuery* MainTable = nullptr;
    print::TReport* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    std::string caminho;

    // The report in the preview window.
    void Preview(ui::TObject* Sender, print::TReport& Report);
    // The query as a spreadsheet, cells typed by how their text reads; no
    // office automation here: the file is written directly.
    void exportar_excel(db::TDataSet& Q_Registro, const std::string& caminho, int NumeroTotalColunas);
    // The query as a spreadsheet, cells typed by their fields; offers to open it.
    void exportar_excel2(db::TDataSet& Q_Registro, const std::string& caminho);
    void exportar_pdf(print::TReport& ppRelatorio, const std::string& caminho);
    void exportar_relatorio(db::TDataSet& Q_Registro, print::TReport* ppRelatorio, int NumeroTotalColunas);

    // How a finished file is handed to the user: by default the desktop's
    // opener with the file name as its one argument (never through a shell).
    // False when it could not be started.
    static std::function<bool(const std::string& Arquivo)> AbreArquivoExterno;

private:
    bool ConfirmaSobrescrever(const std::string& caminho);
    void AbrePlanilha(const std::string& Arquivo);
};

// The global instance the export dialog creates.
extern TF_Print_Form5* F_Print_Form5;
