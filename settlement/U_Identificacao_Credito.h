#pragma once
// "Identificação de Créditos": the undefined bank credits of one company by
// account, movement period and state; a manual credit entered, a credit
// opened in the identification editor, a manual credit deleted, a credit
// reversed or its reversal undone, and the reports. Q_Identificao_Credito is
// the editor's main table: the editor and its dialogs read the current
// credit and the chosen company from this form.
#include <memory>
#include <string>

#include "common/forms/C_EntryGrid2.h"
#include "common/forms/C_Filter.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_Identificacao_Credito_Detalhe;

class TF_Identificacao_Credito : public TF_EntryGrid2 {
public:
    TF_Identificacao_Credito();
    ~TF_Identificacao_Credito() override;

    ui::TPanel* Panel1 = nullptr;
    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::TEdit* Edit2 = nullptr;
    ui::TSpeedButton* b_Conta = nullptr;
    ui::TLabel* Label14 = nullptr;  // account name
    ui::TLabel* Label3 = nullptr;   // bank code
    ui::TLabel* Label11 = nullptr;  // bank name
    ui::TLabel* Label4 = nullptr;   // agency code
    ui::TLabel* Label12 = nullptr;  // agency name
    ui::TDateEdit* RaruzoDateTimeEdit1 = nullptr;
    ui::TDateEdit* RaruzoDateTimeEdit2 = nullptr;
    ui::TCheckBox* CheckBox1 = nullptr;  // "Pendentes"
    ui::TCheckBox* CheckBox2 = nullptr;  // "Identificados"
    ui::TCheckBox* CheckBox3 = nullptr;  // "Estornados"
    ui::TSpeedButton* b_executa = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TSpeedButton* btnPorTitulo = nullptr;
    ui::TSpeedButton* bEstornar = nullptr;

    std::unique_ptr<db::TQuery> Q_Empresa, Q_Identificao_Credito;
    std::unique_ptr<db::TUpdateSQL> UpdateSQL1;
    std::unique_ptr<db::TDataSource> DS_Empresa, DataSource1;

    double sequencial_conta_corrente = -1;  // 0 every account, -1 a number that matches none
    double sequencial_agencia = 0;
    rtl::Variant indice_conta, indice_descr;
    rtl::Variant v_sequencialConta;  // the key chosen in the search; Null when typed
    std::string new_value;
    int pEstornar = 1;
    rtl::Variant plano_contas_unificado;
    // The details view keeps its caller's bindings when the query opens.
    bool vDetalhes = false;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormDestroy(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_AlteraClick(ui::TObject* Sender) override;
    void B_ExcluiClick(ui::TObject* Sender) override;
    void B_PrintClick(ui::TObject* Sender) override;
    void b_executaClick();
    void Edit2Exit();
    void b_ContaClick();
    void CliqueCheck(ui::TCheckBox* Clicado);
    void bEstornarClick();
    void btnPorTituloClick();
    // The six state blocks as the three boxes ask.
    void AlternaBlocos();

    void Q_Identificao_CreditoBeforeOpen(db::TDataSet& DataSet);
    void Q_Identificao_CreditoAfterInsert(db::TDataSet& DataSet);
    void Q_Identificao_CreditoBeforePost(db::TDataSet& DataSet);
    void Q_Identificao_CreditoAfterPost(db::TDataSet& DataSet);
    void Q_Identificao_CreditoAfterScroll(db::TDataSet& DataSet);

    int Empresa() const;

private:
    void GeraMovimentoDevolucao(db::TDataSet& d);
    void VerificaHistoricoCredito(db::TDataSet& d);
};

extern TF_Identificacao_Credito* F_Identificacao_Credito;

// "Detalhes Identificação Crédito Cheques": the date a cheque line is moved on.
class TF_DataMovimentoCheque : public TFilter {
public:
    TF_DataMovimentoCheque();
    ui::TDateEdit* DATA = nullptr;
    // The cheque line whose DATA the chosen date goes into.
    db::TDataSet* Linha = nullptr;
    void B_OKClick(ui::TObject* Sender) override;
};

// The credit's state as the list, colours and reports tell it.
std::string SituacaoCredito(const rtl::Variant& DataIdentificacao, const rtl::Variant& UsuarioEstorno);
