/*
 * Edits how a supplier is paid: by deposit, bank slip or Pix, with the bank account or key that
 * goes with it. AbreFornecedor must load the supplier before the form is shown, because FormShow
 * only puts an already open row into edit. The dataset merely feeds the controls and holds cached
 * changes; saving reads the controls, checks them as a whole and writes them with a separate
 * PL/SQL block, after which the cached copy is thrown away. The chosen payment form decides which
 * controls are enabled and which columns are stored as null.
 */
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhePagamentoDadosBancarios.h"

#include <cctype>

#include "common/forms/EditorHelpers.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keys.h"
#include "salesplug/C_PesquisaGlobalXE.h"
#include "salesplug/U_Global_Library.h"
#include "salesplug/U_RotinasGlobaisXE.h"

namespace {

using rtl::Variant;
using database::CampoPagamento;

// Does not return: Abort raises an exception, so a caller must finish its own changes to the row
// first.
[[noreturn]] void Recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

// The longest key of each type, in characters.
int TamanhoChave(const std::string& tipo) {
    // The codes are the values of rgTipoChave. For a phone, 14 leaves room for "+55" and eleven
    // digits; for a CPF or CNPJ it is the length of the longer one, the CNPJ.
    if (tipo == "01") return 14;
    if (tipo == "02") return 77;
    if (tipo == "03") return 14;
    if (tipo == "04") return 40;
    return 0;
}

// A bank, branch or account as the integer it is stored as: empty for 0 or
// for text that is not a whole number.
Variant Inteiro(const std::string& texto) {
    int64_t n = 0;
    // Leading zeros are not kept: "0345" is stored as 345.
    if (!database::SomenteNumeros(texto) || !rtl::TryStrToInt(rtl::Trim(texto), n) || n == 0) return Variant::Null();
    return Variant(n);
}

// Check digits and keys stay text, since a check digit may be a letter such as X; blanks alone are
// stored as null.
Variant TextoOuNulo(const std::string& texto) {
    const std::string t = rtl::Trim(texto);
    return t.empty() ? Variant::Null() : Variant(t);
}

}  // namespace

TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios() {
    SetCaption("Preferência de Pagamento e Dados Bancários");
    Qr_FornecedorDadosBancario = std::make_unique<db::TFDQuery>("Qr_FornecedorDadosBancario");
    Qr_FornecedorDadosBancario->SetConnection(&ConexaoGlobalLibrary());
    // The LEFT JOIN keeps a supplier whose bank is missing or unknown. The bank code comes as text
    // through TO_CHAR, which is why btnBancoClick writes it back as a string.
    Qr_FornecedorDadosBancario->SQL().SetText(
        "SELECT F.CODIGO_FORNECEDOR, F.ID_ENTIDADE, F.RAZAO_SOCIAL, F.NOME_FANTASIA,\n"
        "       F.CODIGO_FORNECEDOR || '   ' || F.RAZAO_SOCIAL NOME_FORNECEDOR, F.FORMA_LANCAMENTO,\n"
        "       TO_CHAR(F.CODIGO_BANCO) CODIGO_BANCO, B.NOME DESCRICAO_BANCO, F.CODIGO_AGENCIA, F.DIGITO_AGENCIA,\n"
        "       F.CONTA_CORRENTE_FORNECEDOR, F.DIGITO_CONTA_CORRENTE, F.TIPO_CHAVE, F.CHAVE_PIX\n"
        "  FROM KORVA_MAT.FORNECEDOR F\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = F.CODIGO_BANCO\n"
        " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR");
    // The row is only shown and edited here: the save writes it by its own statement.
    Qr_FornecedorDadosBancario->SetCachedUpdates(true);
    DS_FornecedorDadosBancario = std::make_unique<db::TDataSource>(Qr_FornecedorDadosBancario.get());
    MainTable = Qr_FornecedorDadosBancario.get();

    db::TDataSource* fonte = DS_FornecedorDadosBancario.get();
    // Forces upper case on the edits it builds. The Pix key is a memo created separately below and
    // is not given this setting, as an e-mail key is typed in its own case.
    auto edit = [&](const char* nome, const char* campo, int tamanho) {
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, this);
        e.SetTabStop(true);
        e.SetDataSource(fonte);
        e.SetDataField(campo);
        e.SetMaxLength(tamanho);
        e.SetCharCase(ui::TEditCharCase::ecUpperCase);
        return &e;
    };
    lblFornecedor = &ui::CreateControl<ui::TDBText>(*this, "lblFornecedor", this);
    lblFornecedor->SetDataSource(fonte);
    lblFornecedor->SetDataField("NOME_FORNECEDOR");
    rgFormaPagamento = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgFormaPagamento", this);
    rgFormaPagamento->SetCaption("Forma de Pagamento");
    rgFormaPagamento->Items().SetText("Depósito\nBoleto Bancário\nPIX");
    // Matched to the captions by position, so both lists must keep the same order. The letters are
    // what the rest of the class compares with: D for deposit, P for Pix.
    rgFormaPagamento->Values.SetText("D\nB\nP");
    rgFormaPagamento->SetDataSource(fonte);
    rgFormaPagamento->SetDataField("FORMA_LANCAMENTO");
    rgFormaPagamento->SetTabStop(true);
    edtBanco = edit("edtBanco", "CODIGO_BANCO", 3);
    btnBanco = &ui::CreateControl<ui::TSpeedButton>(*this, "btnBanco", this);
    lblBanco = &ui::CreateControl<ui::TDBText>(*this, "lblBanco", this);
    lblBanco->SetDataSource(fonte);
    lblBanco->SetDataField("DESCRICAO_BANCO");
    edtAgencia = edit("edtAgencia", "CODIGO_AGENCIA", 10);
    edtDigitoAgencia = edit("edtDigitoAgencia", "DIGITO_AGENCIA", 10);
    edtConta = edit("edtConta", "CONTA_CORRENTE_FORNECEDOR", 10);
    edtDigitoConta = edit("edtDigitoConta", "DIGITO_CONTA_CORRENTE", 10);
    rgTipoChave = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgTipoChave", this);
    rgTipoChave->SetCaption("Tipo Chave Pix");
    rgTipoChave->Items().SetText("Telefone\nE-mail\nCPF/CNPJ\nChave Aleatória");
    // Also matched by position. These codes select the key's length, its key filter and its check
    // on leaving the field.
    rgTipoChave->Values.SetText("01\n02\n03\n04");
    rgTipoChave->SetDataSource(fonte);
    rgTipoChave->SetDataField("TIPO_CHAVE");
    rgTipoChave->SetTabStop(true);
    mmoChavePix = &ui::CreateControl<ui::TDBMemo>(*this, "mmoChavePix", this);
    mmoChavePix->SetDataSource(fonte);
    mmoChavePix->SetDataField("CHAVE_PIX");
    mmoChavePix->SetTabStop(true);
    // Enter must not put a line break into the key.
    mmoChavePix->SetWantReturns(false);
    rgFormaPagamento->OnClick = [this](ui::TObject* s) { rgFormaPagamentoClick(s); };
    rgTipoChave->OnClick = [this](ui::TObject* s) { rgTipoChaveClick(s); };
    mmoChavePix->OnKeyPress = [this](ui::TObject* s, char32_t& k) { mmoChavePixKeyPress(s, k); };
    mmoChavePix->OnExit = [this](ui::TObject* s) { mmoChavePixExit(s); };
    edtBanco->OnExit = [this](ui::TObject* s) { edtBancoExit(s); };
    btnBanco->OnClick = [this](ui::TObject* s) { btnBancoClick(s); };
    edtBanco->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) btnBanco->Click();
    };
    FirstTabField = rgFormaPagamento;
}

void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::AfterConstruction() {
    TCF_DetailGridXE::AfterConstruction();
    // The dialog works on the one supplier it was opened for, so adding a row is taken away from
    // both the button and the menu.
    B_Novo->SetVisible(false);
    Novo1->SetEnabled(false);
    // Saving goes through this class's own check and statement, in place of the handler the button
    // had.
    B_Grava->OnClick = [this](ui::TObject* s) { B_GravaDadosClick(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

// Closing first makes the query run again with the new code. An unknown supplier leaves it open
// but empty, and FormShow then does not start an edit.
void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::AbreFornecedor(const Variant& CodigoFornecedor) {
    Qr_FornecedorDadosBancario->Close();
    Qr_FornecedorDadosBancario->ParamByName("CODIGO_FORNECEDOR").SetValue(CodigoFornecedor);
    Qr_FornecedorDadosBancario->Open();
}

void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::FormShow(ui::TObject* Sender) {
    TCF_DetailGridXE::FormShow(Sender);
    // Edit mode from the start lets the bound controls accept changes at once; without a row there
    // is nothing to edit.
    if (Qr_FornecedorDadosBancario->Active() && !Qr_FornecedorDadosBancario->IsEmpty())
        forms::PoeEmEdicao(*Qr_FornecedorDadosBancario);
    ConfiguraControles();
}

// Brings the controls in line with the payment form, both when the form is shown and on each
// change of the choice. The bank is not among the fields switched off here: it can be filled in
// for every payment form.
void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::ConfiguraControles() {
    const std::string forma = rgFormaPagamento->Value();
    const bool pix = forma == "P";
    rgTipoChave->SetEnabled(pix);
    // Leaving Pix drops the key type at once, while the key's text stays in the row until
    // ValidaDadosBancarios clears it on saving.
    if (!pix && !rgTipoChave->Value().empty()) {
        forms::PoeEmEdicao(*Qr_FornecedorDadosBancario);
        Qr_FornecedorDadosBancario->FieldByName("TIPO_CHAVE").Clear();
        rgTipoChave->SetItemIndex(-1);
    }
    // Must follow the clearing above: it reads the type again, and an empty one disables the key's
    // memo.
    rgTipoChaveClick(this);
    const bool deposito = forma == "D";
    // Only disabled, not emptied, so switching to another form and back to deposit keeps the
    // account typed before.
    for (ui::TDBEdit* e : {edtAgencia, edtDigitoAgencia, edtConta, edtDigitoConta}) {
        e->SetEnabled(deposito);
        e->SetColor(deposito ? ui::clWindow : ui::clBtnFace);
    }
}

void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::rgFormaPagamentoClick(ui::TObject*) { ConfiguraControles(); }

// Sets the memo up for the chosen key type. It is called both by the click and by
// ConfiguraControles, so it reads the type from the control and ignores the sender.
void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::rgTipoChaveClick(ui::TObject*) {
    const std::string tipo = rgTipoChave->Value();
    mmoChavePix->SetEnabled(!tipo.empty());
    // With no type chosen the length is 0, but the memo is disabled then and cannot be typed into.
    mmoChavePix->SetMaxLength(TamanhoChave(tipo));
}

// Restricts typing for phone and CPF/CNPJ keys to digits and backspace; e-mail and random keys
// pass unfiltered.
void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::mmoChavePixKeyPress(ui::TObject*, char32_t& Key) {
    const std::string tipo = rgTipoChave->Value();
    if (tipo != "01" && tipo != "03") return;
    const bool digito = Key >= U'0' && Key <= U'9';
    if (!digito && Key != U'\b') {
        // A zeroed key is swallowed before it reaches the memo.
        Key = 0;
        return;
    }
    // A phone key is written with the country code: "+55" goes in front of its first digit.
    const std::string texto = mmoChavePix->Text();
    // The event comes before the typed character enters the text, so the prefix is added on the
    // second digit. With "1" in the memo and another "1" typed, the text becomes "+551" here and
    // "+5511" once the key goes in.
    if (tipo == "01" && digito && texto.size() == 1 && std::isdigit(static_cast<unsigned char>(texto[0]))) {
        mmoChavePix->SetText("+55" + texto);
        // Replacing the text can move the caret; at the end, with nothing selected, the digit
        // being typed lands after the prefix and the first digit.
        mmoChavePix->SetSelStart(static_cast<int>(mmoChavePix->Text().size()));
        mmoChavePix->SetSelLength(0);
    }
}

// Checks only e-mail and CPF/CNPJ keys on leaving the memo. PadraoChavePix answers with an error
// text, empty when the key is accepted.
void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::mmoChavePixExit(ui::TObject*) {
    const std::string tipo = rgTipoChave->Value();
    if (tipo != "02" && tipo != "03") return;
    const std::string mensagem = database::PadraoChavePix(tipo, mmoChavePix->Text());
    if (!mensagem.empty()) Recusa(mensagem);
}

// Resolves the bank's name from the typed code. It reads the control's text and not the field, so
// btnBancoClick has to refresh the control before calling it.
void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::edtBancoExit(ui::TObject*) {
    db::TFDQuery& q = *Qr_FornecedorDadosBancario;
    const std::string codigo = rtl::Trim(edtBanco->Text());
    int64_t numero = 0;
    // Blank, "0" and "000" all mean no bank. That is accepted here, and the name is cleared unless
    // the row is only being browsed.
    if (codigo.empty() || (rtl::TryStrToInt(codigo, numero) && numero == 0)) {
        if (q.State() != db::dsBrowse) q.FieldByName("DESCRICAO_BANCO").Clear();
        return;
    }
    // Text that is not a number is never looked up and ends in the same refusal as an unknown
    // code.
    const Variant nome = rtl::TryStrToInt(codigo, numero)
                             ? U_RotinasGlobaisXE::BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", Variant(numero))
                             : Variant::Null();
    forms::PoeEmEdicao(q);
    if (nome.IsNull()) {
        // The old name is removed before the refusal, since Recusa does not return and would leave
        // it beside the wrong code.
        q.FieldByName("DESCRICAO_BANCO").Clear();
        Recusa("Banco " + codigo + " não localizado. Por favor, verifique!");
    }
    q.FieldByName("DESCRICAO_BANCO").SetValue(nome);
}

void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::btnBancoClick(ui::TObject*) {
    if (!F_PesquisaGlobalXE) return;
    if (edtBanco->CanFocus()) edtBanco->SetFocus();
    const Variant escolhido = F_PesquisaGlobalXE->Open("SELECT B.NOME \"Nome\", B.CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO B",
                                                       2, 1, 3, pgWordSearch, "Nome");
    if (escolhido.IsNull()) return;
    forms::PoeEmEdicao(*Qr_FornecedorDadosBancario);
    Qr_FornecedorDadosBancario->FieldByName("CODIGO_BANCO").SetValue(Variant(escolhido.AsString()));
    // Reloads the edit from the field just assigned; edtBancoExit reads the edit's text and would
    // otherwise check the previous code.
    edtBanco->DataLink().Reset();
    edtBancoExit(edtBanco);
}

// Takes the values as the controls show them, untrimmed, so the check sees what the user sees.
// GravaDadosBancarios reads the same controls and does its own trimming and conversion.
database::DadosPagamentoFornecedor TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::DadosDaTela() {
    database::DadosPagamentoFornecedor d;
    d.forma = rgFormaPagamento->Value();
    d.banco = edtBanco->Text();
    d.agencia = edtAgencia->Text();
    d.digitoAgencia = edtDigitoAgencia->Text();
    d.conta = edtConta->Text();
    d.digitoConta = edtDigitoConta->Text();
    d.tipoChave = rgTipoChave->Value();
    d.chave = mmoChavePix->Text();
    return d;
}

// Lets the first pending item reported by the check be turned into the control to focus. Nenhum
// gives null, so the caller tests the result.
ui::TWinControl* TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::Controle(CampoPagamento campo) {
    switch (campo) {
        case CampoPagamento::Forma: return rgFormaPagamento;
        case CampoPagamento::Banco: return edtBanco;
        case CampoPagamento::Agencia: return edtAgencia;
        case CampoPagamento::DigitoAgencia: return edtDigitoAgencia;
        case CampoPagamento::Conta: return edtConta;
        case CampoPagamento::DigitoConta: return edtDigitoConta;
        case CampoPagamento::TipoChave: return rgTipoChave;
        case CampoPagamento::Chave: return mmoChavePix;
        case CampoPagamento::Nenhum: break;
    }
    return nullptr;
}

// Checks the whole screen first and changes the row only when nothing is pending. The first
// problem found is shown, focused and ends the save by an abort.
void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::ValidaDadosBancarios() {
    const database::PendenciaPagamento pendencia = database::VerificaDadosPagamento(DadosDaTela());
    if (pendencia.campo != CampoPagamento::Nenhum) {
        ui::MessageDlg(pendencia.mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
        // A control switched off for the current payment form cannot take the focus, hence the
        // CanFocus test.
        if (ui::TWinControl* c = Controle(pendencia.campo); c && c->CanFocus()) c->SetFocus();
        rtl::Abort();
    }
    // What the chosen form does not use is emptied.
    const std::string forma = rgFormaPagamento->Value();
    db::TFDQuery& q = *Qr_FornecedorDadosBancario;
    forms::PoeEmEdicao(q);
    // The bank code is left out of the list because it is kept for all payment forms.
    if (forma != "D")
        for (const char* c : {"CODIGO_AGENCIA", "DIGITO_AGENCIA", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_CORRENTE"})
            q.FieldByName(c).Clear();
    if (forma != "P") {
        q.FieldByName("TIPO_CHAVE").Clear();
        q.FieldByName("CHAVE_PIX").Clear();
    }
}

// Writes the supplier from the controls, expecting ValidaDadosBancarios to have passed just
// before. The row is used only for the supplier's code.
void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::GravaDadosBancarios() {
    db::TFDQuery& q = *Qr_FornecedorDadosBancario;
    const std::string forma = rgFormaPagamento->Value();
    db::TFDQuery bloco;
    bloco.SetConnection(&ConexaoGlobalLibrary());
    // Update and commit go in one block, so a failed update never reaches the commit. In Oracle
    // the COMMIT ends the session's whole transaction, so other work pending on this connection is
    // committed with it.
    bloco.SQL().SetText(
        "BEGIN\n"
        "  UPDATE KORVA_MAT.FORNECEDOR SET FORMA_LANCAMENTO = :FORMA_LANCAMENTO, CODIGO_BANCO = :CODIGO_BANCO,\n"
        "         CODIGO_AGENCIA = :CODIGO_AGENCIA, DIGITO_AGENCIA = :DIGITO_AGENCIA,\n"
        "         CONTA_CORRENTE_FORNECEDOR = :CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_CORRENTE = :DIGITO_CONTA_CORRENTE,\n"
        "         TIPO_CHAVE = :TIPO_CHAVE, CHAVE_PIX = :CHAVE_PIX\n"
        "   WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR;\n"
        "  COMMIT;\n"
        "END;");
    const bool deposito = forma == "D";
    bloco.ParamByName("FORMA_LANCAMENTO").SetValue(Variant(forma));
    bloco.ParamByName("CODIGO_BANCO").SetValue(Inteiro(edtBanco->Text()));
    // The control may still hold an account typed before the user moved away from deposit, so the
    // payment form decides here, not the text. With form B, an agency of "1234" still goes in as
    // null.
    bloco.ParamByName("CODIGO_AGENCIA").SetValue(deposito ? Inteiro(edtAgencia->Text()) : Variant::Null());
    bloco.ParamByName("DIGITO_AGENCIA").SetValue(deposito ? TextoOuNulo(edtDigitoAgencia->Text()) : Variant::Null());
    bloco.ParamByName("CONTA_CORRENTE_FORNECEDOR").SetValue(deposito ? Inteiro(edtConta->Text()) : Variant::Null());
    bloco.ParamByName("DIGITO_CONTA_CORRENTE").SetValue(deposito ? TextoOuNulo(edtDigitoConta->Text()) : Variant::Null());
    const bool pix = forma == "P";
    // The same rule for the key: type and key are stored together for Pix and are both null
    // otherwise.
    bloco.ParamByName("TIPO_CHAVE").SetValue(pix ? Variant(rgTipoChave->Value()) : Variant::Null());
    bloco.ParamByName("CHAVE_PIX").SetValue(pix ? TextoOuNulo(mmoChavePix->Text()) : Variant::Null());
    bloco.ParamByName("CODIGO_FORNECEDOR").SetValue(q.FieldByName("CODIGO_FORNECEDOR").AsVariant());
    bloco.ExecSQL();
}

void TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios::B_GravaDadosClick(ui::TObject*) {
    // leaving the edit takes what was typed into it
    if (rgFormaPagamento->CanFocus()) rgFormaPagamento->SetFocus();
    // A refused check or a failed statement puts the row back into edit and passes the exception
    // on, so Close is not reached and the user can correct the data and save again.
    try {
        ValidaDadosBancarios();
        GravaDadosBancarios();
    } catch (...) {
        forms::PoeEmEdicao(*Qr_FornecedorDadosBancario);
        throw;
    }
    // the statement wrote the row: the dialog's copy has nothing left to save
    Qr_FornecedorDadosBancario->Cancel();
    // Cancel drops the edit in progress and CancelUpdates the changes already cached, in that
    // order, so that closing finds nothing pending.
    Qr_FornecedorDadosBancario->CancelUpdates();
    Close();
}
