#pragma once
// TF_Titulo_Pagar: the payable-title list. Its query Q_TituloPagar is also
// the title editor's main table, so the query's dataset events carry the
// defaults of a new title, the checks before a title is stored and the rules
// that refuse a deletion, whichever screen posts or deletes the row.
#include <memory>
#include <string>

#include "common/forms/C_EntryGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Pagar_Detalhe;
class TF_Titulo_Pagar_DataPagamento;

namespace print {
class TReport;
class TDBPipeline;
}

class TF_Titulo_Pagar : public TF_EntryGrid2 {
public:
    TF_Titulo_Pagar();
    ~TF_Titulo_Pagar() override;

    std::unique_ptr<db::TQuery> Q_Empresa;
    std::unique_ptr<db::TDataSource> DS_Empresa;
    std::unique_ptr<db::TQuery> Q_TituloPagar;
    std::unique_ptr<db::TUpdateSQL> UpdateSQL1;
    std::unique_ptr<db::TDataSource> DS_TituloPagar;
    std::unique_ptr<db::TQuery> Q_BloqueiaAlteracaoTitulo;

    ui::TDBLookupComboBox* Combo_Empresa = nullptr;
    ui::TComboBox* ComboBox1 = nullptr;  // search field
    ui::TComboBox* ComboBox2 = nullptr;  // operator
    ui::TRadioButton* RadioMaiuscula = nullptr;
    ui::TRadioButton* RadioMinuscula = nullptr;
    ui::TRadioButton* RadioIdentico = nullptr;
    ui::TEdit* Word_Search = nullptr;
    ui::TButton* B_Pesquisa = nullptr;
    ui::TCheckBox* CheckBox1 = nullptr;  // "Abertos"
    ui::TCheckBox* CheckBox2 = nullptr;  // "Liquidados"
    ui::TCheckBox* CheckBox3 = nullptr;  // "Vencidos"
    ui::TCheckBox* CheckBox4 = nullptr;  // "PagFor"
    ui::TSpeedButton* B_Recibo = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TImage* Image1 = nullptr;
    ui::TImage* Image2 = nullptr;

    TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;
    // The payment-date prompt and the receipts (created with the list).
    TF_Titulo_Pagar_DataPagamento* F_Titulo_Pagar_DataPagamento = nullptr;

    // Public fields the editor, the instalment generator and the callers use.
    std::string sql_titulo_pagar;
    std::string v_origem;
    int utiliza_devolucao = 0;
    double v_EmpresaDevolucao = 0;
    double v_ClienteDevolucao = 0;
    double v_ValorDevolucao = 0;
    bool v_atualiza_modalidade = false;
    bool titulo = false;
    bool v_CadastroContrato = false;
    bool vCapitalGiro = false;
    double v_ValorContrato = 0;
    std::string Log;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormDestroy(ui::TObject* Sender) override;
    void FormKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift);
    void FormKeyPress(ui::TObject* Sender, char32_t& Key) override;
    void Combo_EmpresaCloseUp(ui::TObject* Sender);
    void B_PesquisaClick(ui::TObject* Sender);
    void ComboBox1Change(ui::TObject* Sender);
    void CheckBox2Click(ui::TObject* Sender);
    void CheckBox4Click(ui::TObject* Sender);
    void B_NovoClick(ui::TObject* Sender) override;
    void B_AlteraClick(ui::TObject* Sender) override;
    void B_ExcluiClick(ui::TObject* Sender) override;
    void B_ReciboClick(ui::TObject* Sender);
    // "&Imprime": the list as the grid shows it, with the state marks as on screen.
    void B_PrintClick(ui::TObject* Sender) override;
    void ppRelatorioBeforePrint();
    std::unique_ptr<print::TDBPipeline> PL_TituloPagar;
    std::unique_ptr<print::TReport> ppRelatorio;

    void Q_TituloPagarBeforeOpen(db::TDataSet& DataSet);
    void Q_TituloPagarAfterOpen(db::TDataSet& DataSet);
    void Q_TituloPagarAfterScroll(db::TDataSet& DataSet);
    void Q_TituloPagarAfterInsert(db::TDataSet& DataSet);
    void Q_TituloPagarAfterEdit(db::TDataSet& DataSet);
    void Q_TituloPagarBeforePost(db::TDataSet& DataSet);
    void Q_TituloPagarAfterPost(db::TDataSet& DataSet);
    void Q_TituloPagarBeforeDelete(db::TDataSet& DataSet);

    // A new title of origin "D" while the accounting parameter gives a window.
    bool habilitarDataEmissao(db::TDataSet& DataSet);
    // The emission-date window; false (after its message) refuses the store.
    bool ValidaDataEmissao(db::TDataSet& DataSet);
    // Days back a new title's emission may go (0: no window).
    static int DiasEmissaoTituloAvulso();
    // Only the titles the user created, from the employee register.
    static bool SomenteTitulosUsuario();
    // ALTERA_TITULO_PAGAR of a company's parameters (0 when none).
    int AlteraTituloPagar(const rtl::Variant& CodigoEmpresa);

private:
    // The audit text of a change (Alteracao) or a deletion.
    void MontaLog(bool Alteracao);
    // Company, user, no key and the three state flags from the screen.
    void PoeParametrosEstado();
    void AplicaOperadorCriterio(const std::string& Bloco, const std::string& Operador);
    void AtualizaTipoDesconto(db::TDataSet& DataSet);
    void OpcoesOrigem();
    int altera_titulo_pagar_ = 0;
};

extern TF_Titulo_Pagar* F_Titulo_Pagar;

// The list query's template text (every block active).
std::string SqlTituloPagar();
