#pragma once
// "Detalhes Crédito Fornecedor": one supplier credit and the open payable
// titles it settles (a PAGAMENTO_FATURA row and a link each); the credit is
// identified while the settled net values add up to it.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_IdentificacaoCreditoPagarDetalheTitulo;

class TF_IdentificacaoCreditoPagarDetalhe : public TF_DetailGrid2 {
public:
    TF_IdentificacaoCreditoPagarDetalhe();
    ~TF_IdentificacaoCreditoPagarDetalhe() override;

    ui::TComboBox* ComboBox1 = nullptr;  // "Chave", "Número Título", "Código Barras"
    ui::TEdit* edPesquisa = nullptr;
    ui::TSpeedButton* b_titulos = nullptr;
    ui::TSpeedButton* b_baixar = nullptr;
    ui::TSpeedButton* b_baixardetalhe = nullptr;
    ui::TSpeedButton* b_modifica = nullptr;
    ui::TSpeedButton* b_exclui = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TLabel* lbTotal = nullptr;
    std::unique_ptr<db::TQuery> Q_Titulo, Q_Total, Q_Titulo_Selecionado, Q_Parametros, Q_ValidaConta;
    std::unique_ptr<db::TUpdateSQL> Upd_Titulo_Aberto;
    std::unique_ptr<db::TDataSource> DS_Titulo;

    TF_IdentificacaoCreditoPagarDetalheTitulo* Titulo = nullptr;

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void edPesquisaChange();
    void b_titulosClick();
    void b_baixarClick();
    void b_baixardetalheClick();
    void b_modificaClick();
    void b_excluiClick();
    void Q_TituloAfterInsert();
    void Q_TituloBeforePost();
    void Q_TituloBeforeDelete();
    void AtualizaTotal();
    void AtualizaDataIdentificacao();
    double ValorTotal();

    db::TQuery& Credito() const;

private:
    void AbreTitulos();
    [[noreturn]] void RecusaLinha(const std::string& texto);
};

extern TF_IdentificacaoCreditoPagarDetalhe* F_IdentificacaoCreditoPagarDetalhe;
