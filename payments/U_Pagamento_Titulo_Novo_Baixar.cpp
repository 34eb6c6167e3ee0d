// "&Baixar": the marked titles become one payment transaction (the header
// on the server, one work line per title with the charges of the payment
// day), handed to the payment dialog; and the rules of the payment's
// datasets (the lines' accounts and net value, the keys of new rows).
#include "common/routines/U_RotinasGlobais.h"
#include "database/routines/EncargosTitulo.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "payments/U_Pagamento_Titulo_Novo_Mensagem_Adiantamento.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

// The company's default accounts of the four amounts (account numbers, Null when unset).
struct TContasPadrao {
    // These are numbers as an accountant types them, not keys. MontaLinha copies them into
    // CONTA_CA1, CONTA_CA2, CONTA_CD1 and CONTA_CD2 of the line, and the BeforePost rule turns
    // each into the key that is stored.
    rtl::Variant ca1, ca2, cd1, cd2;
};

namespace {

// The names of a comma-separated list, trimmed.
std::vector<std::string> Lista(const std::string& texto, char) {
    // Each pass takes the text from `de` up to the next comma, or to the end when none is left.
    // "A, B" gives "A" from position 0, then " B" from position 2, trimmed to "B". An empty text
    // gives one empty name, not an empty list.
    std::vector<std::string> r;
    size_t de = 0;
    for (;;) {
        const size_t ate = texto.find(',', de);
        r.push_back(rtl::Trim(texto.substr(de, ate == std::string::npos ? std::string::npos : ate - de)));
        if (ate == std::string::npos) return r;
        de = ate + 1;
    }
}

using pagamento::Aviso;
using pagamento::Inteiro;
using pagamento::Num;
std::unique_ptr<db::TQuery> Query(const char* nome, const std::string& sql) { return pagamento::Consulta(nome, sql); }

// The payment lines of a table of lines (alias TTP) for the transaction and the species the user may see.
std::string TextoLinhas() {
    // VALOR_LIQUIDO_OLD is a second copy of the stored net value that edits leave alone;
    // BeforePost uses it as the ceiling. The accounts come through left joins, so a line without
    // accounts still shows, whereas a species the user has no right to hides the line. The text
    // ends inside the WHERE clause, so one more AND can be appended.
    return "SELECT /* PRG # 3739 */ TTP.*, TTP.VALOR_LIQUIDO VALOR_LIQUIDO_OLD,\n"
           "       T.NUMERO_TITULO, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.DATA_VENCIMENTO, T.VALOR, T.CODIGO_INDICE,\n"
           "       T.CODIGO_FORNECEDOR CODIGO, E.CODIGO_ESPECIE, F.CGC CGC_FORNECEDOR,\n"
           "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), 1, 40) DESCRICAO_TITULO,\n"
           "       I.MASCARA, I.CIFRA, T.VALOR_FECHAMENTO_CAMBIO, T.DATA_FECHAMENTO_CAMBIO,\n"
           "       NVL(T.CODIGO_INDICE, C.MOEDA_NACIONAL) INDICE_VLR_ABERTO,\n"
           "       C.MOEDA_NACIONAL, C.MOEDA_ESTRANGEIRA1,\n"
           "       CA1.CONTA CONTA_CA1, CA1.DESCRICAO DESCRICAO_CONTA_CA1, CA2.CONTA CONTA_CA2,\n"
           "       CA2.DESCRICAO DESCRICAO_CONTA_CA2, CD1.CONTA CONTA_CD1, CD1.DESCRICAO DESCRICAO_CONTA_CD1,\n"
           "       CD2.CONTA CONTA_CD2, CD2.DESCRICAO DESCRICAO_CONTA_CD2,\n"
           "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) F_VALOR_ABERTO,\n"
           "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR) F_VALOR_PAGO,\n"
           "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) F_VALOR_ATUALIZADO,\n"
           "       NVL(TTP.ACRESCIMO1, 0) + NVL(TTP.ACRESCIMO2, 0) ACRESCIMOS,\n"
           "       CASE WHEN C.CODIGO_PAIS_EMPRESA = 5860\n"
           "            THEN ROUND(KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.VALOR_RETENCAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), 2)\n"
           "            ELSE NVL(TTP.DESCONTO1, 0) + NVL(TTP.DESCONTO2, 0) END DESCONTOS\n"
           "  FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR TTP\n"
           "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TTP.SEQUENCIAL_TITULO_PAGAR\n"
           "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
           "  CROSS JOIN KORVA.CONFIG_KORVA C\n"
           "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
           "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = TTP.CONTA_ACRESCIMO1\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = TTP.CONTA_ACRESCIMO2\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = TTP.CONTA_DESCONTO1\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = TTP.CONTA_DESCONTO2\n"
           " WHERE TTP.ID_TRANSACAO_PAGAMENTO = :ID_TRANSACAO_PAGAMENTO\n"
           "   AND EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
           "                WHERE EU.ID_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO)\n";
}

// Only columns of the line table itself belong here, since the list feeds both the INSERT and the
// UPDATE. Joined columns such as CONTA_CA1 or NUMERO_TITULO are for display and would make the
// statements fail.
const char* kColunasLinha =
    "ID_TRANSACAO_TITULO_PAGAR, ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, VALOR_BRUTO, "
    "VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, "
    "CONTA_DESCONTO1, CONTA_DESCONTO2, MOEDA_PAGAMENTO, VALOR_COTACAO, VALOR_ABERTO, VALOR_BRUTO2, NUMERO_RECIBO, "
    "OBSERVACAO";

}  // namespace

// The value written for a column of a line: an account is null when its amount is 0.
std::string pagamento::ValorLinha(const std::string& coluna) {
    // Pairs each account with the amount that justifies it. For CONTA_ACRESCIMO1 the result is
    // "CASE WHEN NVL(:ACRESCIMO1, 0) = 0 THEN NULL ELSE :CONTA_ACRESCIMO1 END", so a default
    // account put on a line without that charge is not stored.
    static const std::pair<const char*, const char*> contas[] = {{"CONTA_ACRESCIMO1", "ACRESCIMO1"},
                                                                 {"CONTA_ACRESCIMO2", "ACRESCIMO2"},
                                                                 {"CONTA_DESCONTO1", "DESCONTO1"},
                                                                 {"CONTA_DESCONTO2", "DESCONTO2"}};
    for (auto [conta, valor] : contas)
        if (coluna == conta) return std::string("CASE WHEN NVL(:") + valor + ", 0) = 0 THEN NULL ELSE :" + conta + " END";
    // An empty currency or rate is stored as 1, which is what the lines of a cancellation rely on.
    if (coluna == "MOEDA_PAGAMENTO" || coluna == "VALOR_COTACAO") return "NVL(:" + coluna + ", 1)";
    // The time of day is dropped, so the stored date compares equal to a plain day.
    if (coluna == "DATA") return "TRUNC(:DATA)";
    return ":" + coluna;
}

namespace {

using pagamento::ValorLinha;

// Insert, update and delete of lines in `tabela`, keyed by the old line key.
std::unique_ptr<db::TUpdateSQL> AtualizacaoLinhas(const char* nome, const std::string& tabela) {
    // The three lists grow together in one loop, so the n-th column always meets the n-th value in
    // the INSERT, and a column added to kColunasLinha reaches both statements.
    std::string colunas, valores, atribuicoes;
    for (const std::string& c : Lista(kColunasLinha, ',')) {
        const std::string n = rtl::Trim(c);
        if (!colunas.empty()) colunas += ", ", valores += ", ", atribuicoes += ", ";
        colunas += n;
        valores += ValorLinha(n);
        atribuicoes += n + " = " + ValorLinha(n);
    }
    auto u = std::make_unique<db::TUpdateSQL>(nome);
    u->InsertSQL().SetText("INSERT INTO " + tabela + " (" + colunas + ") VALUES (" + valores + ")");
    // The :OLD_ parameter carries the key as it was read, so the row is found even if the key
    // field was changed in the cache.
    u->ModifySQL().SetText("UPDATE " + tabela + " SET " + atribuicoes +
                           " WHERE ID_TRANSACAO_TITULO_PAGAR = :OLD_ID_TRANSACAO_TITULO_PAGAR");
    u->DeleteSQL().SetText("DELETE FROM " + tabela + " WHERE ID_TRANSACAO_TITULO_PAGAR = :OLD_ID_TRANSACAO_TITULO_PAGAR");
    return u;
}

// Columns missing from the dataset are passed over, so the same formatting serves any line query.
void FormataLinhas(db::TDataSet& d) {
    for (const char* c : {"VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2",
                          "VALOR_ABERTO", "ACRESCIMOS", "DESCONTOS"})
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat("##,###,##0.00");
}


}  // namespace

// Builds the datasets of the payment with their update statements, events and data sources, and
// opens none of them. It must run before SpeedButton3Click, which uses them without checking that
// they exist. The handlers capture the form, so the queries must not outlive it.
void TF_Pagamento_Titulo_Novo::CriaConsultasPagamento() {
    Q_TransacaoPag = Query("Q_TransacaoPag",
                           "SELECT TP.*, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE, H.DESCRICAO DESCRICAO_HISTORICO\n"
                           "  FROM KORVA_FIN.TRANSACAO_PAGAMENTO TP\n"
                           "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TP.SEQUENCIAL_CONTA_CORRENTE\n"
                           "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.CODIGO_HISTORICO_BANCARIO = TP.CODIGO_HISTORICO_BANCARIO\n"
                           " WHERE TP.ID_TRANSACAO_PAGAMENTO = :ID_TRANSACAO_PAGAMENTO");
    Q_TransacaoPag->SetCachedUpdates(true);
    // These are the columns of TRANSACAO_PAGAMENTO that are written back. NUMERO_CONTA,
    // NOME_CONTA_CORRENTE and DESCRICAO_HISTORICO come from joins and stay out.
    const std::string cabecalho =
        "ID_TRANSACAO_PAGAMENTO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, USUARIO, DATA, SEQUENCIAL_CONTA_CORRENTE, "
        "DATA_BAIXA, CODIGO_HISTORICO_BANCARIO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, NOMINAL, VALOR_LIMITE_COBRANCA, "
        "DATA_VENCIMENTO, NUMERO_RECIBO, TC_VALOR";
    std::string valores, atribuicoes;
    for (const std::string& c : Lista(cabecalho, ',')) {
        const std::string n = rtl::Trim(c);
        if (!valores.empty()) valores += ", ", atribuicoes += ", ";
        valores += ":" + n;
        atribuicoes += n + " = :" + n;
    }
    Updt_TransacaoPag = std::make_unique<db::TUpdateSQL>("Updt_TransacaoPag");
    Updt_TransacaoPag->InsertSQL().SetText("INSERT INTO KORVA_FIN.TRANSACAO_PAGAMENTO (" + cabecalho + ") VALUES (" +
                                           valores + ")");
    Updt_TransacaoPag->ModifySQL().SetText("UPDATE KORVA_FIN.TRANSACAO_PAGAMENTO SET " + atribuicoes +
                                           " WHERE ID_TRANSACAO_PAGAMENTO = :OLD_ID_TRANSACAO_PAGAMENTO");
    Updt_TransacaoPag->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.TRANSACAO_PAGAMENTO WHERE ID_TRANSACAO_PAGAMENTO = :OLD_ID_TRANSACAO_PAGAMENTO");
    Q_TransacaoPag->SetUpdateObject(Updt_TransacaoPag.get());
    // The number is read at the moment of opening, so after seqTransacaoPag changes a Close and an
    // Open are enough to show the new transaction.
    Q_TransacaoPag->BeforeOpen = [this](db::TDataSet&) {
        Q_TransacaoPag->ParamByName("ID_TRANSACAO_PAGAMENTO").SetAsFloat(seqTransacaoPag);
    };
    Q_TransacaoPag->AfterOpen = [this](db::TDataSet& d) { Q_TransacaoPagAfterOpen(d); };
    DS_TransacaoPag = std::make_unique<db::TDataSource>(Q_TransacaoPag.get());

    Q_Pagamento_Titulo = Query("Q_Pagamento_Titulo", TextoLinhas());
    Q_Pagamento_Titulo->SetCachedUpdates(true);
    // The lines being prepared are written to the TEMP_ table; Upd_Transacao below gets the same
    // statements for TRANSACAO_TITULO_PAGAR.
    Upd_Pagamento_Titulo = AtualizacaoLinhas("Upd_Pagamento_Titulo", "KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR");
    Q_Pagamento_Titulo->SetUpdateObject(Upd_Pagamento_Titulo.get());
    Q_Pagamento_Titulo->BeforeOpen = [this](db::TDataSet& d) { Q_Pagamento_TituloBeforeOpen(d); };
    Q_Pagamento_Titulo->AfterOpen = [this](db::TDataSet& d) { Q_Pagamento_TituloAfterOpen(d); };
    // The insert event gives a new line its keys and the post event settles accounts and net
    // value. MontaLinha depends on both and sets neither the keys nor the account keys itself.
    Q_Pagamento_Titulo->AfterInsert = [this](db::TDataSet& d) { Q_Pagamento_TituloAfterInsert(d); };
    Q_Pagamento_Titulo->BeforePost = [this](db::TDataSet& d) { Q_Pagamento_TituloBeforePost(d); };
    DS_Pagamento_Titulo = std::make_unique<db::TDataSource>(Q_Pagamento_Titulo.get());

    Q_Transacao = Query("Q_Transacao", TextoLinhas());
    Q_Transacao->SetCachedUpdates(true);
    Upd_Transacao = AtualizacaoLinhas("Upd_Transacao", "KORVA_FIN.TRANSACAO_TITULO_PAGAR");
    Q_Transacao->SetUpdateObject(Upd_Transacao.get());
    Q_Transacao->BeforeOpen = [this](db::TDataSet& d) { Q_TransacaoBeforeOpen(d); };
    Q_Transacao->AfterOpen = [this](db::TDataSet& d) { Q_TransacaoAfterOpen(d); };
    DS_Transacao = std::make_unique<db::TDataSource>(Q_Transacao.get());

    Q_MovimentoBancario = Query("Q_MovimentoBancario",
                                "SELECT SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, CODIGO_HISTORICO,\n"
                                "       ESPECIE, COMPLEMENTO, NOMINAL, VALOR, ORIGEM, DOCUMENTO, CODIGO_EMPRESA\n"
                                "  FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :sequencial_movimento_bancario");
    Q_MovimentoBancario->SetCachedUpdates(true);
    // The same names as in the SELECT above, used for the INSERT and the UPDATE. No delete
    // statement is set here.
    const std::string movimento = "SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, CODIGO_HISTORICO, "
                                  "ESPECIE, COMPLEMENTO, NOMINAL, VALOR, ORIGEM, DOCUMENTO, CODIGO_EMPRESA";
    std::string mv, ma;
    for (const std::string& c : Lista(movimento, ',')) {
        const std::string n = rtl::Trim(c);
        if (!mv.empty()) mv += ", ", ma += ", ";
        mv += ":" + n;
        ma += n + " = :" + n;
    }
    Upd_MovimentoBancario = std::make_unique<db::TUpdateSQL>("Upd_MovimentoBancario");
    Upd_MovimentoBancario->InsertSQL().SetText("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (" + movimento + ") VALUES (" + mv + ")");
    Upd_MovimentoBancario->ModifySQL().SetText("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET " + ma +
                                               " WHERE SEQUENCIAL_MOVIMENTO = :OLD_SEQUENCIAL_MOVIMENTO");
    Q_MovimentoBancario->SetUpdateObject(Upd_MovimentoBancario.get());
    Q_MovimentoBancario->AfterInsert = [this](db::TDataSet& d) { Q_MovimentoBancarioAfterInsert(d); };
    // Although the updates are cached, this event sends each posted movement to the server at
    // once.
    Q_MovimentoBancario->AfterPost = [this](db::TDataSet& d) { Q_MovimentoBancarioAfterPost(d); };
}

// ------------------------------------------------------- datasets' events

void TF_Pagamento_Titulo_Novo::Q_Pagamento_TituloBeforeOpen(db::TDataSet& d) {
    // Parameters are filled by name, whatever their case, because the text of this query is
    // replaced while a payment runs and may hold a different set. A name not listed here keeps its
    // value. The user name is trimmed and put in capitals to match the USUARIO column.
    auto& q = static_cast<db::TQuery&>(d);
    for (size_t i = 0; i < static_cast<size_t>(q.ParamCount()); ++i) {
        db::TParam& p = q.Params().Items(static_cast<int>(i));
        const std::string nome = rtl::UpperCase(p.Name());
        if (nome == "ID_TRANSACAO_PAGAMENTO") p.SetAsFloat(seqTransacaoPag);
        else if (nome == "DATA_BASE") p.SetAsString(rtl::DateToStr(DateEdit3->Date()));
        else if (nome == "USUARIO") p.SetAsString(rtl::UpperCase(rtl::Trim(UsuarioBanco())));
    }
}

void TF_Pagamento_Titulo_Novo::Q_Pagamento_TituloAfterOpen(db::TDataSet& d) {
    FormataLinhas(d);
    // Only the shown text of VALOR changes; the field keeps its number. The handler is set again
    // at each opening.
    if (db::TField* f = d.FindField("VALOR"))
        f->OnGetText = [this](db::TField& campo, std::string& texto, bool) { texto = ValorPagamentoGetText(campo); };
}

void TF_Pagamento_Titulo_Novo::Q_Pagamento_TituloAfterInsert(db::TDataSet& d) {
    // The line key is drawn from the sequence as soon as the row appears, before any amount is
    // filled. A line abandoned afterwards just leaves a gap in the numbering.
    d.FieldByName("ID_TRANSACAO_TITULO_PAGAR").SetAsFloat(ProximoSequencial("korva_fin.sq_transacao_titulo_pagar"));
    d.FieldByName("ID_TRANSACAO_PAGAMENTO").SetAsFloat(seqTransacaoPag);
}

void TF_Pagamento_Titulo_Novo::Q_Pagamento_TituloBeforePost(db::TDataSet& d) {
    // One row per account: the field with the typed number, the field with the stored key, and the
    // label in small and in capital letters for the two messages.
    struct Par {
        const char* numero;
        const char* chave;
        const char* rotulo;
        const char* Rotulo;
    };
    static const Par pares[] = {{"CONTA_CA1", "CONTA_ACRESCIMO1", "acréscimo 1", "Acréscimo 1"},
                                {"CONTA_CA2", "CONTA_ACRESCIMO2", "acréscimo 2", "Acréscimo 2"},
                                {"CONTA_CD1", "CONTA_DESCONTO1", "desconto 1", "Desconto 1"},
                                {"CONTA_CD2", "CONTA_DESCONTO2", "desconto 2", "Desconto 2"}};
    for (const Par& p : pares) {
        const db::TField& numero = d.FieldByName(p.numero);
        // No account number, blank or 0, means no account. The key is cleared as well, or a key
        // left from an earlier number would still be saved.
        if (numero.IsNull() || rtl::Trim(numero.AsString()).empty() || numero.AsFloat() == 0) {
            d.FieldByName(p.chave).Clear();
            continue;
        }
        // The account is looked up in the company held in the member `empresa`, so whoever posts a
        // line must set that member first; the payment loop does so for each title.
        Q_ValidaConta->Close();
        Q_ValidaConta->ParamByName("CONTA").SetAsFloat(numero.AsFloat());
        Q_ValidaConta->ParamByName("EMPRESA").SetAsFloat(empresa);
        Q_ValidaConta->Open();
        // Only the first row found is tested for child accounts.
        if (!Q_ValidaConta->IsEmpty() && Q_ValidaConta->FieldByName("POSSUI_FILHOS").AsInteger() > 0)
            Aviso(std::string("A conta ") + p.rotulo + " não é do último nível !", ui::TMsgDlgType::mtError);
        rtl::Variant codigo = rtl::Variant::Null();
        // The search stops at the first row that is both active and without children. If the rows
        // are (inactive, no children) and then (active, no children), the key comes from the
        // second.
        for (Q_ValidaConta->First(); !Q_ValidaConta->Eof() && codigo.IsNull(); Q_ValidaConta->Next())
            if (Q_ValidaConta->FieldByName("ATIVA").AsInteger() == 1 &&
                Q_ValidaConta->FieldByName("POSSUI_FILHOS").AsInteger() == 0)
                codigo = Q_ValidaConta->FieldByName("CODIGO_CONTA_CONTABIL").Value();
        if (codigo.IsNull())
            Aviso(std::string("ATENÇÃO: Conta ") + p.Rotulo + " não está ativa. Por Favor, selecione outra.",
                  ui::TMsgDlgType::mtError);
        d.FieldByName(p.chave).SetValue(codigo);
    }
    // Net is gross plus both additions minus both discounts: 1000 + 20 + 5 - 10 - 0 gives 1015. It
    // is worked out at every post, so a net value typed or set before is overwritten.
    const double liquido = Num(d.FieldByName("VALOR_BRUTO")) + Num(d.FieldByName("ACRESCIMO1")) +
                           Num(d.FieldByName("ACRESCIMO2")) - Num(d.FieldByName("DESCONTO1")) -
                           Num(d.FieldByName("DESCONTO2"));
    d.FieldByName("VALOR_LIQUIDO").SetAsFloat(liquido);
    // The ceiling holds only when the financial parameter is 1 and an existing line is edited. A
    // line being inserted has no earlier value to compare with, so MontaLinha is not held back by
    // it.
    if (Q_ParametrosFinanceiro->Active() && !Q_ParametrosFinanceiro->IsEmpty() &&
        Q_ParametrosFinanceiro->FieldByName("BLOQUEA_PAGAMENTO_VALOR_MAIOR").AsInteger() == 1 &&
        d.State() == db::TDataSetState::dsEdit && d.FindField("VALOR_LIQUIDO_OLD")) {
        // a paid line being changed has no calculated value: its amounts are read-only
        // compared in cents: the calculated value was stored rounded
        const double antigo = Num(d.FieldByName("VALOR_LIQUIDO_OLD"));
        // An old value of 100.00 and a new one of 100.004 are both 10000 cents and pass, while
        // 100.01 is 10001 and is refused. The old value was read when the query was opened, so
        // several edits in a row are all measured against the same amount.
        if (rtl::AmountToCents(liquido) > rtl::AmountToCents(antigo))
            Aviso("Operação não permitida! O valor líquido do título não pode ser maior que o valor calculado R$ " +
                      rtl::FormatFloat("#,###,###,##0.00", antigo) + "!",
                  ui::TMsgDlgType::mtError);
    }
}

void TF_Pagamento_Titulo_Novo::Q_TransacaoBeforeOpen(db::TDataSet& d) {
    // The line rule without DATA_BASE, which is not a parameter of this query.
    auto& q = static_cast<db::TQuery&>(d);
    for (int i = 0; i < q.ParamCount(); ++i) {
        db::TParam& p = q.Params().Items(i);
        const std::string nome = rtl::UpperCase(p.Name());
        if (nome == "ID_TRANSACAO_PAGAMENTO") p.SetAsFloat(seqTransacaoPag);
        else if (nome == "USUARIO") p.SetAsString(rtl::UpperCase(rtl::Trim(UsuarioBanco())));
    }
}

void TF_Pagamento_Titulo_Novo::Q_TransacaoAfterOpen(db::TDataSet& d) { Q_Pagamento_TituloAfterOpen(d); }

void TF_Pagamento_Titulo_Novo::Q_TransacaoPagAfterOpen(db::TDataSet& d) {
    // This field is shown with four decimals, the charge limit below with two.
    if (db::TField* f = d.FindField("TC_VALOR")) f->SetDisplayFormat("##,###,##0.0000");
    if (db::TField* f = d.FindField("VALOR_LIMITE_COBRANCA")) f->SetDisplayFormat("##,###,##0.00");
}

void TF_Pagamento_Titulo_Novo::Q_MovimentoBancarioAfterInsert(db::TDataSet& d) {
    // The movement takes the company of the payment line at the cursor. With no open line the
    // field stays as it was.
    if (Q_Pagamento_Titulo->Active() && !Q_Pagamento_Titulo->IsEmpty())
        d.FieldByName("CODIGO_EMPRESA").SetValue(Q_Pagamento_Titulo->FieldByName("CODIGO_EMPRESA").Value());
}

void TF_Pagamento_Titulo_Novo::Q_MovimentoBancarioAfterPost(db::TDataSet&) {
    // ApplyUpdates sends the row to the server and CommitUpdates then empties the cache. The order
    // matters: without the second call the row would stay pending and be sent again at the next
    // post.
    Q_MovimentoBancario->ApplyUpdates();
    Q_MovimentoBancario->CommitUpdates();
}

// --------------------------------------------------------------- the payment

void TF_Pagamento_Titulo_Novo::CancelaTransacao() {
    // Works on whatever number seqTransacaoPag holds, so it must run before another number is
    // drawn. The block commits by itself, which is why callers end their own open transaction
    // first.
    db::TQuery q("Q_CancelaTransacao");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.CANCELA_TRANSACAO_PAGAMENTO(:id); COMMIT; END;");
    q.ParamByName("id").SetAsFloat(seqTransacaoPag);
    q.ExecSQL();
}

database::AcrescimosDescontos TF_Pagamento_Titulo_Novo::Encargos(db::TDataSet& t, double fator, double bruto) {
    // The title's charges are turned into the payment currency by `fator`, while `bruto` arrives
    // already converted. With a factor of 5, a fine of 2 goes in as 10.
    database::EncargosLinha e;
    e.bruto = bruto;
    e.despesas = Num(t.FieldByName("DESPESAS")) * fator;
    e.juros = Num(t.FieldByName("VALOR_JUROS")) * fator;
    e.multa = Num(t.FieldByName("MULTA")) * fator;
    e.mora = Num(t.FieldByName("VALOR_MORA")) * fator;
    e.abatimento = Num(t.FieldByName("ABATIMENTO")) * fator;
    e.descontoDiario = Num(t.FieldByName("DESCONTO_DIARIO")) * fator;
    e.taxaBoleto = Num(t.FieldByName("TAXA_BOLETO")) * fator;
    e.desconto = Num(t.FieldByName("DESCONTO"));
    e.descontoPercentual = t.FieldByName("TIPO_DESCONTO").AsString() == "P";
    e.diasAtraso = t.FieldByName("DIAS_ATRASO").AsInteger();
    // A null date is left unset in the structure instead of being read as day zero.
    if (!t.FieldByName("DATA_DESCONTO").IsNull()) e.dataDesconto = t.FieldByName("DATA_DESCONTO").AsDateTime();
    if (!t.FieldByName("DATA_VENCIMENTO_ORIGINAL").IsNull())
        e.vencimentoOriginal = t.FieldByName("DATA_VENCIMENTO_ORIGINAL").AsDateTime();
    database::DestinoEncargos destino;
    // Index 0 stands for ACRESCIMO1 or DESCONTO1 and index 1 for the second of each. With multa1 =
    // 1 and multa2 = 0 the fine is sent to ACRESCIMO1. The flags are members loaded from the
    // parameters in step 6, so that step has to come before any line is built.
    destino.multa[0] = multa1 == 1, destino.multa[1] = multa2 == 1;
    destino.mora[0] = mora1 == 1, destino.mora[1] = mora2 == 1;
    destino.outros[0] = outros1 == 1, destino.outros[1] = outros2 == 1;
    destino.descontoAte[0] = desconto_ate1 == 1, destino.descontoAte[1] = desconto_ate2 == 1;
    destino.abatimento[0] = abatimento1 == 1, destino.abatimento[1] = abatimento2 == 1;
    destino.descontoDiario[0] = desconto_diario1 == 1, destino.descontoDiario[1] = desconto_diario2 == 1;
    // Charges are counted for the chosen payment day, not for today.
    return database::DistribuiEncargos(e, destino, DateEdit3->Date());
}

double TF_Pagamento_Titulo_Novo::GravaEncargos(db::TDataSet& linha, const database::AcrescimosDescontos& a, double bruto) {
    // The line must already be in insert or edit state. The result is the net amount by the same
    // formula as BeforePost, for instance 500 + 10 + 0 - 25 - 0 = 485; storing it is left to the
    // caller.
    linha.FieldByName("ACRESCIMO1").SetAsFloat(a.acrescimo[0]);
    linha.FieldByName("ACRESCIMO2").SetAsFloat(a.acrescimo[1]);
    linha.FieldByName("DESCONTO1").SetAsFloat(a.desconto[0]);
    linha.FieldByName("DESCONTO2").SetAsFloat(a.desconto[1]);
    return bruto + a.acrescimo[0] + a.acrescimo[1] - a.desconto[0] - a.desconto[1];
}

// Step 12.8: the line of the title at the list's cursor, written at once; its net amount.
double TF_Pagamento_Titulo_Novo::MontaLinha(const TContasPadrao& contas, bool cancelamento) {
    // The title is the one under the list's cursor, and the currencies and the company come from
    // members, so the caller positions the list and sets `empresa` and `indice_titulo` first.
    db::TQuery& t = *Q_Titulo_Aberto;
    db::TQuery& l = *Q_Pagamento_Titulo;
    const rtl::TDateTime pagamento = DateEdit3->Date();
    // Insert fires AfterInsert, which fills the line key and the transaction number.
    l.Insert();
    l.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // a cancellation converts from the title's own currency (none: the national one)
    const int moedaTitulo = t.FieldByName("CODIGO_INDICE").IsNull() && cancelamento
                                ? moeda_nacional
                                : t.FieldByName("CODIGO_INDICE").AsInteger();
    // A cancellation is always valued in the national currency; a normal payment is valued in the
    // currency chosen in step 5, which is therefore settled before the first line.
    const int destino = cancelamento ? moeda_nacional : indice_conta_default;
    const int origem = cancelamento ? moedaTitulo : t.FieldByName("INDICE_VLR_ABERTO").AsInteger();
    // the new row has no exchange-closing value: the server's factor
    const double fator = ConversaoMoedas(origem, destino, pagamento);
    const double aberto = Num(t.FieldByName("VALOR_ABERTO"));
    // An open amount of 200 with a factor of 5 gives a gross of 1000. When the open amount is 0
    // the full value of the title is used, and it is converted from the title's own currency,
    // because `origem` describes the open amount and may differ from it.
    const double bruto =
        aberto != 0 ? aberto * fator : Num(t.FieldByName("VALOR")) * ConversaoMoedas(moedaTitulo, destino, pagamento);
    l.FieldByName("VALOR_BRUTO").SetAsFloat(bruto);
    l.FieldByName("VALOR_BRUTO2").SetAsFloat(bruto);

    const database::AcrescimosDescontos a = Encargos(t, fator, bruto);

    // The default accounts go in as numbers whether or not the line has charges. BeforePost
    // replaces them with keys, and the statements drop the ones whose amount is 0.
    l.FieldByName("CONTA_CA1").SetValue(contas.ca1);
    l.FieldByName("CONTA_CA2").SetValue(contas.ca2);
    l.FieldByName("CONTA_CD1").SetValue(contas.cd1);
    l.FieldByName("CONTA_CD2").SetValue(contas.cd2);
    // GravaEncargos fills the four amounts before its result is stored, so the sum BeforePost
    // makes from the same fields agrees with it.
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(GravaEncargos(l, a, bruto));
    l.FieldByName("CODIGO_TIPO_BAIXA").SetValue(Q_Tipo_Baixa->FieldByName("CODIGO_TIPO_BAIXA").Value());
    l.FieldByName("DATA").SetAsDateTime(rtl::DateOf(pagamento));
    // a cancellation leaves both empty: the statements store 1
    if (!cancelamento) {
        l.FieldByName("MOEDA_PAGAMENTO").SetAsInteger(indice_conta_default);
        // The rate goes from the title's currency to that of the payment, taken from the member
        // `indice_titulo`, which the loop renews for each title.
        l.FieldByName("VALOR_COTACAO").SetAsFloat(ConversaoMoedas(indice_titulo, indice_conta_default, pagamento));
    }
    l.FieldByName("VALOR_ABERTO").SetAsFloat(bruto);
    l.Post();
    // Post alone leaves the line in the cache. ApplyUpdates writes it, and CommitUpdates only
    // clears the cache; in the payment loop the line becomes permanent when the database
    // transaction is committed.
    l.ApplyUpdates();
    l.CommitUpdates();
    // Read back after the post, so the caller adds up the value that BeforePost settled.
    return l.FieldByName("VALOR_LIQUIDO").AsFloat();
}

void TF_Pagamento_Titulo_Novo::VerificaBancoPortador() {
    db::TQuery& lista = *Q_Titulo_Aberto;
    // Checks the title under the list's cursor; an empty answer means it has no carrier bank. The
    // focus goes to the grid before the message so that the user ends up on the list.
    Q_Verifica_Banco->Close();
    Q_Verifica_Banco->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(lista.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Verifica_Banco->Open();
    if (Q_Verifica_Banco->IsEmpty()) {
        if (cxGridTitulosAbertosDBTV->CanFocus()) cxGridTitulosAbertosDBTV->SetFocus();
        Aviso("Título " + lista.FieldByName("NUMERO_TITULO").AsString() +
                  ", não possui banco portador, processamento cancelado !",
              ui::TMsgDlgType::mtInformation);
    }
}

// Pays the marked titles in numbered steps: checks and parameters first, then a header committed
// on the server, the checks of each title, the lines in one transaction, and at last the dialog. A
// failure before the header leaves nothing to undo, and one after it must remove the transaction.
// The steps share members such as seqTransacaoPag, empresa, indice_titulo and the flags, so their
// order cannot be changed freely.
void TF_Pagamento_Titulo_Novo::SpeedButton3Click(ui::TObject* Sender) {
    db::TQuery& lista = *Q_Titulo_Aberto;
    ui::TcxGridDBTableView& grade = *cxGridTitulosAbertosDBTV;
    const rtl::TDateTime pagamento = DateEdit3->Date();
    const int local = LocalEscolhido();

    // 1. a cancellation of the title at the cursor waiting for approval
    if (lista.Active() && !lista.IsEmpty()) {
        // Asks the server instead of the list, since a request may have been made after the list
        // was loaded. Nothing has been reset yet at this point.
        db::TQuery wf("Q_PagamentoFaturaWf");
        wf.SetDatabaseName("Data_Base");
        wf.SQL().SetText("SELECT COUNT(*) N FROM KORVA_GER.PAGAMENTO_FATURA_WF WHERE SEQUENCIAL_TITULO_PAGAR = :T "
                         "AND SITUACAO = 'P'");
        wf.ParamByName("T").SetAsFloat(lista.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
        wf.Open();
        if (wf.FieldByName("N").AsInteger() > 0)
            Aviso(pagamento::kPendenteCancelamento, ui::TMsgDlgType::mtWarning);
    }
    // 2. reset
    LimpaClausulaIn(1);
    // Step 12 fills key 9 with the suppliers of this payment, so entries of an earlier one have to
    // go first.
    LimpaClausulaIn(9);
    indice_conta_default = 0;
    // A title without a currency, or no title at all, gives 0 here.
    indice_titulo = lista.Active() && !lista.IsEmpty() ? lista.FieldByName("CODIGO_INDICE").AsInteger() : 0;
    grade.SelectedRows().Clear();
    // 3. the settlement type
    Q_Tipo_Baixa->Close();
    // A text that is not a number is searched as -1 instead of raising a conversion error, so
    // blank input reaches the test for an empty result.
    Q_Tipo_Baixa->ParamByName("tipo_baixa").SetAsFloat(rtl::StrToFloatDef(rtl::Trim(Edit2->Text()), -1));
    Q_Tipo_Baixa->Open();
    if (Q_Tipo_Baixa->IsEmpty()) {
        ui::MessageDlg("Tipo baixa inválido !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Edit2->CanFocus()) Edit2->SetFocus();
        // Abort raises a silent exception: the user has already seen the message, and the rest of
        // the payment does not run.
        rtl::Abort();
    }
    // 4.
    Edit2Exit(Sender);
    const std::string tipo = rtl::Trim(Q_Tipo_Baixa->FieldByName("TIPO").AsString());
    // 5. the payment currency
    if (tipo != "N") {
        // Type "N" skips this search, so indice_conta_default stays 0 for it and MontaLinha uses
        // the national currency. For the other types the default account of the settlement type
        // decides, either of the local company or of a row without a company.
        db::TQuery conta("Q_ContaDefault");
        conta.SetDatabaseName("Data_Base");
        conta.SQL().SetText(
            "SELECT CC.CODIGO_INDICE, CC.NUMERO_CONTA || '-' || CC.NOME CONTA, B.CODIGO_BANCO || '-' || B.NOME BANCO,\n"
            "       AG.CODIGO_AGENCIA || '-' || AG.NOME AGENCIA, N.CODIGO_INDICE || '-' || N.DESCRICAO NACIONAL,\n"
            "       E.CODIGO_INDICE || '-' || E.DESCRICAO ESTRANGEIRA\n"
            "  FROM KORVA_FIN.TIPO_BAIXA_CONTA_DEFAULT D\n"
            "  JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE\n"
            "  LEFT JOIN KORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
            "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO\n"
            "  CROSS JOIN KORVA.CONFIG_KORVA C\n"
            "  LEFT JOIN KORVA_FIN.INDICE N ON N.CODIGO_INDICE = C.MOEDA_NACIONAL\n"
            "  LEFT JOIN KORVA_FIN.INDICE E ON E.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1\n"
            " WHERE D.CODIGO_TIPO_BAIXA = :TIPO AND (D.CODIGO_EMPRESA = :LOCAL OR D.CODIGO_EMPRESA IS NULL)");
        conta.ParamByName("TIPO").SetValue(Q_Tipo_Baixa->FieldByName("CODIGO_TIPO_BAIXA").Value());
        conta.ParamByName("LOCAL").SetAsInteger(local);
        conta.Open();
        const int nacional = Inteiro(ValorConfiguracao("MOEDA_NACIONAL"));
        const int estrangeira = Inteiro(ValorConfiguracao("MOEDA_ESTRANGEIRA1"));
        if (conta.IsEmpty()) {
            // With no default account the payment is made in the currency of the title at the
            // cursor.
            indice_conta_default = indice_titulo;
        } else {
            // an account without a currency pays in the national currency
            const int moeda = conta.FieldByName("CODIGO_INDICE").IsNull() ? nacional
                                                                           : conta.FieldByName("CODIGO_INDICE").AsInteger();
            // Suppose national is 1 and foreign is 2. An account in 1 or 2 pays in its own
            // currency. An account in 3 pays in 1 if the selected titles have more than one
            // currency, and otherwise stops the payment with the message. A foreign currency of 0
            // counts as not configured and matches no account.
            if (moeda == nacional || (estrangeira != 0 && moeda == estrangeira)) {
                indice_conta_default = moeda;
            } else if (lista.Active() && !lista.IsEmpty() && lista.FieldByName("INDICES_SELECIONADOS").AsInteger() > 1 &&
                       estrangeira != 0) {
                indice_conta_default = nacional;
            } else {
                ui::MessageDlg("Não pode ser utilizada para pagamento a moeda cadastrada na \r    Conta: " +
                                   conta.FieldByName("CONTA").AsString() + "\r    Banco: " +
                                   conta.FieldByName("BANCO").AsString() + "\r  Agência: " +
                                   conta.FieldByName("AGENCIA").AsString() + "\rUtilizar a(s) moeda(s) \r" +
                                   conta.FieldByName("NACIONAL").AsString() + "\r" +
                                   conta.FieldByName("ESTRANGEIRA").AsString() + "\r",
                               ui::TMsgDlgType::mtError, ui::mbOK);
                if (Edit2->CanFocus()) Edit2->SetFocus();
                rtl::Abort();
            }
        }
    }
    // 6. the payment parameters
    db::TQuery parametros("Q_ParametrosPagamento");
    parametros.SetDatabaseName("Data_Base");
    parametros.SQL().SetText(
        "SELECT P.*, CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1, CD2.CONTA CONTA_CD2\n"
        "  FROM KORVA_FIN.PARAMETROS P\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = P.PAG_ACRESCIMO1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = P.PAG_ACRESCIMO2\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = P.PAG_DESCONTO1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = P.PAG_DESCONTO2\n"
        " WHERE P.CODIGO_EMPRESA = :LOCAL");
    parametros.ParamByName("LOCAL").SetAsInteger(local);
    parametros.Open();
    if (parametros.IsEmpty())
        Aviso("Atenção! É preciso configurar a tabela de parâmetros financeiros!", ui::TMsgDlgType::mtWarning);
    // Only the value 1 switches a flag on; null and other numbers give 0, which keeps the
    // comparisons with 1 in Encargos simple.
    auto flag = [&parametros](const char* c) { return parametros.FieldByName(c).AsInteger() == 1 ? 1 : 0; };
    multa1 = flag("PAG_ACRESCIMO1_MULTA"), mora1 = flag("PAG_ACRESCIMO1_MORA"), outros1 = flag("PAG_ACRESCIMO1_OUTROS");
    multa2 = flag("PAG_ACRESCIMO2_MULTA"), mora2 = flag("PAG_ACRESCIMO2_MORA"), outros2 = flag("PAG_ACRESCIMO2_OUTROS");
    desconto_ate1 = flag("PAG_DESCONTO1_DESCONTO_ATE"), abatimento1 = flag("PAG_DESCONTO1_ABATIMENTO");
    desconto_diario1 = flag("PAG_DESCONTO1_DESCONTO_DIARIO");
    desconto_ate2 = flag("PAG_DESCONTO2_DESCONTO_ATE"), abatimento2 = flag("PAG_DESCONTO2_ABATIMENTO");
    desconto_diario2 = flag("PAG_DESCONTO2_DESCONTO_DIARIO");
    // The numbers CONTA_* are taken, not the keys PAG_*, because BeforePost looks each account up
    // by number in the company of the title being paid.
    const TContasPadrao contas{parametros.FieldByName("CONTA_CA1").Value(), parametros.FieldByName("CONTA_CA2").Value(),
                               parametros.FieldByName("CONTA_CD1").Value(), parametros.FieldByName("CONTA_CD2").Value()};
    // 7. the transaction's header, committed at once
    seqTransacaoPag = ProximoSequencial("korva_fin.sq_transacao_pagamento");
    // This call has its own catch because the outer one cancels the transaction, which makes sense
    // only once the header exists.
    try {
        db::TQuery gera("Q_GeraTransacao");
        gera.SetDatabaseName("Data_Base");
        gera.SQL().SetText(
            "BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.GERA_TRANSACAO_PAGAMENTO(:id_transacao_pagamento, :codigo_empresa,\n"
            "  :codigo_empresa_local, :data_base, :codigo_tipo_baixa); COMMIT; END;");
        gera.ParamByName("id_transacao_pagamento").SetAsFloat(seqTransacaoPag);
        // Company 0 means none was chosen, and the local company stands in for it.
        gera.ParamByName("codigo_empresa").SetAsInteger(EmpresaEscolhida() == 0 ? local : EmpresaEscolhida());
        gera.ParamByName("codigo_empresa_local").SetAsInteger(local);
        gera.ParamByName("data_base").SetAsDate(rtl::DateOf(pagamento));
        gera.ParamByName("codigo_tipo_baixa").SetAsString(rtl::Trim(Edit2->Text()));
        gera.ExecSQL();
    } catch (const std::exception& e) {
        // The header dataset is reopened on the new number even after a failure, so it does not go
        // on showing the previous payment.
        Q_TransacaoPag->Close();
        Q_TransacaoPag->Open();
        throw rtl::Exception(std::string(e.what()) + "\r\rProblemas ao gerar a transação de Pagamento.\r" +
                             "Pesquise o título e informe os dados da Baixa para tentar novamente!");
    }
    // The header was written by the server procedure, so the dataset has to be read again to see
    // it; step 14 then edits that row.
    Q_TransacaoPag->Close();
    Q_TransacaoPag->Open();

    // From here on a stop removes the new transaction: its header and the
    // lines already written would otherwise stay for ever.
    double total = 0;
    // Collects the keys of the titles paid, as a condition to append to the line query in step 14.
    std::string chaves;
    try {
        // 8. a search by key pays every listed title
        if (Criterio() == 0 && tipo != "N") MarcaTitulos(0);
        // 9. the marked titles
        if (cxGridTitulosAbertosDBTVSELECIONADO->Visible) {
            // The marks of the list become a selection in the grid, and the later steps walk that
            // selection by bookmark. Every mark other than "0" counts.
            grade.Options |= ui::dgMultiSelect;
            const db::TBookmark atual = lista.GetBookmark();
            for (lista.First(); !lista.Eof(); lista.Next())
                if (lista.FieldByName("SELECIONADO").AsString() != "0") grade.SelectedRows().SetCurrentRowSelected(true);
            // Back to the row the user was on, since the walk above left the list at its end.
            lista.GotoBookmark(atual);
            if (grade.SelectedRows().Count() == 0) {
                ui::MessageDlg("Não foi selecionado Títulos para realizar a baixa.", ui::TMsgDlgType::mtWarning, ui::mbOK);
                grade.Options &= ~ui::dgMultiSelect;
                // This lands in the catch below, so the header created a moment ago is cancelled
                // too.
                rtl::Abort();
            }
            if (tipo == "CD" && Q_ParametrosFinanceiro->Active() && !Q_ParametrosFinanceiro->IsEmpty() &&
                Q_ParametrosFinanceiro->FieldByName("UTILIZA_COMPENSACAO_FINANCEIRA").AsInteger() == 1) {
                // The first selected title sets the company and the currency, and every later one
                // is compared with it. Two titles without a currency count as equal.
                rtl::Variant empresa0, moeda0;
                for (int i = 0; i < grade.SelectedRows().Count(); ++i) {
                    lista.GotoBookmark(grade.SelectedRows().Items(i));
                    if (i == 0) {
                        empresa0 = lista.FieldByName("CODIGO_EMPRESA").Value();
                        moeda0 = lista.FieldByName("CODIGO_INDICE").Value();
                        continue;
                    }
                    if (lista.FieldByName("CODIGO_EMPRESA").Value() != empresa0)
                        Aviso("Operação não permitida! Os Títulos selecionados não são da mesma Empresa!",
                              ui::TMsgDlgType::mtWarning);
                    if (lista.FieldByName("CODIGO_INDICE").Value() != moeda0)
                        Aviso("Operação não permitida! Os Títulos selecionados não são da mesma Moeda!",
                              ui::TMsgDlgType::mtWarning);
                }
            }
        }
        // Early payment: every marked title, in selection order.
        if (Q_ParametrosFinanceiro->Active() && !Q_ParametrosFinanceiro->IsEmpty() &&
            Q_ParametrosFinanceiro->FieldByName("PERMITE_PAGAMENTO_ANTECIPADO").AsInteger() == 0) {
            // Whole days are compared, so paying on the due date is not early. A payment on the
            // 10th of a title due on the 11th is stopped unless PAGAMENTO_ANTECIPADO_LIBERADO is
            // other than 0.
            for (int i = 0; i < grade.SelectedRows().Count(); ++i) {
                lista.GotoBookmark(grade.SelectedRows().Items(i));
                if (rtl::DateOf(pagamento) < rtl::DateOf(lista.FieldByName("DATA_VENCIMENTO").AsDateTime()) &&
                    lista.FieldByName("PAGAMENTO_ANTECIPADO_LIBERADO").AsInteger() == 0)
                    Aviso("Operação não permitida! O Título " + lista.FieldByName("NUMERO_TITULO").AsString() +
                              " não está liberado para pagamento antecipado ou a ocorrência de liberação não está aprovada!",
                          ui::TMsgDlgType::mtError);
            }
        }
        // 10. settlement by cancellation of the title at the cursor
        if (tipo == "N") {
            // This kind of settlement ends here: the line query, the per-title checks and the
            // dialog below belong to the other types. It is still inside the try, so a failure
            // removes the header.
            LiquidacaoCancelamento(contas);
            Reativa_Sql(Sender);
            return;
        }
        // 11. the line query on the new transaction
        Q_Pagamento_Titulo->Close();
        // Going back to the base text drops the key filter of an earlier payment, and opening it
        // lets BeforeOpen pass the new transaction number.
        Q_Pagamento_Titulo->SQL().SetText(sql_anterior);
        Q_Pagamento_Titulo->SetUpdateObject(Upd_Pagamento_Titulo.get());
        chaves = " AND TTP.SEQUENCIAL_TITULO_PAGAR IN (";
        Q_Pagamento_Titulo->Open();
        // In this configuration all titles must share the supplier's CGC and the currency of the
        // first one; elsewhere they may be mixed.
        const bool pais5860 = Inteiro(ValorConfiguracao("CODIGO_PAIS_EMPRESA")) == 5860;
        const bool exigeBanco = Inteiro(ValorConfiguracao("obrigatorio_banco_pagar")) == 1;
        // 12. one line per marked title
        const int n = grade.SelectedRows().Count();
        std::string cnpj0;
        int moeda0 = 0;
        double fornecedor0 = 0;
        for (int i = 0; i < n; ++i) {
            lista.GotoBookmark(grade.SelectedRows().Items(i));
            const std::string cnpj = lista.FieldByName("CGC_FORNECEDOR").AsString();
            InsereClausulaIn(9, rtl::Variant(cnpj));
            if (i == 0) {
                // The first title gives the reference values for the comparisons that follow.
                cnpj0 = cnpj;
                moeda0 = lista.FieldByName("CODIGO_INDICE").AsInteger();
                fornecedor0 = lista.FieldByName("CODIGO_FORNECEDOR").AsFloat();
            }
            if (pais5860 && cnpj != cnpj0)
                Aviso("ATENÇÃO: Exístem títulos selecionados que pertencem a mais de um fornecedor. Por favor selecione "
                      "apenas títulos do mesmo fornecedor!\"",
                      ui::TMsgDlgType::mtWarning);
            codigo_fornecedor = lista.FieldByName("CODIGO_FORNECEDOR").AsFloat();
            if (pais5860 && lista.FieldByName("CODIGO_INDICE").AsInteger() != moeda0)
                Aviso("ATENÇÃO: Exístem títulos selecionados que contém índices diferentes. Por favor selecione apenas "
                      "títulos que contenham o mesmo indice!\"",
                      ui::TMsgDlgType::mtWarning);
            if (tipo == "A") {
                if (grade.CanFocus()) grade.SetFocus();
                // True when ORIGEM starts with "A": "AX" is caught, "XA" is not. An advance cannot
                // itself be settled by compensating advances.
                if (lista.FieldByName("ORIGEM").AsString().rfind("A", 0) == 0)
                    Aviso("ATENÇÃO! Não é permitido realizar a baixa de um título de Adiantamento\r\nutilizando o tipo "
                          "de Baixa \"Compensação Adiantamento\". Por favor verifique.",
                          ui::TMsgDlgType::mtWarning);
                if (codigo_fornecedor != fornecedor0)
                    Aviso("ATENÇÃO! Para Baixa do Tipo \"Adiantamento Fornecedor\" os títulos selecionados devem \r\n"
                          "pertencer ao mesmo fornecedor. Por favor verifique.",
                          ui::TMsgDlgType::mtWarning);
                // The balance of advances is looked up once, at the last title, when every earlier
                // one has been compared with the first supplier.
                if (i == n - 1) {
                    Q_TitulosAdiantamento->Close();
                    Q_TitulosAdiantamento->ParamByName("CGC_FORNECEDOR").SetAsString(cnpj);
                    Q_TitulosAdiantamento->ParamByName("CODIGO_EMPRESA").SetValue(lista.FieldByName("CODIGO_EMPRESA").Value());
                    Q_TitulosAdiantamento->Open();
                    if (Q_TitulosAdiantamento->IsEmpty()) {
                        // The query is closed before the message, so an empty result does not stay
                        // open on the form.
                        Q_TitulosAdiantamento->Close();
                        Aviso("ATENÇÃO! Não será possível realizar a baixa do(s) títulos(s) selecionado(s) utilizando o "
                              "tipo\r\nde baixa \"Compensação de Adiantamentos\", pois o fornecedor não possue saldo de "
                              "Adiantamento.\r\nPor favor verifique.",
                              ui::TMsgDlgType::mtWarning);
                    }
                }
            }
            // Done in this first loop, so a title without a bank stops the payment before any line
            // is written.
            if (exigeBanco) VerificaBancoPortador();
        }
        // The lines go in under one write transaction once every title passed
        // its checks: a commit per line was most of the time of a long payment,
        // and no message waits on the user while the lock is held.
        db::TDatabase& banco = *Q_Pagamento_Titulo->Database();
        banco.StartTransaction();
        for (int i = 0; i < n; ++i) {
            // The first loop left the list at the last title, so each one is positioned again
            // before its line is built.
            lista.GotoBookmark(grade.SelectedRows().Items(i));
            // BeforePost checks the accounts in this company and MontaLinha takes the rate from
            // this currency, so both are set before the line is built.
            empresa = lista.FieldByName("CODIGO_EMPRESA_LOCAL").AsFloat();
            indice_titulo = lista.FieldByName("CODIGO_INDICE").AsInteger();
            total += MontaLinha(contas);
            // The format "0" writes the key as plain digits, without separators or exponent.
            // Titles 12 and 15 complete the text as " AND TTP.SEQUENCIAL_TITULO_PAGAR IN (12,15)".
            chaves += rtl::FormatFloat("0", lista.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat()) +
                      (i == n - 1 ? ")" : ",");
        }
        // From here a rollback can no longer remove the lines; only CancelaTransacao can. The
        // locks are released before the notice and the payment dialog wait on the user.
        banco.Commit();
        // 13. the suppliers' open advances
        if (tipo != "A" && Inteiro(BuscaValorCampo("KORVA_FIN.PARAMETROS", "EMITE_AVISO_SALDO_ADIANTAMENTO",
                                                   "CODIGO_EMPRESA", "", rtl::Variant(local))) == 1) {
            auto& aviso = ui::Application().CreateForm<TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento>(
                "F_Pagamento_Titulo_Novo_Mensagem_Adiantamento");
            // The destructor frees the notice form on every way out of this block, including the
            // Abort below.
            struct Libera {
                ui::TCustomForm& f;
                ~Libera() { ui::Application().FreeComponent(f); }
            } libera{aviso};
            aviso.Q_SaldoFornecedorAdiantamento->Close();
            aviso.Q_SaldoFornecedorAdiantamento->Open();
            // The notice appears only when there is a balance. Any answer other than OK gives up
            // the payment, and the catch cancels the lines already committed.
            if (!aviso.Q_SaldoFornecedorAdiantamento->IsEmpty() && aviso.ShowModal() != ui::mrOk) rtl::Abort();
        }
    } catch (...) {
        // Half-written lines are rolled back first, because the block in CancelaTransacao ends
        // with a COMMIT. If the lines were already committed, or none was started, there is no
        // open transaction and only the cancellation runs.
        if (db::TDatabase* banco = Q_Pagamento_Titulo->Database(); banco && banco->InTransaction()) banco->Rollback();
        CancelaTransacao();
        throw;
    }
    // 14. the hand-over
    grade.SelectedRows().Clear();
    grade.Options &= ~ui::dgMultiSelect;
    Q_Pagamento_Titulo->Close();
    // The dialog gets just the titles of this payment, read again so that the joined columns and
    // the stored accounts are filled in.
    Q_Pagamento_Titulo->SQL().SetText(sql_anterior + chaves);
    Q_Pagamento_Titulo->Open();
    if (Q_TransacaoPag->State() != db::TDataSetState::dsEdit) Q_TransacaoPag->Edit();
    // The list still stands on the last title paid, so its description becomes the payee name. The
    // header stays in edit state and is not posted here.
    Q_TransacaoPag->FieldByName("NOMINAL").SetAsString(lista.FieldByName("DESCRICAO").AsString());
    const int nacional = lista.FieldByName("MOEDA_NACIONAL").AsInteger();
    const int estrangeira = lista.FieldByName("MOEDA_ESTRANGEIRA1").AsInteger();
    Q_DescIndice->Close();
    // The payment currency wins when it is set. At 0 the title's currency decides: with national 1
    // and foreign 2, a title in 2 gives 2, and a title in 1, in 3 or without a currency gives 1.
    Q_DescIndice->ParamByName("codigo_indice")
        .SetAsInteger(indice_conta_default != 0                                          ? indice_conta_default
                      : indice_titulo == nacional || indice_titulo != estrangeira ? nacional
                                                                                        : estrangeira);
    Q_DescIndice->Open();
    // The total is the sum of the net amounts returned by MontaLinha, handed over as formatted
    // text.
    const TEntregaPagamento entrega{rtl::FormatFloat("#,###,###,##0.00", total), "N"};
    try {
        // A handler assigned to AbreDialogoPagamento takes the place of the standard dialog.
        if (AbreDialogoPagamento) AbreDialogoPagamento(*this, entrega);
        else AbreDialogoPagamentoPadrao(*this, entrega);
    } catch (...) {
        // A dialog left without OK or Cancel (the workstation gone, the host
        // unwinding) leaves no draft behind; a payment already effected keeps
        // its rows. The first failure is the one reported.
        try {
            // A failure of the cancellation is swallowed here, so the throw below still passes on
            // the dialog's own exception.
            CancelaTransacao();
        } catch (const std::exception&) {
        }
        throw;
    }
    Q_Pagamento_Titulo->Close();
    // The text goes back to its form without the key filter, and the query stays closed until the
    // next payment.
    Q_Pagamento_Titulo->SQL().SetText(sql_anterior);
    // 15.
    Reativa_Sql(Sender);
}

bool TF_Pagamento_Titulo_Novo::executarBaixa(double sequencialTitulo) {
    // The click handler ends in silent aborts as well as real errors, and both count as not
    // settled. The argument does not choose what is paid: the titles come from the list and its
    // marks, which must be prepared beforehand.
    try {
        SpeedButton3Click(nullptr);
    } catch (...) {
        return false;
    }
    // A click handler that returns normally does not prove a settlement, since the dialog may have
    // been cancelled. The answer therefore comes from the server: true only if this title is found
    // with DATA_BAIXA filled.
    return !BuscaValorCampo("KORVA_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR",
                            "DATA_BAIXA IS NOT NULL", rtl::Variant(sequencialTitulo))
                .IsNull();
}
