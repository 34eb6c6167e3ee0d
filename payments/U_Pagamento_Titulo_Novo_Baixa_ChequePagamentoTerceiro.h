#pragma once
// "Adicionar Cheques": finds the received cheques (KORVA_FIN.CHEQUE_PRE) a
// payment of kind "T" may use, by key, cheque number (typed or read by the
// CMC-7 reader), client, due-date period or bar code, and adds the marked
// ones to the payment's choice (KORVA.CLAUSULA_IN key 9). The hits of the
// current mode are key 1.
#include <memory>
#include <string>

#include "common/forms/C_Filter.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TLeitorChequeCMC7;

class TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro : public TFilter {
public:
    TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro();
    ~TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro() override;

    enum Modo { mChave = 0, mNumeroCheque = 1, mCliente = 2, mPeriodo = 3, mCodigoBarras = 4 };

    ui::TRadioButton* rbChave = nullptr;
    ui::TRadioButton* rbNumeroCheque = nullptr;
    ui::TRadioButton* rbCliente = nullptr;
    ui::TRadioButton* rbPeriodo = nullptr;
    ui::TRadioButton* rbCodigoBarras = nullptr;
    ui::TEdit* Edit1 = nullptr;  // key
    ui::TEdit* Edt_Banco = nullptr;
    ui::TEdit* Edt_Agencia = nullptr;
    ui::TEdit* Edt_Conta = nullptr;
    ui::TEdit* Edt_Cheque = nullptr;
    ui::TEdit* Edt_Cliente = nullptr;
    ui::TSpeedButton* b_cliente = nullptr;
    ui::TLabel* Lbl_Cliente = nullptr;
    ui::TDateEdit* Edt_DataInicio = nullptr;
    ui::TDateEdit* Edt_DataFinal = nullptr;
    ui::TEdit* Edit8 = nullptr;  // bar code
    ui::TcxGrid* Grid_Cheques = nullptr;
    ui::TcxGridDBTableView* View_Cheques = nullptr;
    ui::TColumn* View_ChequesFLAG = nullptr;
    ui::TSpeedButton* SB_Leitor = nullptr;
    ui::TLabel* ComLed1 = nullptr;
    std::unique_ptr<db::TQuery> Q_ChequesTerceiro;
    std::unique_ptr<db::TDataSource> DS_ChequesTerceiro;
    std::unique_ptr<TLeitorChequeCMC7> Leitor;
    ui::TTimer* TimerLeitor = nullptr;  // hands what the reader sent to the packet handler

    double codigo_empresa = 0;
    double codigo_empresa_local = 0;
    int utiliza_leitor_cheque = 0;

    void FormShow();
    void FormClose();
    void rbChaveClick();
    void validarRadiosGroup();
    void LimpaCampos();
    Modo ModoAtual() const;
    // The list's text for a mode: the usable cheques of the companies and
    // the mode's condition, none of the payment's choice (key 9).
    static std::string MontaSQLCheques(int Modo);
    void Edit1Exit();
    void Edt_ChequeExit();
    void Edt_ClienteExit();
    void b_clienteClick();
    void Edt_DataFinalExit();
    void Edit8Exit();
    void B_OKClick(ui::TObject* Sender) override;
    void SB_LeitorClick();
    void configuraLeitor();
    void ComDataPacket1Packet(const std::string& Pacote);
    // The hint of the reader's LED.
    const std::string& ComLed1Hint() const;

private:
    void AbreLista();
    void AbreListaPosta();
    // How many usable cheques the condition finds outside (or, with
    // `naEscolha`, inside) the payment's choice; the condition's values bound.
    int Procura(const std::string& Condicao, const std::function<void(db::TQuery&)>& Liga, bool naEscolha,
                const std::function<void(db::TQuery&)>& CadaUm = nullptr);
    db::TUpdateSQL semGravacao_;  // the mark is never written
};

// A bar code without the CMC-7 separators and the reader's noise characters.
std::string LimpaCodigoBarras(const std::string& Texto);
