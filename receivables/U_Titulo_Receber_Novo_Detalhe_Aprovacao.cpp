// Approval of manual receivable titles on the title editor: the situation
// strip, and the toolbar button that sends a title for approval (storing its
// report) or takes it back for editing.
#include "common/forms/EditorHelpers.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

namespace {

// The two captions also carry state. B_EnviarAprovacaoClick compares the button's caption with
// kEnviar to decide whether to send or take back, so other code must set the button only to one of
// these two texts.
constexpr const char* kEnviar = "Enviar Aprovação";
constexpr const char* kRetornar = "Retornar Edição";
constexpr const char* kDicaEnviar = "Enviar Título para Aprovação";
constexpr const char* kDicaRetornar = "Retornar Enviar Título Edição";
// TColor packs its bytes as blue, green, red: 0x000F9E00 is blue 0F, green 9E, red 00, and
// 0x00E4782B is blue E4, green 78, red 2B.
constexpr ui::TColor kVerde = 0x000F9E00;
constexpr ui::TColor kAzul = 0x00E4782B;

// An empty situation counts as "P", so a title without a recorded situation gets the pending
// strip.
std::string Situacao(db::TDataSet& t) {
    const std::string s = t.FieldByName("SITUACAO_APROVACAO").AsString();
    return s.empty() ? "P" : s;
}

}  // namespace

// Creates the button and the strip hidden; ConfiguraAprovacao decides later whether they show. It
// must run before DispoeLinhas, which dereferences the strip, Label36 and the four user and date
// texts made here.
void TF_Titulo_Receber_Novo_Detalhe::CriaAprovacao() {
    B_EnviarAprovacao = &forms::AddToolButton(*this, *ToolBar1, "B_EnviarAprovacao", kEnviar, kDicaEnviar);
    B_EnviarAprovacao->OnClick = [this](ui::TObject*) { B_EnviarAprovacaoClick(); };
    B_EnviarAprovacao->SetVisible(false);
    pnlSituacaoAprovacao = &ui::CreateControl<ui::TPanel>(*this, "pnlSituacaoAprovacao", this);
    pnlSituacaoAprovacao->SetVisible(false);
    DBText_DESCRICAO_SITUACAO = &ui::CreateControl<ui::TDBText>(*this, "DBText_DESCRICAO_SITUACAO", pnlSituacaoAprovacao);
    DBText_DESCRICAO_SITUACAO->SetDataField("DESCRICAO_SITUACAO_APROVACAO");
    // the "Usuários" box: who made the title and when, then who approved it
    DBText24 = &ui::CreateControl<ui::TDBText>(*this, "DBText24", this);
    DBText24->SetDataField("USUARIO_CRIACAO");
    DBText38 = &ui::CreateControl<ui::TDBText>(*this, "DBText38", this);
    DBText38->SetDataField("DATA_CRIACAO");
    Label36 = &ui::CreateControl<ui::TLabel>(*this, "Label36", this);
    Label36->SetCaption("Aprovação");
    DBText16 = &ui::CreateControl<ui::TDBText>(*this, "DBText16", this);
    DBText16->SetDataField("USUARIO_APROVA");
    DBText15 = &ui::CreateControl<ui::TDBText>(*this, "DBText15", this);
    DBText15->SetDataField("DATA_APROVA");
}

// True applies the profile of a new title, false the blocked one. B_EnviarAprovacaoClick calls it
// after each change of situation.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaCamposTitulo(bool Habilita) {
    AplicaPerfil(Habilita ? PerfilTitulo::Novo : PerfilTitulo::Bloqueado);
}

// A closed or empty parameter query means that no approval is required. The two tests come first
// so that the field is read only when there is a row.
bool TF_Titulo_Receber_Novo_Detalhe::ExigeAprovacao() const {
    return Q_Parametros->Active() && !Q_Parametros->IsEmpty() &&
           Q_Parametros->FieldByName("OBRIG_APROV_RECEBER_MANUAIS").AsInteger() == 1;
}

// Does nothing while the form is hidden or the main table is closed, so it has to be called again
// once both are ready.
void TF_Titulo_Receber_Novo_Detalhe::ConfiguraAprovacao() {
    if (!Visible() || !MainTable || !MainTable->Active()) return;
    // Approval is offered only when the parameter demands it, the title is manual and the first
    // origin option is selected. If one of the three fails, both button and strip disappear.
    const bool mostra = ExigeAprovacao() && T().FieldByName("MANUAL").AsInteger() == 1 && RaruzoDBRadioGroup1->ItemIndex() == 0;
    B_EnviarAprovacao->SetVisible(mostra);
    pnlSituacaoAprovacao->SetVisible(mostra);
    if (!mostra) return;
    ExibeSituacaoAprovacao();
    const bool pendente = T().FieldByName("SITUACAO_APROVACAO").AsString() == "P";
    // This caption is what the next click reads to choose its direction.
    B_EnviarAprovacao->SetCaption(pendente ? kEnviar : kRetornar);
    B_EnviarAprovacao->SetHint(pendente ? kDicaEnviar : kDicaRetornar);
}

// Label and font colour are reset first because only "R" changes the label and only "N" the font.
// Without the reset, a title going from "R" to "P" would keep the "Reprovação" label. The panel
// colour needs no reset, as each branch sets it.
void TF_Titulo_Receber_Novo_Detalhe::ExibeSituacaoAprovacao() {
    Label36->SetCaption("Aprovação");
    DBText_DESCRICAO_SITUACAO->Font().Color = ui::clWhite;
    const std::string s = Situacao(T());
    if (s == "N") {
        DBText_DESCRICAO_SITUACAO->Font().Color = ui::clBlack;
        pnlSituacaoAprovacao->SetColor(ui::clYellow);
    } else if (s == "A") {
        pnlSituacaoAprovacao->SetColor(kVerde);
    } else if (s == "R") {
        Label36->SetCaption("Reprovação");
        pnlSituacaoAprovacao->SetColor(ui::clRed);
    } else {
        // Takes "P" and also codes not tested above.
        pnlSituacaoAprovacao->SetColor(kAzul);
    }
}

void TF_Titulo_Receber_Novo_Detalhe::B_EnviarAprovacaoClick() {
    // Edits in progress go through SalvaAntes before the checks, so the situation and settlement
    // date are read after that step.
    if (EditandoOuInserindo()) SalvaAntes(false);
    // Abort leaves by exception, so the code after a call to recusa doesn't run. Both refusals
    // happen outside the try block below, and so do not reach its error message.
    auto recusa = [](const std::string& m) {
        ui::MessageDlg(m, ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    };
    if (!T().FieldByName("DATA_BAIXA").IsNull()) recusa("Operação não permitida! O Título já foi baixado.");
    const std::string situacao = T().FieldByName("SITUACAO_APROVACAO").AsString();
    // A title awaiting a decision can be neither sent again nor taken back.
    if (situacao == "N")
        recusa("Existem Solicitações Pendentes de Aprovação para este Título! Aguarde passar pelo processo de Aprovação "
               "para Reabrir e realizar novas alterações!.");
    const bool envia = B_EnviarAprovacao->Caption() == kEnviar;
    // An approved title gets its own question, whatever the caption says, because going on removes
    // the approval.
    const std::string pergunta =
        situacao != "A" ? "Deseja " + std::string(envia ? "Enviar para Aprovação" : "Retornar para Edição") +
                              " o Título à Receber?"
                        : "Título a Receber já Aprovado! Deseja Deseja remover a aprovação?";
    if (ui::MessageDlg(pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    // Sending stores "N". Taking back stores "P", whether the title was approved or rejected.
    const std::string nova = envia ? "N" : "P";
    const double chave = T().FieldByName("CHAVE").AsFloat();
    try {
        // The new situation and the stored report commit together: a report
        // that fails leaves the title as it was.
        db::TQuery atualiza("Q_AtualizaSituacaoAprovacao");
        atualiza.SetDatabaseName("Data_Base");
        // The approval date and user are cleared in both directions, so a former decision doesn't
        // stay beside the new situation.
        atualiza.SQL().SetText(
            "UPDATE /*PRG #4050*/ KORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = :situacao, DATA_APROVACAO = NULL,\n"
            "       USUARIO_APROVACAO = NULL\n"
            " WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
        atualiza.ParamByName("situacao").SetAsString(nova);
        atualiza.ParamByName("chave").SetAsFloat(chave);
        db::TDatabase& base = *atualiza.Database();
        // Only a transaction started here is committed or rolled back here. If one was already
        // open, it stays open and the exception tells its owner about the failure.
        const bool propria = !base.InTransaction();
        if (propria) base.StartTransaction();
        try {
            atualiza.ExecSQL();
            if (atualiza.RowsAffected() != 1) throw rtl::Exception("Título a Receber não encontrado.");
            if (envia) {
                // Thrown after the UPDATE has run, so the rollback below also undoes the new
                // situation when the transaction is ours.
                if (!Lista) throw rtl::Exception("Lista de Títulos a Receber não disponível.");
                Lista->GeraRelatorio(chave, rtl::DateOf(DataHoraServidor()), 1);
            }
            if (propria) base.Commit();
        } catch (...) {
            if (propria && base.InTransaction()) base.Rollback();
            throw;
        }
        // The button flips only once the database work has succeeded; after a failure it keeps its
        // caption and the same action can be tried again.
        B_EnviarAprovacao->SetCaption(envia ? kRetornar : kEnviar);
        B_EnviarAprovacao->SetHint(envia ? kDicaRetornar : kDicaEnviar);
        // the record as the database now holds it, without the save rules
        const bool editando = EditandoOuInserindo();
        forms::PoeEmEdicao(T());
        T().FieldByName("SITUACAO_APROVACAO").SetAsString(nova);
        T().FieldByName("DESCRICAO_SITUACAO_APROVACAO").SetAsString(envia ? "Aguardando Aprovação" : "Pendente");
        T().FieldByName("USUARIO_APROVA").Clear();
        T().FieldByName("DATA_APROVA").Clear();
        T().FieldByName("SITUACAO_APROVA").SetAsString(nova);
        T().FieldByName("USUARIO_APROVACAO").Clear();
        T().FieldByName("DATA_APROVACAO").Clear();
        MantemComoGravado();
        if (editando) forms::PoeEmEdicao(T());
        ExibeSituacaoAprovacao();
        // A sent title is locked and one taken back opens for editing.
        HabilitaCamposTitulo(!envia);
    } catch (const rtl::EAbort&) {
        // A deliberate abort passes through silently instead of being shown as a failure.
        throw;
    } catch (const std::exception& e) {
        // Other errors end here with a message and are not passed on to the caller.
        ui::MessageDlg("Falha ao enviar o Título à Receber para Aprovação. Erro: " + std::string(e.what()),
                       ui::TMsgDlgType::mtError, ui::mbOK);
    }
}
