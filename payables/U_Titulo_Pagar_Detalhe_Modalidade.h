#pragma once
// TF_Titulo_Pagar_Detalhe_Modalidade: the editor of one payment-modality row
// of the title open in the title editor. One page per paying bank, each with
// the pages of its families of forms of launch; the form-of-launch lists
// write the bank's code; the row is stored with the base's transactional
// save (Banrisul's Pix rules first). The serial bar-code reader of the
// workstation is opened each time the editor is shown.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_DetailGrid2.h"
#include "platform/devices/ComPort.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

class TPaginaModalidadeTitulo;

class TF_Titulo_Pagar_Detalhe_Modalidade : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Modalidade();
    ~TF_Titulo_Pagar_Detalhe_Modalidade() override;

    TPaginaModalidadeTitulo* Pagina = nullptr;

    ui::TSpeedButton* B_AtualizaCadForn = nullptr;
    ui::TSpeedButton* B_Leitor = nullptr;
    ui::TDBEdit* DBEdit2 = nullptr;   // paying bank
    ui::TDBText* DBText2 = nullptr;   // its name
    ui::TButton* SpeedButton6 = nullptr;  // "Pesquisa Banco"
    ui::TButton* SpeedButton7 = nullptr;  // "Cadastrar Bancos"
    ui::TPageControl* PageControl1 = nullptr;

    // A bank page, its page control of form-of-launch pages and its controls.
    struct PaginaBanco {
        int Banco = 0;
        bool Cnab240 = false;  // Bradesco's CNAB 240 page
        ui::TTabSheet* Tab = nullptr;
        ui::TPageControl* Formas = nullptr;
        std::vector<ui::TTabSheet*> Subpaginas;
        ui::TDBComboBox* Lista = nullptr;  // the form-of-launch list
        ui::TDBEdit* Valor = nullptr;
        ui::TDBEdit* BancoFornecedor = nullptr;
        ui::TDBEdit* Agencia = nullptr;
        ui::TDBEdit* DigitoAgencia = nullptr;
        ui::TDBEdit* Conta = nullptr;
        ui::TDBEdit* DigitoConta = nullptr;
        ui::TPanel* NomeFavorecido = nullptr;
        ui::TPanel* DadosFavorecido = nullptr;
        // The codes and texts of a fixed list (empty for the data-driven banks).
        std::vector<std::pair<std::string, std::string>> Codigos;
    };
    std::vector<PaginaBanco> Bancos;
    ui::TRadioGroup* rgpBanrisulCamaraCompensacao = nullptr;
    ui::TRadioGroup* ckb_Banrisul_tipo_chave_pix = nullptr;
    ui::TDBEdit* edt_Banrisul_chave_pix = nullptr;
    ui::TDBEdit* edtFilialCtb = nullptr;
    ui::TLabel* lblFilialCtb = nullptr;

    std::unique_ptr<db::TQuery> Q_ParametroPerifericos;
    std::unique_ptr<db::TQuery> Q_EmpresaLocal;
    std::unique_ptr<db::TQuery> Q_ModalidadePagFor;
    std::unique_ptr<db::TQuery> Q_FinalidadeDocPagto;
    std::unique_ptr<db::TQuery> Q_CompTipoServicoPagto;
    std::unique_ptr<db::TQuery> Q_FinalidadeTedPagto;
    std::unique_ptr<devices::TComPort> ComPortLeitor;
    std::unique_ptr<devices::TComDataPacket> ComDataPacketLeitor;

    std::string leiaute_pagfor;
    double NovoCodBanco = 0;
    std::string SQL_FilialCitiBank;

    // Binds every data control to the title editor's modality rows.
    void Liga(db::TDataSource* fonte);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void Grava() override;
    void B_GravaClick(ui::TObject* Sender) override;

    void MostraTabBanco();
    void AbreListasBanco();
    void ConfiguraTelaModalidade();
    void ConfiguraLeitor();
    // The bar-code field grid's values into the row; the slip pages bring the grid.
    void SetaValorCampoBoleto(bool) {}
    // A form of launch chosen on a bank's list.
    void FormaLancamentoChange(PaginaBanco& Pagina);
    void DBEdit2Exit(ui::TObject* Sender);
    void edtFilialCtbExit(ui::TObject* Sender);
    void B_AtualizaCadFornClick(ui::TObject* Sender);

    // The controls the title editor focuses after a refusal.
    ui::TWinControl* ValorModalidade() const;
    ui::TWinControl* DescricaoModalidade() const;
    PaginaBanco* PaginaVisivel();

    // The supplier register's update right of the user.
    static bool PodeAtualizarFornecedor();

private:
    db::TDataSet& Linha() { return *MainTable; }
    void VerificaBanrisul();
    // The payee bank a row falls back to: its own, the supplier's, the supplier's active account's.
    rtl::Variant BancoFornecedorPadrao();
    void SemFavorecido();
    void LimpaConta(bool banco);
};

extern TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade;
