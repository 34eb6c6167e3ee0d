/*
 * Shows a laid-out report in a modal window and prints it or saves it as PDF. Execute takes the
 * pages from the report into model_, resets the viewer's state and then blocks in ShowModal while
 * the handlers work on that state. Page changes go through GotoPage, which limits the number and
 * refreshes the page box and status text, while vert_ and horz_ hold the scroll position in
 * pixels. Printing from the window and printing directly share Imprime, so both follow the same
 * dialog rules.
 */
#include "common/forms/U_Preview.h"

#include <atomic>

#include <algorithm>
#include <filesystem>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr int ViewportWidth = 800;

// The print dialog over laid-out pages: the printer, or a PDF file when the
// user named one (its folder made when missing); a report that names its own
// file offers that name. False when nothing was printed or saved.
bool Imprime(const print::TPreviewModel& model, bool permiteArquivo, const std::string& arquivo) {
    // An empty report ends here, before the dialog is shown.
    if (model.PageCount() == 0) return false;
    ui::TPrintDialog dialogo;
    dialogo.FromPage = 1;
    dialogo.ToPage = model.PageCount();
    // a machine without a printer still keeps the report, as a PDF
    dialogo.AllowPrintToFile = true;
    // permiteArquivo decides just the suggested name; the user can choose a file either way.
    dialogo.FileName = permiteArquivo ? print::ExpandReportFileName(arquivo) : "";
    if (!dialogo.Execute()) return false;
    // A start of zero or less means page 1, and an end of zero or less means the last page. The
    // end never falls below the start: 5 to 2 in a ten-page report gives page 5 alone.
    const int first = model.ClampPage(dialogo.FromPage > 0 ? dialogo.FromPage : 1);
    const int last = std::max(first, model.ClampPage(dialogo.ToPage > 0 ? dialogo.ToPage : model.PageCount()));
    if (dialogo.PrintToFile) {
        const std::filesystem::path destino(print::ExpandReportFileName(dialogo.FileName));
        // A bare file name has no parent path, so no folder is made for it. If making the folder
        // fails, the exception leaves before anything is saved.
        if (destino.has_parent_path()) std::filesystem::create_directories(destino.parent_path());
        model.SaveRange(destino.string(), first, last);
        return true;
    }
    // The number of copies applies to the printer; a saved file holds the range once.
    model.PrintRange(first, last, "", dialogo.Copies);
    return true;
}

}  // namespace

TF_Preview::TF_Preview() {
    SetCaption("Visualização");
    SetKeyPreview(true);
    ToolBar1 = &ui::CreateControl<ui::TToolBar>(*this, "ToolBar1", this);
    ToolBar1->SetAlign(ui::TAlign::alTop);
    ToolBar1->ButtonHeight = 50;
    ToolBar1->ButtonWidth = 87;
    ToolBar1->ShowCaptions = true;
    auto botao = [this](ui::TWinControl* parent, const std::string& name, const std::string& caption,
                        const std::string& hint) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(*this, name, parent);
        b.SetCaption(caption);
        b.SetHint(hint);
        b.SetShowHint(true);
        return &b;
    };
    B_Sair = botao(ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    B_Imprime = botao(ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
    GroupPaginacao = &ui::CreateControl<ui::TGroupBox>(*this, "GroupPaginacao", ToolBar1);
    GroupPaginacao->SetCaption("Paginação");
    SpeedButton3 = botao(GroupPaginacao, "SpeedButton3", "", "Primeira página");
    SpeedButton4 = botao(GroupPaginacao, "SpeedButton4", "", "Página anterior");
    SpeedButton5 = botao(GroupPaginacao, "SpeedButton5", "", "Próxima página");
    SpeedButton6 = botao(GroupPaginacao, "SpeedButton6", "", "Última página");
    NumEdit1 = &ui::CreateControl<ui::TNumEdit>(*this, "NumEdit1", GroupPaginacao);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetHint("Ir para a página ...");
    NumEdit1->SetAlignment(ui::TAlignment::taCenter);
    NumEdit1->SetValue(1);
    NumEdit1->SetTabStop(true);
    GroupZoom = &ui::CreateControl<ui::TGroupBox>(*this, "GroupZoom", ToolBar1);
    GroupZoom->SetCaption("Zoom");
    RaruzoComboBox1 = &ui::CreateControl<ui::TComboBox>(*this, "RaruzoComboBox1", GroupZoom);
    RaruzoComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    RaruzoComboBox1->SetTabStop(true);
    // RaruzoComboBox1Change compares these texts literally, so a change here must be repeated
    // there. A new percentage needs no change there as long as it is a whole number followed by
    // "%".
    for (const char* item : {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                             "100%", "150%"})
        RaruzoComboBox1->Items().Add(item);
    L_Status = &ui::CreateControl<ui::TLabel>(*this, "L_Status", this);
    L_Status->SetCaption("...");
    ppViewer1 = &ui::CreateControl<ui::TPanel>(*this, "ppViewer1", this);
    ppViewer1->SetAlign(ui::TAlign::alClient);
    ppViewer1->SetColor(ui::clWindow);

    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Imprime1 = &PopupMenu1->AddItem(*this, "Imprime1", "Imprime", ui::ShortCut('P', ui::ssCtrl));
    Irparapgina1 = &PopupMenu1->AddItem(*this, "Irparapgina1", "Ir para página ...", ui::ShortCut('G', ui::ssCtrl));
    Zoom1 = &PopupMenu1->AddItem(*this, "Zoom1", "Zoom", ui::ShortCut('Z', ui::ssCtrl));
    Sair1 = &PopupMenu1->AddItem(*this, "Sair1", "Sair", ui::ShortCut(ui::VK_ESCAPE, 0));
    SetPopupMenu(PopupMenu1);

    // The handlers call virtual methods through this, so a derived form can override them without
    // rewiring. Button and menu item share one handler for closing and one for printing.
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    Sair1->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
    Imprime1->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
    SpeedButton3->OnClick = [this](ui::TObject* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](ui::TObject* s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](ui::TObject* s) { SpeedButton5Click(s); };
    SpeedButton6->OnClick = [this](ui::TObject* s) { SpeedButton6Click(s); };
    Irparapgina1->OnClick = [this](ui::TObject* s) { Irparapgina1Click(s); };
    Zoom1->OnClick = [this](ui::TObject* s) { Zoom1Click(s); };
    RaruzoComboBox1->OnChange = [this](ui::TObject* s) { RaruzoComboBox1Change(s); };
    NumEdit1->OnEnter = [this](ui::TObject* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](ui::TObject* s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { NumEdit1KeyDown(s, k, sh); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

// Writes the whole report whatever page or zoom is on screen; without a model or pages no file is
// written.
void TF_Preview::SaveDocumentPdf(const std::string& path) const {
    if (model_ && model_->PageCount() > 0) model_->SaveRange(path, 1, model_->PageCount());
}

void TF_Preview::Execute(print::TReport& Report) {
    model_ = std::make_unique<print::TPreviewModel>(Report.Generate());
    // unique across previews: a new preview may stand where a freed one stood
    static std::atomic<int> versions{0};
    // The first preview gets 1, so 0 means that Execute has not run yet.
    version_ = ++versions;
    // Both settings are copied, so the print button works from the model and these members without
    // going back to the report.
    permiteArquivo_ = Report.AllowPrintToFile;
    arquivo_ = Report.TextFileName;
    // Page 0 stands for an empty report; otherwise pages count from 1.
    page_ = model_->PageCount() > 0 ? 1 : 0;
    vert_ = horz_ = 0;
    impresso_ = false;
    // The state must be complete before ShowModal, which returns when the window is closed.
    PageChanged();
    ShowModal();
}

void TF_Preview::FormShow(ui::TObject*) {
    Executed = false;
    RaruzoComboBox1->SetItemIndex(0);
    // Set directly to match the first item of the list, so the zoom does not depend on the change
    // handler running.
    zoom_ = 0;
}

// Height of the current page in pixels at the current zoom, rounded down. An A4 portrait page of
// 297 mm gives 1122 at 100% and 561 at 50%. With no page it is 0, so there is nothing to scroll.
int TF_Preview::VertRange() const {
    if (!model_ || page_ < 1) return 0;
    const print::TPage& p = model_->Page(page_);
    double factor = zoom_ / 100.0;
    if (zoom_ == 0) factor = model_->ZoomPageWidth(page_, ViewportWidth);
    else if (zoom_ < 0) factor = model_->ZoomWholePage(page_, ViewportWidth, VisibleHeight);
    return static_cast<int>(p.Height / 25.4 * 96 * factor);
}

// Leaves vert_ alone, because callers differ: the buttons go to the top of the page, while Page Up
// enters the previous page at its bottom.
void TF_Preview::GotoPage(int page) {
    if (!model_ || model_->PageCount() == 0) return;
    page_ = model_->ClampPage(page);
    PageChanged();
}

// Writes the accepted page back to the edit, so a typed number outside the report is replaced by
// the page really shown.
void TF_Preview::PageChanged() {
    NumEdit1->SetValue(page_);
    Status(model_ && model_->PageCount() > 0
               ? "Página " + std::to_string(page_) + " de " + std::to_string(model_->PageCount())
               : "...");
}

void TF_Preview::Status(const std::string& text) { L_Status->SetCaption(text); }

void TF_Preview::SpeedButton3Click(ui::TObject*) { vert_ = 0, GotoPage(1); }

// On the first page the limit in GotoPage keeps page 1, and the view still returns to its top.
void TF_Preview::SpeedButton4Click(ui::TObject*) { vert_ = 0, GotoPage(page_ - 1); }

void TF_Preview::SpeedButton5Click(ui::TObject*) { vert_ = 0, GotoPage(page_ + 1); }

void TF_Preview::SpeedButton6Click(ui::TObject*) { vert_ = 0, GotoPage(PageCount()); }

void TF_Preview::B_ImprimeClick(ui::TObject*) {
    // Set on success and not cleared on cancel, so one finished print counts until the next
    // Execute.
    if (model_ && Imprime(*model_, permiteArquivo_, arquivo_)) impresso_ = true;
}

// Lays the report out afresh and goes straight to the dialog, without a preview window.
bool ImprimeRelatorio(print::TReport& Report) {
    const print::TPreviewModel modelo(Report.Generate());
    return Imprime(modelo, Report.AllowPrintToFile, Report.TextFileName);
}

void TF_Preview::B_SairClick(ui::TObject*) { Close(); }

// Moves the focus to the page box; the jump itself comes with Enter or when the box is left.
void TF_Preview::Irparapgina1Click(ui::TObject*) { NumEdit1->SetFocus(); }

void TF_Preview::Zoom1Click(ui::TObject*) { RaruzoComboBox1->SetFocus(); }

void TF_Preview::RaruzoComboBox1Change(ui::TObject*) {
    const std::string item = RaruzoComboBox1->Text();
    if (item == "Largura da Página") zoom_ = 0;
    else if (item == "Página Inteira") zoom_ = -1;
    else if (item == "Tamanho Normal") zoom_ = 100;
    else if (!item.empty() && item.back() == '%') zoom_ = std::stoi(item.substr(0, item.size() - 1));
    // Needs the new zoom_ first. A smaller page may end above the old position: going from 150% to
    // 50% on A4 portrait brings the limit from 1083 down to 0.
    vert_ = std::min(vert_, std::max(0, VertRange() - VisibleHeight));
    // The scrolling keys are handled by the page box, so it takes the focus back from the list.
    if (NumEdit1->CanFocus()) NumEdit1->SetFocus();
}

void TF_Preview::NumEdit1Enter(ui::TObject*) {
    // every page is laid out when the report is attached, so any number can be reached
    Executed = true;
}

void TF_Preview::NumEdit1Exit(ui::TObject*) {
    // Runs both on leaving the box and on Enter; a fraction is cut off.
    GotoPage(static_cast<int>(NumEdit1->Value()));
}

void TF_Preview::NumEdit1KeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift) {
    // The lowest scroll position of the current page, 0 when the page fits. A4 portrait at 100%
    // gives 1122 - 600 = 522.
    const int bottom = std::max(0, VertRange() - VisibleHeight);
    switch (Key) {
        case ui::VK_RETURN: NumEdit1Exit(Sender); break;
        case ui::VK_PRIOR:
            if (vert_ != 0) vert_ = std::max(0, vert_ - 10 * ScrollIncrement);
            else if (page_ > 1) {
                GotoPage(page_ - 1);
                // Worked out again after the jump, since bottom belongs to the page just left and
                // heights may differ.
                vert_ = std::max(0, VertRange() - VisibleHeight);
            }
            break;
        case ui::VK_NEXT:
            // At a limit of 522, Page Down goes 0, 200, 400, 522 and then to the top of the next
            // page. On the last page it stays at the bottom.
            if (vert_ >= bottom) {
                if (page_ < PageCount()) {
                    GotoPage(page_ + 1);
                    vert_ = 0;
                }
            } else {
                vert_ = std::min(bottom, vert_ + 10 * ScrollIncrement);
            }
            break;
        case ui::VK_END:
            // The shift state must be Ctrl alone; with Shift held as well, the key scrolls within
            // the page.
            if (Shift == ui::ssCtrl) SpeedButton6Click(Sender);
            else vert_ = bottom;
            break;
        case ui::VK_HOME:
            if (Shift == ui::ssCtrl) SpeedButton3Click(Sender);
            else vert_ = 0;
            break;
        case ui::VK_UP: vert_ = std::max(0, vert_ - ScrollIncrement); break;
        case ui::VK_DOWN: vert_ = std::min(bottom, vert_ + ScrollIncrement); break;
        case ui::VK_LEFT: horz_ = std::max(0, horz_ - ScrollIncrement); break;
        case ui::VK_RIGHT: horz_ += ScrollIncrement; break;
        // Other keys, such as digits, keep their value and reach the edit.
        default: return;
    }
    // Marks the key as used so the edit does not act on it too.
    Key = 0;
}
