// "&Modifica" beside the paid titles' details: a paid line opened in the line
// dialog with its amounts and date locked, so that only the accounts of its
// additions and discounts, its observation and (for a payment without bank
// movement) its receipt number change. Conversions and payments with an IVA
// withholding receipt are not changed.
#include <memory>
#include <string>

#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"

namespace {

using pagamento::Num;

// What the line dialog shows of a paid line beside its own columns: the
// title, the accounts' numbers and descriptions and the currencies.
std::string ColunasTitulo(const std::string& indiceConta) {
    // The fragment reads the aliases T, E, F, I, C, N, X, CA1 to CD2 that JuncoesTitulo joins, and
    // P, which the calling query must supply. It ends without a comma, so it has to stay last in
    // the select list. Each NVL keeps a missing half from emptying the sum: 10 plus null gives 10.
    return "       T.NUMERO_TITULO, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.DATA_VENCIMENTO, T.VALOR, T.CODIGO_INDICE,\n"
           "       T.CODIGO_FORNECEDOR CODIGO, E.CODIGO_ESPECIE, F.CGC CGC_FORNECEDOR,\n"
           "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), 1, 40) DESCRICAO_TITULO,\n"
           "       I.MASCARA, I.CIFRA, T.VALOR_FECHAMENTO_CAMBIO, T.DATA_FECHAMENTO_CAMBIO,\n"
           "       NVL(T.CODIGO_INDICE, C.MOEDA_NACIONAL) INDICE_VLR_ABERTO, NVL(T.CODIGO_INDICE, C.MOEDA_NACIONAL) INDICE_TITULO,\n"
           "       " + indiceConta + " INDICE_CONTA, C.MOEDA_NACIONAL, C.MOEDA_ESTRANGEIRA1,\n"
           "       N.CIFRA CIFRA_NACIONAL, X.CIFRA CIFRA_ESTRANG1,\n"
           "       CA1.CONTA CONTA_CA1, CA1.DESCRICAO DESCRICAO_CONTA_CA1, CA2.CONTA CONTA_CA2,\n"
           "       CA2.DESCRICAO DESCRICAO_CONTA_CA2, CD1.CONTA CONTA_CD1, CD1.DESCRICAO DESCRICAO_CONTA_CD1,\n"
           "       CD2.CONTA CONTA_CD2, CD2.DESCRICAO DESCRICAO_CONTA_CD2,\n"
           "       NVL(P.ACRESCIMO1, 0) + NVL(P.ACRESCIMO2, 0) ACRESCIMOS, NVL(P.DESCONTO1, 0) + NVL(P.DESCONTO2, 0) DESCONTOS\n";
}

// Both queries share these joins, so an alias renamed here must also change in ColunasTitulo. The
// four accounts are outer joined because a line may name none of them. The configuration is cross
// joined, so one row there keeps one row per paid line.
std::string JuncoesTitulo() {
    return "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
           "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
           "  CROSS JOIN KORVA.CONFIG_KORVA C\n"
           "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
           "  LEFT JOIN KORVA_FIN.INDICE N ON N.CODIGO_INDICE = C.MOEDA_NACIONAL\n"
           "  LEFT JOIN KORVA_FIN.INDICE X ON X.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1\n"
           "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = P.CONTA_ACRESCIMO1\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = P.CONTA_ACRESCIMO2\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = P.CONTA_DESCONTO1\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = P.CONTA_DESCONTO2\n";
}

// Appended at the end of both WHERE clauses. It needs the alias T and the parameter :USUARIO, and
// a title whose species is not granted to that user makes the query come back empty.
const char* kEspecieDoUsuario =
    "   AND EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
    "                WHERE EU.ID_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO)";

// A bank movement's settlement row of a title, its open value today in the
// movement account's currency.
std::string TextoModificaMovimento() {
    // A movement with no account, or an account with no currency, counts as being in the national
    // currency.
    const std::string conta = "NVL(CC.CODIGO_INDICE, C.MOEDA_NACIONAL)";
    const std::string aberto = "KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE)";
    // The open value is converted by currency. With 1000 open and an index of 5, an account in
    // MOEDA_ESTRANGEIRA1 shows 1000 / 5 = 200, one in the national currency shows 1000, and one in
    // another currency multiplies by its index.
    return "SELECT /* PRG # 3739 */ P.SEQUENCIAL_PAGAMENTO_TITULO, P.SEQUENCIAL_TITULO_PAGAR, P.SEQUENCIAL_MOVIMENTO,\n"
           "       P.DATA_PAGAMENTO DATA, P.CODIGO_TIPO_BAIXA, P.VALOR_BRUTO, P.VALOR_BRUTO VALOR_BRUTO2, P.VALOR_LIQUIDO,\n"
           "       P.ACRESCIMO1, P.ACRESCIMO2, P.DESCONTO1, P.DESCONTO2, P.CONTA_ACRESCIMO1, P.CONTA_ACRESCIMO2,\n"
           "       P.CONTA_DESCONTO1, P.CONTA_DESCONTO2, P.CODIGO_INDICE MOEDA_PAGAMENTO, P.VALOR_COTACAO, P.NUMERO_RECIBO,\n"
           "       P.OBSERVACAO,\n"
           "       CASE WHEN " + conta + " = C.MOEDA_ESTRANGEIRA1 THEN " + aberto + " / KORVA_FIN.VALOR_INDICE(" + conta +
           ", :DATA)\n"
           "            WHEN " + conta + " = C.MOEDA_NACIONAL THEN " + aberto + "\n"
           "            ELSE " + aberto + " * KORVA_FIN.VALOR_INDICE(" + conta + ", :DATA) END VALOR_ABERTO,\n" +
           ColunasTitulo(conta) +
           "  FROM KORVA_FIN.PAGAMENTO_TITULO P\n"
           "  JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO\n"
           "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n" +
           JuncoesTitulo() +
           " WHERE P.SEQUENCIAL_MOVIMENTO = :SEQUENCIAL_MOVIMENTO_BANCARIO\n"
           "   AND P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n" +
           kEspecieDoUsuario;
}

// A settlement without bank movement.
std::string TextoModificaPagamento() {
    // There is no bank account here, so the title's own currency also stands as INDICE_CONTA and
    // the open value is shown without conversion.
    return "SELECT /* PRG # 3739 */ P.ID_PAGAMENTO_FATURA, P.SEQUENCIAL_TITULO_PAGAR, P.DATA_PAGAMENTO DATA,\n"
           "       P.CODIGO_TIPO_BAIXA, P.VALOR_BRUTO, P.VALOR_BRUTO VALOR_BRUTO2, P.VALOR_LIQUIDO, P.ACRESCIMO1,\n"
           "       P.ACRESCIMO2, P.DESCONTO1, P.DESCONTO2, P.CONTA_ACRESCIMO1, P.CONTA_ACRESCIMO2, P.CONTA_DESCONTO1,\n"
           "       P.CONTA_DESCONTO2, P.NUMERO_RECIBO, P.OBSERVACAO,\n"
           "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) VALOR_ABERTO,\n" +
           ColunasTitulo("NVL(T.CODIGO_INDICE, C.MOEDA_NACIONAL)") +
           "  FROM KORVA_FIN.PAGAMENTO_FATURA P\n" + JuncoesTitulo() +
           " WHERE P.ID_PAGAMENTO_FATURA = :ID_PAGAMENTO_FATURA\n" + kEspecieDoUsuario;
}

// Only these columns of a paid line change.
std::unique_ptr<db::TUpdateSQL> AtualizacaoPaga(const char* nome, const std::string& tabela, bool recibo,
                                                const std::string& chave) {
    // The table and key texts are pasted into the statement, so pass constants and leave values to
    // parameters. The OLD_ parameters in the key carry the values the row had when it was read.
    std::string atribuicoes;
    // The separator is empty for the first column and ", " afterwards, giving "A = x, B = y".
    // Amounts and dates are left out of the list, so the statement cannot write them whatever the
    // dialog holds.
    for (const char* c : {"CONTA_ACRESCIMO1", "CONTA_ACRESCIMO2", "CONTA_DESCONTO1", "CONTA_DESCONTO2", "OBSERVACAO"})
        atribuicoes += std::string(atribuicoes.empty() ? "" : ", ") + c + " = " + pagamento::ValorLinha(c);
    if (recibo) atribuicoes += ", NUMERO_RECIBO = :NUMERO_RECIBO";
    auto u = std::make_unique<db::TUpdateSQL>(nome);
    u->ModifySQL().SetText("UPDATE /* PRG # 3739 */ " + tabela + " SET " + atribuicoes + " WHERE " + chave);
    return u;
}

// A closed or empty dataset and an absent column all give 0, the same value the movement list uses
// for a row without a bank movement.
double Campo(db::TDataSet* d, const char* nome) {
    if (!d || !d->Active() || d->IsEmpty()) return 0;
    const db::TField* f = d->FindField(nome);
    return f ? Num(*f) : 0;
}

}  // namespace

// Counts the withholding receipts of the transactions the title took part in. A null SITUACAO is
// read as 'D', so it counts as in force, and only 'C' is left out.
void TF_Pagamento_Titulo_Novo::validaCancelamentoPagamentoRetencao(double Sequencial_Titulo_Pagar) {
    db::TQuery q("Q_ValidaRetencao");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT COUNT(*) N FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR TTP\n"
        "  JOIN KORVA_FIS.COMPROVANTE_RETENCAO_IVA CR ON CR.ID_TRANSACAO_PAGAMENTO = TTP.ID_TRANSACAO_PAGAMENTO\n"
        " WHERE TTP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND NVL(CR.SITUACAO, 'D') <> 'C'");
    q.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(Sequencial_Titulo_Pagar);
    q.Open();
    if (q.FieldByName("N").AsInteger() > 0)
        pagamento::Aviso(
            "ATENÇÃO! Não é permitido fazer cancelamento ou modificação de titulos parcial quando houver retenção.",
            ui::TMsgDlgType::mtWarning);
}

void TF_Pagamento_Titulo_Novo::b_modificaClick() {
    // the details list shows the titles of the movement list's current row
    db::TDataSet* detalhe = &DetalheAtual();
    db::TDataSet* movimento = Q_Cheque.get();
    if (!detalhe->Active() || detalhe->IsEmpty()) return;
    // CHAVE depends on the detail list in use: Q_Titulo puts the movement number there and
    // Q_Pagamento_Fatura the payment number. The last argument is the title of the movement row,
    // which is the one tested for a conversion.
    ModificaPagamento(Campo(movimento, "SEQUENCIAL_MOVIMENTO_BANCARIO"), Campo(detalhe, "CHAVE"),
                      Campo(detalhe, "SEQUENCIAL_TITULO_PAGAR"), Campo(movimento, "SEQUENCIAL_TITULO_PAGAR"));
}

void TF_Pagamento_Titulo_Novo::ModificaPagamento(double movimento, double chave, double titulo, double tituloMovimento) {
    // 1.
    try {
        ValidaBaixaConversao(tituloMovimento);
    } catch (const rtl::EAbort&) {
        // An abort passes on without a message, while other failures are shown first and then
        // turned into an abort, so callers see one kind of exit.
        throw;
    } catch (const std::exception& e) {
        ui::MessageBox(e.what(), Caption(), ui::MB_OK | ui::MB_ICONERROR);
        rtl::Abort();
    }
    // 2.
    validaCancelamentoPagamentoRetencao(titulo);
    db::TQuery& l = *Q_Pagamento_Titulo;
    // The same dataset serves both kinds of settlement, so it is closed before its text and update
    // object are exchanged.
    l.Close();
    if (movimento != 0) {
        // 3. a bank movement's settlement row
        if (!Upd_Pagamento_Titulo2)
            Upd_Pagamento_Titulo2 = AtualizacaoPaga(
                "Upd_Pagamento_Titulo2", "KORVA_FIN.PAGAMENTO_TITULO", true,
                "SEQUENCIAL_MOVIMENTO = :OLD_SEQUENCIAL_MOVIMENTO AND SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
        // The update object is built on first use and kept by the form, because the dataset holds
        // a bare pointer to it. Both branches must set their own, or a save would go to the other
        // table.
        l.SetUpdateObject(Upd_Pagamento_Titulo2.get());
        l.SQL().SetText(TextoModificaMovimento());
        l.ParamByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetAsFloat(chave);
        l.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(titulo);
        // This date picks the index used to convert the open value. The open value itself is taken
        // as of SYSDATE.
        l.ParamByName("DATA").SetAsDate(rtl::DateOf(DateEdit3->Date()));
        l.Open();
        // The form's currency members follow the line just read, and an empty result leaves their
        // former values in place.
        if (!l.IsEmpty()) {
            indice_titulo = l.FieldByName("INDICE_TITULO").AsInteger();
            indice_conta_default = l.FieldByName("INDICE_CONTA").AsInteger();
            moeda_nacional = l.FieldByName("MOEDA_NACIONAL").AsInteger();
            moeda_estrangeira1 = l.FieldByName("MOEDA_ESTRANGEIRA1").AsInteger();
            cifra_nacional = l.FieldByName("CIFRA_NACIONAL").AsString();
            cifra_estrangeira1 = l.FieldByName("CIFRA_ESTRANG1").AsString();
        }
    } else {
        // 4. a settlement without movement
        if (!Upd_Pagamento_Titulo3)
            Upd_Pagamento_Titulo3 = AtualizacaoPaga("Upd_Pagamento_Titulo3", "KORVA_FIN.PAGAMENTO_FATURA", true,
                                                    "ID_PAGAMENTO_FATURA = :OLD_ID_PAGAMENTO_FATURA");
        l.SetUpdateObject(Upd_Pagamento_Titulo3.get());
        l.SQL().SetText(TextoModificaPagamento());
        l.ParamByName("ID_PAGAMENTO_FATURA").SetAsFloat(chave);
        l.Open();
    }
    if (l.IsEmpty()) return;  // a species the user may not see
    // 5. the line dialog with the amounts and the date locked
    auto& dialogo =
        ui::Application().CreateForm<TF_Pagamento_Titulo_Novo_Baixa_Detalhe>("F_Pagamento_Titulo_Novo_Baixa_Detalhe");
    // Frees the dialog on every way out of the method, including an exception thrown by
    // AlteraRegistro.
    struct Libera {
        ui::TCustomForm& f;
        ~Libera() { ui::Application().FreeComponent(f); }
    } libera{dialogo};
    dialogo.Pn_Criterio->SetHeight(6);
    dialogo.RaruzoDBDateTimeEdit1->SetEnabled(false);
    for (ui::TDBEdit* e : {dialogo.DBEdit6, dialogo.DBEdit7, dialogo.DBEdit8, dialogo.DBEdit9, dialogo.DBEdit10})
        e->SetReadOnly(true);
    // The dialog works on the open query itself, so the update object chosen above decides which
    // table a saved change reaches.
    dialogo.AlteraRegistro(l);
}
