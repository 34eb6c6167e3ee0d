/*
 * Runs the dialog that edits one title line of a supplier credit. Its controls are created unbound
 * and are tied in FormShow to the detail form's DS_Titulo, so what is typed lands in that form's
 * Q_Titulo. Leaving an amount recalculates the net and the default accounts, while leaving an
 * account refreshes its description. Tag 0 is the case that opens the gross value for editing and
 * lets the commit callback insert the row linking credit and title. The detail form's global
 * pointer must be set before the dialog is shown, and the list form's before a commit.
 */
#include "payments/credits/U_IdentificacaoCreditoPagarDetalheTitulo.h"

#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "payments/credits/U_IdentificacaoCreditoPagar.h"
#include "payments/credits/U_IdentificacaoCreditoPagarDetalhe.h"

// GravaCreditoIdentificado receives only a flag, so it reaches the dialog through this pointer.
TF_IdentificacaoCreditoPagarDetalheTitulo* F_IdentificacaoCreditoPagarDetalheTitulo = nullptr;

TF_IdentificacaoCreditoPagarDetalheTitulo::TF_IdentificacaoCreditoPagarDetalheTitulo() {
    SetCaption("Detalhes Pagamento");
    // The order of the rows is the tab order, counted from 1: DBEdit1 gets 1, DBEdit7 gets 2 and
    // its account DBEdit11 gets 3, so each account follows its amount.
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
    // Only the amounts recalculate on exit; the account edits get a different exit handler below.
    for (ui::TDBEdit* e : {DBEdit1, DBEdit7, DBEdit8, DBEdit9, DBEdit10})
        e->OnExit = [this](ui::TObject*) { Atualiza_Valor(); };
    DBText_Liquido = &ui::CreateControl<ui::TDBText>(*this, "DBText_Liquido", this);
    DBText_Liquido->SetDataField("VALOR_LIQUIDO");
    const std::tuple<ui::TDBEdit*, ui::TSpeedButton**, const char*, ui::TDBText**, const char*, const char*> contas[] = {
        {DBEdit11, &b_ca1, "b_ca1", &DBText6, "DBText6", "DESCRICAO_CONTA_CA1"},
        {DBEdit12, &b_ca2, "b_ca2", &DBText7, "DBText7", "DESCRICAO_CONTA_CA2"},
        {DBEdit13, &b_cd1, "b_cd1", &DBText8, "DBText8", "DESCRICAO_CONTA_CD1"},
        {DBEdit14, &b_cd2, "b_cd2", &DBText9, "DBText9", "DESCRICAO_CONTA_CD2"}};
    for (const auto& [conta, botao, nomeBotao, descricao, nomeDescricao, campo] : contas) {
        // The handlers outlive this constructor, so they capture plain copies of the control
        // pointers instead of references into the local table.
        ui::TDBEdit* c = conta;
        ui::TSpeedButton* b = *botao = &ui::CreateControl<ui::TSpeedButton>(*this, nomeBotao, this);
        ui::TDBText* d = *descricao = &ui::CreateControl<ui::TDBText>(*this, nomeDescricao, this);
        d->SetDataField(campo);
        b->OnClick = [this, c](ui::TObject*) { ContaClick(*c); };
        c->OnExit = [this, c, d](ui::TObject*) { ContaExit(*c, *d); };
        // F3 in the first account searches only while its button is enabled
        const bool sempre = c != DBEdit11;
        c->OnKeyDown = [b, sempre](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == 114 && (sempre || b->Enabled())) b->Click();
        };
    }
    FirstTabField = DBEdit1;
}

// Serves all four accounts by writing to whichever field the edit is bound to. A search that
// returns null leaves the line untouched and out of edit mode.
void TF_IdentificacaoCreditoPagarDetalheTitulo::ContaClick(ui::TDBEdit& Conta) {
    if (Conta.CanFocus()) Conta.SetFocus();
    const int empresa = pagamento::Inteiro(F_IdentificacaoCreditoPagarDetalhe->Credito().FieldByName("CODIGO_EMPRESA").Value());
    const rtl::Variant v = pagamento::PesquisaContaContabil(empresa, false);
    if (v.IsNull()) return;
    db::TDataSet& l = *F_IdentificacaoCreditoPagarDetalhe->Q_Titulo;
    forms::PoeEmEdicao(l);
    l.FieldByName(Conta.DataField()).SetValue(v);
    // Called directly so that the description follows the chosen account at once, without waiting
    // for the focus to leave the edit.
    if (Conta.OnExit) Conta.OnExit(&Conta);
}

void TF_IdentificacaoCreditoPagarDetalheTitulo::ContaExit(ui::TDBEdit& Conta, ui::TDBText& Descricao) {
    db::TDataSet& l = *F_IdentificacaoCreditoPagarDetalhe->Q_Titulo;
    if (!l.Active() || l.IsEmpty()) return;
    const db::TField& numero = l.FieldByName(Conta.DataField());
    const int empresa = pagamento::Inteiro(F_IdentificacaoCreditoPagarDetalhe->Credito().FieldByName("CODIGO_EMPRESA").Value());
    // A null or blank account skips the lookup and counts as having no description.
    const rtl::Variant descricao =
        numero.IsNull() || rtl::Trim(numero.AsString()).empty()
            ? rtl::Variant::Null()
            : pagamento::DescricaoContaContabil(empresa, rtl::Trim(numero.AsString()), false);
    // Leaving before PoeEmEdicao keeps a mere pass through the edit from changing the line when
    // the description already matches.
    if (l.FieldByName(Descricao.DataField()).Value() == descricao) return;
    forms::PoeEmEdicao(l);
    l.FieldByName(Descricao.DataField()).SetValue(descricao.IsNull() ? rtl::Variant("") : descricao);
}

// DS_Titulo belongs to the detail form, so every bound control lets go of it before the dialog is
// torn down.
TF_IdentificacaoCreditoPagarDetalheTitulo::~TF_IdentificacaoCreditoPagarDetalheTitulo() {
    for (ui::TDataBinding* b : std::initializer_list<ui::TDataBinding*>{DBEdit1, DBEdit7, DBEdit8, DBEdit9, DBEdit10,
                                                                        DBEdit11, DBEdit12, DBEdit13, DBEdit14,
                                                                        DBText_Liquido, DBText6, DBText7, DBText8, DBText9})
        b->SetDataSource(nullptr);
    // Cleared only when it still points here, so destroying one instance cannot wipe the pointer
    // to another.
    if (F_IdentificacaoCreditoPagarDetalheTitulo == this) F_IdentificacaoCreditoPagarDetalheTitulo = nullptr;
}

void TF_IdentificacaoCreditoPagarDetalheTitulo::FormShow(ui::TObject* Sender) {
    OnCommit = GravaCreditoIdentificado;
    B_Novo->SetEnabled(false);
    TF_IdentificacaoCreditoPagarDetalhe& d = *F_IdentificacaoCreditoPagarDetalhe;
    for (ui::TDataBinding* b : std::initializer_list<ui::TDataBinding*>{DBEdit1, DBEdit7, DBEdit8, DBEdit9, DBEdit10,
                                                                        DBEdit11, DBEdit12, DBEdit13, DBEdit14,
                                                                        DBText_Liquido, DBText6, DBText7, DBText8, DBText9})
        b->SetDataSource(d.DS_Titulo.get());
    DBEdit1->SetEnabled(Tag() == 0);
    DBEdit1->SetColor(Tag() == 0 ? ui::clWindow : ui::clBtnFace);
    db::TQuery& p = *d.Q_Parametros;
    // Without a parameter row the default accounts stay 0 and the controls keep the state they
    // had.
    if (p.Active() && !p.IsEmpty()) {
        v_conta_acrescimo1 = pagamento::Num(p.FieldByName("PAG_ACRESCIMO1"));
        v_conta_acrescimo2 = pagamento::Num(p.FieldByName("PAG_ACRESCIMO2"));
        v_conta_desconto1 = pagamento::Num(p.FieldByName("PAG_DESCONTO1"));
        v_conta_desconto2 = pagamento::Num(p.FieldByName("PAG_DESCONTO2"));
        const std::tuple<const char*, ui::TDBEdit*, ui::TDBEdit*, ui::TSpeedButton*> regras[] = {
            {"PAG_ACRESCIMO1", DBEdit7, DBEdit11, b_ca1}, {"PAG_ACRESCIMO2", DBEdit8, DBEdit12, b_ca2},
            {"PAG_DESCONTO1", DBEdit9, DBEdit13, b_cd1}, {"PAG_DESCONTO2", DBEdit10, DBEdit14, b_cd2}};
        // A permission other than 1 disables its controls under any Tag, but a permission of 1
        // enables them only when Tag is 0. For example, PAG_ACRESCIMO1_PERMITE_CONTA = 1 opens
        // DBEdit11 and b_ca1 for Tag 0 and leaves them as they were otherwise.
        for (auto [prefixo, valor, conta, botao] : regras) {
            const bool permiteConta = pagamento::Inteiro(p.FieldByName(std::string(prefixo) + "_PERMITE_CONTA").Value()) == 1;
            const bool permiteValor = pagamento::Inteiro(p.FieldByName(std::string(prefixo) + "_PERMITE_VALOR").Value()) == 1;
            if (!permiteConta) {
                conta->SetEnabled(false);
                conta->SetColor(ui::clBtnFace);
                botao->SetEnabled(false);
            } else if (Tag() == 0) {
                conta->SetEnabled(true);
                conta->SetColor(ui::clWindow);
                botao->SetEnabled(true);
            }
            if (!permiteValor) valor->SetEnabled(false);
            else if (Tag() == 0) valor->SetEnabled(true);
        }
    }
    TF_DetailGrid2::FormShow(Sender);
}

// The focus is dropped first so that the recalculation comes after the current edit has been left,
// and the base class then closes over an up-to-date net.
void TF_IdentificacaoCreditoPagarDetalheTitulo::B_SairClick(ui::TObject* Sender) {
    SetActiveControl(nullptr);
    Atualiza_Valor();
    TF_DetailGrid2::B_SairClick(Sender);
}

void TF_IdentificacaoCreditoPagarDetalheTitulo::Atualiza_Valor() {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    db::TQuery& l = *MainTable;
    // From here on the line is in edit mode, even if the values written turn out the same.
    forms::PoeEmEdicao(l);
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(pagamento::LiquidoLinha(l));
    const std::tuple<const char*, const char*, double> contas[] = {{"CONTA_CA1", "ACRESCIMO1", v_conta_acrescimo1},
                                                                   {"CONTA_CA2", "ACRESCIMO2", v_conta_acrescimo2},
                                                                   {"CONTA_CD1", "DESCONTO1", v_conta_desconto1},
                                                                   {"CONTA_CD2", "DESCONTO2", v_conta_desconto2}};
    // With ACRESCIMO1 at 5 and CONTA_CA1 empty, the account becomes v_conta_acrescimo1; an account
    // already filled in is kept. With ACRESCIMO1 at 0 the account is cleared, even one typed by
    // hand.
    for (auto [conta, valor, padrao] : contas) {
        const double v = pagamento::Num(l.FieldByName(valor));
        db::TField& c = l.FieldByName(conta);
        if (v != 0 && (c.IsNull() || c.AsString().empty()))
            c.SetAsFloat(padrao);
        else if (v == 0)
            c.Clear();
    }
}

// Inserts nothing when the dialog is gone, when Tag is not 0 or when Exclusao is nonzero, so
// saving under another Tag adds no second link.
void GravaCreditoIdentificado(int Exclusao) {
    TF_IdentificacaoCreditoPagarDetalheTitulo* t = F_IdentificacaoCreditoPagarDetalheTitulo;
    if (!t || t->Tag() != 0 || Exclusao != 0) return;
    auto q = pagamento::Consulta(
        "Q_GravaCreditoIdentificado",
        "INSERT INTO /*PRG # 7156*/ korva_fin.credito_pagar_identificado (id_credito_pagar_identificado, "
        "id_credito_pagar, id_pagamento_fatura) VALUES (korva_fin.sq_credito_pagar_identificado.NEXTVAL, :credito, "
        ":fatura)");
    // Both ids come from the current rows of the other two forms: the credit from the list, the
    // invoice from the detail. Neither dataset may have moved, and ID_PAGAMENTO_FATURA must
    // already be filled when this runs.
    q->ParamByName("credito").SetValue(F_IdentificacaoCreditoPagar->Q_Credito->FieldByName("ID_CREDITO_PAGAR").Value());
    q->ParamByName("fatura").SetValue(
        F_IdentificacaoCreditoPagarDetalhe->Q_Titulo->FieldByName("ID_PAGAMENTO_FATURA").Value());
    q->ExecSQL();
}
