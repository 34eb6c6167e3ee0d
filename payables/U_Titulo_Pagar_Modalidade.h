#pragma once
// The "Modalidade Pagamento" page of the payable-title editor: the title's
// payment-modality rows (how much each bank pays, by which form of launch),
// their totals and the title's portfolio value, the commands that add,
// change and delete rows through the modality editor, and the rules that
// decide whether a row may be stored. The page owns the rows' dataset; the
// modality editor edits one row of it in place.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/CheckCnpjCpf.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Forms.h"

class TF_Titulo_Pagar_Detalhe_Modalidade;

// The columns of a modality row in insert order.
extern const char* const ColunasModalidade[73];

class TPaginaModalidadeTitulo {
public:
    TPaginaModalidadeTitulo();
    ~TPaginaModalidadeTitulo();

    // Places the grid and the three buttons on the page; Editor owns them and
    // the modality editor. TituloAtual gives the title editor's row (the list's query).
    void Monta(ui::TCustomForm& Editor, ui::TTabSheet& Pagina, std::function<db::TQuery*()> TituloAtual);
    // The title's row; raises when the title editor has none.
    db::TQuery& T() const;
    // Reopens the rows and the totals of the title shown (the page becoming active).
    void Abre();

    // What the page asks of the title editor: the amount to pay today, the
    // settlements made without a modality row (the history filtered), the
    // history shown whole again, the net value refreshed.
    std::function<double()> CalculaEncargos = [] { return 0.0; };
    std::function<double()> TotalBaixadoSemModalidade = [] { return 0.0; };
    std::function<void()> RecarregaBaixa = [] {};
    std::function<void()> Calcula_Valor_Liquido = [] {};
    // The title's save (the editor's base Grava).
    std::function<void()> GravaTitulo = [] {};
    // The list's goods-return mode and its save without transaction.
    std::function<bool()> UtilizaDevolucao = [] { return false; };
    // False while the title takes no new modality row (a tax title's rows are the taxation's).
    std::function<bool()> PermiteInclusao = [] { return true; };
    std::function<void()> Gravar;
    // Set while the page stores the title to update the portfolio value.
    std::function<void(bool)> AtualizaModalidade = [](bool) {};
    // The payee controls of the title (enabled only while it has no row).
    std::function<void(bool)> HabilitaFavorecido = [](bool) {};

    std::unique_ptr<db::TQuery> Q_Titulo_Modalidade;
    std::unique_ptr<db::TDataSource> DS_Titulo_Modalidade;
    std::unique_ptr<db::TUpdateSQL> Upd_Titulo_Modalidade;
    std::unique_ptr<db::TQuery> Q_Total_Modalidade;
    ui::TDBGrid* DBGrid3 = nullptr;
    ui::TSpeedButton* SpeedButton1 = nullptr;  // "Ad&iciona"
    ui::TSpeedButton* SpeedButton2 = nullptr;  // "&Modifica"
    ui::TSpeedButton* SpeedButton3 = nullptr;  // "Excl&ui"
    ui::TCheckCGC* CheckCGC1 = nullptr;
    ui::TCheckCPF* CheckCPF1 = nullptr;
    TF_Titulo_Pagar_Detalhe_Modalidade* Editor = nullptr;

    void SpeedButton1Click(ui::TObject* Sender);
    void SpeedButton2Click(ui::TObject* Sender);
    void SpeedButton3Click(ui::TObject* Sender);
    void Q_Titulo_ModalidadeAfterOpen(db::TDataSet& DataSet);
    void Q_Titulo_ModalidadeAfterInsert(db::TDataSet& DataSet);
    void Q_Titulo_ModalidadeBeforePost(db::TDataSet& DataSet);
    // The payee-document check of the row being stored (aborts the post).
    void ValidaCnpjCpfFavorecido(db::TDataSet& DataSet);
    // For a page without a person-type control: TIPO_PESSOA_FAVORECIDO from the payee's document (14 digits a
    // company, 11 a person), else from the payee's register (the title's separate payee, else its supplier).
    void TipoPessoaDoDocumento(db::TDataSet& DataSet);
    static double ArredondaValor(unsigned char Casas, double Valor);

private:
    void AbreTotal();
    void TituloEmEdicao();
    void SalvaTitulo();
    ui::TCustomForm* form_ = nullptr;
    std::function<db::TQuery*()> titulo_;
};
