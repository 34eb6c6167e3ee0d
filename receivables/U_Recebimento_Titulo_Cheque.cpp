/*
 * Runs the cheque step of a receipt on top of datasets that belong to the receipt screen: title
 * lines in the upper grid, cheques in the lower one. FormShow binds the grids and the two child
 * editors to that screen's data sources, so operacao_cheque has to be set before the window is
 * shown. The editors change the rows, and the handlers then recompute totals and decide whether
 * another cheque may be added. OK confirms the receipt with the ids of the listed cheques and then
 * triggers the screen's b_executa, while Cancel undoes the lines and hands the same ids to
 * CancelaCheques.
 */
#include "receivables/U_Recebimento_Titulo_Cheque.h"

#include "common/forms/FormHelpers.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

TF_Recebimento_Titulo_Cheque* F_Recebimento_Titulo_Cheque = nullptr;

namespace {

// The caption test happens at run time, so SetCaption is compiled for each T and a control type
// without it cannot be created through this helper.
template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    if (caption) c.SetCaption(caption);
    return c;
}

// Dereferences the global without a test, so the receipt screen must exist whenever a handler here
// uses it.
TF_Recebimento_Titulo& Tela() { return *F_Recebimento_Titulo; }

}  // namespace

TF_Recebimento_Titulo_Cheque::TF_Recebimento_Titulo_Cheque() {
    SetCaption("Detalhes Recebimento");
    DBGrid1 = &Controle<ui::TDBGrid>(*this, "DBGrid1");
    DBGrid1->SetReadOnly(true);
    DBGrid1->AddColumn("CODIGO_ESPECIE", "Espécie");
    DBGrid1->AddColumn("NUMERO_TITULO", "Título");
    DBGrid1->AddColumn("VALOR_BRUTO", "Valor");
    DBGrid1->AddColumn("ACRESCIMOS", "Acréscimos");
    DBGrid1->AddColumn("DESCONTOS", "Descontos");
    DBGrid1->AddColumn("VALOR_LIQUIDO", "Líquido");
    DBGrid1->OnDblClick = [this](ui::TObject*) { b_modificaClick(); };
    b_modifica = &Controle<ui::TSpeedButton>(*this, "b_modifica", "Modifica");
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    b_exclui = &Controle<ui::TSpeedButton>(*this, "b_exclui", "Exclui");
    b_exclui->OnClick = [this](ui::TObject*) { b_excluiClick(); };
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    forms::AddButtonItem(*this, *PopupMenu1, "Modifica1", "Modifica", ui::ShortCut(ui::VK_RETURN, 0), *b_modifica);
    forms::AddButtonItem(*this, *PopupMenu1, "Exclui1", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl), *b_exclui);
    DBGrid1->SetPopupMenu(PopupMenu1);
    DBText1 = &Controle<ui::TLabel>(*this, "DBText1");
    // b_conta is still null when passed and nothing else here assigns it, although FormShow
    // dereferences it, so Cria has to fill it in. The other control pointers are then copied out
    // of Conta.
    Conta = TCaixaContaCorrente::Cria(*this, b_conta, [this] { Edit3Exit(); }, [this] { b_contaClick(); });
    Edit3 = Conta.Caixa;
    Label12 = Conta.Nome;
    Label6 = Conta.Banco;
    Label22 = Conta.NomeBanco;
    Label16 = Conta.Agencia;
    Label11 = Conta.NomeAgencia;
    DBGrid2 = &Controle<ui::TDBGrid>(*this, "DBGrid2");
    DBGrid2->SetReadOnly(true);
    DBGrid2->AddColumn("CODIGO_BANCO", "Banco");
    DBGrid2->AddColumn("CODIGO_AGENCIA", "Agência");
    DBGrid2->AddColumn("NUMERO_CONTA", "Conta");
    DBGrid2->AddColumn("NUMERO_CHEQUE", "Cheque");
    DBGrid2->AddColumn("CLIENTE", "Sacado");
    DBGrid2->AddColumn("VALOR", "Valor");
    DBGrid2->OnDblClick = [this](ui::TObject*) { SpeedButton2Click(); };
    SpeedButton1 = &Controle<ui::TSpeedButton>(*this, "SpeedButton1", "Adiciona");
    SpeedButton1->OnClick = [this](ui::TObject*) { SpeedButton1Click(); };
    SpeedButton2 = &Controle<ui::TSpeedButton>(*this, "SpeedButton2", "Modifica");
    SpeedButton2->OnClick = [this](ui::TObject*) { SpeedButton2Click(); };
    SpeedButton3 = &Controle<ui::TSpeedButton>(*this, "SpeedButton3", "Exclui");
    SpeedButton3->OnClick = [this](ui::TObject*) { SpeedButton3Click(); };
    PopupMenu2 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    forms::AddButtonItem(*this, *PopupMenu2, "Adiciona2", "Adiciona", ui::ShortCut(ui::VK_INSERT, 0), *SpeedButton1);
    forms::AddButtonItem(*this, *PopupMenu2, "Modifica2", "Modifica", ui::ShortCut(ui::VK_RETURN, 0), *SpeedButton2);
    forms::AddButtonItem(*this, *PopupMenu2, "Exclui2", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl), *SpeedButton3);
    DBGrid2->SetPopupMenu(PopupMenu2);
    lbTotalCheque = &Controle<ui::TLabel>(*this, "lbTotalCheque", "0.00");
    OnShow = [this](ui::TObject*) { FormShow(); };
    // F4 is swallowed: the window ends only through "&OK" or "&Cancela"
    OnKeyDown = [](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F4) k = 0;
    };
    F_Linha = &ui::Create<TF_Recebimento_Titulo_Banco_Detalhe>(*this, "F_Recebimento_Titulo_Banco_Detalhe");
    F_Cheque = &ui::Create<TF_Recebimento_Titulo_Cheque_Detalhe>(*this, "F_Recebimento_Titulo_Cheque_Detalhe");
    // The editor is also published through its global pointer, which the destructor takes back.
    F_Recebimento_Titulo_Cheque_Detalhe = F_Cheque;
}

TF_Recebimento_Titulo_Cheque::~TF_Recebimento_Titulo_Cheque() {
    // The data sources belong to the receipt screen and can outlive this window, so the grids and
    // both editors are detached while they still exist.
    DBGrid1->SetDataSource(nullptr);
    DBGrid2->SetDataSource(nullptr);
    F_Linha->Liga(nullptr);
    F_Cheque->Liga(nullptr);
    // Cleared only while it still names this window's editor, so a pointer set by a newer window
    // survives.
    if (F_Recebimento_Titulo_Cheque_Detalhe == F_Cheque) F_Recebimento_Titulo_Cheque_Detalhe = nullptr;
}

void TF_Recebimento_Titulo_Cheque::FormShow() {
    // Adding and deleting are open only for operacao_cheque "N". In other modes the two "Modifica"
    // buttons stay usable.
    const bool novo = operacao_cheque == "N";
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{SpeedButton1, SpeedButton3, b_exclui}) c->SetEnabled(novo);
    DBGrid1->SetDataSource(Tela().DS_Recebimento_Titulo.get());
    DBGrid2->SetDataSource(Tela().DS_Cheque_Pre.get());
    F_Linha->Liga(Tela().DS_Recebimento_Titulo.get());
    F_Cheque->Liga(Tela().DS_Cheque_Pre.get());
    Total();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // The LEFT JOIN keeps the row of a receipt type that has no account: the number comes back
    // null but the permission can still be read. NVL makes a missing permission count as 0,
    // meaning locked.
    q.SQL().SetText("SELECT C.NUMERO_CONTA, NVL(T.PERMITE_ALTERAR_CONTA, 0) PERMITE_ALTERAR_CONTA FROM KORVA_FIN.TIPO_BAIXA T "
                    "LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE "
                    "WHERE T.CODIGO_TIPO_BAIXA = :tipo");
    q.ParamByName("tipo").SetAsInteger(Tela().TipoBaixa());
    q.Open();
    Edit3->SetText(q.IsEmpty() ? "" : q.FieldByName("NUMERO_CONTA").AsString());
    // without an account the box keeps its design state: editable
    if (!Edit3Exit(false)) return;
    // IsEmpty is tested first so that no field is read without a row. With a valid account,
    // permission 1 leaves the box white and the search enabled, while 0 makes the box grey and
    // read-only and disables the search.
    const bool altera = !q.IsEmpty() && q.FieldByName("PERMITE_ALTERAR_CONTA").AsInteger() != 0;
    Edit3->SetReadOnly(!altera);
    Edit3->SetColor(altera ? ui::clWindow : ui::clBtnFace);
    b_conta->SetEnabled(altera);
}

// The answer is whether Conta.Verifica found an account. FormShow passes false, while leaving the
// box uses the default true.
bool TF_Recebimento_Titulo_Cheque::Edit3Exit(bool Mensagem) {
    return Conta.Verifica(Mensagem).has_value();
}

void TF_Recebimento_Titulo_Cheque::b_contaClick() { Conta.Pesquisa(); }

// Uses the same TotalLiquido(LeLinhas()) that the cheque editor suggests as the first cheque's
// value, so the caption and the suggestion agree.
void TF_Recebimento_Titulo_Cheque::Total() {
    DBText1->SetCaption(rtl::FormatFloat(",0.00", TotalLiquido(LeLinhas())));
}

void TF_Recebimento_Titulo_Cheque::b_modificaClick() {
    db::TQuery& q = *Tela().Q_Recebimento_Titulo;
    if (q.IsEmpty()) return;
    F_Linha->AlteraRegistro(q);
    Total();
}

void TF_Recebimento_Titulo_Cheque::b_excluiClick() {
    db::TQuery& q = *Tela().Q_Recebimento_Titulo;
    // The enabled state carries the rule set in FormShow, so a direct call to this handler is
    // refused as well.
    if (q.IsEmpty() || !b_exclui->Enabled()) return;
    F_Linha->ExcluiRegistro(q);
    Total();
    UmCheque();
}

// With three lines and one cheque the button goes off; with three lines and no cheque, or one line
// and two cheques, it stays on. Each caller first checks a button that FormShow enables only for
// operacao_cheque "N", which keeps this method from opening "Adiciona" in the other modes. A new
// caller needs the same check.
void TF_Recebimento_Titulo_Cheque::UmCheque() {
    const bool varios = Tela().Q_Recebimento_Titulo->RecordCount() > 1;
    SpeedButton1->SetEnabled(!(varios && !Tela().Q_Cheque_Pre->IsEmpty()));
}

void TF_Recebimento_Titulo_Cheque::Valor_Total_Cheque() {
    db::TQuery& c = *Tela().Q_Cheque_Pre;
    int64_t total = 0;
    c.DisableControls();
    // Adding whole cents avoids binary rounding drift: 0.10 and 0.20 become 10 + 20 = 30, shown as
    // 0.30. Controls are disabled so the grid does not follow the loop, and the cursor ends on the
    // first cheque.
    for (c.First(); !c.Eof(); c.Next()) total += rtl::AmountToCents(c.FieldByName("VALOR").AsFloat());
    c.First();
    c.EnableControls();
    lbTotalCheque->SetCaption(rtl::FormatFloat(",0.00", static_cast<double>(total) / 100.0));
}

// Collects the ids of the listed cheques and gives an empty list when the dataset is closed. It is
// const for the window but still moves the shared cursor to the first cheque.
std::vector<double> TF_Recebimento_Titulo_Cheque::Cheques() const {
    std::vector<double> r;
    db::TQuery& c = *Tela().Q_Cheque_Pre;
    if (!c.Active()) return r;
    for (c.First(); !c.Eof(); c.Next()) r.push_back(c.FieldByName("SEQUENCIAL_CHEQUE_PRE").AsFloat());
    c.First();
    return r;
}

void TF_Recebimento_Titulo_Cheque::SpeedButton1Click() {
    if (!SpeedButton1->Enabled()) return;
    operacao = "N";
    // Must be set before NovoRegistro, because the editor's FormShow reads it. With lines
    // totalling 150.00, the first cheque is offered 150.00 and a second one gets no suggestion.
    F_Cheque->mostra_valor = Tela().Q_Cheque_Pre->IsEmpty();
    F_Cheque->NovoRegistro(*Tela().Q_Cheque_Pre);
    UmCheque();
    Valor_Total_Cheque();
}

void TF_Recebimento_Titulo_Cheque::SpeedButton2Click() {
    db::TQuery& c = *Tela().Q_Cheque_Pre;
    if (c.IsEmpty()) return;
    // "A" keeps the editor's FormShow from copying client, commitment and value from the title
    // line over an existing cheque.
    operacao = "A";
    F_Cheque->B_Novo->SetEnabled(operacao_cheque == "N");
    F_Cheque->AlteraRegistro(c);
    Valor_Total_Cheque();
}

void TF_Recebimento_Titulo_Cheque::SpeedButton3Click() {
    db::TQuery& c = *Tela().Q_Cheque_Pre;
    if (c.IsEmpty() || !SpeedButton3->Enabled()) return;
    F_Cheque->ExcluiRegistro(c);
    // Removing the only cheque of a receipt with several titles makes "Adiciona" available again.
    UmCheque();
    Valor_Total_Cheque();
}

void TF_Recebimento_Titulo_Cheque::B_OKClick(ui::TObject* Sender) {
    // Confirmation runs only for a new receipt that has lines. An ERecebimento is shown as a
    // warning and the return keeps the window open with its data. Other exceptions pass through,
    // and in both cases b_executa is not clicked.
    if (operacao_cheque == "N" && !Tela().Q_Recebimento_Titulo->IsEmpty()) {
        try {
            ConfirmaCheques(Cheques());
        } catch (const ERecebimento& e) {
            ui::MessageDlg(db::MensagemParaUsuario(e.what()), ui::TMsgDlgType::mtWarning, ui::mbOK);
            return;
        }
    }
    Tela().b_executa->Click();
    TFilter::B_OKClick(Sender);
}

void TF_Recebimento_Titulo_Cheque::B_CancelaClick(ui::TObject* Sender) {
    // every save of the window was its own transaction: nothing of ours is pending
    TFilter::B_CancelaClick(Sender);
    // Drops the cached changes to the title lines. The cheques need CancelaCheques instead,
    // because the editor has already committed them.
    Tela().Q_Recebimento_Titulo->CancelUpdates();
    // the cheques saved in this window go; a failure leaves the cache clean and raises
    try {
        CancelaCheques(Cheques());
    } catch (...) {
        Tela().Q_Cheque_Pre->CancelUpdates();
        throw;
    }
    // Closing comes last because Cheques() returns no ids from a closed dataset.
    Tela().Q_Cheque_Pre->Close();
}
