#pragma once
// "Assistente - Devolução Mercadoria": the step-by-step wizard that completes
// a goods return chosen on the host's goods-return form. Page 6 takes the
// reason, page 0 records the return and updates the returned order (one
// transaction), and the return kind routes through the instruction, receipt,
// payable-refund and receivable-title pages until a finishing button.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TF_DevolucaoMercadoriaAssistente : public ui::TForm {
public:
    TF_DevolucaoMercadoriaAssistente();
    ~TF_DevolucaoMercadoriaAssistente() override;

    ui::TPageControl* Notebook1 = nullptr;
    ui::TTabSheet* Pagina[12] = {};
    // each page's bottom bar
    ui::TSpeedButton* Cancelar[12] = {};
    ui::TSpeedButton* Voltar[12] = {};
    ui::TSpeedButton* Avancar[12] = {};  // forward or finishing button

    // page 0
    ui::TSpeedButton* B_GerarPedido = nullptr;
    // pages 1, 2, 3, 4, 5, 7, 8, 9, 10
    ui::TSpeedButton* B_Instrucao = nullptr;
    ui::TSpeedButton* SpeedButton6 = nullptr;
    ui::TSpeedButton* B_BaixaTitulo = nullptr;
    ui::TSpeedButton* b_Pedido = nullptr;
    ui::TSpeedButton* SpeedButton4 = nullptr;
    ui::TSpeedButton* SpeedButton20 = nullptr;
    ui::TSpeedButton* SpeedButton22 = nullptr;
    ui::TSpeedButton* b_ExpManual = nullptr;
    ui::TSpeedButton* SpeedButton33 = nullptr;
    ui::TSpeedButton* SpeedButton37 = nullptr;
    ui::TSpeedButton* SpeedButton38 = nullptr;
    // page 6
    ui::TCalcEdit* CurrencyEdit1 = nullptr;
    ui::TLabel* Label16 = nullptr;
    ui::TSpeedButton* SpeedButton17 = nullptr;
    ui::TSpeedButton* SpeedButton21 = nullptr;
    // page 10
    ui::TCalcEdit* CurrencyEdit2 = nullptr;
    // page 11: "Instrução" = 0, "Título a Pagar" = 1
    ui::TRadioGroup* cxRadioGroup1 = nullptr;

    std::unique_ptr<db::TStoredProc> StoredProc1;
    std::unique_ptr<db::TQuery> Q_PedidoAgrupado, Q_Verifica_Categoria, Q_ValidaPedido;
    // The order record: the returned order, or the new order that re-invoices
    // its goods (edited on the return order entry).
    std::unique_ptr<db::TQuery> Q_Pedido;
    std::unique_ptr<db::TUpdateSQL> UPD_Pedido;
    std::unique_ptr<db::TQuery> I_OcorrenciaPedido;

    std::string tipo_devolucao;
    bool atualiza_item = false;
    double sequencial_pedido_abatimento = 0;
    double pedido = 0;
    double gerou_titulo = 0;
    bool titulo_devolucao = false;

    void FormShow();
    int PaginaAtual() const;
    void MostraPagina(int Pagina);

    // page 6
    void CurrencyEdit1Exit();
    void SpeedButton17Click();
    void SpeedButton14Click();
    // page 0
    void B_GerarPedidoClick();
    void SpeedButton2Click();
    // routing
    void VoltarClick(int Pagina);
    void AvancarClick(int Pagina);
    void SpeedButton42Click();
    // steps
    void B_InstrucaoClick(int Pagina);
    void SpeedButton6Click();
    void B_BaixaTituloClick();
    void TituloPagar(int Pagina);
    void SpeedButton20Click();
    void SpeedButton22Click();
    void SpeedButton38Click();
    void CurrencyEdit2Exit();
    void Cancela(bool Pergunta);
    void Conclui();
    // page 4: the new order on the return order entry
    void b_PedidoClick();
    // the order record's events
    void Q_PedidoAfterOpen(db::TDataSet& DataSet);
    void Q_PedidoAfterInsert(db::TDataSet& DataSet);
    void Q_PedidoBeforePost(db::TDataSet& DataSet);

    // The order of the titles and of the instruction list: the rebate order,
    // a grouped delivery's order or the returned order.
    double PedidoDosTitulos() const;

private:
    // The return kind K, the extent E and the weight break W of the host form.
    int K() const;
    int E() const;
    bool W() const;
    double RepresentanteDoPedido() const;
    void AposInstrucao();
    // The instruction screen in return mode on the titles of the order, with the preset code of the column.
    void AbreInstrucao(double Pedido, const char* Coluna, bool TravaFiltros, const std::function<void()>& Depois);
    void CriaPedido();
    int v_controla_numeracao_pedido = 0;
};

extern TF_DevolucaoMercadoriaAssistente* F_DevolucaoMercadoriaAssistente;
