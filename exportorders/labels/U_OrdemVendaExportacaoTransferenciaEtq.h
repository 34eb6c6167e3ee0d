#pragma once
// TF_OrdemVendaExportacaoTransferenciaEtq ("Transferência de Etiquetas entre
// Ordens de Venda"): moves labels of the editor's label list to another
// export order by a number of labels or a net weight of one product, by the
// ticked labels, or by reading them one by one (the reading screen). A run
// is one transaction: a failure moves nothing.
#include <set>
#include <string>

#include "common/forms/C_Form5.h"
#include "platform/ui/StdCtrls.h"

class TAbaEtiquetasOrdemVenda;

class TF_OrdemVendaExportacaoTransferenciaEtq : public TF_Single_Form5 {
public:
    explicit TF_OrdemVendaExportacaoTransferenciaEtq(TAbaEtiquetasOrdemVenda& Aba);

    TAbaEtiquetasOrdemVenda& Aba;

    ui::TEdit* edtOrdemVenda = nullptr;
    ui::TSpeedButton* btnOrdemVenda = nullptr;
    ui::TLabel* lblOVDestino = nullptr;
    ui::TEdit* edtProduto = nullptr;
    ui::TSpeedButton* btnProduto = nullptr;
    ui::TLabel* lblProduto = nullptr;
    ui::TRadioGroup* rgCriterio = nullptr;
    ui::TEdit* edtQtdEtq = nullptr;
    ui::TEdit* edtPesoEtq = nullptr;
    ui::TLabel* lblKg = nullptr;
    ui::TButton* B_Transferencia = nullptr;
    ui::TButton* B_SairDialogo = nullptr;

    double vIdOrdemVendaOrigem = 0;
    double QuantidadeCaixas = 0;
    double PesoCaixas = 0;

    enum Criterio { cQuantidade = 0, cPeso = 1, cSelecionadas = 2, cLerEtiqueta = 3 };

    void FormShow(ui::TObject* Sender) override;
    void edtOrdemVendaExit(ui::TObject* Sender);
    void btnOrdemVendaClick(ui::TObject* Sender);
    void edtProdutoExit(ui::TObject* Sender);
    void btnProdutoClick(ui::TObject* Sender);
    void edtQtdEtqExit(ui::TObject* Sender);
    void edtPesoEtqExit(ui::TObject* Sender);
    void rgCriterioClick(ui::TObject* Sender);
    void B_TransferenciaClick(ui::TObject* Sender);

    // Whether the destination order admits a label of the producing company.
    bool EmpresaPermitida(double Destino, const rtl::Variant& Empresa);

private:
    // The destination's advance rule for the products given; false after its warning.
    bool VerificaAdiantamento(double Destino, const std::set<std::string>& Produtos);
    std::string ProdutoDigitado() const;
    bool Numero(const std::string& Texto, double& Valor) const;
};
