#pragma once
// The bank register: the list TF_Banco over KORVA_FIN.BANCO, its editor with
// the tabs of electronic payment, cheque positions, bar-code types,
// statement mapping and financial products, the statement-history dialog
// and the seven cheque-position dialogs. The editor and the dialogs edit the
// list's current row through its DS_Banco.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "common/forms/C_EntryGrid2.h"
#include "common/forms/C_Form.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtEdits.h"

class TF_TipoCodBar;

// Line and column of one item of the cheque form (and an extra field for
// two of them); the close button posts the value being typed first.
class TF_Detalhe_Banco_Cheque : public TF_Single_Form {
public:
    ui::TLabel* L_Linha = nullptr;
    ui::TLabel* L_Coluna = nullptr;
    ui::TcxDBSpinEdit* DBSE_Linha = nullptr;
    ui::TcxDBSpinEdit* DBSE_Coluna = nullptr;

    void Liga(db::TDataSource* fonte);
    void FormShow(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;

protected:
    TF_Detalhe_Banco_Cheque(const std::string& caption, const std::string& linha, const std::string& coluna,
                            bool focaLinha);
    virtual void LigaExtra(db::TDataSource*) {}

private:
    bool focaLinha_;
};

class TF_Detalhe_Banco_Cheque_Valores : public TF_Detalhe_Banco_Cheque {
public:
    TF_Detalhe_Banco_Cheque_Valores();
};
class TF_Detalhe_Banco_Cheque_Extenso : public TF_Detalhe_Banco_Cheque {
public:
    TF_Detalhe_Banco_Cheque_Extenso();
};
class TF_Detalhe_Banco_Cheque_Extenso2 : public TF_Detalhe_Banco_Cheque {
public:
    TF_Detalhe_Banco_Cheque_Extenso2();
};
class TF_Detalhe_Banco_Cheque_Nominal : public TF_Detalhe_Banco_Cheque {
public:
    TF_Detalhe_Banco_Cheque_Nominal();
};
class TF_Detalhe_Banco_Cheque_Data : public TF_Detalhe_Banco_Cheque {
public:
    TF_Detalhe_Banco_Cheque_Data();
};
class TF_Detalhe_Banco_Cheque_Vencimento : public TF_Detalhe_Banco_Cheque {
public:
    TF_Detalhe_Banco_Cheque_Vencimento();
    ui::TDBEdit* DBE_Descricao = nullptr;

protected:
    void LigaExtra(db::TDataSource* fonte) override;
};
class TF_Detalhe_Banco_Cheque_Ano : public TF_Detalhe_Banco_Cheque {
public:
    TF_Detalhe_Banco_Cheque_Ano();
    ui::TDBRadioGroup* DBRG_QtdCaracteres = nullptr;

protected:
    void LigaExtra(db::TDataSource* fonte) override;
};

// One mapping of a statement text to the bank's credit and debit histories.
class TF_Banco_Detalhe_Extrato_Bancario : public TF_DetailGrid2 {
public:
    TF_Banco_Detalhe_Extrato_Bancario();

    ui::TDBEdit* DBE_Descricao = nullptr;
    ui::TDBEdit* DBE_HistoricoCredito = nullptr;
    ui::TSpeedButton* B_PesquisaCredito = nullptr;
    ui::TDBText* DBT_DescricaoCredito = nullptr;
    ui::TDBEdit* DBE_HistoricoDebito = nullptr;
    ui::TSpeedButton* B_PesquisaDebito = nullptr;
    ui::TDBText* DBT_DescricaoDebito = nullptr;
    ui::TDBCheckBox* DBC_AtualizaExtrato = nullptr;
    ui::TDBRadioGroup* DBRG_FormaBusca = nullptr;

    void Liga(db::TDataSource* fonte);
    void FormShow(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void DBE_HistoricoCreditoExit(ui::TObject* Sender);
    void DBE_HistoricoDebitoExit(ui::TObject* Sender);
    void B_PesquisaCreditoClick(ui::TObject* Sender);
    void B_PesquisaDebitoClick(ui::TObject* Sender);

private:
    // tipo 'C' or 'D': the history typed in the edit, checked against its species.
    void ValidaHistorico(ui::TDBEdit& edit, const std::string& tipo, const std::string& campoDescricao);
    void PesquisaHistorico(ui::TDBEdit& edit, const std::string& tipo);
};

class TF_Banco_Detalhe : public TF_DetailGrid2 {
public:
    TF_Banco_Detalhe();
    ~TF_Banco_Detalhe() override;

    // the bank row (the list's)
    ui::TDBEdit* DBE_Codigo = nullptr;
    ui::TDBEdit* DBE_Nome = nullptr;
    ui::TDBEdit* DBE_HomePage = nullptr;
    ui::TDBCheckBox* DBC_BancoCorrespondente = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TS_PagamentoEletronico = nullptr;
    ui::TTabSheet* TS_Cheque = nullptr;
    ui::TTabSheet* TS_TipoCodBar = nullptr;
    ui::TTabSheet* TS_ExtratoBancario = nullptr;
    ui::TTabSheet* TS_ProdutoFinanceiro = nullptr;
    // "Pagamento Eletrônico"
    ui::TDBEdit* DBE_RemessaPagamento = nullptr;
    ui::TDBEdit* DBE_RetornoPagamento = nullptr;
    ui::TDBComboBox* DBCB_Leiaute = nullptr;
    ui::TDBEdit* DBE_CodigoISPB = nullptr;
    ui::TDBEdit* DBE_VersaoLeiaute = nullptr;
    ui::TDBEdit* DBE_Densidade = nullptr;
    ui::TDBEdit* DBE_NumeroInicialRemessa = nullptr;
    // "Cheque"
    ui::TButton* B_ChequeValor = nullptr;
    ui::TButton* B_ChequeExtenso = nullptr;
    ui::TButton* B_ChequeExtenso2 = nullptr;
    ui::TButton* B_ChequeNominal = nullptr;
    ui::TButton* B_ChequeData = nullptr;
    ui::TButton* B_ChequeVencimento = nullptr;
    ui::TButton* B_ChequeAno = nullptr;
    ui::TDBEdit* DBE_QuantidadeLinhas = nullptr;
    ui::TDBEdit* DBE_Largura = nullptr;
    ui::TDBEdit* DBE_DigitoImpressora = nullptr;
    ui::TDBEdit* DBE_QuantidadeCheques = nullptr;
    // "Tipos de Códigos de Barra"
    std::unique_ptr<db::TQuery> Q_TipoCodBar;
    std::unique_ptr<db::TUpdateSQL> Upd_TipoCodBar;
    std::unique_ptr<db::TDataSource> DS_TipoCodBar;
    ui::TDBGrid* DBG_TipoCodBar = nullptr;
    ui::TLabel* L_LegendaPadrao = nullptr;
    ui::TButton* B_AdicionaTipo = nullptr;
    ui::TButton* B_ModificaTipo = nullptr;
    ui::TButton* B_ExcluiTipo = nullptr;
    ui::TButton* B_CopiaTipo = nullptr;
    ui::TPopupMenu* PM_TipoCodBar = nullptr;
    // "Extrato Bancário"
    std::unique_ptr<db::TQuery> Q_HistConcBanco;
    std::unique_ptr<db::TUpdateSQL> Upd_HistConcBanco;
    std::unique_ptr<db::TDataSource> DS_HistConcBanco;
    ui::TDBGrid* DBG_HistConcBanco = nullptr;
    ui::TButton* B_AdicionaExtrato = nullptr;
    ui::TButton* B_ModificaExtrato = nullptr;
    ui::TButton* B_ExcluiExtrato = nullptr;
    ui::TPopupMenu* PM_HistConcBanco = nullptr;
    // "Produtos Financeiros"
    std::unique_ptr<db::TQuery> Q_ProdutoFinanceiro;
    std::unique_ptr<db::TUpdateSQL> Upd_BancoProdutoFinanceiro;
    std::unique_ptr<db::TDataSource> DS_ProdutoFinanceiro;
    ui::TDBGrid* DBG_ProdutoFinanceiro = nullptr;
    ui::TButton* B_AdicionaProduto = nullptr;
    ui::TButton* B_ExcluiProduto = nullptr;

    TF_TipoCodBar* F_TipoCodBar = nullptr;
    TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;

    // The list's data source and query (the bank row being edited).
    void Liga(db::TDataSource* fonte);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;

    void DBE_CodigoExit(ui::TObject* Sender);
    void DBE_CodigoISPBKeyPress(ui::TObject* Sender, char32_t& Key);
    void B_ChequeClick(ui::TObject* Sender);
    void B_AdicionaTipoClick(ui::TObject* Sender);
    void B_ModificaTipoClick(ui::TObject* Sender);
    void B_ExcluiTipoClick(ui::TObject* Sender);
    void B_CopiaTipoClick(ui::TObject* Sender);
    void B_AdicionaExtratoClick(ui::TObject* Sender);
    void B_ModificaExtratoClick(ui::TObject* Sender);
    void B_ExcluiExtratoClick(ui::TObject* Sender);
    void B_AdicionaProdutoClick(ui::TObject* Sender);
    void B_ExcluiProdutoClick(ui::TObject* Sender);

    void Q_TipoCodBarNewRecord(db::TDataSet& DataSet);
    void Q_TipoCodBarBeforePost(db::TDataSet& DataSet);
    void Q_HistConcBancoNewRecord(db::TDataSet& DataSet);
    void Q_HistConcBancoBeforePost(db::TDataSet& DataSet);

    // Reopens the three child lists for the bank row's code.
    void AbreDetalhes();
    // Whether a slip homologation exists for an account of the bank (or one
    // whose correspondent account is of the bank).
    static bool BancoHomologado(const rtl::Variant& CodigoBanco);

private:
    // Saves the bank row when it is being inserted or edited and puts it
    // (back) into editing.
    void GravaEEdita();
    double CodigoBancoAtual() const;
    // Whether a list of the bank's pages is open on the bank being edited.
    bool AbertaNoBancoAtual(db::TQuery& Q) const;
    db::TDataSource* fonte_ = nullptr;
    // The type whose field rows go with its deletion (inside its transaction).
    rtl::Variant tipoComCampos_;
};

class TF_Banco : public TF_EntryGrid2 {
public:
    TF_Banco();
    ~TF_Banco() override;

    std::unique_ptr<db::TQuery> Q_Banco;
    std::unique_ptr<db::TUpdateSQL> UpdateSQL1;
    std::unique_ptr<db::TDataSource> DS_Banco;
    ui::TDBGrid* DBGrid1 = nullptr;
    TF_Banco_Detalhe* F_Banco_Detalhe = nullptr;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_AlteraClick(ui::TObject* Sender) override;
    void B_ExcluiClick(ui::TObject* Sender) override;

    void Q_BancoAfterInsert(db::TDataSet& DataSet);
    void Q_BancoBeforePost(db::TDataSet& DataSet);
};
