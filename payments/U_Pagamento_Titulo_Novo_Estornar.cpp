/*
 * Reverses the payment of the title selected on the payment screen. The constructor copies that
 * title's data into labels, and the user gives a date, a bank history and a species, each code
 * being checked when its field is left or a look-up returns a value. B_OKClick repeats those
 * checks, applies the stricter rules for the history, asks for confirmation and calls
 * ESTORNAR_PAGAMENTO inside a transaction. A failed check shows a message and leaves through
 * rtl::Abort, which also stops the method that called it. The movement and title keys are read
 * from the payment screen's open queries at the moment of OK, not from the labels.
 */
#include "payments/U_Pagamento_Titulo_Novo_Estornar.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

// The flags pass through NVL, so a flag never filled in reads as 0. The join to the species is an
// inner one: a history whose species does not exist yields no row and is treated as not
// registered.
const char* const kHistorico =
    "SELECT /*PRG# 8076*/ H.DESCRICAO, H.CODIGO_ESPECIE_MOVIMENTO, E.TIPO, NVL(H.PERMITE_ALTERAR_ESPECIE, 0) "
    "PERMITE_ALTERAR_ESPECIE,\n"
    "       NVL(H.GERAR_MOVIMENTO_BANCARIO, 0) GERAR_MOVIMENTO_BANCARIO, NVL(H.TRANSFERENCIA, 0) TRANSFERENCIA,\n"
    "       NVL(H.TRANSFERENCIA_AUTOMATICA, 0) TRANSFERENCIA_AUTOMATICA,\n"
    "       NVL(H.GERA_MOVIMENTO_CONTRAPARTIDA, 0) GERA_MOVIMENTO_CONTRAPARTIDA,\n"
    "       NVL(H.GERA_CREDITO_INDEFINIDO, 0) GERA_CREDITO_INDEFINIDO\n"
    "  FROM KORVA_FIN.HISTORICO_BANCARIO H\n"
    "  JOIN KORVA_FIN.ESPECIE_MOVIMENTO E ON E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
    " WHERE H.CODIGO_HISTORICO_BANCARIO = :codigo_historico_bancario";

// Returns the query already open and owned by the caller. An unknown code gives an empty result,
// not an error, so each caller has to test IsEmpty before reading a field.
std::unique_ptr<db::TQuery> Historico(double codigo) {
    auto q = pagamento::Consulta("Q_Historico", kHistorico);
    q->ParamByName("codigo_historico_bancario").SetAsFloat(codigo);
    q->Open();
    return q;
}

}  // namespace

TF_Pagamento_Titulo_Novo_Estornar::TF_Pagamento_Titulo_Novo_Estornar() {
    SetCaption("Estornar Pagamento");
    // Passing nullptr as the text leaves the caption alone, for labels that are filled later.
    auto rotulo = [this](const char* nome, const char* texto) {
        ui::TLabel& l = ui::CreateControl<ui::TLabel>(*this, nome, this);
        if (texto) l.SetCaption(texto);
        return &l;
    };
    rotulo("Label1", "Número Título");
    lbNumeroTitulo = rotulo("lbNumeroTitulo", nullptr);
    rotulo("Label2", "Chave");
    lbChave = rotulo("lbChave", nullptr);
    rotulo("Label3", "Valor Líquido");
    lbValorLiquido = rotulo("lbValorLiquido", nullptr);
    // Without a payment screen, or without a current title, the three labels simply stay blank.
    // The pointer is tested before the query, and the query before its fields.
    if (TF_Pagamento_Titulo_Novo* t = F_Pagamento_Titulo_Novo; t && t->Q_Titulo->Active() && !t->Q_Titulo->IsEmpty()) {
        db::TQuery& d = *t->Q_Titulo;
        lbNumeroTitulo->SetCaption(d.FieldByName("NUMERO_TITULO").AsString());
        lbChave->SetCaption(d.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsString());
        lbValorLiquido->SetCaption(rtl::FormatFloat(",0.00", d.FieldByName("VALOR_LIQUIDO").AsFloat()));
    }
    rotulo("Label4", "Data");
    cxDateEdit1 = &ui::CreateControl<ui::TDateEdit>(*this, "cxDateEdit1", this);
    cxDateEdit1->SetDate(rtl::Date());
    cxDateEdit1->SetTabStop(true);
    rotulo("Label5", "Histórico");
    NumEdit1 = &ui::CreateControl<ui::TNumEdit>(*this, "NumEdit1", this);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetTabStop(true);
    NumEdit1->OnExit = [this](ui::TObject*) { NumEdit1Exit(); };
    b_historico = &ui::CreateControl<ui::TSpeedButton>(*this, "b_historico", this);
    b_historico->OnClick = [this](ui::TObject*) { b_historicoClick(); };
    NumEdit1->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114 && b_historico->Enabled()) b_historico->Click();
    };
    lbhistorico = rotulo("lbhistorico", nullptr);
    rotulo("Label6", "Espécie");
    EdtEspecie = &ui::CreateControl<ui::TEdit>(*this, "EdtEspecie", this);
    EdtEspecie->SetCharCase(ui::TEditCharCase::ecUpperCase);
    EdtEspecie->SetTabStop(true);
    EdtEspecie->OnExit = [this](ui::TObject*) { EdtEspecieExit(); };
    B_Especie = &ui::CreateControl<ui::TSpeedButton>(*this, "B_Especie", this);
    B_Especie->OnClick = [this](ui::TObject*) { B_EspecieClick(); };
}

// Looks up the typed history and takes its description and species into the form. Zero counts as
// not filled in and passes, so the user can leave the empty field; B_OKClick deals with that case.
void TF_Pagamento_Titulo_Novo_Estornar::NumEdit1Exit() {
    if (NumEdit1->Value() == 0) return;
    auto h = Historico(NumEdit1->Value());
    if (h->IsEmpty()) {
        ui::MessageDlg("Histórico não cadastrado !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (NumEdit1->CanFocus()) NumEdit1->SetFocus();
        // Ends the method by exception after the focus has gone back to the field, so
        // b_historicoClick and B_OKClick do not continue with an unknown history.
        rtl::Abort();
    }
    lbhistorico->SetCaption(h->FieldByName("DESCRICAO").AsString());
    EdtEspecie->SetText(h->FieldByName("CODIGO_ESPECIE_MOVIMENTO").AsString());
    // Only the value 1 opens the species to editing. The field, its colour and its look-up button
    // change together, so a locked species cannot be replaced through the look-up either.
    const bool altera = h->FieldByName("PERMITE_ALTERAR_ESPECIE").AsInteger() == 1;
    EdtEspecie->SetEnabled(altera);
    EdtEspecie->SetColor(altera ? ui::clWindow : ui::clBtnFace);
    B_Especie->SetEnabled(altera);
}

void TF_Pagamento_Titulo_Novo_Estornar::b_historicoClick() {
    if (NumEdit1->CanFocus()) NumEdit1->SetFocus();
    // Offers only histories that B_OKClick will accept: credit or "M" species, with all five flags
    // at zero. A code can also be typed without this list, which is why the same rules are tested
    // again on OK; a change to one place belongs in the other too.
    const rtl::Variant v = F_PesquisaGlobal2->Open(
        "SELECT /*PRG# 8076*/ H.DESCRICAO \"Descrição\", H.CODIGO_HISTORICO_BANCARIO \"Código\", "
        "H.CODIGO_ESPECIE_MOVIMENTO \"Espécie\" FROM KORVA_FIN.HISTORICO_BANCARIO H "
        "JOIN KORVA_FIN.ESPECIE_MOVIMENTO E ON E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO "
        "WHERE E.TIPO IN ('C', 'M') AND NVL(H.GERAR_MOVIMENTO_BANCARIO, 0) = 0 AND NVL(H.TRANSFERENCIA, 0) = 0 "
        "AND NVL(H.TRANSFERENCIA_AUTOMATICA, 0) = 0 AND NVL(H.GERA_MOVIMENTO_CONTRAPARTIDA, 0) = 0 "
        "AND NVL(H.GERA_CREDITO_INDEFINIDO, 0) = 0",
        2, 1, 1, pgWordSearch);
    // Nothing chosen leaves the form as it was.
    if (v.IsNullOrEmpty()) return;
    NumEdit1->SetValue(v.AsFloat());
    // The value was set by code while the focus is in the field, so the exit check is called
    // directly to fill in the description and species.
    NumEdit1Exit();
}

void TF_Pagamento_Titulo_Novo_Estornar::B_EspecieClick() {
    if (EdtEspecie->CanFocus()) EdtEspecie->SetFocus();
    // Restricted to the same two types that EdtEspecieExit accepts.
    const rtl::Variant v = F_PesquisaGlobal2->Open(
        "SELECT /*PRG# 8076*/ codigo_Especie_movimento \"Espécie\", tipo \"Tipo\"  FROM korva_fin.especie_movimento  "
        "WHERE tipo in ('C','M') ",
        1, 1, 1, pgWordSearch);
    if (v.IsNullOrEmpty()) return;
    EdtEspecie->SetText(v.AsString());
    EdtEspecieExit();
}

// Accepts an empty field; otherwise the species must exist and be of type C or M. Both refusals go
// through recusa, which does not return, so TIPO is read only when there is a row.
void TF_Pagamento_Titulo_Novo_Estornar::EdtEspecieExit() {
    const std::string codigo = rtl::Trim(EdtEspecie->Text());
    if (codigo.empty()) return;
    double numero = 0;
    auto q = pagamento::Consulta("Q_Especie", "SELECT TIPO FROM KORVA_FIN.ESPECIE_MOVIMENTO "
                                              "WHERE CODIGO_ESPECIE_MOVIMENTO = :codigo");
    // Text that is not a number is looked up as -1, so "12X" ends in the same "não cadastrada"
    // message as an unknown code and not in a conversion error.
    q->ParamByName("codigo").SetAsFloat(rtl::TryStrToFloat(codigo, numero) ? numero : -1);
    q->Open();
    auto recusa = [this](const std::string& texto) {
        ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK);
        if (EdtEspecie->CanFocus()) EdtEspecie->SetFocus();
        rtl::Abort();
    };
    if (q->IsEmpty()) recusa("Espécie " + codigo + " não cadastrada!");
    const std::string tipo = rtl::Trim(q->FieldByName("TIPO").AsString());
    if (tipo != "C" && tipo != "M") recusa("Espécie " + codigo + " não é do tipo \"Crédito\" ou \"Demonstrativo\"!");
}

void TF_Pagamento_Titulo_Novo_Estornar::B_OKClick(ui::TObject*) {
    NumEdit1Exit();
    EdtEspecieExit();
    auto h = Historico(NumEdit1->Value());
    auto erro = [](const std::string& texto) {
        ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    };
    // A history left at 0 got past NumEdit1Exit and is stopped here, since the look-up finds no
    // row for it.
    if (h->IsEmpty()) erro("Histórico não cadastrado! Por favor Verifique.");
    // This is the type of the history's own species, read from the table; the species in the
    // form's field was checked separately by EdtEspecieExit.
    const std::string tipo = rtl::Trim(h->FieldByName("TIPO").AsString());
    if (tipo != "C" && tipo != "M")
        erro("O Histórico só pode ser do tipo Crédito ou Demostrativo! Por favor Verifique.");
    const std::pair<const char*, const char*> flags[] = {
        {"GERAR_MOVIMENTO_BANCARIO",
         "O Histórico não pode estar marcado que \"Gerar Movimento Bancário Correspondente\"! Por favor Verifique."},
        {"TRANSFERENCIA", "O Histórico não pode ter parametrização de \"Transferência Manual\"! Por favor Verifique."},
        {"TRANSFERENCIA_AUTOMATICA",
         "O Histórico não pode ter parametrização de \"Transferência Automática\"! Por favor Verifique."},
        {"GERA_MOVIMENTO_CONTRAPARTIDA", "O Histórico não pode estar marcado que \"Gera Contra-Partida\"! Por favor Verifique."},
        {"GERA_CREDITO_INDEFINIDO", "O Histórico não pode estar marcado que \"Gera Crédito Indefinido\"! Por favor Verifique."}};
    // The first flag that is set stops the reversal with its own message, so the user sees one
    // reason at a time, in the order of the list.
    for (auto [coluna, texto] : flags)
        if (h->FieldByName(coluna).AsInteger() == 1) erro(texto);

    // From here the payment screen must exist, with Q_Cheque on the payment and Q_Titulo on the
    // title to be reversed. Unlike the constructor, this code does not test for it.
    TF_Pagamento_Titulo_Novo& tela = *F_Pagamento_Titulo_Novo;
    db::TQuery& c = *tela.Q_Cheque;
    db::TQuery& d = *tela.Q_Titulo;
    const double movimento = pagamento::Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO"));
    auto m = pagamento::Consulta("Q_MovimentoEstorno", "SELECT ESPECIE FROM KORVA_FIN.MOVIMENTO_BANCARIO "
                                                       "WHERE SEQUENCIAL_MOVIMENTO = :movimento");
    m->ParamByName("movimento").SetAsFloat(movimento);
    m->Open();
    // Decides only the wording of the question: "CHE" warns that the other titles paid by the same
    // cheque are reversed too. A movement that is not found gets the single-title question.
    const bool cheque = !m->IsEmpty() && rtl::Trim(m->FieldByName("ESPECIE").AsString()) == "CHE";
    const std::string pergunta = cheque ? "Este pagamento esta vinculado a um cheque e assim todos Títulos ligados ao "
                                          "mesmo serão estornados. Deseja estornar os pagamentos?"
                                        : "Deseja estornar o pagamento do título ?";
    if (ui::MessageDlg(pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        // the right is checked where the reversal runs, not only by the button
        if (tela.permite_cancelar != 1) erro("ATENÇÃO: Usuário sem permissão para cancelar ou estornar pagamentos!");
        db::TDatabase& banco = *c.Database();
        // A transaction that is already open is joined and not nested, so the Commit or Rollback
        // below also ends whatever was pending in it.
        if (!banco.InTransaction()) banco.StartTransaction();
        try {
            auto e = pagamento::Consulta(
                "Q_Estornar",
                "BEGIN KORVA_FIN.PKG_TITULO_PAGAR.ESTORNAR_PAGAMENTO(:sequencial_movimento, :sequencial_titulo_pagar, "
                ":data, :codigo_historico, :valor, :id_pagamento_titulo, :codigo_especie_movimento); END;");
            e->ParamByName("sequencial_movimento").SetAsFloat(movimento);
            e->ParamByName("sequencial_titulo_pagar").SetAsFloat(pagamento::Num(d.FieldByName("SEQUENCIAL_TITULO_PAGAR")));
            // The time of day is cut off, so the procedure receives a plain date.
            e->ParamByName("data").SetAsDate(rtl::DateOf(cxDateEdit1->Date()));
            e->ParamByName("codigo_historico").SetAsFloat(NumEdit1->Value());
            e->ParamByName("valor").SetAsFloat(pagamento::Num(d.FieldByName("VALOR_LIQUIDO")));
            e->ParamByName("id_pagamento_titulo").SetAsFloat(pagamento::Num(d.FieldByName("ID_PAGAMENTO_TITULO")));
            e->ParamByName("codigo_especie_movimento").SetAsString(rtl::Trim(EdtEspecie->Text()));
            e->ExecSQL();
            banco.Commit();
        } catch (...) {
            // a failed reversal leaves nothing half done
            if (banco.InTransaction()) banco.Rollback();
            // Passing the exception on skips the mrOk below, so a failed reversal does not close
            // the form as if it were done.
            throw;
        }
    }
    SetModalResult(ui::mrOk);
}

void TF_Pagamento_Titulo_Novo_Estornar::B_CancelaClick(ui::TObject*) { SetModalResult(ui::mrCancel); }
