#pragma once
// TF_Preview: the modal report preview: first, prior, next and last page, a
// page number to go to, zoom presets, keyboard scrolling and printing.
#include <memory>
#include <string>

#include "platform/ui/NumEdit.h"
#include "platform/print/Preview.h"
#include "platform/print/Report.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Session.h"
#include "platform/ui/StdCtrls.h"

class TF_Preview : public ui::TForm, public ui::TDocumentView {
public:
    TF_Preview();

    ui::TPanel* ppViewer1 = nullptr;
    ui::TLabel* L_Status = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TSpeedButton* B_Imprime = nullptr;
    ui::TGroupBox* GroupPaginacao = nullptr;
    ui::TSpeedButton* SpeedButton3 = nullptr;
    ui::TSpeedButton* SpeedButton4 = nullptr;
    ui::TSpeedButton* SpeedButton5 = nullptr;
    ui::TSpeedButton* SpeedButton6 = nullptr;
    ui::TNumEdit* NumEdit1 = nullptr;
    ui::TGroupBox* GroupZoom = nullptr;
    ui::TComboBox* RaruzoComboBox1 = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Imprime1 = nullptr;
    ui::TMenuItem* Irparapgina1 = nullptr;
    ui::TMenuItem* Zoom1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    // Lays the report out, attaches it to the viewer and shows the window modally.
    void Execute(print::TReport& Report);

    // The viewer's state.
    int AbsolutePageNo() const { return page_; }
    int PageCount() const { return model_ ? model_->PageCount() : 0; }
    // Zoom in percent of the normal size; 0 with "page width", -1 with "whole page".
    int ZoomPercent() const { return zoom_; }
    int VertPosition() const { return vert_; }
    int HorzPosition() const { return horz_; }
    const print::TPreviewModel* Model() const { return model_.get(); }
    // The report was printed or saved to a file from this preview.
    bool Impresso() const { return impresso_; }
    // A browser session shows the whole report as a PDF.
    void SaveDocumentPdf(const std::string& path) const override;
    int DocumentVersion() const override { return version_; }

    virtual void FormShow(ui::TObject* Sender);
    virtual void SpeedButton3Click(ui::TObject* Sender);
    virtual void SpeedButton4Click(ui::TObject* Sender);
    virtual void SpeedButton5Click(ui::TObject* Sender);
    virtual void SpeedButton6Click(ui::TObject* Sender);
    virtual void B_ImprimeClick(ui::TObject* Sender);
    virtual void B_SairClick(ui::TObject* Sender);
    virtual void Irparapgina1Click(ui::TObject* Sender);
    virtual void Zoom1Click(ui::TObject* Sender);
    virtual void RaruzoComboBox1Change(ui::TObject* Sender);
    virtual void NumEdit1Enter(ui::TObject* Sender);
    virtual void NumEdit1Exit(ui::TObject* Sender);
    virtual void NumEdit1KeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift);

    // Pixels of the scroll box (a page of the report at the current zoom).
    static constexpr int ScrollIncrement = 20;
    static constexpr int VisibleHeight = 600;
    int VertRange() const;

private:
    void GotoPage(int page);
    void PageChanged();
    void Status(const std::string& text);

    std::unique_ptr<print::TPreviewModel> model_;
    int version_ = 0;
    bool permiteArquivo_ = false;
    bool impresso_ = false;
    std::string arquivo_;
    int page_ = 0;
    int zoom_ = 0;
    int vert_ = 0;
    int horz_ = 0;
    bool Executed = false;
};

// Sends the report to the printer through the print dialog; when the report
// allows printing to a file and the user names one, writes it there as PDF.
// False when the user cancelled (nothing printed or saved).
bool ImprimeRelatorio(print::TReport& Report);
