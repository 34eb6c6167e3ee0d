#pragma once
// "Autenticação de Documento": the settled titles of a confirmation one by
// one, each stamped on the cash-register printer and kept as a cashier
// event, then the transaction's totals by kind. Left only through "Fechar",
// usable once the last title is authenticated.
#include <cstdint>
#include <memory>

#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TF_Liquidacao_Titulo_Autenticacao : public ui::TForm {
public:
    TF_Liquidacao_Titulo_Autenticacao();
    ~TF_Liquidacao_Titulo_Autenticacao() override;

    ui::TLabel* L_Valor = nullptr;
    ui::TDBText* DBText1 = nullptr;  // NUMERO_TITULO
    ui::TDBText* DBText2 = nullptr;  // VALOR_LIQUIDADO
    ui::TSpeedButton* B_Autenticar = nullptr;
    ui::TButton* B_Proximo = nullptr;
    ui::TButton* B_Fechar = nullptr;

    std::unique_ptr<db::TQuery> Q_Titulos, Q_Totais;
    std::unique_ptr<db::TDataSource> DS_Titulos;

    double v_id_transacao_liquidacao = 0;
    int v_codigo_empresa = 0;
    int64_t xSequencial = 0;

    void FormShow();
    void B_AutenticarClick();
    void B_ProximoClick();
    void B_FecharClick();

private:
    void MostraBotoes();
    bool fechando_ = false;
};
