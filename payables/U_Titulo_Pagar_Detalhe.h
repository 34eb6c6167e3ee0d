#pragma once
// TF_Titulo_Pagar_Detalhe: the modal editor of one payable title. It keeps
// no dataset of its own for the title: its controls are bound to the list's
// Q_TituloPagar, whose dataset events carry the save rules.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

class TF_Titulo_Pagar;
class TPaginaModalidadeTitulo;

class TF_Titulo_Pagar_Detalhe : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe();
    ~TF_Titulo_Pagar_Detalhe() override;

    TF_Titulo_Pagar* Lista = nullptr;

    ui::TSpeedButton* b_parcela = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TS_Documento = nullptr;
    ui::TTabSheet* TS_NotaEntrada = nullptr;
    // "Modalidade Pagamento": the title's payment-modality rows.
    ui::TTabSheet* TS_Modalidade = nullptr;
    std::unique_ptr<TPaginaModalidadeTitulo> PaginaModalidade;
    ui::TDBRadioGroup* RG_Origem = nullptr;
    ui::TDBEdit* DBEdit20 = nullptr;  // company
    ui::TButton* b_Empresa = nullptr;
    ui::TDBEdit* DBEdit13 = nullptr;  // local company
    ui::TButton* B_Local = nullptr;
    ui::TDBEdit* DBEdit15 = nullptr;  // species
    ui::TButton* B_Especie = nullptr;
    ui::TDBEdit* DBEdit1 = nullptr;  // number
    ui::TDBEdit* DBEdit2 = nullptr;  // supplier
    ui::TButton* b_Fornecedor = nullptr;
    ui::TDBEdit* DBEdit3 = nullptr;  // supplier name
    ui::TLabel* L_Emissao = nullptr;
    ui::TDBDateEdit* DBDateEdit1 = nullptr;  // emission
    ui::TDBDateEdit* DBDateEdit2 = nullptr;  // original due date
    ui::TDBDateEdit* DBDateEdit3 = nullptr;  // due date
    ui::TDBEdit* DBEdit4 = nullptr;          // currency
    ui::TButton* b_indice = nullptr;
    ui::TDBEdit* DBEdit7 = nullptr;  // value
    ui::TDBEdit* dbMultaPerc = nullptr;
    ui::TDBEdit* DBEdit8 = nullptr;  // fine
    ui::TDBEdit* dbMoraPerc = nullptr;
    ui::TDBEdit* DBEdit9 = nullptr;   // daily interest
    ui::TDBEdit* DBEdit12 = nullptr;  // interest value
    ui::TDBEdit* RaruzoDBCalcEdit4 = nullptr;  // discount
    ui::TDBComboBox* DBComboBox1 = nullptr;    // discount type
    ui::TDBDateEdit* DBDateEdit4 = nullptr;    // discount date
    ui::TDBEdit* DBEdit16 = nullptr;           // daily discount
    ui::TDBEdit* DBEdit14 = nullptr;           // expenses
    ui::TDBEdit* DBEdit11 = nullptr;           // bank's title number
    ui::TDBEdit* DBEdit10 = nullptr;           // bank
    ui::TButton* b_Banco = nullptr;
    ui::TDBEdit* dbEdtTaxaBoleto = nullptr;
    ui::TDBEdit* DBEdit_ValorLiquido = nullptr;
    ui::TDBMemo* edmObservacao = nullptr;
    ui::TDBMemo* edmObservacaoPagEletronico = nullptr;
    ui::TLabel* L_OrdemVenda = nullptr;

    bool AtivaOuDesativa = true;
    int gerou_parcela = 0;
    int oldOrigem = -1;
    std::string sql_baixa;
    bool nao_gravou = false;
    int plano_contas_unificado = 0;
    bool altera_distribuicao = false;
    // ALTERA_TITULO_PAGAR as the list last read it.
    int AlteraTituloEmpresa = 0;

    void Liga(db::TDataSource* fonte);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;

    void DBEdit20Exit(ui::TObject* Sender);
    void DBEdit13Exit(ui::TObject* Sender);
    void DBEdit15Exit(ui::TObject* Sender);
    void DBEdit1Exit(ui::TObject* Sender);
    void DBEdit2Exit(ui::TObject* Sender);
    void DBDateEdit2Exit(ui::TObject* Sender);
    void DBDateEdit3Exit(ui::TObject* Sender);

    // The editor's origin choices after a store or an edit (which items may be chosen).
    void OpcoesOrigem();
    // Applies the editing mode chosen by the opener.
    void AtivaDesativaControle();
    // Whether the title has cost rows; cost rows come with the cost issue.
    bool TemRateio() const { return false; }
    // The title's cost rows; nothing until the cost screens exist (as for a title without entry note).
    void GeraCustoTituloPagar() {}
    // Advance totals of the title (the advances page).
    void AbreTotal(const rtl::Variant&) {}
    // Whether the last opening stored the title.
    bool Gravou() const { return gravou_; }

private:
    void Cor(ui::TWinControl& c);
    bool gravou_ = false;
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;

// The title number as stored: signs become points, accented vowels lose their accents.
std::string NormalizaNumeroTitulo(const std::string& Numero);
