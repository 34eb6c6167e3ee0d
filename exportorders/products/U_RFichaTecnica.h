#pragma once
// TF_RFichaTecnica ("Ficha Técnica"): the technical sheet of finished
// products in four layouts (Comercial, Exportação, Fábrica, P&D) and the
// fiscal sheet, previewed, printed or written to a PDF. The products are the
// one chosen plus those under key 1 of KORVA.CLAUSULA_IN, one group each.
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/StdCtrls.h"

enum class TLayoutType { ltComercial, ltExportacao, ltFabrica, ltPD, ltFiscal };

class TF_RFichaTecnica : public TF_Print_Form5 {
public:
    TF_RFichaTecnica();
    ~TF_RFichaTecnica() override;

    ui::TPanel* pnlProduto = nullptr;
    ui::TEdit* edtProduto = nullptr;
    ui::TSpeedButton* btnProduto = nullptr;
    ui::TLabel* lblDescricaoProduto = nullptr;
    ui::TCheckBox* chkComercial = nullptr;
    ui::TCheckBox* chkExportacao = nullptr;
    ui::TCheckBox* chkFabrica = nullptr;
    ui::TCheckBox* chkPD = nullptr;
    ui::TCheckBox* chkFiscal = nullptr;

    std::unique_ptr<db::TQuery> Q_ProdutoPrincipal, Q_Produto, Q_DescricaoIdiomas, Q_PadraoQualidade,
        Q_PadraoMicrobiologico, Q_InformacaoNutricional, Q_ImagensProduto, Q_ImagensEmbalagemPrimaria,
        Q_ImagensEmbalagemSecundaria, Q_EmbalagemPrimaria, Q_EmbalagemSecundaria, Q_Revisao, Q_ProdutoFiscal,
        Q_ProdutoFiscalLog;
    std::unique_ptr<db::TDataSource> DS_ProdutoFiscal;
    // the nutritional table in two columns, as the sheet prints it
    std::unique_ptr<print::TMemoryPipeline> NutricionalColunas;
    // the revision lines, "000" "INCLUSÃO" first
    std::unique_ptr<print::TMemoryPipeline> RevisaoLinhas;
    std::unique_ptr<print::TReport> ppRelatorio;
    std::unique_ptr<print::TReport> ppRelatorioFiscal;

    rtl::Variant vSequencialProduto = rtl::Variant(0);
    std::string tipoRelatorio;

    void FormCreate(ui::TObject* Sender) override;
    void habilitaPesquisaProduto(bool ativar);
    void setSequencialProduto(const rtl::Variant& pSequencialProduto);
    void edtProdutoExit(ui::TObject* Sender);
    void btnProdutoClick(ui::TObject* Sender);
    void B_VisualizaClick(ui::TObject* Sender) override;
    void PreparaRelatorio(const std::string& Tipo);
    static double retornaTamanhoMemo(const std::string& pTexto, int pTamanhoLinha, double pAlturaLinha);
    std::string gerarPDF(const rtl::Variant& pSequencialProduto, TLayoutType Layout);

    // Components of the main report that the layouts show, hide and place.
    struct TSecoes {
        print::TRegion* descricaoTipo = nullptr;
        print::TSubReport* idiomas = nullptr;
        print::TRegion* nutricional = nullptr;
        print::TRegion* caracteristicas = nullptr;
        print::TMemo* memoCaracteristicas = nullptr;
        print::TShape* frameCaracteristicas = nullptr;
        print::TRegion* embalagemPrimaria = nullptr;
        print::TMemo* memoEmbalagemPrimaria = nullptr;
        print::TShape* frameEmbalagemPrimaria = nullptr;
        print::TSubReport* materiaisPrimaria = nullptr;
        print::TRegion* embalagemSecundaria = nullptr;
        print::TMemo* memoEmbalagemSecundaria = nullptr;
        print::TShape* frameEmbalagemSecundaria = nullptr;
        print::TSubReport* materiaisSecundaria = nullptr;
        print::TSubReport* revisao = nullptr;
        std::vector<print::TImage*> fotos;  // the picture of each photo grid
    } Secoes;

private:
    std::vector<std::unique_ptr<print::TDBPipeline>> pipelines_;
    std::vector<uint8_t> logo_;
    bool logoLido_ = false;
    print::TDBPipeline& Pipeline(db::TQuery& q);
    void MontaRelatorio();
    void MontaRelatorioFiscal();
    void AbreProdutoPrincipal();
    void AbreProdutoFiscal();
    void Logotipo(print::TImage& imagem);
    // The text block rule: 150 characters a line of 0.1667 in.
    static double AlturaTexto(const std::string& texto);
    void BlocoTexto(const std::string& texto, print::TRegion& bloco, print::TMemo& memo, print::TShape& frame);
};
