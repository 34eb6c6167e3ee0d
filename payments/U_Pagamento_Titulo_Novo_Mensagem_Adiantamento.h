#pragma once
// ".: Atenção :.": the open advance balances of the suppliers of the titles
// being paid (tax numbers in KORVA.CLAUSULA_IN key 9); "&Prosseguir" goes on
// with the payment (OK), leaving stops it.
#include <memory>
#include <string>

#include "common/forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento : public TF_Single_Form5 {
public:
    TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento();

    ui::TSpeedButton* btnProsseguir = nullptr;
    ui::TLabel* Label1 = nullptr;
    ui::TLabel* Label2 = nullptr;
    ui::TGroupBox* GroupBox1 = nullptr;
    ui::TRichEdit* richAdiantamentos = nullptr;
    std::unique_ptr<db::TQuery> Q_SaldoFornecedorAdiantamento;

    void FormShow(ui::TObject* Sender) override;
    void btnProsseguirClick();
    void B_SairClick(ui::TObject* Sender) override;
};

namespace pagamento {
// Per supplier of the tax numbers listed (the same number, the same head
// office, the head office of a listed one, or a branch of it), the open
// balance of its advance titles not chosen in the payment in progress.
std::string TextoSaldoAdiantamentos();
}  // namespace pagamento
