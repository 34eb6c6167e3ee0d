#pragma once
// TF_Titulo_Pagar_Detalhe_Custo ("Distribuição Financeira"): the editor of one
// cost row of the title open in the title editor. Its controls are bound to
// the page's rows; the page's before-post event decides whether a row may be
// stored, this form looks the commitment, cost object and history up while
// the user types.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TPaginaDistribuicaoTitulo;

class TF_Titulo_Pagar_Detalhe_Custo : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Custo();
    ~TF_Titulo_Pagar_Detalhe_Custo() override;

    TPaginaDistribuicaoTitulo* Pagina = nullptr;

    ui::TLabel* L_Distribuido = nullptr;
    ui::TLabel* L_ADistribuir = nullptr;
    ui::TDBEdit* DBEdit1 = nullptr;  // value
    ui::TDBEdit* DBEdit2 = nullptr;  // cost object
    ui::TButton* b_objeto = nullptr;
    ui::TDBEdit* DBEdit_DescricaoObjeto = nullptr;
    ui::TLabel* L_Empenho = nullptr;
    ui::TDBEdit* DBEdit3 = nullptr;  // commitment (account with the unified chart)
    ui::TButton* b_empenho = nullptr;
    ui::TDBEdit* DBEdit_DescricaoEmpenho = nullptr;
    ui::TLabel* L_Conta_Contabil = nullptr;
    ui::TDBMemo* DBMemo1 = nullptr;
    ui::TPanel* Panelhistorico = nullptr;
    ui::TDBEdit* DBEdit4 = nullptr;  // history
    ui::TButton* btn_historico = nullptr;
    ui::TDBEdit* DBEdit_DescricaoHistorico = nullptr;

    std::unique_ptr<db::TQuery> Q_ContaContabil;
    int plano_contas_unificado = 0;

    // Binds the data controls to the page's rows.
    void Liga(db::TDataSource* Custos, db::TDataSource* Totais);
    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(ui::TObject* Sender) override;

    void DBEdit2Exit(ui::TObject* Sender);
    void DBEdit3Exit(ui::TObject* Sender);
    void DBEdit4Exit(ui::TObject* Sender);
    void b_objetoClick(ui::TObject* Sender);
    void b_empenhoClick(ui::TObject* Sender);
    void btn_historicoClick(ui::TObject* Sender);

    // The account of the commitment in the title's company (or the company it is a branch of).
    void AbreContaContabil(const rtl::Variant& codigo_empenho);
    // Reads the account and fills, locks or clears the row's cost object by it.
    void verifica_conta_contabil(const rtl::Variant& codigo_empenho);
    // Of the account last read: its allowed cost objects, its cost-centre flag.
    int ObjetosDaConta() const;
    int PossuiCentroCusto() const;
    // An active financial commitment of an expense group whose leaf account is the company's.
    bool ContaValida(const rtl::Variant& codigo_empenho, const rtl::Variant& codigo_empresa);

private:
    db::TQuery& Custo() const;
    db::TQuery& Titulo() const;
    void TravaObjeto(bool Trava);
    void MostraContaContabil(bool SoEmpenhoConta);
};
