/*
 * Lists supplier credits by period, supplier and situation, passes the current one to the detail
 * form and prints the list with totals per currency. The constructor builds the controls and binds
 * Q_Credito to the grid; FormShow starts on today, and b_executaClick rebuilds the SQL from the
 * boxes and the filter and opens it. Q_Credito is the shared state: the detail form reads and
 * updates its current row, and AbreResumo wraps its text and bound values into Q_Resumo.
 * AbreResumo has to run before the report is shown, since the summary section reads Q_Resumo.
 */
#include "payments/credits/U_IdentificacaoCreditoPagar.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/RelatorioLista.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/credits/U_IdentificacaoCreditoPagarDetalhe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

// Set by the constructor and cleared by the destructor if it still points to that form. The detail
// form finds the current credit through it, so it must be set while the detail form is in use.
TF_IdentificacaoCreditoPagar* F_IdentificacaoCreditoPagar = nullptr;

// credito goes into the SQL text as it stands, so it has to be a column or parameter name, not a
// typed value. NVL matters because SUM over no rows is null and would turn VALOR_PENDENTE null
// too: a credit of 100 with no settlement gives 100 - 0, and with settlements of 30 and 45 it has
// 25 pending.
std::string TotalIdentificadoCredito(const std::string& credito) {
    return "NVL((SELECT SUM(P.VALOR_LIQUIDO) FROM KORVA_FIN.CREDITO_PAGAR_IDENTIFICADO CI\n"
           "              JOIN KORVA_FIN.PAGAMENTO_FATURA P ON P.ID_PAGAMENTO_FATURA = CI.ID_PAGAMENTO_FATURA\n"
           "             WHERE CI.ID_CREDITO_PAGAR = " +
           credito + "), 0)";
}

namespace {

// The PENDENTE and IDENTIFICADO tags mark conditions that AlternaBlocosSQL switches; the two
// exclude each other, so with both in force no credit would be found. A zero in :codigo_fornecedor
// or :chave lifts that condition. The outer joins keep credits without a return note, whose
// document and currency are then null. The order starts with supplier name and currency because
// the report groups on them in that sequence.
const std::string kCredito =
    "SELECT /*PRG # 7155*/ C.*, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, TB.DESCRICAO DESCRICAO_TIPO_BAIXA,\n"
    "       NS.NUMERO_NOTA_SAIDA DOCUMENTO, NS.CODIGO_INDICE, I.CIFRA CIFRA_INDICE, NS.CODIGO_EMPRESA,\n"
    "       C.VALOR - " + TotalIdentificadoCredito("C.ID_CREDITO_PAGAR") + " VALOR_PENDENTE,\n"
    "       CASE WHEN C.DATA_IDENTIFICACAO IS NULL THEN 'Pendente' ELSE 'Identificado' END SITUACAO,\n"
    "       CASE WHEN C.DATA_IDENTIFICACAO IS NULL THEN NULL\n"
    "            ELSE TO_CHAR(C.DATA_IDENTIFICACAO, 'DD/MM/YYYY') || ' - ' || C.USUARIO_IDENTIFICACAO END\n"
    "           DATA_USUARIO_IDENTIFICACAO\n"
    "  FROM KORVA_FIN.CREDITO_PAGAR C\n"
    "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = C.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = C.CODIGO_TIPO_BAIXA\n"
    "  LEFT JOIN KORVA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = C.ID_NOTA_DEVOLUCAO\n"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA\n"
    "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = NS.CODIGO_INDICE\n"
    " WHERE TRUNC(C.DATA) BETWEEN TRUNC(:data_inicial) AND TRUNC(:data_final)\n"
    "   AND (:codigo_fornecedor = 0 OR C.CODIGO_FORNECEDOR = :codigo_fornecedor)\n"
    "   /*PENDENTE(I)*/ AND (C.data_identificacao IS NULL) /*PENDENTE(F)*/\n"
    "   /*IDENTIFICADO(I)*/ AND (C.data_identificacao IS NOT NULL) /*IDENTIFICADO(F)*/\n"
    "   AND (:chave = 0 OR C.ID_CREDITO_PAGAR = :chave)\n"
    " ORDER BY F.RAZAO_SOCIAL, NS.CODIGO_INDICE, C.DATA, NS.NUMERO_NOTA_SAIDA";

}  // namespace

TF_IdentificacaoCreditoPagar::TF_IdentificacaoCreditoPagar() {
    SetCaption("Identificação Crédito Fornecedor");
    F_IdentificacaoCreditoPagar = this;
    B_Altera->SetCaption("&Detalhes");
    B_Altera->SetHint("Exibe detalhes do registro corrente");
    B_Novo->SetVisible(false);
    B_Exclui->SetVisible(false);
    EdFornecedor = &ui::CreateControl<ui::TEdit>(*this, "EdFornecedor", this);
    EdFornecedor->SetTabStop(true);
    EdFornecedor->SetText("0");
    EdFornecedor->OnExit = [this](ui::TObject*) { EdFornecedorExit(); };
    b_fornecedor = &ui::CreateControl<ui::TSpeedButton>(*this, "b_fornecedor", this);
    b_fornecedor->OnClick = [this](ui::TObject*) { b_fornecedorClick(); };
    EdFornecedor->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_fornecedor->Click();
    };
    lbRazaoFornecedor = &ui::CreateControl<ui::TLabel>(*this, "lbRazaoFornecedor", this);
    lbRazaoFornecedor->SetCaption("< Todos >");
    RaruzoDateTimeEdit1 = &ui::CreateControl<ui::TDateEdit>(*this, "RaruzoDateTimeEdit1", this);
    RaruzoDateTimeEdit2 = &ui::CreateControl<ui::TDateEdit>(*this, "RaruzoDateTimeEdit2", this);
    CheckBox1 = &ui::CreateControl<ui::TCheckBox>(*this, "CheckBox1", this);
    CheckBox1->SetCaption("Pendentes");
    CheckBox1->SetChecked(true);
    CheckBox1->OnClick = [this](ui::TObject*) { ClickCheck(CheckBox1); };
    CheckBox2 = &ui::CreateControl<ui::TCheckBox>(*this, "CheckBox2", this);
    CheckBox2->SetCaption("Identificados");
    CheckBox2->OnClick = [this](ui::TObject*) { ClickCheck(CheckBox2); };
    b_executa = &ui::CreateControl<ui::TSpeedButton>(*this, "b_executa", this);
    b_executa->SetHint("Executa a consulta");
    b_executa->OnClick = [this](ui::TObject*) { b_executaClick(); };
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"DATA", "Data"},           {"CODIGO_FORNECEDOR", "Fornecedor"}, {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social"},
        {"DOCUMENTO", "Documento"}, {"CIFRA_INDICE", "Moeda"},          {"VALOR", "Valor"},
        {"DATA_IDENTIFICACAO", "Data Identificação"}};
    for (auto [c, t] : colunas) DBGrid1->AddColumn(c, t);
    Grid = DBGrid1;

    Q_Credito = pagamento::Consulta("Q_Credito", kCredito);
    // With cached updates the detail form can post a new VALOR_PENDENTE into the current row and
    // commit it without touching CREDITO_PAGAR.
    Q_Credito->SetCachedUpdates(true);
    // edits of a credit row only change what is shown
    Upd_Credito = std::make_unique<db::TUpdateSQL>("Upd_Credito");
    Upd_Credito->ModifySQL().SetText("UPDATE DUAL SET DUMMY = DUMMY");
    Q_Credito->SetUpdateObject(Upd_Credito.get());
    Q_Credito->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_PENDENTE"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    };
    DS_Credito = std::make_unique<db::TDataSource>(Q_Credito.get());
    DBGrid1->SetDataSource(DS_Credito.get());
    MainTable = Q_Credito.get();
    SetMaintableFiltro(*Q_Credito);
    Q_Resumo = pagamento::Consulta("Q_Resumo", "SELECT 1 FROM DUAL");
    Detalhe = &ui::Create<TF_IdentificacaoCreditoPagarDetalhe>(*this, "F_IdentificacaoCreditoPagarDetalhe");
    F_IdentificacaoCreditoPagarDetalhe = Detalhe;
}

TF_IdentificacaoCreditoPagar::~TF_IdentificacaoCreditoPagar() {
    // DS_Credito and Q_Credito are members, destroyed right after this body, so the grid lets go
    // of them first.
    DBGrid1->SetDataSource(nullptr);
    if (F_IdentificacaoCreditoPagar == this) F_IdentificacaoCreditoPagar = nullptr;
}

void TF_IdentificacaoCreditoPagar::FormShow(ui::TObject* Sender) {
    // Both situation conditions are switched off and the four parameters get values before the
    // base FormShow runs. The day comes from DataHoraServidor, cut to midnight, and fills both
    // ends of the period.
    AlternaBlocosSQL(*Q_Credito, {"PENDENTE", "IDENTIFICADO"}, false);
    const rtl::TDateTime hoje = rtl::DateOf(DataHoraServidor());
    db::TQuery& q = *Q_Credito;
    q.ParamByName("codigo_fornecedor").SetAsFloat(0);
    q.ParamByName("data_inicial").SetAsDateTime(hoje);
    q.ParamByName("data_final").SetAsDateTime(hoje);
    q.ParamByName("chave").SetAsFloat(0);
    TF_EntryGrid2::FormShow(Sender);
    RaruzoDateTimeEdit1->SetDate(hoje);
    RaruzoDateTimeEdit2->SetDate(hoje);
}

// The text is rebuilt from GetSQLPrincipal on each run, because AlternaBlocosSQL changed the text
// of the previous one. A filter goes around the query, not into it, so that it can name output
// columns such as VALOR_PENDENTE or SITUACAO, which a WHERE inside the same SELECT could not.
void TF_IdentificacaoCreditoPagar::b_executaClick() {
    db::TQuery& q = *Q_Credito;
    q.Close();
    const std::string criterio = GetCriterioFiltro();
    q.SQL().SetText(criterio.empty() ? GetSQLPrincipal()
                                     : "select * from ( " + GetSQLPrincipal() + ") " + " WHERE (" + criterio + ")");
    if (q.SQL().Text().empty()) q.SQL().SetText(kCredito);
    // One ticked box puts its condition in force; with both ticked neither applies, and pending
    // and identified credits come together.
    AlternaBlocosSQL(q, {"PENDENTE"}, CheckBox1->Checked() && !CheckBox2->Checked());
    AlternaBlocosSQL(q, {"IDENTIFICADO"}, CheckBox2->Checked() && !CheckBox1->Checked());
    q.ParamByName("codigo_fornecedor").SetAsFloat(rtl::StrToFloatDef(rtl::Trim(EdFornecedor->Text()), 0));
    q.ParamByName("data_inicial").SetAsDateTime(RaruzoDateTimeEdit1->Date());
    q.ParamByName("data_final").SetAsDateTime(RaruzoDateTimeEdit2->Date());
    q.ParamByName("chave").SetAsFloat(0);
    q.Open();
}

// Keeps at least one box ticked: when Pendentes alone is ticked and gets unticked, Identificados
// is ticked in its place, and the other way round. The search runs after that, so it sees the
// corrected pair.
void TF_IdentificacaoCreditoPagar::ClickCheck(ui::TCheckBox* Clicado) {
    if (!CheckBox1->Checked() && !CheckBox2->Checked())
        (Clicado == CheckBox1 ? CheckBox2 : CheckBox1)->SetChecked(true);
    b_executaClick();
}

void TF_IdentificacaoCreditoPagar::EdFornecedorExit() {
    const double codigo = rtl::StrToFloatDef(rtl::Trim(EdFornecedor->Text()), 0);
    if (codigo == 0) {
        lbRazaoFornecedor->SetCaption("< Todos >");
        return;
    }
    // A code without a supplier blanks the name but stays in the box, and the next search uses it.
    const rtl::Variant nome =
        BuscaValorCampo("korva_mat.fornecedor", "razao_social", "codigo_fornecedor", "", rtl::Variant(codigo));
    lbRazaoFornecedor->SetCaption(nome.IsNull() ? "" : nome.AsString());
}

void TF_IdentificacaoCreditoPagar::b_fornecedorClick() {
    const rtl::Variant v = F_PesquisaGlobal2->Open(
        "SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_FORNECEDOR \"Código\", CGC \"CGC\",\n"
        "       NOME_FANTASIA \"Fantasia\" FROM KORVA_MAT.FORNECEDOR",
        2, 1, 1, pgWordSearch);
    if (v.IsNull()) return;
    // The search returns the code from its second column; format "0" writes it without decimals or
    // separators so that StrToFloatDef can read it back. EdFornecedorExit is called by hand
    // because setting the text does not leave the box.
    EdFornecedor->SetText(rtl::FormatFloat("0", rtl::StrToFloatDef(v.AsString(), 0)));
    EdFornecedorExit();
}

void TF_IdentificacaoCreditoPagar::B_AlteraClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (!Q_Credito->Active() || Q_Credito->IsEmpty()) return;
    Detalhe->AlteraRegistro(*Q_Credito);
    AtualizaValueFields("ID_CREDITO_PAGAR");
}

ui::TColor TF_IdentificacaoCreditoPagar::CorLinha(bool selecionada) const {
    if (selecionada) return ui::clWhite;
    return Q_Credito->FieldByName("DATA_IDENTIFICACAO").IsNull() ? ui::clRed : ui::clBlue;
}

// Sums over the text the list last ran, so period, supplier and situation are those of the credits
// on screen. Credits of 100 and 50 in one currency, with 25 and 50 pending, give one row of 150
// and 75; credits without a currency form a row of their own.
void TF_IdentificacaoCreditoPagar::AbreResumo() {
    db::TQuery& r = *Q_Resumo;
    r.Close();
    const std::string criterio = GetCriterioFiltro();
    r.SQL().SetText("select v.cifra_indice, sum(v.valor) valor, sum(v.valor_pendente) valor_pendente FROM (" +
                    Q_Credito->SQL().Text() + " ) v " + (criterio.empty() ? "" : " WHERE (" + criterio + ")") +
                    " GROUP BY v.cifra_indice");
    // the list's bound values, by name: each occurrence takes its value
    for (int i = 0; i < r.Params().Count(); ++i) {
        db::TParam& p = r.Params()[i];
        p.SetValue(Q_Credito->ParamByName(p.Name()).Value());
    }
    r.Open();
}

// Builds the pipelines and the report anew on each call and keeps them in members, so the returned
// reference holds until the next call or the end of the form.
print::TReport& TF_IdentificacaoCreditoPagar::Relatorio() {
    using relatorio_lista::Campo;
    using relatorio_lista::Rotulo;
    using relatorio_lista::Soma;
    const char* const formato = "#,0.00;-#,0.00";
    ppDBPipeline1 = std::make_unique<print::TDBPipeline>(*Q_Credito);
    ppDBPipeline2 = std::make_unique<print::TDBPipeline>(*Q_Resumo);
    ppReport1 = std::make_unique<print::TReport>();
    print::TReport& r = *ppReport1;
    r.ReportTitle = "Identificação Crédito Fornecedor";
    r.DataPipeline = ppDBPipeline1.get();
    r.PageHeader.Height = 24;
    print::TImage& logo = r.PageHeader.Add<print::TImage>("ppImage1");
    logo.Width = 30;
    logo.Height = 15;
    Rotulo(r.PageHeader, "Titulo", r.ReportTitle, 40, 0, 120, true, 12);
    print::TLabel& periodo = Rotulo(r.PageHeader, "pplbPeriodo", "", 40, 8, 150);
    print::TLabel& situacao = Rotulo(r.PageHeader, "pplbSituacao", "", 40, 12, 150);
    // The captions are filled when printing starts, not here. Capturing logo, periodo and situacao
    // by reference works because these objects belong to the report that holds the handler.
    r.BeforePrint = [this, &logo, &periodo, &situacao](print::TReport&) {
        relatorio_lista::CarregaLogo(&logo);
        periodo.Caption = "Período: " + RaruzoDateTimeEdit1->Text() + " a " + RaruzoDateTimeEdit2->Text();
        const bool pendentes = CheckBox1->Checked(), identificados = CheckBox2->Checked();
        situacao.Caption = pendentes && !identificados   ? "Situação: Pendente"
                           : identificados && !pendentes ? "Situação: Identificado"
                                                         : "Situação: Pendente, Identificado";
    };
    // These four arrays go by one index, so a column has to be changed in all of them at once.
    // Entries 3 and 4 are the money columns, which also get the number format and a sum per
    // currency.
    const char* titulos[] = {"Data", "Documento", "Identificação", "Valor", "Pendente", "Situação"};
    const char* campos[] = {"DATA", "DOCUMENTO", "DATA_USUARIO_IDENTIFICACAO", "VALOR", "VALOR_PENDENTE", "SITUACAO"};
    const double x[] = {4, 24, 54, 120, 145, 172};
    const double w[] = {18, 28, 64, 22, 22, 25};
    print::TGroup& fornecedor = r.AddGroup("RAZAO_SOCIAL_FORNECEDOR");
    fornecedor.Header.Height = 10;
    Rotulo(fornecedor.Header, "LFornecedor", "Fornecedor:", 0, 0.5, 18, true);
    Campo(fornecedor.Header, "CODIGO_FORNECEDOR", "CODIGO_FORNECEDOR", 19, 14, "0", false);
    Campo(fornecedor.Header, "RAZAO_SOCIAL_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", 34, 120, "", false);
    // Nested in the supplier group, so the sums restart per supplier and currency; amounts of
    // different currencies are not added together.
    print::TGroup& moeda = r.AddGroup("CODIGO_INDICE");
    moeda.Footer.Height = 6;
    Campo(moeda.Footer, "CIFRA_INDICE", "CIFRA_INDICE", 100, 18, "", true);
    r.Detail.Height = 5;
    for (int i = 0; i < 6; ++i) {
        Rotulo(fornecedor.Header, std::string("C") + std::to_string(i), titulos[i], x[i], 5.5, w[i], true);
        const bool valor = i == 3 || i == 4;
        Campo(r.Detail, campos[i], campos[i], x[i], w[i], i == 0 ? "dd/mm/yyyy" : (valor ? formato : ""), valor);
        if (valor) Soma(moeda.Footer, std::string("S") + campos[i], campos[i], x[i], w[i]).DisplayFormat = formato;
    }
    // the summary: one line per currency of the list
    r.Summary.Height = 12;
    Rotulo(r.Summary, "Total", "Total", 100, 1, 18, true);
    print::TSubReport& resumo = r.Summary.Add<print::TSubReport>("SubResumo");
    resumo.Top = 6;
    print::TReport& s = resumo.Report();
    // The subreport reads Q_Resumo through its own pipeline and reuses x and w of entries 3 and 4,
    // which puts its totals under the columns they sum.
    s.DataPipeline = ppDBPipeline2.get();
    s.Detail.Height = 5;
    Campo(s.Detail, "CIFRA_INDICE", "CIFRA_INDICE", 100, 18, "", true);
    Campo(s.Detail, "VALOR", "VALOR", x[3], w[3], formato, true);
    Campo(s.Detail, "VALOR_PENDENTE", "VALOR_PENDENTE", x[4], w[4], formato, true);
    r.PageFooter.Height = 6;
    Rotulo(r.PageFooter, "Rodape", "Identificação Crédito Fornecedor", 0, 1, 70);
    Rotulo(r.PageFooter, "LEmissao", "Emissão:", 80, 1, 15);
    relatorio_lista::Variavel(r.PageFooter, "Emissao", print::TSystemVariableType::DateTime, 95, 1, 35,
                              "dd/mm/yyyy hh:nn");
    Rotulo(r.PageFooter, "LPagina", "Pag.:", 175, 1, 10);
    relatorio_lista::Variavel(r.PageFooter, "Pagina", print::TSystemVariableType::PageNumber, 185, 1, 12);
    return r;
}

void TF_IdentificacaoCreditoPagar::B_PrintClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_PrintClick(Sender);
    AbreResumo();
    print::TReport& r = Relatorio();
    r.DeviceType = "Screen";
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(r);
}
