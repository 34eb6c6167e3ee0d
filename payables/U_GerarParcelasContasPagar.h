#pragma once
// TF_GerarParcelasContasPagar ("Gerar Parcelas Contas Pagar"): further
// instalments of the title current in the payable list, each a copy of it
// with its own key, number, due date, value and origin, with a copy of its
// cost rows. Every instalment is written with its cost rows in one
// transaction of its own.
#include <string>

#include "common/forms/C_Form.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Pagar_Detalhe;

// The parts of a title number: "123-2/5" is 123, 2 and 5 ("/" reads as "-").
struct NumeroParcela {
    std::string prefixo, parcela, sufixo;
    // The number of instalment n.
    std::string Numero(long long n) const;
    // The first n to write: the instalment part + 1, or 1 when it is no whole number.
    long long Primeira() const;
};
NumeroParcela DivideNumeroTitulo(const std::string& NumeroTitulo);

class TF_GerarParcelasContasPagar : public TF_Single_Form {
public:
    TF_GerarParcelasContasPagar();

    TF_Titulo_Pagar_Detalhe* Editor = nullptr;

    ui::TEdit* Edit1 = nullptr;  // count
    ui::TRadioGroup* RaruzoRadioGroup1 = nullptr;  // due-date mode
    ui::TcxDateEdit* cxDateEdit1 = nullptr;        // base due date
    ui::TEdit* Edit2 = nullptr;                    // days between instalments
    ui::TEdit* edtDiaFixo = nullptr;
    ui::TRadioGroup* cxRadioGroup1 = nullptr;  // origin
    ui::TPanel* Panel2 = nullptr;
    ui::TEdit* EditEmpresaLocal = nullptr;
    ui::TButton* B_Local = nullptr;
    ui::TLabel* L_EmpresaLocal = nullptr;
    ui::TcxDateEdit* cxDateEdit2 = nullptr;  // emission of a forecast
    ui::TLabel* Label4 = nullptr;
    ui::TLabel* Label7 = nullptr;
    ui::TSpeedButton* B_OK = nullptr;

    std::string v_numero_titulo;
    double v_new_sequencial = 0;

    void FormShow(ui::TObject* Sender) override;
    void B_OKClick(ui::TObject* Sender);
    void Edit1Exit(ui::TObject* Sender);
    void RaruzoRadioGroup1Click(ui::TObject* Sender);
    void cxRadioGroup1Click(ui::TObject* Sender);
    void B_LocalClick(ui::TObject* Sender);
    void EditEmpresaLocalExit(ui::TObject* Sender);

    // The source title's cost rows copied to the new one, the last row taking the difference.
    virtual void CopiaCustoParcela(double TotalTitulo, double SequencialNovo, double SequencialOrigem);
};
