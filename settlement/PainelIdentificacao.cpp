/*
 * Keeps the amounts and accounts of one credit line consistent while the user edits them. The
 * constructor creates the controls and wires their handlers, Liga binds them to a data source, and
 * FormShow applies the mode in Tag and the company's permissions. Leaving an amount runs
 * Atualiza_Valor, which recomputes gross or net in MainTable and then fills or clears the
 * accounts; ContaClick and ContaExit handle a single account and its description. FormShow also
 * loads the default accounts, so it has to run before Atualiza_Valor can apply them.
 */
#include "settlement/PainelIdentificacao.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "settlement/PainelValores.h"
#include "settlement/U_Identificacao_Credito.h"

namespace {

template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* campo = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    // The test is made at compile time, so types without SetDataField, such as the radio buttons,
    // can use the same helper; a column named for one of them would be ignored.
    if constexpr (std::is_base_of_v<ui::TDataBinding, T>) {
        if (campo) c.SetDataField(campo);
    }
    return c;
}

// The credit's company and the companies it is a branch of.
std::string GrupoEmpresa(int empresa) {
    // The outer parentheses keep the OR together, since callers join this text to other conditions
    // with AND. Company 7 gives its own rows plus those of companies that list 7 as a branch.
    const std::string e = std::to_string(empresa);
    return "(codigo_empresa = " + e + " OR codigo_empresa IN (SELECT codigo_empresa FROM KORVA_FIS.FILIAL WHERE "
           "codigo_empresa_filial = " + e + "))";
}

// Without the credit form the company is 0, and both the account searches and the parameters are
// then read for company 0.
int EmpresaCredito() { return F_Identificacao_Credito ? F_Identificacao_Credito->Empresa() : 0; }

struct Conta {
    const char* valor;
    const char* coluna;
    const char* descricao;
};
// The position here is the slot index used throughout: 0 and 1 are the additions, 2 and 3 the
// discounts. ContaEdit, the button arrays, the defaults and the parameter arrays follow the same
// order, so a change here must be made in all of them.
constexpr Conta kContas[] = {{"ACRESCIMO1", "CONTA_CA1", "DESCRICAO_CONTA_CA1"},
                             {"ACRESCIMO2", "CONTA_CA2", "DESCRICAO_CONTA_CA2"},
                             {"DESCONTO1", "CONTA_CD1", "DESCRICAO_CONTA_CD1"},
                             {"DESCONTO2", "CONTA_CD2", "DESCRICAO_CONTA_CD2"}};

}  // namespace

TPainelIdentificacao::TPainelIdentificacao(const char* Caption, const char* Prg) : prg_(Prg) {
    SetCaption(Caption);
    DBText1 = &Controle<ui::TDBText>(*this, "DBText1", "CODIGO_ESPECIE");
    DBText2 = &Controle<ui::TDBText>(*this, "DBText2");
    DBText3 = &Controle<ui::TDBText>(*this, "DBText3");
    DBText4 = &Controle<ui::TDBText>(*this, "DBText4", "VALOR");
    DBText5 = &Controle<ui::TDBText>(*this, "DBText5", "VALOR_ABERTO");
    DBText10 = &Controle<ui::TDBText>(*this, "DBText10", "VALOR_ABERTO_DIA");
    DBText11 = &Controle<ui::TDBText>(*this, "DBText11", "CLIENTE");
    Radio_Bruto = &Controle<ui::TRadioButton>(*this, "Radio_Bruto");
    Radio_Bruto->SetCaption("&Bruto");
    Radio_Liquido = &Controle<ui::TRadioButton>(*this, "Radio_Liquido");
    Radio_Liquido->SetCaption("&Líquido");
    // Checked before the click handlers are attached, because Verifica_Opcao uses DBEdit1 and
    // DBEdit6, which are still null at this point.
    Radio_Bruto->SetChecked(true);
    for (ui::TRadioButton* r : {Radio_Bruto, Radio_Liquido}) r->OnClick = [this](ui::TObject*) { Verifica_Opcao(); };
    DBEdit1 = &Controle<ui::TDBEdit>(*this, "DBEdit1", "VALOR_BRUTO");
    DBEdit6 = &Controle<ui::TDBEdit>(*this, "DBEdit6", "VALOR_LIQUIDO");
    DBEdit7 = &Controle<ui::TDBEdit>(*this, "DBEdit7", "ACRESCIMO1");
    DBEdit11 = &Controle<ui::TDBEdit>(*this, "DBEdit11", "CONTA_CA1");
    b_ca1 = &Controle<ui::TSpeedButton>(*this, "b_ca1");
    DBText6 = &Controle<ui::TDBText>(*this, "DBText6", "DESCRICAO_CONTA_CA1");
    DBEdit8 = &Controle<ui::TDBEdit>(*this, "DBEdit8", "ACRESCIMO2");
    DBEdit12 = &Controle<ui::TDBEdit>(*this, "DBEdit12", "CONTA_CA2");
    b_ca2 = &Controle<ui::TSpeedButton>(*this, "b_ca2");
    DBText7 = &Controle<ui::TDBText>(*this, "DBText7", "DESCRICAO_CONTA_CA2");
    DBEdit9 = &Controle<ui::TDBEdit>(*this, "DBEdit9", "DESCONTO1");
    DBEdit13 = &Controle<ui::TDBEdit>(*this, "DBEdit13", "CONTA_CD1");
    b_cd1 = &Controle<ui::TSpeedButton>(*this, "b_cd1");
    DBText8 = &Controle<ui::TDBText>(*this, "DBText8", "DESCRICAO_CONTA_CD1");
    DBEdit10 = &Controle<ui::TDBEdit>(*this, "DBEdit10", "DESCONTO2");
    DBEdit14 = &Controle<ui::TDBEdit>(*this, "DBEdit14", "CONTA_CD2");
    b_cd2 = &Controle<ui::TSpeedButton>(*this, "b_cd2");
    DBText9 = &Controle<ui::TDBText>(*this, "DBText9", "DESCRICAO_CONTA_CD2");
    Label1 = &Controle<ui::TLabel>(*this, "Label1");
    Label2 = &Controle<ui::TLabel>(*this, "Label2");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DBEdit1, DBEdit6, DBEdit7, DBEdit11, DBEdit8,
                                                                      DBEdit12, DBEdit9, DBEdit13, DBEdit10, DBEdit14})
        c->SetTabStop(true);
    for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10})
        e->OnExit = [this](ui::TObject*) { Atualiza_Valor(); };
    ui::TSpeedButton* botoes[] = {b_ca1, b_ca2, b_cd1, b_cd2};
    for (int i = 0; i < 4; ++i) {
        ui::TSpeedButton* b = botoes[i];
        b->OnClick = [this, i](ui::TObject*) { ContaClick(i); };
        ContaEdit(i)->OnExit = [this, i](ui::TObject*) { ContaExit(i); };
        ContaEdit(i)->OnKeyDown = [b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            // The key works through the slot's search button, so it does nothing when FormShow has
            // disabled that button for lack of permission.
            if (k == 114 && b->Enabled()) b->Click();
        };
    }
}

// This body runs before the base destructor, so the controls let go of the data source while they
// still exist.
TPainelIdentificacao::~TPainelIdentificacao() { Liga(nullptr); }

void TPainelIdentificacao::Liga(db::TDataSource* Fonte) {
    // Goes through the form's components instead of a fixed list, so bound controls added by a
    // derived dialog are linked too; the cast skips labels and buttons.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) b->SetDataSource(Fonte);
}

ui::TDBEdit* TPainelIdentificacao::ContaEdit(int Indice) const {
    ui::TDBEdit* e[] = {DBEdit11, DBEdit12, DBEdit13, DBEdit14};
    return e[Indice];
}

void TPainelIdentificacao::LiberaValores(bool Libera) {
    for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10}) {
        // Read-only is separate from Enabled, which Verifica_Opcao and FormShow control, so an
        // edit accepts typing only when both allow it.
        e->SetReadOnly(!Libera);
        e->SetColor(Libera ? ui::clWindow : ui::clBtnFace);
    }
}

void TPainelIdentificacao::Sugestao() {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    const double aberto = MainTable->FieldByName("VALOR_ABERTO").AsFloat();
    // With nothing open there is no difference to suggest, so texts left from an earlier line are
    // wiped.
    if (aberto <= 0) {
        Label1->SetCaption("");
        Label2->SetCaption("");
        return;
    }
    const painel_valores::TSugestao s =
        painel_valores::Sugestao(aberto, MainTable->FieldByName("VALOR_LIQUIDO").AsFloat());
    Label1->SetCaption(s.Rotulo);
    Label2->SetCaption(s.Valor);
}

void TPainelIdentificacao::Verifica_Opcao() {
    const bool bruto = Radio_Bruto->Checked();
    DBEdit1->SetEnabled(bruto);
    DBEdit6->SetEnabled(!bruto);
    // On a modification the colours and the suggestion stay as they were; only the enabling and
    // the visibility of the labels follow the radio buttons.
    if (Tag() == 0) {
        DBEdit1->SetColor(bruto ? ui::clWindow : ui::clMenu);
        DBEdit6->SetColor(bruto ? ui::clMenu : ui::clWindow);
        Sugestao();
    }
    Label1->SetVisible(!bruto);
    Label2->SetVisible(!bruto);
}

void TPainelIdentificacao::Atualiza_Valor() {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
    db::TDataSet& d = *MainTable;
    const bool editando = d.State() == db::dsEdit || d.State() == db::dsInsert;
    // With recalculaSoEditando_ false this also runs on a line that is only being browsed, and
    // AtualizaValor then puts it in edit. The account pass below runs in either case.
    if (editando || !recalculaSoEditando_) painel_valores::AtualizaValor(d, Radio_Liquido->Checked());
    const double padroes[] = {v_conta_acrescimo1, v_conta_acrescimo2, v_conta_desconto1, v_conta_desconto2};
    for (int i = 0; i < 4; ++i) {
        switch (painel_valores::AcaoConta(d.FieldByName(kContas[i].valor).Value(),
                                          d.FieldByName(kContas[i].coluna).Value())) {
            case painel_valores::TAcaoConta::Mantem:
                break;
            case painel_valores::TAcaoConta::Padrao:
                forms::PoeEmEdicao(d);
                d.FieldByName(kContas[i].coluna).SetAsFloat(padroes[i]);
                // The number was set by code, so the edit's exit event will not fetch the
                // description; it is looked up here.
                ContaExit(i);
                break;
            case painel_valores::TAcaoConta::Limpa:
                // An account that is already null is left alone, so an unused slot does not by
                // itself put the line in edit.
                if (d.FieldByName(kContas[i].coluna).IsNull()) break;
                forms::PoeEmEdicao(d);
                d.FieldByName(kContas[i].coluna).Clear();
                d.FieldByName(kContas[i].descricao).Clear();
                break;
        }
    }
}

void TPainelIdentificacao::ContaClick(int Indice) {
    ui::TDBEdit& caixa = *ContaEdit(Indice);
    if (caixa.CanFocus()) caixa.SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText("SELECT /*" + prg_ +
                           "*/ Descricao \"Descrição\", Conta \"Conta Contábil\" FROM KORVA_FIS.CONTA_CONTABIL\n"
                           " WHERE Descricao LIKE :wordsearch\n"
                           "   AND korva_fis.pkg_conta_contabil.possui_filhos(codigo_conta_contabil) = 0\n   AND " +
                           GrupoEmpresa(EmpresaCredito()) + " AND ativa = 1");
    // Column 2 of the select list is Conta, the number stored in the line; reordering the columns
    // would store the description instead.
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    // Null means the search was cancelled, and the line keeps the account it had.
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName(kContas[Indice].coluna).SetValue(v);
    ContaExit(Indice);
}

void TPainelIdentificacao::ContaExit(int Indice) {
    if (!MainTable || !MainTable->Active()) return;
    db::TDataSet& d = *MainTable;
    const std::string numero = rtl::Trim(d.FieldByName(kContas[Indice].coluna).AsString());
    // A blank number gives a null description without a query. Otherwise the lookup is limited to
    // the same company group as the search, so a typed number is matched against the same
    // companies.
    const rtl::Variant descricao =
        numero.empty() ? rtl::Variant::Null()
                       : BuscaValorCampo("KORVA_FIS.CONTA_CONTABIL", "Descricao", "Conta",
                                         GrupoEmpresa(EmpresaCredito()), rtl::Variant(numero));
    forms::PoeEmEdicao(d);
    d.FieldByName(kContas[Indice].descricao).SetValue(descricao);
}

void TPainelIdentificacao::FormShow(ui::TObject* Sender) {
    InstalaCommit();
    Verifica_Opcao();
    DBEdit6->SetEnabled(true);
    FirstTabField = Radio_Bruto->Checked() ? DBEdit1 : DBEdit6;
    // the line's amounts read as the grids show them
    if (MainTable)
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ABERTO_DIA", "VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1",
                              "ACRESCIMO2", "DESCONTO1", "DESCONTO2"})
            if (db::TField* f = MainTable->FindField(c); f && f->DisplayFormat().empty())
                f->SetDisplayFormat("##,###,##0.00");
    TF_DetailGrid2::FormShow(Sender);
    B_Novo->SetEnabled(false);
    // Applied after the base FormShow so that these states are the last written. It also undoes,
    // for a new line under gross, the enabling of DBEdit6 done above; on a modification DBEdit6
    // stays enabled.
    if (Tag() == 0) {
        const bool bruto = Radio_Bruto->Checked();
        DBEdit6->SetEnabled(!bruto);
        DBEdit6->SetColor(bruto ? ui::clBtnFace : ui::clWindow);
        DBEdit1->SetEnabled(bruto);
        DBEdit1->SetColor(bruto ? ui::clWindow : ui::clBtnFace);
    }
    const painel_valores::TParametrosPainel p = painel_valores::LeParametrosPainel(EmpresaCredito());
    // Indexes 0 to 3 ask about the account and 4 to 7 about the amount of the same slot: ligado(5)
    // reads permiteValor[1], the amount of addition 2.
    const auto ligado = [&](int i) { return i < 4 ? p.permiteConta[i] : p.permiteValor[i - 4]; };
    v_conta_acrescimo1 = p.contaPadrao[0];
    v_conta_acrescimo2 = p.contaPadrao[1];
    v_conta_desconto1 = p.contaPadrao[2];
    v_conta_desconto2 = p.contaPadrao[3];
    ui::TSpeedButton* botoes[] = {b_ca1, b_ca2, b_cd1, b_cd2};
    ui::TDBEdit* valores[] = {DBEdit7, DBEdit8, DBEdit9, DBEdit10};
    for (int i = 0; i < 4; ++i) {
        // a permitted control keeps its state while a line is modified
        for (auto [controle, permitido] : {std::pair<ui::TWinControl*, bool>{ContaEdit(i), ligado(i)},
                                           std::pair<ui::TWinControl*, bool>{valores[i], ligado(4 + i)}}) {
            // A missing permission disables the control in both modes, while a granted one enables
            // it only for a new line.
            if (!permitido) {
                controle->SetEnabled(false);
                controle->SetColor(ui::clBtnFace);
            } else if (Tag() == 0) {
                controle->SetEnabled(true);
                controle->SetColor(ui::clWindow);
            }
        }
        // The search button follows the account permission whatever the mode, so accounts can
        // still be searched on a modification.
        botoes[i]->SetEnabled(ligado(i));
    }
}

// Empty slots count as 0, so additions of 5.00 and nothing give 5.00. The line is not put in edit
// here; the caller must have done it.
void SomaEncargos(db::TDataSet& d) {
    d.FieldByName("ACRESCIMOS").SetAsFloat(d.FieldByName("ACRESCIMO1").AsFloat() + d.FieldByName("ACRESCIMO2").AsFloat());
    d.FieldByName("DESCONTOS").SetAsFloat(d.FieldByName("DESCONTO1").AsFloat() + d.FieldByName("DESCONTO2").AsFloat());
}
