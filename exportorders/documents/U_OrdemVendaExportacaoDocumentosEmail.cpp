/*
 * Sends one file as an attachment by e-mail, asking for the mail password first when the company's
 * server wants one. FormShow opens the row with servers, address and stored password, and Envia
 * later reads that same row, so CodigoEmpresa must be set before the form is shown and arquivo
 * before the send button is used. SpeedButton2Click resets the state and runs Envia, which aborts
 * at an obstacle, so that one place shows the failure message. Storing or erasing the password and
 * calling AoEnviar wait until the library has reported success.
 */
#include "exportorders/documents/U_OrdemVendaExportacaoDocumentosEmail.h"

#include "platform/net/BibliotecaEmail.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {
const char* const kFalhaEnvio = "Problemas no envio do e-mail...";
}

TF_AutenticaSenha::TF_AutenticaSenha() {
    SetCaption("Autenticação da Senha de Email");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Email");
    edtEmail = &ui::CreateControl<ui::TEdit>(*this, "edtEmail", this);
    // Display only: Envia fills in the employee's address, and the same address serves as login
    // and sender.
    edtEmail->SetEnabled(false);
    ui::CreateControl<ui::TLabel>(*this, "Label2", this).SetCaption("Senha");
    edtSenha = &ui::CreateControl<ui::TEdit>(*this, "edtSenha", this);
    edtSenha->SetPasswordChar('*');
    cbGravaSenha = &ui::CreateControl<ui::TCheckBox>(*this, "cbGravaSenha", this);
    cbGravaSenha->SetCaption("Lembrar Senha");
    B_Confirma = &forms::AddToolButton(*this, *ToolBar1, "B_Confirma", "&Confirmar", "Confirmar a Senha");
    B_Confirma->OnClick = [this](ui::TObject* s) { B_ConfirmaClick(s); };
    B_Sair->SetCaption("C&ancelar");
    B_Sair->SetHint("Fechar a tela cancelando o processo");
}

void TF_AutenticaSenha::B_ConfirmaClick(ui::TObject*) {
    // Blanks alone count as no password, but the text is not trimmed for use: Envia reads the
    // field as typed, so " x " keeps its spaces.
    if (rtl::Trim(edtSenha->Text()).empty()) {
        ui::MessageDlg("Informe a senha e confirme!", ui::TMsgDlgType::mtInformation, ui::mbOK);
        edtSenha->SetFocus();
        return;
    }
    // Envia looks at this flag once ShowModal returns; a prompt closed without passing here counts
    // as cancelled.
    Autenticou = true;
    Close();
}

void TF_AutenticaSenha::B_SairClick(ui::TObject* Sender) {
    Autenticou = false;
    TF_Single_Form5::B_SairClick(Sender);
}

TF_OrdemVendaExportacaoDocumentosEmail::TF_OrdemVendaExportacaoDocumentosEmail() {
    SetCaption("Detalhes  do E-Mail");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Destinatário");
    Edit1 = &ui::CreateControl<ui::TEdit>(*this, "Edit1", this);
    Edit1->SetCharCase(ui::TEditCharCase::ecLowerCase);
    ui::CreateControl<ui::TLabel>(*this, "Label2", this).SetCaption("Assunto");
    Edit2 = &ui::CreateControl<ui::TEdit>(*this, "Edit2", this);
    ui::CreateControl<ui::TLabel>(*this, "Label3", this).SetCaption("Corpo");
    Memo1 = &ui::CreateControl<ui::TMemo>(*this, "Memo1", this);
    Q_Dados_Empresa = std::make_unique<db::TQuery>("Q_Dados_Empresa");
    Q_Dados_Empresa->SetDatabaseName("Data_Base");
    // EMPRESA has no join to the other tables: the parameter picks the company and USER, the
    // database login, picks the employee. The result pairs the two, and is empty when the login
    // belongs to no employee.
    Q_Dados_Empresa->SQL().SetText(
        "/*PRG# 7522*/\n"
        "SELECT EMP.SMTP HOST_SMTP, EMP.PORTA PORTA_SMTP, EMP.SMTP HOST_POP3, EMP.POP3 PORTA_POP3,\n"
        "       EMP.POSSUI_CONEXAO_SEGURA_SSL, EMP.UTILIZA_AUTENTICACAO_SERVIDOR,\n"
        "       EN.SENHA_AUTENTICACAO_MAIL SENHA_AUTENTICACAO, EN.GRAVAR_SENHA_AUTENTICACAO_MAIL GRAVAR_SENHA_AUTENTICACAO,\n"
        "       EN.ID_ENTIDADE, EN.NOME NOME_FUNCIONARIO, EN.E_MAIL E_MAIL_FUNCIONARIO,\n"
        "       EMP.CODIGO_EMPRESA, EMP.E_MAIL, EMP.TELEFONE FONE_EMPRESA, EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
        "       EMP.ENDERECO || ' ' || EMP.NUMERO ENDERECO_EMPRESA\n"
        "  FROM KORVA_FIS.EMPRESA EMP, KORVA_VEN.ENTIDADE EN, KORVA_RH.FUNCIONARIO FU\n"
        " WHERE EMP.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND EN.ID_ENTIDADE = FU.ID_ENTIDADE\n"
        "   AND FU.USERNAME = USER");
    Q_GravaSenha = std::make_unique<db::TQuery>("Q_GravaSenha");
    Q_GravaSenha->SetDatabaseName("Data_Base");
    Q_GravaSenha->SQL().SetText(
        "UPDATE KORVA_VEN.ENTIDADE SET senha_autenticacao_mail = :senha_autenticacao,\n"
        "       gravar_senha_autenticacao_mail = :gravar_senha_autenticacao\n"
        " WHERE id_entidade = :id_entidade");
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

void TF_OrdemVendaExportacaoDocumentosEmail::FormShow(ui::TObject*) {
    // Closed and reopened at each show, so a changed company or a password stored by an earlier
    // sending is read afresh. Only the body is cleared; recipient and subject are left as they
    // are.
    Q_Dados_Empresa->Close();
    Q_Dados_Empresa->ParamByName("CODIGO_EMPRESA").SetAsFloat(CodigoEmpresa);
    Q_Dados_Empresa->Open();
    Memo1->SetText("");
}

void TF_OrdemVendaExportacaoDocumentosEmail::SpeedButton2Click(ui::TObject* Sender) {
    TFilter5::SpeedButton2Click(Sender);
    // Envia raises this once, just before connecting, so after a click it is 0 when sending
    // stopped earlier (no row, prompt cancelled) and 1 otherwise.
    Tentativas_conexao = 0;
    Enviou = false;
    try {
        Envia();
    } catch (const rtl::EAbort&) {
        // Cancelling the password prompt also ends here, so the user sees the same message as for
        // a refusal by the server.
        ui::MessageDlg(kFalhaEnvio, ui::TMsgDlgType::mtError, ui::mbOK);
    } catch (const std::exception&) {
        ui::MessageDlg(kFalhaEnvio, ui::TMsgDlgType::mtError, ui::mbOK);
    }
}

void TF_OrdemVendaExportacaoDocumentosEmail::Envia() {
    db::TQuery& d = *Q_Dados_Empresa;
    // a user who is no employee has no servers nor address: nothing is tried
    if (!d.Active() || d.IsEmpty()) rtl::Abort();
    GravaSenha = d.FieldByName("GRAVAR_SENHA_AUTENTICACAO").AsInteger() == 1;
    Senha = net::Decrypt(d.FieldByName("SENHA_AUTENTICACAO").AsString());
    const std::string remetente = d.FieldByName("E_MAIL_FUNCIONARIO").AsString();
    if (d.FieldByName("UTILIZA_AUTENTICACAO_SERVIDOR").AsInteger() == 1) {
        auto prompt = ui::MakeOwned<TF_AutenticaSenha>("F_AutenticaSenha");
        prompt->edtEmail->SetText(remetente);
        prompt->cbGravaSenha->SetChecked(GravaSenha);
        // The stored password is filled in only when the employee chose to have it remembered;
        // otherwise it must be typed again.
        if (GravaSenha) prompt->edtSenha->SetText(Senha);
        prompt->Autenticou = false;
        prompt->ShowModal();
        if (!prompt->Autenticou) rtl::Abort();
        GravaSenha = prompt->cbGravaSenha->Checked();
        Senha = prompt->edtSenha->Text();
    } else {
        // With the flag off, the update after sending writes an empty password and 0, which erases
        // one stored earlier.
        GravaSenha = false;
    }
    ++Tentativas_conexao;
    assunto = Edit2->Text();
    Corpo = Memo1->Text();
    net::TEnvioEmail e;
    e.HostPop3 = d.FieldByName("HOST_POP3").AsString();
    e.PortaPop3 = d.FieldByName("PORTA_POP3").AsInteger();
    e.UsuarioPop3 = remetente;
    e.SenhaPop3 = Senha;
    e.HostSmtp = d.FieldByName("HOST_SMTP").AsString();
    e.PortaSmtp = d.FieldByName("PORTA_SMTP").AsInteger();
    e.Usuario = remetente;
    e.Senha = Senha;
    e.Remetente = remetente;
    e.Destinatario = rtl::LowerCase(Edit1->Text());
    e.Assunto = assunto;
    e.Anexo = arquivo;
    e.Corpo = Corpo;
    e.Autenticacao = d.FieldByName("UTILIZA_AUTENTICACAO_SERVIDOR").AsInteger();
    e.ConexaoSegura = d.FieldByName("POSSUI_CONEXAO_SEGURA_SSL").AsInteger();
    e.TipoConteudo = "text/plain";
    // Only 1 means sent. Aborting on other results skips the update below, so the stored password
    // survives a failed sending.
    if (net::Enviar(e) != 1) rtl::Abort();
    Enviou = true;
    // without the key setting the stored form is empty: nothing is remembered
    const std::string guardada = GravaSenha ? net::Encrypt(Senha) : std::string();
    Q_GravaSenha->ParamByName("senha_autenticacao").SetAsString(guardada);
    // The flag follows the text really stored, not the tick: ticked but with an empty encrypted
    // form gives 0.
    Q_GravaSenha->ParamByName("gravar_senha_autenticacao").SetAsInteger(guardada.empty() ? 0 : 1);
    Q_GravaSenha->ParamByName("id_entidade").SetAsFloat(d.FieldByName("ID_ENTIDADE").AsFloat());
    Q_GravaSenha->ExecSQL();
    if (AoEnviar) AoEnviar();
    ui::MessageDlg("E-mail enviado com sucesso...", ui::TMsgDlgType::mtInformation, ui::mbOK);
}
