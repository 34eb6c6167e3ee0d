#include "payments/credits/U_IdentificacaoCreditoPagarDetalheTitulo.h"

#include "common/forms/FormHelpers.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "payments/credits/U_IdentificacaoCreditoPagar.h"
#include "payments/credits/U_IdentificacaoCreditoPagarDetalhe.h"

TF_IdentificacaoCreditoPagarDetalheTitulo* F_IdentificacaoCreditoPagarDetalheTitulo = nullptr;

TF_IdentificacaoCreditoPagarDetalheTitulo::TF_IdentificacaoCreditoPagarDetalheTitulo() {
    SetCaption("Detalhes Pagamento");
    const std::tuple<ui::TDBEdit**, const char*, const char*> campos[] = {
        {&DBEdit1, "DBEdit1", "VALOR_BRUTO"}, {&DBEdit7, "DBEdit7", "ACRESCIMO1"}, {&DBEdit11, "DBEdit11", "CONTA_CA1"},
        {&DBEdit8, "DBEdit8", "ACRESCIMO2"},  {&DBEdit12, "DBEdit12", "CONTA_CA2"}, {&DBEdit9, "DBEdit9", "DESCONTO1"},
        {&DBEdit13, "DBEdit13", "CONTA_CD1"}, {&DBEdit10, "DBEdit10", "DESCONTO2"}, {&DBEdit14, "DBEdit14", "CONTA_CD2"}};
    int n = 1;
    for (auto [e, nome, campo] : campos) {
        *e = &ui::CreateControl<ui::TDBEdit>(*this, nome, this);
        (*e)->SetDataField(campo);
        (*e)->SetTabStop(true);
        (*e)->SetTabOrder(n++);
    }
    for (ui::TDBEdit* e : {DBEdit1, DBEdit7, DBEdit8, DBEdit9, DBEdit10})
        e->OnExit = [this](ui::TObject*) { Atualiza_Valor(); };
    DBText_Liquido = &ui::CreateControl<ui::TDBText>(*this, "DBText_Liquido", this);
    DBText_Liquido->SetDataField("VALOR_LIQUIDO");
    FirstTabField = DBEdit1;
}

TF_IdentificacaoCreditoPagarDetalheTitulo::~TF_IdentificacaoCreditoPagarDetalheTitulo() {
    for (ui::TDataBinding* b : std::initializer_list<ui::TDataBinding*>{DBEdit1, DBEdit7, DBEdit8, DBEdit9, DBEdit10,
                                                                        DBEdit11, DBEdit12, DBEdit13, DBEdit14,
                                                                        DBText_Liquido})
        b->SetDataSource(nullptr);
    if (F_IdentificacaoCreditoPagarDetalheTitulo == this) F_IdentificacaoCreditoPagarDetalheTitulo = nullptr;
}

void TF_IdentificacaoCreditoPagarDetalheTitulo::FormShow(ui::TObject* Sender) {
    OnCommit = GravaCreditoIdentificado;
    B_Novo->SetEnabled(false);
    TF_IdentificacaoCreditoPagarDetalhe& d = *F_IdentificacaoCreditoPagarDetalhe;
    for (ui::TDataBinding* b : std::initializer_list<ui::TDataBinding*>{DBEdit1, DBEdit7, DBEdit8, DBEdit9, DBEdit10,
                                                                        DBEdit11, DBEdit12, DBEdit13, DBEdit14,
                                                                        DBText_Liquido})
        b->SetDataSource(d.DS_Titulo.get());
    DBEdit1->SetEnabled(Tag() == 0);
    DBEdit1->SetColor(Tag() == 0 ? ui::clWindow : ui::clBtnFace);
    db::TQuery& p = *d.Q_Parametros;
    if (p.Active() && !p.IsEmpty()) {
        v_conta_acrescimo1 = pagamento::Num(p.FieldByName("PAG_ACRESCIMO1"));
        v_conta_acrescimo2 = pagamento::Num(p.FieldByName("PAG_ACRESCIMO2"));
        v_conta_desconto1 = pagamento::Num(p.FieldByName("PAG_DESCONTO1"));
        v_conta_desconto2 = pagamento::Num(p.FieldByName("PAG_DESCONTO2"));
        const std::tuple<const char*, ui::TDBEdit*, ui::TDBEdit*> regras[] = {
            {"PAG_ACRESCIMO1", DBEdit7, DBEdit11}, {"PAG_ACRESCIMO2", DBEdit8, DBEdit12},
            {"PAG_DESCONTO1", DBEdit9, DBEdit13}, {"PAG_DESCONTO2", DBEdit10, DBEdit14}};
        for (auto [prefixo, valor, conta] : regras) {
            const bool permiteConta = pagamento::Inteiro(p.FieldByName(std::string(prefixo) + "_PERMITE_CONTA").Value()) == 1;
            const bool permiteValor = pagamento::Inteiro(p.FieldByName(std::string(prefixo) + "_PERMITE_VALOR").Value()) == 1;
            if (!permiteConta) {
                conta->SetEnabled(false);
                conta->SetColor(ui::clBtnFace);
            } else if (Tag() == 0) {
                conta->SetEnabled(true);
                conta->SetColor(ui::clWindow);
            }
            if (!permiteValor) valor->SetEnabled(false);
            else if (Tag() == 0) valor->SetEnabled(true);
        }
    }
    TF_DetailGrid2::FormShow(Sender);
}

void TF_IdentificacaoCreditoPagarDetalheTitulo::B_SairClick(ui::TObject* Sender) {
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TF_DetailGrid2::B_SairClick(Sender);
}

void TF_IdentificacaoCreditoPagarDetalheTitulo::Atualiza_Valor() {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    db::TQuery& l = *MainTable;
    forms::PoeEmEdicao(l);
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(pagamento::LiquidoLinha(l));
    const std::tuple<const char*, const char*, double> contas[] = {{"CONTA_CA1", "ACRESCIMO1", v_conta_acrescimo1},
                                                                   {"CONTA_CA2", "ACRESCIMO2", v_conta_acrescimo2},
                                                                   {"CONTA_CD1", "DESCONTO1", v_conta_desconto1},
                                                                   {"CONTA_CD2", "DESCONTO2", v_conta_desconto2}};
    for (auto [conta, valor, padrao] : contas) {
        const double v = pagamento::Num(l.FieldByName(valor));
        db::TField& c = l.FieldByName(conta);
        if (v != 0 && (c.IsNull() || c.AsString().empty()))
            c.SetAsFloat(padrao);
        else if (v == 0)
            c.Clear();
    }
}

void GravaCreditoIdentificado(int Exclusao) {
    TF_IdentificacaoCreditoPagarDetalheTitulo* t = F_IdentificacaoCreditoPagarDetalheTitulo;
    if (!t || t->Tag() != 0 || Exclusao != 0) return;
    auto q = pagamento::Consulta(
        "Q_GravaCreditoIdentificado",
        "INSERT INTO /*PRG # 7156*/ korva_fin.credito_pagar_identificado (id_credito_pagar_identificado, "
        "id_credito_pagar, id_pagamento_fatura) VALUES (korva_fin.sq_credito_pagar_identificado.NEXTVAL, :credito, "
        ":fatura)");
    q->ParamByName("credito").SetValue(F_IdentificacaoCreditoPagar->Q_Credito->FieldByName("ID_CREDITO_PAGAR").Value());
    q->ParamByName("fatura").SetValue(
        F_IdentificacaoCreditoPagarDetalhe->Q_Titulo->FieldByName("ID_PAGAMENTO_FATURA").Value());
    q->ExecSQL();
}
