/*
 * Turns an exception into what the user sees. Translate sorts it by type and message text: a
 * posting failure goes to the inconsistency screen, a failure of the database itself is worded
 * locally, and the rest is worded by a query in the database before this window opens modally. The
 * raw message stays in sMensagemTecnica, so that the popup menu can copy it together with the text
 * on display.
 */
#include "common/errors/U_Erro.h"

#include <memory>

#include "common/errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_Erro* F_Erro = nullptr;

namespace {

// Uses a fresh query for each statement. A failure leaves as an exception, which Limpeza below
// depends on to decide what to report.
void Executa(const std::string& sql) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(sql);
    q.ExecSQL();
}

}  // namespace

TF_Erro::TF_Erro() {
    SetCaption("Mensagem");
    SetWidth(479);
    SetHeight(208);
    SetColor(ui::clWhite);
}

void TF_Erro::AfterConstruction() {
    Image1 = &ui::Create<ui::TImage>(*this, "Image1");
    Image1->SetParent(this);
    Image1->SetAlign(ui::TAlign::alClient);
    Image2 = &ui::Create<ui::TImage>(*this, "Image2");
    Image2->SetParent(this);
    Memo1 = &ui::Create<ui::TMemo>(*this, "Memo1");
    Memo1->SetParent(this);
    Memo1->SetReadOnly(true);
    Memo1->Font().Color = ui::clNavy;
    SpeedButton1 = &ui::Create<ui::TSpeedButton>(*this, "SpeedButton1");
    SpeedButton1->SetParent(this);
    SpeedButton1->SetCaption("&OK");
    SpeedButton1->Flat = true;
    SpeedButton1->Font().Color = ui::clNavy;
    SpeedButton1->Font().Style = ui::fsBold;
    SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Copiarinformaestcnicas1 = &PopupMenu1->AddItem(*this, "Copiarinformaestcnicas1", "Copiar informações técnicas");
    Copiarinformaestcnicas1->OnClick = [this](ui::TObject* s) { Copiarinformaestcnicas1Click(s); };
    // Enter works as the OK button: both end in SpeedButton1Click, whose modal result closes
    // ShowModal.
    Fechar1 = &PopupMenu1->AddItem(*this, "Fechar1", "Fechar", ui::ShortCut(ui::VK_RETURN, 0));
    Fechar1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
    Memo1->SetPopupMenu(PopupMenu1);
    ui::TForm::AfterConstruction();
}

void TF_Erro::SpeedButton1Click(ui::TObject*) { SetModalResult(ui::mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(ui::TObject*) {
    rtl::TStringList linhas;
    linhas.Add("****** Mensagem Exibida ******");
    linhas.Add(Memo1->Text());
    linhas.Add("");
    linhas.Add("****** Mensagem Técnica ******");
    linhas.Add(sMensagemTecnica);
    ui::Clipboard().SetAsText(linhas.Text());
}

void TF_Erro::Translate(ui::TObject*, const std::exception& E) {
    // A script or test that cannot go on is no error of the system: it passes.
    if (dynamic_cast<const ui::EInteractionFailure*>(&E)) throw ui::EInteractionFailure(E.what());
    const std::string mensagem = E.what();
    // Tested before the texts below, so a message with this mark anywhere in it never opens this
    // window.
    if (mensagem.find("CTB_ONLINE") != std::string::npos) {
        ProcessaInconsistenciaContabil();
        return;
    }
    sMensagemTecnica = mensagem;
    // A failure of the database file itself is told without asking the database, which may not answer.
    if (const db::DatabaseTrouble problema = db::ClassifyDatabaseError(mensagem); problema.kind != db::DatabaseTrouble::None) {
        Memo1->SetText(db::DatabaseTroubleMessage(problema));
        ShowModal();
        return;
    }
    {
        auto q = std::make_unique<db::TQuery>("Q_Erro");
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText("select KORVA.pkg_erro.mensagem_erro(:1) mensagem from dual");
        // The message travels as a bound value, so quotes inside it cannot break the statement.
        q->ParamByName("1").SetAsString(mensagem);
        q->Open();
        Memo1->SetText(q->FieldByName("mensagem").AsString());
    }
    ShowModal();
}

void TF_Erro::ProcessaInconsistenciaContabil() {
    // Runs before the guard below exists: if it fails, the exception leaves at once and the
    // clean-up is not run.
    Executa("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    // The clean-up runs whatever happens to the screen, and before the failure goes on.
    struct Limpeza {
        // Destructors are noexcept by default and a throw would end the program; noexcept(false)
        // lets a failed clean-up reach the caller.
        ~Limpeza() noexcept(false) {
            // Above zero only while the stack unwinds from a failure, for example in CreateForm or
            // ShowModal. An exception that a handler has already caught does not count.
            const bool falhando = std::uncaught_exceptions() > 0;
            try {
                Executa(
                    "BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                    "DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
            } catch (...) {
                if (!falhando) throw;  // the screen's own failure is the one reported
            }
        }
    } limpeza;
    auto& tela = ui::Application().CreateForm<TF_ProcessarContabilizacaoInconsistencia>(
        "F_ProcessarContabilizacaoInconsistencia");
    // Declared after limpeza, so it is destroyed first: the form and its open query are gone
    // before the rows are deleted.
    struct Libera {
        ui::TComponent& tela;
        ~Libera() { ui::Application().FreeComponent(tela); }
    } libera{tela};
    tela.Q_Inconsistencia->Close();
    tela.Q_Inconsistencia->Open();
    // With no rows nothing is shown, but both guards still run.
    if (!tela.Q_Inconsistencia->IsEmpty()) tela.ShowModal();
}
