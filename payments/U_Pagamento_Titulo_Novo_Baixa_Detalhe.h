#pragma once
// "Detalhes Pagamento Título": one line of the payment being prepared on the
// payment screen (its Q_Pagamento_Titulo, edited in place). In add mode the
// criterion search finds the title, checks that it may join the payment and
// fills the line with its converted open value and charges. Tag carries the
// mode and the result: 9 adding (or filled), 8 a search that did not finish,
// 1 saved, 0 left.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Baixa_Detalhe : public TF_DetailGrid2 {
public:
    TF_Pagamento_Titulo_Novo_Baixa_Detalhe();
    ~TF_Pagamento_Titulo_Novo_Baixa_Detalhe() override;

    ui::TPanel* Pn_Criterio = nullptr;
    ui::TComboBox* CBox_Criterio = nullptr;
    ui::TEdit* Edt_Criterio = nullptr;
    ui::TPanel* Pn_Titulo = nullptr;
    ui::TDBText* DBText1 = nullptr;  // species - number
    ui::TDBText* DBText2 = nullptr;  // payee
    ui::TDBText* DBText3 = nullptr;  // due date
    ui::TDBEdit* DBEdit1 = nullptr;  // NUMERO_RECIBO
    ui::TDBDateEdit* RaruzoDBDateTimeEdit1 = nullptr;  // DATA
    ui::TDBEdit* DBEdit6 = nullptr;   // VALOR_BRUTO
    ui::TDBEdit* DBEdit7 = nullptr;   // ACRESCIMO1
    ui::TDBEdit* DBEdit11 = nullptr;  // CONTA_CA1
    ui::TDBEdit* DBEdit8 = nullptr;   // ACRESCIMO2
    ui::TDBEdit* DBEdit12 = nullptr;  // CONTA_CA2
    ui::TDBEdit* DBEdit9 = nullptr;   // DESCONTO1
    ui::TDBEdit* DBEdit13 = nullptr;  // CONTA_CD1
    ui::TDBEdit* DBEdit10 = nullptr;  // DESCONTO2
    ui::TDBEdit* DBEdit14 = nullptr;  // CONTA_CD2
    ui::TDBEdit* DBEdit19 = nullptr;  // VALOR_LIQUIDO
    ui::TDBMemo* DBMemo1 = nullptr;   // OBSERVACAO
    ui::TSpeedButton* b_ca1 = nullptr;
    ui::TSpeedButton* b_ca2 = nullptr;
    ui::TSpeedButton* b_cd1 = nullptr;
    ui::TSpeedButton* b_cd2 = nullptr;
    ui::TDBText* DBText6 = nullptr;  // DESCRICAO_CONTA_CA1
    ui::TDBText* DBText7 = nullptr;
    ui::TDBText* DBText8 = nullptr;
    ui::TDBText* DBText9 = nullptr;
    ui::TDBEdit* DBEdit4 = nullptr;  // VALOR
    ui::TDBEdit* DBEdit5 = nullptr;  // VALOR_ABERTO
    ui::TLabel* Label45 = nullptr;
    ui::TLabel* Label1 = nullptr;
    std::unique_ptr<db::TQuery> Q_Titulo, Q_Conta;

    double v_conta_acrescimo1 = 0, v_conta_acrescimo2 = 0, v_conta_desconto1 = 0, v_conta_desconto2 = 0;
    std::string sql_anterior, v_titulo_pagar, v_filtro_titulo_pagar, v_cgc_fornecedor;
    int v_Indice_titulo = 0;
    double v_codigo_indice = 0;
    double v_codigoFornecedorAnterior = 0;

    void FormShow(ui::TObject* Sender) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    void Atualiza_Valor();
    void AjustaContaPadrao(ui::TDBEdit& Conta, ui::TDBEdit& Valor, ui::TDBText& Descricao, double Padrao);
    void DBEdit6Exit();
    void ContaClick(ui::TDBEdit& Conta);
    void ContaExit(ui::TDBEdit& Conta, ui::TDBText& Descricao);
    void Edt_CriterioExit();
    void Edt_CriterioKeyPress(char32_t& Key);
    void CBox_CriterioChange();
    void LimpaDadosTitulo();
    std::string ValorTituloGetText() const;

private:
    db::TQuery& Linha() const;
    double Liquido() const;
    void MostraCotacao(int indiceTitulo, double fechamento, const rtl::Variant& dataFechamento);
    // A refusal of the criterion search: the message, the line emptied, abort.
    [[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo);
    std::string mascara_titulo_;
    double valor_titulo_ = 0;
};

namespace pagamento {
// A payment line's net: its gross plus both additions less both discounts.
double LiquidoLinha(const db::TDataSet& Linha);
// The global search over the last-level accounts of the company or of its
// branches (only active ones when asked): the chosen account number, or null.
rtl::Variant PesquisaContaContabil(int empresa, bool soAtivas);
// The description of an account of the company or of its branches, null when
// there is none (or it is inactive, when only active ones count).
rtl::Variant DescricaoContaContabil(int empresa, const std::string& conta, bool soAtivas);
}  // namespace pagamento
