// TF_Titulo_Pagar_Detalhe_Anexos: the entry of one attachment of a title.
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"

#include "common/forms/EditorHelpers.h"
#include "common/routines/U_Arquivos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"
#include "platform/ui/Dialogs.h"

using namespace detalhe_pagar;

TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos() {
    SetCaption("Título Pagar Detalhe Anexos");
    Rotulo(*this, this, "L_Arquivo", "Arquivo");
    edtArquivo = EditDB(*this, this, "edtArquivo", "NOME_ARQUIVO");
    edtArquivo->SetReadOnly(true);
    edtArquivo->SetColor(ui::clMenu);
    B_Anexo = BotaoPesquisa(*this, this, "B_Anexo");
    Rotulo(*this, this, "L_Descricao", "Descrição");
    DBMemo_Descricao = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo_Descricao", this);
    DBMemo_Descricao->SetDataField("DESCRICAO");
    DBMemo_Descricao->SetMaxLength(250);
    DBMemo_Descricao->SetTabStop(true);
    B_Anexo->OnClick = [this](ui::TObject* s) { B_AnexoClick(s); };
    edtArquivo->OnKeyDown = [this](ui::TObject*, ui::Word& Key, ui::TShiftState) {
        if (Key == ui::VK_F3) B_Anexo->Click();
    };
}

// Takes the data source off the controls before the base form is torn down. The form keeps no
// pointer of its own to it, so Liga(nullptr) is the way to let go.
TF_Titulo_Pagar_Detalhe_Anexos::~TF_Titulo_Pagar_Detalhe_Anexos() { Liga(nullptr); }

// Finds the data-aware controls by type among the form's components, so one added in the
// constructor is bound without a change here. Passing nullptr unbinds them.
void TF_Titulo_Pagar_Detalhe_Anexos::Liga(db::TDataSource* Anexos) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) b->SetDataSource(Anexos);
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    // AoGravar is tested at each commit and not here, so it may be assigned after FormCreate or
    // left empty.
    OnCommit = [this](int acao) {
        if (AoGravar) AoGravar(acao);
    };
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormShow(ui::TObject* Sender) {
    // Cleared on every showing, or a path chosen for an earlier row would still be there for this
    // one.
    arquivoAnexado.clear();
    FirstTabField = edtArquivo;
    TF_DetailGrid5::FormShow(Sender);
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_NovoClick(ui::TObject* Sender) {
    Foca(edtArquivo);
    TF_DetailGrid5::B_NovoClick(Sender);
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_AnexoClick(ui::TObject*) {
    ui::TOpenDialog dialogo;
    dialogo.Filter = "*.*";
    const bool escolheu = dialogo.Execute();
    const std::string caminho = dialogo.FileName;
    // A cancelled dialog leaves both the row and the path chosen before as they were.
    if (!escolheu || !MainTable) return;
    arquivoAnexado = caminho;
    // The row has to be in edit state before its field is written.
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("NOME_ARQUIVO").SetValue(rtl::Variant(NomeSemPasta(caminho)));
    Foca(DBMemo_Descricao);
}
