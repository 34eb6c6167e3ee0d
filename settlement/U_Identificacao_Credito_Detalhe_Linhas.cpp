// The credit editor's three tabs: title receipts, cheque movements and
// refunds, with their queries, searches, quick settlements and save rules.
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
#include "settlement/Controles.h"
#include "settlement/PainelIdentificacao.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Cheque.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"
#include "settlement/U_Identificacao_Credito_Detalhe_Devolucao.h"
#include "settlement/U_Identificacao_Credito_Titulo.h"
#include "settlement/U_Liquidacao_Titulo.h"

namespace {

using rtl::Variant;
using settlement::Controle;

// Shows the text in a box with an OK button and then returns, so it does not stop the caller. Code
// that refuses something must follow it with rtl::Abort, as the handlers below do.
void Mensagem(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }
// Gives null and empty the same result, an empty string, and trims the rest, so keys and codes can
// be compared as text without separate null tests: a null local company and a blank one both
// compare as "".
std::string Texto(const Variant& v) { return v.IsNullOrEmpty() ? std::string() : rtl::Trim(v.AsString()); }

// Receipts of one bank movement. The inner join to CREDITO_IDENTIFICADO means a receipt without
// its link row does not appear, and a null approval state counts as 'A'. valor_aberto and
// valor_aberto_dia are selected as 0 so that the dataset has those fields; Q_TituloAfterInsert
// fills them for a new line. conta_ca1 to conta_cd2 are account numbers, while the conta_acrescimo
// and conta_desconto columns hold account keys; ValidaContas turns the former into the latter.
const char* const kSqlTitulos =
    "SELECT /*PRG # 6359*/ t.numero_titulo, t.valor, t.data_vencimento, t.codigo_indice, t.codigo_banco,\n"
    "       substr(korva_fin.descricao_titulo_receber(t.sequencial_titulo_receber),0,40) favorecido,\n"
    "       (cl.codigo_cliente||' - '||cl.razao_social) cliente, t.codigo_cliente, cl.razao_social "
    "razao_social_cliente,\n"
    "       cl.nome_fantazia nome_fantasia_cliente, ce.nome_fantazia nome_fantasia_cedente, e.codigo_especie,\n"
    "       t.sequencial_titulo_receber, ca1.conta conta_ca1, ca2.conta conta_ca2, cd1.conta conta_cd1, cd2.conta "
    "conta_cd2,\n"
    "       ca1.descricao descricao_conta_ca1, ca2.descricao descricao_conta_ca2, cd1.descricao descricao_conta_cd1,\n"
    "       cd2.descricao descricao_conta_cd2, 0 valor_aberto, r.data data_dia, r.data data_base, 0 valor_aberto_dia,\n"
    "       NVL(r.desconto1,0) + NVL(r.desconto2,0) descontos, NVL(r.acrescimo1,0) + NVL(r.acrescimo2,0) acrescimos,\n"
    "       r.sequencial_recebimento id_recebimento_titulo, r.sequencial_movimento_bancario, r.codigo_tipo_baixa, "
    "r.data,\n"
    "       r.valor_bruto, r.valor_liquido, r.acrescimo1, r.acrescimo2, r.desconto1, r.desconto2, "
    "r.conta_acrescimo1,\n"
    "       r.conta_acrescimo2, r.conta_desconto1, r.conta_desconto2, r.usuario, r.moeda_recebimento, "
    "r.valor_cotacao,\n"
    "       r.valor_bruto2, r.tc_valor, r.data_criacao, ci.id_credito_identificado\n"
    "  FROM KORVA_FIN.RECEBIMENTO_TITULO r\n"
    "  JOIN KORVA_FIN.CREDITO_IDENTIFICADO ci ON ci.id_recebimento_titulo = r.sequencial_recebimento\n"
    "  JOIN KORVA_FIN.TITULO_RECEBER t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.codigo_cliente = t.codigo_cliente\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE ce ON ce.codigo_cliente = t.codigo_cedente\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL ca1 ON ca1.codigo_conta_contabil = r.conta_acrescimo1\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL ca2 ON ca2.codigo_conta_contabil = r.conta_acrescimo2\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL cd1 ON cd1.codigo_conta_contabil = r.conta_desconto1\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL cd2 ON cd2.codigo_conta_contabil = r.conta_desconto2\n"
    " WHERE r.sequencial_movimento_bancario = :sequencial_movimento_bancario\n"
    "   AND nvl(t.situacao_aprovacao,'A') = 'A'\n"
    " ORDER BY r.sequencial_recebimento";

// Cheque movements of one bank movement. The columns of m.* feed the statements of
// Upd_Cheque_Aberto, and the joined ones are for display. VALOR_ABERTO and VALOR_ATUALIZADO are
// computed at the movement's own date, VALOR_ABERTO_DIA at today's, so the first two stay tied to
// the settlement date when the line is opened later.
const char* const kSqlCheques =
    "SELECT /*PRG # 6359*/ m.*, trunc(SYSDATE) data_dia, p.numero_cheque, p.valor, p.vencimento, "
    "p.codigo_empresa_local,\n"
    "       (c.codigo_cliente||' - '||c.razao_social) cliente, c.razao_social razao_social_cliente,\n"
    "       c.nome_fantazia nome_fantasia_cliente, e.codigo_especie,\n"
    "       NVL(m.desconto1,0) + NVL(m.desconto2,0) descontos, NVL(m.acrescimo1,0) + NVL(m.acrescimo2,0) acrescimos,\n"
    "       ca1.conta conta_ca1, ca2.conta conta_ca2, cd1.conta conta_cd1, cd2.conta conta_cd2,\n"
    "       ca1.descricao descricao_conta_ca1, ca2.descricao descricao_conta_ca2, cd1.descricao descricao_conta_cd1,\n"
    "       cd2.descricao descricao_conta_cd2,\n"
    "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(M.SEQUENCIAL_CHEQUE_PRE, M.data ) VALOR_ABERTO,\n"
    "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(M.SEQUENCIAL_CHEQUE_PRE, trunc(SYSDATE)) VALOR_ABERTO_DIA,\n"
    "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(M.SEQUENCIAL_CHEQUE_PRE, M.data) VALOR_ATUALIZADO\n"
    "  FROM KORVA_FIN.MOVIMENTO_CHEQUE_PRE m\n"
    "  JOIN KORVA_FIN.CHEQUE_PRE p ON p.sequencial_cheque_pre = m.sequencial_cheque_pre\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE c ON c.codigo_cliente = p.codigo_cliente\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = p.sequencial_especie_titulo\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL ca1 ON ca1.codigo_conta_contabil = m.conta_acrescimo1\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL ca2 ON ca2.codigo_conta_contabil = m.conta_acrescimo2\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL cd1 ON cd1.codigo_conta_contabil = m.conta_desconto1\n"
    "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL cd2 ON cd2.codigo_conta_contabil = m.conta_desconto2\n"
    " WHERE m.sequencial_movimento_bancario = :sequencial_movimento_bancario\n"
    " ORDER BY m.sequencial_cheque_pre";

// Refunds are found by the credit's id, not by its bank movement as on the other two tabs, because
// each refund has a bank movement of its own. The aliases matter: especie becomes
// codigo_especie_movimento and data_movimento becomes data, and the insert statement in
// CriaDevolucoes binds its parameters by those alias names.
const char* const kSqlDevolucoes =
    "SELECT /*PRG # 6359*/ C.*, M.sequencial_conta_corrente, M.codigo_historico, M.especie "
    "codigo_especie_movimento,\n"
    "       M.codigo_empenho, M.documento, M.data_movimento data, M.valor, M.origem,\n"
    "       B.codigo_banco, B.nome nome_banco, A.codigo_agencia, A.nome nome_agencia, CC.numero_conta,\n"
    "       CC.nome nome_conta, A.sequencial_agencia, H.descricao descricao_historico, E.descricao "
    "descricao_empenho\n"
    "  FROM KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO C\n"
    "  JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.sequencial_movimento = C.sequencial_movimento_bancario\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.sequencial_conta_corrente = M.sequencial_conta_corrente\n"
    "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.sequencial_agencia = CC.sequencial_agencia\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.codigo_banco = A.codigo_banco\n"
    "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.codigo_historico_bancario = M.codigo_historico\n"
    "  LEFT JOIN KORVA_GER.EMPENHO E ON E.codigo_empenho = M.codigo_empenho\n"
    " WHERE C.ID_CREDITO_INDEFINIDO         = :ID_CREDITO_INDEFINIDO\n"
    " ORDER BY M.DATA_MOVIMENTO, M.ESPECIE";

using Conta = TContaLinha;
// The order of this table is part of its contract: Q_TituloAfterInsert pairs entry i with addition
// 1, addition 2, discount 1 and discount 2, in that order. Reordering it would put an account
// beside the wrong amount.
constexpr const auto& kContas = kContasLinha;

template <class T>
T& Botao(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption) {
    return Controle<T>(f, pai, nome, caption);
}

// Gross, additions, discounts and net of a line grid.
void ColunasValores(ui::TDBGrid& g, const char* formato) {
    // The dataset behind the grid must supply these four fields. ACRESCIMOS and DESCONTOS are not
    // table columns: both line queries compute them as the sum of the two additions and the two
    // discounts, with null taken as zero.
    for (auto [campo, titulo] : {std::pair{"VALOR_BRUTO", "Bruto"}, std::pair{"ACRESCIMOS", "Acréscimos"},
                                 std::pair{"DESCONTOS", "Descontos"}, std::pair{"VALOR_LIQUIDO", "Líquido"}})
        g.AddColumn(campo, titulo, 80).DisplayFormat = formato;
}

// The grid is read-only, so typing in a cell cannot put the dataset into edit state; changes go
// through the buttons and their dialogs, which run the save rules in a controlled order.
ui::TDBGrid& Grade(ui::TForm& f, ui::TWinControl* pai, const char* nome, db::TDataSource* fonte) {
    ui::TDBGrid& g = Controle<ui::TDBGrid>(f, pai, nome);
    g.SetTabStop(true);
    g.SetReadOnly(true);
    g.SetDataSource(fonte);
    return g;
}

// Runs a statement with named values on "Data_Base".
void Executa(const std::string& sql, const std::vector<std::pair<const char*, Variant>>& valores) {
    // Opens no transaction of its own. A caller whose statements must stand or fall together has
    // to run this inside db::InWriteTransaction. A name that occurs several times in the
    // statement, such as :chave in Q_TituloAfterInsert, is listed once in the values, and a
    // database error passes on to the caller.
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
}

}  // namespace

// ---------------------------------------------------------------------------
// Titles

void TF_Identificacao_Credito_Detalhe::CriaTitulos() {
    // With cached updates a Post keeps the line in memory; the database changes when the updates
    // are applied through Upd_Titulo_Aberto. That lets the receipt and its link be written
    // together in one transaction, and lets CancelUpdates drop a line whose save failed.
    Q_Titulo = settlement::Query("Q_Titulo", kSqlTitulos);
    Q_Titulo->SetCachedUpdates(true);
    // ATUALIZA_BAIXA is called after the INSERT, in the same PL/SQL block, so an error in the call
    // fails the whole statement and the receipt does not stay behind without its title being
    // brought up to date.
    Upd_Titulo_Aberto = std::make_unique<db::TUpdateSQL>("Upd_Titulo_Aberto");
    // the title follows its receipts in the same statement
    Upd_Titulo_Aberto->InsertSQL().SetText(
        "BEGIN\n"
        "  INSERT INTO /*PRG # 6359*/ KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER,\n"
        "    SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2,\n"
        "    DESCONTO1, DESCONTO2, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2,\n"
        "    MOEDA_RECEBIMENTO, VALOR_COTACAO, VALOR_BRUTO2, TC_VALOR, USUARIO, DATA_CRIACAO)\n"
        "  VALUES (:ID_RECEBIMENTO_TITULO, :SEQUENCIAL_TITULO_RECEBER, :SEQUENCIAL_MOVIMENTO_BANCARIO,\n"
        "    :CODIGO_TIPO_BAIXA, :DATA, :VALOR_BRUTO, :VALOR_LIQUIDO, :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2,\n"
        "    :CONTA_ACRESCIMO1, :CONTA_ACRESCIMO2, :CONTA_DESCONTO1, :CONTA_DESCONTO2, :MOEDA_RECEBIMENTO,\n"
        "    :VALOR_COTACAO, :VALOR_BRUTO2, :TC_VALOR, USER, SYSDATE);\n"
        "  KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:SEQUENCIAL_TITULO_RECEBER);\n"
        "END;");
    // Once a receipt is stored, this statement can change its four account keys and nothing else:
    // an edit to amounts or date would not reach the table. There is no delete statement, because
    // b_excluiClick removes a receipt through a database package instead of through the dataset.
    Upd_Titulo_Aberto->ModifySQL().SetText(
        "UPDATE /*PRG # 6359*/ KORVA_FIN.RECEBIMENTO_TITULO SET conta_acrescimo1 = :conta_acrescimo1,\n"
        "  conta_acrescimo2 = :conta_acrescimo2, conta_desconto1 = :conta_desconto1, conta_desconto2 = "
        ":conta_desconto2\n"
        " WHERE sequencial_recebimento = :OLD_id_recebimento_titulo");
    Q_Titulo->SetUpdateObject(Upd_Titulo_Aberto.get());
    // Append on Q_Titulo runs Q_TituloAfterInsert, which fills the new line or aborts. The posting
    // then runs Q_TituloBeforePost, which checks it. Both b_baixar and the detail dialog work on
    // this dataset, so the two routes share the same rules.
    Q_Titulo->AfterInsert = [this](db::TDataSet& d) { Q_TituloAfterInsert(d); };
    Q_Titulo->BeforePost = [this](db::TDataSet& d) { Q_TituloBeforePost(d); };
    // Resetting baixa_detalhes after a successful post ends the gross value check of
    // Q_TituloBeforePost, which concerns just the line being entered in the detail dialog.
    Q_Titulo->AfterPost = [this](db::TDataSet&) {
        HabilitaCabecalho();
        baixa_detalhes = 0;
    };
    DS_Titulo = std::make_unique<db::TDataSource>(Q_Titulo.get());
    // Reads the chosen title as of :data_base. valor_cotacao is 1 when no foreign currency is
    // configured or the title has the credit's currency; otherwise it is the conversion rate on
    // that date. dias_atraso counts from the original due date: due on 10 March with a base date
    // of 15 March gives 5, and a date before the due date gives a negative number.
    Q_Titulo_Selecionado = settlement::Query(
        "Q_Titulo_Selecionado",
        "SELECT v.*, CASE WHEN cfg.moeda_estrangeira1 IS NOT NULL AND v.codigo_indice <> :indice_conta\n"
        "                 THEN korva_fin.conversao_moedas(v.codigo_indice,:indice_conta,:data_base,'R') ELSE 1 END "
        "valor_cotacao\n"
        "  FROM (SELECT t.codigo_empresa_local, t.sequencial_titulo_receber, t.abatimento, t.desconto, "
        "t.data_desconto,\n"
        "               t.valor, e.codigo_especie, t.numero_titulo, t.data_vencimento, TRUNC(:data_base) data_base,\n"
        "               TRUNC(SYSDATE) data_dia, t.codigo_indice, t.codigo_cliente,\n"
        "               (cl.codigo_cliente||' - '||cl.razao_social) cliente,\n"
        "               substr(korva_fin.descricao_titulo_receber(t.sequencial_titulo_receber),0,40) favorecido,\n"
        "               KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t.sequencial_titulo_receber, :data_base) "
        "valor_aberto,\n"
        "               KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(t.sequencial_titulo_receber, TRUNC(SYSDATE)) "
        "valor_aberto_dia,\n"
        "               NVL(TRUNC(:data_base) - TRUNC(t.data_vencimento_original), 0) dias_atraso\n"
        "          FROM KORVA_FIN.TITULO_RECEBER t\n"
        "          LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.codigo_cliente = t.codigo_cliente\n"
        "          LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
        "         WHERE t.sequencial_titulo_receber = :sequencial_titulo_receber\n"
        "           AND nvl(t.situacao_aprovacao,'A') = 'A') v, KORVA.CONFIG_KORVA cfg");
    // Q_TituloAfterInsert reads these columns by position, so their order must stay addition 1,
    // addition 2, discount 1, discount 2. The left joins keep the row when an account is not
    // configured; an empty result therefore means the company has no parameter row at all.
    Q_Parametros = settlement::Query(
        "Q_Parametros",
        "SELECT a1.conta conta_acrescimo1, a2.conta conta_acrescimo2, d1.conta conta_desconto1, d2.conta "
        "conta_desconto2\n"
        "  FROM KORVA_FIN.PARAMETROS p\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL a1 ON a1.codigo_conta_contabil = p.rec_acrescimo1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL a2 ON a2.codigo_conta_contabil = p.rec_acrescimo2\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL d1 ON d1.codigo_conta_contabil = p.rec_desconto1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL d2 ON d2.codigo_conta_contabil = p.rec_desconto2\n"
        " WHERE p.codigo_empresa = :codigo_empresa");

    // The order of the items is the search criterion used throughout this tab: 0 is the title key,
    // 1 the title number, 2 the bar code. The arrays kCriterio and kColuna and the branches of
    // TituloPesquisado depend on it, so a new item has to be added to them as well.
    ComboBox1 = &Controle<ui::TComboBox>(*this, TabSheet1, "ComboBox1");
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    for (const char* c : {"Chave", "Número Título", "Código Barras"}) ComboBox1->Items().Add(c);
    edPesquisa = &Controle<ui::TEdit>(*this, TabSheet1, "edPesquisa");
    b_titulos = &Controle<ui::TSpeedButton>(*this, TabSheet1, "b_titulos");
    b_baixar = &Botao<ui::TSpeedButton>(*this, TabSheet1, "b_baixar", "&Baixar");
    b_baixardetalhe = &Botao<ui::TSpeedButton>(*this, TabSheet1, "b_baixardetalhe", "Baixar(&Detalhes)");
    Controle<ui::TLabel>(*this, TabSheet1, "Label30", "&Data Identificação");
    cxDateEdit1 = &Controle<ui::TDateEdit>(*this, TabSheet1, "cxDateEdit1");
    DBGrid1 = &Grade(*this, TabSheet1, "DBGrid1", DS_Titulo.get());
    DBGrid1->AddColumn("SEQUENCIAL_TITULO_RECEBER", "Chave", 60);
    DBGrid1->AddColumn("NUMERO_TITULO", "Título", 80);
    DBGrid1->AddColumn("CODIGO_ESPECIE", "Espécie", 50);
    DBGrid1->AddColumn("FAVORECIDO", "Cliente", 160);
    DBGrid1->AddColumn("NOME_FANTASIA_CEDENTE", "Cedente", 100);
    ColunasValores(*DBGrid1, "##,###,##0.00");
    b_modifica = &Botao<ui::TSpeedButton>(*this, TabSheet1, "b_modifica", "Modifica");
    b_exclui = &Botao<ui::TSpeedButton>(*this, TabSheet1, "b_exclui", "Exclui");
    // ds_Total.get() is read at this moment, so ds_Total must already have been created when
    // CriaTitulos runs.
    DBText2 = &Controle<ui::TDBText>(*this, TabSheet1, "DBText2");
    DBText2->SetDataField("VALOR_TOTAL");
    DBText2->SetDataSource(ds_Total.get());
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{ComboBox1, edPesquisa, cxDateEdit1})
        c->SetTabStop(true);
    // The settlement handlers read the search field without first testing it for blank text, so
    // keeping both buttons disabled is what holds back an empty search. Spaces alone count as
    // blank.
    const auto habilita = [this] {
        const bool texto = !rtl::Trim(edPesquisa->Text()).empty();
        b_baixar->SetEnabled(texto);
        b_baixardetalhe->SetEnabled(texto);
    };
    edPesquisa->OnChange = [habilita](ui::TObject*) { habilita(); };
    // Called once by hand because OnChange has not fired yet; it sets the buttons for the initial
    // contents of the field.
    habilita();
    edPesquisa->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_titulos->Click();
    };
    // A text typed for one criterion has no meaning under another, for instance a bar code under
    // the title key, so changing the criterion empties the field.
    ComboBox1->OnChange = [this](ui::TObject*) { edPesquisa->SetText(""); };
    b_titulos->OnClick = [this](ui::TObject*) { b_titulosClick(); };
    b_baixar->OnClick = [this](ui::TObject*) { b_baixarClick(); };
    b_baixardetalhe->OnClick = [this](ui::TObject*) { b_baixardetalheClick(); };
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    DBGrid1->OnDblClick = [this](ui::TObject*) { b_modificaClick(); };
    b_exclui->OnClick = [this](ui::TObject*) { b_excluiClick(); };
}

// Closes and reopens the query so that the grid shows what is stored, including values the
// database computed and the link id that b_excluiClick needs. The credit must be on its row, since
// its bank movement selects the lines.
void TF_Identificacao_Credito_Detalhe::CarregaTitulos() {
    Q_Titulo->Close();
    Q_Titulo->ParamByName("sequencial_movimento_bancario")
        .SetValue(Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value());
    Q_Titulo->Open();
}

// Looks up the approval state of the searched title among the open titles of the credit's company,
// with null read as 'A'. No match also returns "A", so this check does not report a missing title;
// Q_TituloAfterInsert does that later with its own message.
std::string TF_Identificacao_Credito_Detalhe::SituacaoAprovacaoTitulo() {
    static const char* const kCriterio[] = {"t.sequencial_titulo_receber = :pesquisa", "t.numero_titulo = :pesquisa",
                                            "t.numero_titulo_banco = :pesquisa"};
    const int criterio = std::max(0, ComboBox1->ItemIndex());
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(std::string("SELECT /*PRG # 6359*/ nvl(t.situacao_aprovacao,'A')situacao_aprovacao "
                                " FROM KORVA_FIN.TITULO_RECEBER t WHERE t.data_baixa IS NULL"
                                "  AND  t.codigo_empresa = :codigo_empresa AND ") +
                    kCriterio[criterio]);
    q.ParamByName("codigo_empresa").SetAsInteger(F_Identificacao_Credito->Empresa());
    const std::string texto = rtl::Trim(edPesquisa->Text());
    int64_t chave = 0;
    // A key that is not a number is searched as 0 instead of raising an error: "12a" becomes 0,
    // while "120" becomes 120.
    if (criterio == 0) q.ParamByName("pesquisa").SetAsFloat(rtl::TryStrToInt(texto, chave) ? static_cast<double>(chave) : 0);
    else q.ParamByName("pesquisa").SetAsString(texto);
    q.Open();
    return q.IsEmpty() ? "A" : Texto(q.Fields()[0].Value());
}

// Offers the open approved titles and copies the chosen value into the search field. The list is
// narrowed to the credit's client, or else to the client of its first identification; with
// neither, titles of any client are listed.
void TF_Identificacao_Credito_Detalhe::b_titulosClick() {
    db::TQuery& c = Credito();
    const std::string x = rtl::Trim(DbCliente->Text());
    const double p = c.FieldByName("CLIENTE_PRIMEIRA_IDENTIFICACAO").AsFloat();
    std::string filtro;
    // A credit of type "A" with a client filled in uses that client. The filter accepts a title
    // where the client is the debtor or the assignor, or where the debtor shares the client's
    // cgc_matriz. StrToInt runs before the text is joined to the SQL, so what enters the statement
    // is a whole number, and text that is not a number raises an error.
    if (Texto(c.FieldByName("TIPO").Value()) == "A" && !x.empty())
        filtro = " AND (t.codigo_cliente = " + std::to_string(rtl::StrToInt(x)) +
                 " OR t.codigo_cedente = " + std::to_string(rtl::StrToInt(x)) +
                 " OR c.cgc_matriz IN (SELECT r.cgc_matriz FROM korva_fin.cliente r WHERE r.codigo_cliente = " +
                 std::to_string(rtl::StrToInt(x)) + " AND r.cgc_matriz IS NOT NULL))";
    else if (p > 0)
        filtro = " AND (t.codigo_cliente = " + rtl::FormatFloat("0", p) + " OR t.codigo_cedente = " +
                 rtl::FormatFloat("0", p) +
                 " OR c.cgc_matriz IN (SELECT r.cgc_matriz FROM korva_fin.cliente r WHERE r.codigo_cliente = " +
                 rtl::FormatFloat("0", p) + " AND r.cgc_matriz IS NOT NULL))";
    // The first number after the statement is the position of the result column, chosen to suit
    // the criterion: item 1 gives column 2, the title number; item 2 gives column 3, the bank's
    // number; item 0 or no selection gives column 1, the key. Moving a column in the SELECT would
    // put the wrong value in the search field.
    const Variant v = F_PesquisaGlobal2->Open(
        "SELECT t.sequencial_titulo_receber \"Chave\", substr(t.numero_titulo,1,20) \"Número Título\",\n"
        "       t.numero_titulo_banco \"Número Título Banco\", i.cifra \"Moeda\", t.valor \"Valor\",\n"
        "       t.valor_recebido \"Valor Recebido\", t.codigo_cliente \"Cliente\", c.razao_social \"Razão Social\",\n"
        "       t.data_emissao \"Data Emissão\", t.data_vencimento \"Data Vencimento\",\n"
        "       t.data_vencimento_original \"Vencimento Original\"\n"
        "  FROM korva_fin.titulo_receber t\n"
        "  LEFT JOIN korva_fin.indice i ON i.codigo_indice = t.codigo_indice\n"
        "  LEFT JOIN korva_fin.cliente c ON c.codigo_cliente = t.codigo_cliente\n"
        " WHERE t.data_baixa IS NULL AND nvl(t.situacao_aprovacao,'A') = 'A'" +
            filtro,
        ComboBox1->ItemIndex() == 1 ? 2 : (ComboBox1->ItemIndex() == 2 ? 3 : 1), 2, 1, pgWordSearch);
    // A null result means nothing was chosen, and the text already in the field is kept.
    if (v.IsNull()) return;
    edPesquisa->SetText(Texto(v));
    if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
}

// The open title the search field names: its key and local company (nulls
// when none).
std::pair<Variant, Variant> TF_Identificacao_Credito_Detalhe::TituloPesquisado() {
    // ItemIndex is -1 while nothing is selected; max turns that into 0, the search by key.
    const int criterio = std::max(0, ComboBox1->ItemIndex());
    const std::string texto = rtl::Trim(edPesquisa->Text());
    // Runs one search over the open titles of the companies the user is permitted. The condition
    // comes from the fixed literals below and contains one :valor, which is bound, not joined. If
    // several titles match, the first row returned is taken.
    const auto procura = [&](const char* condicao, const Variant& valor) {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(std::string("SELECT /*PRG # 6359*/ sequencial_titulo_receber, codigo_empresa_local "
                                    "FROM KORVA_FIN.TITULO_RECEBER WHERE data_baixa IS NULL\n"
                                    "   AND codigo_empresa+0 IN (select codigo_empresa from korva.empresas_permitidas)\n"
                                    "   AND ") +
                        condicao);
        q.ParamByName("valor").SetValue(valor);
        q.Open();
        return q.IsEmpty() ? std::pair{Variant::Null(), Variant::Null()}
                           : std::pair{q.Fields()[0].Value(), q.Fields()[1].Value()};
    };
    std::pair<Variant, Variant> achado;
    if (criterio == 0) {
        // a text that is not a number stops the line with the conversion error
        achado = procura("sequencial_titulo_receber = :valor", Variant(static_cast<double>(rtl::StrToInt(texto))));
    } else if (criterio == 1) {
        achado = procura("numero_titulo = :valor", Variant(edPesquisa->Text()));
    } else {
        std::string id;
        // The bar code is first turned into the bank's title number.
        if (IdTituloCodigoBarras(texto, id) && !rtl::Trim(id).empty())
            achado = procura("numero_titulo_banco = :valor", Variant(rtl::Trim(id)));
        // When that number finds no title, the typed text itself is tried as the bank's number, so
        // a user can type the number directly under the bar code criterion.
        if (achado.first.IsNull()) achado = procura("numero_titulo_banco = :valor", Variant(texto));
    }
    return achado;
}

namespace {

// One wording for two places: the question asked before the transaction and the one
// Q_TituloAfterInsert asks itself. A title with no local company shows empty parentheses.
std::string PerguntaEmpresaLocal(const Variant& local, int empresa) {
    return "O Título não pertence a mesma empresa da conta seleciona.Deseja alterar a empresa local (" + Texto(local) +
           ") para a mesma empresa da conta (" + std::to_string(empresa) + ")?";
}

}  // namespace

// Asks about the local company before b_baixarClick opens its transaction, so no transaction waits
// on the user's answer. The answer is left in empresaAceita_ and tituloAceito_ for
// Q_TituloAfterInsert. With local company 3 and a credit of company 1 the question appears; with 1
// and 1 it does not. A title that is not found passes silently here and is refused later.
void TF_Identificacao_Credito_Detalhe::PerguntaEmpresaDoTitulo() {
    // The old answer is cleared before the search, so that an early return or an abort cannot
    // leave an earlier Yes in force.
    empresaAceita_ = false;
    tituloAceito_ = Variant::Null();
    const std::pair<Variant, Variant> achado = TituloPesquisado();
    const int empresa = F_Identificacao_Credito->Empresa();
    if (achado.first.IsNull() || Texto(achado.second) == std::to_string(empresa)) return;
    if (ui::MessageDlg(PerguntaEmpresaLocal(achado.second, empresa), ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        rtl::Abort();
    // The Yes is stored together with the title it was given for, because the title is searched
    // again inside the transaction and may by then be another one.
    empresaAceita_ = true;
    tituloAceito_ = achado.first;
}

// Fills the new receipt line from the searched title: finds the title, settles the company
// question, reads parameters and values, checks the date and copies the proposed amounts. A
// refusal cancels the insert and aborts. Inside b_baixarClick the abort also rolls back what was
// written here, such as the currency row and the change of local company.
void TF_Identificacao_Credito_Detalhe::Q_TituloAfterInsert(db::TDataSet& d) {
    db::TQuery& c = Credito();
    const int empresa = F_Identificacao_Credito->Empresa();
    // The answer is copied and cleared at once, before anything can abort, so it serves this one
    // insert and does not carry over to the next line.
    const bool empresaAceita = empresaAceita_;
    const Variant tituloAceito = tituloAceito_;
    empresaAceita_ = false;
    tituloAceito_ = Variant::Null();
    const std::pair<Variant, Variant> achado = TituloPesquisado();
    if (achado.first.IsNull()) {
        Mensagem("Título receber inexistente nesta empresa!");
        edPesquisa->SetText("");
        if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
        // Abort alone would leave the dataset in insert state with a half-filled line, so Cancel
        // comes first. The other refusals in this method follow the same order.
        d.Cancel();
        rtl::Abort();
    }
    // Another workstation may have settled or changed the title between the
    // question and this search: the user's Yes is never applied to another.
    if (empresaAceita && Texto(achado.first) != Texto(tituloAceito)) {
        Mensagem("O título " + Texto(tituloAceito) +
                 ", sobre o qual foi feita a pergunta da empresa local, não é mais o que a pesquisa encontra (outra "
                 "estação o alterou ou baixou). Nada foi gravado: pesquise o título novamente.");
        if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
        d.Cancel();
        rtl::Abort();
    }
    const Variant titulo = achado.first;
    // Records the credit's currency for this title. The update is tried first and the insert runs
    // when no row was touched, so settling the same title a second time replaces its row instead
    // of adding another.
    if (ValorConfiguracao("conta_moeda_internacional").AsFloat() == 1 || vMostraOrdemVenda) {
        // the connection's own table: no commit, the line's transaction holds it
        Executa("BEGIN UPDATE KORVA_FIN.TEMP_MOEDA_LIQUIDACAO SET MOEDA = :moeda WHERE CHAVE = :chave;\n"
                "  IF SQL%NOTFOUND THEN INSERT INTO KORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA) VALUES (:chave, "
                ":moeda); END IF; END;",
                {{"moeda", c.FieldByName("CODIGO_INDICE").Value()}, {"chave", titulo}});
    }
    // Parameters are set with the query closed and it is reopened for this title. The base date is
    // the identification date typed by the user, not today, so open value, rate and days late
    // refer to that day.
    db::TQuery& s = *Q_Titulo_Selecionado;
    s.Close();
    s.ParamByName("sequencial_titulo_receber").SetValue(titulo);
    s.ParamByName("data_base").SetAsDate(cxDateEdit1->Date());
    s.ParamByName("indice_conta").SetValue(c.FieldByName("CODIGO_INDICE").Value());
    s.Open();
    // A line that comes from the detail dialog has no stored answer, so the question is asked
    // here. A No cancels the line; a Yes moves the title's local company to the credit's.
    if (Texto(achado.second) != std::to_string(empresa)) {
        // asked before the line's transaction when the line came from b_baixar
        if (!empresaAceita && ui::MessageDlg(PerguntaEmpresaLocal(achado.second, empresa), ui::TMsgDlgType::mtConfirmation,
                                             ui::mbYesNo) != ui::mrYes) {
            d.Cancel();
            rtl::Abort();
        }
        // The due date check is switched off around the update and on again at the end of the
        // block. If the update fails, the block ends before that last call, so the handler below
        // has to make it.
        try {
            Executa("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.SET_VALIDA_VENCIMENTO(0);\n"
                    "  UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA_LOCAL\n"
                    "   WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER;\n"
                    "  KORVA_FIN.PKG_TITULO_RECEBER.SET_VALIDA_VENCIMENTO(1); END;",
                    {{"CODIGO_EMPRESA_LOCAL", Variant(empresa)}, {"SEQUENCIAL_TITULO_RECEBER", titulo}});
        } catch (const std::exception& e) {
            // Runs before the throw, since nothing after the throw would execute. The new error
            // adds the title's key and at most 450 characters of the original message.
            Executa("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.SET_VALIDA_VENCIMENTO(1); END;", {});
            throw rtl::EDatabaseError("ORA-20009: ERRO AO ALTERAR O CODIGO EMPRESA DO TÍTULO RECEBER. CHAVE: " +
                                      Texto(titulo) + ", SEGUE DETALHES: " + std::string(e.what()).substr(0, 450));
        }
    }
    db::TQuery& p = *Q_Parametros;
    p.Close();
    p.ParamByName("codigo_empresa").SetAsInteger(empresa);
    p.Open();
    // The accounts of the additions and discounts come from this row, so without it the line
    // cannot be filled and the settlement is refused.
    if (p.IsEmpty()) {
        Mensagem("Parâmetros Financeiros inexistente nesta empresa!");
        d.Cancel();
        rtl::Abort();
    }
    const rtl::TDateTime dataIdentificacao = cxDateEdit1->Date();
    // DateOf drops the time of the credit, so a settlement on the same day passes: a credit of 10
    // March 14:30 accepts an identification date of 10 March and refuses 9 March.
    if (rtl::DateOf(c.FieldByName("DATA").AsDateTime()) > dataIdentificacao) {
        Mensagem("Data da Identificação não pode ser menor que a data de entrada do crédito!");
        if (cxDateEdit1->CanFocus()) cxDateEdit1->SetFocus();
        d.Cancel();
        rtl::Abort();
    }
    // the receipt line the value rule proposes: the net is always the updated value
    db::TQuery proposta;
    // The six columns are read by position through valor(i): 0 is the gross, 1 and 2 the
    // additions, 3 and 4 the discounts, 5 the net. All six are asked for the same title, date and
    // company, so they belong to one proposal.
    proposta.SetDatabaseName("Data_Base");
    proposta.SQL().SetText(
        "SELECT KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'BRUTO', :e),\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'ACRESCIMO1', :e),\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'ACRESCIMO2', :e),\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'DESCONTO1', :e),\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'DESCONTO2', :e),\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA(:t, :d, 'LIQUIDO', :e) FROM DUAL");
    proposta.ParamByName("t").SetValue(titulo);
    proposta.ParamByName("d").SetAsDate(dataIdentificacao);
    proposta.ParamByName("e").SetAsInteger(empresa);
    proposta.Open();
    // A missing rate counts as 1, which leaves the amounts unchanged. Otherwise the amounts are
    // multiplied and rounded one by one: 33.33 at a rate of 5.4321 is 181.0519 and becomes 181.05.
    const double fator = s.FieldByName("VALOR_COTACAO").IsNull() ? 1.0 : s.FieldByName("VALOR_COTACAO").AsFloat();
    // amounts in the credit's currency, kept to the cent
    const auto valor = [&](int i) { return rtl::RoundTo(proposta.Fields()[i].AsFloat() * fator, 2); };
    // Of these fields the insert statement stores just the title's key; the others fill the grid
    // and the dialog until CarregaTitulos reads the line again.
    for (const char* campo : {"SEQUENCIAL_TITULO_RECEBER", "CLIENTE", "FAVORECIDO", "CODIGO_ESPECIE", "NUMERO_TITULO",
                              "DATA_VENCIMENTO", "VALOR", "DATA_DIA", "DATA_BASE", "CODIGO_INDICE", "CODIGO_CLIENTE"})
        d.FieldByName(campo).SetValue(s.FieldByName(campo).Value());
    d.FieldByName("VALOR_ABERTO").SetAsFloat(rtl::RoundTo(s.FieldByName("VALOR_ABERTO").AsFloat() * fator, 2));
    d.FieldByName("VALOR_ABERTO_DIA").SetAsFloat(rtl::RoundTo(s.FieldByName("VALOR_ABERTO_DIA").AsFloat() * fator, 2));
    // The id is drawn before the line is stored because two statements need it: the insert of the
    // receipt and, after it, the insert of its link to the credit.
    d.FieldByName("ID_RECEBIMENTO_TITULO").SetAsFloat(ProximoSequencial("korva_fin.sq_recebimento_titulo"));
    d.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetValue(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value());
    d.FieldByName("CODIGO_TIPO_BAIXA").SetValue(c.FieldByName("CODIGO_TIPO_BAIXA").Value());
    d.FieldByName("DATA").SetAsDateTime(dataIdentificacao);
    d.FieldByName("VALOR_BRUTO").SetAsFloat(valor(0));
    const char* const montantes[] = {"ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2"};
    // Four lists advance together. For i = 2 the field is DESCONTO1, the proposal column is 3, the
    // account is column 2 of Q_Parametros and the target is kContas[2]. A change to the order of
    // one list has to be made in the others too.
    for (int i = 0; i < 4; ++i) {
        d.FieldByName(montantes[i]).SetAsFloat(valor(1 + i));
        // The amount is tested in cents. With no amount the account number is cleared, and
        // ValidaContas then clears its key too, so a receipt does not carry an account for a
        // charge it does not have.
        if (rtl::AmountToCents(valor(1 + i)) != 0) d.FieldByName(kContas[i].numero).SetValue(p.Fields()[i].Value());
        else d.FieldByName(kContas[i].numero).Clear();
    }
    d.FieldByName("VALOR_LIQUIDO").SetAsFloat(valor(5));
    // The receipt is recorded in the credit's currency, together with the rate that produced its
    // amounts. A title already in that currency gets a rate of 1.
    d.FieldByName("MOEDA_RECEBIMENTO").SetValue(c.FieldByName("CODIGO_INDICE").Value());
    d.FieldByName("VALOR_COTACAO").SetAsFloat(fator);
    d.FieldByName("TC_VALOR").SetAsFloat(fator);
}

// Turns the account numbers of a line into account keys before it is posted, for titles and
// cheques alike. An account must exist for the company, have no child accounts and be active. The
// first one that fails shows a message and aborts, which stops the post.
void TF_Identificacao_Credito_Detalhe::ValidaContas(db::TDataSet& d) {
    for (const Conta& k : kContas) {
        const std::string numero = Texto(d.FieldByName(k.numero).Value());
        // An empty number or "0" means no account. The key must be cleared as well, or the line
        // would go on pointing to an account the user has just removed.
        if (numero.empty() || numero == "0") {
            d.FieldByName(k.chave).Clear();
            continue;
        }
        // An account belongs to the company itself or to a company that has it registered as a
        // branch in FILIAL, so a branch can use the chart of accounts of its parent.
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "SELECT c.codigo_conta_contabil, c.ativa,\n"
            "       korva_fis.pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) possui_filhos\n"
            "  FROM KORVA_FIS.CONTA_CONTABIL c\n"
            " WHERE c.conta              = :numero_conta\n"
            "   AND (c.codigo_empresa = :codigo_empresa OR c.codigo_empresa IN (SELECT e.codigo_empresa FROM "
            "KORVA_FIS.FILIAL e\n"
            "        WHERE e.codigo_empresa_filial = :codigo_empresa))");
        q.ParamByName("numero_conta").SetAsString(numero);
        q.ParamByName("codigo_empresa").SetAsInteger(F_Identificacao_Credito->Empresa());
        q.Open();
        // Tested before the active flag, so a parent account gets the message about its level even
        // when it is also inactive.
        if (!q.IsEmpty() && q.Fields()[2].AsInteger() > 0) {
            Mensagem(std::string("A conta ") + k.nome + " não é do último nível !");
            rtl::Abort();
        }
        // An account that was not found and an inactive one share this message. The test for an
        // empty result must come first, because there is no field to read without a row.
        if (q.IsEmpty() || q.Fields()[1].AsInteger() == 0) {
            Mensagem(std::string("A conta ") + k.nome + " não está ativa !");
            rtl::Abort();
        }
        d.FieldByName(k.chave).SetValue(q.Fields()[0].Value());
    }
}

// Save rules of a title line, in order: accounts, sum of charges, total of the credit and, for a
// line from the detail dialog, the gross value. An Abort at any step keeps the line from being
// posted.
void TF_Identificacao_Credito_Detalhe::Q_TituloBeforePost(db::TDataSet& d) {
    ValidaContas(d);
    SomaEncargos(d);
    // In an edit this holds the receipt's own id while ValidaTotalCredito runs, and -1 for a new
    // line. It is put back to -1 right after the call, so that a later check does not take another
    // line for the one being edited.
    v_linha_alterada = d.State() == db::dsEdit ? d.FieldByName("ID_RECEBIMENTO_TITULO").AsFloat() : -1;
    const bool recusado = ValidaTotalCredito(d.FieldByName("VALOR_LIQUIDO").AsFloat());
    v_linha_alterada = -1;
    if (recusado) {
        // ValidaTotalCredito returns true when it refuses. The totals are worked out again before
        // the abort, so the screen is not left showing figures of a line that was not accepted.
        AtualizaTotais(0);
        rtl::Abort();
    }
    // Applies while baixa_detalhes is 1, that is, for a line opened by b_baixardetalhe.
    // Atualiza_Valor is called before the two values are read. Comparing in cents lets an equal
    // value pass: 100.00 against 100.00 is accepted, 100.01 is refused.
    if (baixa_detalhes == 1 && F_Identificacao_Credito_Titulo) {
        F_Identificacao_Credito_Titulo->Atualiza_Valor();
        if (rtl::AmountToCents(F_Identificacao_Credito_Titulo->New_ValorBruto) >
            rtl::AmountToCents(F_Identificacao_Credito_Titulo->Old_ValorBruto)) {
            Mensagem("Total de Valor Bruto maior que Valor do Título!");
            rtl::Abort();
        }
    }
}

// Records which client the credit was first identified with. b_baixarClick passes the client when
// the credit has just received its first title, and b_excluiClick passes 0 when the last one is
// gone; 0 is stored as null.
void TF_Identificacao_Credito_Detalhe::GravaClientePrimeiraIdentificacao(double Cliente) {
    db::TQuery& c = Credito();
    Executa("UPDATE /*PRG # 6359*/ KORVA_FIN.CREDITO_INDEFINIDO SET CLIENTE_PRIMEIRA_IDENTIFICACAO = :cliente "
            "WHERE ID_CREDITO_INDEFINIDO = :id",
            {{"cliente", Cliente == 0 ? Variant::Null() : Variant(Cliente)},
             {"id", c.FieldByName("ID_CREDITO_INDEFINIDO").Value()}});
    // The table was updated directly, so the open credit dataset gets the same value, which
    // b_titulosClick reads for its filter. There the absence of a client shows as 0, and the
    // filter's test for greater than zero treats it as none.
    forms::PoeEmEdicao(c);
    c.FieldByName("CLIENTE_PRIMEIRA_IDENTIFICACAO").SetAsFloat(Cliente);
}

// Acts when the title has an instruction of code 1 that already went out in a remittance;
// otherwise it returns. It opens its own transaction after the receipt has been saved, so an error
// here does not undo the receipt.
void TF_Identificacao_Credito_Detalhe::GeraInstrucaoRetirada(const Variant& Titulo) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT 1 FROM KORVA_FIN.INSTRUCAO_TITULO i WHERE i.sequencial_titulo_receber = :t\n"
        "   AND i.sequencial_remessa IS NOT NULL   \n   AND i.codigo_instrucao_cobranca = 1    ");
    q.ParamByName("t").SetValue(Titulo);
    q.Open();
    if (q.IsEmpty()) return;
    db::InWriteTransaction(*db::TDatabase::Find("Data_Base"), [&] {
        Executa("BEGIN korva_fin.pkg_instrucao_titulo.gerar_instrucao_retirada_auto(:sequencial_titulo_receber); END;",
                {{"sequencial_titulo_receber", Titulo}});
    });
}

// The credit saved before its title line; a failure refuses the settlement.
void TF_Identificacao_Credito_Detalhe::GravaCreditoOuRecusa() {
    // An EAbort passes through untouched, because it is a silent stop and a second message would
    // be out of place. Its catch must stay ahead of the general one. Other errors are replaced by
    // one message and an abort, so the caller does not go on to create a line for an unsaved
    // credit.
    try {
        GravaCreditoAntesDaLinha();
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception&) {
        Mensagem("Erro! Não foi possível efetuar a baixa!");
        rtl::Abort();
    }
}

// Settles the searched title in one click, without the dialog. It checks the client, then the
// titles already linked, saves the credit, checks the approval, and writes receipt and link in one
// transaction; afterwards it reloads the lines and updates totals and dates.
void TF_Identificacao_Credito_Detalhe::b_baixarClick() {
    baixa_detalhes = 0;
    const int criterio = std::max(0, ComboBox1->ItemIndex());
    const std::string texto = rtl::Trim(edPesquisa->Text());
    const auto foco = [this] {
        if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
    };
    // Applies when the credit has a client. List 2 is emptied and given just this title before
    // VerificaRedeCliente runs, so titles left from an earlier settlement are not there. Under the
    // key criterion, text that is not a number raises a conversion error here.
    if (!rtl::Trim(DbCliente->Text()).empty()) {
        LimpaClausulaIn(2);
        InsereClausulaIn(2, criterio == 0 ? Variant(static_cast<double>(rtl::StrToInt(texto))) : Variant(texto));
        if (!VerificaRedeCliente(criterio)) {
            Mensagem("Atenção! Não é permitido informar títulos de clientes ou cedentes diferentes do cliente ou da "
                     "mesma rede de cliente da Identificação de Crédito!");
            foco();
            rtl::Abort();
        }
    }
    {
        // The columns follow the order of the items in ComboBox1, so the criterion is used
        // directly as the index.
        static const char* const kColuna[] = {"T.SEQUENCIAL_TITULO_RECEBER", "T.NUMERO_TITULO", "T.NUMERO_TITULO_BANCO"};
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(std::string("  SELECT T.CODIGO_CLIENTE, T.codigo_cedente FROM KORVA_FIN.TITULO_RECEBER T\n"
                                    "  WHERE 1 = 1 AND ") +
                        kColuna[criterio] + " = :PESQUISA");
        q.ParamByName("PESQUISA").SetAsString(texto);
        q.Open();
        // A title that is not found, or has no client or assignor, gives 0 here; a missing title
        // is reported later, when the line is inserted.
        const double cliente = q.IsEmpty() ? 0 : q.Fields()[0].AsFloat();
        const double cedente = q.IsEmpty() ? 0 : q.Fields()[1].AsFloat();
        db::TQuery& t = *Q_Titulo;
        // Compares the new title with each line already on the credit. For a title of client 10
        // without an assignor, a line of client 10 passes at once and a line of client 12 goes to
        // ClienteForaDaRede. When the title has an assignor, even a line of the same client goes
        // through that test.
        if (t.Active())
            for (t.First(); !t.Eof(); t.Next()) {
                const double outro = t.FieldByName("CODIGO_CLIENTE").AsFloat();
                if (cedente == 0 && outro == cliente) continue;
                if (!ClienteForaDaRede(cliente, outro, cedente)) continue;
                Mensagem("Atenção! Operação não permitida! Os Títulos vinculados pertencem a Clientes ou Cedentes "
                         "diferentes do Cliente ou Rede do Cliente da Identificação de Crédito! Por favor, verifique.");
                foco();
                rtl::Abort();
            }
    }
    // The line uses the credit's bank movement and id, so the credit has to be stored first. A
    // refusal further down leaves the credit saved, without the line.
    GravaCreditoOuRecusa();
    if (SituacaoAprovacaoTitulo() != "A") {
        Mensagem("Atenção! Não é permitido incluir Títulos a Receber originados de Notas de Saída não autorizada!");
        foco();
        rtl::Abort();
    }
    // the receipt, its link and the currency row: one transaction; what it
    // asks comes before it, what it refuses is shown after its rollback
    const Variant credito = Credito().FieldByName("ID_CREDITO_INDEFINIDO").Value();
    // The title's key is kept outside the transaction because it is needed after the commit, when
    // the withdrawal instruction is generated.
    Variant titulo;
    ui::TDeferredMessages avisos;
    try {
        PerguntaEmpresaDoTitulo();
        db::InWriteTransaction(*db::TDatabase::Find("Data_Base"), [&] {
            // Append runs Q_TituloAfterInsert, which searches the title again and may write the
            // currency row and the local company. It has to be inside the transaction so that an
            // abort undoes those writes too.
            Q_Titulo->Append();
            titulo = Q_Titulo->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value();
            // The callback writes the link while the transaction is still open. Without that row
            // the receipt would not appear on the tab, since kSqlTitulos joins through
            // CREDITO_IDENTIFICADO.
            forms::GravaEmTransacao(*Q_Titulo, [&](int acao) {
                if (acao != 0) return;
                Executa("INSERT INTO /*PRG # 6359*/ korva_fin.credito_identificado (id_credito_identificado, "
                        "id_credito_indefinido, id_recebimento_titulo) VALUES "
                        "(KORVA_FIN.SQ_CREDITO_IDENTIFICADO.NEXTVAL, :id_credito_indefinido, :id_recebimento_titulo)",
                        {{"id_credito_indefinido", credito},
                         {"id_recebimento_titulo", Q_Titulo->FieldByName("ID_RECEBIMENTO_TITULO").Value()}});
            });
        });
    } catch (...) {
        // The state is tested because a refusal in Q_TituloAfterInsert has already cancelled the
        // line. CancelUpdates then drops a line that was posted to the cache but not saved, and
        // the reload brings the grid back to the stored data before the messages appear and the
        // error goes on.
        if (Q_Titulo->State() == db::dsInsert || Q_Titulo->State() == db::dsEdit) Q_Titulo->Cancel();
        Q_Titulo->CancelUpdates();
        CarregaTitulos();
        avisos.Show();
        throw;
    }
    // On success the held messages appear after the commit, so an open box does not keep the
    // transaction waiting.
    avisos.Show();
    GeraInstrucaoRetirada(titulo);
    CarregaTitulos();
    AtualizaTotais(0);
    AtualizaDataIdentificacao();
    // Counted after the reload: exactly one line means this was the credit's first title, and its
    // client becomes the client of the first identification. Later titles leave that client as it
    // is.
    if (Q_Titulo->RecordCount() == 1) GravaClientePrimeiraIdentificacao(Q_Titulo->FieldByName("CODIGO_CLIENTE").AsFloat());
    edPesquisa->SetText("");
    foco();
}

// Settles the title through the dialog, where the user can adjust the values. baixa_detalhes = 1
// turns on the gross value check in Q_TituloBeforePost. The credit is saved and the checks are
// made before the dialog opens; the insert itself still runs Q_TituloAfterInsert.
void TF_Identificacao_Credito_Detalhe::b_baixardetalheClick() {
    baixa_detalhes = 1;
    const int criterio = std::max(0, ComboBox1->ItemIndex());
    const std::string texto = rtl::Trim(edPesquisa->Text());
    const auto foco = [this] {
        if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
    };
    GravaCreditoOuRecusa();
    if (SituacaoAprovacaoTitulo() != "A") {
        Mensagem("Atenção! Não é permitdo incluir Títulos a Receber originados de Notas de Saída não autorizada!");
        foco();
        rtl::Abort();
    }
    if (!rtl::Trim(DbCliente->Text()).empty()) {
        LimpaClausulaIn(2);
        InsereClausulaIn(2, criterio == 0 ? Variant(static_cast<double>(rtl::StrToInt(texto))) : Variant(texto));
        if (!VerificaRedeCliente(criterio)) {
            Mensagem("Atenção! Não é permitido informar títulos de clientes diferente do Cliente informado na "
                     "Identificação de Crédito ou que não pertençam a mesma rede!");
            foco();
            rtl::Abort();
        }
    }
    TF_Identificacao_Credito_Titulo& dlg = *F_Identificacao_Credito_Titulo;
    // Tag 0 and LiberaValores(true) go with a new line; b_modificaClick uses 1 and false for a
    // stored one. Both are set before the dialog receives the dataset.
    dlg.LiberaValores(true);
    dlg.SetTag(0);
    dlg.NovoRegistro(*Q_Titulo);
    // A dialog closed without saving does not reach AfterPost, so the flag is cleared here too.
    baixa_detalhes = 0;
    if (Q_Titulo->Active() && !Q_Titulo->IsEmpty()) GeraInstrucaoRetirada(Q_Titulo->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    CarregaTitulos();
    AtualizaTotais(0);
    AtualizaDataIdentificacao();
    edPesquisa->SetText("");
}

// Also runs on a double click in the grid, which can happen with no lines, hence the test for an
// empty dataset. The dialog gets LiberaValores(false), in keeping with the update statement, which
// stores the accounts and not the amounts.
void TF_Identificacao_Credito_Detalhe::b_modificaClick() {
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
    TF_Identificacao_Credito_Titulo& dlg = *F_Identificacao_Credito_Titulo;
    dlg.LiberaValores(false);
    dlg.SetTag(1);
    dlg.AlteraRegistro(*Q_Titulo);
    AtualizaTotais(0);
    AtualizaDataIdentificacao();
}

// Deletes through the database package, which receives both the receipt and its link, inside one
// transaction. The dataset is not touched by this, so the lines have to be reloaded.
void TF_Identificacao_Credito_Detalhe::b_excluiClick() {
    db::TQuery& t = *Q_Titulo;
    if (!t.Active() || t.IsEmpty()) return;
    if (ui::MessageDlg("Deseja realmente excluir este registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    db::InWriteTransaction(*db::TDatabase::Find("Data_Base"), [&] {
        Executa(" BEGIN korva_fin.pkg_credito_identificado.EXCLUI_IDENTIFICACAO(:id_recebimento_titulo,"
                ":id_credito_identificado); END; ",
                {{"id_recebimento_titulo", t.FieldByName("ID_RECEBIMENTO_TITULO").Value()},
                 {"id_credito_identificado", t.FieldByName("ID_CREDITO_IDENTIFICADO").Value()}});
    });
    CarregaTitulos();
    // No dataset event fires when the package does the deleting, so the header has to be refreshed
    // here; for an insert or an edit, AfterPost does it.
    HabilitaCabecalho();
    AtualizaTotais(0);
    AtualizaDataIdentificacao();
    // When the last title is gone the first client is cleared, so that it no longer narrows the
    // title search of this credit.
    if (Q_Titulo->IsEmpty()) GravaClientePrimeiraIdentificacao(0);
}

// ---------------------------------------------------------------------------
// Cheques

void TF_Identificacao_Credito_Detalhe::CriaCheques() {
    // Cheque lines use cached updates like the titles: a post waits in memory until the dialog's
    // save applies it with its link.
    Q_Cheque = settlement::Query("Q_Cheque", kSqlCheques);
    Q_Cheque->SetCachedUpdates(true);
    Upd_Cheque_Aberto = std::make_unique<db::TUpdateSQL>("Upd_Cheque_Aberto");
    Upd_Cheque_Aberto->InsertSQL().SetText(
        "INSERT INTO /*PRG # 6359*/ KORVA_FIN.MOVIMENTO_CHEQUE_PRE (SEQUENCIAL_MOVIMENTO_BANCARIO, "
        "SEQUENCIAL_CHEQUE_PRE,\n"
        "  CODIGO_TIPO_BAIXA, TIPO, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA,\n"
        "  CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, USUARIO, DATA_CRIACAO)\n"
        "VALUES (:SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_CHEQUE_PRE, :CODIGO_TIPO_BAIXA, 1, :VALOR_BRUTO,\n"
        "  :VALOR_LIQUIDO, :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2, :DATA, :CONTA_ACRESCIMO1,\n"
        "  :CONTA_ACRESCIMO2, :CONTA_DESCONTO1, :CONTA_DESCONTO2, USER, SYSDATE)");
    // A cheque movement has no id of its own; the bank movement and the cheque together identify
    // it. The OLD_ parameters carry the values as read from the table, so the right row is found.
    // As with titles, an edit stores the four account keys and no amounts.
    Upd_Cheque_Aberto->ModifySQL().SetText(
        "UPDATE /*PRG # 6359*/ KORVA_FIN.MOVIMENTO_CHEQUE_PRE SET CONTA_ACRESCIMO1 = :CONTA_ACRESCIMO1,\n"
        "  CONTA_ACRESCIMO2 = :CONTA_ACRESCIMO2, CONTA_DESCONTO1 = :CONTA_DESCONTO1, CONTA_DESCONTO2 = "
        ":CONTA_DESCONTO2\n"
        " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO AND SEQUENCIAL_CHEQUE_PRE = "
        ":OLD_SEQUENCIAL_CHEQUE_PRE");
    Upd_Cheque_Aberto->DeleteSQL().SetText(
        "DELETE /*PRG # 6359*/ FROM KORVA_FIN.MOVIMENTO_CHEQUE_PRE\n"
        " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO AND SEQUENCIAL_CHEQUE_PRE = "
        ":OLD_SEQUENCIAL_CHEQUE_PRE");
    Q_Cheque->SetUpdateObject(Upd_Cheque_Aberto.get());
    Q_Cheque->AfterInsert = [this](db::TDataSet& d) { Q_ChequeAfterInsert(d); };
    Q_Cheque->BeforePost = [this](db::TDataSet& d) { Q_ChequeBeforePost(d); };
    // Cheque lines are deleted through the dataset, so the link to the credit is removed in this
    // event, before the line itself goes. Titles need no such event because their package handles
    // both rows.
    Q_Cheque->BeforeDelete = [this](db::TDataSet& d) { Q_ChequeBeforeDelete(d); };
    Q_Cheque->AfterPost = [this](db::TDataSet&) { HabilitaCabecalho(); };
    Q_Cheque->AfterDelete = [this](db::TDataSet&) { HabilitaCabecalho(); };
    DS_Cheque = std::make_unique<db::TDataSource>(Q_Cheque.get());
    // Reads one cheque as of :DATA_BASE. VALOR_MORA is the updated value less the open value: an
    // open 1,000.00 updated to 1,050.00 gives 50.00. Q_ChequeAfterInsert books that difference as
    // an addition when the settlement type charges interest.
    Q_Cheque_Selecionado = settlement::Query(
        "Q_Cheque_Selecionado",
        "SELECT V.*, (V.VALOR_ATUALIZADO - V.VALOR_ABERTO) VALOR_MORA FROM (\n"
        "SELECT C.SEQUENCIAL_CHEQUE_PRE, C.CODIGO_BANCO, TRUNC(:DATA_BASE) DATA, TRUNC(SYSDATE) DATA_DIA, "
        "C.VENCIMENTO,\n"
        "       C.CODIGO_AGENCIA, C.NUMERO_CONTA, C.NUMERO_CHEQUE, C.VENCIMENTO DATA_VENCIMENTO, C.DATA_BAIXA,\n"
        "       C.CODIGO_CLIENTE, C.CODIGO_EMPRESA, C.VALOR, C.VALOR_BAIXADO, C.CODIGO_TIPO_BAIXA, E.CODIGO_ESPECIE,\n"
        "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, :DATA_BASE) VALOR_ABERTO,\n"
        "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(C.SEQUENCIAL_CHEQUE_PRE, :DATA_BASE) VALOR_ATUALIZADO,\n"
        "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) VALOR_ABERTO_DIA,\n"
        "       C.CODIGO_EMPENHO, C.CODIGO_INDICE, (CL.CODIGO_CLIENTE||' - '||CL.RAZAO_SOCIAL) CLIENTE,\n"
        "       CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CL.NOME_FANTAZIA NOME_FANTASIA_CLIENTE\n"
        "  FROM KORVA_FIN.CHEQUE_PRE C\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO\n"
        " WHERE C.SEQUENCIAL_CHEQUE_PRE = :CHEQUE) V");

    // The order of the items is the criterion used by LocalizaChequeCredito and b_ChequeClick: 0
    // is the cheque's key, 1 its number, 2 its bar code.
    ComboBox2 = &Controle<ui::TComboBox>(*this, TabSheet2, "ComboBox2");
    ComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
    for (const char* c : {"Chave", "Numero Cheque", "Código Barra"}) ComboBox2->Items().Add(c);
    ePesqCheque = &Controle<ui::TEdit>(*this, TabSheet2, "ePesqCheque");
    edBanco = &Controle<ui::TEdit>(*this, TabSheet2, "edBanco");
    edAgencia = &Controle<ui::TEdit>(*this, TabSheet2, "edAgencia");
    edConta = &Controle<ui::TEdit>(*this, TabSheet2, "edConta");
    b_Cheque = &Controle<ui::TSpeedButton>(*this, TabSheet2, "b_Cheque");
    b_baixarCh = &Botao<ui::TSpeedButton>(*this, TabSheet2, "b_baixarCh", "&Baixar");
    b_baixardetalheCh = &Botao<ui::TSpeedButton>(*this, TabSheet2, "b_baixardetalheCh", "Baixar(&Detalhes)");
    cxDateEdit2 = &Controle<ui::TDateEdit>(*this, TabSheet2, "cxDateEdit2");
    gCheque = &Grade(*this, TabSheet2, "gCheque", DS_Cheque.get());
    gCheque->AddColumn("SEQUENCIAL_CHEQUE_PRE", "Chave", 60);
    gCheque->AddColumn("NUMERO_CHEQUE", "Cheque", 70);
    gCheque->AddColumn("CODIGO_ESPECIE", "Espécie", 50);
    gCheque->AddColumn("CLIENTE", "Cliente", 160);
    ColunasValores(*gCheque, "##,###,###,##0.00");
    b_ModificaCh = &Botao<ui::TSpeedButton>(*this, TabSheet2, "b_ModificaCh", "Modifica");
    b_ExcluiCh = &Botao<ui::TSpeedButton>(*this, TabSheet2, "b_ExcluiCh", "Exclui");
    DBText9 = &Controle<ui::TDBText>(*this, TabSheet2, "DBText9");
    DBText9->SetDataField("VALOR_TOTAL");
    DBText9->SetDataSource(ds_Total_Cheque.get());
    for (ui::TWinControl* c :
         std::initializer_list<ui::TWinControl*>{ComboBox2, ePesqCheque, edBanco, edAgencia, edConta, cxDateEdit2})
        c->SetTabStop(true);
    // Same rule as on the title tab: with a blank search both settlement buttons are disabled,
    // since LocalizaChequeCredito would have no cheque to look for.
    const auto habilita = [this] {
        const bool texto = !rtl::Trim(ePesqCheque->Text()).empty();
        b_baixarCh->SetEnabled(texto);
        b_baixardetalheCh->SetEnabled(texto);
    };
    ePesqCheque->OnChange = [habilita](ui::TObject*) { habilita(); };
    habilita();
    ePesqCheque->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_Cheque->Click();
    };
    ComboBox2->OnChange = [this](ui::TObject*) { ComboBox2Change(); };
    b_Cheque->OnClick = [this](ui::TObject*) { b_ChequeClick(); };
    b_baixarCh->OnClick = [this](ui::TObject*) { b_baixarChClick(); };
    b_baixardetalheCh->OnClick = [this](ui::TObject*) { b_baixardetalheChClick(); };
    b_ModificaCh->OnClick = [this](ui::TObject*) { b_ModificaChClick(); };
    gCheque->OnDblClick = [this](ui::TObject*) { b_ModificaChClick(); };
    b_ExcluiCh->OnClick = [this](ui::TObject*) { b_ExcluiChClick(); };
}

// Rereads the cheque lines of the credit's bank movement. It also discards lines still waiting in
// the cache, so it belongs after a save or a cancelled one, not in the middle of an edit.
void TF_Identificacao_Credito_Detalhe::CarregaCheques() {
    Q_Cheque->Close();
    Q_Cheque->ParamByName("sequencial_movimento_bancario")
        .SetValue(Credito().FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value());
    Q_Cheque->Open();
}

// A cheque number alone can occur in several accounts, so that criterion also shows bank, branch
// and account, and the search field shrinks from 345 to 75 to make room. The hidden fields are
// emptied too, so old values do not return with them.
void TF_Identificacao_Credito_Detalhe::ComboBox2Change() {
    ePesqCheque->SetText("");
    const bool numero = ComboBox2->ItemIndex() == 1;
    for (ui::TEdit* e : {edBanco, edAgencia, edConta}) {
        e->SetVisible(numero);
        e->SetText("");
    }
    ePesqCheque->SetWidth(numero ? 75 : 345);
    ePesqCheque->SetLeft(numero ? 422 : 155);
}

// The cheque and refund tabs load their lines when they are opened, and again on each later visit,
// so they show the current state of the credit. Opening the cheque tab also resets its search to
// the key criterion. The title tab has no branch here.
void TF_Identificacao_Credito_Detalhe::PageControl1Change() {
    if (PageControl1->ActivePage() == TabSheet2) {
        ComboBox2->SetItemIndex(0);
        ComboBox2Change();
        if (ComboBox2->CanFocus()) ComboBox2->SetFocus();
        CarregaCheques();
        AtualizaTotais(0);
    } else if (PageControl1->ActivePage() == TabSheet4) {
        CarregaDevolucoes();
        AtualizaTotais(0);
    }
}

// Finds the open cheque named by the search and leaves its key in cheque_localizado, which
// Q_ChequeAfterInsert reads. Both settlement buttons must call this before they insert a line. A
// refusal shows the reason, empties the field and aborts.
void TF_Identificacao_Credito_Detalhe::LocalizaChequeCredito() {
    const std::string texto = rtl::Trim(ePesqCheque->Text());
    if (texto.empty()) return;
    const int criterio = std::max(0, ComboBox2->ItemIndex());
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    std::string extra;
    // chave and numero stay 0 for the criteria that do not use them, and the statement below takes
    // 0 as no condition.
    double chave = 0, numero = 0;
    if (criterio == 0) chave = static_cast<double>(rtl::StrToInt(texto));
    else if (criterio == 1) {
        numero = static_cast<double>(rtl::StrToInt(texto));
        extra = "AND C.CODIGO_AGENCIA = :agencia AND C.CODIGO_BANCO = :banco AND C.NUMERO_CONTA = :conta ";
    } else
        extra = "AND C.CODIGO_BARRA = :barra ";
    // DECODE turns off the condition that is not in use. With key 55 and number 0, the key must
    // equal 55 while the number is compared with itself. For a bar code both are 0 and the
    // condition in extra does the selecting.
    q.SQL().SetText(
        "SELECT /*PRG # 6359*/ C.SEQUENCIAL_CHEQUE_PRE CHAVE, C.CODIGO_INDICE, C.CODIGO_CLIENTE\n"
        "FROM   KORVA_FIN.CHEQUE_PRE C \n"
        "WHERE  C.CODIGO_EMPRESA_LOCAL = :Empresa\n"
        "AND    C.DATA_BAIXA IS NULL \n"
        "AND    C.SEQUENCIAL_CHEQUE_PRE = DECODE(:SEQUENCIAL,0,C.SEQUENCIAL_CHEQUE_PRE, :SEQUENCIAL)\n"
        "AND    TO_NUMBER(C.NUMERO_CHEQUE) = DECODE(:CHEQUE, 0, TO_NUMBER(C.NUMERO_CHEQUE), :CHEQUE) \n" +
        extra);
    q.ParamByName("Empresa").SetAsInteger(F_Identificacao_Credito->Empresa());
    q.ParamByName("SEQUENCIAL").SetAsFloat(chave);
    q.ParamByName("CHEQUE").SetAsFloat(numero);
    // These parameters exist only when their condition was added through extra, so the branches
    // here must match the ones above that build it.
    if (criterio == 1) {
        q.ParamByName("agencia").SetAsString(rtl::Trim(edAgencia->Text()));
        q.ParamByName("banco").SetAsString(rtl::Trim(edBanco->Text()));
        q.ParamByName("conta").SetAsString(rtl::Trim(edConta->Text()));
    } else if (criterio == 2) {
        q.ParamByName("barra").SetAsString(texto);
    }
    q.Open();
    cheque_localizado = q.IsEmpty() ? 0 : q.Fields()[0].AsFloat();
    // Ends in Abort, so execution does not continue past a call to it. The currency test below
    // relies on that: it reads a field that exists only when a cheque was found.
    const auto recusa = [this](const char* texto) {
        Mensagem(texto);
        if (ePesqCheque->CanFocus()) ePesqCheque->SetFocus();
        ePesqCheque->SetText("");
        rtl::Abort();
    };
    if (q.IsEmpty()) recusa("Cheque Inexistente nesta empresa!");
    // Cheque lines carry no exchange rate, unlike title lines, so a cheque in another currency
    // cannot be converted and is refused.
    if (Texto(q.Fields()[1].Value()) != Texto(Credito().FieldByName("CODIGO_INDICE").Value()))
        recusa("Moeda do Cheque e da Conta Corrente devem ser iguais !");
}

// The list holds the open cheques of the credit's company and currency, the same conditions
// LocalizaChequeCredito checks, so it does not offer a cheque that the settlement would then turn
// down for one of them.
void TF_Identificacao_Credito_Detalhe::b_ChequeClick() {
    db::TQuery& c = Credito();
    const Variant v = F_PesquisaGlobal2->Open(
        "SELECT C.SEQUENCIAL_CHEQUE_PRE \"Chave\", C.NUMERO_CHEQUE \"Cheque\", C.CODIGO_BARRA \"Código Barra\",\n"
        "       C.CODIGO_BANCO \"Banco\", C.CODIGO_AGENCIA \"Agência\", C.NUMERO_CONTA \"Conta\", I.CIFRA \"Moeda\",\n"
        "       C.VALOR \"Valor\", C.VENCIMENTO \"Data Vencimento\", CL.RAZAO_SOCIAL \"Cliente\"\n"
        "  FROM KORVA_FIN.CHEQUE_PRE C\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = C.CODIGO_INDICE\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
        " WHERE C.DATA_BAIXA IS NULL AND C.CODIGO_EMPRESA_LOCAL = " +
            std::to_string(F_Identificacao_Credito->Empresa()) + " AND C.CODIGO_INDICE = " +
            rtl::FormatFloat("0", c.FieldByName("CODIGO_INDICE").AsFloat()),
        1, 2, 1, pgWordSearch);
    if (v.IsNull()) return;
    const int criterio = std::max(0, ComboBox2->ItemIndex());
    // The search returns the cheque's key; the other fields are read from the table with that key,
    // in the form the current criterion needs.
    const auto campo = [&](const char* nome) {
        return Texto(BuscaValorCampo("KORVA_FIN.CHEQUE_PRE", nome, "SEQUENCIAL_CHEQUE_PRE", "", v));
    };
    // The search by number compares four fields, so all four are filled from the same cheque.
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

// Fills a new cheque line from the cheque in cheque_localizado: reads the interest rule and the
// parameters, checks currency and date, then sets the amounts. As with titles, a refusal cancels
// the insert before it aborts.
void TF_Identificacao_Credito_Detalhe::Q_ChequeAfterInsert(db::TDataSet& d) {
    db::TQuery& c = Credito();
    const Variant juro = BuscaValorCampo("KORVA_FIN.TIPO_BAIXA", "CALCULAR_JURO", "CODIGO_TIPO_BAIXA", "",
                                         c.FieldByName("CODIGO_TIPO_BAIXA").Value());
    // Interest is charged when the credit's settlement type has CALCULAR_JURO equal to 1; null or
    // another value means no interest.
    const bool calculaJuro = !juro.IsNullOrEmpty() && juro.AsFloat() == 1;
    db::TQuery p;
    p.SetDatabaseName("Data_Base");
    p.SQL().SetText(
        "Select /*PRG # 6359*/ p.Rec_Acrescimo1, p.Rec_Acrescimo2, CA1.Conta Conta_Acrescimo1, CA2.Conta "
        "Conta_Acrescimo2,\n"
        "       p.rec_acrescimo1_mora\n"
        "  from KORVA_FIN.PARAMETROS p\n"
        "  left join KORVA_FIS.CONTA_CONTABIL CA1 on CA1.Codigo_Conta_Contabil = p.Rec_Acrescimo1\n"
        "  left join KORVA_FIS.CONTA_CONTABIL CA2 on CA2.Codigo_Conta_Contabil = p.Rec_Acrescimo2\n"
        " where p.codigo_empresa = :empresa");
    p.ParamByName("empresa").SetAsInteger(F_Identificacao_Credito->Empresa());
    p.Open();
    if (p.IsEmpty()) {
        ui::MessageDlg("Atenção! É preciso configurar a tabela de parâmetros financeiros!", ui::TMsgDlgType::mtWarning,
                       ui::mbOK);
        d.Cancel();
        rtl::Abort();
    }
    db::TQuery& s = *Q_Cheque_Selecionado;
    s.Close();
    s.ParamByName("CHEQUE").SetAsFloat(cheque_localizado);
    // The cheque's values are taken at the credit's entry date, while the line itself is dated
    // with the identification date from cxDateEdit2.
    s.ParamByName("DATA_BASE").SetAsDate(rtl::DateOf(c.FieldByName("DATA").AsDateTime()));
    s.Open();
    if (s.IsEmpty() || Texto(s.FieldByName("CODIGO_INDICE").Value()) != Texto(c.FieldByName("CODIGO_INDICE").Value())) {
        Mensagem("Moeda do Cheque e da Conta Corrente devem ser iguais !");
        d.Cancel();
        rtl::Abort();
    }
    const rtl::TDateTime data = cxDateEdit2->Date();
    // As on the title tab, the time of the credit is dropped, so the same day is accepted and an
    // earlier one is refused.
    if (rtl::DateOf(c.FieldByName("DATA").AsDateTime()) > data) {
        Mensagem("Data da Identificação não pode ser menor que a data de entrada do crédito!");
        if (cxDateEdit2->CanFocus()) cxDateEdit2->SetFocus();
        d.Cancel();
        rtl::Abort();
    }
    d.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetValue(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value());
    d.FieldByName("CODIGO_TIPO_BAIXA").SetValue(c.FieldByName("CODIGO_TIPO_BAIXA").Value());
    d.FieldByName("SEQUENCIAL_CHEQUE_PRE").SetAsFloat(cheque_localizado);
    d.FieldByName("TIPO").SetAsInteger(1);
    d.FieldByName("DATA").SetAsDateTime(data);
    d.FieldByName("DATA_DIA").SetAsDateTime(rtl::Date());
    for (const char* campo : {"VENCIMENTO", "NUMERO_CHEQUE", "CODIGO_ESPECIE", "CLIENTE", "VALOR", "VALOR_ABERTO",
                              "VALOR_ABERTO_DIA", "VALOR_ATUALIZADO"})
        d.FieldByName(campo).SetValue(s.FieldByName(campo).Value());
    // The gross is the open value. The net is the updated value when interest is charged and the
    // open value otherwise, so the two are equal for a settlement without interest.
    d.FieldByName("VALOR_BRUTO").SetValue(s.FieldByName("VALOR_ABERTO").Value());
    d.FieldByName("VALOR_LIQUIDO").SetValue(s.FieldByName(calculaJuro ? "VALOR_ATUALIZADO" : "VALOR_ABERTO").Value());
    for (const char* campo : {"ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2"}) d.FieldByName(campo).SetAsFloat(0);
    const double mora = s.FieldByName("VALOR_MORA").AsFloat();
    // Books the interest as an addition. With 1,000.00 open and 1,050.00 updated, the gross is
    // 1,000.00, the addition 50.00 and the net 1,050.00. REC_ACRESCIMO1_MORA equal to 1 selects
    // the first addition and its account, another value the second. The account is set as a
    // number; ValidaContas finds its key when the line is posted.
    if (rtl::AmountToCents(mora) > 0 && calculaJuro) {
        const bool slot1 = p.FieldByName("REC_ACRESCIMO1_MORA").AsInteger() == 1;
        d.FieldByName(slot1 ? "ACRESCIMO1" : "ACRESCIMO2").SetAsFloat(mora);
        d.FieldByName(slot1 ? "CONTA_CA1" : "CONTA_CA2").SetValue(p.FieldByName(slot1 ? "CONTA_ACRESCIMO1" : "CONTA_ACRESCIMO2").Value());
    }
}

// Same save rules as for a title line: accounts, sum of charges, then the total of the credit.
// There is no gross value check here.
void TF_Identificacao_Credito_Detalhe::Q_ChequeBeforePost(db::TDataSet& d) {
    ValidaContas(d);
    SomaEncargos(d);
    // The cheque's key identifies the line being edited while the total is checked; -1 stands for
    // a new line, and the value is reset right after the call.
    v_cheque_alterado = d.State() == db::dsEdit ? d.FieldByName("SEQUENCIAL_CHEQUE_PRE").AsFloat() : -1;
    const bool recusado = ValidaTotalCredito(d.FieldByName("VALOR_LIQUIDO").AsFloat());
    v_cheque_alterado = -1;
    if (recusado) {
        AtualizaTotais(0);
        rtl::Abort();
    }
}

// Removes the rows that link this cheque movement to the credit. It runs before the line is
// deleted, while the fields still hold the two values that identify it.
void TF_Identificacao_Credito_Detalhe::Q_ChequeBeforeDelete(db::TDataSet& d) {
    Executa("DELETE /*PRG # 6359*/ korva_fin.credito_identificado_cheque\n"
            " WHERE sequencial_movimento_bancario = :movimento\n   AND sequencial_cheque_pre         = :cheque",
            {{"movimento", d.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value()},
             {"cheque", d.FieldByName("SEQUENCIAL_CHEQUE_PRE").Value()}});
}

// The cheque is searched before the credit is saved, so a search that is refused does not store
// anything. Append then runs Q_ChequeAfterInsert, and the dialog saves the line without being
// shown; it needs its MainTable and Tag set beforehand.
void TF_Identificacao_Credito_Detalhe::b_baixarChClick() {
    LocalizaChequeCredito();
    GravaCreditoAntesDaLinha();
    TF_Identificacao_Credito_Cheque& dlg = *F_Identificacao_Credito_Cheque;
    try {
        // the movement and its link: one transaction (the dialog's save holds the link too)
        Q_Cheque->Append();
        dlg.MainTable = Q_Cheque.get();
        dlg.SetTag(0);
        dlg.GravaSemMostrar();
    } catch (...) {
        // Brings the tab back after a failure: cancels a line still being edited, drops cached
        // changes and reads the stored lines again. The error then goes on to the caller.
        if (Q_Cheque->State() == db::dsInsert || Q_Cheque->State() == db::dsEdit) Q_Cheque->Cancel();
        Q_Cheque->CancelUpdates();
        CarregaCheques();
        throw;
    }
    CarregaCheques();
    AtualizaTotais(0);
    AtualizaDataIdentificacao();
    ePesqCheque->SetText("");
    if (ePesqCheque->CanFocus()) ePesqCheque->SetFocus();
}

// Same steps as b_baixarChClick, but the dialog itself starts the new line and lets the user
// adjust the values before saving.
void TF_Identificacao_Credito_Detalhe::b_baixardetalheChClick() {
    LocalizaChequeCredito();
    GravaCreditoAntesDaLinha();
    TF_Identificacao_Credito_Cheque& dlg = *F_Identificacao_Credito_Cheque;
    dlg.LiberaValores(true);
    dlg.SetTag(0);
    dlg.NovoRegistro(*Q_Cheque);
    CarregaCheques();
    AtualizaTotais(0);
    AtualizaDataIdentificacao();
    ePesqCheque->SetText("");
    if (ePesqCheque->CanFocus()) ePesqCheque->SetFocus();
}

// Opens the selected line with LiberaValores(false), matching the update statement, which stores
// the accounts alone. The grid's double click comes here too, so an empty list is possible.
void TF_Identificacao_Credito_Detalhe::b_ModificaChClick() {
    if (!Q_Cheque->Active() || Q_Cheque->IsEmpty()) return;
    TF_Identificacao_Credito_Cheque& dlg = *F_Identificacao_Credito_Cheque;
    dlg.LiberaValores(false);
    dlg.SetTag(1);
    dlg.AlteraRegistro(*Q_Cheque);
    AtualizaTotais(0);
    AtualizaDataIdentificacao();
}

// The dialog deletes through the dataset, which brings in Q_ChequeBeforeDelete for the link and
// the delete statement for the movement.
void TF_Identificacao_Credito_Detalhe::b_ExcluiChClick() {
    if (!Q_Cheque->Active() || Q_Cheque->IsEmpty()) return;
    F_Identificacao_Credito_Cheque->ExcluiRegistro(*Q_Cheque);
    CarregaCheques();
    AtualizaTotais(0);
    AtualizaDataIdentificacao();
    B_Sair->SetEnabled(true);
}

// ---------------------------------------------------------------------------
// Refunds

void TF_Identificacao_Credito_Detalhe::CriaDevolucoes() {
    Q_DevolucaoCredito = settlement::Query("Q_DevolucaoCredito", kSqlDevolucoes);
    Q_DevolucaoCredito->SetCachedUpdates(true);
    Upd_DevolucaoCredito = std::make_unique<db::TUpdateSQL>("Upd_DevolucaoCredito");
    // Stores just the refund's bank movement, with origin 'R' and the date without its time. The
    // link to the credit is a second insert, made by Q_DevolucaoCreditoAfterPost once this one has
    // been applied.
    Upd_DevolucaoCredito->InsertSQL().SetText(
        "INSERT INTO /*PRG # 6359*/ KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE,\n"
        "  CODIGO_HISTORICO, ESPECIE, CODIGO_EMPENHO, DOCUMENTO, DATA_MOVIMENTO, VALOR, ORIGEM, NOMINAL)\n"
        "VALUES (:SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_CONTA_CORRENTE, :CODIGO_HISTORICO,\n"
        "  :CODIGO_ESPECIE_MOVIMENTO, :CODIGO_EMPENHO, :DOCUMENTO, TRUNC(:DATA), :VALOR, 'R', :NOMINAL)");
    // the refund's debit movement goes with its link
    Upd_DevolucaoCredito->DeleteSQL().SetText(
        "BEGIN\n"
        "  DELETE /*PRG # 6359*/ FROM KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO\n"
        "   WHERE ID_CREDITO_IDENTIFICADO_DEV = :OLD_ID_CREDITO_IDENTIFICADO_DEV;\n"
        "  DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO;\n"
        "END;");
    // There is no update statement: the tab offers adding and removing, so a refund that was
    // entered wrongly is deleted and entered again.
    Q_DevolucaoCredito->SetUpdateObject(Upd_DevolucaoCredito.get());
    // Q_DevolucaoCreditoAfterPost is not attached as an event here. With cached updates a post
    // comes before the movement is in the table, so b_addDevolucaoClick has it called from the
    // dialog's save instead.
    Q_DevolucaoCredito->AfterInsert = [this](db::TDataSet& d) { Q_DevolucaoCreditoAfterInsert(d); };
    Q_DevolucaoCredito->BeforePost = [this](db::TDataSet& d) { Q_DevolucaoCreditoBeforePost(d); };
    Q_DevolucaoCredito->AfterDelete = [this](db::TDataSet&) { HabilitaCabecalho(); };
    DS_DevolucaoCredito = std::make_unique<db::TDataSource>(Q_DevolucaoCredito.get());
    b_addDevolucao = &Botao<ui::TSpeedButton>(*this, TabSheet4, "b_addDevolucao", "Adiciona");
    b_delDevolucao = &Botao<ui::TSpeedButton>(*this, TabSheet4, "b_delDevolucao", "Exclui");
    DBGrid2 = &Grade(*this, TabSheet4, "DBGrid2", DS_DevolucaoCredito.get());
    DBGrid2->AddColumn("DATA", "Data", 70);
    DBGrid2->AddColumn("NUMERO_CONTA", "Conta", 70);
    DBGrid2->AddColumn("CODIGO_ESPECIE_MOVIMENTO", "Espécie", 50);
    DBGrid2->AddColumn("DOCUMENTO", "Documento", 80);
    DBGrid2->AddColumn("DESCRICAO_HISTORICO", "Histórico", 160);
    DBGrid2->AddColumn("VALOR", "Valor", 80).DisplayFormat = ",0.00";
    DBText14 = &Controle<ui::TDBText>(*this, TabSheet4, "DBText14");
    DBText14->SetDataField("VALOR_TOTAL");
    DBText14->SetDataSource(DS_Total_Devolucao.get());
    b_addDevolucao->OnClick = [this](ui::TObject*) { b_addDevolucaoClick(); };
    b_delDevolucao->OnClick = [this](ui::TObject*) { b_delDevolucaoClick(); };
}

// Selects by the credit's id, because the refunds' own bank movements differ from the credit's.
void TF_Identificacao_Credito_Detalhe::CarregaDevolucoes() {
    Q_DevolucaoCredito->Close();
    Q_DevolucaoCredito->ParamByName("ID_CREDITO_INDEFINIDO").SetValue(Credito().FieldByName("ID_CREDITO_INDEFINIDO").Value());
    Q_DevolucaoCredito->Open();
}

// Draws both ids, the link's and the movement's, as soon as the line is created, because the two
// inserts made at save time must agree on them.
void TF_Identificacao_Credito_Detalhe::Q_DevolucaoCreditoAfterInsert(db::TDataSet& d) {
    db::TQuery& c = Credito();
    d.FieldByName("ID_CREDITO_IDENTIFICADO_DEV").SetAsFloat(ProximoSequencial("korva_fin.sq_credito_identificado_dev"));
    d.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetAsFloat(ProximoSequencial("korva_fin.sq_movimento_bancario"));
    d.FieldByName("ID_CREDITO_INDEFINIDO").SetValue(c.FieldByName("ID_CREDITO_INDEFINIDO").Value());
    // The refund starts on the bank account that received the credit. The key is copied along with
    // the descriptions, so the screen and the stored movement name the same account.
    for (const char* campo : {"SEQUENCIAL_CONTA_CORRENTE", "SEQUENCIAL_AGENCIA", "CODIGO_BANCO", "NOME_BANCO",
                              "CODIGO_AGENCIA", "NOME_AGENCIA", "NUMERO_CONTA", "NOME_CONTA"})
        d.FieldByName(campo).SetValue(c.FieldByName(campo).Value());
}

// Save rules of a refund: account, bank history, movement type, expense code, and last the total
// of the credit. recusa ends in Abort, so each check can count on the earlier ones having passed,
// including the tests for an empty result before a field is read.
void TF_Identificacao_Credito_Detalhe::Q_DevolucaoCreditoBeforePost(db::TDataSet& d) {
    const auto recusa = [](const std::string& texto) {
        Mensagem(texto);
        rtl::Abort();
    };
    if (d.FieldByName("SEQUENCIAL_CONTA_CORRENTE").IsNull() || d.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat() == 0)
        recusa(" ATENÇÃO: A conta corrente deve ser informada!");
    // The condition on type 'D' is part of the join, so an empty result covers a history of the
    // credit type as well as one that is missing or unknown.
    db::TQuery h;
    h.SetDatabaseName("Data_Base");
    h.SQL().SetText(
        "Select gera_credito_indefinido, transferencia_automatica, transferencia\n"
        "  from KORVA_FIN.HISTORICO_BANCARIO H, KORVA_FIN.ESPECIE_MOVIMENTO M\n"
        " where M.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
        "   and H.CODIGO_HISTORICO_BANCARIO = :historico\n"
        "   and M.TIPO = 'D'");
    h.ParamByName("historico").SetValue(d.FieldByName("CODIGO_HISTORICO").Value());
    h.Open();
    if (h.IsEmpty())
        recusa("ATENÇÃO: Não é pemitido lançar uma Devolução de Crédito com Histórico Bancário do tipo \"CRÉDITO\" ");
    if (h.Fields()[0].AsInteger() == 1)
        recusa("ATENÇÃO: O histórico bancário informado está configurado para gerar crédito indefinido \r"
               "e só poderá ser usado a partir do extrato bancário. \rPor favor, informe um outro histórico.");
    // A refund is a single debit on one account, so a history configured for a transfer, automatic
    // or not, is refused.
    if (h.Fields()[1].AsInteger() == 1 || h.Fields()[2].AsInteger() == 1)
        recusa("ATENÇÃO: O histórico bancário informado está configurado para transferencia \r"
               "Por favor, informe um outro histórico.");
    // The movement type is typed on the line and may differ from the one belonging to the history,
    // so it is checked on its own. It too must be of type 'D'.
    db::TQuery e;
    e.SetDatabaseName("Data_Base");
    e.SQL().SetText(
        "SELECT /*PRG #6359*/ tipo from korva_fin.especie_movimento WHERE codigo_especie_movimento = "
        ":codigo_especie_movimento  ");
    e.ParamByName("codigo_especie_movimento").SetValue(d.FieldByName("CODIGO_ESPECIE_MOVIMENTO").Value());
    e.Open();
    if (e.IsEmpty()) recusa("Espécie inválida !");
    if (rtl::Trim(e.Fields()[0].AsString()) != "D")
        recusa("ATENÇÃO: Não é pemitido lançar crédito indefinido com espécie do tipo \"CRÉDITO\" !");
    // With a unified chart of accounts CODIGO_EMPENHO holds an account number, otherwise an
    // expense code. This decides both the messages and the query used below.
    const bool unificado = F_Identificacao_Credito->plano_contas_unificado.AsFloat() == 1;
    if (Texto(d.FieldByName("CODIGO_EMPENHO").Value()).empty())
        recusa(unificado ? "É necessário informar a conta contábil !" : "É necessário informar o empenho !");
    db::TQuery m;
    m.SetDatabaseName("Data_Base");
    // In the unified case the code must be an active financial expense code and also an account
    // with no children, belonging to the company or to one that has it as a branch. Otherwise the
    // first condition is enough.
    if (unificado) {
        m.SQL().SetText(
            " SELECT /*PRG #6359*/ X.* FROM( SELECT e.codigo_empenho FROM KORVA_GER.EMPENHO e WHERE e.ativo = 1 "
            "AND e.tipo_empenho_financeiro = 1 ) X, KORVA_FIS.CONTA_CONTABIL cc\n"
            "      WHERE x.codigo_empenho = cc.conta\n"
            "        AND (cc.codigo_empresa = :empresa OR cc.codigo_empresa IN (SELECT f.codigo_empresa FROM "
            "KORVA_FIS.FILIAL f WHERE f.codigo_empresa_filial = :empresa))\n"
            "        AND korva_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0\n"
            "        AND cc.conta = :conta ");
        m.ParamByName("empresa").SetAsInteger(F_Identificacao_Credito->Empresa());
        m.ParamByName("conta").SetValue(d.FieldByName("CODIGO_EMPENHO").Value());
    } else {
        m.SQL().SetText(
            " SELECT /*PRG #6359*/ X.* FROM( SELECT e.codigo_empenho FROM KORVA_GER.EMPENHO e WHERE e.ativo = 1 "
            "AND e.tipo_empenho_financeiro = 1 ) X WHERE x.codigo_empenho = :codigo_empenho");
        m.ParamByName("codigo_empenho").SetValue(d.FieldByName("CODIGO_EMPENHO").Value());
    }
    m.Open();
    if (m.IsEmpty())
        recusa(unificado ? "Conta Contábil inválida, não pertencente a empresa, não está ativa ou não visível no módulo "
                           "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "
                         : "Empenho inválido, não está ativo ou não visível no módulo Financeiro!  ");
    // Checked last, when the rest of the line is known to be valid. A true result means refusal:
    // the totals are refreshed and the post is stopped.
    if (ValidaTotalCredito(d.FieldByName("VALOR").AsFloat())) {
        AtualizaTotais(0);
        rtl::Abort();
    }
}

// Writes the link between the refund and the credit. It must run after the movement has been
// applied and inside the same transaction, so that a failure here takes the movement back as well.
// The ids are the ones Q_DevolucaoCreditoAfterInsert drew.
void TF_Identificacao_Credito_Detalhe::Q_DevolucaoCreditoAfterPost(db::TDataSet& d) {
    Executa("BEGIN \n   INSERT INTO /*PRG # 6359*/ KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO (ID_CREDITO_IDENTIFICADO_DEV, "
            "ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, NOMINAL)\n"
            "   VALUES (:ID_CREDITO_IDENTIFICADO_DEV, :ID_CREDITO_INDEFINIDO, :SEQUENCIAL_MOVIMENTO_BANCARIO, "
            ":NOMINAL);\nEND; ",
            {{"ID_CREDITO_IDENTIFICADO_DEV", d.FieldByName("ID_CREDITO_IDENTIFICADO_DEV").Value()},
             {"ID_CREDITO_INDEFINIDO", d.FieldByName("ID_CREDITO_INDEFINIDO").Value()},
             {"SEQUENCIAL_MOVIMENTO_BANCARIO", d.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value()},
             {"NOMINAL", d.FieldByName("NOMINAL").Value()}});
    HabilitaCabecalho();
}

// Saves the credit first, since the link needs its id, and then hands the new line to the dialog.
void TF_Identificacao_Credito_Detalhe::b_addDevolucaoClick() {
    GravaCreditoAntesDaLinha();
    TF_Identificacao_Credito_Detalhe_Devolucao& dlg = *F_Identificacao_Credito_Detalhe_Devolucao;
    // apply the movement, then the link, inside the dialog's save transaction
    dlg.OnCommit = [this](int acao) {
        if (acao == 0) Q_DevolucaoCreditoAfterPost(*Q_DevolucaoCredito);
    };
    try {
        dlg.NovoRegistro(*Q_DevolucaoCredito);
    } catch (...) {
        // The dialog object is shared with b_delDevolucaoClick, so the handler is taken off on
        // both ways out, error and success. Otherwise this credit's link step would stay attached
        // to later uses of the dialog.
        dlg.OnCommit = [](int) {};
        throw;
    }
    dlg.OnCommit = [](int) {};
    CarregaDevolucoes();
    AtualizaTotais(0);
}

// The dialog deletes through the dataset; the delete statement removes the link first and then the
// debit movement it points to. Reloading afterwards shows what is left, and the totals are worked
// out from it.
void TF_Identificacao_Credito_Detalhe::b_delDevolucaoClick() {
    if (!Q_DevolucaoCredito->Active() || Q_DevolucaoCredito->IsEmpty()) return;
    F_Identificacao_Credito_Detalhe_Devolucao->ExcluiRegistro(*Q_DevolucaoCredito);
    CarregaDevolucoes();
    AtualizaTotais(0);
}
