#pragma once
// The complementary ("C") or substitute ("S") slip: a new receivable title
// made from one whose slip was issued, with its own number, ledger account,
// collection species, bank, account, due date and value (open or updated),
// recorded as a conversion of the title; undone while its slip is not
// printed. The opener (the receivable editor) sets the title and its flags.
#include <memory>
#include <string>

#include "common/forms/C_Consult_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TTelasTituloReceberBoleto;

class TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar : public TF_Consult_Form5 {
public:
    TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar();
    ~TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar() override;

    // Set by the opener: the title (the list's "chave"), the company of the
    // list, and the editor's flags and sales parameter.
    double SequencialTitulo = 0;
    double CodigoEmpresaLista = 0;
    int plano_contas_unificado = 0;
    int nUtilizaEmpresaLocal = 0;
    int DescontoAbatimentoBoleto = 0;
    std::string v_origem_processo = "C";
    // The receivable-title screens the title slip dialog reports to (may be none).
    TTelasTituloReceberBoleto* Telas = nullptr;

    std::string v_numero_titulo;
    double v_sequencial_conta_corrente = 0;
    double OldCodBanco = 0, NewCodBanco = 0;

    ui::TSpeedButton* B_Gravar = nullptr;
    ui::TEdit* edtTitulo = nullptr;
    ui::TEdit* edtContaContabil = nullptr;
    ui::TEdit* edtEspecieCobranca = nullptr;
    ui::TEdit* edtBanco = nullptr;
    ui::TEdit* edtContaCorrente = nullptr;
    ui::TDateEdit* edtDataVencimento = nullptr;
    ui::TRadioGroup* cxRadioGroupValor = nullptr;
    ui::TLabel *txtCliente = nullptr, *txtDescricaoContaContabil = nullptr, *txtDescricaoEspecieCobranca = nullptr,
               *txtDescricaoBanco = nullptr, *txtDescricaoContaCorrente = nullptr, *txtValor = nullptr;
    ui::TButton *btnContaContabil = nullptr, *btnEspecieCobranca = nullptr, *btnBanco = nullptr,
                *btnContaCorrente = nullptr;

    std::unique_ptr<db::TQuery> Q_NumeroTitulo, Q_LocalizaTitulo, Q_VerificaBoleto, Q_TituloReceberGerado,
        Q_Titulo, Q_ParametrosPlugBoleto, Q_Obs_Banco, Q_SolicitaPlugBoleto;
    // Q_Obs_Banco takes the bank and account of Q_ParametrosPlugBoleto's current row.
    std::unique_ptr<db::TDataSource> DS_ParametrosPlugBoleto;

    void FormShow(ui::TObject* Sender) override;
    void FormClose();
    // The number proposed for the new title: the next instalment that no
    // title of the same company, client and species carries.
    std::string NumeroProposto(double Sequencial);
    void MostraValor();
    void edtContaContabilExit();
    void edtEspecieCobrancaExit();
    void edtBancoEnter();
    void edtBancoExit();
    void edtContaCorrenteExit();
    void btnContaCorrenteClick();
    void B_GravarClick();
    void b_detalheClick();
    void b_imprimeClick();
    // The slip dialog of the new title (the title slip dialog).
    virtual void AbreDialogoBoleto(double SequencialNovo);
    // The stored slip of the new title, opened for viewing.
    virtual bool AbreBoletoGerado(double SequencialNovo);

private:
    double Numero(ui::TEdit* e) const;
    double ContasDoBanco(double banco, const std::string& conta, double* chave, std::string* nome);
    void Aviso(const std::string& texto);
};

// The details of the title made by the conversion; no code of its own.
class TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza : public TF_Consult_Form5 {
public:
    TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza();
    ui::TLabel* lblDetalhes = nullptr;
};
