#pragma once
// The bank-credit dialog: the lines of a kind-"B" receipt, the current
// account the money came into, history, species, date and document; "&OK"
// writes one movement and one receipt row per line in one transaction.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/forms/C_Filter.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/Variant.h"

class TF_Recebimento_Titulo_Banco_Detalhe;

// A usable current account of the bank-credit and cheque dialogs: active,
// allowed for the settlement type and, when the configuration asks for it,
// of the local company or one of its branches.
struct TContaCorrenteRecebimento {
    double Sequencial = 0;
    std::string Nome, Banco, NomeBanco, Agencia, NomeAgencia;
};
std::optional<TContaCorrenteRecebimento> AchaContaCorrente(const std::string& Numero, int TipoBaixa, int Local);
// The account box of both dialogs, with its name, bank and agency labels:
// leaving it checks the number for the receipt screen's settlement type and
// local company ("Número de Conta Corrente Inválido !" when the user left it);
// its search button puts the chosen number in and checks it.
struct TCaixaContaCorrente {
    // Creates the box "Edit3", its button "b_conta" (also F3 while enabled) and
    // the labels "Label12", "Label6", "Label22", "Label16", "Label11" ("-").
    static TCaixaContaCorrente Cria(ui::TForm& Form, ui::TSpeedButton*& Botao, std::function<void()> Saida,
                                    std::function<void()> Busca);
    ui::TEdit* Caixa = nullptr;
    ui::TLabel *Nome = nullptr, *Banco = nullptr, *NomeBanco = nullptr, *Agencia = nullptr, *NomeAgencia = nullptr;
    std::optional<TContaCorrenteRecebimento> Verifica(bool Mensagem) const;
    void Pesquisa() const;
};

class TF_Recebimento_Titulo_Banco : public TFilter {
public:
    TF_Recebimento_Titulo_Banco();
    ~TF_Recebimento_Titulo_Banco() override;

    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TSpeedButton* b_modifica = nullptr;
    ui::TSpeedButton* b_exclui = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;  // "&Modifica" (Enter), "&Exclui" (Ctrl+Del) of the lines
    ui::TMenuItem *Modifica1 = nullptr, *Exclui1 = nullptr;
    ui::TEdit* Edit3 = nullptr;  // account number
    ui::TSpeedButton* b_conta = nullptr;
    ui::TLabel* Label12 = nullptr;  // account name
    ui::TLabel* Label6 = nullptr;   // bank code
    ui::TLabel* Label22 = nullptr;  // bank name
    ui::TLabel* Label16 = nullptr;  // agency code
    ui::TLabel* Label11 = nullptr;  // agency name
    ui::TEdit* Edit5 = nullptr;     // history
    ui::TSpeedButton* b_historico = nullptr;
    ui::TLabel* Label13 = nullptr;  // history description
    ui::TEdit* Edit6 = nullptr;     // species
    ui::TSpeedButton* b_especie = nullptr;
    ui::TDateEdit* DateEdit1 = nullptr;
    ui::TEdit* Edit7 = nullptr;   // document
    ui::TLabel* Label9 = nullptr;   // total
    ui::TLabel* Label14 = nullptr;  // currency

    double seq_conta = 0;
    double seq_movimento_bancario = 0;
    std::string operacao;
    TCaixaContaCorrente Conta;  // the account box and its labels
    TF_Recebimento_Titulo_Banco_Detalhe* Detalhe = nullptr;

    void FormShow();
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
    // The account box: false, with the message when the user left it, when
    // no usable account has that number.
    bool Edit3Exit(bool Mensagem = true);
    void b_contaClick();
    bool Edit5Exit(bool Mensagem = true);
    void b_historicoClick();
    void b_especieClick();
    bool Edit7Exit();
    void b_modificaClick();
    void b_excluiClick();
    void Total();

private:
    bool DocumentoSequencial() const;
};

extern TF_Recebimento_Titulo_Banco* F_Recebimento_Titulo_Banco;
