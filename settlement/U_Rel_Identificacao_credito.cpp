/*
 * Lays out and prints the credits currently in the list form's query, either one line per credit
 * or each credit followed by its title, cheque and refund lines. The form reads the radio buttons
 * and asks TRelatoriosIdentificacaoCredito for a new report, then sends it to the preview or the
 * printer. The main pipeline walks the list's query; in the analytic layout, the detail band
 * reopens three line queries for each credit before it prints. Page headings are read from the
 * list form's controls, so that form has to stay alive while a report is in use.
 */
#include "settlement/U_Rel_Identificacao_credito.h"

#include "common/forms/RelatorioLista.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/SysUtils.h"
#include "settlement/Controles.h"
#include "settlement/U_Identificacao_Credito.h"

namespace {

using relatorio_lista::Campo;
using relatorio_lista::Rotulo;
using relatorio_lista::Soma;

// The two formats differ only for negatives: minus 12,50 prints as (12,50) with kValor, used on
// credit rows and report totals, and as -12,50 with kLinha, used in the sub-reports.
const char* const kValor = "#,0.00;(#,0.00)";
const char* const kLinha = "#,0.00;-#,0.00";

// The credit's columns: origin, account, date, history, document, value,
// identification date, state, pending.
void LinhaCredito(print::TBand& b) {
    // Each call gives the left position and then the width. The positions are repeated in
    // TitulosCredito, and VALOR and VL_PENDENTE again in the report's totals, so a column that
    // moves must move in all of them.
    Campo(b, "DESCRICAO_ORIGEM", "DESCRICAO_ORIGEM", 0, 20, "", false);
    Campo(b, "NUMERO_CONTA", "NUMERO_CONTA", 21, 18, "", false);
    Campo(b, "DATA", "DATA", 40, 16, "dd/mm/yyyy", false);
    Campo(b, "DESCRICAO_HISTORICO", "DESCRICAO_HISTORICO", 57, 40, "", false);
    Campo(b, "DOCUMENTO", "DOCUMENTO", 98, 20, "", false);
    Campo(b, "VALOR", "VALOR", 119, 20, kValor, true);
    Campo(b, "DATA_IDENTIFICACAO", "DATA_IDENTIFICACAO", 141, 16, "dd/mm/yyyy", false);
    Campo(b, "SITUACAO", "SITUACAO", 158, 18, "", false);
    Campo(b, "VL_PENDENTE", "VL_PENDENTE", 177, 20, kValor, true);
}

void TitulosCredito(print::TBand& b) {
    const char* t[] = {"Origem", "Conta", "Data", "Histórico", "Documento", "Valor", "Data Identificação", "Situação",
                       "Pendente"};
    // These are the left positions used by LinhaCredito, in the same order; the captions and
    // positions are paired by index.
    const double x[] = {0, 21, 40, 57, 98, 119, 141, 158, 177};
    for (int i = 0; i < 9; ++i) Rotulo(b, std::string("L") + std::to_string(i), t[i], x[i], 0.5, 20, true);
}

// A lines sub-report: captions, the rows and the closing totals.
void SubLinhas(print::TSubReport& s, const char* titulo, bool titulos) {
    // One layout serves both titles and cheques: the flag changes only the key field, the number
    // field and the caption of the number column.
    print::TReport& r = s.Report();
    r.Title.Height = 9;
    Rotulo(r.Title, "Titulo", titulo, 4, 0, 40, true, 8);
    const char* c[] = {"Chave", titulos ? "Título" : "Cheque", "Esp.", "Cliente", "Usuário Criação", "Valor Bruto",
                       "Acrésc.", "Desc.", "Valor Líquido"};
    const double x[] = {4, 18, 40, 50, 95, 135, 152, 167, 182};
    for (int i = 0; i < 9; ++i) Rotulo(r.Title, std::string("C") + std::to_string(i), c[i], x[i], 4.5, 18, true);
    r.Detail.Height = 4.5;
    // Only the key and the number have different names in the two queries. The other seven fields
    // are read by the same alias from both, so renaming an alias in one query breaks this shared
    // layout for it.
    Campo(r.Detail, "CHAVE", titulos ? "SEQUENCIAL_TITULO_RECEBER" : "SEQUENCIAL_CHEQUE_PRE", 4, 13, "", false);
    Campo(r.Detail, "NUMERO", titulos ? "NUMERO_TITULO" : "NUMERO_CHEQUE", 18, 21, "", false);
    Campo(r.Detail, "CODIGO_ESPECIE", "CODIGO_ESPECIE", 40, 9, "", false);
    Campo(r.Detail, "RAZAO_SOCIAL_CLIENTE", "RAZAO_SOCIAL_CLIENTE", 50, 44, "", false);
    Campo(r.Detail, "USUARIO_CRIACAO", "USUARIO_CRIACAO", 95, 39, "", false);
    const char* v[] = {"VALOR_BRUTO", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"};
    // Repeats the last four caption positions above, so amounts, captions and totals line up.
    const double vx[] = {135, 152, 167, 182};
    r.Summary.Height = 5;
    Rotulo(r.Summary, "Total", "Total:", 118, 1, 15, true);
    for (int i = 0; i < 4; ++i) {
        Campo(r.Detail, v[i], v[i], vx[i], 15, kLinha, true);
        // The S prefix gives the total a name of its own beside the detail field, for example
        // SVALOR_BRUTO under VALOR_BRUTO.
        Soma(r.Summary, std::string("S") + v[i], v[i], vx[i], 15).DisplayFormat = kLinha;
    }
}

void SubDevolucoes(print::TSubReport& s) {
    print::TReport& r = s.Report();
    r.Title.Height = 9;
    Rotulo(r.Title, "Titulo", "Devoluções Créditos", 4, 0, 60, true, 8);
    // The four arrays run in parallel: caption, field, left position and width of a column share
    // one index.
    const char* c[] = {"Data", "Conta", "Espécie", "Documento", "Histórico", "Valor"};
    const char* f[] = {"DATA", "NUMERO_CONTA", "CODIGO_ESPECIE_MOVIMENTO", "DOCUMENTO", "DESCRICAO_HISTORICO", "VALOR"};
    const double x[] = {4, 22, 45, 60, 85, 182};
    const double w[] = {17, 22, 14, 24, 90, 15};
    r.Detail.Height = 4.5;
    for (int i = 0; i < 6; ++i) {
        Rotulo(r.Title, std::string("C") + std::to_string(i), c[i], x[i], 4.5, w[i], true);
        // Index 0 is the date and index 5 the amount, so reordering the arrays means changing
        // these tests too. The amount ends at 182 + 15 = 197, the same edge as the credit row's
        // last column, 177 + 20.
        Campo(r.Detail, f[i], f[i], x[i], w[i], i == 0 ? "dd/mm/yyyy" : (i == 5 ? kLinha : ""), i == 5);
    }
    r.Summary.Height = 5;
    Rotulo(r.Summary, "Total", "Total:", 165, 1, 15, true);
    Soma(r.Summary, "SVALOR", "VALOR", 182, 15).DisplayFormat = kLinha;
}

}  // namespace

// Keeps a reference to the caller's query, which must outlive this object. The queries are
// declared before the pipelines and the pipelines before the report, so destruction runs the other
// way and nothing is left pointing at a freed query.
TRelatoriosIdentificacaoCredito::TRelatoriosIdentificacaoCredito(db::TQuery& Creditos) : creditos_(Creditos) {
    // Receipts are found by the credit's bank movement, and the inner join keeps only those linked
    // to an identified credit. Null additions and discounts count as 0; otherwise one null would
    // blank the whole sum.
    Q_Rel_Titulo = settlement::Query(
        "Q_Rel_Titulo",
        "SELECT /*PRG # 6359*/ t.sequencial_titulo_receber, t.numero_titulo, e.codigo_especie, cl.razao_social "
        "razao_social_cliente,\n"
        "       (r.usuario||' - '||r.data_criacao) usuario_criacao, r.valor_bruto,\n"
        "       NVL(r.acrescimo1,0) + NVL(r.acrescimo2,0) acrescimos, NVL(r.desconto1,0) + NVL(r.desconto2,0) "
        "descontos,\n"
        "       r.valor_liquido\n"
        "  FROM KORVA_FIN.RECEBIMENTO_TITULO r\n"
        "  JOIN KORVA_FIN.CREDITO_IDENTIFICADO ci ON ci.id_recebimento_titulo = r.sequencial_recebimento\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.codigo_cliente = t.codigo_cliente\n"
        " WHERE r.sequencial_movimento_bancario = :sequencial_movimento_bancario\n"
        " ORDER BY r.sequencial_recebimento");
    // Aliases match Q_Rel_Titulo's, because SubLinhas prints both. Here the bank movement on the
    // cheque movement is enough to find the rows; no link table is joined.
    Q_Rel_Cheque = settlement::Query(
        "Q_Rel_Cheque",
        "SELECT /*PRG # 6359*/ p.sequencial_cheque_pre, p.numero_cheque, e.codigo_especie, cl.razao_social "
        "razao_social_cliente,\n"
        "       (m.usuario||' - '||m.data_criacao) usuario_criacao, m.valor_bruto,\n"
        "       NVL(m.acrescimo1,0) + NVL(m.acrescimo2,0) acrescimos, NVL(m.desconto1,0) + NVL(m.desconto2,0) "
        "descontos,\n"
        "       m.valor_liquido\n"
        "  FROM KORVA_FIN.MOVIMENTO_CHEQUE_PRE m\n"
        "  JOIN KORVA_FIN.CHEQUE_PRE p ON p.sequencial_cheque_pre = m.sequencial_cheque_pre\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = p.sequencial_especie_titulo\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.codigo_cliente = p.codigo_cliente\n"
        " WHERE m.sequencial_movimento_bancario = :sequencial_movimento_bancario\n"
        " ORDER BY m.sequencial_cheque_pre");
    // Looked up by credit id, not by bank movement: M is the movement recorded on the refund row,
    // so its date, account and value are the refund's own.
    Q_Rel_Devolucao = settlement::Query(
        "Q_Rel_Devolucao",
        "SELECT /*PRG # 6359*/ M.data_movimento data, CC.numero_conta, M.especie codigo_especie_movimento, "
        "M.documento,\n"
        "       H.descricao descricao_historico, E.descricao descricao_empenho, M.valor\n"
        "  FROM KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO C\n"
        "  JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.sequencial_movimento = C.sequencial_movimento_bancario\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.sequencial_conta_corrente = M.sequencial_conta_corrente\n"
        "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.codigo_historico_bancario = M.codigo_historico\n"
        "  LEFT JOIN KORVA_GER.EMPENHO E ON E.codigo_empenho = M.codigo_empenho\n"
        " WHERE C.id_credito_indefinido = :id_credito_indefinido\n"
        " ORDER BY M.DATA_MOVIMENTO, M.ESPECIE ");
    ppBDEPipeline1 = std::make_unique<print::TDBPipeline>(creditos_);
    ppBDEPipeline2 = std::make_unique<print::TDBPipeline>(*Q_Rel_Titulo);
    ppBDEPipeline3 = std::make_unique<print::TDBPipeline>(*Q_Rel_Cheque);
    ppBDEPipeline5 = std::make_unique<print::TDBPipeline>(*Q_Rel_Devolucao);
}

print::TReport& TRelatoriosIdentificacaoCredito::Relatorio(bool Analitico) {
    // Replacing the report destroys the previous one, so a reference returned by an earlier call
    // is no longer valid.
    relatorio_ = std::make_unique<print::TReport>();
    print::TReport& r = *relatorio_;
    r.ReportTitle = Analitico ? "Identificação de Créditos - Analítico" : "Identificação de Créditos - Sintético";
    r.PageSetup.MarginTop = r.PageSetup.MarginLeft = r.PageSetup.MarginRight = 6.35;
    r.PageSetup.MarginBottom = 19.05;
    r.DataPipeline = ppBDEPipeline1.get();
    // May be null; the header then prints the logo and leaves the five captions empty.
    TF_Identificacao_Credito* lista = F_Identificacao_Credito;
    r.PageHeader.Height = Analitico ? 30 : 35;
    print::TImage& logo = r.PageHeader.Add<print::TImage>("ppImage1");
    logo.Left = 0;
    logo.Top = 0;
    logo.Width = 30;
    logo.Height = 15;
    Rotulo(r.PageHeader, "Titulo", r.ReportTitle, 40, 0, 120, true, 12);
    print::TLabel& empresa = Rotulo(r.PageHeader, "Empresa", "", 40, 8, 150);
    print::TLabel& conta = Rotulo(r.PageHeader, "Conta", "", 40, 12, 150);
    print::TLabel& banco = Rotulo(r.PageHeader, "Banco", "", 40, 16, 150);
    print::TLabel& agencia = Rotulo(r.PageHeader, "Agencia", "", 40, 20, 150);
    print::TLabel& periodo = Rotulo(r.PageHeader, "Periodo", "", 40, 24, 150);
    // Runs when the header prints, not when the layout is built, so the captions show what the
    // list's controls hold at that moment and the company is queried again each time. The captured
    // labels belong to the report being printed.
    r.PageHeader.BeforePrint = [lista, &logo, &empresa, &conta, &banco, &agencia, &periodo](print::TBand&) {
        relatorio_lista::CarregaLogo(&logo);
        if (!lista) return;
        // the company as the list's company box shows it
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "select '('||to_char(codigo_empresa,'09')||') '||razao_social from korva_fis.empresa where codigo_empresa "
            "= :e");
        q.ParamByName("e").SetAsInteger(lista->Empresa());
        q.Open();
        // A company that is not found leaves just the "Empresa: " prefix instead of failing on a
        // missing row.
        empresa.Caption = "Empresa: " + (q.IsEmpty() ? std::string() : q.Fields()[0].AsString());
        conta.Caption = "Conta: " + rtl::Trim(lista->Edit2->Text()) + " - " + lista->Label14->Caption();
        banco.Caption = "Banco: " + lista->Label3->Caption() + " - " + lista->Label11->Caption();
        agencia.Caption = "Agência: " + lista->Label4->Caption() + " - " + lista->Label12->Caption();
        periodo.Caption =
            "Periodo: " + lista->RaruzoDateTimeEdit1->Text() + " à " + lista->RaruzoDateTimeEdit2->Text();
    };
    // The summary layout needs its captions once per page, so they go in the column header; the
    // analytic layout puts them in the group header, above each credit.
    if (!Analitico) {
        print::TBand& cab = r.ColumnHeader;
        cab.Height = 5;
        TitulosCredito(cab);
    }
    r.Detail.Height = 5;
    LinhaCredito(r.Detail);
    if (Analitico) {
        // A new group starts when the bank movement changes from one row to the next, which
        // repeats the captions after the previous credit's sub-reports.
        print::TGroup& g = r.AddGroup("SEQUENCIAL_MOVIMENTO_BANCARIO");
        g.Header.Height = 5;
        TitulosCredito(g.Header);
        print::TSubReport& titulos = r.Detail.Add<print::TSubReport>("SubTitulos");
        titulos.Top = 5;
        titulos.Report().DataPipeline = ppBDEPipeline2.get();
        SubLinhas(titulos, "Títulos", true);
        print::TSubReport& cheques = r.Detail.Add<print::TSubReport>("SubCheques");
        cheques.Top = 5;
        // All three sub-reports start at 5, just under the credit line. Each later one shifts with
        // the one before it, so cheques follow however many titles were printed and refunds follow
        // the cheques; without this they would overlap.
        cheques.ShiftRelativeTo = &titulos;
        cheques.Report().DataPipeline = ppBDEPipeline3.get();
        SubLinhas(cheques, "Cheques", false);
        print::TSubReport& devolucoes = r.Detail.Add<print::TSubReport>("SubDevolucoes");
        devolucoes.Top = 5;
        devolucoes.ShiftRelativeTo = &cheques;
        devolucoes.Report().DataPipeline = ppBDEPipeline5.get();
        SubDevolucoes(devolucoes);
        // the three line queries follow the credit being printed; a sub-report
        // without rows prints nothing, its title included
        r.Detail.BeforePrint = [this](print::TBand&) {
            // The list's query stands on the credit about to print, and its movement selects both
            // titles and cheques. Each query is closed first so that reopening fetches rows for
            // the new value.
            for (db::TQuery* q : {Q_Rel_Titulo.get(), Q_Rel_Cheque.get()}) {
                q->Close();
                q->ParamByName("sequencial_movimento_bancario")
                    .SetValue(creditos_.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value());
                q->Open();
            }
            // Refunds take the credit's id, the other key of the same row.
            Q_Rel_Devolucao->Close();
            Q_Rel_Devolucao->ParamByName("id_credito_indefinido")
                .SetValue(creditos_.FieldByName("ID_CREDITO_INDEFINIDO").Value());
            Q_Rel_Devolucao->Open();
        };
    }
    r.Summary.Height = 6;
    Rotulo(r.Summary, "Total", "Total", 98, 1, 20, true);
    // Totals cover every credit in the report and sit at 119 and 177, under the columns they add
    // up.
    Soma(r.Summary, "SomaValor", "VALOR", 119, 20).DisplayFormat = kValor;
    Soma(r.Summary, "SomaPendente", "VL_PENDENTE", 177, 20).DisplayFormat = kValor;
    r.PageFooter.Height = 6;
    Rotulo(r.PageFooter, "LEmissao", "Emissão:", 0, 1, 15);
    relatorio_lista::Variavel(r.PageFooter, "Emissao", print::TSystemVariableType::Date, 15, 1, 25, "dd/mm/yyyy");
    // The user name is fixed when the layout is built, while the date and page number are system
    // variables filled in by the report.
    Rotulo(r.PageFooter, "Usuario", "Usuário: " + UsuarioBanco(), 80, 1, 60);
    Rotulo(r.PageFooter, "LPagina", "Pag.:", 175, 1, 10);
    relatorio_lista::Variavel(r.PageFooter, "Pagina", print::TSystemVariableType::PageNumber, 185, 1, 12);
    return r;
}

TF_Rel_Identificacao_credito::TF_Rel_Identificacao_credito() {
    SetCaption("Relatório Identificação de Crédito");
    RbAnalitico = &settlement::Controle<ui::TRadioButton>(*this, this, "RbAnalitico", "Analítico");
    RbSintetico = &settlement::Controle<ui::TRadioButton>(*this, this, "RbSintetico", "Sintético");
    RbSintetico->SetChecked(true);
    // The report object holds a reference to the list's query, so it is made only when the list
    // form exists, and this form must not outlive that query.
    if (F_Identificacao_Credito)
        relatorios_ = std::make_unique<TRelatoriosIdentificacaoCredito>(*F_Identificacao_Credito->Q_Identificao_Credito);
}

TF_Rel_Identificacao_credito::~TF_Rel_Identificacao_credito() = default;

print::TReport& TF_Rel_Identificacao_credito::Relatorio() {
    // The list form is looked for only in the constructor; opening it afterwards does not help a
    // form created without it.
    if (!relatorios_) throw rtl::Exception("F_Identificacao_Credito");
    return relatorios_->Relatorio(RbAnalitico->Checked());
}

void TF_Rel_Identificacao_credito::B_VisualizaClick(ui::TObject*) {
    // The layout is rebuilt on each click, so it follows the radio button as it stands now. The
    // report stays owned by relatorios_; the preview only receives a reference.
    print::TReport& r = Relatorio();
    r.DeviceType = "Screen";
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(r);
}

void TF_Rel_Identificacao_credito::B_ImprimeClick(ui::TObject*) {
    // Same layout as the preview, with the device set before the report is handed over.
    print::TReport& r = Relatorio();
    r.DeviceType = "Printer";
    ImprimeRelatorio(r);
}
