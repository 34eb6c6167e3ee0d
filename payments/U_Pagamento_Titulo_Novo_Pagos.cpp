// The payment screen's tabs of payments made: "Títulos Pagos" (the payments
// of a period by bank movement or without one, the titles each paid, the
// cancellation of a whole payment or of one title, the reversal and the
// cheque swap) and "Baixas Estornadas" (the reversals of a period and their
// undo).
#include <set>
#include <vector>

#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Cancelar_Cheque.h"
#include "payments/U_Pagamento_Titulo_Novo_Delathe_Liquidacao.h"
#include "payments/U_Pagamento_Titulo_Novo_Estornar.h"
#include "payments/U_Pagamento_Titulo_Novo_Trocar_Cheque.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using pagamento::Aviso;
using pagamento::Num;

const char* const kConciliado =
    "ATENÇÃO: Este pagamento está vinculado à um movimento bancário que esta conciliado! Para cancelar o pagamento "
    "é necessário desfazer a conciliação.";
const char* const kPagamentoEletronico =
    "ATENÇÃO: Este pagamento está vinculado à um pagamento eletrônico e não poderá ser cancelado !";
const char* const kSemPermissao = "ATENÇÃO: Usuário sem permissão para cancelar ou estornar pagamentos!";
// Added to the error text by PerguntaAntes, CancelaLinha and CancelaTituloDetalhe. The two
// carriage returns set it apart from the cause that comes before it.
const char* const kOperacaoCancelada = "\r\rOperação cancelada!";

// The CHAVE block (the title key of each row, movements split by title) is
// switched by the screen: off when shown, on for the automated operations.
std::string TextoMovimentos() {
    // Company 0 means no company filter, and the local company is ignored when
    // :UTILIZA_EMPRESA_LOCAL_CC is 1. The text starts with AND and needs the alias T, so it must
    // follow an existing WHERE condition.
    const char* filtroTitulo =
        "   AND (T.CODIGO_EMPRESA = :EMPRESA OR :EMPRESA = 0)\n"
        "   AND (T.CODIGO_EMPRESA_LOCAL = :LOCAL OR :UTILIZA_EMPRESA_LOCAL_CC = 1)\n";
    // Shared by the three branches, so a settlement type the user has no permission for is hidden
    // whichever table the payment is in. It needs the alias B.
    const char* tipoPermitido =
        "   AND B.PAGAR = 1 AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(B.CODIGO_TIPO_BAIXA) = 1\n";
    // A title without a currency shows the symbol of the national one. The movement branch has its
    // own version of this join, because there the currency comes from the bank account.
    const std::string cifraTitulo =
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = NVL(T.CODIGO_INDICE, (SELECT K.MOEDA_NACIONAL FROM "
        "KORVA.CONFIG_KORVA K))\n";
    // The three branches are matched by column position and take their names from the first, so a
    // column added to one must be added at the same place in all. The CHAVE markers are SQL
    // comments around live text. The fragments between them have to be switched together, or the
    // branches no longer have the same number of columns. In the third branch ID_PAGAMENTO_FATURA
    // holds a payment transaction, not a payment, and later code relies on TIPO to tell them
    // apart.
    return std::string(
               // bank movements: one row per movement and settlement type
               "SELECT /* PRG # 3739 */ M.SEQUENCIAL_CONTA_CORRENTE, M.DATA_MOVIMENTO DATA, M.ESPECIE CODIGO_ESPECIE, M.DOCUMENTO,\n"
               "       M.NOMINAL, M.VALOR, M.SEQUENCIAL_MOVIMENTO SEQUENCIAL_MOVIMENTO_BANCARIO,\n"
               "       0 SEQUENCIAL_TITULO_PAGAR, 0 ID_PAGAMENTO_FATURA, B.CODIGO_TIPO_BAIXA,\n"
               "       B.DESCRICAO DESCRICAO_BAIXA, B.TIPO, M.SITUACAO,\n"
               "       CC.NUMERO_CONTA || '-' || CC.DIGITO_CONTA CONTA_CORRENTE, H.DESCRICAO HISTORICO_BANCARIO,\n"
               "       I.CIFRA, CAST(NULL AS VARCHAR2(3)) ORIGEM_LANCAMENTO\n"
               "       /*CHAVE(I)*/ , P.SEQUENCIAL_TITULO_PAGAR CHAVE /*CHAVE(F)*/\n"
               "  FROM KORVA_FIN.MOVIMENTO_BANCARIO M\n"
               "  JOIN (SELECT DISTINCT PT.SEQUENCIAL_MOVIMENTO, PT.CODIGO_TIPO_BAIXA\n"
               "               /*CHAVE(I)*/ , PT.SEQUENCIAL_TITULO_PAGAR /*CHAVE(F)*/\n"
               "          FROM KORVA_FIN.PAGAMENTO_TITULO PT\n"
               "          JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PT.SEQUENCIAL_TITULO_PAGAR\n"
               "         WHERE PT.SEQUENCIAL_MOVIMENTO IS NOT NULL\n") +
           filtroTitulo +
           "       ) P ON P.SEQUENCIAL_MOVIMENTO = M.SEQUENCIAL_MOVIMENTO\n"
           "  JOIN KORVA_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA\n"
           "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n"
           "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.CODIGO_HISTORICO_BANCARIO = M.CODIGO_HISTORICO\n"
           "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = NVL(CC.CODIGO_INDICE, (SELECT K.MOEDA_NACIONAL FROM "
           "KORVA.CONFIG_KORVA K))\n"
           " WHERE B.TIPO <> 'CD' AND M.DOCUMENTO IS NOT NULL\n" +
           tipoPermitido +
           "   AND TRUNC(M.DATA_MOVIMENTO) BETWEEN TRUNC(:DATA_INICIAL) AND TRUNC(:DATA_FINAL)\n"
           "UNION ALL\n"
           // payments without a movement, one row per payment
           "SELECT NULL, PF.DATA_PAGAMENTO, 'TIT', SUBSTR(T.NUMERO_TITULO, 1, 10),\n"
           "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), 1, 40), PF.VALOR_LIQUIDO, 0,\n"
           "       T.SEQUENCIAL_TITULO_PAGAR, PF.ID_PAGAMENTO_FATURA, B.CODIGO_TIPO_BAIXA, B.DESCRICAO, B.TIPO, NULL,\n"
           "       NULL, NULL, I.CIFRA, PF.ORIGEM_LANCAMENTO\n"
           "       /*CHAVE(I)*/ , T.SEQUENCIAL_TITULO_PAGAR /*CHAVE(F)*/\n"
           "  FROM KORVA_FIN.PAGAMENTO_FATURA PF\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR\n"
           "  JOIN KORVA_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = PF.CODIGO_TIPO_BAIXA\n" +
           cifraTitulo +
           " WHERE B.TIPO NOT IN ('T', 'CD') AND NVL(PF.ORIGEM_LANCAMENTO, ' ') <> 'LTR'\n" + tipoPermitido +
           filtroTitulo +
           "   AND TRUNC(PF.DATA_PAGAMENTO) BETWEEN TRUNC(:DATA_INICIAL) AND TRUNC(:DATA_FINAL)\n"
           "UNION ALL\n"
           // received cheques and compensations: per transaction and title description (an offset
           // alone has no effected rows: its payments name the transaction)
           "SELECT NULL, MAX(PF.DATA_PAGAMENTO), 'TIT', SUBSTR(TO_CHAR(NVL(E.ID_TRANSACAO_PAGAMENTO, PF.ID_TRANSACAO_PAGAMENTO)), 1, 10),\n"
           "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO(MAX(T.SEQUENCIAL_TITULO_PAGAR)), 1, 40),\n"
           "       CASE WHEN B.TIPO = 'T' THEN (SELECT SUM(P2.VALOR_LIQUIDO) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E2\n"
           "                                      JOIN KORVA_FIN.PAGAMENTO_FATURA P2\n"
           "                                        ON P2.ID_PAGAMENTO_FATURA = E2.ID_PAGAMENTO_FATURA\n"
           "                                     WHERE E2.ID_TRANSACAO_PAGAMENTO = E.ID_TRANSACAO_PAGAMENTO)\n"
           "            ELSE SUM(PF.VALOR_LIQUIDO) END,\n"
           "       0, 0, NVL(E.ID_TRANSACAO_PAGAMENTO, PF.ID_TRANSACAO_PAGAMENTO), B.CODIGO_TIPO_BAIXA, B.DESCRICAO, B.TIPO, NULL, NULL, NULL,\n"
           "       MAX(I.CIFRA), MAX(PF.ORIGEM_LANCAMENTO)\n"
           "       /*CHAVE(I)*/ , CASE WHEN B.TIPO = 'CD' THEN 0 ELSE MAX(T.SEQUENCIAL_TITULO_PAGAR) END /*CHAVE(F)*/\n"
           "  FROM KORVA_FIN.PAGAMENTO_FATURA PF\n"
           "  LEFT JOIN KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E ON E.ID_PAGAMENTO_FATURA = PF.ID_PAGAMENTO_FATURA\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR\n"
           "  JOIN KORVA_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = PF.CODIGO_TIPO_BAIXA\n" +
           cifraTitulo +
           " WHERE B.TIPO IN ('T', 'CD') AND NVL(PF.ORIGEM_LANCAMENTO, ' ') <> 'LTR'\n"
           "   AND NVL(E.ID_TRANSACAO_PAGAMENTO, PF.ID_TRANSACAO_PAGAMENTO) IS NOT NULL\n" +
           tipoPermitido +
           filtroTitulo +
           "   AND TRUNC(PF.DATA_PAGAMENTO) BETWEEN TRUNC(:DATA_INICIAL) AND TRUNC(:DATA_FINAL)\n"
           " GROUP BY NVL(E.ID_TRANSACAO_PAGAMENTO, PF.ID_TRANSACAO_PAGAMENTO), B.CODIGO_TIPO_BAIXA, B.DESCRICAO, B.TIPO,\n"
           "          KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR)\n"
           "          /*CHAVE(I)*/ , CASE WHEN B.TIPO = 'CD' THEN 0 ELSE T.SEQUENCIAL_TITULO_PAGAR END /*CHAVE(F)*/\n"
           " ORDER BY DATA, SEQUENCIAL_MOVIMENTO_BANCARIO, ID_PAGAMENTO_FATURA";
}

// The columns both detail lists show.
const char* const kColunasDetalhe =
    "E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO, T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_EMPRESA,\n"
    "       T.CODIGO_FORNECEDOR, SUBSTR(KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), 1, 40) DESCRICAO,\n"
    "       P.VALOR_BRUTO, P.VALOR_LIQUIDO, NVL(P.ACRESCIMO1, 0) + NVL(P.ACRESCIMO2, 0) ACRESCIMO,\n"
    "       NVL(P.DESCONTO1, 0) + NVL(P.DESCONTO2, 0) DESCONTO,\n";

// Used by both detail lists. It needs the alias T and :USUARIO bound before opening, and unlike
// the list of movements it can leave a movement with fewer detail rows than titles paid.
const char* const kEspecieUsuario =
    "   AND EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
    "                WHERE EU.ID_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO)\n";

// Trimmed and put in capitals so that it compares equal to the names in ESPECIE_TITULO_USUARIO
// regardless of how the user logged in.
std::string Usuario() { return rtl::UpperCase(rtl::Trim(UsuarioBanco())); }

std::unique_ptr<db::TQuery> Comando(const std::string& sql) { return pagamento::Consulta("Q_Comando", sql); }

// A statement run on the shared connection with its parameters bound by name.
void Executa(const std::string& sql, std::initializer_list<std::pair<const char*, rtl::Variant>> params) {
    auto q = Comando(sql);
    for (const auto& [nome, valor] : params) q->ParamByName(nome).SetValue(valor);
    q->ExecSQL();
}

// Gives the first column of the first row. A missing row and a null column both come back as Null,
// so the existence tests in this code select the constant 1, where Null can only mean that no row
// was found.
rtl::Variant Primeiro(const std::string& sql, std::initializer_list<std::pair<const char*, rtl::Variant>> params) {
    auto q = Comando(sql);
    for (const auto& [nome, valor] : params) q->ParamByName(nome).SetValue(valor);
    q->Open();
    return q->IsEmpty() ? rtl::Variant::Null() : q->Fields()[0].Value();
}

// An electronic payment item of the title returned with anything but "R"
// (the title's portfolio value lets it through unless `semCarteira` is off).
bool ItemEletronicoPendente(double titulo, bool exigeCarteiraVazia) {
    // A null RETORNO does not satisfy the comparison with 'R', so such an item is not counted.
    // With exigeCarteiraVazia on, a title with a VALOR_CARTEIRA of 150 is let through, while one
    // with 0 or null is still held by its item.
    return !Primeiro(std::string("SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IE\n"
                                 "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = IE.SEQUENCIAL_TITULO_PAGAR\n"
                                 " WHERE IE.SEQUENCIAL_TITULO_PAGAR = :titulo AND IE.RETORNO <> 'R'") +
                         (exigeCarteiraVazia ? " AND NVL(T.VALOR_CARTEIRA, 0) <= 0" : ""),
                     {{"titulo", rtl::Variant(titulo)}})
                .IsNull();
}

// The payment transaction of a compensation row: a "CD" row names it, another row its payment.
double TransacaoCompensacao(db::TQuery& c) {
    // The row's ID_PAGAMENTO_FATURA is already the transaction for a "CD" row. For another row it
    // is looked up from the payment, and 0 is returned when the payment names none.
    const double id = Num(c.FieldByName("ID_PAGAMENTO_FATURA"));
    if (c.FieldByName("TIPO").AsString() == "CD") return id;
    const rtl::Variant t = Primeiro(
        "SELECT ID_TRANSACAO_PAGAMENTO FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ID_PAGAMENTO_FATURA = :id",
        {{"id", rtl::Variant(id)}});
    return t.IsNullOrEmpty() ? 0 : t.AsFloat();
}

// A refusal inside a cancellation: its message first, then the failure that undoes the unit.
[[noreturn]] void RecusaCancelamento(const std::string& texto) {
    // The exception has to be an ordinary one and not an abort, because the handlers around the
    // cancellation pass aborts on untouched and add their closing text to the others.
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    throw rtl::Exception(texto);
}

// What remains against a movement: its settlement rows and the titles of its reversals.
std::pair<int, double> RestoMovimento(double movimento) {
    // Call it after the settlement rows have been removed, since it reads what is left. With rows
    // of 100 and 50 and the second one removed, it returns 1 and 100. NVL makes the sum 0 when
    // nothing remains. Rows of a reversal count too, so a movement that was partly reversed does
    // not come out as empty.
    auto q = pagamento::Consulta(
        "Q_Soma_Liquido",
        "SELECT /* PRG # 3739 */ COUNT(*) CONTADOR, NVL(SUM(S.VALOR_LIQUIDO), 0) VALOR FROM (\n"
        "  SELECT PT.VALOR_LIQUIDO FROM KORVA_FIN.PAGAMENTO_TITULO PT WHERE PT.SEQUENCIAL_MOVIMENTO = :movimento\n"
        "  UNION ALL\n"
        "  SELECT EPT.VALOR_LIQUIDO FROM KORVA_FIN.ESTORNO_PAGAMENTO EP\n"
        "    JOIN KORVA_FIN.ESTORNO_PAGAMENTO_TITULO EPT ON EPT.ID_ESTORNO_PAGAMENTO = EP.ID_ESTORNO_PAGAMENTO\n"
        "   WHERE EP.ID_MOVIMENTO_ESTORNADO = :movimento) S");
    q->ParamByName("movimento").SetAsFloat(movimento);
    q->Open();
    return {q->FieldByName("CONTADOR").AsInteger(), q->FieldByName("VALOR").AsFloat()};
}

// Removes the settlement rows of `tabela` the condition picks and opens their
// titles again (one rule with the reversal's): each title's paid value loses
// what the rows carried in its own currency.
void RemoveBaixas(const std::string& tabela, const std::string& condicao,
                  std::initializer_list<std::pair<const char*, rtl::Variant>> params) {
    std::vector<std::pair<rtl::Variant, rtl::Variant>> titulos;  // title, its net paid before
    {
        // The titles are collected before the delete, because afterwards the condition finds
        // nothing. DISTINCT makes a title with several rows reopen once. The table and condition
        // are pasted in as text, so they must be constants, with the values passed as parameters.
        auto q = Comando("SELECT DISTINCT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN." + tabela + " WHERE " + condicao);
        for (const auto& [nome, valor] : params) q->ParamByName(nome).SetValue(valor);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) titulos.emplace_back(q->Fields()[0].Value(), rtl::Variant());
    }
    // The net paid value has to be read while the rows still exist. REABRE_TITULO receives it
    // afterwards as the starting point for working out what the title lost.
    for (auto& [titulo, antes] : titulos)
        antes = Primeiro("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO_LIQUIDO(:titulo) FROM DUAL", {{"titulo", titulo}});
    // Uses the same condition and parameters as the selection above. If the two differed, rows
    // would disappear without their titles being opened again.
    auto d = Comando("DELETE FROM KORVA_FIN." + tabela + " WHERE " + condicao);
    for (const auto& [nome, valor] : params) d->ParamByName(nome).SetValue(valor);
    d->ExecSQL();
    // Runs after the delete so that the package finds the payments already gone. This function
    // opens no transaction of its own. The caller's transaction is what keeps the delete and the
    // reopening together.
    for (const auto& [titulo, antes] : titulos)
        Executa("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.REABRE_TITULO(:titulo, :antes); END;",
                {{"titulo", titulo}, {"antes", antes}});
}

}  // namespace

// ---------------------------------------------------------------- queries, controls

void TF_Pagamento_Titulo_Novo::CriaConsultasPagos() {
    // The handlers set below use labels, buttons and panels that CriaControlesPagos creates later.
    // The datasets can be created here but must not be opened until that method has run.
    Q_Cheque = pagamento::Consulta("Q_Cheque", TextoMovimentos());
    Q_Cheque->AfterOpen = [this](db::TDataSet& d) {
        if (db::TField* f = d.FindField("VALOR")) f->SetDisplayFormat(",0.00");
        // the totals under the list (the union keeps its columns' types only without a wrapping query)
        int64_t total = 0;
        int quantidade = 0;
        // With the controls disabled, Q_ChequeAfterScroll skips its detail queries, so adding up
        // the list does not run one query per row. The return to the first row also comes before
        // the controls are enabled again, for the same reason.
        d.DisableControls();
        for (d.First(); !d.Eof(); d.Next()) {
            // Added in whole cents so that binary fractions do not build up: 10.10 and 20.20
            // become 1010 + 2020 = 3030, shown as 30.30.
            total += rtl::AmountToCents(Num(d.FieldByName("VALOR")));
            ++quantidade;
        }
        d.First();
        d.EnableControls();
        lbValorTotal->SetCaption(rtl::FormatFloat(",0.00", static_cast<double>(total) / 100.0));
        lbQuantidade->SetCaption(std::to_string(quantidade));
    };
    Q_Cheque->AfterScroll = [this](db::TDataSet&) { Q_ChequeAfterScroll(); };
    // The members are tested because the cheque query and the panel are created after this handler
    // is set.
    Q_Cheque->AfterClose = [this](db::TDataSet&) {
        if (Q_ChequeMovimento) Q_ChequeMovimento->Close();
        if (pnlCheques) pnlCheques->SetVisible(false);
    };
    DS_Cheque = std::make_unique<db::TDataSource>(Q_Cheque.get());

    // CHAVE is the movement number here, while Q_Pagamento_Fatura gives the payment number under
    // the same name. ID_PAGAMENTO_TITULO identifies the single settlement row, which
    // CancelaTituloDetalhe needs to remove one title. Both lists share their column names so that
    // one grid can show either.
    Q_Titulo = pagamento::Consulta(
        "Q_Titulo", std::string("SELECT /* PRG # 3739 */ P.SEQUENCIAL_MOVIMENTO CHAVE, P.SEQUENCIAL_MOVIMENTO "
                                "SEQUENCIAL_MOVIMENTO_BANCARIO,\n       ") +
                        kColunasDetalhe +
                        "       P.SEQUENCIAL_PAGAMENTO_TITULO ID_PAGAMENTO_TITULO\n"
                        "  FROM KORVA_FIN.PAGAMENTO_TITULO P\n"
                        "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
                        "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
                        "  JOIN KORVA_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA\n"
                        " WHERE P.SEQUENCIAL_MOVIMENTO = :movimento AND B.TIPO <> 'CD'\n" +
                        kEspecieUsuario + " ORDER BY T.SEQUENCIAL_TITULO_PAGAR");
    // A received-cheque or compensation row names its payment transaction: all its payments.
    Q_Pagamento_Fatura = pagamento::Consulta(
        "Q_Pagamento_Fatura",
        std::string("SELECT /* PRG # 3739 */ P.ID_PAGAMENTO_FATURA CHAVE, 0 SEQUENCIAL_MOVIMENTO_BANCARIO,\n       ") +
            kColunasDetalhe +
            "       0 ID_PAGAMENTO_TITULO\n"
            "  FROM KORVA_FIN.PAGAMENTO_FATURA P\n"
            "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
            "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
            " WHERE ((:Tipo NOT IN ('T', 'CD') AND P.ID_PAGAMENTO_FATURA = :id_pagamento_fatura)\n"
            "        OR (:Tipo IN ('T', 'CD') AND P.ID_PAGAMENTO_FATURA IN\n"
            "            (SELECT EF.ID_PAGAMENTO_FATURA FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA EF\n"
            "              WHERE EF.ID_TRANSACAO_PAGAMENTO = :id_pagamento_fatura))\n"
            "        OR (:Tipo = 'CD' AND P.ID_TRANSACAO_PAGAMENTO = :id_pagamento_fatura))\n"
            "   AND KORVA.PERMISSAO_EMPRESA(T.CODIGO_EMPRESA) = 1\n" +
            kEspecieUsuario + " ORDER BY T.SEQUENCIAL_TITULO_PAGAR");
    for (db::TQuery* q : {Q_Titulo.get(), Q_Pagamento_Fatura.get()})
        q->AfterOpen = [](db::TDataSet& d) {
            for (const char* c : {"VALOR_LIQUIDO", "VALOR_BRUTO", "ACRESCIMO", "DESCONTO"})
                if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
        };
    // The grid stays tied to this source. Q_ChequeAfterScroll changes the dataset behind it
    // according to the kind of payment, and DetalheAtual reads that choice back.
    DS_Detalhe = std::make_unique<db::TDataSource>(Q_Titulo.get());

    // The received cheques a "T" payment settled, with what each settled for.
    Q_ChequeMovimento = pagamento::Consulta(
        "Q_ChequeMovimento",
        "SELECT /* PRG # 3739 */ C.SEQUENCIAL_CHEQUE_PRE, C.CODIGO_BANCO, C.CODIGO_AGENCIA, C.NUMERO_CONTA,\n"
        "       C.NUMERO_CHEQUE, C.CODIGO_CLIENTE, CL.RAZAO_SOCIAL SACADO, C.DATA_BAIXA,\n"
        "       (SELECT MAX(B.DESCRICAO) FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA_CHEQUE TB\n"
        "          JOIN KORVA_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = TB.CODIGO_TIPO_BAIXA\n"
        "         WHERE TB.ID_TRANSACAO_LIQUIDACAO_CHEQUE = L.ID_TRANSACAO_LIQUIDACAO_CHEQUE AND B.TIPO <> 'CD')\n"
        "       DESCRICAO_BAIXA, C.VALOR, L.VALOR_ATUALIZADO VALOR_LIQUIDO\n"
        "  FROM KORVA_FIN.TRANSACAO_LIQUIDACAO_CHEQUE TL\n"
        "  JOIN KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO L ON L.ID_TRANSACAO_LIQUIDACAO_CHEQUE = TL.ID_TRANSACAO_LIQUIDACAO_CHEQUE\n"
        "  JOIN KORVA_FIN.CHEQUE_PRE C ON C.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
        " WHERE TL.ID_TRANSACAO_PAGAMENTO = :ID_PAGAMENTO_FATURA\n"
        " ORDER BY C.SEQUENCIAL_CHEQUE_PRE, C.CODIGO_BANCO");
    // The query filters by payment transaction. That works because a "T" row of the list without a
    // movement carries its transaction in ID_PAGAMENTO_FATURA.
    Q_ChequeMovimento->BeforeOpen = [this](db::TDataSet&) {
        Q_ChequeMovimento->ParamByName("ID_PAGAMENTO_FATURA").SetAsFloat(Num(Q_Cheque->FieldByName("ID_PAGAMENTO_FATURA")));
    };
    Q_ChequeMovimento->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_LIQUIDO"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    };
    DS_ChequeMovimento = std::make_unique<db::TDataSource>(Q_ChequeMovimento.get());

    // Only the latest reversal of each title dated in the period, of a title not paid again.
    Qr_Estorno = pagamento::Consulta(
        "Qr_Estorno",
        "SELECT /* PRG # 3739 */ M.SEQUENCIAL_CONTA_CORRENTE, EP.DATA, M.ESPECIE CODIGO_ESPECIE, M.DOCUMENTO,\n"
        "       MAX(B.TIPO) TIPO, MAX(B.DESCRICAO) DESCRICAO_BAIXA, H.DESCRICAO HISTORICO_BANCARIO,\n"
        "       TO_CHAR(CC.NUMERO_CONTA) || '-' || CC.DIGITO_CONTA CONTA_CORRENTE, CC.NUMERO_CONTA,\n"
        "       MAX(I.CIFRA) CIFRA, M.VALOR, M.SEQUENCIAL_MOVIMENTO SEQUENCIAL_MOVIMENTO_BANCARIO, M.SITUACAO,\n"
        "       M.NOMINAL, EP.ID_ESTORNO_PAGAMENTO\n"
        "  FROM KORVA_FIN.ESTORNO_PAGAMENTO EP\n"
        "  JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = EP.ID_MOVIMENTO_GERADO\n"
        "  JOIN KORVA_FIN.ESTORNO_PAGAMENTO_TITULO EPT ON EPT.ID_ESTORNO_PAGAMENTO = EP.ID_ESTORNO_PAGAMENTO\n"
        "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = EPT.SEQUENCIAL_TITULO_PAGAR\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.CODIGO_HISTORICO_BANCARIO = M.CODIGO_HISTORICO\n"
        "  LEFT JOIN KORVA_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = EPT.CODIGO_TIPO_BAIXA\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = NVL(EPT.CODIGO_INDICE, (SELECT K.MOEDA_NACIONAL FROM "
        "KORVA.CONFIG_KORVA K))\n"
        " WHERE TRUNC(EP.DATA) BETWEEN TRUNC(:DATA_INICIAL) AND TRUNC(:DATA_FINAL)\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO PT\n"
        "                    WHERE PT.SEQUENCIAL_TITULO_PAGAR = EPT.SEQUENCIAL_TITULO_PAGAR)\n"
        "   AND EP.ID_ESTORNO_PAGAMENTO = (SELECT MAX(E2.ID_ESTORNO_PAGAMENTO) FROM KORVA_FIN.ESTORNO_PAGAMENTO E2\n"
        "                                    JOIN KORVA_FIN.ESTORNO_PAGAMENTO_TITULO T2\n"
        "                                      ON T2.ID_ESTORNO_PAGAMENTO = E2.ID_ESTORNO_PAGAMENTO\n"
        "                                   WHERE T2.SEQUENCIAL_TITULO_PAGAR = EPT.SEQUENCIAL_TITULO_PAGAR\n"
        "                                     AND TRUNC(E2.DATA) BETWEEN TRUNC(:DATA_INICIAL) AND TRUNC(:DATA_FINAL))\n"
        "   AND T.CODIGO_EMPRESA = DECODE(NVL(:CODIGO_EMPRESA, 0), 0, M.CODIGO_EMPRESA, :CODIGO_EMPRESA)\n"
        " GROUP BY M.SEQUENCIAL_CONTA_CORRENTE, EP.DATA, M.ESPECIE, M.DOCUMENTO, H.DESCRICAO, CC.NUMERO_CONTA,\n"
        "          CC.DIGITO_CONTA, M.VALOR, M.SEQUENCIAL_MOVIMENTO, M.SITUACAO, M.NOMINAL, EP.ID_ESTORNO_PAGAMENTO\n"
        " ORDER BY EP.DATA, EP.ID_ESTORNO_PAGAMENTO");
    // The period and company are read from the screen at each opening, so closing and opening the
    // query is enough to search again. Company 0 makes the DECODE compare the title's company with
    // the movement's own.
    Qr_Estorno->BeforeOpen = [this](db::TDataSet&) {
        Qr_Estorno->ParamByName("DATA_INICIAL").SetAsDate(rtl::DateOf(Edt_DataInicial->Date()));
        Qr_Estorno->ParamByName("DATA_FINAL").SetAsDate(rtl::DateOf(Edt_DataFinal->Date()));
        Qr_Estorno->ParamByName("CODIGO_EMPRESA").SetAsInteger(EmpresaEscolhida());
    };
    // Undoing needs a reversal at the cursor, so the button follows whether the search found
    // anything.
    Qr_Estorno->AfterOpen = [this](db::TDataSet& d) {
        if (db::TField* f = d.FindField("VALOR")) f->SetDisplayFormat(",0.00");
        SpdB_DesfazerBaixa->SetEnabled(!d.IsEmpty());
    };
    // The titles follow the reversal at the cursor. They are closed first so that an empty list
    // does not keep showing those of the former row.
    Qr_Estorno->AfterScroll = [this](db::TDataSet& d) {
        if (d.ControlsDisabled()) return;
        Qr_TitulosEstornos->Close();
        if (!d.IsEmpty()) Qr_TitulosEstornos->Open();
    };
    Qr_Estorno->AfterClose = [this](db::TDataSet&) { Qr_TitulosEstornos->Close(); };
    DS_Estorno = std::make_unique<db::TDataSource>(Qr_Estorno.get());
    Qr_TitulosEstornos = pagamento::Consulta(
        "Qr_TitulosEstornos",
        "SELECT /* PRG # 3739 */ EPT.ID_ESTORNO_PAGAMENTO_TITULO, T.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE,\n"
        "       T.NUMERO_TITULO, SUBSTR(KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), 1, 40) RAZAO_SOCIAL,\n"
        "       EPT.VALOR_BRUTO, NVL(EPT.ACRESCIMO1, 0) + NVL(EPT.ACRESCIMO2, 0) ACRESCIMO,\n"
        "       NVL(EPT.DESCONTO1, 0) + NVL(EPT.DESCONTO2, 0) DESCONTO, EPT.VALOR_LIQUIDO, EPT.SEQUENCIAL_TITULO_PAGAR,\n"
        "       EPT.ID_ESTORNO_PAGAMENTO, EPT.CODIGO_TIPO_BAIXA, EPT.CODIGO_INDICE MOEDA_PAGAMENTO, EPT.DATA_PAGAMENTO DATA,\n"
        "       EPT.ID_TITULO_PAGAR_MODALIDADE, EPT.ID_INTEGRACAO_CONTABIL, T.CODIGO_EMPRESA, T.CODIGO_FORNECEDOR\n"
        "  FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO EPT\n"
        "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = EPT.SEQUENCIAL_TITULO_PAGAR\n"
        "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        " WHERE EPT.ID_ESTORNO_PAGAMENTO = :id_estorno_pagamento ORDER BY EPT.ID_ESTORNO_PAGAMENTO_TITULO");
    // The key is taken from the reversal list at the moment of opening, so that list has to be
    // open and on a row.
    Qr_TitulosEstornos->BeforeOpen = [this](db::TDataSet&) {
        Qr_TitulosEstornos->ParamByName("id_estorno_pagamento")
            .SetValue(Qr_Estorno->FieldByName("ID_ESTORNO_PAGAMENTO").Value());
    };
    Qr_TitulosEstornos->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_BRUTO", "ACRESCIMO", "DESCONTO", "VALOR_LIQUIDO"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    };
    DS_TitulosEstornos = std::make_unique<db::TDataSource>(Qr_TitulosEstornos.get());
}

// Builds both tabs in code. CriaConsultasPagos must run first, because the grids receive its data
// sources by pointer. The control names are plain text given at creation, and the pointers are
// kept in members so that the button rules can reach them.
void TF_Pagamento_Titulo_Novo::CriaControlesPagos() {
    // The action is copied into the click handler, so it outlives this method. It captures the
    // form, not the local variables.
    auto botao = [this](ui::TWinControl* pai, const char* nome, const char* caption, std::function<void()> f) {
        ui::TSpeedButton& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, pai);
        b.SetCaption(caption);
        if (f) b.OnClick = [f](ui::TObject*) { f(); };
        return &b;
    };
    // Each pair is a field name and its column title. The columns are read only, so changes go
    // through the buttons and not through the grid.
    auto grade = [this](ui::TWinControl* pai, const char* nome, db::TDataSource* fonte,
                        std::initializer_list<std::pair<const char*, const char*>> colunas) {
        ui::TDBGrid& g = ui::CreateControl<ui::TDBGrid>(*this, nome, pai);
        g.SetDataSource(fonte);
        g.SetTabStop(true);
        for (auto [campo, titulo] : colunas) g.AddColumn(campo, titulo).ReadOnly = true;
        return &g;
    };
    ui::TWinControl* pagos = TabSheet2;
    ui::CreateControl<ui::TLabel>(*this, "Label9", pagos).SetCaption("Período");
    dDataInicial = &ui::CreateControl<ui::TDateEdit>(*this, "dDataInicial", pagos);
    dDataFinal = &ui::CreateControl<ui::TDateEdit>(*this, "dDataFinal", pagos);
    dDataInicial->SetTabStop(true);
    dDataFinal->SetTabStop(true);
    b_ExecutaTit = botao(pagos, "b_ExecutaTit", "", [this] { b_ExecutaTitClick(); });
    ui::CreateControl<ui::TLabel>(*this, "Label10", pagos).SetCaption("Movimento");
    cxGridMovimento = grade(pagos, "cxGridMovimento", DS_Cheque.get(),
                            {{"SEQUENCIAL_MOVIMENTO_BANCARIO", "Chave"}, {"DATA", "Data"}, {"CODIGO_ESPECIE", "Esp."},
                             {"DOCUMENTO", "Documento"}, {"DESCRICAO_BAIXA", "Tipo Baixa"},
                             {"HISTORICO_BANCARIO", "Histórico Bancário"}, {"CONTA_CORRENTE", "Conta Corrente"},
                             {"CIFRA", "Moeda"}, {"VALOR", "Valor"}});
    SpeedButton2 = botao(pagos, "SpeedButton2", "C&ancelar", [this] { SpeedButton2Click(); });
    b_trocar = botao(pagos, "b_trocar", "&Trocar", [this] { b_trocarClick(); });
    b_DetalheLiquidacao = botao(pagos, "b_DetalheLiquidacao", "&Detalhe", [this] { b_DetalheLiquidacaoClick(); });
    b_DetalheLiquidacao->SetVisible(false);
    ui::CreateControl<ui::TLabel>(*this, "Label11", pagos).SetCaption("Valor Total");
    lbValorTotal = &ui::CreateControl<ui::TLabel>(*this, "lbValorTotal", pagos);
    ui::CreateControl<ui::TLabel>(*this, "Label12", pagos).SetCaption("Quantidade");
    lbQuantidade = &ui::CreateControl<ui::TLabel>(*this, "lbQuantidade", pagos);
    ui::CreateControl<ui::TLabel>(*this, "Label13", pagos).SetCaption("Detalhes");
    cxGridDetalhe = grade(pagos, "cxGridDetalhe", DS_Detalhe.get(),
                          {{"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"CODIGO_ESPECIE", "Esp."}, {"NUMERO_TITULO", "Título"},
                           {"DESCRICAO", "Descrição"}, {"VALOR_BRUTO", "Bruto"}, {"ACRESCIMO", "Acréscimo"},
                           {"DESCONTO", "Desconto"}, {"VALOR_LIQUIDO", "Líquido"}});
    // A double click does the same as the button and respects its state, so a row that may not be
    // modified cannot be opened this way either. The button is created a few lines below, which is
    // fine because it is looked up at click time.
    cxGridDetalhe->OnDblClick = [this](ui::TObject*) {
        if (b_modifica->Enabled()) b_modifica->Click();
    };
    SpeedButton4 = botao(pagos, "SpeedButton4", "C&ancelar", [this] { SpeedButton4Click(); });
    b_modifica = botao(pagos, "b_modifica", "&Modifica", [this] { b_modificaClick(); });
    b_estornar = botao(pagos, "b_estornar", "Estorna&r", [this] { b_estornarClick(); });
    pnlCheques = &ui::CreateControl<ui::TPanel>(*this, "pnlCheques", pagos);
    pnlCheques->SetCaption("Cheques");
    // Shown when the cursor is on a "T" row and hidden again when the list closes.
    pnlCheques->SetVisible(false);
    cxGridCheques = &ui::CreateControl<ui::TcxGrid>(*this, "cxGridCheques", pnlCheques);
    cxGridChequesDBTV = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "cxGridChequesDBTV", cxGridCheques);
    cxGridCheques->Levels().Add(*cxGridChequesDBTV);
    {
        ui::TcxGridDBTableView& g = *cxGridChequesDBTV;
        g.SetReadOnly(true);
        for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"SEQUENCIAL_CHEQUE_PRE", "Chave"}, {"CODIGO_BANCO", "Banco"},   {"CODIGO_AGENCIA", "Agência"},
                 {"NUMERO_CONTA", "Conta"},          {"NUMERO_CHEQUE", "Cheque"}, {"CODIGO_CLIENTE", "Cliente"},
                 {"SACADO", "Sacado"},               {"DATA_BAIXA", "Data Baixa"}, {"DESCRICAO_BAIXA", "Tipo Baixa"},
                 {"VALOR", "Valor"},                 {"VALOR_LIQUIDO", "Valor Liquído"}})
            g.AddColumn(campo, titulo);
        // The footer adds up both value columns and counts the cheques by their key.
        g.ShowFooter = true;
        g.FooterSummaryItems.push_back({"VALOR", ui::TcxSummaryKind::skSum, "#,###,###,##0.00"});
        g.FooterSummaryItems.push_back({"VALOR_LIQUIDO", ui::TcxSummaryKind::skSum, "#,###,###,##0.00"});
        g.FooterSummaryItems.push_back({"SEQUENCIAL_CHEQUE_PRE", ui::TcxSummaryKind::skCount, "0"});
        g.SetDataSource(DS_ChequeMovimento.get());
    }
    // Nothing can be cancelled, modified, reversed or swapped until a search has returned rows and
    // the button rules have run.
    for (ui::TSpeedButton* b : {SpeedButton2, SpeedButton4, b_modifica, b_estornar, b_trocar}) b->SetEnabled(false);

    ui::TWinControl* estornos = TabS_BaixasEstornadas;
    ui::CreateControl<ui::TLabel>(*this, "Label14", estornos).SetCaption("Período");
    Edt_DataInicial = &ui::CreateControl<ui::TDateEdit>(*this, "Edt_DataInicial", estornos);
    Edt_DataFinal = &ui::CreateControl<ui::TDateEdit>(*this, "Edt_DataFinal", estornos);
    Edt_DataInicial->SetTabStop(true);
    Edt_DataFinal->SetTabStop(true);
    SpB_BaixasEstornadas = botao(estornos, "SpB_BaixasEstornadas", "", [this] { SpB_BaixasEstornadasClick(); });
    cxGridEstorno = grade(estornos, "cxGridEstorno", DS_Estorno.get(),
                          {{"SEQUENCIAL_MOVIMENTO_BANCARIO", "Chave"}, {"DATA", "Data"}, {"CODIGO_ESPECIE", "Espécie"},
                           {"DOCUMENTO", "Documento"}, {"DESCRICAO_BAIXA", "Tipo Baixa"},
                           {"HISTORICO_BANCARIO", "Histórico Bancário"}, {"CONTA_CORRENTE", "Conta Corrente"},
                           {"CIFRA", "Moeda"}, {"VALOR", "Valor"}});
    SpdB_DesfazerBaixa = botao(estornos, "SpdB_DesfazerBaixa", "&Desfazer", [this] { SpdB_DesfazerBaixaClick(); });
    SpdB_DesfazerBaixa->SetEnabled(false);
    cxGridTitulosEstornos =
        grade(estornos, "cxGridTitulosEstornos", DS_TitulosEstornos.get(),
              {{"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"CODIGO_ESPECIE", "Espécie"}, {"NUMERO_TITULO", "Título"},
               {"RAZAO_SOCIAL", "Razão Social Fornecedor"}, {"VALOR_BRUTO", "Bruto"}, {"ACRESCIMO", "Acréscimo"},
               {"DESCONTO", "Desconto"}, {"VALOR_LIQUIDO", "Líquido"}});
}

// The data source tells which list belongs to the current row. Callers must still check that the
// returned query is open and has rows, because Q_Titulo is also the answer before the first
// search.
db::TQuery& TF_Pagamento_Titulo_Novo::DetalheAtual() {
    return DS_Detalhe->DataSet() == Q_Pagamento_Fatura.get() ? *Q_Pagamento_Fatura : *Q_Titulo;
}

// ---------------------------------------------------------------- search and button rules

void TF_Pagamento_Titulo_Novo::b_ExecutaTitClick() {
    // Closed first because the parameters change. The close also clears the cheque list and hides
    // its panel through AfterClose.
    Q_Cheque->Close();
    Q_Cheque->ParamByName("DATA_INICIAL").SetAsDate(rtl::DateOf(dDataInicial->Date()));
    Q_Cheque->ParamByName("DATA_FINAL").SetAsDate(rtl::DateOf(dDataFinal->Date()));
    Q_Cheque->ParamByName("EMPRESA").SetAsInteger(EmpresaEscolhida());
    Q_Cheque->ParamByName("LOCAL").SetAsInteger(LocalEscolhido());
    // With 1 here the local company chosen below the search is ignored by the filter, and with
    // another value the title's local company must match.
    Q_Cheque->ParamByName("UTILIZA_EMPRESA_LOCAL_CC").SetAsFloat(V_UtilizaEmpresaLocalConformeContaCorrente);
    Q_Cheque->Open();
    // Runs after the opening, since the rules read the current row and need to know whether the
    // search found anything.
    AtualizaBotoesPagos(true);
}

// With pesquisa on, the buttons are first set from the result of the search and then limited by
// the origin of the row. With it off, only the origin rules apply, on top of what
// Q_ChequeAfterScroll has just set. The origin rules come last in both cases because they take
// rights away.
void TF_Pagamento_Titulo_Novo::AtualizaBotoesPagos(bool pesquisa) {
    db::TQuery& c = *Q_Cheque;
    const bool linhas = c.Active() && !c.IsEmpty();
    if (pesquisa) {
        if (linhas) {
            const bool pode = permite_cancelar == 1;
            SpeedButton2->SetEnabled(pode);
            SpeedButton4->SetEnabled(pode);
            // A reversal needs a bank movement, so a payment without one, which has 0 here, leaves
            // the button off even for a user with the right.
            b_estornar->SetEnabled(pode && Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO")) != 0);
            b_modifica->SetEnabled(true);
        } else {
            for (ui::TSpeedButton* b : {SpeedButton2, SpeedButton4, b_modifica, b_estornar, b_trocar})
                b->SetEnabled(false);
            // With no movement at the cursor the details would belong to an earlier search, so
            // both lists are closed.
            Q_Titulo->Close();
            Q_Pagamento_Fatura->Close();
        }
        // The single title button copies the state that the reversal button received just above.
        if (linhas && c.FieldByName("TIPO").AsString() == "T") SpeedButton4->SetEnabled(b_estornar->Enabled());
    }
    // the origin rules
    const std::string origem = linhas ? rtl::Trim(c.FieldByName("ORIGEM_LANCAMENTO").AsString()) : "";
    b_DetalheLiquidacao->SetVisible(origem == "LTP");
    // A payment that came from another process can be cancelled as a whole but not changed,
    // reversed or cancelled title by title. The button of the whole cancellation is therefore left
    // as it was.
    if (!origem.empty()) {
        b_modifica->SetEnabled(false);
        SpeedButton4->SetEnabled(false);
        b_estornar->SetEnabled(false);
    }
}

// Brings the details, the cheque list and the buttons in line with the movement at the cursor. It
// opens one of the two detail queries and closes the other, so later code can tell the kind of
// payment from which one is open.
void TF_Pagamento_Titulo_Novo::Q_ChequeAfterScroll() {
    db::TQuery& c = *Q_Cheque;
    // While the totals are being added up the controls are disabled, and opening details for each
    // row passed would be wasted work.
    if (c.ControlsDisabled() || c.IsEmpty()) {
        AtualizaBotoesPagos(false);
        return;
    }
    const bool pode = permite_cancelar == 1;
    const std::string tipo = c.FieldByName("TIPO").AsString();
    if (Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO")) != 0) {
        Q_Titulo->Close();
        // A movement number other than 0 means the paid titles are in PAGAMENTO_TITULO, and
        // otherwise they are in PAGAMENTO_FATURA. The parameters are set on a closed query and
        // take effect when it opens.
        Q_Titulo->ParamByName("movimento").SetAsFloat(Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO")));
        Q_Titulo->ParamByName("USUARIO").SetAsString(Usuario());
        Q_Titulo->Open();
        // The source is switched before the other query is closed, so the grid is not left on a
        // dataset that has just been emptied.
        DS_Detalhe->SetDataSet(Q_Titulo.get());
        Q_Pagamento_Fatura->Close();
        b_estornar->SetEnabled(pode);
    } else {
        Q_Pagamento_Fatura->Close();
        Q_Pagamento_Fatura->ParamByName("id_pagamento_fatura").SetAsFloat(Num(c.FieldByName("ID_PAGAMENTO_FATURA")));
        // The type decides how the number is read: as a payment for ordinary rows, and as a
        // transaction covering several payments for "T" and "CD".
        Q_Pagamento_Fatura->ParamByName("Tipo").SetAsString(tipo);
        Q_Pagamento_Fatura->ParamByName("USUARIO").SetAsString(Usuario());
        Q_Pagamento_Fatura->Open();
        DS_Detalhe->SetDataSet(Q_Pagamento_Fatura.get());
        Q_Titulo->Close();
        b_estornar->SetEnabled(false);
    }
    // A swap needs both a cheque and permission for its settlement type. The species is trimmed
    // before the comparison because the column may be padded with blanks.
    b_trocar->SetEnabled(rtl::Trim(c.FieldByName("CODIGO_ESPECIE").AsString()) == "CHE" &&
                         pagamento::Inteiro(Primeiro("SELECT KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(:tipo) FROM DUAL",
                                                     {{"tipo", c.FieldByName("CODIGO_TIPO_BAIXA").Value()}})) == 1);
    if (tipo != "T") {
        Q_ChequeMovimento->Close();
        pnlCheques->SetVisible(false);
        SpeedButton4->SetEnabled(pode);
    } else {
        pnlCheques->SetVisible(true);
        b_estornar->SetEnabled(false);
        Q_ChequeMovimento->Close();
        Q_ChequeMovimento->Open();
        // The reversal button was switched off three lines above, so this also switches off the
        // cancellation of a single title. The titles paid with received cheques are cancelled
        // together.
        SpeedButton4->SetEnabled(b_estornar->Enabled());
    }
    // Must stay last. The lines above set the buttons by kind of payment, and this call then
    // withdraws those that the origin of the row does not allow.
    AtualizaBotoesPagos(false);
}

// ---------------------------------------------------------------- shared checks

void TF_Pagamento_Titulo_Novo::ValidaBaixaConversao(double titulo) {
    // One conversion item with this title as its origin is enough to refuse. It throws an ordinary
    // exception, so each caller chooses how to show the message.
    if (!Primeiro("SELECT 1 FROM KORVA_FIN.ITEM_CONVERSAO_PAGAR WHERE SEQUENCIAL_TITULO_ORIGEM = :titulo",
                  {{"titulo", rtl::Variant(titulo)}})
             .IsNull())
        throw rtl::Exception(
            "Atenção! Baixas realizadas atraves do processo de conversão não podem ser canceladas. A conversão deverá "
            "ser desfeita e a baixa será cancelada automaticamente.");
}

// Either sign is enough, the situation 'C' or a reconciliation date. With 0, as for a payment
// without a movement, the answer depends on there being no movement with that number.
bool TF_Pagamento_Titulo_Novo::MovimentoConciliado(double movimento) {
    return !Primeiro("SELECT 1 FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :movimento_bancario "
                     "AND (SITUACAO = 'C' OR DATA_CONCILIACAO IS NOT NULL)",
                     {{"movimento_bancario", rtl::Variant(movimento)}})
                .IsNull();
}

// ---------------------------------------------------------------- cancellations

// The right (checked here too: a disabled button is not the only way in) and the conversion check.
void TF_Pagamento_Titulo_Novo::VerificaCancelamento() {
    // Called first by both cancellation buttons, before any question is put to the user and before
    // a transaction is opened.
    if (permite_cancelar != 1) Aviso(kSemPermissao, ui::TMsgDlgType::mtError);
    try {
        ValidaBaixaConversao(Num(Q_Cheque->FieldByName("SEQUENCIAL_TITULO_PAGAR")));
    } catch (const rtl::Exception& e) {
        // The message is shown here and replaced by an abort, so the caller stops without a second
        // message being shown for the same cause.
        ui::MessageBox(db::MensagemParaUsuario(e.what()), Caption(), ui::MB_OK | ui::MB_ICONERROR);
        rtl::Abort();
    }
}

namespace {

// A numbered cheque is withdrawn only with a justification: asked before the
// cancellation's transaction, recorded inside it (GravaJustificativa); empty
// when the row is no numbered cheque.
std::string JustificaCheque(db::TQuery& c) {
    // A document of "-" marks a cheque without a number, which needs no justification. The empty
    // text returned here is also what makes GravaJustificativa record nothing.
    if (rtl::Trim(c.FieldByName("CODIGO_ESPECIE").AsString()) != "CHE" ||
        rtl::Trim(c.FieldByName("DOCUMENTO").AsString()) == "-")
        return {};
    auto dialogo = ui::MakeOwned<TF_Pagamento_Titulo_Novo_Cancelar_Cheque>("F_Pagamento_Titulo_Novo_Cancelar_Cheque");
    // Closing the dialog in another way stops the cancellation, and since no transaction is open
    // yet there is nothing to undo.
    if (dialogo->ShowModal() != ui::mrOk) throw rtl::Exception("Justificativa não informada.");
    return dialogo->Justificativa;
}

// Runs inside the cancellation's transaction and before the movement is deleted, so the record of
// the withdrawn cheque and the removal of its payment stand or fall together. The account, number
// and value are read from the list row, which still holds them.
void GravaJustificativa(db::TQuery& c, const std::string& justificativa) {
    if (justificativa.empty()) return;
    pagamento::GravaChequeCancelado(c.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value(), c.FieldByName("DOCUMENTO").Value(),
                                    c.FieldByName("VALOR").Value(), justificativa, "/*PRG #8149*/");
}

// Whether an electronic payment not refused by the bank still holds the
// titles of the row at the cursor (a movement's, a payment's or a received
// cheque transaction's).
bool LinhaComPagamentoEletronico(db::TQuery& c) {
    // The titles are found in one of three ways, by movement, by the row's own title, or through
    // the payments of a cheque transaction. The first pending item found is enough to answer yes.
    const double movimento = Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO"));
    if (movimento != 0) {
        // A movement is tested in one query over all its titles. Here the portfolio value is not
        // looked at, while the two other ways let a title with a positive one through.
        auto pendente = Comando(
            "SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO IE JOIN KORVA_FIN.PAGAMENTO_TITULO PT\n"
            "    ON PT.SEQUENCIAL_TITULO_PAGAR = IE.SEQUENCIAL_TITULO_PAGAR\n"
            " WHERE PT.SEQUENCIAL_MOVIMENTO = :movimento AND IE.RETORNO <> 'R'");
        pendente->ParamByName("movimento").SetAsFloat(movimento);
        pendente->Open();
        return !pendente->IsEmpty();
    }
    if (c.FieldByName("TIPO").AsString() != "T") return ItemEletronicoPendente(Num(c.FieldByName("SEQUENCIAL_TITULO_PAGAR")), true);
    // A "T" row shows 0 as its title, so the titles have to be read from the transaction whose
    // number is in ID_PAGAMENTO_FATURA.
    auto titulos = Comando("SELECT DISTINCT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA "
                           "WHERE ID_TRANSACAO_PAGAMENTO = :id");
    titulos->ParamByName("id").SetAsFloat(Num(c.FieldByName("ID_PAGAMENTO_FATURA")));
    titulos->Open();
    for (titulos->First(); !titulos->Eof(); titulos->Next())
        if (ItemEletronicoPendente(titulos->Fields()[0].AsFloat(), true)) return true;
    return false;
}

// What a cancellation refuses or asks, shown before its transaction: a user
// reading a message holds no write lock that another workstation's save
// waits on. The refusals are checked again inside the transaction.
template <typename Pergunta>
auto PerguntaAntes(Pergunta pergunta) {
    // Returns what the question returns, here the justification. Aborts pass unchanged because
    // they carry no text for the user, while other failures get the closing words that the errors
    // inside the transaction also have.
    try {
        return pergunta();
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw rtl::Exception(std::string(e.what()) + kOperacaoCancelada);
    }
}

}  // namespace

// Cancels the whole payment at the cursor. The order is right and conversion, confirmation,
// reconciliation, the questions that may refuse, and last the transaction with CancelaLinha.
// Anything that waits for the user belongs before StartTransaction.
void TF_Pagamento_Titulo_Novo::SpeedButton2Click() {
    db::TQuery& c = *Q_Cheque;
    if (!c.Active() || c.IsEmpty()) return;
    VerificaCancelamento();
    if (ui::MessageDlg("Você deseja realmente cancelar a baixa ?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes) {
        if (cxGridMovimento->CanFocus()) cxGridMovimento->SetFocus();
        return;
    }
    if (MovimentoConciliado(Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO"))))
        Aviso(kConciliado, ui::TMsgDlgType::mtError);
    db::TDatabase& banco = *c.Database();
    double titulo = 0;
    // Shared by success and failure. After an ordinary error CancelaLinha has already rolled back,
    // so no transaction is open and just the lists are refreshed. The refresh moves the cursor, so
    // nothing after it may read the cancelled row from the list.
    auto fim = [&] {
        if (banco.InTransaction()) banco.Commit();
        b_ExecutaTitClick();
        Reativa_Sql(nullptr);
    };
    try {
        const std::string justificativa = PerguntaAntes([&] {
            // A payment without a movement has no cheque number to withdraw, so it is tested for
            // an electronic payment and goes on with an empty justification.
            if (Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO")) == 0) {
                if (LinhaComPagamentoEletronico(c)) RecusaCancelamento(kPagamentoEletronico);
                return std::string();
            }
            // With three titles in the details, each has to be cancelled through the detail
            // button. This way goes on for a movement that shows one title or none.
            if (Q_Titulo->Active() && Q_Titulo->RecordCount() > 1)
                Aviso("ATENÇÃO: Para o cancelamento deste movimento é necessário cancelar todos os títulos que estão "
                      "nos detalhes abaixo!",
                      ui::TMsgDlgType::mtError);
            if (LinhaComPagamentoEletronico(c)) RecusaCancelamento(kPagamentoEletronico);
            return JustificaCheque(c);
        });
        // A transaction that is already open is joined instead of started again, and fim then
        // commits it.
        if (!banco.InTransaction()) banco.StartTransaction();
        CancelaLinha(titulo, justificativa);
    } catch (...) {
        fim();
        throw;
    }
    fim();
    // Reached on success, after the commit, when the payments are gone and the title may have no
    // transaction lines left to keep. The title number was saved by CancelaLinha, because the
    // lists have been read again since.
    LimpaTransacaoTitulo(titulo);
}

// Does the writing for a whole payment inside the caller's transaction. It has three ways: a bank
// movement, a payment without one, and a payment with received cheques. The title is handed back
// through the reference before the first statement, for the log and for the cleaning up
// afterwards. Failures roll everything back here and not in the caller.
void TF_Pagamento_Titulo_Novo::CancelaLinha(double& titulo, const std::string& justificativa) {
    db::TQuery& c = *Q_Cheque;
    db::TDatabase& banco = *c.Database();
    const double movimento = Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO"));
    const double idPagamento = Num(c.FieldByName("ID_PAGAMENTO_FATURA"));
    const std::string tipo = c.FieldByName("TIPO").AsString();
    const bool comMovimento = movimento != 0;
    if (comMovimento) {
        titulo = Q_Titulo->Active() && !Q_Titulo->IsEmpty() ? Num(Q_Titulo->FieldByName("SEQUENCIAL_TITULO_PAGAR")) : 0;
    } else {
        titulo = Q_Pagamento_Fatura->Active() && !Q_Pagamento_Fatura->IsEmpty()
                     ? Num(Q_Pagamento_Fatura->FieldByName("SEQUENCIAL_TITULO_PAGAR"))
                     : 0;
    }
    // Remembers whether the movement had visible titles. The details are not read again after the
    // delete, so the later steps use this flag to decide whether the movement itself may go.
    const bool detalhe = comMovimento && Q_Titulo->Active() && !Q_Titulo->IsEmpty();
    try {
        // Q_Titulo is open for rows with a movement and closed for the others, so the withholding
        // receipt is cancelled in the first case. It is done while the payment still exists.
        if (Q_Titulo->Active() && !Q_Titulo->IsEmpty())
            Executa("BEGIN KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.CANCELA_COMPROVANTE_RETENCAO(:p_sequencial_titulo_pagar); "
                    "END;",
                    {{"p_sequencial_titulo_pagar", Q_Titulo->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value()}});
        // asked before, checked again under the write lock
        if (LinhaComPagamentoEletronico(c)) throw rtl::Exception(kPagamentoEletronico);
        if (comMovimento) {
            GravaJustificativa(c, justificativa);
            if (detalhe) {
                RemoveBaixas("PAGAMENTO_TITULO", "SEQUENCIAL_MOVIMENTO = :movimento",
                             {{"movimento", rtl::Variant(movimento)}});
            }
            // Read after the settlement rows were removed, so what still counts here are mainly
            // the titles of earlier reversals.
            const auto [contador, valor] = RestoMovimento(movimento);
            // If a reversed title of 80 remains, the movement is kept and its value becomes 80. If
            // nothing remains, the movement goes as well, after its reconciliation rows when it
            // has any.
            if (contador != 0) {
                Executa("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET VALOR = :valor WHERE SEQUENCIAL_MOVIMENTO = :movimento",
                        {{"valor", rtl::Variant(valor)}, {"movimento", rtl::Variant(movimento)}});
                Executa("DELETE FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento",
                        {{"movimento", rtl::Variant(movimento)}});
            } else {
                // These rows point to the movement, so they are removed before it.
                if (c.FieldByName("SITUACAO").AsString() == "C")
                    Executa("DELETE FROM KORVA_FIN.CONCILIACAO WHERE SEQUENCIAL_MOVIMENTO = :movimento",
                            {{"movimento", rtl::Variant(movimento)}});
                if (detalhe)
                    Executa("DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :movimento",
                            {{"movimento", rtl::Variant(movimento)}});
            }
        } else if (tipo != "T") {
            // A compensation involves receivable titles too and has its own undo, which works by
            // transaction. The row may name a payment instead, so TransacaoCompensacao finds the
            // transaction first.
            if (rtl::Trim(c.FieldByName("ORIGEM_LANCAMENTO").AsString()) == "LTP") {
                CancelaCompensacao(TransacaoCompensacao(c));
            } else {
                RemoveBaixas("PAGAMENTO_FATURA", "ID_PAGAMENTO_FATURA = :id", {{"id", rtl::Variant(idPagamento)}});
            }
        } else {
            // the cheque settlement of the payment; its cancel gives the cheques back and
            // takes from the titles what it paid (they are not opened a second time here)
            const rtl::Variant liquidacao =
                Primeiro("SELECT MIN(ID_TRANSACAO_LIQUIDACAO_CHEQUE) FROM KORVA_FIN.TRANSACAO_LIQUIDACAO_CHEQUE "
                         "WHERE ID_TRANSACAO_PAGAMENTO = :id",
                         {{"id", rtl::Variant(idPagamento)}});
            // The number is the transaction's, so the payments are reached through
            // TRANSACAO_PAGAR_EFETUADA. The text serves both removals below, and both need :id.
            const char* pagamentos =
                "ID_PAGAMENTO_FATURA IN (SELECT ID_PAGAMENTO_FATURA FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA "
                "WHERE ID_TRANSACAO_PAGAMENTO = :id)";
            if (liquidacao.IsNullOrEmpty())
                RemoveBaixas("PAGAMENTO_FATURA", pagamentos, {{"id", rtl::Variant(idPagamento)}});
            else
                Executa(std::string("DELETE FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ") + pagamentos,
                        {{"id", rtl::Variant(idPagamento)}});
            // in the cancellation's own transaction: a failure undoes the payments' removal too
            if (!liquidacao.IsNullOrEmpty())
                Executa("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.cancel_transacaoliquidacao_chq("
                        ":id_transacao_liquidacao); END;",
                        {{"id_transacao_liquidacao", liquidacao}});
        }
        // The log is written inside the try, so a failure while writing it also undoes the
        // cancellation.
        LogAuditoriaAtivo = true;
        GravaLogAuditoria("Usuário efetuou cancelamento da baixa do título de chave: " + rtl::FormatFloat("0", titulo),
                          "update", "F_Pagamento_Titulo_Novo");
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The test avoids a rollback when a failed statement has already ended the transaction.
        // The new exception keeps the original text, so the user sees the cause together with the
        // notice that nothing was cancelled.
        if (banco.InTransaction()) banco.Rollback();
        throw rtl::Exception(std::string(e.what()) + kOperacaoCancelada);
    }
}

// The compensation of a payment transaction: the payable titles lose the
// sales order the receivables settled against them carried, then each
// receivable settlement linked to the transaction is undone with its links,
// receipts and payments; the titles on both sides open again.
void TF_Pagamento_Titulo_Novo::CancelaCompensacao(double transacao) {
    const rtl::Variant id(transacao);
    // This has to come first. It finds the sales orders through TRANSACAO_RECEBER_PAGAR and the
    // receipts, which the loop below deletes. Just those orders are cleared, and an order the
    // title has from elsewhere stays.
    Executa("UPDATE KORVA_FIN.TITULO_PAGAR SET ID_ORDEM_VENDA = NULL\n"
            " WHERE SEQUENCIAL_TITULO_PAGAR IN (SELECT L.SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR L\n"
            "                                    WHERE L.ID_TRANSACAO_PAGAMENTO = :id)\n"
            "   AND ID_ORDEM_VENDA IN (SELECT O.ID_ORDEM_VENDA FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR TRP\n"
            "          JOIN KORVA_FIN.RECEBIMENTO_FATURA RF ON RF.SEQUENCIAL_RECEBIMENTO_FATURA = TRP.SEQUENCIAL_RECEBIMENTO_FATURA\n"
            "          JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_TITULO_RECEBER = RF.SEQUENCIAL_TITULO_RECEBER\n"
            "          JOIN KORVA_VEN.INVOICE I ON I.NUMERO_INVOICE = RT.NUMERO_INVOICE\n"
            "          JOIN KORVA_VEN.CONTAINER C ON C.ID_INVOICE = I.ID_INVOICE\n"
            "          JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
            "         WHERE TRP.ID_TRANSACAO_PAGAMENTO = :id)",
            {{"id", id}});
    // One link between a receivable settlement, a payment and a receipt, with the receivable title
    // of that receipt. The values stay Variants so that a missing one remains null instead of
    // turning into 0.
    struct Vinculo {
        rtl::Variant liquidacao, pagamento, recebimento, receber;
    };
    std::vector<Vinculo> vinculos;
    {
        // The links are copied into memory because the loop deletes the rows they come from. The
        // outer join keeps a link whose receipt is gone, and its receivable title is then null.
        auto q = Comando(
            "SELECT TRP.ID_TRANSACAO_LIQUIDACAO, TRP.ID_PAGAMENTO_FATURA, TRP.SEQUENCIAL_RECEBIMENTO_FATURA,\n"
            "       MAX(RF.SEQUENCIAL_TITULO_RECEBER)\n"
            "  FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR TRP\n"
            "  LEFT JOIN KORVA_FIN.RECEBIMENTO_FATURA RF ON RF.SEQUENCIAL_RECEBIMENTO_FATURA = TRP.SEQUENCIAL_RECEBIMENTO_FATURA\n"
            " WHERE TRP.ID_TRANSACAO_PAGAMENTO = :id\n"
            " GROUP BY TRP.ID_TRANSACAO_LIQUIDACAO, TRP.ID_TRANSACAO_PAGAMENTO, TRP.ID_PAGAMENTO_FATURA,\n"
            "          TRP.SEQUENCIAL_RECEBIMENTO_FATURA\n"
            " ORDER BY 1, 2, 3");
        q->ParamByName("id").SetValue(id);
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            vinculos.push_back({q->Fields()[0].Value(), q->Fields()[1].Value(), q->Fields()[2].Value(),
                                q->Fields()[3].Value()});
    }
    // Without links nothing would be undone while the log reported a cancellation. The exception
    // makes CancelaLinha roll back, including the update above.
    if (vinculos.empty()) throw rtl::Exception("Compensação financeira da transação " + rtl::FormatFloat("0", transacao) +
                                               " não encontrada!");
    // Payments already removed. If payment 10 was split over receipts 7 and 8 there are two links,
    // and insert reports success for the first one alone.
    std::set<double> pagos;
    for (const Vinculo& v : vinculos) {
        // Deletes every link of the settlement at once, so a second link of the same settlement
        // finds none left. The loop still goes on to that link's own payment and receipt.
        Executa("DELETE FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR WHERE ID_TRANSACAO_LIQUIDACAO = :liquidacao",
                {{"liquidacao", v.liquidacao}});
        Executa("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.cancela_transacao_liquidacao(:liquidacao, 'LTP'); END;",
                {{"liquidacao", v.liquidacao}});
        Executa("BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.cancela_transacao_pagamento(:id); END;", {{"id", id}});
        // a payment split over several receipts is removed (and its title opened) once
        if (!v.pagamento.IsNullOrEmpty() && pagos.insert(v.pagamento.AsFloat()).second) {
            RemoveBaixas("PAGAMENTO_FATURA", "ID_PAGAMENTO_FATURA = :id", {{"id", v.pagamento}});
        }
        // The receipt is removed before ATUALIZA_BAIXA runs, so that the receivable is settled
        // again without it. A null receipt number matches no row.
        Executa("DELETE FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = :id",
                {{"id", v.recebimento}});
        // the receivable's settlement follows what it still has received
        if (!v.receber.IsNullOrEmpty())
            Executa("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:titulo); END;", {{"titulo", v.receber}});
    }
}

// An open title left with no payment drops its lines of earlier transactions.
void TF_Pagamento_Titulo_Novo::LimpaTransacaoTitulo(double titulo) {
    // 0 means that no title was at the cursor of the details when the cancellation began.
    if (titulo == 0) return;
    // The three conditions must hold together: the title has no settlement date, no payment by
    // movement and no payment without one. A title paid in two parts of which one was cancelled
    // keeps its lines, because the other payment is still found.
    Executa("DELETE FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :titulo\n"
            "   AND EXISTS (SELECT 1 FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo\n"
            "                  AND T.DATA_BAIXA IS NULL)\n"
            "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = :titulo)\n"
            "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_FATURA F WHERE F.SEQUENCIAL_TITULO_PAGAR = :titulo)",
            {{"titulo", rtl::Variant(titulo)}});
}

// Cancels one title of the payment at the cursor. A movement that still has other titles stays
// with a smaller value, while SpeedButton2Click removes the payment as a whole.
void TF_Pagamento_Titulo_Novo::SpeedButton4Click() {
    db::TQuery& c = *Q_Cheque;
    if (!c.Active() || c.IsEmpty()) return;
    VerificaCancelamento();
    const double movimento = Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO"));
    if (MovimentoConciliado(movimento)) Aviso(kConciliado, ui::TMsgDlgType::mtError);
    // a received-cheque or compensation row names a transaction, not a payment row
    const std::string tipo = c.FieldByName("TIPO").AsString();
    // For these rows the number in ID_PAGAMENTO_FATURA is a transaction, and using it as a payment
    // number could remove an unrelated payment.
    if (movimento == 0 && (tipo == "T" || tipo == "CD"))
        Aviso("ATENÇÃO: Os títulos deste pagamento são cancelados pelo cancelamento do movimento.",
              ui::TMsgDlgType::mtError);
    db::TDatabase& banco = *c.Database();
    db::TQuery& d = DetalheAtual();
    if (!d.Active() || d.IsEmpty()) rtl::Abort();
    const std::string justificativa = PerguntaAntes([&] {
        // With a movement the title comes from the detail list, since the movement row shows 0.
        // Without one the list row names its title itself.
        const double tituloPendente =
            Num((movimento != 0 ? d : c).FieldByName("SEQUENCIAL_TITULO_PAGAR"));
        if (ItemEletronicoPendente(tituloPendente, true)) RecusaCancelamento(kPagamentoEletronico);
        return movimento != 0 ? JustificaCheque(c) : std::string();
    });
    // Opened after the justification has been given, so that no lock is held while the dialog
    // waits for the user.
    if (!banco.InTransaction()) banco.StartTransaction();
    double titulo = 0;
    try {
        CancelaTituloDetalhe(titulo, justificativa);
    } catch (...) {
        // After an ordinary failure CancelaTituloDetalhe has already rolled back, so InTransaction
        // is false and Commit is not called.
        if (banco.InTransaction()) banco.Commit();
        throw;
    }
    if (banco.InTransaction()) banco.Commit();
    b_ExecutaTitClick();
    // The list was read again, so the cursor goes back to the movement if it still exists. It is
    // gone when its last title was cancelled, and 0 is shared by all payments without a movement.
    // In both cases the filter is taken off and the cursor goes to the first row.
    if (!Q_Cheque->Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", rtl::Variant(movimento)) || movimento == 0) {
        Q_Cheque->SetFiltered(false);
        Q_Cheque->First();
    }
    Reativa_Sql(nullptr);
    // Uses the number saved before the refresh, since the detail list now belongs to whichever row
    // the cursor landed on.
    LimpaTransacaoTitulo(titulo);
}

// Does the writing for a single title inside the transaction the caller opened. As in
// CancelaLinha, the title is handed back by reference and an ordinary failure is rolled back here,
// so the caller just closes the transaction and refreshes.
void TF_Pagamento_Titulo_Novo::CancelaTituloDetalhe(double& titulo, const std::string& justificativa) {
    db::TQuery& c = *Q_Cheque;
    db::TDatabase& banco = *c.Database();
    const double movimento = Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO"));
    db::TQuery& d = DetalheAtual();
    if (!d.Active() || d.IsEmpty()) rtl::Abort();
    // Read before anything is deleted and kept for the caller, whose lists are refreshed before
    // the title is used again.
    titulo = Num(d.FieldByName("SEQUENCIAL_TITULO_PAGAR"));
    try {
        // asked before, checked again under the write lock
        if (movimento != 0) {
            if (ItemEletronicoPendente(titulo, true)) throw rtl::Exception(kPagamentoEletronico);
            GravaJustificativa(c, justificativa);
            // The key of the settlement row is used and not the title, so another payment of the
            // same title is left alone.
            const rtl::Variant pagamento = d.FieldByName("ID_PAGAMENTO_TITULO").Value();
            RemoveBaixas("PAGAMENTO_TITULO", "SEQUENCIAL_PAGAMENTO_TITULO = :id", {{"id", pagamento}});
            // Must follow RemoveBaixas. For a movement of 150 that paid 100 and 50, cancelling the
            // 50 leaves one row and the value becomes 100. Cancelling the 100 afterwards leaves
            // none and the movement is deleted.
            const auto [contador, valor] = RestoMovimento(movimento);
            if (contador <= 0)
                Executa("DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :movimento",
                        {{"movimento", rtl::Variant(movimento)}});
            else
                Executa("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET VALOR = :valor WHERE SEQUENCIAL_MOVIMENTO = :movimento",
                        {{"valor", rtl::Variant(valor)}, {"movimento", rtl::Variant(movimento)}});
        } else {
            if (ItemEletronicoPendente(Num(c.FieldByName("SEQUENCIAL_TITULO_PAGAR")), true))
                throw rtl::Exception(kPagamentoEletronico);
            // Without a movement the payment is a single row named by the list, so there is no
            // remaining value to adjust.
            const rtl::Variant id = c.FieldByName("ID_PAGAMENTO_FATURA").Value();
            RemoveBaixas("PAGAMENTO_FATURA", "ID_PAGAMENTO_FATURA = :id", {{"id", id}});
        }
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        if (banco.InTransaction()) banco.Rollback();
        throw rtl::Exception(std::string(e.what()) + kOperacaoCancelada);
    }
}

// Entry point for automated use. It cancels the payment at the cursor of the list, not the one of
// the title passed in, so the caller must have placed the cursor first. The title is used
// afterwards to read the result.
bool TF_Pagamento_Titulo_Novo::executarCancelamento(double sequencialTitulo) {
    try {
        if (permite_cancelar != 1) return false;
        SpeedButton2Click();
        // Success is judged by the stored state: the title must have no settlement date. A title
        // that is still partly settled with a date gives false even though a payment was
        // cancelled.
        return !Primeiro("SELECT 1 FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :titulo "
                         "AND DATA_BAIXA IS NULL",
                         {{"titulo", rtl::Variant(sequencialTitulo)}})
                    .IsNull();
    } catch (...) {
        // Refusals, aborts and database errors all become false, so the caller gets no reason for
        // the failure.
        return false;
    }
}

void TF_Pagamento_Titulo_Novo::b_DetalheLiquidacaoClick() {
    db::TQuery& c = *Q_Cheque;
    if (!c.Active() || c.IsEmpty()) return;
    // The dialog works by payment transaction, and the row may name either a transaction or a
    // payment.
    const double transacao = TransacaoCompensacao(c);
    auto dialogo =
        ui::MakeOwned<TF_Pagamento_Titulo_Novo_Delathe_Liquidacao>("F_Pagamento_Titulo_Novo_Delathe_Liquidacao");
    dialogo->Abre(transacao);
    dialogo->ShowModal();
}

// ---------------------------------------------------------------- reversal, swap, undo

void TF_Pagamento_Titulo_Novo::b_estornarClick() {
    // Q_Titulo is open for rows with a bank movement alone, so this also turns away payments
    // without one.
    if (!Q_Cheque->Active() || Q_Cheque->IsEmpty() || !Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
    if (permite_cancelar != 1) Aviso(kSemPermissao, ui::TMsgDlgType::mtError);
    auto dialogo = ui::MakeOwned<TF_Pagamento_Titulo_Novo_Estornar>("F_Pagamento_Titulo_Novo_Estornar");
    // The lists are read again after a confirmed reversal, because the movement and its titles may
    // no longer be as shown.
    if (dialogo->ShowModal() == ui::mrOk) {
        b_ExecutaTitClick();
        Reativa_Sql(nullptr);
    }
}

void TF_Pagamento_Titulo_Novo::b_trocarClick() {
    if (!Q_Cheque->Active() || Q_Cheque->IsEmpty()) return;
    // A reconciled movement has already been matched with its cheque number, so the check comes
    // before the dialog is created.
    if (MovimentoConciliado(static_cast<double>(Q_Cheque->FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsInteger())))
        Aviso("Atenção! Não é possível fazer a troca do Cheque pois o movimento já está conciliado! Verifique!",
              ui::TMsgDlgType::mtError);
    auto dialogo = ui::MakeOwned<TF_Pagamento_Titulo_Novo_Trocar_Cheque>("F_Pagamento_Titulo_Novo_Trocar_Cheque");
    dialogo->ShowModal();
}

void TF_Pagamento_Titulo_Novo::SpB_BaixasEstornadasClick() {
    if (rtl::DateOf(Edt_DataFinal->Date()) < rtl::DateOf(Edt_DataInicial->Date())) {
        ui::MessageDlg("Data Inicial não pode ser maior que Data Final !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Edt_DataInicial->CanFocus()) Edt_DataInicial->SetFocus();
    }
    // The period and the company are bound by BeforeOpen, so a new search needs no more than this.
    // Closing also empties the list of titles.
    Qr_Estorno->Close();
    Qr_Estorno->Open();
}

void TF_Pagamento_Titulo_Novo::SpdB_DesfazerBaixaClick() {
    db::TQuery& e = *Qr_Estorno;
    if (!e.Active() || e.IsEmpty()) return;
    if (ui::MessageDlg("Deseja desfazer o estorno da baixa para a chave " +
                           e.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsString() + " ?",
                       ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    try {
        // one write transaction: the undo is all or nothing
        db::TDatabase& banco = *e.Database();
        if (!banco.InTransaction()) banco.StartTransaction();
        try {
            // The package does the whole undo from the key of the reversal at the cursor, so that
            // row must not change between the question and this call.
            Executa("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.DESFAZER_ESTORNO_PAGAMENTO(:p_id_estorno_pagamento); END;",
                    {{"p_id_estorno_pagamento", e.FieldByName("ID_ESTORNO_PAGAMENTO").Value()}});
            banco.Commit();
        } catch (...) {
            // Tested because the error may have come from a commit that had already ended the
            // transaction. The exception goes on to the outer handler, which adds the explanation
            // for the user.
            if (banco.InTransaction()) banco.Rollback();
            throw;
        }
        // After the commit the reversal is no longer pending, so the list is searched again with
        // the same period before the rest of the screen is refreshed.
        SpB_BaixasEstornadasClick();
        Reativa_Sql(nullptr);
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& x) {
        throw rtl::Exception(std::string("Ocorreu o erro no processo de desfazer o estorno\r") + x.what() + ".");
    }
}
