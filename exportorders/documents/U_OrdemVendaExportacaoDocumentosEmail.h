#pragma once
// TF_OrdemVendaExportacaoDocumentosEmail ("Detalhes  do E-Mail"): one
// produced document sent by e-mail through the mail library, with the
// company's servers and the logged-on employee's address; TF_AutenticaSenha
// asks for the employee's mail password when the server wants one. The
// password lives in clear only in memory; the database keeps the library's
// stored form, and only while "Lembrar Senha" was ticked at the last
// successful sending.
#include <functional>
#include <memory>
#include <string>

#include "common/forms/C_Filter5.h"
#include "common/forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/StdCtrls.h"

class TF_AutenticaSenha : public TF_Single_Form5 {
public:
    TF_AutenticaSenha();

    ui::TEdit* edtEmail = nullptr;
    ui::TEdit* edtSenha = nullptr;
    ui::TCheckBox* cbGravaSenha = nullptr;
    ui::TSpeedButton* B_Confirma = nullptr;
    bool Autenticou = false;

    void B_ConfirmaClick(ui::TObject* Sender);
    void B_SairClick(ui::TObject* Sender) override;
};

class TF_OrdemVendaExportacaoDocumentosEmail : public TFilter5 {
public:
    TF_OrdemVendaExportacaoDocumentosEmail();

    ui::TEdit* Edit1 = nullptr;  // "Destinatário"
    ui::TEdit* Edit2 = nullptr;  // "Assunto"
    ui::TMemo* Memo1 = nullptr;  // "Corpo"
    std::unique_ptr<db::TQuery> Q_Dados_Empresa;
    std::unique_ptr<db::TQuery> Q_GravaSenha;

    std::string arquivo;
    std::string assunto;
    std::string Corpo;
    std::string Senha;
    bool GravaSenha = false;
    bool Enviou = false;
    int Tentativas_conexao = 0;
    // The company whose servers send (the company chosen on the order list).
    double CodigoEmpresa = 0;
    // Runs once the message went out (the documents screen logs it).
    std::function<void()> AoEnviar;

    void FormShow(ui::TObject* Sender);
    void SpeedButton2Click(ui::TObject* Sender) override;

private:
    void Envia();
};
