/*
 * Settles open titles against the credit that is current in the list form, one PAGAMENTO_FATURA
 * row per settlement, tied to the credit by a row of CREDITO_PAGAR_IDENTIFICADO. Appending to
 * Q_Titulo makes Q_TituloAfterInsert check the title and fill the line, and Q_TituloBeforePost
 * turns account numbers into codes before it is saved, either directly or through the Titulo
 * dialog. After an insert, change or deletion AtualizaTotal must run before
 * AtualizaDataIdentificacao, which compares the total just read with the credit. FormClose keeps
 * the form open while the total exceeds the credit.
 */
#include "payments/credits/U_IdentificacaoCreditoPagarDetalhe.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/routines/EncargosTitulo.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/credits/U_IdentificacaoCreditoPagar.h"
#include "payments/credits/U_IdentificacaoCreditoPagarDetalheTitulo.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_IdentificacaoCreditoPagarDetalhe* F_IdentificacaoCreditoPagarDetalhe = nullptr;

namespace {

using pagamento::Num;
using rtl::Variant;

// Serves as AfterOpen for queries with different columns: names a result lacks are skipped, so
// Q_Total gets just VALOR_TOTAL formatted.
void Dinheiro(db::TDataSet& d) {
    for (const char* c : {"VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMOS", "DESCONTOS", "ACRESCIMO1", "ACRESCIMO2",
                          "DESCONTO1", "DESCONTO2", "VALOR", "VALOR_ABERTO", "VALOR_ABERTO_DIA", "VALOR_TOTAL"})
        if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
}

}  // namespace

TF_IdentificacaoCreditoPagarDetalhe::TF_IdentificacaoCreditoPagarDetalhe() {
    SetCaption("Detalhes Crédito Fornecedor");
    B_Novo->SetVisible(false);
    B_Grava->SetVisible(false);
    ComboBox1 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox1", this);
    for (const char* c : {"Chave", "Número Título", "Código Barras"}) ComboBox1->Items().Add(c);
    edPesquisa = &ui::CreateControl<ui::TEdit>(*this, "edPesquisa", this);
    edPesquisa->SetTabStop(true);
    edPesquisa->OnChange = [this](ui::TObject*) { edPesquisaChange(); };
    b_titulos = &ui::CreateControl<ui::TSpeedButton>(*this, "b_titulos", this);
    b_titulos->OnClick = [this](ui::TObject*) { b_titulosClick(); };
    edPesquisa->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_titulos->Click();
    };
    b_baixar = &ui::CreateControl<ui::TSpeedButton>(*this, "b_baixar", this);
    b_baixar->SetCaption("&Baixar");
    b_baixar->SetEnabled(false);
    b_baixar->OnClick = [this](ui::TObject*) { b_baixarClick(); };
    b_baixardetalhe = &ui::CreateControl<ui::TSpeedButton>(*this, "b_baixardetalhe", this);
    b_baixardetalhe->SetCaption("Baixar(&Detalhes)");
    b_baixardetalhe->SetEnabled(false);
    b_baixardetalhe->OnClick = [this](ui::TObject*) { b_baixardetalheClick(); };
    b_modifica = &ui::CreateControl<ui::TSpeedButton>(*this, "b_modifica", this);
    b_modifica->SetCaption("Modifica");
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    b_exclui = &ui::CreateControl<ui::TSpeedButton>(*this, "b_exclui", this);
    b_exclui->SetCaption("Exclui");
    b_exclui->OnClick = [this](ui::TObject*) { b_excluiClick(); };
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"NUMERO_TITULO", "Título"}, {"CODIGO_ESPECIE", "Espécie"},
        {"VALOR_BRUTO", "Bruto"},           {"ACRESCIMOS", "Acréscimos"}, {"DESCONTOS", "Descontos"},
        {"VALOR_LIQUIDO", "Líquido"}};
    for (auto [c, t] : colunas) DBGrid1->AddColumn(c, t);
    lbTotal = &ui::CreateControl<ui::TLabel>(*this, "lbTotal", this);

    // The zeros and null dates at the end only make room: Q_TituloAfterInsert copies the values of
    // the chosen title into them, while lines read from the table keep 0 and null. CONTA_CA1 to
    // CONTA_CD2 are the account numbers shown, beside the account codes that P stores.
    Q_Titulo = pagamento::Consulta(
        "Q_Titulo",
        "SELECT /*PRG # 7155*/ P.*, T.NUMERO_TITULO, T.VALOR, T.DATA_VENCIMENTO, E.CODIGO_ESPECIE,\n"
        "       CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1, CD2.CONTA CONTA_CD2,\n"
        "       CA1.DESCRICAO DESCRICAO_CONTA_CA1, CA2.DESCRICAO DESCRICAO_CONTA_CA2,\n"
        "       CD1.DESCRICAO DESCRICAO_CONTA_CD1, CD2.DESCRICAO DESCRICAO_CONTA_CD2,\n"
        "       NVL(P.DESCONTO1, 0) + NVL(P.DESCONTO2, 0) DESCONTOS, NVL(P.ACRESCIMO1, 0) + NVL(P.ACRESCIMO2, 0) ACRESCIMOS,\n"
        "       0 VALOR_ABERTO, CAST(NULL AS DATE) DATA_DIA, CAST(NULL AS DATE) DATA_BASE, 0 VALOR_ABERTO_DIA\n"
        "  FROM KORVA_FIN.CREDITO_PAGAR_IDENTIFICADO CI\n"
        "  JOIN KORVA_FIN.PAGAMENTO_FATURA P ON P.ID_PAGAMENTO_FATURA = CI.ID_PAGAMENTO_FATURA\n"
        "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = P.CONTA_ACRESCIMO1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = P.CONTA_ACRESCIMO2\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = P.CONTA_DESCONTO1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = P.CONTA_DESCONTO2\n"
        " WHERE CI.ID_CREDITO_PAGAR = :id_credito_pagar\n"
        " ORDER BY P.ID_PAGAMENTO_FATURA");
    Q_Titulo->SetCachedUpdates(true);
    Upd_Titulo_Aberto = std::make_unique<db::TUpdateSQL>("Upd_Titulo_Aberto");
    // USER and SYSDATE are taken by the database at the moment of saving; the key comes from the
    // row, where Q_TituloAfterInsert has put it.
    Upd_Titulo_Aberto->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, "
        "DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, CONTA_ACRESCIMO1, "
        "CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, ORIGEM_LANCAMENTO, USUARIO, DATA_CRIACAO) VALUES "
        "(:ID_PAGAMENTO_FATURA, :SEQUENCIAL_TITULO_PAGAR, :CODIGO_TIPO_BAIXA, :DATA_PAGAMENTO, :VALOR_BRUTO, "
        ":VALOR_LIQUIDO, :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2, :CONTA_ACRESCIMO1, :CONTA_ACRESCIMO2, "
        ":CONTA_DESCONTO1, :CONTA_DESCONTO2, 'CRP', USER, SYSDATE)");
    // Just the four account codes can change once a settlement is saved; a changed amount, title
    // or date would not be written.
    Upd_Titulo_Aberto->ModifySQL().SetText(
        "UPDATE KORVA_FIN.PAGAMENTO_FATURA SET CONTA_ACRESCIMO1 = :CONTA_ACRESCIMO1, CONTA_ACRESCIMO2 = "
        ":CONTA_ACRESCIMO2, CONTA_DESCONTO1 = :CONTA_DESCONTO1, CONTA_DESCONTO2 = :CONTA_DESCONTO2 "
        "WHERE ID_PAGAMENTO_FATURA = :OLD_ID_PAGAMENTO_FATURA");
    Upd_Titulo_Aberto->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ID_PAGAMENTO_FATURA = :OLD_ID_PAGAMENTO_FATURA");
    Q_Titulo->SetUpdateObject(Upd_Titulo_Aberto.get());
    Q_Titulo->AfterOpen = [](db::TDataSet& d) { Dinheiro(d); };
    Q_Titulo->AfterInsert = [this](db::TDataSet&) { Q_TituloAfterInsert(); };
    Q_Titulo->BeforePost = [this](db::TDataSet&) { Q_TituloBeforePost(); };
    Q_Titulo->BeforeDelete = [this](db::TDataSet&) { Q_TituloBeforeDelete(); };
    DS_Titulo = std::make_unique<db::TDataSource>(Q_Titulo.get());
    DBGrid1->SetDataSource(DS_Titulo.get());

    // The same expression that gives the list its pending value, with a parameter in place of the
    // column, so the two forms cannot drift apart.
    Q_Total = pagamento::Consulta(
        "Q_Total",
        "SELECT /*PRG # 7155*/ " + TotalIdentificadoCredito(":id_credito_pagar") + " VALOR_TOTAL FROM DUAL");
    Q_Total->AfterOpen = [](db::TDataSet& d) { Dinheiro(d); };
    // VALOR_ABERTO is taken at the credit's date and VALOR_ABERTO_DIA at today's; the days of
    // delay also run to today. FATOR is 1 for a title in the national currency, in
    // MOEDA_ESTRANGEIRA1 or without an index, and otherwise the index value at the credit's date:
    // with a factor of 2, a fine of 4 becomes 8, and 3 days at 0.10 a day become 0.60. DESCONTO is
    // passed on without the factor.
    Q_Titulo_Selecionado = pagamento::Consulta(
        "Q_Titulo_Selecionado",
        "SELECT /*PRG # 7155*/ T.SEQUENCIAL_TITULO_PAGAR, T.VALOR, T.NUMERO_TITULO, T.DATA_VENCIMENTO,\n"
        "       T.DATA_VENCIMENTO_ORIGINAL, E.CODIGO_ESPECIE, T.DESCONTO, T.TIPO_DESCONTO, T.DATA_DESCONTO,\n"
        "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :data_base,\n"
        "           CASE WHEN NVL(K.MOEDA_ESTRANGEIRA1, 0) = 0 THEN 1 ELSE 0 END) VALOR_ABERTO,\n"
        "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE,\n"
        "           CASE WHEN NVL(K.MOEDA_ESTRANGEIRA1, 0) = 0 THEN 1 ELSE 0 END) VALOR_ABERTO_DIA,\n"
        "       TRUNC(:data_base2) DATA_BASE, TRUNC(SYSDATE) DATA_DIA, X.FATOR,\n"
        "       NVL(T.VALOR_JUROS, 0) * X.FATOR VALOR_JUROS, NVL(T.MULTA, 0) * X.FATOR MULTA,\n"
        "       NVL(T.ABATIMENTO, 0) * X.FATOR ABATIMENTO, NVL(T.DESCONTO_DIARIO, 0) * X.FATOR DESCONTO_DIARIO,\n"
        "       KORVA_FIN.DIAS_ATRASO(T.DATA_VENCIMENTO_ORIGINAL, SYSDATE) DIAS_ATRASO,\n"
        "       KORVA_FIN.DIAS_ATRASO(T.DATA_VENCIMENTO_ORIGINAL, SYSDATE) * NVL(T.MORA_DIARIA, 0) * X.FATOR VALOR_MORA\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        "  LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  JOIN (SELECT Y.SEQUENCIAL_TITULO_PAGAR,\n"
        "               CASE WHEN NVL(Y.CODIGO_INDICE, C.MOEDA_NACIONAL) IN (C.MOEDA_NACIONAL, NVL(C.MOEDA_ESTRANGEIRA1, -1))\n"
        "                    THEN 1 ELSE KORVA_FIN.VALOR_INDICE(Y.CODIGO_INDICE, :data_base3) END FATOR\n"
        "          FROM KORVA_FIN.TITULO_PAGAR Y LEFT JOIN KORVA.CONFIG_KORVA C ON 1 = 1) X\n"
        "    ON X.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo");
    Q_Parametros = pagamento::Consulta("Q_Parametros",
                                       "SELECT /*PRG # 7155*/ P.* FROM KORVA_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = "
                                       ":codigo_empresa");
    // Looks an account up by its number in the company or its branches and tells by FILHOS whether
    // it has accounts below it.
    Q_ValidaConta = pagamento::Consulta(
        "Q_ValidaConta",
        "SELECT /*PRG # 7155*/ C.CODIGO_CONTA_CONTABIL,\n"
        "       KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) FILHOS\n"
        "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
        " WHERE C.CONTA = :conta\n"
        "   AND (C.CODIGO_EMPRESA = :empresa OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL F\n"
        "                                                           WHERE F.CODIGO_EMPRESA = :empresa2))");
    Titulo = &ui::Create<TF_IdentificacaoCreditoPagarDetalheTitulo>(*this, "F_IdentificacaoCreditoPagarDetalheTitulo");
    F_IdentificacaoCreditoPagarDetalheTitulo = Titulo;
}

TF_IdentificacaoCreditoPagarDetalhe::~TF_IdentificacaoCreditoPagarDetalhe() {
    DBGrid1->SetDataSource(nullptr);
    if (F_IdentificacaoCreditoPagarDetalhe == this) F_IdentificacaoCreditoPagarDetalhe = nullptr;
}

// Returns the list's own query, not a copy: its cursor must stay on the credit while this form is
// open, and edits made through it show in the list.
db::TQuery& TF_IdentificacaoCreditoPagarDetalhe::Credito() const { return *F_IdentificacaoCreditoPagar->Q_Credito; }

void TF_IdentificacaoCreditoPagarDetalhe::AbreTitulos() {
    const Variant id = Credito().FieldByName("ID_CREDITO_PAGAR").Value();
    // Both queries name the parameter alike, so one loop binds and reopens them. The total comes
    // from the database and not from adding up the grid.
    for (db::TQuery* q : {Q_Titulo.get(), Q_Total.get()}) {
        q->Close();
        q->ParamByName("id_credito_pagar").SetValue(id);
        q->Open();
    }
    lbTotal->SetCaption(rtl::FormatFloat(",0.00", Num(Q_Total->FieldByName("VALOR_TOTAL"))));
}

void TF_IdentificacaoCreditoPagarDetalhe::FormShow(ui::TObject* Sender) {
    FirstTabField = edPesquisa;
    TF_DetailGrid2::FormShow(Sender);
    MainTable = &Credito();
    ComboBox1->SetItemIndex(0);
    AbreTitulos();
}

// Blanks alone count as no text, so neither button can start a settlement without something to
// search for.
void TF_IdentificacaoCreditoPagarDetalhe::edPesquisaChange() {
    const bool texto = !rtl::Trim(edPesquisa->Text()).empty();
    b_baixar->SetEnabled(texto);
    b_baixardetalhe->SetEnabled(texto);
}

// The open titles of the credit's supplier, currency and local company; the
// column returned follows the criterion (key, number or bank number).
void TF_IdentificacaoCreditoPagarDetalhe::b_titulosClick() {
    if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
    db::TQuery& c = Credito();
    // the three codes are the credit's own numbers, written as numbers
    const auto codigo = [&](const char* campo) {
        const rtl::Variant v = c.FieldByName(campo).Value();
        // A null code becomes the text NULL, and "= NULL" matches no row in SQL: a credit without
        // a currency gets an empty search rather than a broken statement.
        return v.IsNull() ? std::string("NULL") : rtl::FormatFloat("0", v.AsFloat());
    };
    const rtl::Variant v = F_PesquisaGlobal2->Open(
        "SELECT T.SEQUENCIAL_TITULO_PAGAR \"Chave\", T.NUMERO_TITULO \"Número Título\",\n"
        "       T.NUMERO_TITULO_BANCO \"Número Título Banco\", T.VALOR \"Valor\",\n"
        "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) \"Valor Aberto\",\n"
        "       T.DATA_EMISSAO \"Data Emissão\", T.DATA_VENCIMENTO \"Data Vencimento\",\n"
        "       T.DATA_VENCIMENTO_ORIGINAL \"Vencimento Original\"\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        " WHERE T.DATA_BAIXA IS NULL\n"
        "   AND T.CODIGO_FORNECEDOR = " + codigo("CODIGO_FORNECEDOR") + "\n"
        "   AND T.CODIGO_INDICE = " + codigo("CODIGO_INDICE") + "\n"
        "   AND T.CODIGO_EMPRESA_LOCAL = " + codigo("CODIGO_EMPRESA"),
        ComboBox1->ItemIndex() + 1, 2, 1, pgWordSearch);
    edPesquisa->SetText(v.IsNull() ? std::string() : v.AsString());
}

// Does not return: rtl::Abort raises a silent exception, so the checks that call this need no
// return of their own. The appended line is cancelled first, as it would otherwise stay in the
// grid half filled.
void TF_IdentificacaoCreditoPagarDetalhe::RecusaLinha(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    edPesquisa->SetText("");
    if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
    Q_Titulo->Cancel();
    rtl::Abort();
}

// Runs as soon as a line is added to Q_Titulo and prepares it in memory: find the title, check it
// against the credit, read its open amount and charges, spread these by the company's parameters
// and fill the fields. An abort here travels up through Append, so the save and link steps of
// b_baixarClick are not reached.
void TF_IdentificacaoCreditoPagarDetalhe::Q_TituloAfterInsert() {
    db::TQuery& c = Credito();
    db::TQuery& l = *Q_Titulo;
    const std::string texto = rtl::Trim(edPesquisa->Text());
    const int criterio = ComboBox1->ItemIndex();
    // 1. the title, open, of the credit's local company and of a company the user may see
    std::string condicao = criterio == 0   ? "T.SEQUENCIAL_TITULO_PAGAR = :texto"
                           : criterio == 1 ? "T.NUMERO_TITULO = :texto"
                                           : "T.NUMERO_TITULO_BANCO = :texto";
    // The "+ 0" is a common Oracle idiom that keeps an index on the company columns from being
    // used, leaving the search to the title's key or number. When a number matches several titles,
    // the one with the lowest key comes first and is the one checked below.
    auto q = pagamento::Consulta(
        "Q_TituloCredito",
        "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_INDICE, T.CODIGO_FORNECEDOR FROM KORVA_FIN.TITULO_PAGAR T "
        "WHERE T.DATA_BAIXA IS NULL AND T.CODIGO_EMPRESA_LOCAL + 0 = :empresa "
        "AND T.CODIGO_EMPRESA + 0 IN (SELECT CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS) AND " +
            condicao + " ORDER BY T.SEQUENCIAL_TITULO_PAGAR");
    q->ParamByName("empresa").SetValue(c.FieldByName("CODIGO_EMPRESA").Value());
    if (criterio == 0)
        q->ParamByName("texto").SetAsFloat(rtl::StrToFloat(texto));
    else
        q->ParamByName("texto").SetAsString(texto);
    q->Open();
    // 2.
    if (q->IsEmpty()) RecusaLinha("Título pagar inexistente nesta empresa!");
    // The currencies must agree because settlements are subtracted from the credit as plain
    // numbers, with no conversion.
    if (q->FieldByName("CODIGO_INDICE").Value() != c.FieldByName("CODIGO_INDICE").Value())
        RecusaLinha("Título pagar de moeda diferente do crédito !");
    if (q->FieldByName("CODIGO_FORNECEDOR").Value() != c.FieldByName("CODIGO_FORNECEDOR").Value())
        RecusaLinha("Este título não pertence ao fornecedor do crédito !");
    // 3.
    db::TQuery& s = *Q_Titulo_Selecionado;
    s.Close();
    s.ParamByName("titulo").SetValue(q->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // Three parameter names carry one date, the credit's own, so open amount and index value refer
    // to the day of the credit.
    for (const char* p : {"data_base", "data_base2", "data_base3"}) s.ParamByName(p).SetValue(c.FieldByName("DATA").Value());
    s.Open();
    // 4.
    db::TQuery& p = *Q_Parametros;
    p.Close();
    p.ParamByName("codigo_empresa").SetValue(c.FieldByName("CODIGO_EMPRESA").Value());
    p.Open();
    if (p.IsEmpty()) {
        ui::MessageDlg("Parâmetros Financeiros inexistente nesta empresa!", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // 5. - 7. the charges by the company's switches (one rule with the payment lines)
    database::EncargosLinha e;
    e.bruto = Num(s.FieldByName("VALOR_ABERTO"));
    e.juros = Num(s.FieldByName("VALOR_JUROS"));
    e.multa = Num(s.FieldByName("MULTA"));
    e.mora = Num(s.FieldByName("VALOR_MORA"));
    e.abatimento = Num(s.FieldByName("ABATIMENTO"));
    e.descontoDiario = Num(s.FieldByName("DESCONTO_DIARIO"));
    e.desconto = Num(s.FieldByName("DESCONTO"));
    // 'P' makes DESCONTO a percentage; other values leave it an amount.
    e.descontoPercentual = s.FieldByName("TIPO_DESCONTO").AsString() == "P";
    e.diasAtraso = s.FieldByName("DIAS_ATRASO").AsInteger();
    if (!s.FieldByName("DATA_DESCONTO").IsNull()) e.dataDesconto = s.FieldByName("DATA_DESCONTO").AsDateTime();
    if (!s.FieldByName("DATA_VENCIMENTO_ORIGINAL").IsNull())
        e.vencimentoOriginal = s.FieldByName("DATA_VENCIMENTO_ORIGINAL").AsDateTime();
    // A switch counts as on just with the value 1. Index 0 stands for the line's first addition or
    // discount column and index 1 for the second, so PAG_ACRESCIMO1_MULTA = 1 with
    // PAG_ACRESCIMO2_MORA = 1 asks for the fine in ACRESCIMO1 and the daily arrears in ACRESCIMO2.
    const auto chave = [&](const char* n) { return pagamento::Inteiro(p.FieldByName(n).Value()) == 1; };
    database::DestinoEncargos d;
    d.multa[0] = chave("PAG_ACRESCIMO1_MULTA"), d.multa[1] = chave("PAG_ACRESCIMO2_MULTA");
    d.mora[0] = chave("PAG_ACRESCIMO1_MORA"), d.mora[1] = chave("PAG_ACRESCIMO2_MORA");
    d.outros[0] = chave("PAG_ACRESCIMO1_OUTROS"), d.outros[1] = chave("PAG_ACRESCIMO2_OUTROS");
    d.descontoAte[0] = chave("PAG_DESCONTO1_DESCONTO_ATE"), d.descontoAte[1] = chave("PAG_DESCONTO2_DESCONTO_ATE");
    d.abatimento[0] = chave("PAG_DESCONTO1_ABATIMENTO"), d.abatimento[1] = chave("PAG_DESCONTO2_ABATIMENTO");
    d.descontoDiario[0] = chave("PAG_DESCONTO1_DESCONTO_DIARIO"), d.descontoDiario[1] = chave("PAG_DESCONTO2_DESCONTO_DIARIO");
    const database::AcrescimosDescontos a = database::DistribuiEncargos(e, d, DataHoraServidor());
    // 8. - 9.
    l.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(s.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    l.FieldByName("VALOR_BRUTO").SetAsFloat(e.bruto);
    l.FieldByName("ACRESCIMO1").SetAsFloat(a.acrescimo[0]);
    l.FieldByName("ACRESCIMO2").SetAsFloat(a.acrescimo[1]);
    l.FieldByName("DESCONTO1").SetAsFloat(a.desconto[0]);
    l.FieldByName("DESCONTO2").SetAsFloat(a.desconto[1]);
    // An open amount of 100 with additions of 2 and 1.50 and a discount of 5 gives a net of 98.50;
    // this net is what counts against the credit.
    l.FieldByName("VALOR_LIQUIDO").SetAsFloat(e.bruto + a.acrescimo[0] + a.acrescimo[1] - a.desconto[0] - a.desconto[1]);
    l.FieldByName("CODIGO_TIPO_BAIXA").SetValue(c.FieldByName("CODIGO_TIPO_BAIXA").Value());
    l.FieldByName("DATA_PAGAMENTO").SetValue(c.FieldByName("DATA").Value());
    for (const char* campo : {"CODIGO_ESPECIE", "NUMERO_TITULO", "DATA_VENCIMENTO", "VALOR_ABERTO", "VALOR", "DATA_DIA",
                              "VALOR_ABERTO_DIA", "DATA_BASE"})
        l.FieldByName(campo).SetValue(s.FieldByName(campo).Value());
    // The key is drawn now and not by the INSERT, because b_baixarClick needs it afterwards for
    // the link. A line given up leaves a gap in the sequence.
    l.FieldByName("ID_PAGAMENTO_FATURA").SetAsFloat(ProximoSequencial("korva_fin.sq_pagamento_fatura"));
    const std::tuple<const char*, const char*, const char*> contas[] = {{"CONTA_CA1", "ACRESCIMO1", "PAG_ACRESCIMO1"},
                                                                        {"CONTA_CA2", "ACRESCIMO2", "PAG_ACRESCIMO2"},
                                                                        {"CONTA_CD1", "DESCONTO1", "PAG_DESCONTO1"},
                                                                        {"CONTA_CD2", "DESCONTO2", "PAG_DESCONTO2"}};
    for (auto [conta, valor, padrao] : contas) {
        // The company's default account is proposed only for an amount other than zero; elsewhere
        // the number is cleared, and Q_TituloBeforePost then clears the code as well.
        if (Num(l.FieldByName(valor)) != 0) l.FieldByName(conta).SetValue(p.FieldByName(padrao).Value());
        else l.FieldByName(conta).Clear();
    }
}

// Lines show account numbers but store codes, so the four pairs are translated here, before the
// row is written. This also covers accounts changed on a saved line, since those changes are
// posted through the same query.
void TF_IdentificacaoCreditoPagarDetalhe::Q_TituloBeforePost() {
    db::TQuery& l = *Q_Titulo;
    const std::tuple<const char*, const char*, const char*> contas[] = {
        {"CONTA_CA1", "CONTA_ACRESCIMO1", "A conta acréscimo 1 não é do último nível !"},
        {"CONTA_CA2", "CONTA_ACRESCIMO2", "A conta acréscimo 2 não é do último nível !"},
        {"CONTA_CD1", "CONTA_DESCONTO1", "A conta desconto 1 não é do último nível !"},
        {"CONTA_CD2", "CONTA_DESCONTO2", "A conta desconto 2 não é do último nível !"}};
    for (auto [numero, codigo, mensagem] : contas) {
        db::TField& n = l.FieldByName(numero);
        // Null, blank and 0 mean no account, and the stored code must be emptied too or an earlier
        // one would survive.
        if (n.IsNull() || rtl::Trim(n.AsString()).empty() || Num(n) == 0) {
            l.FieldByName(codigo).Clear();
            continue;
        }
        db::TQuery& v = *Q_ValidaConta;
        v.Close();
        v.ParamByName("conta").SetAsFloat(Num(n));
        v.ParamByName("empresa").SetValue(Credito().FieldByName("CODIGO_EMPRESA").Value());
        v.ParamByName("empresa2").SetValue(Credito().FieldByName("CODIGO_EMPRESA").Value());
        v.Open();
        if (!v.IsEmpty() && pagamento::Inteiro(v.FieldByName("FILHOS").Value()) != 0)
            pagamento::Aviso(mensagem, ui::TMsgDlgType::mtError);
        if (v.IsEmpty()) l.FieldByName(codigo).Clear();
        else l.FieldByName(codigo).SetValue(v.FieldByName("CODIGO_CONTA_CONTABIL").Value());
    }
    // The query computes these sums just for lines it reads, so a new line gets them here for the
    // grid.
    l.FieldByName("ACRESCIMOS").SetAsFloat(Num(l.FieldByName("ACRESCIMO1")) + Num(l.FieldByName("ACRESCIMO2")));
    l.FieldByName("DESCONTOS").SetAsFloat(Num(l.FieldByName("DESCONTO1")) + Num(l.FieldByName("DESCONTO2")));
}

// The link rows name the settlement by its key, so they go before it; left behind, they would
// point to a settlement that no longer exists.
void TF_IdentificacaoCreditoPagarDetalhe::Q_TituloBeforeDelete() {
    auto q = pagamento::Consulta("Q_ExcluiLink",
                                 "DELETE /*PRG # 7155*/ FROM korva_fin.credito_pagar_identificado "
                                 "WHERE id_pagamento_fatura = :fatura");
    q->ParamByName("fatura").SetValue(Q_Titulo->FieldByName("ID_PAGAMENTO_FATURA").Value());
    q->ExecSQL();
}

// Settles the typed title with its proposed charges and no dialog shown. Tag 1 is also what
// b_modificaClick sets, while b_baixardetalheClick sets 0 and writes no link itself.
void TF_IdentificacaoCreditoPagarDetalhe::b_baixarClick() {
    Titulo->SetTag(1);
    // A refused title aborts here, in Q_TituloAfterInsert, with nothing saved.
    Q_Titulo->Append();
    Titulo->MainTable = Q_Titulo.get();
    Titulo->Atualiza_Valor();
    Titulo->Grava();
    // the link of a line added without the dialog, once its save went through
    auto q = pagamento::Consulta(
        "Q_InsereLink",
        "INSERT INTO /*PRG # 7155*/ korva_fin.credito_pagar_identificado (id_credito_pagar_identificado, "
        "id_credito_pagar, id_pagamento_fatura) VALUES (korva_fin.sq_credito_pagar_identificado.NEXTVAL, :credito, "
        ":fatura)");
    q->ParamByName("credito").SetValue(Credito().FieldByName("ID_CREDITO_PAGAR").Value());
    // Q_Titulo must still stand on the new line after Grava, as its key is read from there.
    q->ParamByName("fatura").SetValue(Q_Titulo->FieldByName("ID_PAGAMENTO_FATURA").Value());
    q->ExecSQL();
    // Comes after the link insert: the total joins through the link table and would miss the new
    // settlement before that.
    AtualizaTotal();
    AtualizaDataIdentificacao();
    edPesquisa->SetText("");
    if (edPesquisa->CanFocus()) edPesquisa->SetFocus();
}

void TF_IdentificacaoCreditoPagarDetalhe::b_baixardetalheClick() {
    // The dialog is one instance, and b_modificaClick leaves these fields disabled and grey, so a
    // new settlement has to open them again.
    for (ui::TDBEdit* e : {Titulo->DBEdit1, Titulo->DBEdit7, Titulo->DBEdit8, Titulo->DBEdit9, Titulo->DBEdit10}) {
        e->SetEnabled(true);
        e->SetColor(ui::clWindow);
    }
    Titulo->SetTag(0);
    Titulo->NovoRegistro(*Q_Titulo);
    AtualizaTotal();
    AtualizaDataIdentificacao();
    edPesquisa->SetText("");
}

void TF_IdentificacaoCreditoPagarDetalhe::b_modificaClick() {
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
    // The update statement writes just the accounts of a saved settlement, so these edits are
    // closed.
    for (ui::TDBEdit* e : {Titulo->DBEdit1, Titulo->DBEdit7, Titulo->DBEdit8, Titulo->DBEdit9, Titulo->DBEdit10}) {
        e->SetEnabled(false);
        e->SetColor(ui::clBtnFace);
    }
    Titulo->SetTag(1);
    Titulo->AlteraRegistro(*Q_Titulo);
    AtualizaTotal();
    AtualizaDataIdentificacao();
}

void TF_IdentificacaoCreditoPagarDetalhe::b_excluiClick() {
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
    Titulo->ExcluiRegistro(*Q_Titulo);
    AtualizaTotal();
    // A credit that was fully identified can fall short after the deletion and goes back to
    // pending here.
    AtualizaDataIdentificacao();
}

// Gives the total as last read, so AtualizaTotal or AbreTitulos must have opened Q_Total.
double TF_IdentificacaoCreditoPagarDetalhe::ValorTotal() { return Num(Q_Total->FieldByName("VALOR_TOTAL")); }

void TF_IdentificacaoCreditoPagarDetalhe::AtualizaTotal() {
    db::TQuery& c = Credito();
    Q_Total->Close();
    Q_Total->ParamByName("id_credito_pagar").SetValue(c.FieldByName("ID_CREDITO_PAGAR").Value());
    Q_Total->Open();
    lbTotal->SetCaption(rtl::FormatFloat(",0.00", ValorTotal()));
    // shown only: the cached change is dropped (the list's update object
    // writes nothing anyway) and the new value stays in the row
    forms::PoeEmEdicao(c);
    // With VALOR 100 and settlements of 60 and 25 the row shows 15; more settled than the credit
    // gives a negative value.
    c.FieldByName("VALOR_PENDENTE").SetAsFloat(Num(c.FieldByName("VALOR")) - ValorTotal());
    c.Post();
    c.CommitUpdates();
}

void TF_IdentificacaoCreditoPagarDetalhe::AtualizaDataIdentificacao() {
    db::TQuery& c = Credito();
    // Comparing the two-decimal texts ignores the tiny remainders of binary fractions: 0.1 + 0.2
    // and 0.3 both read 0.30. Less or more than the credit clears date and user, and a full match
    // writes today's date again even if one was there.
    const bool igual = rtl::FormatFloat(",0.00", ValorTotal()) == rtl::FormatFloat(",0.00", Num(c.FieldByName("VALOR")));
    auto q = pagamento::Consulta(
        "Q_DataIdentificacao",
        igual ? "UPDATE /*PRG # 7155*/ KORVA_FIN.CREDITO_PAGAR SET DATA_IDENTIFICACAO = TRUNC(SYSDATE), "
                "USUARIO_IDENTIFICACAO = USER WHERE ID_CREDITO_PAGAR = :id"
              : "UPDATE /*PRG # 7155*/ KORVA_FIN.CREDITO_PAGAR SET DATA_IDENTIFICACAO = NULL, "
                "USUARIO_IDENTIFICACAO = NULL WHERE ID_CREDITO_PAGAR = :id");
    q->ParamByName("id").SetValue(c.FieldByName("ID_CREDITO_PAGAR").Value());
    q->ExecSQL();
}

// Refuses to close while the settlements exceed the credit; a smaller total is allowed and leaves
// the credit pending. The total is read again first, and Action is set after the base call so that
// the base cannot replace it.
void TF_IdentificacaoCreditoPagarDetalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    TF_DetailGrid2::FormClose(Sender, Action);
    AtualizaTotal();
    // Both sides are rounded to cents through text, so 100.004 against 100 does not block. The
    // format has no thousands separator, which StrToFloat would not accept.
    if (rtl::StrToFloat(rtl::FormatFloat("0.00", ValorTotal())) >
        rtl::StrToFloat(rtl::FormatFloat("0.00", Num(Credito().FieldByName("VALOR"))))) {
        ui::MessageDlg("ATENÇÃO: O Total líquido dos títulos, ultrapassa o valor do crédito !", ui::TMsgDlgType::mtError,
                       ui::mbOK);
        Action = ui::TCloseAction::caNone;
    }
}
