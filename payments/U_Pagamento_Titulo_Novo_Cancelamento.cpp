// "&Baixar" of a settlement type of kind "N": the title at the list's cursor
// is written off without money. Its line, in the national currency, is
// confirmed in the line dialog; then either a request awaiting approval is
// filed with the settlement report as a PDF, or the settlement is written at
// once. Each claims the title inside one write transaction: a title settled
// or with a request filed meanwhile (another workstation) is refused.
#include <functional>
#include <memory>
#include <string>

#include "common/forms/RelatorioLista.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Render.h"
#include "platform/print/Report.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace pagamento {

// This wording speaks of a pending request alone. The refusal raised inside the SQL blocks below
// has its own text, because at that point the cause may equally be a title that is already
// settled.
const char* const kPendenteCancelamento =
    "Atenção! Operação não permitida! Este título possui uma baixa por cancelamento pendente de aprovação.";

namespace {

// The one check of both ways of writing a title off, made by the statement
// that claims it (under the write lock): no request of the title awaits
// approval, and the statement found the title still open; otherwise another
// workstation came first.
const std::string kSemPedidoPendente =
    "NOT EXISTS (SELECT 1 FROM KORVA_GER.PAGAMENTO_FATURA_WF W\n"
    "                      WHERE W.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND W.SITUACAO = 'P')";
// SQL%NOTFOUND reports on the latest SQL statement of the block, so this piece has to follow the
// claiming INSERT or UPDATE directly; after a SELECT INTO it would test the wrong statement. The
// raised error ends the block, so nothing below it runs for a refused title.
const std::string kRecusaSeTomado =
    "  IF SQL%NOTFOUND THEN\n"
    "    RAISE_APPLICATION_ERROR(-20001, 'Atenção! Operação não permitida! Este título possui uma baixa por "
    "cancelamento pendente de aprovação ou já está liquidado.');\n"
    "  END IF;\n";

}  // namespace

const std::string kSolicitaCancelamento =
    "DECLARE\n"
    "  v_id NUMBER;\n"
    "BEGIN\n"
    "  SELECT KORVA_GER.SQ_PAGAMENTO_FATURA_WF.NEXTVAL INTO v_id FROM DUAL;\n"
    "  INSERT INTO KORVA_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, CONTA_ACRESCIMO1,\n"
    "         CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, ACRESCIMO,\n"
    "         DESCONTO, DATA, DATA_BASE, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, NUMERO_RECIBO,\n"
    "         OBSERVACAO, SITUACAO, USUARIO_CRIACAO, DATA_CRIACAO, RELATORIO_LIQUIDACAO)\n"
    "  SELECT v_id, :SEQUENCIAL_TITULO_PAGAR, :CONTA_ACRESCIMO1, :CODIGO_TIPO_BAIXA, :VALOR_BRUTO, :VALOR_LIQUIDO,\n"
    "         :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2, :ACRESCIMO1 + :ACRESCIMO2, :DESCONTO1 + :DESCONTO2,\n"
    "         TRUNC(:DATA), TRUNC(:DATA_BASE), :CONTA_ACRESCIMO2, :CONTA_DESCONTO1, :CONTA_DESCONTO2, :NUMERO_RECIBO,\n"
    "         :OBSERVACAO, 'P', USER, SYSDATE, :RELATORIO_LIQUIDACAO\n"
    "    FROM DUAL\n"
    "   WHERE " + kSemPedidoPendente + "\n"
    "     AND EXISTS (SELECT 1 FROM KORVA_FIN.TITULO_PAGAR T\n"
    "                  WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND T.DATA_BAIXA IS NULL);\n" +
    kRecusaSeTomado +
    "END;";

// The write-off's amounts are in the national currency; the title's paid
// value follows its settlements in the title's own.
const std::string kLiquidaCancelamento =
    "DECLARE\n"
    "  v_id NUMBER;\n"
    "  v_pago NUMBER;\n"
    "BEGIN\n"
    "  UPDATE KORVA_FIN.TITULO_PAGAR\n"
    "     SET DATA_BAIXA = CASE WHEN :LIQUIDA = 1 THEN TRUNC(:DATA) END,\n"
    "         USUARIO_BAIXA = CASE WHEN :LIQUIDA = 1 THEN USER END,\n"
    "         CODIGO_TIPO_BAIXA = CASE WHEN :LIQUIDA = 1 THEN :CODIGO_TIPO_BAIXA ELSE CODIGO_TIPO_BAIXA END\n"
    "   WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND DATA_BAIXA IS NULL\n"
    "     AND " + kSemPedidoPendente + ";\n" +
    kRecusaSeTomado +
    "  SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO_LIQUIDO(:SEQUENCIAL_TITULO_PAGAR) INTO v_pago FROM DUAL;\n"
    "  SELECT KORVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL INTO v_id FROM DUAL;\n"
    "  INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, CONTA_ACRESCIMO1,\n"
    "         CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, ACRESCIMO,\n"
    "         DESCONTO, DATA_PAGAMENTO, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, NUMERO_RECIBO, OBSERVACAO,\n"
    "         USUARIO, DATA_CRIACAO)\n"
    "  VALUES (v_id, :SEQUENCIAL_TITULO_PAGAR, :CONTA_ACRESCIMO1, :CODIGO_TIPO_BAIXA, :VALOR_BRUTO, :VALOR_LIQUIDO,\n"
    "         :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2, :ACRESCIMO1 + :ACRESCIMO2, :DESCONTO1 + :DESCONTO2,\n"
    "         TRUNC(:DATA), :CONTA_ACRESCIMO2, :CONTA_DESCONTO1, :CONTA_DESCONTO2, :NUMERO_RECIBO, :OBSERVACAO, USER,\n"
    "         SYSDATE);\n"
    "  INSERT INTO KORVA_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_TRANSACAO_PAGAMENTO,\n"
    "         SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_TITULO_PAGAR, ID_PAGAMENTO_FATURA)\n"
    "  VALUES (KORVA_FIN.SQ_TRANSACAO_PAGAR_EFETUADA.NEXTVAL, :ID_TRANSACAO_PAGAMENTO, NULL, :SEQUENCIAL_TITULO_PAGAR,\n"
    "         :TRANSACAO_TITULO_PAGAR, v_id);\n"
    "  KORVA_FIN.PKG_TITULO_PAGAR.SOMA_VALOR_PAGO(:SEQUENCIAL_TITULO_PAGAR, v_pago);\n"
    "END;";

}  // namespace pagamento

namespace {

using pagamento::Num;

// The work line as the settlement report shows it, with the title's and the
// transaction's descriptions.
const char* kLinhaRelatorio =
    "SELECT /* PRG # 3739 */ TTP.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.VALOR,\n"
    "       '(' || LPAD(T.CODIGO_EMPRESA_LOCAL, 2, '0') || ') ' || EL.RAZAO_SOCIAL DESCRICAO_EMPRESA_LOCAL,\n"
    "       '(' || LPAD(T.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL DESCRICAO_EMPRESA,\n"
    "       T.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL DESCRICAO_FORNECEDOR, I.DESCRICAO DESCRICAO_INDICE,\n"
    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) F_VALOR_ATUALIZADO,\n"
    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR) F_VALOR_LIQUIDADO,\n"
    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) F_VALOR_ABERTO,\n"
    "       TTP.DATA, TTP.CODIGO_TIPO_BAIXA || ' - ' || TB.DESCRICAO DESCRICAO_TIPO_BAIXA, TTP.NUMERO_RECIBO,\n"
    "       TP.USUARIO, TP.DATA_BAIXA, TTP.VALOR_BRUTO, NVL(TTP.ACRESCIMO1, 0) + NVL(TTP.ACRESCIMO2, 0) ACRESCIMOS,\n"
    "       NVL(TTP.DESCONTO1, 0) + NVL(TTP.DESCONTO2, 0) DESCONTOS, TTP.VALOR_LIQUIDO, TTP.OBSERVACAO,\n"
    "       N.DESCRICAO DESCRICAO_MOEDA_BAIXA\n"
    "  FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR TTP\n"
    "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TTP.SEQUENCIAL_TITULO_PAGAR\n"
    "  JOIN KORVA_FIN.TRANSACAO_PAGAMENTO TP ON TP.ID_TRANSACAO_PAGAMENTO = TTP.ID_TRANSACAO_PAGAMENTO\n"
    "  CROSS JOIN KORVA.CONFIG_KORVA C\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = NVL(T.CODIGO_INDICE, C.MOEDA_NACIONAL)\n"
    "  LEFT JOIN KORVA_FIN.INDICE N ON N.CODIGO_INDICE = C.MOEDA_NACIONAL\n"
    "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = TTP.CODIGO_TIPO_BAIXA\n"
    " WHERE TTP.ID_TRANSACAO_PAGAMENTO = :ID_TRANSACAO_PAGAMENTO AND TTP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
    " ORDER BY TTP.SEQUENCIAL_TITULO_PAGAR";

// "ppRelatorio": A4 portrait, one group per title with its settlement data.
std::unique_ptr<print::TReport> RelatorioLiquidacao(print::TDBPipeline& dados) {
    using namespace relatorio_lista;
    auto r = std::make_unique<print::TReport>();
    r->ReportTitle = "Liquidação por Cancelamento - Pagar";
    // The report keeps a pointer to the pipeline, so the caller must keep the pipeline and its
    // query alive until the report has been generated.
    r->DataPipeline = &dados;
    r->PageSetup.MarginLeft = r->PageSetup.MarginTop = r->PageSetup.MarginRight = r->PageSetup.MarginBottom = 6.35;
    r->PageHeader.Height = 12;
    // The heading repeats ReportTitle, which therefore has to be set before this line.
    Rotulo(r->PageHeader, "Titulo", r->ReportTitle, 0, 2, 150, true, 12);
    // A new group starts when this column's value changes; the query orders by the same column, so
    // the rows of a title stay under one header.
    print::TGroup& g = r->AddGroup("SEQUENCIAL_TITULO_PAGAR");
    print::TBand& t = g.Header;
    t.Height = 32;
    // Rows in this band are 5 apart, from 0 to 25, and have to stay within its height of 32. A
    // further row needs a taller band.
    CampoRotulado(t, "Chave::", "SEQUENCIAL_TITULO_PAGAR", 0, 0);
    CampoRotulado(t, "Número:", "NUMERO_TITULO", 100, 0);
    CampoRotulado(t, "Local::", "DESCRICAO_EMPRESA_LOCAL", 0, 5);
    CampoRotulado(t, "Empresa:", "DESCRICAO_EMPRESA", 100, 5);
    CampoRotulado(t, "Fornecedor:", "DESCRICAO_FORNECEDOR", 0, 10);
    CampoRotulado(t, "Emissão:", "DATA_EMISSAO", 0, 15, "dd/mm/yyyy");
    CampoRotulado(t, "Vencimento:", "DATA_VENCIMENTO", 100, 15, "dd/mm/yyyy");
    CampoRotulado(t, "Moeda:", "DESCRICAO_INDICE", 0, 20);
    CampoRotulado(t, "Valor Original:", "VALOR", 100, 20, ",0.00");
    CampoRotulado(t, "Atualizado:", "F_VALOR_ATUALIZADO", 0, 25, ",0.00");
    // This row holds three fields instead of two, starting at 0, 65 and 130, so the second and
    // third are narrowed to 35.
    CampoRotulado(t, "Liquidado:", "F_VALOR_LIQUIDADO", 65, 25, ",0.00").Width = 35;
    CampoRotulado(t, "Em Aberto:", "F_VALOR_ABERTO", 130, 25, ",0.00").Width = 35;
    print::TBand& d = r->Detail;
    d.Height = 42;
    // The frame runs from 2 to 40 inside a band of 42. The caption added after it starts at 0 and
    // so lies across the frame's upper edge.
    print::TShape& moldura = d.Add<print::TShape>("ppMolduraBaixa");
    moldura.Top = 2;
    moldura.Width = 196;
    moldura.Height = 38;
    Rotulo(d, "ppDadosBaixa", " Dados da Baixa ", 4, 0, 30, true, 8);
    // This is the settlement date of the line itself (TTP.DATA); the second "Data:" further down
    // is DATA_BAIXA of the transaction.
    CampoRotulado(d, "Data:", "DATA", 2, 5, "dd/mm/yyyy");
    CampoRotulado(d, "Tipo de Baixa:", "DESCRICAO_TIPO_BAIXA", 100, 5);
    // the amounts of a write-off are in the national currency, whatever the title's
    CampoRotulado(d, "Moeda:", "DESCRICAO_MOEDA_BAIXA", 2, 10);
    CampoRotulado(d, "Documento:", "NUMERO_RECIBO", 100, 10);
    // The user recorded on the transaction, who may differ from the one in the page footer, which
    // is the database user printing the report.
    CampoRotulado(d, "Usuário:", "USUARIO", 2, 15);
    CampoRotulado(d, "Data:", "DATA_BAIXA", 100, 15, "dd/mm/yyyy");
    CampoRotulado(d, "Valor Bruto:", "VALOR_BRUTO", 2, 20, ",0.00");
    // The query adds both surcharges with NVL, so one empty part does not blank the sum: an empty
    // ACRESCIMO1 and an ACRESCIMO2 of 5.00 print 5.00. The discounts work the same way.
    CampoRotulado(d, "Acréscimos:", "ACRESCIMOS", 100, 20, ",0.00");
    CampoRotulado(d, "Descontos:", "DESCONTOS", 2, 25, ",0.00");
    CampoRotulado(d, "Valor Líquido:", "VALOR_LIQUIDO", 100, 25, ",0.00");
    CampoRotulado(d, "Observações:", "OBSERVACAO", 2, 30).Width = 165;
    r->PageFooter.Height = 6;
    Rotulo(r->PageFooter, "LUsuario", "Usuário", 0, 1, 15);
    Rotulo(r->PageFooter, "Usuario", rtl::UpperCase(rtl::Trim(UsuarioBanco())), 15, 1, 40);
    Rotulo(r->PageFooter, "LEmissao", "Emissão", 60, 1, 15);
    // In this format "nn" stands for minutes, because "mm" is the month.
    Variavel(r->PageFooter, "Emissao", print::TSystemVariableType::DateTime, 75, 1, 35, "dd/mm/yyyy hh:nn");
    Variavel(r->PageFooter, "Pagina", print::TSystemVariableType::PageNumber, 180, 1, 16);
    return r;
}

// A number as it is bound; empty stays empty (an account of 0 means none).
rtl::Variant NumeroOuNulo(const db::TField& f) {
    // The order of the tests matters: a null or blank field is settled before AsFloat is reached,
    // so blank text is not put through a number conversion. The conditional applies to the whole
    // chain of tests.
    return f.IsNull() || rtl::Trim(f.AsString()).empty() || f.AsFloat() == 0 ? rtl::Variant::Null()
                                                                             : rtl::Variant(f.AsFloat());
}

// Text is trimmed before it is bound, so " 123 " becomes "123" and a field of spaces alone becomes
// null.
rtl::Variant TextoOuNulo(const db::TField& f) {
    const std::string t = rtl::Trim(f.AsString());
    return t.empty() ? rtl::Variant::Null() : rtl::Variant(t);
}

// The current line's values, bound by name on the block.
void LigaLinha(db::TQuery& q, db::TDataSet& l) {
    // Both SQL blocks use the parameter names bound in this function; the names that belong to one
    // block are bound by the caller. Values come from the record the dataset stands on, so call
    // this before anything moves its cursor.
    q.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(Num(l.FieldByName("SEQUENCIAL_TITULO_PAGAR")));
    for (const char* c : {"CONTA_ACRESCIMO1", "CONTA_ACRESCIMO2", "CONTA_DESCONTO1", "CONTA_DESCONTO2"})
        q.ParamByName(c).SetValue(NumeroOuNulo(l.FieldByName(c)));
    q.ParamByName("CODIGO_TIPO_BAIXA").SetAsFloat(Num(l.FieldByName("CODIGO_TIPO_BAIXA")));
    // Amounts are bound as numbers, unlike the accounts above, which may be null. The blocks add
    // surcharges and discounts with a plain +, where a single null would make the total null.
    for (const char* c : {"VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2"})
        q.ParamByName(c).SetAsFloat(Num(l.FieldByName(c)));
    // The date must have been checked for null beforehand. Any time of day in it is dropped by
    // TRUNC in the SQL.
    q.ParamByName("DATA").SetAsDateTime(l.FieldByName("DATA").AsDateTime());
    // a receipt number is the supplier's text, not a number
    q.ParamByName("NUMERO_RECIBO").SetValue(TextoOuNulo(l.FieldByName("NUMERO_RECIBO")));
    q.ParamByName("OBSERVACAO").SetValue(TextoOuNulo(l.FieldByName("OBSERVACAO")));
}

}  // namespace

// The line is read again from the work table by transaction and title, not taken from the open
// dataset, so the PDF shows what is already stored there.
std::string TF_Pagamento_Titulo_Novo::RelatorioLiquidacaoPdf(double sequencialTitulo) {
    db::TQuery q("Q_RelatorioLiquidacao");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(kLinhaRelatorio);
    q.ParamByName("ID_TRANSACAO_PAGAMENTO").SetAsFloat(seqTransacaoPag);
    q.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(sequencialTitulo);
    q.Open();
    // Query, pipeline and report are declared in the order they depend on each other; destruction
    // runs in reverse, so none of them outlives what it reads from.
    print::TDBPipeline dados(q);
    auto relatorio = RelatorioLiquidacao(dados);
    // made in memory: no report file is left anywhere, whatever happens
    return print::PdfBytes(relatorio->Generate());
}

// The work line is prepared and confirmed first, and the choice between request and direct
// settlement comes after that. The line query is narrowed to one title on the way, and both the
// cancelled and the completed path put its base text back.
void TF_Pagamento_Titulo_Novo::LiquidacaoCancelamento(const TContasPadrao& contas) {
    db::TQuery& lista = *Q_Titulo_Aberto;
    db::TQuery& l = *Q_Pagamento_Titulo;
    // 1. the line query on the transaction
    l.Close();
    // sql_anterior is the unrestricted text of the line query. Step 5 appends an AND condition to
    // it, so it must end where another condition can follow, not in an ORDER BY.
    l.SQL().SetText(sql_anterior);
    l.SetUpdateObject(Upd_Pagamento_Titulo.get());
    // The parenthesis opened here is closed in step 5, once the title is known.
    std::string chaves = "AND TTP.SEQUENCIAL_TITULO_PAGAR IN (";
    l.Open();
    // 2.
    if (pagamento::Inteiro(ValorConfiguracao("obrigatorio_banco_pagar")) == 1) VerificaBancoPortador();
    // 3.
    empresa = LocalEscolhido();
    // 4. the title at the cursor, in the national currency
    const double titulo = lista.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    // The title's own currency index is kept in a member before the line is built, even though the
    // amounts of the line will be in the national currency.
    indice_titulo = lista.FieldByName("CODIGO_INDICE").AsInteger();
    MontaLinha(contas, true);
    // 5.
    l.Close();
    // The format "0" writes the key without decimals, separators or exponent, so title 1234567
    // gives "IN (1234567)". The query is reopened because the line was built after it was first
    // opened.
    l.SQL().SetText(sql_anterior + chaves + rtl::FormatFloat("0", titulo) + ")");
    l.Open();
    // 6. the line dialog
    int confirmado = 0;
    {
        auto& dialogo = ui::Application().CreateForm<TF_Pagamento_Titulo_Novo_Baixa_Detalhe>(
            "F_Pagamento_Titulo_Novo_Baixa_Detalhe");
        // The destructor frees the form at the end of this block, also when the dialog throws.
        struct Libera {
            ui::TCustomForm& f;
            ~Libera() { ui::Application().FreeComponent(f); }
        } libera{dialogo};
        dialogo.Pn_Criterio->SetHeight(6);
        dialogo.Pn_Criterio->SetVisible(false);
        // The date can be edited only when the setting is exactly 1; otherwise the field is
        // disabled and takes the button colour to show it.
        const bool alteraData = pagamento::Inteiro(ValorConfiguracao("Permite_Alterar_Data_Baixa")) == 1;
        dialogo.RaruzoDBDateTimeEdit1->SetEnabled(alteraData);
        dialogo.RaruzoDBDateTimeEdit1->SetColor(alteraData ? ui::clWindow : ui::clBtnFace);
        dialogo.AlteraRegistro(l);
        // The result is copied out because the form no longer exists after this block. A value
        // other than 1 counts as leaving without saving.
        confirmado = dialogo.Tag();
    }
    // 7. left without saving: the header and the work line stay
    if (confirmado != 1) {
        // The query is closed before its text changes, and the restriction to one title is removed
        // so that it does not carry over to the next use.
        l.Close();
        l.SQL().SetText(sql_anterior);
        return;
    }
    // a date cleared in the dialog would settle the title on no day
    if (l.FieldByName("DATA").IsNull())
        pagamento::Aviso("Atenção! Informe a data da baixa!", ui::TMsgDlgType::mtWarning);
    // This is the database the queries below name as well, so what they execute belongs to the
    // transaction opened on it.
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    // Approval is a parameter of the chosen local company; a value other than 1 leads to the
    // direct settlement.
    const bool aprovacao = pagamento::Inteiro(BuscaValorCampo("KORVA_FIN.PARAMETROS", "APROVACAO_LIQ_CANCEL_PAGAR",
                                                              "CODIGO_EMPRESA", "", rtl::Variant(LocalEscolhido()))) == 1;
    if (aprovacao) {
        // 8. the request, with the report of the line as confirmed
        db::TQuery q("Q_SolicitaCancelamento");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(pagamento::kSolicitaCancelamento);
        LigaLinha(q, l);
        // The base date comes from the form, not from the confirmed line, so LigaLinha cannot
        // supply it.
        q.ParamByName("DATA_BASE").SetAsDateTime(rtl::DateOf(DateEdit3->Date()));
        // The PDF is made before the write transaction starts, so the lock is not held while the
        // report is rendered.
        const std::string pdf = RelatorioLiquidacaoPdf(titulo);
        // The bytes are copied by range, which keeps zero bytes inside the PDF; a copy as a C
        // string would stop at the first one.
        q.ParamByName("RELATORIO_LIQUIDACAO").SetAsBlob(rtl::Blob(pdf.begin(), pdf.end()));
        db::InWriteTransaction(banco, [&] { q.ExecSQL(); });
    } else {
        // 9. the direct settlement: the final line, the settlement row and its effected payment
        db::TQuery q("Q_LiquidaCancelamento");
        q.SetDatabaseName("Data_Base");
        // With LIQUIDA 1 the UPDATE closes the title; with 0 it leaves it open but still matches
        // the row, so the claim check works for partial write-offs too. Gross 100.00 against
        // 100.00 open gives 1, gross 60.00 gives 0. The comparison is in cents because doubles
        // could put 0.30 below an open 0.1 + 0.2. The block reads the net paid value before it
        // inserts the settlement, since SOMA_VALOR_PAGO is handed that earlier value.
        q.SQL().SetText(pagamento::kLiquidaCancelamento);
        LigaLinha(q, l);
        q.ParamByName("ID_TRANSACAO_PAGAMENTO").SetAsFloat(seqTransacaoPag);
        // This id ties the effected payment to the transaction line it came from; the final line
        // copied below carries the same id.
        q.ParamByName("TRANSACAO_TITULO_PAGAR").SetAsFloat(Num(l.FieldByName("ID_TRANSACAO_TITULO_PAGAR")));
        // written off whole when the gross covers what is open (cents)
        q.ParamByName("LIQUIDA").SetAsInteger(
            rtl::AmountToCents(Num(l.FieldByName("VALOR_BRUTO"))) >= rtl::AmountToCents(Num(l.FieldByName("VALOR_ABERTO")))
                ? 1
                : 0);
        db::TQuery& f = *Q_Transacao;
        db::InWriteTransaction(
            banco,
            [&] {
                // Reopening starts the copy from a fresh result set, without rows left pending by
                // an earlier attempt.
                f.Close();
                f.Open();
                // The loop moves the cursor of the line query, which is why the block's parameters
                // were bound before it. Step 5 has restricted these rows to the chosen title.
                for (l.First(); !l.Eof(); l.Next()) {
                    f.Append();
                    for (const char* c :
                         {"ID_TRANSACAO_TITULO_PAGAR", "ID_TRANSACAO_PAGAMENTO", "SEQUENCIAL_TITULO_PAGAR",
                          "CONTA_ACRESCIMO1", "CONTA_ACRESCIMO2", "CONTA_DESCONTO1", "CONTA_DESCONTO2",
                          "CODIGO_TIPO_BAIXA", "VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1",
                          "DESCONTO2", "DATA", "MOEDA_PAGAMENTO", "VALOR_COTACAO", "VALOR_ABERTO", "VALOR_BRUTO2",
                          "NUMERO_RECIBO", "OBSERVACAO"})
                        f.FieldByName(c).SetValue(l.FieldByName(c).Value());
                    f.Post();
                }
                // Post keeps the rows in the dataset's cache; this call sends them to the
                // database. CommitUpdates then clears the list of pending changes and does not
                // commit the transaction.
                f.ApplyUpdates();
                f.CommitUpdates();
                // The block comes last and may still refuse the title, at which point the final
                // line has already been sent. Both must therefore stay in the same transaction, or
                // a refused title would keep a line without a settlement.
                q.ExecSQL();
            },
            [&] { f.CancelUpdates(); });
    }
    // 10. the receipts; the settlement stays whatever they do
    if (pagamento::Inteiro(ValorConfiguracao("IMPRIME_RECIBO_LIQ_PAGAR")) == 1 &&
        ui::MessageDlg("Deseja Imprimir recibo?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        // Only the silent abort is absorbed here, so the closing step still runs after it; other
        // exceptions go on to the caller.
        try {
            ImprimeRecibosPagamento();
        } catch (const rtl::EAbort&) {
            // its message was shown
        }
    }
    // 11.
    l.Close();
    // The query is left closed with its base text, so whoever needs the lines next has to open it.
    l.SQL().SetText(sql_anterior);
}
