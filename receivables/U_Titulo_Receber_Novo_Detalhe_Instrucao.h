#pragma once
// The editor of one collection instruction of a receivable title, on the
// title editor's instruction rows; and the read view of an instruction's
// observation.
#include "common/forms/C_DetailGrid2.h"
#include "common/forms/C_Filter.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Receber_Novo_Detalhe_Instrucao : public TF_DetailGrid2 {
public:
    TF_Titulo_Receber_Novo_Detalhe_Instrucao();

    ui::TDBEdit* RaruzoDBDateTimeEdit1 = nullptr;  // Data
    ui::TDBEdit* DBEdit1 = nullptr;                // Instrução
    ui::TButton* b_instrucao = nullptr;
    ui::TDBEdit* DBText3 = nullptr;                // its description
    ui::TDBEdit* DBEdit2 = nullptr;                // Complemento
    ui::TDBMemo* DBMemo1 = nullptr;                // Observação

    // The title the instruction belongs to (its state decides the date).
    db::TDataSet* Titulo = nullptr;

    void Liga(db::TDataSource* fonte);
    void FormShow(ui::TObject* Sender) override;
    void DBEdit1Exit();
    void b_instrucaoClick();
    void B_NovoClick(ui::TObject* Sender) override;

    // "Operação não permitida! Usuário: "..."..." with the description when one is given.
    static std::string MensagemSemPermissao(const std::string& descricao);
};

extern TF_Titulo_Receber_Novo_Detalhe_Instrucao* F_Titulo_Receber_Novo_Detalhe_Instrucao;

class TF_Titulo_Receber_Novo_Observacao_Instrucao : public TFilter {
public:
    TF_Titulo_Receber_Novo_Observacao_Instrucao();
    ui::TDBMemo* DBMemo1 = nullptr;
    void FormShow();
};

extern TF_Titulo_Receber_Novo_Observacao_Instrucao* F_Titulo_Receber_Novo_Observacao_Instrucao;
