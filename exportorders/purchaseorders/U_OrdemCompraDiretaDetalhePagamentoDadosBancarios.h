#pragma once
// TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios: the supplier's payment
// preference (deposit, bank slip or instant payment) and bank data, completed
// when an order cannot be closed without them. What must be filled in is the
// one rule of database/routines/DadosPagamentoFornecedor.
#include <memory>
#include <string>

#include "database/routines/DadosPagamentoFornecedor.h"
#include "platform/db/FireDAC.h"
#include "platform/ui/DBCtrls.h"
#include "salesplug/C_DetailGridXE.h"

class TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios : public TCF_DetailGridXE {
public:
    TF_OrdemCompraDiretaDetalhePagamentoDadosBancarios();
    void AfterConstruction() override;

    std::unique_ptr<db::TFDQuery> Qr_FornecedorDadosBancario;
    std::unique_ptr<db::TDataSource> DS_FornecedorDadosBancario;

    ui::TDBText* lblFornecedor = nullptr;
    ui::TDBRadioGroup* rgFormaPagamento = nullptr;
    ui::TDBEdit* edtBanco = nullptr;
    ui::TSpeedButton* btnBanco = nullptr;
    ui::TDBText* lblBanco = nullptr;
    ui::TDBEdit* edtAgencia = nullptr;
    ui::TDBEdit* edtDigitoAgencia = nullptr;
    ui::TDBEdit* edtConta = nullptr;
    ui::TDBEdit* edtDigitoConta = nullptr;
    ui::TDBRadioGroup* rgTipoChave = nullptr;
    ui::TDBMemo* mmoChavePix = nullptr;

    // Opens the supplier's row (the dialog shows it in edit).
    void AbreFornecedor(const rtl::Variant& CodigoFornecedor);
    void ValidaDadosBancarios();
    void GravaDadosBancarios();
    // Enables the fields the chosen payment form and key type use.
    void ConfiguraControles();

    void FormShow(ui::TObject* Sender);
    void B_GravaDadosClick(ui::TObject* Sender);
    void rgFormaPagamentoClick(ui::TObject* Sender);
    void rgTipoChaveClick(ui::TObject* Sender);
    void mmoChavePixKeyPress(ui::TObject* Sender, char32_t& Key);
    void mmoChavePixExit(ui::TObject* Sender);
    void edtBancoExit(ui::TObject* Sender);
    void btnBancoClick(ui::TObject* Sender);

private:
    database::DadosPagamentoFornecedor DadosDaTela();
    ui::TWinControl* Controle(database::CampoPagamento campo);
};
