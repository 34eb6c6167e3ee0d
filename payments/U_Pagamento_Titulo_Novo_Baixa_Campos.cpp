// The payment dialog's movement fields: the bank account (and the lines
// recomputed in its currency), history, species, document, pre-dated cheque,
// receipt number, fractional cheque settlement, own-cheque value and the
// exchange rate. A failed check shows its message, focuses the field and
// ends the action.
#include "common/forms/C_PesquisaGlobal.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using pagamento::Inteiro;
using pagamento::Num;

// dbNumeroContaExit also compares a label's text with zero in this format, so that label has to be
// written with the same pattern.
const char* const kFormato = "#,###,###,##0.00";

// Text made only of spaces counts as empty, just like NULL.
bool Vazio(const db::TField& f) { return f.IsNull() || rtl::Trim(f.AsString()).empty(); }

// Never returns: Abort raises the silent exception that unwinds the running event, so callers put
// no return after it. CanFocus is asked first because focusing a hidden or disabled control raises
// an error of its own, which would replace the abort.
[[noreturn]] void Recusa(const std::string& texto, ui::TWinControl& foco) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    if (foco.CanFocus()) foco.SetFocus();
    rtl::Abort();
}

// The accounts the dialog may use: active, allowed for the settlement type,
// of the company (or one of its branches) when the company follows the account.
std::string TextoContas(const std::string& condicao, bool porEmpresa) {
    // The text ends without ORDER BY so that one caller can append its own and another can wrap it
    // as a subquery. It needs :tipo_baixa in every case and :empresa only with porEmpresa, and
    // callers must bind exactly those.
    std::string sql =
        "SELECT /*PRG# 3740*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, NVL(C.NOME, C.DESCRICAO) NOME_CONTA,\n"
        "       B.CODIGO_BANCO, B.NOME NOME_BANCO, NVL(A.CODIGO_AGENCIA, C.AGENCIA) CODIGO_AGENCIA,\n"
        "       A.NOME NOME_AGENCIA, C.CODIGO_INDICE, C.ATIVA\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = NVL(A.CODIGO_BANCO, C.CODIGO_BANCO)\n"
        " WHERE " + condicao + "\n"
        "   AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(:tipo_baixa, C.SEQUENCIAL_CONTA_CORRENTE) = 1\n";
    // The subquery finds the companies that have :empresa as a branch. If 11 is a branch of 10,
    // choosing 11 accepts accounts of both 11 and 10.
    if (porEmpresa)
        sql += "   AND (C.CODIGO_EMPRESA = :empresa OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F "
               "WHERE F.CODIGO_EMPRESA_FILIAL = :empresa))\n";
    return sql;
}

}  // namespace

void TF_Pagamento_Titulo_Novo_Baixa::RecusaConta(const std::string& texto) {
    // Must come before the refusal, which does not return. OK is set again near the end of
    // dbNumeroContaExit, once an account passes all checks.
    B_OK->SetEnabled(false);
    Recusa(texto, *dbNumeroConta);
}

// ------------------------------------------------------------- account

void TF_Pagamento_Titulo_Novo_Baixa::dbNumeroContaExit(ui::TObject* Sender) {
    // Every check on the account runs before its data is written to the transaction, so a refused
    // currency or inactive account leaves the stored account as it was. The lines are recomputed
    // last, from the accepted account's currency. new_value is set at the very end, so it holds
    // the last number that got through.
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& tr = Transacao();
    db::TQuery& l = Linhas();
    const std::string numero = rtl::Trim(tr.FieldByName("NUMERO_CONTA").AsString());
    // 1.
    if (numero.empty()) {
        if (tr.State() != db::dsEdit) tr.Edit();
        tr.FieldByName("NOME_CONTA_CORRENTE").Clear();
        for (ui::TLabel* r : {Label16, Label17, Label22, Label11}) r->SetCaption("");
        // With this emptied, the next number typed differs from it and is looked up without a
        // remembered account id.
        new_value.clear();
        return;
    }
    // 2. a number typed again forgets the account picked in the search
    if (numero != new_value) v_sequencialConta = rtl::Variant::Null();
    // 3.
    const bool porEmpresa =
        Inteiro(ValorConfiguracao("utiliza_empresa_local")) == 1 || t.V_UtilizaEmpresaLocalConformeContaCorrente == 1;
    // The company chosen on the screen counts only when the setting is 1 and a company is chosen;
    // in the other cases the local one is used.
    const int empresa = t.V_UtilizaEmpresaLocalConformeContaCorrente == 1 && t.EmpresaEscolhida() != 0
                            ? t.EmpresaEscolhida()
                            : t.LocalEscolhido();
    db::TQuery c("Q_Conta");
    c.SetDatabaseName("Data_Base");
    // Without a remembered id, several accounts may match the number. Only the first row is read,
    // so the ordering makes it the one with the lowest id.
    c.SQL().SetText(TextoContas(std::string("C.NUMERO_CONTA = :numero") +
                                    (v_sequencialConta.IsNull() ? "" : " AND C.SEQUENCIAL_CONTA_CORRENTE = :sequencial"),
                                porEmpresa) +
                    " ORDER BY C.SEQUENCIAL_CONTA_CORRENTE");
    c.ParamByName("numero").SetAsString(numero);
    // Bound under the same condition that put :sequencial in the text; the two tests must change
    // together, as must those for :empresa below.
    if (!v_sequencialConta.IsNull()) c.ParamByName("sequencial").SetValue(v_sequencialConta);
    c.ParamByName("tipo_baixa").SetAsString(rtl::Trim(t.Edit2->Text()));
    if (porEmpresa) c.ParamByName("empresa").SetAsInteger(empresa);
    c.Open();
    // 4.
    if (c.IsEmpty()) {
        // A null Sender means that there is no control behind the call: an unknown account then
        // leaves everything as it was, without a message. An inactive account or refused currency
        // below still aborts.
        if (!Sender) return;
        if (tr.State() != db::dsEdit) tr.Edit();
        tr.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
        RecusaConta("Número de Conta Corrente Inválido !");
    }
    // 5.
    if (rtl::Trim(c.FieldByName("ATIVA").AsString()) == "N") RecusaConta("Esta conta não está ativa !");
    // 6. the account's currency against the title's
    const int N = l.IsEmpty() ? t.moeda_nacional : l.FieldByName("MOEDA_NACIONAL").AsInteger();
    const rtl::Variant e1 = l.IsEmpty() ? ValorConfiguracao("MOEDA_ESTRANGEIRA1") : l.FieldByName("MOEDA_ESTRANGEIRA1").Value();
    const rtl::Variant e2 = ValorConfiguracao("MOEDA_ESTRANGEIRA2");
    const int E1 = Inteiro(e1), E2 = Inteiro(e2);
    const int I = Inteiro(ValorConfiguracao("CONTA_MOEDA_INTERNACIONAL"));
    // With no lines the title's currency is taken as the national one, so the rules that need T !=
    // N cannot apply and only an account in N or E1 passes.
    const int T = l.IsEmpty() ? N : l.FieldByName("CODIGO_INDICE").AsInteger();
    // an account without a currency pays in the national one
    const int A = c.FieldByName("CODIGO_INDICE").IsNull() ? N : c.FieldByName("CODIGO_INDICE").AsInteger();
    const bool semEstrangeiras = e1.IsNullOrEmpty() && e2.IsNullOrEmpty();
    // Example with N = 1, E1 = 2, E2 = 3 and I = 0: a title in 1 may be paid from an account in 1
    // or 2, but one in 5 is refused. A title in 5, outside the three, may be paid from an account
    // in any currency.
    const bool admitida = A == N || A == E1 || (I == 1 && T != N) || (semEstrangeiras && T != N) ||
                          (!semEstrangeiras && T != N && T != E1 && T != E2);
    if (!admitida) RecusaConta("A moeda cadastrada nesta conta não pode ser utilizada para pagamento !");
    // 7.
    if (tr.State() != db::dsEdit) tr.Edit();
    tr.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(c.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
    tr.FieldByName("NOME_CONTA_CORRENTE").SetValue(c.FieldByName("NOME_CONTA").Value());
    Label16->SetCaption(c.FieldByName("CODIGO_BANCO").AsString());
    Label17->SetCaption(c.FieldByName("CODIGO_AGENCIA").AsString());
    Label22->SetCaption(c.FieldByName("NOME_BANCO").AsString());
    Label11->SetCaption(c.FieldByName("NOME_AGENCIA").AsString());
    // 8. the cheque species by default
    if (Vazio(tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO")) && Vazio(tr.FieldByName("CODIGO_HISTORICO_BANCARIO"))) {
        // MIN gives a single code even if several species carry this abbreviation. If there is
        // none, the species stays blank.
        const rtl::Variant cheque = BuscaValorCampo("KORVA_FIN.ESPECIE_MOVIMENTO", "MIN(CODIGO_ESPECIE_MOVIMENTO)",
                                                    "UPPER(SIGLA)", "", rtl::Variant("CHE"));
        if (!cheque.IsNull()) tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetValue(cheque);
        // Setting the field does not arrange the cheque panels, so the species' own exit code is
        // run here. With a history filled in, dbHistBancExit is run instead and reaches the same
        // code itself.
        dbEspMovExit(Sender);
    } else if (!Vazio(tr.FieldByName("CODIGO_HISTORICO_BANCARIO"))) {
        dbHistBancExit(Sender);
    }
    // 9. - 11.
    v_codigo_indice = A;
    // True for a title in a currency that is neither the national one nor one of the two foreign
    // ones configured.
    const bool outrasMoedas = T != N && T != E1 && T != E2;
    // Compares with the currency of the previously accepted account, so indice_conta_default may
    // be replaced only after this block. Going from an account in 1 to one in 2 recomputes, and
    // going back does too. Another account in the same currency does not, unless it is national
    // and the title is in some other currency.
    const bool recalcula = A != t.indice_conta_default || (A == t.moeda_nacional && outrasMoedas);
    if (recalcula) {
        db::TQuery& aberto = *t.Q_Titulo_Aberto;
        // The roles turn round with the configuration. With a foreign currency set up, a national
        // account takes rate 1 and others get a looked-up rate. With none set up, N = 1 and a
        // title in 5, the national account needs the rate, while an account in 5 takes rate 1 with
        // the field hidden.
        if (E1 > 0 || E2 > 0) {
            if (A == t.moeda_nacional) {
                tr.FieldByName("TC_VALOR").SetAsFloat(1);
                dbTcValor->SetVisible(false);
                Label18->SetVisible(false);
            } else {
                AplicaRegraCambio(A, aberto);
            }
        } else if (A == N) {
            if (outrasMoedas) AplicaRegraCambio(A, aberto);
        } else {
            tr.FieldByName("TC_VALOR").SetAsFloat(1);
            dbTcValor->SetVisible(false);
            Label18->SetVisible(false);
        }
        RecalculaLinhas(A, true);
        // A new parameter value takes effect only when the query is opened again.
        t.Q_DescIndice->Close();
        t.Q_DescIndice->ParamByName("codigo_indice").SetAsInteger(A);
        t.Q_DescIndice->Open();
    }
    // 12.
    t.indice_conta_default = A;
    // For type "CD" OK is allowed only while the net value shows zero. The test reads the label,
    // so it follows RecalculaLinhas, which ends by updating the totals. Other types get OK back
    // here after an earlier refusal.
    B_OK->SetEnabled(Tipo() != "CD" || lblLiquidoValor->Caption() == rtl::FormatFloat(kFormato, 0));
    // 13.
    new_value = numero;
}

// Fills TC_VALOR from one of two sources. A positive rate from the title's exchange closing wins
// and is shown locked; otherwise the rate of moedaConta for DATA_BAIXA is proposed and may be
// edited. The caption tells the user which of the two applies.
void TF_Pagamento_Titulo_Novo_Baixa::AplicaRegraCambio(int moedaConta, db::TQuery& titulo) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& tr = Transacao();
    // A closed or empty title query counts as having no closing rate, which leads to the editable
    // one.
    const double fechamento =
        titulo.Active() && !titulo.IsEmpty() ? Num(titulo.FieldByName("VALOR_FECHAMENTO_CAMBIO")) : 0;
    if (fechamento > 0) {
        tr.FieldByName("TC_VALOR").SetAsFloat(fechamento);
        dbTcValor->SetVisible(true);
        dbTcValor->SetEnabled(false);
        Label18->SetCaption("Fechamento Câmbio(" + rtl::DateToStr(titulo.FieldByName("DATA_FECHAMENTO_CAMBIO").AsDateTime()) +
                            ")");
    } else {
        tr.FieldByName("TC_VALOR").SetAsFloat(t.ValorIndice(moedaConta, tr.FieldByName("DATA_BAIXA").AsDateTime()));
        dbTcValor->SetVisible(true);
        dbTcValor->SetEnabled(true);
        Label18->SetCaption("Valor Câmbio(" + t.DateEdit3->Text() + ")");
    }
    Label18->SetVisible(true);
}

// Works on the current line of Linhas and returns its new net value. With regraConta the factors
// come from currency conversion at the DateEdit3 date; without it TC_VALOR multiplies directly, so
// an open value of 1000 at rate 5 gives a gross value of 5000.
double TF_Pagamento_Titulo_Novo_Baixa::Recalcula(db::TQuery& titulo, int moedaConta, bool regraConta) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& l = Linhas();
    const rtl::TDateTime base = t.DateEdit3->Date();
    const double taxa = Num(Transacao().FieldByName("TC_VALOR"));
    const double fatorAberto =
        regraConta ? t.ConversaoMoedas(l.FieldByName("INDICE_VLR_ABERTO").AsInteger(), moedaConta, base) : taxa;
    // Kept apart from fatorAberto because the charges are converted from the index on the title's
    // record, while the open value uses the index on the line.
    const double fatorEncargos =
        regraConta ? t.ConversaoMoedas(titulo.FieldByName("INDICE_VLR_ABERTO").AsInteger(), moedaConta, base) : taxa;
    l.Edit();
    // Starts from F_VALOR_ABERTO, which nothing here writes, and not from VALOR_ABERTO, which is
    // overwritten below. Repeated runs therefore do not compound: 100 at rate 5 gives 500, and a
    // later rate of 6 gives 600, not 3000.
    const double bruto = Num(l.FieldByName("F_VALOR_ABERTO")) * fatorAberto;
    l.FieldByName("VALOR_BRUTO").SetAsFloat(bruto);
    l.FieldByName("VALOR_BRUTO2").SetAsFloat(bruto);
    l.FieldByName("VALOR_ABERTO").SetAsFloat(bruto);
    // the one rule of the payment screen spreads the charges
    const database::AcrescimosDescontos a = t.Encargos(titulo, fatorEncargos, bruto);
    // Receives the line itself along with the charges, so it has to run between Edit and Post.
    const double liquido = TF_Pagamento_Titulo_Novo::GravaEncargos(l, a, bruto);
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(liquido);
    if (regraConta) {
        // Only the account rule changes the payment currency; a newly typed rate leaves it as it
        // was and replaces just the quotation.
        l.FieldByName("MOEDA_PAGAMENTO").SetAsInteger(moedaConta);
        l.FieldByName("VALOR_COTACAO").SetAsFloat(t.ConversaoMoedas(l.FieldByName("CODIGO_INDICE").AsInteger(), moedaConta, base));
    } else {
        l.FieldByName("VALOR_COTACAO").SetAsFloat(taxa);
    }
    l.Post();
    return liquido;
}

// Goes through all lines, then writes, reloads and totals them. The cursor is moved on the way and
// ends on the first line, so a caller cannot count on its earlier position. moedaConta matters
// only with regraConta, since the rate rule reads TC_VALOR instead.
void TF_Pagamento_Titulo_Novo_Baixa::RecalculaLinhas(int moedaConta, bool regraConta) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& l = Linhas();
    db::TQuery titulo("Q_TituloLinha");
    titulo.SetDatabaseName("Data_Base");
    titulo.SQL().SetText(t.TextoTitulo());
    for (l.First(); !l.Eof(); l.Next()) {
        const int T = l.FieldByName("CODIGO_INDICE").AsInteger();
        const int N = l.FieldByName("MOEDA_NACIONAL").AsInteger();
        const int E1 = l.FieldByName("MOEDA_ESTRANGEIRA1").AsInteger();
        const int E2 = Inteiro(ValorConfiguracao("MOEDA_ESTRANGEIRA2"));
        // the rate rule changes only the lines in a currency the company does not keep
        if (!regraConta && (T == N || T == E1 || T == E2)) continue;
        // each line takes the charges of its own title
        t.AbreTitulo(titulo, l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
        // A line whose title is not found keeps its present values.
        if (titulo.IsEmpty()) continue;
        Recalcula(titulo, moedaConta, regraConta);
    }
    // The edits are sent to the database first and CommitUpdates then empties the cache, so that
    // the same changes are not sent twice. AtualizaMoeda runs in a second pass, after all lines
    // are written.
    l.ApplyUpdates();
    l.CommitUpdates();
    for (l.First(); !l.Eof(); l.Next())
        t.AtualizaMoeda(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), l.FieldByName("CODIGO_INDICE").AsFloat());
    l.First();
    // The lines are fetched again so that the totals are taken from the rows as they now stand in
    // the database.
    l.Close();
    l.Open();
    AtualizaTotais(false);
}

void TF_Pagamento_Titulo_Novo_Baixa::b_contaClick() {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& l = Linhas();
    if (dbNumeroConta->CanFocus()) dbNumeroConta->SetFocus();
    const bool porEmpresa =
        Inteiro(ValorConfiguracao("utiliza_empresa_local")) == 1 || t.V_UtilizaEmpresaLocalConformeContaCorrente == 1;
    // Has to follow the same rule as dbNumeroContaExit, which looks the picked account up again;
    // with another company there, an account offered in this list could be refused as invalid.
    const int empresa = t.V_UtilizaEmpresaLocalConformeContaCorrente == 1 && t.EmpresaEscolhida() != 0
                            ? t.EmpresaEscolhida()
                            : t.LocalEscolhido();
    // Just :tipo_baixa and :empresa are bound below; :WordSearch is left to the search form, which
    // is told of it through p.WordSearch.
    std::string condicao = "C.ATIVA = 'S' AND NVL(C.NOME, C.DESCRICAO) LIKE :WordSearch";
    // several currencies without foreign ones configured: national accounts only
    if (!l.IsEmpty() && l.FindField("CIFRAS_SELECIONADAS") && l.FieldByName("CIFRAS_SELECIONADAS").AsInteger() > 1 &&
        Inteiro(ValorConfiguracao("MOEDA_ESTRANGEIRA1")) == 0 && Inteiro(ValorConfiguracao("MOEDA_ESTRANGEIRA2")) == 0)
        condicao += " AND NVL(C.CODIGO_INDICE, (SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA)) = "
                    "(SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA)";
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT S.NUMERO_CONTA \"Conta\", S.NOME_CONTA \"Nome\", S.NOME_BANCO \"Banco\", S.NOME_AGENCIA \"Agência\",\n"
        "       I.DESCRICAO \"Moeda\", S.SEQUENCIAL_CONTA_CORRENTE \"Id\"\n"
        "  FROM (" + TextoContas(condicao, porEmpresa) + ") S\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = S.CODIGO_INDICE");
    p.Query->ParamByName("tipo_baixa").SetAsString(rtl::Trim(t.Edit2->Text()));
    if (porEmpresa) p.Query->ParamByName("empresa").SetAsInteger(empresa);
    // Takes the sixth column, the account id, because it identifies one account even where a
    // number repeats. Adding or moving columns in the select means changing this position.
    p.ResultField = 6;
    p.WordSearch = true;
    const rtl::Variant escolhida = p.Open();
    // A null result means nothing was picked, and the account already entered stays untouched.
    if (escolhida.IsNull()) return;
    db::TQuery& tr = Transacao();
    v_sequencialConta = rtl::Variant::Null();
    const rtl::Variant numero = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE",
                                                "", escolhida);
    if (tr.State() != db::dsEdit) tr.Edit();
    tr.FieldByName("NUMERO_CONTA").SetValue(numero);
    v_sequencialConta = escolhida;
    // Makes the number look already known, so step 2 of dbNumeroContaExit does not throw away the
    // id just picked. It is trimmed because that method compares the trimmed field.
    new_value = rtl::Trim(numero.AsString());
    dbNumeroContaExit(b_conta);
}

// ------------------------------------------------------------- history

bool TF_Pagamento_Titulo_Novo_Baixa::ValidaHistorico() {
    // Either returns true or does not return at all, since a refusal aborts the action; the caller
    // here can therefore ignore the result. A blank history passes, as there is nothing to check.
    db::TQuery& tr = Transacao();
    if (Vazio(tr.FieldByName("CODIGO_HISTORICO_BANCARIO"))) return true;
    db::TQuery h("Q_ValidaHistorico");
    h.SetDatabaseName("Data_Base");
    h.SQL().SetText("SELECT H.GERA_CREDITO_INDEFINIDO, E.TIPO FROM KORVA_FIN.HISTORICO_BANCARIO H\n"
                    "  JOIN KORVA_FIN.ESPECIE_MOVIMENTO E ON E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
                    " WHERE H.CODIGO_HISTORICO_BANCARIO = :h");
    h.ParamByName("h").SetValue(tr.FieldByName("CODIGO_HISTORICO_BANCARIO").Value());
    h.Open();
    // The inner join gives no row for an unknown history or one without a species. The type is
    // then empty, and the test below refuses it.
    const std::string tipo = h.IsEmpty() ? "" : rtl::Trim(h.FieldByName("TIPO").AsString());
    if (tipo != "D" && tipo != "M")
        Recusa("ATENÇÃO: Apenas é permitido informar histórico bancário que possua espécie de tipo 'Débito' ou "
               "\"Demonstrativo\". Por favor verifique!",
               *dbHistBanc);
    if (!h.IsEmpty() && h.FieldByName("GERA_CREDITO_INDEFINIDO").AsInteger() == 1)
        Recusa("ATENÇÃO: Não é permitido informar histórico bancário que gera crédito indefinido. Por favor verifique!",
               *dbHistBanc);
    return true;
}

// Besides the field's own exit, this is run by the history search and by dbNumeroContaExit. It
// copies the history's description and species into the transaction and then lets dbEspMovExit
// arrange what depends on the species.
void TF_Pagamento_Titulo_Novo_Baixa::dbHistBancExit(ui::TObject* Sender) {
    db::TQuery& tr = Transacao();
    if (tr.State() != db::dsEdit) tr.Edit();
    // 1.
    if (Vazio(tr.FieldByName("CODIGO_HISTORICO_BANCARIO"))) {
        if (Sender) {
            // No abort here, unlike Recusa: the method goes on to clear the old description and
            // returns normally. A null Sender clears it without the message.
            ui::MessageDlg("Histórico Inexistente !", ui::TMsgDlgType::mtError, ui::mbOK);
            if (dbHistBanc->CanFocus()) dbHistBanc->SetFocus();
        }
        tr.FieldByName("DESCRICAO_HISTORICO").Clear();
        return;
    }
    // 2.
    ValidaHistorico();
    // 3.
    const bool adiantamentos = gbAdiantamentos->Visible();
    db::TQuery h("Q_Historico");
    h.SetDatabaseName("Data_Base");
    // The visible advances box limits the history to type 'M' or no type. A history of type 'D'
    // gets through ValidaHistorico but finds no row here, so its description is emptied and the
    // species stays as it was.
    h.SQL().SetText(std::string("SELECT H.DESCRICAO, H.CODIGO_ESPECIE_MOVIMENTO, H.PERMITE_ALTERAR_ESPECIE\n"
                                "  FROM KORVA_FIN.HISTORICO_BANCARIO H\n") +
                    (adiantamentos ? "  LEFT JOIN KORVA_FIN.ESPECIE_MOVIMENTO E ON E.CODIGO_ESPECIE_MOVIMENTO = "
                                     "H.CODIGO_ESPECIE_MOVIMENTO\n"
                                     " WHERE H.CODIGO_HISTORICO_BANCARIO = :h AND (E.TIPO = 'M' OR E.TIPO IS NULL)"
                                   : "  JOIN KORVA_FIN.ESPECIE_MOVIMENTO E ON E.CODIGO_ESPECIE_MOVIMENTO = "
                                     "H.CODIGO_ESPECIE_MOVIMENTO\n"
                                     " WHERE H.CODIGO_HISTORICO_BANCARIO = :h"));
    h.ParamByName("h").SetValue(tr.FieldByName("CODIGO_HISTORICO_BANCARIO").Value());
    h.Open();
    // 4.
    tr.FieldByName("DESCRICAO_HISTORICO").SetValue(h.IsEmpty() ? rtl::Variant::Null() : h.FieldByName("DESCRICAO").Value());
    // Replaces any species typed before, and must precede dbEspMovExit, which validates and uses
    // the value in the field.
    if (!h.IsEmpty()) tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetValue(h.FieldByName("CODIGO_ESPECIE_MOVIMENTO").Value());
    dbEspMovExit(Sender);
    // 5.
    const bool altera = !h.IsEmpty() && h.FieldByName("PERMITE_ALTERAR_ESPECIE").AsInteger() != 0;
    // Whether the species may be changed depends on the history: without permission, or without a
    // row, the field is read-only and grey. The search button also needs operacao to be "N".
    dbEspMov->SetReadOnly(!altera);
    dbEspMov->SetColor(altera ? ui::clWindow : ui::clBtnFace);
    b_especie->SetEnabled(altera && operacao == "N");
}

// Outside the advances mode the list offers type 'D' alone, which is what ValidaEspecie demands of
// the species afterwards. The picked code then goes through dbHistBancExit, just like a typed one.
void TF_Pagamento_Titulo_Novo_Baixa::b_historicoClick() {
    if (dbHistBanc->CanFocus()) dbHistBanc->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        std::string("SELECT H.DESCRICAO \"Descrição\", H.CODIGO_HISTORICO_BANCARIO \"Código\"\n"
                    "  FROM KORVA_FIN.HISTORICO_BANCARIO H\n"
                    "  LEFT JOIN KORVA_FIN.ESPECIE_MOVIMENTO E ON E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
                    " WHERE H.GERA_CREDITO_INDEFINIDO = 0 AND H.DESCRICAO LIKE :WordSearch AND ") +
        (gbAdiantamentos->Visible() ? "(E.TIPO = 'M' OR E.TIPO IS NULL)" : "E.TIPO = 'D'"));
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    if (v.IsNull()) return;
    db::TQuery& tr = Transacao();
    if (tr.State() != db::dsEdit) tr.Edit();
    tr.FieldByName("CODIGO_HISTORICO_BANCARIO").SetValue(v);
    dbHistBancExit(b_historico);
}

// ------------------------------------------------------------- species

bool TF_Pagamento_Titulo_Novo_Baixa::ValidaEspecie() {
    // The type must be 'M' while the advances box is visible and 'D' otherwise. A code that is not
    // found has an empty type and fails in both modes, while a blank code passes.
    db::TQuery& tr = Transacao();
    if (Vazio(tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO"))) return true;
    const rtl::Variant tipo = BuscaValorCampo("KORVA_FIN.ESPECIE_MOVIMENTO", "TIPO", "CODIGO_ESPECIE_MOVIMENTO", "",
                                              tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO").Value());
    const std::string t = tipo.IsNull() ? "" : rtl::Trim(tipo.AsString());
    if (gbAdiantamentos->Visible() && t != "M")
        Recusa("ATENÇÃO: Apenas é permitido informar Espécie de tipo 'Demonstrativo'. Por favor verifique!", *dbEspMov);
    if (!gbAdiantamentos->Visible() && t != "D")
        Recusa("ATENÇÃO: Apenas é permitido informar Espécie de tipo 'Débito'. Por favor verifique!", *dbEspMov);
    return true;
}

void TF_Pagamento_Titulo_Novo_Baixa::dbEspMovExit(ui::TObject* Sender) {
    db::TQuery& tr = Transacao();
    // 1.
    ValidaEspecie();
    // 2. a species that asks for a due date shows the pre-dated cheque
    const bool adiantamentos = gbAdiantamentos->Visible();
    // Stays 0 for a blank species, which therefore hides the pre-dated cheque panel.
    int solicita = 0;
    if (!Vazio(tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO")))
        solicita = Inteiro(BuscaValorCampo("KORVA_FIN.ESPECIE_MOVIMENTO", "SOLICITA_VENCIMENTO", "CODIGO_ESPECIE_MOVIMENTO",
                                           adiantamentos ? "TIPO = 'M'" : "TIPO = 'D'",
                                           tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO").Value()));
    if (solicita != 1) {
        // The tick and the stored date go together with the panel, so no due date from an earlier
        // species remains in the transaction unseen.
        CbDtVencimento->SetChecked(false);
        PanelChequePre->SetVisible(false);
        if (tr.State() != db::dsEdit) tr.Edit();
        tr.FieldByName("DATA_VENCIMENTO").Clear();
    } else {
        PanelChequePre->SetVisible(true);
    }
    // 3.
    if (!adiantamentos) {
        // Called directly so that the date field follows the checkbox even when the user has not
        // clicked it; an unticked box clears the date again.
        CbDtVencimentoClick(Sender);
        AtualizaLiquidacaoFracionada();
    }
    // 4.
    if (Tipo() != "A" && liquida_varios_cheques == 1 && EspecieCheque()) {
        pnlQtdeValorCheque->SetVisible(true);
        // Several cheques start as one cheque for the full amount in Label9, which the user can
        // then split.
        EdtValor->SetText(Label9->Caption());
        lblQtdCheques->SetCaption("1");
        // Leaves before the lines that hide the panel just shown.
        return;
    }
    pnlQtdeValorCheque->SetVisible(false);
    grpCheques->SetVisible(false);
}

void TF_Pagamento_Titulo_Novo_Baixa::b_especieClick() {
    if (dbEspMov->CanFocus()) dbEspMov->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(std::string("SELECT CODIGO_ESPECIE_MOVIMENTO \"Espécie\", TIPO \"Tipo\" "
                                       "FROM KORVA_FIN.ESPECIE_MOVIMENTO WHERE TIPO = ") +
                           (gbAdiantamentos->Visible() ? "'M'" : "'D'"));
    p.ResultField = 1;
    // This SQL has no :WordSearch parameter, so the flag that the other searches may have left on
    // must be turned off.
    p.WordSearch = false;
    const rtl::Variant v = p.Open();
    if (v.IsNull()) return;
    db::TQuery& tr = Transacao();
    if (tr.State() != db::dsEdit) tr.Edit();
    tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetValue(v);
    dbEspMovExit(b_especie);
}

// ------------------------------------------------- document and others

void TF_Pagamento_Titulo_Novo_Baixa::dbDocumentoExit() {
    // The dash is stored before the abort, so the user is sent back to a filled field and can
    // leave it the second time without changing anything.
    db::TQuery& tr = Transacao();
    if (!rtl::Trim(tr.FieldByName("DOCUMENTO").AsString()).empty()) return;
    ui::MessageDlg("Documento não pode ficar em branco!", ui::TMsgDlgType::mtError, ui::mbOK);
    if (tr.State() != db::dsEdit) tr.Edit();
    tr.FieldByName("DOCUMENTO").SetAsString("-");
    if (dbDocumento->CanFocus()) dbDocumento->SetFocus();
    rtl::Abort();
}

// Unticking removes the stored date as well as hiding its field, so a hidden date is not kept. The
// cheques are checked afterwards, with the date already in its new state, and only while their
// group is visible.
void TF_Pagamento_Titulo_Novo_Baixa::CbDtVencimentoClick(ui::TObject*) {
    dbdVencimento->SetVisible(CbDtVencimento->Checked());
    if (!CbDtVencimento->Checked()) {
        db::TQuery& tr = Transacao();
        if (tr.State() != db::dsEdit) tr.Edit();
        tr.FieldByName("DATA_VENCIMENTO").Clear();
    }
    if (grpCheques->Visible()) VerificaValorCheques();
}

void TF_Pagamento_Titulo_Novo_Baixa::dbdVencimentoChange() {
    if (grpCheques->Visible()) VerificaValorCheques();
}

// Unticking clears the number, so a receipt that is no longer shown does not stay in the
// transaction. A closed query is left alone, since it cannot be put into edit mode.
void TF_Pagamento_Titulo_Novo_Baixa::CheckNumReciboClick(ui::TObject*) {
    if (CheckNumRecibo->Checked()) {
        dbNumeroRecibo->SetVisible(true);
        return;
    }
    db::TQuery& tr = Transacao();
    if (tr.Active()) {
        if (tr.State() != db::dsEdit) tr.Edit();
        tr.FieldByName("NUMERO_RECIBO").Clear();
    }
    dbNumeroRecibo->SetVisible(false);
}

// Keeps VALOR_LIMITE_COBRANCA at zero unless the option is both available and ticked. With a
// default of 500, ticking turns 0 into 500 but leaves a typed 300 alone, and unticking puts back
// 0.
void TF_Pagamento_Titulo_Novo_Baixa::AtualizaLiquidacaoFracionada() {
    db::TQuery& tr = Transacao();
    if (!tr.Active()) {
        gbLiqChequeFracionada->SetVisible(false);
        return;
    }
    if (tr.State() != db::dsEdit) tr.Edit();
    const bool visivel = liquidacao_cheque_fracionada && EspecieCheque();
    gbLiqChequeFracionada->SetVisible(visivel);
    if (visivel) {
        const bool marcado = cbLiqChequeFracionada->Checked();
        lbl_ValorLimite->SetEnabled(marcado);
        dbValorLimiteLiqCheque->SetEnabled(marcado);
        if (marcado && Num(tr.FieldByName("VALOR_LIMITE_COBRANCA")) == 0)
            tr.FieldByName("VALOR_LIMITE_COBRANCA").SetAsFloat(valor_limite_cobranca);
        if (!marcado) tr.FieldByName("VALOR_LIMITE_COBRANCA").SetAsFloat(0);
    } else {
        // An option that is no longer available is also unticked, so it does not come back ticked
        // when a cheque species is chosen again.
        if (cbLiqChequeFracionada->Checked()) cbLiqChequeFracionada->SetChecked(false);
        tr.FieldByName("VALOR_LIMITE_COBRANCA").SetAsFloat(0);
    }
}

void TF_Pagamento_Titulo_Novo_Baixa::EdtValorExit() {
    // Dots are taken out as thousands marks, so "1.234,56" becomes "1234,56" and "12.50" is read
    // as 1250.
    const std::string texto = rtl::StringReplace(rtl::Trim(EdtValor->Text()), ".", "");
    double valor = 0;
    try {
        valor = rtl::StrToFloat(texto);
    } catch (const std::exception&) {
        // Blank or unreadable text ends here without an abort: the text stays as typed, the focus
        // returns to it and the cheques are not checked.
        ui::MessageDlg("Atenção! Informe o valor do cheque!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        if (EdtValor->CanFocus()) EdtValor->SetFocus();
        return;
    }
    // cents first: "1.234,5" is shown "1.234,50", never a value of one decimal
    const int64_t centavos = rtl::AmountToCents(valor);
    EdtValor->SetText(rtl::FormatFloat(kFormato, static_cast<double>(centavos) / 100.0));
    // the split belongs to the panel: with it hidden the value only keeps its cents
    if (pnlQtdeValorCheque->Visible()) VerificaValorCheques();
}

// Applies a rate typed by the user. With false, RecalculaLinhas multiplies by TC_VALOR and skips
// lines in the national or a configured foreign currency.
void TF_Pagamento_Titulo_Novo_Baixa::dbTcValorExit() { RecalculaLinhas(Tela().indice_conta_default, false); }
