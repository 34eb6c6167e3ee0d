#pragma once
// The "Distribuição Financeira" page of the payable-title editor: the title's
// cost rows (amount, commitment or account, cost object, note, history), their
// totals, the rights and save rules, the rows an entry note dictates and those
// an apportionment table gives. The cost-row editor edits one row of it.
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Pagar_Detalhe;
class TF_Titulo_Pagar_Detalhe_Custo;

class TPaginaDistribuicaoTitulo {
public:
    // Builds the page on the editor's page control, and the cost-row editor.
    explicit TPaginaDistribuicaoTitulo(TF_Titulo_Pagar_Detalhe& Editor);
    ~TPaginaDistribuicaoTitulo();

    TF_Titulo_Pagar_Detalhe& Editor;
    TF_Titulo_Pagar_Detalhe_Custo* F_Custo = nullptr;

    ui::TTabSheet* TS_Distribuicao = nullptr;
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TSpeedButton* b_adiciona = nullptr;
    ui::TSpeedButton* b_modifica = nullptr;
    ui::TSpeedButton* b_exclui = nullptr;
    // "A&diciona", "M&odifica" and "E&xclui" together, as the access rules set them.
    void HabilitaBotoes(bool Habilita);
    ui::TLabel* L_Distribuido = nullptr;
    ui::TLabel* L_ADistribuir = nullptr;
    ui::TEdit* Edit2 = nullptr;  // apportionment table
    ui::TButton* SpeedButton4 = nullptr;
    ui::TButton* SpeedButton5 = nullptr;
    ui::TLabel* L_TabelaRateio = nullptr;

    std::unique_ptr<db::TQuery> Q_Custo_Titulo_Pagar;
    std::unique_ptr<db::TDataSource> DS_Custo_Titulo_Pagar;
    std::unique_ptr<db::TUpdateSQL> Upd_Custo_Titulo_Pagar;
    std::unique_ptr<db::TQuery> Q_Total_Custo;
    std::unique_ptr<db::TDataSource> DS_Total_Custo;

    // The title's rows and totals read again.
    void Abre();
    void AbreTotal();
    // "A Distribuir": what the totals give, or the title value without rows.
    double ADistribuir();
    std::string TextoADistribuir();

    void b_adicionaClick(ui::TObject* Sender);
    void b_modificaClick(ui::TObject* Sender);
    void b_excluiClick(ui::TObject* Sender);
    void SpeedButton4Click(ui::TObject* Sender);
    void SpeedButton5Click(ui::TObject* Sender);
    void Q_Custo_Titulo_PagarAfterInsert(db::TDataSet& DataSet);
    void Q_Custo_Titulo_PagarBeforePost(db::TDataSet& DataSet);
    void Q_Custo_Titulo_PagarBeforeDelete(db::TDataSet& DataSet);
    // 0 add, 1 change, 2 delete; false after the refusal's message.
    bool VerificaPermissaoDistribuicao(int Acao);

    void GeraCustoTituloPagar();
    void Verifica_Rateio();
    bool TemRateio();

private:
    db::TQuery& T() const;
    // Entry-note titles after the configured date follow their note's distribution.
    bool DistribuicaoDaNota();
    void RegrasUsuario(db::TDataSet& c, bool unificado, int objetosConta);
    // The row's cost object is the user's (and the account's, or the commitment's in the company).
    bool ObjetoDoUsuario(db::TDataSet& c, bool unificado);
    void PrazoMinimo(db::TDataSet& c);
    // A row was posted: the entry note's rows may replace it once it is stored.
    void RegeneraSePendente();
    bool gera_pendente_ = false;
};
