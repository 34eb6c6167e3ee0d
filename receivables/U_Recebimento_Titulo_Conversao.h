#pragma once
// The conversion window of a kind-"V" receipt: the source titles ("Origem")
// and the new titles that replace them ("Destino"), saved one by one in the
// editor; "&OK" records the conversion when the new titles add up to the
// sources' gross total, "&Cancela" deletes the new titles saved meanwhile.
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_DetailGrid2.h"
#include "common/forms/C_Filter.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_Recebimento_Titulo_Conversao_Detalhe : public TF_DetailGrid2 {
public:
    TF_Recebimento_Titulo_Conversao_Detalhe();
    ~TF_Recebimento_Titulo_Conversao_Detalhe() override;

    ui::TDBEdit* DBEdit11 = nullptr;  // CODIGO_EMPRESA_LOCAL
    ui::TDBEdit* DBEdit30 = nullptr;  // CODIGO_EMPRESA
    ui::TDBEdit* DBEdit12 = nullptr;  // CODIGO_ESPECIE
    ui::TDBEdit* DBEdit1 = nullptr;   // NUMERO_TITULO
    ui::TDBEdit* DBEdit16 = nullptr;  // CODIGO_REPRESENTANTE
    ui::TDBEdit* DBEdit2 = nullptr;   // CODIGO_CLIENTE (read-only)
    ui::TDBEdit* DBEdit3 = nullptr;   // CODIGO_EMPENHO
    ui::TDBEdit* DBEdit8 = nullptr;   // ID_ESPECIE_COBRANCA
    ui::TDBEdit* DBEdit27 = nullptr;  // CODIGO_BANCO
    ui::TDBDateEdit* DBDateEdit1 = nullptr;  // DATA_EMISSAO
    ui::TDBDateEdit* DBDateEdit2 = nullptr;  // DATA_VENCIMENTO_ORIGINAL
    ui::TDBDateEdit* DBDateEdit3 = nullptr;  // DATA_VENCIMENTO
    ui::TDBEdit* DBEdit13 = nullptr;  // CODIGO_INDICE
    ui::TDBEdit* DBEdit4 = nullptr;   // VALOR
    ui::TDBEdit* DBEdit5 = nullptr;   // MULTA
    ui::TDBEdit* DBEdit6 = nullptr;   // MORA_DIARIA
    ui::TDBEdit* DBEdit7 = nullptr;   // DESCONTO
    ui::TDBDateEdit* DBDateEdit4 = nullptr;  // DATA_DESCONTO
    ui::TDBEdit* DBEdit10 = nullptr;  // NUMERO_TITULO_BANCO
    ui::TDBEdit* DBEdit9 = nullptr;   // DESPESAS
    ui::TDBMemo* DBMemo1 = nullptr;   // OBSERVACAO
    ui::TSpeedButton* b_empenho = nullptr;
    ui::TLabel* Label4 = nullptr;
    ui::TLabel* Label30 = nullptr;
    ui::TLabel* Label42 = nullptr;
    ui::TLabel* Label36 = nullptr;

    int plano_contas_unificado = 0;

    void Liga(db::TDataSource* Fonte);
    void FormShow(ui::TObject* Sender) override;
    void DBDateEdit2Exit();
    void b_empenhoClick();
};

class TF_Recebimento_Titulo_Conversao : public TFilter {
public:
    TF_Recebimento_Titulo_Conversao();
    ~TF_Recebimento_Titulo_Conversao() override;

    ui::TLabel* lbCliente = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TSpeedButton* b_exclui_origem = nullptr;
    ui::TLabel* DBText1 = nullptr;  // gross total of the sources
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TSpeedButton* b_adiciona = nullptr;
    ui::TSpeedButton* b_modifica = nullptr;
    ui::TSpeedButton* b_exclui = nullptr;
    ui::TSpeedButton* B_Imprime = nullptr;
    ui::TLabel* lbTotalTitulo = nullptr;
    // the source titles' "E&xclui" (Ctrl+Del); the new titles' "&Adiciona" (Ins), "&Modifica" (Enter), "&Exclui" (Ctrl+Del)
    ui::TPopupMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;

    std::unique_ptr<db::TQuery> Q_Titulo_Destino;
    std::unique_ptr<db::TUpdateSQL> Upd_Titulo_Destino;
    std::unique_ptr<db::TDataSource> DS_Titulo_Destino;
    TF_Recebimento_Titulo_Conversao_Detalhe* F_Detalhe = nullptr;
    double valor_novo_titulo = 0;

    void FormShow();
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
    void b_exclui_origemClick();
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void B_ImprimeClick();
    void Total_Titulo();
    void Q_Titulo_DestinoBeforeInsert(db::TDataSet& DataSet);
    void Q_Titulo_DestinoAfterInsert(db::TDataSet& DataSet);
    void Q_Titulo_DestinoBeforePost(db::TDataSet& DataSet);

private:
    // Keys and values of the new titles saved so far.
    std::vector<double> Novos(const char* Campo) const;
};

extern TF_Recebimento_Titulo_Conversao* F_Recebimento_Titulo_Conversao;
extern TF_Recebimento_Titulo_Conversao_Detalhe* F_Recebimento_Titulo_Conversao_Detalhe;
