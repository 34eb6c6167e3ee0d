/*
 * Settles one title or one cheque with a chosen set of bank credits. The user moves credits from
 * the available grid to the chosen one, and the chosen ids live in korva.clausula_in under chave
 * 1. On the other half a search box finds the document, its values are loaded into members and
 * labels, and a detail dialog can replace them through TomaValoresLinha. Saving hands the chosen
 * credits and the active page's document to Confirma, then clears the screen. FormCreate must run
 * first, because it keeps the untouched list SQL and creates the dialogs.
 */
#include "settlement/U_Identificacao_Credito_Por_Titulo.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/ConfirmacaoIdentificacao.h"
#include "settlement/Controles.h"
#include "settlement/PainelIdentificacao.h"
#include "settlement/PainelValores.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Por_Cheque_Detalhe.h"
#include "settlement/U_Identificacao_Credito_Por_Titulo_Detalhe.h"

namespace {

using rtl::Variant;
using settlement::Controle;

void Mensagem(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }
// Null and empty values both become an empty string and other text is trimmed, so callers can test
// empty() without looking at the variant first.
std::string Texto(const Variant& v) { return v.IsNullOrEmpty() ? std::string() : rtl::Trim(v.AsString()); }
std::string Valor(double v) { return rtl::FormatFloat(",0.00", v); }

const char* const kExclusao =
    "AND ci.id_credito_indefinido NOT IN ( SELECT numero FROM korva.clausula_in WHERE chave = 1 )";

// A credit's open amount: its value less its cheques, its titles and its
// refunds (the pending value of the credit list).
#define KORVA_ABERTO_CREDITO                                                                                      \
    "(ci.valor\n"                                                                                                 \
    "   - NVL((SELECT SUM(mc.valor_liquido) FROM korva_fin.movimento_cheque_pre mc\n"                             \
    "           WHERE mc.sequencial_movimento_bancario = ci.sequencial_movimento_bancario), 0)\n"                 \
    "   - NVL((SELECT SUM(r.valor_liquido) FROM korva_fin.recebimento_titulo r, korva_fin.credito_identificado x\n" \
    "           WHERE x.id_recebimento_titulo = r.sequencial_recebimento\n"                                       \
    "             AND r.sequencial_movimento_bancario = ci.sequencial_movimento_bancario), 0)\n"                  \
    "   - NVL((SELECT SUM(md.valor) FROM korva_fin.movimento_bancario md, "                                       \
    "korva_fin.credito_identificado_devolucao d\n"                                                                \
    "           WHERE d.sequencial_movimento_bancario = md.sequencial_movimento\n"                                \
    "             AND d.id_credito_indefinido = ci.id_credito_indefinido), 0))"

// The available credits span the chosen company's accounts, not every company.
const char* const kSqlCreditoIndefinido =
    "SELECT /*PRG # 6746*/ ci.id_credito_indefinido, ci.origem, m.documento, m.data_movimento data,\n"
    "       h.descricao descricao_historico, ci.sequencial_movimento_bancario, ci.codigo_tipo_baixa,\n"
    "       tb.descricao descricao_tipo_baixa, " KORVA_ABERTO_CREDITO " valor\n"
    "  FROM korva_fin.credito_indefinido ci\n"
    "  JOIN korva_fin.movimento_bancario m ON m.sequencial_movimento = ci.sequencial_movimento_bancario\n"
    "  JOIN korva_fin.conta_corrente c ON c.sequencial_conta_corrente = m.sequencial_conta_corrente\n"
    "  LEFT JOIN korva_fin.agencia a ON a.sequencial_agencia = c.sequencial_agencia\n"
    "  LEFT JOIN korva_fin.banco b ON b.codigo_banco = a.codigo_banco\n"
    "  LEFT JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = m.codigo_historico\n"
    "  LEFT JOIN korva_fin.tipo_baixa tb ON tb.codigo_tipo_baixa = ci.codigo_tipo_baixa\n"
    " WHERE ci.data_identificacao IS NULL\n"
    "   AND TRUNC(m.data_movimento) BETWEEN :data_inicial AND :data_final\n"
    "   AND m.sequencial_conta_corrente = DECODE(:sequencial_conta_corrente, 0, m.sequencial_conta_corrente, "
    ":sequencial_conta_corrente)\n"
    "   AND c.codigo_empresa = :codigo_empresa\n"
    "   /*FILTRO*/\n"
    " ORDER BY m.data_movimento, ci.id_credito_indefinido";

// The chosen credits, found by the ids under chave 1. The open amount is selected twice:
// valor_aberto is the one the user may change in the grid, valor_aberto_original keeps the ceiling
// that BeforePost compares with. The smallest open amount comes first and the id settles ties,
// which makes the order repeatable.
const char* const kSqlCredito =
    "SELECT /*PRG # 6746*/ Z.*, (SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 1) qtde_reg FROM (\n"
    "SELECT ci.id_credito_indefinido, ci.origem, ci.sequencial_movimento_bancario, ci.codigo_tipo_baixa,\n"
    "       m.data_movimento data, m.documento, h.descricao, ci.valor valor_credito,\n"
    "       " KORVA_ABERTO_CREDITO " * 1.0 valor_aberto,\n"
    "       " KORVA_ABERTO_CREDITO " * 1.0 valor_aberto_original\n"
    "  FROM korva_fin.credito_indefinido ci\n"
    "  JOIN korva_fin.movimento_bancario m ON m.sequencial_movimento = ci.sequencial_movimento_bancario\n"
    "  LEFT JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = m.codigo_historico\n"
    " WHERE ci.id_credito_indefinido IN (SELECT numero FROM korva.clausula_in WHERE chave = 1)) Z\n"
    " ORDER BY Z.valor_aberto, Z.id_credito_indefinido";

// One title as an editable line. The zero and blank columns give the charges, accounts and
// descriptions fields to be filled in; they are not read from the title's row. A settled title has
// data_baixa filled and gives no row, which AtualizaDadosTitulo turns into nothing selected.
// dias_atraso counts from the original due date: due on the 10th with a base date on the 15th
// gives 5, and due on the 20th gives -5.
const char* const kSqlTitulo =
    "SELECT /*PRG # 6746*/ t.sequencial_titulo_receber, t.abatimento, t.desconto, t.data_desconto, t.valor,\n"
    "       e.codigo_especie, t.numero_titulo, t.data_vencimento,\n"
    "       0 conta_acrescimo1, 0 conta_acrescimo2, 0 conta_desconto1, 0 conta_desconto2,\n"
    "       0 conta_ca1, 0 conta_ca2, 0 conta_cd1, 0 conta_cd2,\n"
    "       RPAD(' ', 50) descricao_conta_ca1, RPAD(' ', 50) descricao_conta_ca2,\n"
    "       RPAD(' ', 50) descricao_conta_cd1, RPAD(' ', 50) descricao_conta_cd2,\n"
    "       TRUNC(:data_base) data_base, TRUNC(SYSDATE) data_dia,\n"
    "       0.0 acrescimo1, 0.0 acrescimo2, 0.0 desconto1, 0.0 desconto2, 0.0 descontos, 0.0 acrescimos,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(t.sequencial_titulo_receber, :data_base) valor_atualizado,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t.sequencial_titulo_receber, :data_base) valor_aberto,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t.sequencial_titulo_receber, TRUNC(SYSDATE)) valor_bruto,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(t.sequencial_titulo_receber, :data_base) valor_liquido,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t.sequencial_titulo_receber, TRUNC(SYSDATE)) "
    "valor_aberto_dia,\n"
    "       NVL(TRUNC(:data_base) - TRUNC(t.data_vencimento_original), 0) dias_atraso\n"
    "  FROM KORVA_FIN.TITULO_RECEBER t\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.codigo_cliente = t.codigo_cliente\n"
    " WHERE t.sequencial_titulo_receber = :sequencial_titulo_receber\n"
    "   AND t.data_baixa IS NULL";

// The cheque counterpart of kSqlTitulo. Gross, net and open value all start as the open value at
// the base date, since the charges start at zero, while VALOR_ABERTO_DIA is the open value today.
// The base date comes back as DATA, not as DATA_BASE. Accounts appear in two groups: the detail
// dialog checks CONTA_CA1 and its like, and TomaValoresLinha takes CONTA_ACRESCIMO1 and its like.
const char* const kSqlCheque =
    "SELECT /*PRG # 6746*/ C.SEQUENCIAL_CHEQUE_PRE, C.CODIGO_BANCO, C.CODIGO_AGENCIA, C.NUMERO_CONTA,\n"
    "       C.NUMERO_CHEQUE, C.VENCIMENTO, C.VENCIMENTO DATA_VENCIMENTO, C.VALOR, E.CODIGO_ESPECIE,\n"
    "       TRUNC(:DATA_BASE) DATA, TRUNC(SYSDATE) DATA_DIA,\n"
    "       0.0 ACRESCIMO1, 0.0 ACRESCIMO2, 0.0 DESCONTO1, 0.0 DESCONTO2, 0.0 ACRESCIMOS, 0.0 DESCONTOS,\n"
    "       0 CONTA_CA1, 0 CONTA_CA2, 0 CONTA_CD1, 0 CONTA_CD2,\n"
    "       0 CONTA_ACRESCIMO1, 0 CONTA_ACRESCIMO2, 0 CONTA_DESCONTO1, 0 CONTA_DESCONTO2,\n"
    "       RPAD(' ', 50) DESCRICAO_CONTA_CA1, RPAD(' ', 50) DESCRICAO_CONTA_CA2,\n"
    "       RPAD(' ', 50) DESCRICAO_CONTA_CD1, RPAD(' ', 50) DESCRICAO_CONTA_CD2,\n"
    "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, :DATA_BASE) VALOR_ABERTO,\n"
    "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, :DATA_BASE) VALOR_BRUTO,\n"
    "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, :DATA_BASE) VALOR_LIQUIDO,\n"
    "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) VALOR_ABERTO_DIA,\n"
    "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(C.SEQUENCIAL_CHEQUE_PRE, :DATA_BASE) VALOR_ATUALIZADO\n"
    "  FROM KORVA_FIN.CHEQUE_PRE C\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO\n"
    " WHERE C.SEQUENCIAL_CHEQUE_PRE = :CHEQUE\n"
    "   AND C.DATA_BAIXA IS NULL";

// Serves both the title and the cheque query. FindField gives null for a column the dataset does
// not have, so the list may name fields that only one of them selects.
void Formata(db::TDataSet& d, const char* formato) {
    for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ABERTO_DIA", "VALOR_BRUTO", "VALOR_LIQUIDO",
                          "VALOR_ATUALIZADO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2"})
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(formato);
}

}  // namespace

// Queries and data sources are built first because the lookup box and the grids further down are
// given raw pointers to them. The query handlers may name controls that do not exist yet, since
// they capture this and read the members only when they run. No query is opened here: FormCreate
// opens Q_Empresa, and the others wait for an action on the screen.
TF_Identificacao_Credito_Por_Titulo::TF_Identificacao_Credito_Por_Titulo() {
    SetCaption("Identificação de Crédito por Título / Cheque");
    Q_Empresa = settlement::Query(
        "Q_Empresa",
        "select /*PRG # 6746*/ codigo_empresa,\n'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social\n"
        "from korva_fis.empresa empresa\nwhere KORVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1\norder by razao_social");
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    qryCreditoIndefinido = settlement::Query("qryCreditoIndefinido", kSqlCreditoIndefinido);
    // The parameters are read from the controls at each open, so closing and reopening is enough
    // to apply a changed filter. Account 0 makes the DECODE compare the column with itself, which
    // lets all accounts of the company through. The movement date is truncated in the SQL, so a
    // credit booked during the last day of the period is still included.
    qryCreditoIndefinido->BeforeOpen = [this](db::TDataSet&) {
        db::TQuery& q = *qryCreditoIndefinido;
        q.ParamByName("sequencial_conta_corrente").SetAsFloat(sequencial_conta_corrente);
        q.ParamByName("data_inicial").SetAsDate(RaruzoDateTimeEdit3->Date());
        q.ParamByName("data_final").SetAsDate(RaruzoDateTimeEdit4->Date());
        const Variant e = DBLookupComboBox2->KeyValue();
        q.ParamByName("codigo_empresa").SetAsInteger(e.IsNullOrEmpty() ? EmpresaLista() : static_cast<int>(e.AsInt64()));
    };
    qryCreditoIndefinido->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR").SetDisplayFormat(",0.00"); };
    dsCreditoIndefinido = std::make_unique<db::TDataSource>(qryCreditoIndefinido.get());
    qryCredito = settlement::Query("qryCredito", kSqlCredito);
    // Edits stay in the dataset's cache. The amount the user changes, VALOR_ABERTO, is an
    // expression of the query and has no table column behind it.
    qryCredito->SetCachedUpdates(true);
    updCredito_ = std::make_unique<db::TUpdateSQL>("updCredito");
    qryCredito->SetUpdateObject(updCredito_.get());
    qryCredito->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR_ABERTO").SetDisplayFormat(",0.00"); };
    // A credit may be used in part but not beyond what it has open. The comparison is in whole
    // cents so that binary fractions cannot refuse an equal amount: with 100.00 open, 100.00 gives
    // 10000 against 10000 and passes, while 100.01 gives 10001 and is refused. Abort keeps the row
    // in edit, so the user can correct it.
    qryCredito->BeforePost = [](db::TDataSet& d) {
        if (rtl::AmountToCents(d.FieldByName("VALOR_ABERTO").AsFloat()) >
            rtl::AmountToCents(d.FieldByName("VALOR_ABERTO_ORIGINAL").AsFloat())) {
            Mensagem("O valor digitado é maior que o valor em aberto do crédito, favor corrigir.");
            rtl::Abort();
        }
    };
    // A changed amount alters the sum, so the total is worked out again after each accepted post.
    qryCredito->AfterPost = [this](db::TDataSet&) { TotalizaCreditos(); };
    // the chosen list takes no new rows: only credits of the available list
    qryCredito->BeforeInsert = [](db::TDataSet&) { rtl::Abort(); };
    dsCredito = std::make_unique<db::TDataSource>(qryCredito.get());
    Q_Titulo = settlement::Query("Q_Titulo", kSqlTitulo);
    Q_Titulo->SetCachedUpdates(true);
    updTitulo_ = std::make_unique<db::TUpdateSQL>("updTitulo");
    Q_Titulo->SetUpdateObject(updTitulo_.get());
    Q_Titulo->AfterOpen = [](db::TDataSet& d) { Formata(d, "##,###,##0.00"); };
    Q_Titulo->BeforePost = [this](db::TDataSet& d) { Q_TituloBeforePost(d); };
    DS_Titulo = std::make_unique<db::TDataSource>(Q_Titulo.get());
    Q_Cheque_Selecionado = settlement::Query("Q_Cheque_Selecionado", kSqlCheque);
    Q_Cheque_Selecionado->SetCachedUpdates(true);
    updCheque_ = std::make_unique<db::TUpdateSQL>("updCheque");
    Q_Cheque_Selecionado->SetUpdateObject(updCheque_.get());
    Q_Cheque_Selecionado->AfterOpen = [](db::TDataSet& d) { Formata(d, "##,###,###,##0.00"); };
    Q_Cheque_Selecionado->BeforePost = [this](db::TDataSet& d) { Q_Cheque_SelecionadoBeforePost(d); };
    DS_Cheque = std::make_unique<db::TDataSource>(Q_Cheque_Selecionado.get());
    // Looks an account up by its number, either in the given company or in a company that has the
    // given one as a branch in FILIAL. The possui_filhos column tells ValidaContasLinha whether
    // other accounts hang below it. Both uses of :codigo_empresa take the same value.
    Q_ValidaConta = settlement::Query(
        "Q_ValidaConta",
        "SELECT /*PRG # 6746*/ c.codigo_conta_contabil,\n"
        "       korva_fis.pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) possui_filhos\n"
        "  FROM KORVA_FIS.CONTA_CONTABIL c\n"
        " WHERE c.conta = :numero_conta\n"
        "   AND (c.codigo_empresa = :codigo_empresa OR c.codigo_empresa IN (SELECT f.codigo_empresa FROM "
        "KORVA_FIS.FILIAL f WHERE f.codigo_empresa_filial = :codigo_empresa))");

    // Title and cheque pages.
    PageControl1 = &Controle<ui::TPageControl>(*this, this, "PageControl1");
    // The two pages are told apart by comparing ActivePage with these pointers: saving, clearing
    // and the shared settle button all depend on it.
    TabSheet1 = &Controle<ui::TTabSheet>(*this, PageControl1, "TabSheet1", "Título");
    TabSheet1->SetPageControl(PageControl1);
    TabSheet2 = &Controle<ui::TTabSheet>(*this, PageControl1, "TabSheet2", "Cheque");
    TabSheet2->SetPageControl(PageControl1);
    PageControl1->OnChange = [this](ui::TObject*) { PageControl1Change(); };

    ComboBox1 = &Controle<ui::TComboBox>(*this, TabSheet1, "ComboBox1");
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    // The position of each entry is its meaning: LocalizaTitulo uses the index to pick its
    // condition, and b_titulosClick passes index plus one to the search. A new or moved entry must
    // be matched in both places.
    for (const char* c : {"Chave", "Número Título", "Código Barras"}) ComboBox1->Items().Add(c);
    edPesquisa = &Controle<ui::TEdit>(*this, TabSheet1, "edPesquisa");
    b_titulos = &Controle<ui::TSpeedButton>(*this, TabSheet1, "b_titulos");
    b_baixar = &Controle<ui::TSpeedButton>(*this, TabSheet1, "b_baixar", "&Baixar");
    b_baixardetalhe = &Controle<ui::TSpeedButton>(*this, TabSheet1, "b_baixardetalhe", "Baixar(&Detalhes)");
    // Creates two labels for each value: a fixed heading named with the suffix _Titulo, and an
    // empty one that is returned. Only the second is kept in a member, because only its caption
    // changes later.
    const auto rotulo = [this](ui::TWinControl* pai, const char* nome, const char* titulo) {
        Controle<ui::TLabel>(*this, pai, (std::string(nome) + "_Titulo").c_str(), titulo);
        return &Controle<ui::TLabel>(*this, pai, nome, "");
    };
    lblTitulo = rotulo(TabSheet1, "lblTitulo", "Título");
    lblVencimento = rotulo(TabSheet1, "lblVencimento", "Vencimento");
    lblValorAberto = rotulo(TabSheet1, "lblValorAberto", "Valor Aberto");
    lblValorBruto = rotulo(TabSheet1, "lblValorBruto", "Valor Bruto");
    lblAcrescimo = rotulo(TabSheet1, "lblAcrescimo", "Acréscimos");
    lblDesconto = rotulo(TabSheet1, "lblDesconto", "Descontos");
    lblValorLiquido = rotulo(TabSheet1, "lblValorLiquido", "Valor Líquido");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{ComboBox1, edPesquisa}) c->SetTabStop(true);
    // The settle buttons follow the text in the box, so they cannot start a look-up on an empty
    // one. FormCreate switches them off for the time before the first change.
    edPesquisa->OnChange = [this](ui::TObject*) {
        const bool texto = !edPesquisa->Text().empty();
        b_baixar->SetEnabled(texto);
        b_baixardetalhe->SetEnabled(texto);
    };
    edPesquisa->OnExit = [this](ui::TObject*) { edPesquisaExit(); };
    edPesquisa->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_titulos->Click();
    };
    b_titulos->OnClick = [this](ui::TObject*) { b_titulosClick(); };
    b_baixar->OnClick = [this](ui::TObject*) { b_baixarClick(); };
    b_baixardetalhe->OnClick = [this](ui::TObject*) { b_baixardetalheClick(); };

    ComboBox2 = &Controle<ui::TComboBox>(*this, TabSheet2, "ComboBox2");
    ComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
    // Index 0 searches by key, 1 by cheque number and 2 by bar code. ComboBox2Change,
    // b_ChequeClick and LocalizaCheque test these indexes directly, so the order must stay as it
    // is.
    for (const char* c : {"Chave", "Numero Cheque", "Código Barra"}) ComboBox2->Items().Add(c);
    ePesqCheque = &Controle<ui::TEdit>(*this, TabSheet2, "ePesqCheque");
    lblBanco = &Controle<ui::TLabel>(*this, TabSheet2, "lblBanco", "Bco");
    edBanco = &Controle<ui::TEdit>(*this, TabSheet2, "edBanco");
    lblAgencia = &Controle<ui::TLabel>(*this, TabSheet2, "lblAgencia", "Ag.");
    edAgencia = &Controle<ui::TEdit>(*this, TabSheet2, "edAgencia");
    lblConta = &Controle<ui::TLabel>(*this, TabSheet2, "lblConta", "Conta");
    edConta = &Controle<ui::TEdit>(*this, TabSheet2, "edConta");
    b_Cheque = &Controle<ui::TSpeedButton>(*this, TabSheet2, "b_Cheque");
    b_baixarCh = &Controle<ui::TSpeedButton>(*this, TabSheet2, "b_baixarCh", "&Baixar");
    b_baixardetalheCh = &Controle<ui::TSpeedButton>(*this, TabSheet2, "b_baixardetalheCh", "Baixar(&Detalhes)");
    lblNumeroCheque = rotulo(TabSheet2, "lblNumeroCheque", "Cheque");
    lblVencimentoCh = rotulo(TabSheet2, "lblVencimentoCh", "Vencimento");
    lblVrAbertoCh = rotulo(TabSheet2, "lblVrAbertoCh", "Valor Aberto");
    lblVrBrutoCh = rotulo(TabSheet2, "lblVrBrutoCh", "Valor Bruto");
    lblVrAcrescimoCh = rotulo(TabSheet2, "lblVrAcrescimoCh", "Acréscimos");
    lblVrDescontoCh = rotulo(TabSheet2, "lblVrDescontoCh", "Descontos");
    lblVrLiquidoCh = rotulo(TabSheet2, "lblVrLiquidoCh", "Valor Líquido");
    for (ui::TWinControl* c :
         std::initializer_list<ui::TWinControl*>{ComboBox2, ePesqCheque, edBanco, edAgencia, edConta})
        c->SetTabStop(true);
    ePesqCheque->OnChange = [this](ui::TObject*) {
        const bool texto = !ePesqCheque->Text().empty();
        b_baixarCh->SetEnabled(texto);
        b_baixardetalheCh->SetEnabled(texto);
    };
    ePesqCheque->OnExit = [this](ui::TObject*) { ePesqChequeExit(); };
    ePesqCheque->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_Cheque->Click();
    };
    // The account is the last of the three bank boxes. Sending the focus back to the cheque number
    // means that leaving that box afterwards runs the look-up with bank, agency and account
    // already filled in.
    edConta->OnExit = [this](ui::TObject*) {
        if (ePesqCheque->CanFocus()) ePesqCheque->SetFocus();
    };
    ComboBox2->OnChange = [this](ui::TObject*) { ComboBox2Change(); };
    b_Cheque->OnClick = [this](ui::TObject*) { b_ChequeClick(); };
    // The same handler as the title page's button; it looks at the active page to decide which
    // search to run.
    b_baixarCh->OnClick = [this](ui::TObject*) { b_baixarClick(); };
    b_baixardetalheCh->OnClick = [this](ui::TObject*) { b_baixardetalheChClick(); };

    // Credit half.
    ui::TPanel& painel = Controle<ui::TPanel>(*this, this, "Panel2");
    Controle<ui::TLabel>(*this, &painel, "Label20", "Empresa");
    DBLookupComboBox2 = &Controle<ui::TDBLookupComboBox>(*this, &painel, "DBLookupComboBox2");
    DBLookupComboBox2->ListSource = DS_Empresa.get();
    DBLookupComboBox2->KeyField = "CODIGO_EMPRESA";
    DBLookupComboBox2->ListField = "RAZAO_SOCIAL";
    Controle<ui::TLabel>(*this, &painel, "Label22", "Conta");
    Edit1 = &Controle<ui::TEdit>(*this, &painel, "Edit1");
    b_conta = &Controle<ui::TSpeedButton>(*this, &painel, "b_conta");
    Label21 = &Controle<ui::TLabel>(*this, &painel, "Label21", "< Todas >");
    Label25 = &Controle<ui::TLabel>(*this, &painel, "Label25", "-");
    Label26 = &Controle<ui::TLabel>(*this, &painel, "Label26", "-");
    Label24 = &Controle<ui::TLabel>(*this, &painel, "Label24", "-");
    Label27 = &Controle<ui::TLabel>(*this, &painel, "Label27", "-");
    Controle<ui::TLabel>(*this, &painel, "Label23", "Período");
    RaruzoDateTimeEdit3 = &Controle<ui::TDateEdit>(*this, &painel, "RaruzoDateTimeEdit3");
    RaruzoDateTimeEdit4 = &Controle<ui::TDateEdit>(*this, &painel, "RaruzoDateTimeEdit4");
    b_executa = &Controle<ui::TSpeedButton>(*this, &painel, "b_executa");
    b_executa->SetHint("Executa a consulta");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DBLookupComboBox2, Edit1, RaruzoDateTimeEdit3,
                                                                      RaruzoDateTimeEdit4})
        c->SetTabStop(true);
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    Edit1->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_conta->Click();
    };
    b_conta->OnClick = [this](ui::TObject*) { b_contaClick(); };
    b_executa->OnClick = [this](ui::TObject*) { b_executaClick(); };

    DBGrid1 = &Controle<ui::TDBGrid>(*this, this, "DBGrid1");
    DBGrid1->SetTabStop(true);
    DBGrid1->SetReadOnly(true);
    // Several rows can be marked at once; btnAdicionaClick adds the marked rows, or the current
    // one when none is marked.
    DBGrid1->Options |= ui::dgMultiSelect;
    DBGrid1->SetDataSource(dsCreditoIndefinido.get());
    DBGrid1->AddColumn("ORIGEM", "Origem", 40);
    DBGrid1->AddColumn("ID_CREDITO_INDEFINIDO", "Chave", 60);
    DBGrid1->AddColumn("DOCUMENTO", "Documento", 80);
    DBGrid1->AddColumn("DATA", "Data", 70);
    DBGrid1->AddColumn("DESCRICAO_HISTORICO", "Histórico", 140);
    DBGrid1->AddColumn("VALOR", "Valor", 80).DisplayFormat = ",0.00";
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { AlternaOrdemGrid(*DBGrid1, c); };
    DBGrid1->OnDblClick = [this](ui::TObject*) { btnAdiciona->Click(); };
    btnAdiciona = &Controle<ui::TSpeedButton>(*this, this, "btnAdiciona", "&Adicionar");
    btnRemove = &Controle<ui::TSpeedButton>(*this, this, "btnRemove", "&Remover");
    btnAdiciona->OnClick = [this](ui::TObject*) { btnAdicionaClick(); };
    btnRemove->OnClick = [this](ui::TObject*) { btnRemoveClick(); };
    DBGrid2 = &Controle<ui::TDBGrid>(*this, this, "DBGrid2");
    DBGrid2->SetTabStop(true);
    DBGrid2->Options |= ui::dgMultiSelect | ui::dgEditing;
    DBGrid2->SetDataSource(dsCredito.get());
    // These columns identify the credit and stay read-only. VALOR_ABERTO, added after them, is the
    // one column of the grid open to typing, and its colour shows that.
    for (auto [campo, titulo] : {std::pair{"ORIGEM", "Origem"}, std::pair{"ID_CREDITO_INDEFINIDO", "Chave"},
                                 std::pair{"DOCUMENTO", "Documento"}, std::pair{"DATA", "Data"},
                                 std::pair{"DESCRICAO", "Histórico"}})
        DBGrid2->AddColumn(campo, titulo, 80).ReadOnly = true;
    ui::TColumn& aberto = DBGrid2->AddColumn("VALOR_ABERTO", "Valor", 80);
    aberto.DisplayFormat = ",0.00";
    aberto.Color = ui::clInfoBk;
    DBGrid2->OnTitleClick = [this](ui::TColumn& c) { AlternaOrdemGrid(*DBGrid2, c); };
    DBGrid2->OnDblClick = [this](ui::TObject*) { btnRemove->Click(); };
    // a changed amount is posted when the user leaves the grid
    DBGrid2->OnExit = [this](ui::TObject*) {
        if (qryCredito->Active() && qryCredito->State() == db::dsEdit) qryCredito->Post();
    };
    Controle<ui::TLabel>(*this, this, "Label28", "Total Créditos");
    lblTotalCreditos = &Controle<ui::TLabel>(*this, this, "lblTotalCreditos", "0,00");

    SpeedButton3 = &forms::AddToolButton(*this, *ToolBar1, "SpeedButton3", "&Grava", "Grava os dados");
    SpeedButton3->OnClick = [this](ui::TObject*) { SpeedButton3Click(); };
}

// The data sources are members and are destroyed before the base class part of the form. The grids
// and the lookup box hold raw pointers to them, so the links are cut while both sides still exist.
TF_Identificacao_Credito_Por_Titulo::~TF_Identificacao_Credito_Por_Titulo() {
    for (ui::TDBGrid* g : {DBGrid1, DBGrid2})
        if (g) g->SetDataSource(nullptr);
    if (DBLookupComboBox2) DBLookupComboBox2->ListSource = nullptr;
}

// The company used for look-ups, parameters and account checks. When the credit list screen
// exists, its company wins over the one chosen in the lookup box here; without that screen the box
// decides, and with the box empty the current company does. The available list works differently:
// its BeforeOpen takes the box first and comes here only when the box is empty.
int TF_Identificacao_Credito_Por_Titulo::EmpresaLista() const {
    if (F_Identificacao_Credito) return F_Identificacao_Credito->Empresa();
    const Variant e = DBLookupComboBox2->KeyValue();
    return e.IsNullOrEmpty() ? settlement::Inteiro(EmpresaAtual()) : static_cast<int>(e.AsInt64());
}

void TF_Identificacao_Credito_Por_Titulo::FormCreate(ui::TObject* Sender) {
    TF_Single_Form::FormCreate(Sender);
    Q_Empresa->Open();
    sql_credito_indefinido = qryCreditoIndefinido->SQL().Text();
    b_baixar->SetEnabled(false);
    b_baixardetalhe->SetEnabled(false);
    b_baixarCh->SetEnabled(false);
    b_baixardetalheCh->SetEnabled(false);
    // Each dialog gets two links: Tela, through which it returns the accepted values, and the data
    // source of its own query, so that it edits the same row that was loaded here.
    F_Identificacao_Credito_Por_Titulo_Detalhe = &ui::Create<TF_Identificacao_Credito_Por_Titulo_Detalhe>(
        *this, "F_Identificacao_Credito_Por_Titulo_Detalhe");
    F_Identificacao_Credito_Por_Titulo_Detalhe->Tela = this;
    F_Identificacao_Credito_Por_Titulo_Detalhe->Liga(DS_Titulo.get());
    F_Identificacao_Credito_Por_Cheque_Detalhe = &ui::Create<TF_Identificacao_Credito_Por_Cheque_Detalhe>(
        *this, "F_Identificacao_Credito_Por_Cheque_Detalhe");
    F_Identificacao_Credito_Por_Cheque_Detalhe->Tela = this;
    F_Identificacao_Credito_Por_Cheque_Detalhe->Liga(DS_Cheque.get());
    // Nothing has been chosen yet. ReabreCreditos is what switches the button on, once the chosen
    // list has rows.
    SpeedButton3->SetEnabled(false);
}

void TF_Identificacao_Credito_Por_Titulo::FormShow(ui::TObject* Sender) {
    // The company is proposed only when the box is empty, so showing the form again does not
    // overwrite the user's choice. It is set before the base class handles the event.
    if (DBLookupComboBox2->KeyValue().IsNullOrEmpty()) DBLookupComboBox2->SetKeyValue(EmpresaLista());
    TF_Single_Form::FormShow(Sender);
    ComboBox1->SetItemIndex(0);
    PageControl1->SetActivePage(TabSheet1);
    // Zero in the selected keys means no document, and zero in the loaded keys forces the next
    // refresh to read from the database, even for the document that was shown before.
    titulo_selecionado = cheque_selecionado = 0;
    titulo_carregado_ = cheque_carregado_ = 0;
}

// The dialogs are unhooked from the data sources here, while those are still alive. The null test
// covers a form destroyed before FormCreate had made the dialogs.
void TF_Identificacao_Credito_Por_Titulo::FormDestroy(ui::TObject* Sender) {
    qryCredito->Close();
    for (TPainelIdentificacao* d : std::initializer_list<TPainelIdentificacao*>{
             F_Identificacao_Credito_Por_Titulo_Detalhe, F_Identificacao_Credito_Por_Cheque_Detalhe})
        if (d) d->Liga(nullptr);
    TF_Single_Form::FormDestroy(Sender);
}

// ---------------------------------------------------------------------------
// Credits

void TF_Identificacao_Credito_Por_Titulo::Edit1Exit() {
    const std::string texto = rtl::Trim(Edit1->Text());
    const auto semConta = [this](const char* nome) {
        Label21->SetCaption(nome);
        for (ui::TLabel* l : {Label25, Label26, Label24, Label27}) l->SetCaption("-");
    };
    if (texto.empty()) {
        semConta("< Todas >");
        sequencial_conta_corrente = 0;
        return;
    }
    const Variant e = DBLookupComboBox2->KeyValue();
    auto q = settlement::Consulta(
        "SELECT /*PRG # 6746*/ C.sequencial_conta_corrente, C.nome, B.codigo_banco, B.nome nome_banco,\n"
        "       A.codigo_agencia, A.nome nome_agencia\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.sequencial_agencia = C.sequencial_agencia\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.codigo_banco = A.codigo_banco\n"
        " WHERE C.numero_conta = :conta AND C.codigo_empresa = :empresa",
        {{"conta", Variant(texto)}, {"empresa", e.IsNullOrEmpty() ? Variant(EmpresaLista()) : e}});
    if (q->IsEmpty()) {
        // The value -1 is set before the message and the abort. Leaving 0 here would widen the
        // list to all accounts, and leaving the old key would filter by an account that is no
        // longer in the box.
        sequencial_conta_corrente = -1;
        semConta("-");
        Mensagem("Número de Conta Corrente Inválido !");
        if (Edit1->CanFocus()) Edit1->SetFocus();
        rtl::Abort();
    }
    sequencial_conta_corrente = q->Fields()[0].AsFloat();
    Label21->SetCaption(q->Fields()[1].AsString());
    Label25->SetCaption(q->Fields()[2].AsString());
    Label26->SetCaption(q->Fields()[3].AsString());
    Label24->SetCaption(q->Fields()[4].AsString());
    Label27->SetCaption(q->Fields()[5].AsString());
}

// Lets the user pick an account of the chosen company from a search. A null answer leaves the box
// and the current filter as they were.
void TF_Identificacao_Credito_Por_Titulo::b_contaClick() {
    if (Edit1->CanFocus()) Edit1->SetFocus();
    const Variant e = DBLookupComboBox2->KeyValue();
    const Variant v = settlement::Pesquisa(
        "SELECT /*PRG # 6746*/ c.numero_conta \"Conta\", c.nome \"Nome\", a.nome \"Agência\"\n"
        "  FROM korva_fin.conta_corrente c LEFT JOIN korva_fin.agencia a ON a.sequencial_agencia = "
        "c.sequencial_agencia\n"
        " WHERE c.codigo_empresa = :empresa AND c.nome LIKE :WordSearch",
        1, true, {{"empresa", e.IsNullOrEmpty() ? Variant(EmpresaLista()) : e}});
    if (v.IsNull()) return;
    Edit1->SetText(Texto(v));
    // Called directly because writing the text does not leave the box, and the labels and the key
    // must match the new number at once.
    Edit1Exit();
}

void TF_Identificacao_Credito_Por_Titulo::b_executaClick() {
    // Resolves the account again even if the focus is still in the box, so a number just typed
    // takes part in the query. If it is unknown, the abort leaves the list on screen as it was.
    Edit1Exit();
    qryCreditoIndefinido->Close();
    qryCreditoIndefinido->Open();
}

// Reloads the chosen list after the ids under chave 1 have changed. The marks are cleared first
// because bookmarks belong to the rows of the old result. The reload also brings amounts back to
// their full open value, since what was typed lived only in the dataset. Saving is possible only
// while the list has rows.
void TF_Identificacao_Credito_Por_Titulo::ReabreCreditos() {
    DBGrid2->SelectedRows().Clear();
    qryCredito->Close();
    qryCredito->Open();
    SpeedButton3->SetEnabled(!qryCredito->IsEmpty());
}

void TF_Identificacao_Credito_Por_Titulo::btnAdicionaClick() {
    db::TQuery& d = *qryCreditoIndefinido;
    if (!d.Active() || d.IsEmpty()) return;
    // The first addition starts a new choice, so ids left under chave 1 by an earlier one are
    // deleted. With rows already chosen the ids stay and the new ones join them: with 10 and 11
    // chosen, adding 12 gives a list of three.
    if (!qryCredito->Active() || qryCredito->IsEmpty()) LimpaClausulaIn(1);
    ui::TBookmarkList& marcadas = DBGrid1->SelectedRows();
    if (marcadas.Count() == 0) {
        InsereClausulaIn(1, Variant(d.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat()));
    } else {
        // Moving to each bookmark makes that row current, so the id is read from the right record.
        // This has to happen before the list is closed below, while the bookmarks are still valid.
        for (int i = 0; i < marcadas.Count(); ++i) {
            d.GotoBookmark(marcadas.Items(i));
            InsereClausulaIn(1, Variant(d.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat()));
        }
    }
    marcadas.Clear();
    ReabreCreditos();
    // Puts the exclusion into the available list so that a chosen credit disappears from it. The
    // list is reopened only after the ids have been inserted, otherwise the new ones would still
    // be shown.
    SubstituiMarcadorSQL(d, "/*FILTRO*/", kExclusao);
    d.Close();
    d.Open();
    TotalizaCreditos();
}

// Takes the ids listed under chave 2 out of those under chave 1. With 10, 11 and 12 under chave 1
// and 11 under chave 2, chave 1 keeps 10 and 12. The rows under chave 2 stay until the next
// removal clears them.
void TF_Identificacao_Credito_Por_Titulo::RemoveEscolhidos() {
    settlement::Executa(
        "BEGIN\n  DELETE /*PRG # 6746*/ FROM korva.clausula_in\n"
        "   WHERE numero IN (SELECT numero FROM korva.clausula_in WHERE chave = 2 )\n     AND chave = 1;\nEND;");
}

void TF_Identificacao_Credito_Por_Titulo::btnRemoveClick() {
    db::TQuery& c = *qryCredito;
    if (!c.Active() || c.IsEmpty()) return;
    // List 2 is only a work list for this removal. It is emptied first so that ids from an earlier
    // removal cannot take out credits chosen again since then.
    LimpaClausulaIn(2);
    ui::TBookmarkList& marcadas = DBGrid2->SelectedRows();
    if (marcadas.Count() == 0) {
        InsereClausulaIn(2, Variant(c.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat()));
    } else {
        for (int i = 0; i < marcadas.Count(); ++i) {
            c.GotoBookmark(marcadas.Items(i));
            InsereClausulaIn(2, Variant(c.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat()));
        }
    }
    marcadas.Clear();
    // The ids must be gone before the two lists are reopened below, because both read chave 1: the
    // removed credits leave one list and return to the other.
    RemoveEscolhidos();
    db::TQuery& d = *qryCreditoIndefinido;
    if (d.Active() && d.IsEmpty()) d.SQL().SetText(sql_credito_indefinido);
    d.Close();
    d.Open();
    ReabreCreditos();
    TotalizaCreditos();
}

// Adds up the amounts as they stand in the chosen grid, including what the user changed. A closed
// or empty list shows zero.
void TF_Identificacao_Credito_Por_Titulo::TotalizaCreditos() {
    db::TQuery& c = *qryCredito;
    if (!c.Active() || c.IsEmpty()) {
        lblTotalCreditos->SetCaption("0,00");
        return;
    }
    // The sum runs in whole cents, so many small amounts add up without binary rounding: 0.10 and
    // 0.20 become 10 + 20 = 30 cents, shown as 0.30 with the local separator.
    int64_t total = 0;
    const db::TBookmark atual = c.GetBookmark();
    // The loop moves the cursor through the same dataset the grid shows. Controls are disabled so
    // the grid does not follow it, and the bookmark brings the user back to the row where they
    // were.
    c.DisableControls();
    for (c.First(); !c.Eof(); c.Next()) total += rtl::AmountToCents(c.FieldByName("VALOR_ABERTO").AsFloat());
    if (c.BookmarkValid(atual)) c.GotoBookmark(atual);
    c.EnableControls();
    lblTotalCreditos->SetCaption(Valor(static_cast<double>(total) / 100.0));
}

// ---------------------------------------------------------------------------
// Confirmation

void TF_Identificacao_Credito_Por_Titulo::AtualizaDataCredito(double IdCredito) {
    confirmacao_identificacao::AtualizaDataCredito(IdCredito);
}

// Collects the chosen credits and the values of the document on the active page and has them
// confirmed in one call. The screen is cleared only after Confirma returns; an exception or abort
// inside it leaves the choice and the typed values in place.
void TF_Identificacao_Credito_Por_Titulo::SpeedButton3Click() {
    db::TQuery& c = *qryCredito;
    if (!c.Active() || c.IsEmpty()) return;
    // An amount still being typed is posted first, so it goes through the ceiling check and is the
    // one read below. If the check refuses it, the abort ends the save before a credit is
    // collected.
    if (c.State() == db::dsEdit) c.Post();
    // The visible page decides whether the title or the cheque is settled, whatever may have been
    // looked up on the other page.
    const bool cheque = PageControl1->ActivePage() == TabSheet2;
    std::vector<confirmacao_identificacao::TCreditoEscolhido> creditos;
    c.DisableControls();
    for (c.First(); !c.Eof(); c.Next()) {
        confirmacao_identificacao::TCreditoEscolhido e;
        e.IdCredito = c.FieldByName("ID_CREDITO_INDEFINIDO").AsFloat();
        e.Movimento = c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat();
        e.TipoBaixa = c.FieldByName("CODIGO_TIPO_BAIXA").Value();
        e.Data = c.FieldByName("DATA").AsDateTime();
        // This is the amount to use from the credit, which may be less than what it has open: a
        // credit of 500.00 lowered to 300.00 in the grid goes on as 300.00.
        e.Valor = c.FieldByName("VALOR_ABERTO").AsFloat();
        creditos.push_back(e);
    }
    c.First();
    c.EnableControls();
    // The charges go on in cents, additions first and then discounts. The account keys in the call
    // below follow the same order, so each charge keeps its own account.
    const rateio_creditos::TEncargos totais{rtl::AmountToCents(acrescimo1), rtl::AmountToCents(acrescimo2),
                                            rtl::AmountToCents(desconto1), rtl::AmountToCents(desconto2)};
    confirmacao_identificacao::Confirma(cheque, cheque ? cheque_selecionado : titulo_selecionado, creditos,
                                        cheque ? valor_liquido_cheque : valor_liquido_titulo, totais,
                                        {conta_acrescimo1, conta_acrescimo2, conta_desconto1, conta_desconto2});
    // The list screen still shows the credits as they were before the confirmation. If it is open,
    // its own query button is pressed to refresh it.
    if (F_Identificacao_Credito) F_Identificacao_Credito->b_executa->Click();
    LimpaCampos();
    TotalizaCreditos();
}

// Brings the screen back to the state before a document was chosen. Only the boxes and labels of
// the active page are cleared, but the selected keys, the chosen credits and both document queries
// are reset for the two pages alike.
void TF_Identificacao_Credito_Por_Titulo::LimpaCampos() {
    if (PageControl1->ActivePage() == TabSheet1) {
        edPesquisa->SetText("");
        if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
        for (ui::TLabel* l :
             {lblTitulo, lblVencimento, lblValorAberto, lblValorBruto, lblAcrescimo, lblDesconto, lblValorLiquido})
            l->SetCaption("");
    } else {
        ePesqCheque->SetText("");
        if (ComboBox2->CanFocus()) ComboBox2->SetFocus();
        for (ui::TLabel* l : {lblNumeroCheque, lblVencimentoCh, lblVrAbertoCh, lblVrBrutoCh, lblVrAcrescimoCh,
                              lblVrDescontoCh, lblVrLiquidoCh})
            l->SetCaption("");
    }
    // Closing the chosen list also matters for the next round: btnAdicionaClick sees it inactive
    // and deletes the old ids under chave 1 before adding new ones.
    qryCredito->Close();
    SpeedButton3->SetEnabled(false);
    // With the original text the exclusion is gone, so the ids still stored under chave 1 no
    // longer hide credits in the available list.
    qryCreditoIndefinido->SQL().SetText(sql_credito_indefinido);
    for (db::TQuery* q : {Q_Titulo.get(), Q_Cheque_Selecionado.get()}) {
        if (!q->Active()) continue;
        // Pending edits are cancelled before closing, so that a half-filled line is dropped and
        // does not pass through the post checks. The reopen then reads the same document afresh;
        // one that has been settled meanwhile gives no row.
        if (q->State() == db::dsEdit || q->State() == db::dsInsert) q->Cancel();
        q->Close();
        q->Open();
    }
    titulo_selecionado = cheque_selecionado = 0;
    titulo_carregado_ = cheque_carregado_ = 0;
    // Runs last, when the original SQL is back in place, so the available list reflects what the
    // confirmation has just used.
    b_executa->Click();
}

// ---------------------------------------------------------------------------
// The title page

// Leaving a search box looks the title (cheque) up and leaves the focus where
// the user sent it: moving it on from here would drop the click that left the
// box, and a credit row chosen right after typing the key would be lost.
void TF_Identificacao_Credito_Por_Titulo::edPesquisaExit() {
    // an empty box looks nothing up, so a click on the other tab still takes
    if (rtl::Trim(edPesquisa->Text()).empty()) return;
    // The order matters: the search sets titulo_selecionado, and the refresh loads whatever title
    // that key names. A failed search aborts, so the refresh does not run for it.
    LocalizaTitulo();
    AtualizaDadosTitulo();
}

// "&Baixar" of either page: the look-up of the page's box, then the company box.
void TF_Identificacao_Credito_Por_Titulo::b_baixarClick() {
    if (PageControl1->ActivePage() == TabSheet2)
        ePesqChequeExit();
    else
        edPesquisaExit();
    if (DBLookupComboBox2->CanFocus()) DBLookupComboBox2->SetFocus();
}

// Opens the search over unsettled titles. The first three columns of the select follow the entries
// of ComboBox1, and index plus one is passed on, so Número Título at index 1 sends 2. The answer
// goes into the box as text, to be looked up under the same criterion when the box is left.
void TF_Identificacao_Credito_Por_Titulo::b_titulosClick() {
    if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
    const Variant v = F_PesquisaGlobal2->Open(
        "SELECT /*PRG # 6746*/ t.sequencial_titulo_receber \"Chave\", t.numero_titulo \"Número Título\",\n"
        "       t.numero_titulo_banco \"Número Título Banco\", t.valor \"Valor\", t.valor_recebido \"Valor Recebido\",\n"
        "       t.codigo_cliente \"Cliente\", c.razao_social \"Razão Social\", t.data_emissao \"Data Emissão\",\n"
        "       t.data_vencimento \"Data Vencimento\", t.data_vencimento_original \"Vencimento Original\"\n"
        "  FROM korva_fin.titulo_receber t\n"
        "  LEFT JOIN korva_fin.cliente c ON c.codigo_cliente = t.codigo_cliente\n"
        " WHERE t.data_baixa IS NULL AND t.valor <> 0",
        std::max(0, ComboBox1->ItemIndex()) + 1, 2, 1, pgWordSearch);
    if (v.IsNull()) return;
    edPesquisa->SetText(Texto(v));
}

// Finds the key of the title named in the box and stores it in titulo_selecionado. With several
// titles of the same number, the lowest key is taken. Settled titles are not filtered out here;
// they give an empty line later, in AtualizaDadosTitulo.
void TF_Identificacao_Credito_Por_Titulo::LocalizaTitulo() {
    const std::string texto = rtl::Trim(edPesquisa->Text());
    // An index of -1, when no entry is chosen, is treated as a search by key, which also keeps the
    // array access below in range.
    const int criterio = std::max(0, ComboBox1->ItemIndex());
    const char* const condicoes[] = {"sequencial_titulo_receber = :chave", "numero_titulo = :chave",
                                     "numero_titulo_banco = :chave"};
    // The key is compared as a number, so its text must be a valid integer. The two title numbers
    // stay text, which keeps their leading zeros.
    const Variant chave = criterio == 0 ? Variant(static_cast<double>(rtl::StrToInt(texto))) : Variant(texto);
    auto q = settlement::Consulta(
        std::string("SELECT /*PRG # 6746*/ sequencial_titulo_receber FROM KORVA_FIN.TITULO_RECEBER WHERE ") +
            condicoes[criterio] + " ORDER BY sequencial_titulo_receber",
        {{"chave", chave}});
    if (q->IsEmpty()) {
        Mensagem("Título não encontrado.");
        if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
        rtl::Abort();
    }
    titulo_selecionado = q->Fields()[0].AsFloat();
}

// Loads the selected title into the members and shows them in the labels. The base date, company
// parameters and proposed charges are read only when the title changes; the labels are written
// each time.
void TF_Identificacao_Credito_Por_Titulo::AtualizaDadosTitulo() {
    // Reading only on a change protects values accepted in the detail dialog: TomaValoresLinha
    // sets the members and calls this for the same title, and a reload would replace them with the
    // proposal. A loaded key of 0 always reads.
    if (titulo_carregado_ == 0 || titulo_carregado_ != titulo_selecionado) {
        db::TQuery& t = *Q_Titulo;
        t.Close();
        t.ParamByName("sequencial_titulo_receber").SetAsFloat(titulo_selecionado);
        t.ParamByName("data_base").SetAsDate(FData_Base);
        settlement::AbreFormatado(t);
        const int empresa = EmpresaLista();
        if (settlement::Consulta("SELECT 1 FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :e",
                                 {{"e", Variant(empresa)}})
                ->IsEmpty()) {
            Mensagem("Parâmetros Financeiros inexistente nesta empresa!");
            rtl::Abort();
        }
        acrescimo1 = acrescimo2 = desconto1 = desconto2 = 0;
        valor = valor_aberto = valorabertodia = valor_bruto = valor_liquido = valor_liquido_titulo = 0;
        numero_titulo.clear();
        codigo_especie.clear();
        vencimento = 0;
        // The key is cleared along with the values and set again only if a row came back. A title
        // that is settled therefore ends as no selection, with zeros in the labels.
        titulo_selecionado = 0;
        if (!t.IsEmpty()) {
            // the receipt line the value rule proposes: its net is the updated value
            auto p = settlement::Consulta(
                "SELECT KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'ACRESCIMO1', :e),\n"
                "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'ACRESCIMO2', :e),\n"
                "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'DESCONTO1', :e),\n"
                "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'DESCONTO2', :e),\n"
                "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'LIQUIDO', :e) FROM DUAL",
                {{"t", t.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value()},
                 {"d", Variant::FromDate(FData_Base)},
                 {"e", Variant(empresa)}});
            // The fields follow the order of the select: two additions, two discounts, and the net
            // value at index 4. The net is taken as proposed, not worked out here from the other
            // four.
            acrescimo1 = p->Fields()[0].AsFloat();
            acrescimo2 = p->Fields()[1].AsFloat();
            desconto1 = p->Fields()[2].AsFloat();
            desconto2 = p->Fields()[3].AsFloat();
            titulo_selecionado = t.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
            numero_titulo = Texto(t.FieldByName("NUMERO_TITULO").Value());
            codigo_especie = Texto(t.FieldByName("CODIGO_ESPECIE").Value());
            vencimento = t.FieldByName("DATA_VENCIMENTO").AsDateTime();
            valor = t.FieldByName("VALOR").AsFloat();
            valor_aberto = t.FieldByName("VALOR_ABERTO").AsFloat();
            valorabertodia = t.FieldByName("VALOR_ABERTO_DIA").AsFloat();
            // The query returns the base date truncated, so from here on the member holds a date
            // without a time part.
            FData_Base = t.FieldByName("DATA_BASE").AsDateTime();
            valor_bruto = valor_aberto;
            valor_liquido = valor_liquido_titulo = p->Fields()[4].AsFloat();
        }
        datadia = rtl::DateOf(DataHoraServidor());
        // The accounts start at 0 for a newly loaded title; TomaValoresLinha fills them once the
        // line has been accepted in the detail dialog.
        conta_acrescimo1 = conta_acrescimo2 = conta_desconto1 = conta_desconto2 = 0;
        // Set at the end, so a load that was aborted on the way is not taken for complete and the
        // next call reads again.
        titulo_carregado_ = titulo_selecionado;
    }
    lblTitulo->SetCaption(numero_titulo);
    lblVencimento->SetCaption(vencimento == 0 ? "" : rtl::FormatDateTime("DD/MM/YYYY", vencimento));
    // The open value shown is today's, while the gross value next to it is the one at the base
    // date, so the two may differ when the base date is not today.
    lblValorAberto->SetCaption(Valor(valorabertodia));
    lblValorBruto->SetCaption(Valor(valor_bruto));
    lblAcrescimo->SetCaption(Valor(acrescimo1 + acrescimo2));
    lblDesconto->SetCaption(Valor(desconto1 + desconto2));
    lblValorLiquido->SetCaption(Valor(valor_liquido));
}

// Looks the title up again before opening the dialog, so the line matches the text in the box at
// that moment. When it is the title already loaded, the line keeps its earlier edits. With no row
// there is nothing to edit and the dialog stays closed.
void TF_Identificacao_Credito_Por_Titulo::b_baixardetalheClick() {
    LocalizaTitulo();
    AtualizaDadosTitulo();
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
    F_Identificacao_Credito_Por_Titulo_Detalhe->AlteraRegistro(*Q_Titulo);
}

// ---------------------------------------------------------------------------
// The cheque page

void TF_Identificacao_Credito_Por_Titulo::PageControl1Change() {
    if (PageControl1->ActivePage() != TabSheet2) return;
    ComboBox2->SetItemIndex(0);
    ComboBox2Change();
    if (ComboBox2->CanFocus()) ComboBox2->SetFocus();
}

// Only the search by cheque number needs bank, agency and account, so these boxes appear for index
// 1 alone and the number box shrinks and moves right to make room. The texts are emptied on each
// change, because a value typed for one criterion has no meaning under another.
void TF_Identificacao_Credito_Por_Titulo::ComboBox2Change() {
    ePesqCheque->SetText("");
    const bool numero = ComboBox2->ItemIndex() == 1;
    for (ui::TEdit* e : {edBanco, edAgencia, edConta}) {
        e->SetVisible(numero);
        e->SetText("");
    }
    for (ui::TLabel* l : {lblBanco, lblAgencia, lblConta}) l->SetVisible(numero);
    ePesqCheque->SetWidth(numero ? 90 : 370);
    ePesqCheque->SetLeft(numero ? 464 : 167);
}

// An empty box leaves the current cheque alone. Otherwise the search comes first, since it
// supplies the key that the refresh loads.
void TF_Identificacao_Credito_Por_Titulo::ePesqChequeExit() {
    if (rtl::Trim(ePesqCheque->Text()).empty()) return;
    LocalizaCheque();
    AtualizaDadosCheque();
}

// Opens the search over the unsettled cheques of the company. The answer is used as the cheque's
// key, and the boxes are then filled with what the current criterion will search by.
void TF_Identificacao_Credito_Por_Titulo::b_ChequeClick() {
    if (ePesqCheque->CanFocus()) ePesqCheque->SetFocus();
    const Variant v = F_PesquisaGlobal2->Open(
        "SELECT /*PRG # 6746*/ C.SEQUENCIAL_CHEQUE_PRE \"Chave\", C.NUMERO_CHEQUE \"Cheque\", C.CODIGO_BARRA \"Código "
        "Barra\",\n"
        "       C.CODIGO_BANCO \"Banco\", C.CODIGO_AGENCIA \"Agência\", C.NUMERO_CONTA \"Conta\", C.VALOR \"Valor\",\n"
        "       C.VENCIMENTO \"Data Vencimento\", CL.RAZAO_SOCIAL \"Cliente\",\n"
        "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) \"Valor Aberto\",\n"
        "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) \"Valor "
        "Atualizado\"\n"
        "  FROM KORVA_FIN.CHEQUE_PRE C\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
        " WHERE C.DATA_BAIXA IS NULL AND C.CODIGO_EMPRESA_LOCAL = " +
            std::to_string(EmpresaLista()),
        1, 2, 1, pgWordSearch);
    if (v.IsNull()) return;
    // Reads one column of the chosen cheque by its key and returns it as trimmed text.
    const auto campo = [&](const char* nome) {
        return Texto(BuscaValorCampo("KORVA_FIN.CHEQUE_PRE", nome, "SEQUENCIAL_CHEQUE_PRE", "", v));
    };
    const int criterio = std::max(0, ComboBox2->ItemIndex());
    // A cheque number can repeat between accounts, so all four parts are filled in; LocalizaCheque
    // compares all of them under this criterion.
    if (criterio == 1) {
        ePesqCheque->SetText(campo("NUMERO_CHEQUE"));
        edBanco->SetText(campo("CODIGO_BANCO"));
        edAgencia->SetText(campo("CODIGO_AGENCIA"));
        edConta->SetText(campo("NUMERO_CONTA"));
    } else if (criterio == 2) {
        ePesqCheque->SetText(campo("CODIGO_BARRA"));
    } else {
        ePesqCheque->SetText(Texto(v));
    }
}

// One statement serves the three criteria. A bind of 0 makes its DECODE compare the column with
// itself, which turns that filter off. Key 37 gives SEQUENCIAL 37 and CHEQUE 0; number 1520 gives
// 0 and 1520 plus the bank conditions; a bar code leaves both at 0 and relies on its own
// condition. Unlike the title search, this one accepts only unsettled cheques of the company.
void TF_Identificacao_Credito_Por_Titulo::LocalizaCheque() {
    const std::string texto = rtl::Trim(ePesqCheque->Text());
    if (texto.empty()) return;
    const int criterio = std::max(0, ComboBox2->ItemIndex());
    double chave = 0, numero = 0;
    std::string extra;
    std::vector<std::pair<const char*, Variant>> binds;
    if (criterio == 0) {
        chave = static_cast<double>(rtl::StrToInt(texto));
    } else if (criterio == 1) {
        // The number is compared through TO_NUMBER on both sides, so typing 1520 also finds a
        // cheque stored as 001520.
        numero = static_cast<double>(rtl::StrToInt(texto));
        extra = " AND C.CODIGO_AGENCIA = :agencia AND C.CODIGO_BANCO = :banco AND C.NUMERO_CONTA = :conta";
        binds = {{"agencia", Variant(rtl::Trim(edAgencia->Text()))},
                 {"banco", Variant(rtl::Trim(edBanco->Text()))},
                 {"conta", Variant(rtl::Trim(edConta->Text()))}};
    } else {
        extra = " AND C.CODIGO_BARRA = :barra";
        binds = {{"barra", Variant(texto)}};
    }
    // These three are bound for each criterion because the fixed part of the statement names them;
    // those added above belong to the extra condition only.
    binds.push_back({"Empresa", Variant(EmpresaLista())});
    binds.push_back({"SEQUENCIAL", Variant(chave)});
    binds.push_back({"CHEQUE", Variant(numero)});
    auto q = settlement::Consulta(
        "SELECT /*PRG # 6746*/ C.SEQUENCIAL_CHEQUE_PRE FROM KORVA_FIN.CHEQUE_PRE C\n"
        " WHERE C.CODIGO_EMPRESA_LOCAL = :Empresa AND C.DATA_BAIXA IS NULL\n"
        "   AND C.SEQUENCIAL_CHEQUE_PRE = DECODE(:SEQUENCIAL, 0, C.SEQUENCIAL_CHEQUE_PRE, :SEQUENCIAL)\n"
        "   AND TO_NUMBER(C.NUMERO_CHEQUE) = DECODE(:CHEQUE, 0, TO_NUMBER(C.NUMERO_CHEQUE), :CHEQUE)" +
            extra + " ORDER BY C.SEQUENCIAL_CHEQUE_PRE",
        binds);
    if (q->IsEmpty()) {
        // The selection is dropped before the abort, so the cheque found earlier does not stay
        // selected behind an emptied box.
        cheque_selecionado = 0;
        Mensagem("Cheque Inexistente nesta empresa!");
        if (ePesqCheque->CanFocus()) ePesqCheque->SetFocus();
        ePesqCheque->SetText("");
        rtl::Abort();
    }
    cheque_selecionado = q->Fields()[0].AsFloat();
}

// The cheque version of AtualizaDadosTitulo, with the same rule: it reads on a change of cheque or
// after a reset, and otherwise only writes the labels, so values accepted in the dialog survive.
void TF_Identificacao_Credito_Por_Titulo::AtualizaDadosCheque() {
    if (cheque_carregado_ == 0 || cheque_carregado_ != cheque_selecionado) {
        db::TQuery& c = *Q_Cheque_Selecionado;
        c.Close();
        c.ParamByName("CHEQUE").SetAsFloat(cheque_selecionado);
        c.ParamByName("DATA_BASE").SetAsDate(FData_Base);
        settlement::AbreFormatado(c);
        const painel_valores::TParametrosPainel p = painel_valores::LeParametrosPainel(EmpresaLista());
        if (settlement::Consulta("SELECT 1 FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :e",
                                 {{"e", Variant(EmpresaLista())}})
                ->IsEmpty()) {
            Mensagem("Parâmetros Financeiros inexistente nesta empresa!");
            rtl::Abort();
        }
        // The default accounts come in the order addition 1, addition 2, discount 1, discount 2.
        conta_padrao_ca1 = p.contaPadrao[0];
        conta_padrao_ca2 = p.contaPadrao[1];
        conta_padrao_cd1 = p.contaPadrao[2];
        conta_padrao_cd2 = p.contaPadrao[3];
        // Gives 0 when the query has no row, so the assignments below need no test of their own
        // for a cheque that was settled in the meantime.
        const auto campo = [&](const char* nome) { return c.IsEmpty() ? 0.0 : c.FieldByName(nome).AsFloat(); };
        // The member named for the title holds the cheque's number while a cheque is loaded.
        numero_titulo = c.IsEmpty() ? "" : Texto(c.FieldByName("NUMERO_CHEQUE").Value());
        codigo_especie = c.IsEmpty() ? "" : Texto(c.FieldByName("CODIGO_ESPECIE").Value());
        vencimento = c.IsEmpty() ? 0 : c.FieldByName("VENCIMENTO").AsDateTime();
        if (!c.IsEmpty()) FData_Base = c.FieldByName("DATA").AsDateTime();
        valor = campo("VALOR");
        valor_aberto = campo("VALOR_ABERTO");
        valorabertodia = campo("VALOR_ABERTO_DIA");
        // No charges are proposed for a cheque. Gross and net both start at the open value of the
        // base date: with 500.00 open, both are 500.00 and the charges 0 until the detail dialog
        // changes them.
        valor_bruto = valor_liquido = valor_liquido_cheque = valor_aberto;
        acrescimo1 = acrescimo2 = desconto1 = desconto2 = 0;
        conta_acrescimo1 = conta_acrescimo2 = conta_desconto1 = conta_desconto2 = 0;
        datadia = rtl::DateOf(DataHoraServidor());
        // Without a row both keys end at 0, which leaves nothing selected and makes the next call
        // read again.
        if (c.IsEmpty()) cheque_selecionado = 0;
        cheque_carregado_ = cheque_selecionado;
    }
    lblNumeroCheque->SetCaption(numero_titulo);
    lblVencimentoCh->SetCaption(vencimento == 0 ? "" : rtl::FormatDateTime("DD/MM/YYYY", vencimento));
    lblVrAbertoCh->SetCaption(Valor(valorabertodia));
    lblVrBrutoCh->SetCaption(Valor(valor_bruto));
    lblVrAcrescimoCh->SetCaption(Valor(acrescimo1 + acrescimo2));
    lblVrDescontoCh->SetCaption(Valor(desconto1 + desconto2));
    lblVrLiquidoCh->SetCaption(Valor(valor_liquido));
}

// The look-up runs first so that the dialog edits the cheque now named in the box. An empty result
// ends here, without opening the dialog.
void TF_Identificacao_Credito_Por_Titulo::b_baixardetalheChClick() {
    LocalizaCheque();
    AtualizaDadosCheque();
    if (!Q_Cheque_Selecionado->Active() || Q_Cheque_Selecionado->IsEmpty()) return;
    F_Identificacao_Credito_Por_Cheque_Detalhe->AlteraRegistro(*Q_Cheque_Selecionado);
}

// ---------------------------------------------------------------------------
// Line validation

void TF_Identificacao_Credito_Por_Titulo::ValidaContasLinha(db::TDataSet& d) {
    for (const TContaLinha& k : kContasLinha) {
        const std::string numero = Texto(d.FieldByName(k.numero).Value());
        // No account, or the 0 that the query starts with, clears the key, so a code found for an
        // earlier entry does not stay on the line.
        if (numero.empty() || numero == "0") {
            d.FieldByName(k.chave).Clear();
            continue;
        }
        db::TQuery& q = *Q_ValidaConta;
        q.Close();
        q.ParamByName("numero_conta").SetAsString(numero);
        q.ParamByName("codigo_empresa").SetAsInteger(EmpresaLista());
        q.Open();
        // Amounts are accepted only on accounts at the lowest level. One that has others below it
        // is refused by name, so the user knows which of the entries to correct.
        if (!q.IsEmpty() && q.FieldByName("POSSUI_FILHOS").AsInteger() > 0) {
            Mensagem(std::string("A conta ") + k.nome + " não é do último nível !");
            rtl::Abort();
        }
        if (q.IsEmpty()) d.FieldByName(k.chave).Clear();
        else d.FieldByName(k.chave).SetValue(q.FieldByName("CODIGO_CONTA_CONTABIL").Value());
    }
}

// The accounts are checked first: if one is refused, the abort comes before the totals of the line
// are touched.
void TF_Identificacao_Credito_Por_Titulo::Q_TituloBeforePost(db::TDataSet& d) {
    ValidaContasLinha(d);
    SomaEncargos(d);
}

// No charge sum here, unlike the title's handler: the cheque dialog already calls SomaEncargos
// just before it posts.
void TF_Identificacao_Credito_Por_Titulo::Q_Cheque_SelecionadoBeforePost(db::TDataSet& d) { ValidaContasLinha(d); }

// Called by a detail dialog once its line has been accepted; Cheque tells which page the line
// belongs to. It must run after the post, because the account keys are written in BeforePost.
void TF_Identificacao_Credito_Por_Titulo::TomaValoresLinha(db::TDataSet& d, bool Cheque) {
    const auto v = [&](const char* campo) { return d.FieldByName(campo).AsFloat(); };
    // The net value is kept twice: valor_liquido feeds the labels, and the member of the page is
    // what SpeedButton3Click passes to the confirmation.
    valor_bruto = v("VALOR_BRUTO");
    valor_liquido = v("VALOR_LIQUIDO");
    (Cheque ? valor_liquido_cheque : valor_liquido_titulo) = valor_liquido;
    acrescimo1 = v("ACRESCIMO1");
    acrescimo2 = v("ACRESCIMO2");
    desconto1 = v("DESCONTO1");
    desconto2 = v("DESCONTO2");
    conta_acrescimo1 = v("CONTA_ACRESCIMO1");
    conta_acrescimo2 = v("CONTA_ACRESCIMO2");
    conta_desconto1 = v("CONTA_DESCONTO1");
    conta_desconto2 = v("CONTA_DESCONTO2");
    // The document is the one already loaded, so this call only repaints the labels with the
    // values just taken over.
    if (Cheque) AtualizaDadosCheque();
    else AtualizaDadosTitulo();
}
