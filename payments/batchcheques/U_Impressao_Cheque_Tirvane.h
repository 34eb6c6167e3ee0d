#pragma once
// "Impressão dos Cheques": the batch cheque-printing tool of one client
// plant. The user picks bank, agency and account, gathers the account's
// cheques into the batch (WORK_CHEQUE, private to the connection: filled
// when the screen opens, emptied when it closes), corrects payees, gives the
// range of numbers and prints the fronts (which number the movements), the
// backs and the text copies on continuous forms.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/forms/C_Form.h"
#include "payments/batchcheques/ImpressaoChequeLote.h"
#include "payments/batchcheques/U_Impressao_Cheque_Modifica_Tirvane.h"
#include "platform/db/Query.h"
#include "platform/print/RDprint.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_Impressao_Cheque_Tirvane : public TF_Single_Form {
public:
    TF_Impressao_Cheque_Tirvane();
    ~TF_Impressao_Cheque_Tirvane() override;

    ui::TSpinEdit* RaruzoSpinEdit1 = nullptr;  // bank
    ui::TEdit* Edit2 = nullptr;
    ui::TEdit* Edit1 = nullptr;  // agency code
    ui::TEdit* Edit3 = nullptr;
    ui::TEdit* RaruzoSpinEdit2 = nullptr;  // account number
    ui::TEdit* Edit4 = nullptr;
    ui::TSpinEdit* RaruzoSpinEdit3 = nullptr;  // "Inicial"
    ui::TSpinEdit* RaruzoSpinEdit4 = nullptr;  // "Final"
    ui::TSpeedButton *b_conta = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr;  // searches
    ui::TSpeedButton *b_executa = nullptr, *b_adiciona = nullptr, *b_modifica = nullptr, *b_exclui = nullptr,
                     *B_Print = nullptr, *b_verso = nullptr, *SpeedButton1 = nullptr, *b_relacao = nullptr, *SpeedButton2 = nullptr,
                     *B_selecionar = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TLabel* Label_Total = nullptr;  // "Valor Total"
    std::unique_ptr<db::TTable> TB_Work_Cheque;
    std::unique_ptr<db::TDataSource> DS_Work_Cheque;
    print::TRDprint RDprint1;
    ui::TOwned<TF_Impressao_Cheque_Modifica_Tirvane> F_Modifica;

    double seq_conta = 0;
    double seq_agencia = 0;
    int inicial_cheque = 0, contador = 0, inicial_copia = 0;
    std::string clausula_in_movimento;
    // Where the copies go instead of "PRN" (tests); empty: the printer port.
    std::function<void(const std::string&)> OnCopias;

    void FormCreate(ui::TObject* Sender) override;
    void FormDestroy(ui::TObject* Sender) override;
    void RaruzoSpinEdit1Exit();
    void Edit1Exit();
    void RaruzoSpinEdit2Exit();
    void b_contaClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void b_executaClick();
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void B_PrintClick();
    void b_versoClick();
    void SpeedButton1Click();
    void b_relacaoClick();
    void SpeedButton2Click();
    void B_selecionarClick();

    // The fronts and the backs of the batch, for the print command and "&Verso".
    void Imprime_Cheque();
    void Impressao_Verso();

private:
    // The global search over the text; the chosen value goes into the field and its exit runs.
    void Pesquisa(const std::string& Sql, const std::vector<std::pair<const char*, rtl::Variant>>& Params,
                  ui::TCustomEdit& Campo, void (TF_Impressao_Cheque_Tirvane::*Saida)());
    void MostraRelacao();
    void AbreLote();
    void Comandos();
    void Total();
    int Banco() const { return RaruzoSpinEdit1->Value(); }
};

extern TF_Impressao_Cheque_Tirvane* F_Impressao_Cheque_Tirvane;
