#pragma once
// TF_OrdemCompraDiretaDetalheItemDistribuicao: the modal editor of one row of
// an item's financial distribution (commitment or accounting account, cost
// object and value), on the item editor's Q_Distrib. The rules a row must
// meet before it is stored live here.
#include <memory>
#include <string>

#include "platform/db/FireDAC.h"
#include "platform/ui/DBCtrls.h"
#include "salesplug/C_DetailGridXE.h"

class TF_OrdemCompraDiretaDetalheItem;

class TF_OrdemCompraDiretaDetalheItemDistribuicao : public TCF_DetailGridXE {
public:
    explicit TF_OrdemCompraDiretaDetalheItemDistribuicao(TF_OrdemCompraDiretaDetalheItem& Item);
    ~TF_OrdemCompraDiretaDetalheItemDistribuicao() override;
    void AfterConstruction() override;

    int plano_contas_unificado = 0;
    double Empresa = 0;

    std::unique_ptr<db::TFDQuery> Q_ContaContabil;

    ui::TDBText* lblDistribuido = nullptr;
    ui::TDBText* lblADistribuir = nullptr;
    ui::TDBEdit* edtValor = nullptr;
    ui::TLabel* lblEmpenho = nullptr;
    ui::TDBEdit* edtEmpenho = nullptr;
    ui::TSpeedButton* btnEmpenho = nullptr;
    ui::TDBText* lblDescricaoEmpenho = nullptr;
    ui::TDBEdit* edtObjetoCusto = nullptr;
    ui::TSpeedButton* btnObjetoCusto = nullptr;
    ui::TDBText* lblDescricaoObjetoCusto = nullptr;

    void verifica_conta_contabil(const rtl::Variant& codigo_empenho);
    void FormShow(ui::TObject* Sender);
    void edtEmpenhoExit(ui::TObject* Sender);
    void btnEmpenhoClick(ui::TObject* Sender);
    void edtObjetoCustoExit(ui::TObject* Sender);
    void btnObjetoCustoClick(ui::TObject* Sender);
    // The rules of a row before it is posted, in their order.
    void Q_DistribBeforePost(db::TDataSet& DataSet);

private:
    db::TFDQuery& Linha();
    // The commitments the item's material may use (the three sources).
    std::string CondicaoEmpenhoDoMaterial(const std::string& alias);
    void RegrasAlcadaObjetoCusto(db::TDataSet& linha);
    TF_OrdemCompraDiretaDetalheItem& item_;
};

extern TF_OrdemCompraDiretaDetalheItemDistribuicao* F_OrdemCompraDiretaDetalheItemDistribuicao;
