#pragma once
// "Abertura / Fechamento de Caixa": the user's cashier account opened,
// money transferred in or out (optionally with an automatic transfer to
// another account), closed partially or totally. Every event is a row of
// KORVA_FIN.CAIXA_FINANCEIRA holding the text printed for it; with document
// authentication the text also goes to the cash-register printer. The
// user's database password confirms each operation.
#include <memory>

#include "common/forms/C_Filter.h"
#include "platform/db/Database.h"
#include "platform/ui/StdCtrls.h"

class TF_Liquidacao_Titulo_Caixa : public TFilter {
public:
    TF_Liquidacao_Titulo_Caixa();
    ~TF_Liquidacao_Titulo_Caixa() override;

    ui::TEdit* edCaixaRecebedor = nullptr;
    ui::TSpeedButton* b_caixa = nullptr;
    ui::TLabel* L_Caixa = nullptr;
    ui::TPanel* L_Saldo = nullptr;
    ui::TRadioGroup* RadioOperacao = nullptr;  // Abertura, Transferência, Fechamento, Fechamento Parcial
    ui::TEdit* Senha = nullptr;
    ui::TCheckBox* cbTransferir = nullptr;
    ui::TGroupBox* GroupBox1 = nullptr;
    ui::TRadioGroup* RadioEnviarReceber = nullptr;  // Enviar = 0, Receber = 1
    ui::TEdit* edConta = nullptr;
    ui::TSpeedButton* b_conta = nullptr;
    ui::TLabel* L_Conta = nullptr;
    ui::TEdit* edHistorico = nullptr;
    ui::TSpeedButton* b_historico = nullptr;
    ui::TLabel* L_Historico = nullptr;
    ui::TEdit* edDocumento = nullptr;
    ui::TEdit* edComplemento = nullptr;
    ui::TEdit* edValor = nullptr;
    ui::TSpeedButton* SpeedButton1 = nullptr;  // "Espaço"
    // The password check's own connection; nothing else runs on it.
    std::unique_ptr<db::TDatabase> Database_Login;

    int utiliza_empresa_local = 0;
    bool autentica_documento_liquidacao = false;
    std::string v_ramo_atividade;
    double v_saldo = 0;

    void FormShow();
    void edCaixaRecebedorExit();
    void b_caixaClick();
    void RadioOperacaoClick();
    void cbTransferirClick();
    void b_contaClick();
    void edContaExit();
    void b_historicoClick();
    void edHistoricoExit();
    void SpeedButton1Click();
    void B_OKClick(ui::TObject* Sender) override;

private:
    // The eligible cashier account of the number typed: key, number, name,
    // situation, balance and last number; empty when none.
    std::unique_ptr<db::TQuery> Caixa();
    bool SenhaValida();
    int Local() const;
};
