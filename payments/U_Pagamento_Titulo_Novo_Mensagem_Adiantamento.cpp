/*
 * Warns that the chosen suppliers still have open advances and asks whether to go on.
 * TextoSaldoAdiantamentos supplies the query, the constructor places it in
 * Q_SaldoFornecedorAdiantamento, and FormShow writes one line for each supplier returned. The form
 * never opens the query itself, so it has to be open before the form is shown, or the list stays
 * empty. The answer goes back as the modal result.
 */
#include "payments/U_Pagamento_Titulo_Novo_Mensagem_Adiantamento.h"

namespace pagamento {

// Sums, for each supplier, what is left of its advances: an advance of 1000 with 300 paid on
// notes, 200 compensated and 100 refunded leaves 400. The same expression stands in the sum and in
// the WHERE, so both must change together; the filter keeps an overdrawn advance from reducing the
// others, so 400 and -50 give 400, not 350. The tax numbers must be in CLAUSULA_IN under key 9
// beforehand, and suppliers sharing a CGC_MATRIZ with them are included. A null in
// TEMP_PAG_ADIANTAMENTOS would make NOT IN reject every title.
std::string TextoSaldoAdiantamentos() {
    // The padded columns exist for the text list: names are cut or filled to 40 or 60 characters,
    // and the amount is filled to 12. The mask has room for seven digits before the decimals;
    // Oracle returns # signs for a larger amount.
    return
        "SELECT /*PRG 1766*/ S.CODIGO_FORNECEDOR, S.VALOR_ABERTO,\n"
        "       LPAD(TO_CHAR(S.VALOR_ABERTO, 'FM9G999G999D90'), 12, ' ') DESCRICAO_VALOR_ABERTO,\n"
        "       RPAD(SUBSTR(TRIM(F.RAZAO_SOCIAL), 1, 40), 40, ' ') RAZAO_SOCIAL_FORNECEDOR,\n"
        "       RPAD(SUBSTR(TRIM(F.RAZAO_SOCIAL), 1, 60), 60, ' ') RAZAO_SOCIAL_FORNECEDOR_60\n"
        "  FROM (SELECT A.CODIGO_FORNECEDOR,\n"
        "               SUM(A.VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA VN\n"
        "                                   WHERE VN.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR), 0)\n"
        "                   - KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(A.SEQUENCIAL_TITULO_PAGAR)\n"
        "                   - KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR))\n"
        "                   VALOR_ABERTO\n"
        "          FROM KORVA_FIN.TITULO_PAGAR A\n"
        "         WHERE A.ORIGEM = 'A'\n"
        "           AND A.SEQUENCIAL_TITULO_PAGAR NOT IN (SELECT TA.SEQUENCIAL_TITULO_ADIANTAMENTO\n"
        "                                                   FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS TA)\n"
        "           AND A.VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA VN\n"
        "                               WHERE VN.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR), 0)\n"
        "               - KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(A.SEQUENCIAL_TITULO_PAGAR)\n"
        "               - KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR) > 0\n"
        "           AND A.CODIGO_FORNECEDOR IN\n"
        "               (SELECT G.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR G\n"
        "                 WHERE G.CGC IN (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9)\n"
        "                    OR G.CGC_MATRIZ IN (SELECT X.CGC_MATRIZ FROM KORVA_MAT.FORNECEDOR X\n"
        "                                         WHERE X.CGC IN (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9))\n"
        "                    OR G.CGC IN (SELECT X.CGC_MATRIZ FROM KORVA_MAT.FORNECEDOR X\n"
        "                                  WHERE X.CGC IN (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9))\n"
        "                    OR G.CGC_MATRIZ IN (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9))\n"
        "         GROUP BY A.CODIGO_FORNECEDOR) S\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = S.CODIGO_FORNECEDOR\n"
        " WHERE S.VALOR_ABERTO > 0\n"
        " ORDER BY F.RAZAO_SOCIAL";
}

}  // namespace pagamento

TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento::TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento() {
    SetCaption(".: Atenção :.");
    btnProsseguir = &forms::AddToolButton(*this, *ToolBar1, "btnProsseguir", "&Prosseguir", "");
    btnProsseguir->OnClick = [this](ui::TObject*) { btnProsseguirClick(); };
    Label1 = &ui::CreateControl<ui::TLabel>(*this, "Label1", this);
    Label1->SetCaption("ATENÇÃO! Existe(m) Título(s) de Adiantamento para o(s) Fornecedor(es) selecionado(s).");
    Label2 = &ui::CreateControl<ui::TLabel>(*this, "Label2", this);
    Label2->SetCaption("Deseja prosseguir?");
    GroupBox1 = &ui::CreateControl<ui::TGroupBox>(*this, "GroupBox1", this);
    GroupBox1->SetCaption("Fornecedor(es) ");
    richAdiantamentos = &ui::CreateControl<ui::TRichEdit>(*this, "richAdiantamentos", GroupBox1);
    richAdiantamentos->SetReadOnly(true);
    richAdiantamentos->SetScrollBars(ui::TScrollStyle::ssVertical);

    // Only the text is set here; the query is left closed.
    Q_SaldoFornecedorAdiantamento = std::make_unique<db::TQuery>("Q_SaldoFornecedorAdiantamento");
    Q_SaldoFornecedorAdiantamento->SetDatabaseName("Data_Base");
    Q_SaldoFornecedorAdiantamento->SQL().SetText(pagamento::TextoSaldoAdiantamentos());
}

void TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento::FormShow(ui::TObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
    // Cleared on each showing, or a second one would add its lines below the first.
    richAdiantamentos->SetText("");
    db::TQuery& q = *Q_SaldoFornecedorAdiantamento;
    if (!q.Active() || q.IsEmpty()) return;
    // First() starts from the top even if the query has already been walked through. Each line is
    // two blanks, 40 characters of name, the 10 of "Saldo: R$ " and 12 of amount, 64 in all, so
    // the balances line up in a fixed-width font.
    for (q.First(); !q.Eof(); q.Next())
        richAdiantamentos->AddLine("  " + q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString() + "Saldo: R$ " +
                                   q.FieldByName("DESCRICAO_VALOR_ABERTO").AsString());
}

// mrOk stands for going on; B_SairClick returns mrCancel, and the caller tells the two apart by
// this result.
void TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento::btnProsseguirClick() { SetModalResult(ui::mrOk); }

void TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento::B_SairClick(ui::TObject*) { SetModalResult(ui::mrCancel); }
