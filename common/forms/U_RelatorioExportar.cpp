/*
 * Reuses a search form as an export dialog: the inherited search button becomes "Salvar", and the
 * detail and print buttons are hidden. Saving runs the inherited click first, then hands either
 * the report or the data set to F_Print_Form5, which is created and released with this form.
 */
#include "common/forms/U_RelatorioExportar.h"

#include "common/forms/C_Print_Form5.h"
#include "platform/rtl/Strings.h"

TF_RelatorioExportar::TF_RelatorioExportar() {
    SetCaption("Exportar");
    cxComboFormaExportar = &ui::CreateControl<ui::TComboBox>(*this, "cxComboFormaExportar", this);
    cxComboFormaExportar->Style = ui::TComboBoxStyle::csDropDownList;
    cxComboFormaExportar->SetHint("Formato");
    // B_LocalizaClick compares the selected text with these two names, so they must stay the same
    // in both places.
    cxComboFormaExportar->Items().Add("Excel");
    cxComboFormaExportar->Items().Add("PDF");
    cxComboFormaExportar->SetTabStop(true);
    caminho = &ui::CreateControl<ui::TEdit>(*this, "caminho", this);
    caminho->SetHint("Caminho");
    caminho->SetTabStop(true);
    b_arquivo = &ui::CreateControl<ui::TSpeedButton>(*this, "b_arquivo", this);
    b_arquivo->OnClick = [this](ui::TObject* s) { b_arquivoClick(s); };
    SaveDialog1 = &ui::Create<ui::TSaveDialog>(*this, "SaveDialog1");
    SaveDialog1->DefaultExt = "xlsx";
    B_Localiza->SetCaption("&Salvar");
    B_Localiza->SetHint("Salvar");
    b_detalhe->SetVisible(false);
    b_imprime->SetVisible(false);
}

void TF_RelatorioExportar::FormCreate(ui::TObject* Sender) {
    TF_Consult_Form5::FormCreate(Sender);
    F_Print_Form5 = &ui::Application().CreateForm<TF_Print_Form5>("F_Print_Form5");
}

void TF_RelatorioExportar::FormShow(ui::TObject* Sender) {
    TF_Consult_Form5::FormShow(Sender);
    // Each showing starts with Excel selected.
    cxComboFormaExportar->SetItemIndex(0);
}

void TF_RelatorioExportar::FormDestroy(ui::TObject* Sender) {
    // The pointer is cleared after the release, so a second call skips it.
    if (F_Print_Form5) {
        F_Print_Form5->Release();
        F_Print_Form5 = nullptr;
    }
    TF_Consult_Form5::FormDestroy(Sender);
}

void TF_RelatorioExportar::b_arquivoClick(ui::TObject*) {
    // Cancelling keeps the path already entered.
    if (SaveDialog1->Execute()) caminho->SetText(SaveDialog1->FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(ui::TObject* Sender) {
    TF_Consult_Form5::B_LocalizaClick(Sender);
    // A path made up of blanks counts as missing. The inherited click has already run by then,
    // even if nothing gets exported.
    const std::string arquivo = rtl::Trim(caminho->Text());
    if (arquivo.empty()) {
        ui::MessageDlg("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        caminho->SetFocus();
        return;
    }
    if (cxComboFormaExportar->Text() == "PDF") {
        // The PDF branch adds the extension itself, so "vendas" becomes "vendas.pdf", while Excel
        // gets the path as entered. A null source exports nothing.
        if (ppRelatorio) F_Print_Form5->exportar_pdf(*ppRelatorio, arquivo + ".pdf");
    } else if (cxComboFormaExportar->Text() == "Excel") {
        if (Q_Registro) F_Print_Form5->exportar_excel2(*Q_Registro, arquivo);
    }
}
