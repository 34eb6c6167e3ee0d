#pragma once
// "Instruções": one or more collection instructions given to a set of open
// receivable titles in one operation. The pending lines live in memory until
// "&Confirmar" writes one KORVA_FIN.INSTRUCAO_TITULO row each. In return mode
// (devolucao, opened by the goods-return wizard) the instruction and its
// complement come from the return being recorded, every row written is linked
// to the return, and closing checks a full-return rebate against the return.
#include <memory>
#include <string>

#include "common/forms/C_Filter.h"
#include "common/forms/C_Form.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The current account chosen to collect after a change of collection species.
class TContaCorrente {
public:
    double sequencialContaCorrente = 0;
    std::string numeroConta;
    double codigoBanco = 0;
    std::string descricaoConta, nomeBanco, codigoAgencia, nomeAgencia;

    // Reads the account by key with its bank and agency; without a row every field is cleared.
    void carregaDados(double SequencialContaCorrente);
    void limpaDados();
    double getSequencialContaCorrente() const { return sequencialContaCorrente; }
};

// Rounds a non-negative amount half up to two decimals, on its decimal value (10.005 gives 10.01).
double Truncar(double Valor);

class TF_Instrucao_Titulo_Detalhe;

class TF_Instrucao_Titulo : public TF_Single_Form {
public:
    TF_Instrucao_Titulo();
    ~TF_Instrucao_Titulo() override;

    ui::TSpeedButton* b_confirmar = nullptr;
    // instruction
    ui::TEdit* Edit_Instrucao = nullptr;
    ui::TSpeedButton* b_instrucao = nullptr;
    ui::TLabel* Lb_Instrucao = nullptr;
    ui::TEdit* Edit_Especie = nullptr;
    ui::TSpeedButton* b_especie = nullptr;
    ui::TLabel* Lb_Especie = nullptr;
    // account of a species change
    ui::TPanel* pnlContaCorrente = nullptr;
    ui::TEdit* EdtEmpresaLocal = nullptr;
    ui::TSpeedButton* b_pesquisaEmpresaLocal = nullptr;
    ui::TLabel* lblDescricaoEmpresaLocal = nullptr;
    ui::TEdit* EdtContaCorrente = nullptr;
    ui::TSpeedButton* b_pesquisaContaCorrente = nullptr;
    ui::TLabel* lblDescricaoContaCorrente = nullptr;
    ui::TLabel* lblDescricaoBanco = nullptr;
    ui::TLabel* lblDescricaoAgencia = nullptr;
    // titles
    ui::TGroupBox* GroupBox1 = nullptr;
    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;  // "E&mpresa"
    ui::TCheckBox* CheckBox1 = nullptr;                  // "Período"
    ui::TDateEdit* RaruzoDateTimeEdit1 = nullptr;
    ui::TDateEdit* RaruzoDateTimeEdit2 = nullptr;
    ui::TRadioButton* RadioButton1 = nullptr;  // "Vencimento"
    ui::TRadioButton* RadioButton2 = nullptr;  // "Emissão"
    ui::TCheckBox* CheckBox2 = nullptr;        // "Todos os Títulos de Pastas Fechadas"
    ui::TCheckBox* cbEspecie = nullptr;
    ui::TEdit* edEspecie = nullptr;
    ui::TSpeedButton* SpeedButton1 = nullptr;
    ui::TLabel* lbEspecie = nullptr;
    ui::TComboBox* ComboBox1 = nullptr;  // field
    ui::TComboBox* ComboBox2 = nullptr;  // operator
    ui::TEdit* Word_Search = nullptr;
    ui::TRadioButton* RadioMaiuscula = nullptr;
    ui::TRadioButton* RadioMinuscula = nullptr;
    ui::TRadioButton* RadioIdentico = nullptr;
    ui::TSpeedButton* B_Pesquisa = nullptr;
    ui::TSpeedButton* SpeedButton2 = nullptr;  // "Pesquisar e &Incluir"
    ui::TSpeedButton* b_seleciona = nullptr;   // "Selecionar &Todos"
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TSpeedButton* b_adiciona = nullptr;
    ui::TSpeedButton* b_remove = nullptr;
    // pending instructions
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TLabel* Label6 = nullptr;  // total

    std::unique_ptr<db::TQuery> Q_Empresa, Q_Titulo, Q_Titulo_Vencimento, Q_Titulo_Emissao, Q_PastasFechadas,
        Q_Auxiliar, Q_Parametro, Q_Titulo_Altera, Q_Atualiza_Titulo, Q_Parametros_Financeiro, Q_VerificaInstrucao;
    std::unique_ptr<db::TClientDataSet> Q_Instrucao;
    std::unique_ptr<db::TDataSource> DS_Empresa, DS_Titulo, DS_Instrucao;

    bool devolucao = false;
    double valor_total = 0;
    std::string sql_anterior_titulo, sql_apos_pesquisa, sql_apos_pesquisa2;
    std::unique_ptr<TContaCorrente> contaCorrenteSelecionada;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormDestroy(ui::TObject* Sender) override;
    void FormClose(ui::TCloseAction& Action);

    void b_instrucaoClick();
    void Edit_InstrucaoExit();
    void b_especieClick();
    // False when the exit is refused (no species typed).
    bool Edit_EspecieExit();
    void SelecionaEmpresaLocal(bool ComPesquisa);
    bool SelecionaContaCorrente(bool ComPesquisa);
    void B_PesquisaClick();
    void SpeedButton2Click();
    void Montar_SQL_Titulo();
    void b_adicionaClick();
    void b_removeClick();
    void b_confirmarClick();
    void b_selecionaClick();
    void CheckBox1Click();
    void CheckBox2Click();
    void cbEspecieClick();
    void SpeedButton1Click();
    void edEspecieExit();
    void DBGrid1TitleClick(ui::TColumn& Column);

    // Number of titles selected in the title grid.
    int TitulosSelecionados() const;

private:
    struct TInstrucao {
        bool existe = false;
        std::string descricao, tipoComplemento, campoModificacao;
        int complemento = 0, geraRemessa = 0, permissao = 0;
    };
    TInstrucao LeInstrucao(const std::string& codigo) const;
    // Shows why an instruction cannot be given (unknown, or not the user's).
    bool InstrucaoUsavel(const TInstrucao& i);
    // The base text of a search: the period, closed-folder or designed query.
    std::string SqlBase() const;
    // The filter line of the search box, with its value bound into q.
    std::string LinhaFiltro(db::TQuery& q) const;
    std::string ClausulaPendentes() const;
    void ParametrosTitulo(db::TQuery& q) const;
    void AbreTitulos(db::TQuery& q, const std::string& sql);
    void TitulosAfterOpen();
    void ComplementoDaLinha();
    void ComplementoDevolucao();
    void PreencheLinha(const std::string& data, const std::string& complemento, const std::string& observacao,
                       bool comValores);
    void AtualizaBotoes();
    void Atualiza_Dados();
    void InstrucaoDaEspecie(int cobrancaEletronica);
    void RecalculaEncargos(double Titulo, double Especie);
    std::string filtroValor_;
};

extern TF_Instrucao_Titulo* F_Instrucao_Titulo;

// "Detalhes Instrução": date, complement and observation of the pending line.
class TF_Instrucao_Titulo_Detalhe : public TFilter {
public:
    TF_Instrucao_Titulo_Detalhe();

    ui::TDBEdit* RaruzoDBDateTimeEdit1 = nullptr;  // DATA
    ui::TDBEdit* DBEdit1 = nullptr;                // COMPLEMENTO
    ui::TDBMemo* DBMemo1 = nullptr;                // OBSERVACAO
    std::unique_ptr<db::TQuery> Q_Verifica_Tipo_Complemento;

    void Liga(db::TDataSource* Fonte);
    void FormShow();
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
};

extern TF_Instrucao_Titulo_Detalhe* F_Instrucao_Titulo_Detalhe;
