#pragma once
// TF_OrdemVendaExportacaoDetalheContainerProduto: the editor of one product of
// a container. Its controls are bound to the container editor's product list
// and the list's rules decide what is stored.
#include <string>

#include "common/forms/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoDetalheContainer;

class TF_OrdemVendaExportacaoDetalheContainerProduto : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalheContainerProduto(TF_OrdemVendaExportacaoDetalheContainer& Container);

    TF_OrdemVendaExportacaoDetalheContainer& Container;

    ui::TDBEdit* edtEmpresa = nullptr;
    ui::TSpeedButton* btnEmpresa = nullptr;
    ui::TDBText* txtEmpresa = nullptr;
    ui::TPanel* pnlSequencia = nullptr;
    ui::TDBEdit* edtSequencia = nullptr;
    ui::TDBEdit* edtProduto = nullptr;
    ui::TSpeedButton* btnProduto = nullptr;
    ui::TDBText* txtProduto = nullptr;
    ui::TDBEdit* edtQuantidade = nullptr;
    ui::TDBEdit* edtValor = nullptr;
    ui::TSpeedButton* btnValor = nullptr;
    ui::TDBEdit* edtDescricaoCliente = nullptr;
    ui::TDBRadioGroup* rgLocalExpedicao = nullptr;
    ui::TGroupBox* gbEstufado = nullptr;
    ui::TDBEdit* edtQuantidadeExpedido = nullptr;
    ui::TDBEdit* edtPesoExpedido = nullptr;
    ui::TDBRadioGroup* rgUnidade = nullptr;
    ui::TPanel* pnlFOB = nullptr;
    ui::TDBEdit* edtValorFob = nullptr;
    ui::TSpeedButton* btnValorFob = nullptr;
    ui::TDBEdit* edtFrete = nullptr;
    ui::TDBEdit* edtDesconto = nullptr;
    ui::TPanel* pnlTotalFob = nullptr;
    ui::TSpeedButton* B_Criterios = nullptr;

    // set by the container editor before each opening
    bool containerLiberadoExpedicao = false;
    int Parametro_OSGT = 0;

    // True when order idOV has an item of the product whose `campo`
    // ("valor_unitario" or "valor_unitario_fob") equals valor.
    bool verificaValorCampoOVItem(const std::string& codProduto, const std::string& campo, const rtl::Variant& valor,
                                  double idOV);
    // Client description, "&Grava" and the popup items follow the OSGT rights.
    void HabilitaEdicaoOSGT(bool habilita);

    void FormShow(ui::TObject* Sender) override;
    void edtEmpresaExit(ui::TObject* Sender);
    void edtProdutoExit(ui::TObject* Sender);

private:
    db::TField& Campo(const char* Nome);
    bool Editando();
    void SaidaValor(ui::TDBEdit& Edit, const char* Campo, const char* Coluna);
};
