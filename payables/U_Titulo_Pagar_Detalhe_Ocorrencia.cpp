// TF_Titulo_Pagar_Detalhe_Ocorrencia: the entry of one occurrence of a title.
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

using rtl::Variant;
using namespace detalhe_pagar;

// Both DBEdit1Exit and the editor's Q_HistoricoOcorrenciaBeforePost build their refusal here, so
// the user reads the same words at either moment. An empty Descricao leaves an empty pair of
// quotes.
std::string MensagemPermissaoOcorrencia(const std::string& Descricao) {
    return "Operação não permitida! Usuário: \"" + UsuarioBanco() + "\", não tem permissão na oocorrencia a pagar: \"" +
           Descricao + "\".  Por favor, verifique!";
}

// Builds the controls with their field names but without a data source. Nothing reaches a row
// until the editor calls Liga and MainTable is set.
TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia() {
    SetCaption("Detalhes Ocorrências");
    Rotulo(*this, this, "L_Data", "Data");
    DBDateEdit1 = &ui::CreateControl<ui::TDBDateEdit>(*this, "DBDateEdit1", this);
    DBDateEdit1->SetDataField("DATA");
    Rotulo(*this, this, "L_Ocorrencia", "Ocorrência");
    DBEdit1 = EditDB(*this, this, "DBEdit1", "ID_OCORRENCIA_PAGAR");
    b_ocorrencia = BotaoPesquisa(*this, this, "b_ocorrencia");
    DBEdit2 = EditDB(*this, this, "DBEdit2", "DESCRICAO_OCORRENCIA");
    DBEdit2->SetReadOnly(true);
    DBEdit2->SetTabStop(false);
    Rotulo(*this, this, "L_Complemento", "Complemento");
    RaruzoMaskEdit1 = &ui::CreateControl<ui::TMaskEdit>(*this, "RaruzoMaskEdit1", this);
    RaruzoMaskEdit1->SetTabStop(true);
    Rotulo(*this, this, "L_Observacao", "Observação");
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataField("OBSERVACAO");
    DBMemo1->SetMaxLength(1024);
    DBMemo1->SetTabStop(true);

    b_ocorrencia->OnClick = [this](ui::TObject* s) { b_ocorrenciaClick(s); };
    DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
    // F3 goes through the button's Click, so a disabled button blocks the key as well.
    DBEdit1->OnKeyDown = [this](ui::TObject*, ui::Word& Key, ui::TShiftState) {
        if (Key == ui::VK_F3 && b_ocorrencia->Enabled()) b_ocorrencia->Click();
    };
    RaruzoMaskEdit1->OnChange = [this](ui::TObject* s) { RaruzoMaskEdit1Change(s); };
}

// Unbinds the controls first, because the data source belongs to the editor and must not stay
// referenced while this form goes away.
TF_Titulo_Pagar_Detalhe_Ocorrencia::~TF_Titulo_Pagar_Detalhe_Ocorrencia() { Liga(nullptr); }

void TF_Titulo_Pagar_Detalhe_Ocorrencia::Liga(db::TDataSource* Ocorrencias) {
    // Finds the bound controls by type, so a new data control is connected without a change here.
    // A null source detaches them all.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) b->SetDataSource(Ocorrencias);
}

// Guards each use of the row: without a MainTable it throws instead of dereferencing null.
db::TDataSet& TF_Titulo_Pagar_Detalhe_Ocorrencia::Ocorrencia() const {
    if (!MainTable) throw rtl::Exception("Nenhuma ocorrência em edição");
    return *MainTable;
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShow(ui::TObject* Sender) {
    FirstTabField = DBDateEdit1;
    TF_DetailGrid2::FormShow(Sender);
    db::TDataSet& o = Ocorrencia();
    // The date comes from the server's clock, cut to the day, and is written only while the row
    // can be edited. The date control is then locked, so this value stands.
    if (Editando(&o)) o.FieldByName("DATA").SetValue(Variant(rtl::DateOf(DataHoraServidor())));
    DBDateEdit1->SetEnabled(false);
    RaruzoMaskEdit1->SetEditMask("");
    RaruzoMaskEdit1->SetText("");
    Foca(DBEdit1);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_NovoClick(ui::TObject* Sender) {
    Foca(DBEdit1);
    TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick(ui::TObject*) {
    Foca(DBEdit1);
    // The list offers only types for which PERMISSAO_USUARIO returns 1. A null result leaves the
    // row as it was.
    const Variant codigo = F_PesquisaGlobal5->Open(
        "SELECT DESCRICAO \"Descrição\", ID_OCORRENCIA_PAGAR \"Código\" FROM KORVA_FIN.OCORRENCIA_PAGAR\n"
        " WHERE KORVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(ID_OCORRENCIA_PAGAR) = 1",
        2, 1, 3, pgWordSearch, "");
    if (codigo.IsNull()) return;
    forms::PoeEmEdicao(Ocorrencia());
    Ocorrencia().FieldByName("ID_OCORRENCIA_PAGAR").SetValue(codigo);
    // Runs the exit handler by hand, so a picked code gets its description and complement exactly
    // as a typed one does.
    DBEdit1Exit(DBEdit1);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit(ui::TObject*) {
    db::TDataSet& o = Ocorrencia();
    if (!Editando(&o)) return;
    auto q = NovaQuery(
        "SELECT TIPO_COMPLEMENTO, DESCRICAO, CAMPO_MODIFICACAO, NVL(COMPLEMENTO, 0) TEM_COMPLEMENTO,\n"
        "       KORVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(ID_OCORRENCIA_PAGAR) PERMISSAO\n"
        "  FROM KORVA_FIN.OCORRENCIA_PAGAR WHERE ID_OCORRENCIA_PAGAR = :CODIGO");
    Poe(*q, "CODIGO", o.FieldByName("ID_OCORRENCIA_PAGAR").Value());
    q->Open();
    if (q->IsEmpty()) {
        // A code without a matching type loses its description, and the complement is left
        // untouched.
        o.FieldByName("DESCRICAO_OCORRENCIA").Clear();
        return;
    }
    const std::string descricao = q->FieldByName("DESCRICAO").AsString();
    o.FieldByName("DESCRICAO_OCORRENCIA").SetValue(Variant(descricao));
    o.FieldByName("COMPLEMENTO").SetEditMask("");
    // The description is already in the row at this point, so the user sees which type was
    // refused. Abort then skips the complement handling below.
    if (q->FieldByName("PERMISSAO").AsInteger() == 0) {
        ui::MessageDlg(MensagemPermissaoOcorrencia(descricao), ui::TMsgDlgType::mtError, ui::mbOK);
        Foca(DBEdit1);
        rtl::Abort();
    }
    auto trava = [this](bool trava, ui::TColor cor) {
        RaruzoMaskEdit1->SetEnabled(!trava);
        RaruzoMaskEdit1->SetColor(cor);
    };
    if (q->FieldByName("TEM_COMPLEMENTO").AsInteger() != 1) {
        RaruzoMaskEdit1->SetEditMask("");
        // A type without complement gets "." as a filler, because the editor's BeforePost refuses
        // a blank COMPLEMENTO. The box is locked so that the filler stays.
        RaruzoMaskEdit1->SetText(".");
        o.FieldByName("COMPLEMENTO").SetValue(Variant("."));
        trava(true, ui::clMenu);
        return;
    }
    // Unlocks first, since the previously chosen type may have locked the box. The cases "G" and
    // "V" below lock it again.
    trava(false, ui::clWindow);
    const std::string tipo = q->FieldByName("TIPO_COMPLEMENTO").IsNull() ? "" : q->FieldByName("TIPO_COMPLEMENTO").AsString();
    const std::string campo = q->FieldByName("CAMPO_MODIFICACAO").IsNull() ? "" : q->FieldByName("CAMPO_MODIFICACAO").AsString();
    if (tipo == "D") {
        RaruzoMaskEdit1->SetEditMask("!99/99/0000;0;");
    } else if (tipo == "C") {
        RaruzoMaskEdit1->SetEditMask("");
        const db::TDataSet* titulo = Editor ? Editor->MainTable : nullptr;
        // Gives an empty text when there is no editor, no title or the column is NULL, which
        // leaves the complement for the user to fill.
        auto texto = [&](const char* c) {
            return titulo && !titulo->FieldByName(c).IsNull() ? titulo->FieldByName(c).AsString() : std::string();
        };
        // With campo "U" and a title numbered 4711, the box shows 4711 and the call after this
        // chain stores it in COMPLEMENTO.
        if (campo == "U") {
            RaruzoMaskEdit1->SetText(texto("NUMERO_TITULO"));
        } else if (campo == "R") {
            RaruzoMaskEdit1->SetText(texto("NUMERO_TITULO_BANCO"));
        } else if (campo == "G") {
            RaruzoMaskEdit1->SetText(".");
            trava(true, ui::clBtnFace);
        }
        // Copies the box explicitly, so the row agrees with it even where the text did not change.
        RaruzoMaskEdit1Change(RaruzoMaskEdit1);
    } else if (tipo == "V") {
        RaruzoMaskEdit1->SetText(".");
        o.FieldByName("COMPLEMENTO").SetValue(Variant("."));
        trava(true, ui::clMenu);
    }
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::RaruzoMaskEdit1Change(ui::TObject*) {
    // Resetting the box while no row is being edited must not write to the dataset.
    if (!MainTable || !Editando(MainTable)) return;
    const std::string texto = RaruzoMaskEdit1->Text();
    // Only spaces count as blank and become NULL, which BeforePost later refuses. Other text is
    // stored untrimmed.
    if (rtl::Trim(texto).empty()) MainTable->FieldByName("COMPLEMENTO").Clear();
    else MainTable->FieldByName("COMPLEMENTO").SetValue(Variant(texto));
}
