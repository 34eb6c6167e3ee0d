#pragma once
// What the two identification line dialogs share: the amount panel over a
// line of the credit editor (gross or net, two additions and two discounts
// with their account numbers, the suggestion against the open value), the
// enabling by the company's parameters and the mode in Tag (0 a new line,
// 1 a modification: only the accounts change).
#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TPainelIdentificacao : public TF_DetailGrid2 {
public:
    // prg: the program number of the account search ("PRG # 6362").
    TPainelIdentificacao(const char* Caption, const char* Prg);
    ~TPainelIdentificacao() override;

    ui::TDBText* DBText1 = nullptr;  // CODIGO_ESPECIE
    ui::TDBText* DBText2 = nullptr;  // number
    ui::TDBText* DBText3 = nullptr;  // due date
    ui::TDBText* DBText4 = nullptr;  // VALOR
    ui::TDBText* DBText5 = nullptr;  // VALOR_ABERTO
    ui::TDBText* DBText10 = nullptr; // VALOR_ABERTO_DIA
    ui::TDBText* DBText11 = nullptr; // CLIENTE
    ui::TDBText* DBText6 = nullptr;
    ui::TDBText* DBText7 = nullptr;
    ui::TDBText* DBText8 = nullptr;
    ui::TDBText* DBText9 = nullptr;
    ui::TRadioButton* Radio_Bruto = nullptr;
    ui::TRadioButton* Radio_Liquido = nullptr;
    ui::TDBEdit* DBEdit1 = nullptr;   // VALOR_BRUTO
    ui::TDBEdit* DBEdit6 = nullptr;   // VALOR_LIQUIDO
    ui::TDBEdit* DBEdit7 = nullptr;   // ACRESCIMO1
    ui::TDBEdit* DBEdit8 = nullptr;   // ACRESCIMO2
    ui::TDBEdit* DBEdit9 = nullptr;   // DESCONTO1
    ui::TDBEdit* DBEdit10 = nullptr;  // DESCONTO2
    ui::TDBEdit* DBEdit11 = nullptr;  // CONTA_CA1
    ui::TDBEdit* DBEdit12 = nullptr;  // CONTA_CA2
    ui::TDBEdit* DBEdit13 = nullptr;  // CONTA_CD1
    ui::TDBEdit* DBEdit14 = nullptr;  // CONTA_CD2
    ui::TSpeedButton* b_ca1 = nullptr;
    ui::TSpeedButton* b_ca2 = nullptr;
    ui::TSpeedButton* b_cd1 = nullptr;
    ui::TSpeedButton* b_cd2 = nullptr;
    ui::TLabel* Label1 = nullptr;  // the suggestion's caption
    ui::TLabel* Label2 = nullptr;  // the suggestion's amount

    double v_conta_acrescimo1 = 0, v_conta_acrescimo2 = 0, v_conta_desconto1 = 0, v_conta_desconto2 = 0;

    // The six amount edits writable and white, or read-only and grey.
    void LiberaValores(bool Libera);
    void Liga(db::TDataSource* Fonte);
    void Verifica_Opcao();
    void Sugestao();
    // Gross or net, then the default account of each amount.
    virtual void Atualiza_Valor();
    void ContaClick(int Indice);
    void ContaExit(int Indice);
    void FormShow(ui::TObject* Sender) override;

protected:
    // Gross and net recomputed only while the line is being edited.
    bool recalculaSoEditando_ = false;
    virtual void InstalaCommit() = 0;

private:
    ui::TDBEdit* ContaEdit(int Indice) const;
    std::string prg_;
};

// The four adjustment accounts of a line: the number shown, the key stored,
// the slot's name in the messages.
struct TContaLinha {
    const char* numero;
    const char* chave;
    const char* nome;
};
inline constexpr TContaLinha kContasLinha[] = {{"CONTA_CA1", "CONTA_ACRESCIMO1", "acréscimo 1"},
                                               {"CONTA_CA2", "CONTA_ACRESCIMO2", "acréscimo 2"},
                                               {"CONTA_CD1", "CONTA_DESCONTO1", "desconto 1"},
                                               {"CONTA_CD2", "CONTA_DESCONTO2", "desconto 2"}};

// ACRESCIMOS and DESCONTOS of a line: the sums of its two slots.
void SomaEncargos(db::TDataSet& Linha);
