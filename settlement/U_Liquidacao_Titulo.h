#pragma once
// The settlement screen "Liquidação de Títulos": the user gathers open
// receivable titles by key, number, bar code or reference, or lists them by
// client, representative, agreement or period, and "&Baixar" hands the
// selected ones (key list 2, their currencies in TEMP_MOEDA_LIQUIDACAO) to
// the settlement editor. The editor and the title-line editor read the
// company, local company, base date and list through F_Liquidacao_Titulo.
#include <memory>
#include <string>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_Liquidacao_Titulo : public TF_Single_Form {
public:
    TF_Liquidacao_Titulo();
    ~TF_Liquidacao_Titulo() override;

    ui::TPanel* Panel3 = nullptr;
    ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;  // "&Local"
    ui::TDBLookupComboBox* DBLookupComboBox3 = nullptr;  // "&Empresa"
    ui::TDateEdit* DataBase = nullptr;                   // "Da&ta Base"
    ui::TComboBox* ComboBox1 = nullptr;                  // "&Critério"
    ui::TEdit* Edit1 = nullptr;                          // title key
    ui::TEdit* Edit4 = nullptr;                          // number, bar code or reference
    ui::TEdit* Edit2 = nullptr;                          // client, representative or agreement agent
    ui::TSpeedButton* b_cliente = nullptr;
    ui::TLabel* Label2 = nullptr;
    ui::TLabel* Label6 = nullptr;  // "Mês &Vencimento" / "&Vencimento"
    ui::TSpinEdit* Edit_Mes = nullptr;
    ui::TDateEdit* DateEdit1 = nullptr;
    ui::TDateEdit* DateEdit2 = nullptr;
    ui::TSpeedButton* b_executa = nullptr;
    ui::TcxGrid* grdTitulos = nullptr;
    ui::TcxGridDBTableView* grdTitulosTableViewLiquidacao = nullptr;
    ui::TSpeedButton* b_baixar = nullptr;
    ui::TSpeedButton* b_todos = nullptr;
    ui::TSpeedButton* b_detalhes = nullptr;
    ui::TSpeedButton* B_Caixa = nullptr;
    ui::TPanel* PanelTotais = nullptr;
    ui::TLabel* LbNacional = nullptr;
    ui::TLabel* DBText1 = nullptr;
    ui::TLabel* LbEstrangeira1 = nullptr;
    ui::TLabel* DBText2 = nullptr;
    ui::TLabel* LbEstrangeira2 = nullptr;
    ui::TLabel* DBText3 = nullptr;

    std::unique_ptr<db::TQuery> Q_Local, Q_Empresa, Q_Titulo_Aberto, Q_Auxiliar;
    std::unique_ptr<db::TDataSource> DS_Local, DS_Empresa, DS_Titulo_Aberto;

    // The current printer's name as NomeImpressoraPadrao gives it.
    std::string v_impressora_padrao;

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
    void ComboBox1DropDown();
    void ComboBox1Change();
    void AtualizaEmpresa();
    void b_executaClick();
    void Edit2Exit();
    void b_clienteClick();
    void Edit1Exit();
    void Edit4Exit();
    void DataBaseExit();
    void b_baixarClick();
    void b_detalhesClick();
    void B_CaixaClick();
    void b_todosClick();

    // Stores a title's currency in KORVA_FIN.TEMP_MOEDA_LIQUIDACAO and commits.
    void AtualizaMoeda(const rtl::Variant& Indice, const rtl::Variant& Titulo);
    // Q_Auxiliar and the list reopened with company, local company and the
    // date, every listed title's currency stored first.
    void Reabre(rtl::TDateTime Data);

    // The selected company (0: all), local company and base date.
    int Empresa() const;
    int Local() const;
    rtl::TDateTime DataBaseAtual() const;
    int Criterio() const { return ComboBox1->ItemIndex() < 0 ? 0 : ComboBox1->ItemIndex(); }

private:
    void MostraBotoes();
    void Liga(db::TQuery& q, const char* nome, const rtl::Variant& valor);
    void AbreQueries();
};

extern TF_Liquidacao_Titulo* F_Liquidacao_Titulo;

// The current printer's name, trimmed and cut to 8 characters, shorter names
// right-aligned in 8 positions; empty without a printer.
std::string NomeImpressoraPadrao();

// The title id inside a slip bar code by the bank's position and length;
// false when the bank (first 3 characters) has no row.
bool IdTituloCodigoBarras(const std::string& CodigoBarras, std::string& IdTitulo);

// False when the title's load list has no closing date yet; the load list's
// number comes back (empty when the title has none).
bool FechamentoViagemConcluido(double Titulo, std::string& Romaneio);
