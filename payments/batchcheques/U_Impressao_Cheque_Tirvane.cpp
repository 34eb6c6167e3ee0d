/*
 * Runs the screen that turns an account's batch of cheques into numbered, printed documents.
 * Leaving the bank, agency and account fields resolves them in that order into seq_agencia and
 * seq_conta, and seq_conta then selects the rows that AbreLote shows and the print commands read
 * through chequelote. B_PrintClick chains fronts, numbering, backs, copies and listing, and takes
 * the numbered rows out of the batch only at the end, because the stages in between still read
 * them. clausula_in_movimento carries the movement keys from the numbering, or from
 * b_relacaoClick, to the listing.
 */
#include "payments/batchcheques/U_Impressao_Cheque_Tirvane.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/batchcheques/U_Impressao_Cheque_Adiciona_Tirvane.h"
#include "payments/batchcheques/U_Impressao_Cheque_Tirvane_Numero.h"
#include "payments/batchcheques/U_Rel_Cheque_Emitido.h"
#include "payments/batchcheques/U_Relatorio_Recibo.h"
#include "common/forms/U_Preview.h"
#include "platform/devices/PrinterPort.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

TF_Impressao_Cheque_Tirvane* F_Impressao_Cheque_Tirvane = nullptr;

namespace {

// Returns a reference so that the constructor can keep the address in a member or, as with the
// fixed labels, drop it. Without a caption SetCaption is not called at all.
template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    if (caption) c.SetCaption(caption);
    return c;
}

void Erro(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
}

// Gives the first column of the first row. Null stands both for no row and for a null column, so a
// caller cannot tell the two apart.
rtl::Variant Primeiro(const std::string& sql, const std::vector<std::pair<const char*, rtl::Variant>>& params) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(sql);
    for (const auto& [n, v] : params) q.ParamByName(n).SetValue(v);
    q.Open();
    return q.IsEmpty() ? rtl::Variant::Null() : q.Fields()[0].Value();
}

}  // namespace

TF_Impressao_Cheque_Tirvane::TF_Impressao_Cheque_Tirvane() {
    SetCaption("Impressão dos Cheques");
    RDprint1.Name = "RDprint1";
    RDprint1.Impressora = print::TModeloImpressora::Epson;
    // The workstation's printer: "PRN" when it names one, else "LPT1".
    RDprint1.PortaComunicacao = devices::PortaPRN().empty() ? "LPT1" : devices::PortaPRN();
    RDprint1.FonteTamanhoPadrao = print::S10cpp;
    RDprint1.Acentuacao = print::TAcentuacao::Transliterate;
    RDprint1.OpcoesPreview.Preview = false;

    B_Print = &forms::AddToolButton(*this, *ToolBar1, "B_Print", "&Cheque", "Imprime os cheques");
    b_verso = &forms::AddToolButton(*this, *ToolBar1, "b_verso", "&Verso", "Imprime os versos");
    SpeedButton1 = &forms::AddToolButton(*this, *ToolBar1, "SpeedButton1", "Cóp&ia ", "Imprime as cópias");
    b_adiciona = &forms::AddToolButton(*this, *ToolBar1, "b_adiciona", "&Adiciona", "Adiciona cheques");
    b_modifica = &forms::AddToolButton(*this, *ToolBar1, "b_modifica", "&Modifica", "Modifica o nominal");
    b_exclui = &forms::AddToolButton(*this, *ToolBar1, "b_exclui", "&Exclui", "Retira o cheque do lote");
    b_relacao = &forms::AddToolButton(*this, *ToolBar1, "b_relacao", "&Relação", "Relação dos cheques emitidos");
    b_relacao->OnClick = [this](ui::TObject*) { b_relacaoClick(); };
    SpeedButton2 = &forms::AddToolButton(*this, *ToolBar1, "SpeedButton2", "Reci&bo", "Recibos dos cheques selecionados");
    B_selecionar = &forms::AddToolButton(*this, *ToolBar1, "B_selecionar", "Selecio&nar Todos", "");
    SpeedButton2->OnClick = [this](ui::TObject*) { SpeedButton2Click(); };
    B_Print->OnClick = [this](ui::TObject*) { B_PrintClick(); };
    b_verso->OnClick = [this](ui::TObject*) { b_versoClick(); };
    SpeedButton1->OnClick = [this](ui::TObject*) { SpeedButton1Click(); };
    b_adiciona->OnClick = [this](ui::TObject*) { b_adicionaClick(); };
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    b_exclui->OnClick = [this](ui::TObject*) { b_excluiClick(); };
    B_selecionar->OnClick = [this](ui::TObject*) { B_selecionarClick(); };

    Controle<ui::TLabel>(*this, "Label1", "Banco");
    RaruzoSpinEdit1 = &Controle<ui::TSpinEdit>(*this, "RaruzoSpinEdit1");
    RaruzoSpinEdit1->OnExit = [this](ui::TObject*) { RaruzoSpinEdit1Exit(); };
    Edit2 = &Controle<ui::TEdit>(*this, "Edit2");
    Controle<ui::TLabel>(*this, "Label2", "Agência");
    Edit1 = &Controle<ui::TEdit>(*this, "Edit1");
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    Edit3 = &Controle<ui::TEdit>(*this, "Edit3");
    Controle<ui::TLabel>(*this, "Label3", "Conta");
    RaruzoSpinEdit2 = &Controle<ui::TEdit>(*this, "RaruzoSpinEdit2");
    RaruzoSpinEdit2->OnExit = [this](ui::TObject*) { RaruzoSpinEdit2Exit(); };
    Edit4 = &Controle<ui::TEdit>(*this, "Edit4");
    b_conta = &Controle<ui::TSpeedButton>(*this, "b_conta");
    SpeedButton3 = &Controle<ui::TSpeedButton>(*this, "SpeedButton3");
    SpeedButton4 = &Controle<ui::TSpeedButton>(*this, "SpeedButton4");
    b_conta->OnClick = [this](ui::TObject*) { b_contaClick(); };
    SpeedButton3->OnClick = [this](ui::TObject*) { SpeedButton3Click(); };
    SpeedButton4->OnClick = [this](ui::TObject*) { SpeedButton4Click(); };
    // These three show the names found by the exit handlers; the user types only codes and
    // numbers.
    for (ui::TEdit* e : {Edit2, Edit3, Edit4}) e->SetReadOnly(true);
    Controle<ui::TGroupBox>(*this, "GroupBox1", "Numeração de Cheques");
    Controle<ui::TLabel>(*this, "Label4", "Inicial");
    RaruzoSpinEdit3 = &Controle<ui::TSpinEdit>(*this, "RaruzoSpinEdit3");
    Controle<ui::TLabel>(*this, "Label5", "Final");
    RaruzoSpinEdit4 = &Controle<ui::TSpinEdit>(*this, "RaruzoSpinEdit4");
    RaruzoSpinEdit4->SetValue(999999);
    b_executa = &Controle<ui::TSpeedButton>(*this, "b_executa");
    b_executa->SetHint("Executa a consulta");
    b_executa->OnClick = [this](ui::TObject*) { b_executaClick(); };
    // The list type is spelled out because the elements are pointers to different classes, from
    // which a plain braced list could not deduce one type.
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{RaruzoSpinEdit1, Edit1, RaruzoSpinEdit2,
                                                                      RaruzoSpinEdit3, RaruzoSpinEdit4})
        c->SetTabStop(true);

    TB_Work_Cheque = std::make_unique<db::TTable>("TB_Work_Cheque");
    TB_Work_Cheque->SetDatabaseName("Data_Base");
    TB_Work_Cheque->SetTableName("WORK_CHEQUE");
    // ordered by the DOCUMENTO index (the table is private to the connection)
    TB_Work_Cheque->SetIndexName("DOCUMENTO");
    // Runs at each opening, so the money format survives the close and reopen in AbreLote. A table
    // without VALOR is left as it is.
    TB_Work_Cheque->AfterOpen = [](db::TDataSet& d) {
        if (db::TField* f = d.FindField("VALOR")) f->SetDisplayFormat("###,###,##0.00");
    };
    // Holds a bare pointer to the table. The header declares the table before the source, so the
    // source is destroyed first; keep that order.
    DS_Work_Cheque = std::make_unique<db::TDataSource>(TB_Work_Cheque.get());
    DBGrid1 = &Controle<ui::TDBGrid>(*this, "DBGrid1");
    DBGrid1->SetDataSource(DS_Work_Cheque.get());
    DBGrid1->AddColumn("DOCUMENTO", "Documento");
    DBGrid1->AddColumn("NOMINAL", "Nominal", 250);
    DBGrid1->AddColumn("VALOR", "Valor", 90);
    DBGrid1->SetReadOnly(true);
    // Multiple selection is what feeds the receipts: SpeedButton2Click prints the marked rows
    // only.
    DBGrid1->Options |= ui::dgRowSelect | ui::dgMultiSelect;
    DBGrid1->OnDblClick = [this](ui::TObject*) { b_modificaClick(); };
    Controle<ui::TLabel>(*this, "Label6", "Valor Total");
    Label_Total = &Controle<ui::TLabel>(*this, "Label_Total");
}

TF_Impressao_Cheque_Tirvane::~TF_Impressao_Cheque_Tirvane() {
    // Cleared only when it still points to this instance, so destroying one screen does not drop
    // the pointer to another.
    if (F_Impressao_Cheque_Tirvane == this) F_Impressao_Cheque_Tirvane = nullptr;
}

void TF_Impressao_Cheque_Tirvane::FormCreate(ui::TObject* Sender) {
    TF_Single_Form::FormCreate(Sender);
    chequelote::CarregaLote();
    F_Modifica = ui::MakeOwned<TF_Impressao_Cheque_Modifica_Tirvane>("F_Impressao_Cheque_Modifica_Tirvane");
    // The payee dialog shares this screen's data source, so it works on whichever row is current
    // in the grid.
    F_Modifica->Liga(DS_Work_Cheque.get());
    // Nothing in this method opens the table, so the row commands start disabled until AbreLote
    // brings rows.
    Comandos();
}

void TF_Impressao_Cheque_Tirvane::FormDestroy(ui::TObject* Sender) {
    TF_Single_Form::FormDestroy(Sender);
    // Closed before the batch is emptied, so that the grid's table is not open over rows that are
    // being removed.
    TB_Work_Cheque->Close();
    // The batch belongs to this screen only.
    try {
        chequelote::EsvaziaLote();
    } catch (const std::exception&) {
        // the connection may already be gone when the host closes
    }
}

// Enables the commands that need at least one row. b_adiciona and b_executa are left out on
// purpose of use: they are the ways to get rows into an empty grid.
void TF_Impressao_Cheque_Tirvane::Comandos() {
    const bool linhas = TB_Work_Cheque->Active() && !TB_Work_Cheque->IsEmpty();
    for (ui::TSpeedButton* b : {b_modifica, b_exclui, B_Print, b_verso, SpeedButton1, b_relacao, SpeedButton2, B_selecionar})
        b->SetEnabled(linhas);
}

void TF_Impressao_Cheque_Tirvane::Total() {
    // With no account resolved (seq_conta 0) the label shows a formatted zero and the batch is not
    // queried.
    Label_Total->SetCaption(chequelote::FormataValor(seq_conta == 0 ? 0 : chequelote::TotalLote(seq_conta)));
}

// Shows the current account's rows marked for printing. The table is closed first so that the new
// filter takes effect with the opening; FormatFloat with "0" writes the double key as a whole
// number, for example 1234, so no decimals reach the filter text. The old row marks are dropped
// because they belong to the previous opening, and the buttons and total are then refreshed from
// the new rows.
void TF_Impressao_Cheque_Tirvane::AbreLote() {
    TB_Work_Cheque->Close();
    TB_Work_Cheque->SetFilter("(imprime = 1) and (sequencial_conta_corrente = " + rtl::FormatFloat("0", seq_conta) +
                              ")");
    TB_Work_Cheque->SetFiltered(true);
    TB_Work_Cheque->Open();
    DBGrid1->SelectedRows().Clear();
    Comandos();
    Total();
}

void TF_Impressao_Cheque_Tirvane::RaruzoSpinEdit1Exit() {
    // Back to 0 because RaruzoSpinEdit2Exit suggests the next cheque number only when it finds 0
    // here; otherwise the previous account's number would stay.
    RaruzoSpinEdit3->SetValue(0);
    RaruzoSpinEdit4->SetValue(999999);
    if (Banco() == 0) return;
    const rtl::Variant nome =
        Primeiro("SELECT NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :banco", {{"banco", rtl::Variant(Banco())}});
    // Agency and account belong to a bank, so their texts and keys are cleared before the new bank
    // is checked. An unknown bank therefore leaves no old account selected.
    Edit1->SetText("");
    Edit3->SetText("");
    RaruzoSpinEdit2->SetText("");
    Edit4->SetText("");
    seq_conta = 0;
    seq_agencia = 0;
    if (nome.IsNull()) {
        Edit2->SetText("");
        Erro("Banco Inexistente !");
        RaruzoSpinEdit1->SetFocus();
        // Abort leaves by exception, so the code below and a caller such as Pesquisa do not carry
        // on with a bank that does not exist.
        rtl::Abort();
    }
    Edit2->SetText(nome.AsString());
    // The bank's default account fills agency and account.
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // Inner joins: a bank without a default account gives no row, and the agency and account stay
    // blank for the user to fill.
    q.SQL().SetText("SELECT A.CODIGO_AGENCIA, C.NUMERO_CONTA FROM KORVA_FIN.BANCO B "
                    "JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE "
                    "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                    "WHERE B.CODIGO_BANCO = :banco");
    q.ParamByName("banco").SetValue(rtl::Variant(Banco()));
    q.Open();
    if (q.IsEmpty()) return;
    Edit1->SetText(q.FieldByName("CODIGO_AGENCIA").AsString());
    // The agency exit has to run before the account exit, because the account is looked up by the
    // seq_agencia it sets.
    Edit1Exit();
    RaruzoSpinEdit2->SetText(q.FieldByName("NUMERO_CONTA").AsString());
    RaruzoSpinEdit2Exit();
}

// Binds only the parameters passed in; :WordSearch appears in the callers' queries and is left to
// the search form. The result is taken from column 1, so each query must select the code or number
// first. Running the exit handler afterwards makes a picked value go through the same checks as a
// typed one. A cancelled search returns null and leaves the field untouched.
void TF_Impressao_Cheque_Tirvane::Pesquisa(const std::string& sql,
                                           const std::vector<std::pair<const char*, rtl::Variant>>& params,
                                           ui::TCustomEdit& campo, void (TF_Impressao_Cheque_Tirvane::*saida)()) {
    if (!F_PesquisaGlobal) return;
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(sql);
    for (const auto& [n, v] : params) p.Query->ParamByName(n).SetValue(v);
    p.ResultField = 1;
    p.WordSearch = true;
    const rtl::Variant escolhido = p.Open();
    if (escolhido.IsNull()) return;
    campo.SetText(escolhido.AsString());
    (this->*saida)();
}

void TF_Impressao_Cheque_Tirvane::b_contaClick() {
    Pesquisa("SELECT CODIGO_BANCO \"Código\", NOME \"Nome do Banco\" FROM KORVA_FIN.BANCO "
             "WHERE NOME LIKE :WordSearch ORDER BY NOME",
             {}, *RaruzoSpinEdit1, &TF_Impressao_Cheque_Tirvane::RaruzoSpinEdit1Exit);
}

void TF_Impressao_Cheque_Tirvane::SpeedButton3Click() {
    Pesquisa("SELECT CODIGO_AGENCIA \"Código\", NOME \"Nome\" FROM KORVA_FIN.AGENCIA "
             "WHERE CODIGO_BANCO = :banco AND NOME LIKE :WordSearch ORDER BY NOME",
             {{"banco", rtl::Variant(Banco())}}, *Edit1, &TF_Impressao_Cheque_Tirvane::Edit1Exit);
}

void TF_Impressao_Cheque_Tirvane::SpeedButton4Click() {
    // An account without a name is listed, searched and sorted (ORDER BY 2) by its description. A
    // null company lifts the company condition, so the accounts of all companies in the agency
    // appear.
    Pesquisa("SELECT NUMERO_CONTA \"Conta\", NVL(NOME, DESCRICAO) \"Nome\" FROM KORVA_FIN.CONTA_CORRENTE "
             "WHERE SEQUENCIAL_AGENCIA = :agencia AND (:empresa IS NULL OR CODIGO_EMPRESA = :empresa) "
             "AND NVL(NOME, DESCRICAO) LIKE :WordSearch ORDER BY 2",
             {{"agencia", rtl::Variant(seq_agencia)}, {"empresa", EmpresaAtual()}}, *RaruzoSpinEdit2,
             &TF_Impressao_Cheque_Tirvane::RaruzoSpinEdit2Exit);
}

// Turns the typed agency code into seq_agencia, within the current bank. When the code is not
// found both keys go to 0, since an account cannot stand without its agency, and Abort stops the
// caller.
void TF_Impressao_Cheque_Tirvane::Edit1Exit() {
    if (rtl::Trim(Edit1->Text()).empty()) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT SEQUENCIAL_AGENCIA, NOME FROM KORVA_FIN.AGENCIA WHERE CODIGO_BANCO = :banco "
                    "AND CODIGO_AGENCIA = :agencia");
    q.ParamByName("banco").SetValue(rtl::Variant(Banco()));
    q.ParamByName("agencia").SetValue(rtl::Variant(rtl::Trim(Edit1->Text())));
    q.Open();
    if (q.IsEmpty()) {
        seq_agencia = 0;
        seq_conta = 0;
        Edit3->SetText("");
        Erro("Agência Inexistente !");
        Edit1->SetFocus();
        rtl::Abort();
    }
    seq_agencia = q.FieldByName("SEQUENCIAL_AGENCIA").AsFloat();
    Edit3->SetText(q.FieldByName("NOME").AsString());
}

// Finds the account by number inside seq_agencia, so the agency must have been resolved first. The
// company condition matches the one in SpeedButton4Click, so an account offered by the search is
// also accepted here.
void TF_Impressao_Cheque_Tirvane::RaruzoSpinEdit2Exit() {
    if (rtl::Trim(RaruzoSpinEdit2->Text()).empty()) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT SEQUENCIAL_CONTA_CORRENTE, NVL(NOME, DESCRICAO) NOME FROM KORVA_FIN.CONTA_CORRENTE "
                    "WHERE SEQUENCIAL_AGENCIA = :agencia AND NUMERO_CONTA = :numero "
                    "AND (:empresa IS NULL OR CODIGO_EMPRESA = :empresa)");
    q.ParamByName("agencia").SetValue(rtl::Variant(seq_agencia));
    q.ParamByName("numero").SetValue(rtl::Variant(rtl::Trim(RaruzoSpinEdit2->Text())));
    q.ParamByName("empresa").SetValue(EmpresaAtual());
    q.Open();
    if (q.IsEmpty()) {
        seq_conta = 0;
        Edit4->SetText("");
        Erro("Conta Inexistente !");
        RaruzoSpinEdit2->SetFocus();
        rtl::Abort();
    }
    seq_conta = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    Edit4->SetText(q.FieldByName("NOME").AsString());
    // Suggests the account's next number only over a 0; a number the user has already typed is
    // kept.
    if (RaruzoSpinEdit3->Value() == 0) RaruzoSpinEdit3->SetValue(chequelote::ProximoNumero(seq_conta));
}

void TF_Impressao_Cheque_Tirvane::b_executaClick() {
    // A speed button does not take the focus, so the account field may not have run its exit yet.
    // Running it here resolves what was just typed, and an unknown account aborts before the grid
    // is reopened.
    RaruzoSpinEdit2Exit();
    AbreLote();
}

void TF_Impressao_Cheque_Tirvane::b_adicionaClick() {
    auto dialogo =
        ui::MakeOwned<TF_Impressao_Cheque_Adiciona_Tirvane>("F_Impressao_Cheque_Adiciona_Tirvane", seq_conta);
    dialogo->ShowModal();
    // Reopened whatever the dialog returned, so that rows it added show up together with the new
    // total.
    AbreLote();
}

void TF_Impressao_Cheque_Tirvane::b_modificaClick() {
    // The grid's double click also lands here and is not switched off by Comandos, so the check
    // for a current row is repeated.
    if (!TB_Work_Cheque->Active() || TB_Work_Cheque->IsEmpty()) return;
    F_Modifica->AlteraRegistro(*TB_Work_Cheque);
    Total();
}

void TF_Impressao_Cheque_Tirvane::b_excluiClick() {
    // The conditions are tested in order, so the question appears only when there is a row to
    // delete. The row is identified by its movement key, and the batch is reopened after either
    // answer.
    if (TB_Work_Cheque->Active() && !TB_Work_Cheque->IsEmpty() &&
        ui::MessageDlg("Deseja excluir o registro ?", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) ==
            ui::mrYes)
        chequelote::ExcluiDoLote(TB_Work_Cheque->FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
    AbreLote();
}

// Needs inicial_cheque and contador, which B_PrintClick sets just before calling. contador limits
// the batch to as many cheques as the range has numbers.
void TF_Impressao_Cheque_Tirvane::Imprime_Cheque() {
    const std::vector<chequelote::TCheque> lote = chequelote::Lote(seq_conta, contador);
    if (lote.empty()) return;
    const chequelote::TLeiauteCheque leiaute = chequelote::LeiauteBanco(Banco());
    // A session without a current company takes the account's.
    const rtl::Variant cidade = Primeiro(
        "SELECT cidade FROM KORVA_FIS.Empresa WHERE codigo_empresa = NVL(:empresa, (SELECT C.CODIGO_EMPRESA "
        "FROM KORVA_FIN.CONTA_CORRENTE C WHERE C.SEQUENCIAL_CONTA_CORRENTE = :conta))",
        {{"empresa", EmpresaAtual()}, {"conta", rtl::Variant(seq_conta)}});
    // The city may be missing, either because no company was found or because its column is null;
    // the fronts then get an empty text.
    chequelote::ImprimeFrentes(RDprint1, leiaute, lote, inicial_cheque, cidade.IsNull() ? "" : cidade.AsString());
}

// Takes the account's batch without the count used for the fronts, so it does not depend on the
// number range and can run straight from its button.
void TF_Impressao_Cheque_Tirvane::Impressao_Verso() {
    const std::vector<chequelote::TCheque> lote = chequelote::Lote(seq_conta);
    if (lote.empty()) return;
    chequelote::ImprimeVersos(RDprint1, chequelote::LeiauteBanco(Banco()), lote);
}

void TF_Impressao_Cheque_Tirvane::B_PrintClick() {
    const int inicial = RaruzoSpinEdit3->Value(), final = RaruzoSpinEdit4->Value();
    try {
        // A refused range throws EChequeLote, which is shown below and aborts before anything is
        // printed or numbered.
        chequelote::VerificaFaixa(inicial, final);
        inicial_cheque = inicial;
        // Both ends count: 101 to 110 gives 110 - 101 + 1 = 10 cheques.
        contador = final - inicial + 1;
        if (ui::MessageDlg("Deseja imprimir o(s) cheque(s) ?", ui::TMsgDlgType::mtConfirmation,
                           ui::mbYes | ui::mbNo) == ui::mrYes)
            Imprime_Cheque();
        // The returned key list is kept in the member because the listing and the removal at the
        // end both work from it. If numbering throws, the handler aborts and the later stages do
        // not run, so the batch keeps its rows.
        clausula_in_movimento = chequelote::NumeraLote(seq_conta, inicial, final);
    } catch (const chequelote::EChequeLote& e) {
        Erro(e.what());
        rtl::Abort();
    }
    if (ui::MessageDlg("Deseja imprimir o(s) verso(s) do(s) cheque(s) ?", ui::TMsgDlgType::mtConfirmation,
                       ui::mbYes | ui::mbNo) == ui::mrYes)
        Impressao_Verso();
    if (ui::MessageDlg("Deseja imprimir a(s) cópia(s) de cheque(s) ?", ui::TMsgDlgType::mtConfirmation,
                       ui::mbYes | ui::mbNo) == ui::mrYes)
        SpeedButton1Click();
    if (ui::MessageDlg("Deseja imprimir a relação de cheques emitidos ?", ui::TMsgDlgType::mtConfirmation,
                       ui::mbYes | ui::mbNo) == ui::mrYes)
        MostraRelacao();
    // Must stay last: the backs and copies above read their cheques from the batch and would no
    // longer find the ones removed here.
    chequelote::RetiraDoLote(clausula_in_movimento);
    AbreLote();
}

void TF_Impressao_Cheque_Tirvane::b_versoClick() { Impressao_Verso(); }

void TF_Impressao_Cheque_Tirvane::SpeedButton1Click() {
    auto numero = ui::MakeOwned<TF_Impressao_Cheque_Tirvane_Numero>("F_Impressao_Cheque_Tirvane_Numero");
    // Cancelling leaves this method only; when called from B_PrintClick, the sequence goes on to
    // the question about the listing.
    if (numero->ShowModal() != ui::mrOk) return;
    inicial_copia = numero->RaruzoSpinEdit1->Value();
    const std::string texto =
        chequelote::TextoCopias(chequelote::Lote(seq_conta), Banco(), rtl::Trim(Edit1->Text()), inicial_copia);
    if (OnCopias)
        OnCopias(texto);
    else
        chequelote::EnviaCopias(texto);
}

// Marks work on the current row, so the table itself is walked from top to bottom. Clearing first
// discards earlier marks, and the cursor returns to the first row at the end.
void TF_Impressao_Cheque_Tirvane::B_selecionarClick() {
    ui::TBookmarkList& marcados = DBGrid1->SelectedRows();
    marcados.Clear();
    for (TB_Work_Cheque->First(); !TB_Work_Cheque->Eof(); TB_Work_Cheque->Next())
        marcados.SetCurrentRowSelected(true);
    TB_Work_Cheque->First();
}


void TF_Impressao_Cheque_Tirvane::SpeedButton2Click() {
    // Keys are collected by walking the table, so the receipts follow the table's document order
    // and not the order in which the user clicked.
    std::vector<double> movimentos;
    ui::TBookmarkList& marcados = DBGrid1->SelectedRows();
    if (TB_Work_Cheque->Active())
        for (TB_Work_Cheque->First(); !TB_Work_Cheque->Eof(); TB_Work_Cheque->Next())
            if (marcados.CurrentRowSelected())
                movimentos.push_back(TB_Work_Cheque->FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat());
    if (movimentos.empty()) {
        ui::MessageDlg("ATENÇÃO: É necessário selecionar os cheques pra emitir o recibo !",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        // Stops here so that the receipt screen is not built with an empty list.
        rtl::Abort();
    }
    auto relatorio = ui::MakeOwned<TF_Relatorio_Recibo>("F_Relatorio_Recibo", seq_conta, movimentos);
    relatorio->ShowModal();
}

void TF_Impressao_Cheque_Tirvane::MostraRelacao() {
    // The report is a local object used by the preview, so it has to outlive Execute. The preview
    // is declared after it and is therefore destroyed first.
    TF_Rel_Cheque_Emitido relacao(clausula_in_movimento, Edit2->Text());
    relacao.Relatorio.DeviceType = "Screen";
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(relacao.Relatorio);
}

void TF_Impressao_Cheque_Tirvane::b_relacaoClick() {
    // the rows still in the batch, up to the range's size
    const int tamanho = RaruzoSpinEdit4->Value() - RaruzoSpinEdit3->Value() + 1;
    clausula_in_movimento.clear();
    for (const chequelote::TCheque& c : chequelote::Lote(seq_conta, tamanho > 0 ? tamanho : 0)) {
        // The comma goes before every key but the first, giving text such as 12,15, which is the
        // form the listing's constructor splits.
        if (!clausula_in_movimento.empty()) clausula_in_movimento += ",";
        clausula_in_movimento += rtl::FormatFloat("0", c.Movimento);
    }
    MostraRelacao();
}
