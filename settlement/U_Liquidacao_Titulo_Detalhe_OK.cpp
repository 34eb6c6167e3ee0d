// The settlement editor's "&OK": the last checks, the header, the database's
// validation and execution and the cash register, in one write transaction
// that is rolled back whole on any failure.
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "common/forms/EditorHelpers.h"
#include "common/forms/RelatorioLista.h"
#include "common/routines/Rotinas.h"
#include "common/routines/U_Arquivos.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Render.h"
#include "platform/print/Report.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"
#include "settlement/ImpressoraCaixa.h"
#include "settlement/U_Liquidacao_Titulo.h"
#include "settlement/U_Liquidacao_Titulo_Autenticacao.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"

namespace {

using rtl::Variant;
using settlement::Consulta;
using settlement::Executa;
using settlement::Inteiro;

// One row per title of the settlement, in the order the lines were created. SEQUENCIAL is the
// account's last number as it stood when the query ran; it does not advance from row to row, so
// the caller counts on from it.
const char* kTitulosRecebidos =
    "SELECT /*PRG #6025*/ TT.ID_TRANSACAO_TITULO_RECEBER, TT.VALOR_LIQUIDADO, L.SEQUENCIAL_CONTA_CORRENTE, "
    "L.USUARIO, L.DATA,\n"
    "       T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.CODIGO_CLIENTE, T.CODIGO_EMPRESA,\n"
    "       KORVA_FIN.PKG_CAIXA_FINANCEIRA.ULTIMO_SEQUENCIAL(L.SEQUENCIAL_CONTA_CORRENTE) SEQUENCIAL\n"
    "  FROM KORVA_FIN.TRANSACAO_LIQUIDACAO L\n"
    "  JOIN KORVA_FIN.TRANSACAO_TITULO_RECEBER TT ON TT.ID_TRANSACAO_LIQUIDACAO = L.ID_TRANSACAO_LIQUIDACAO\n"
    "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = TT.SEQUENCIAL_TITULO_RECEBER\n"
    " WHERE L.ID_TRANSACAO_LIQUIDACAO = :id_transacao_liquidacao\n"
    " ORDER BY TT.ID_TRANSACAO_TITULO_RECEBER";

// Composed at run time because the conversion factor kConversaoTitulo is joined into three
// amounts: updated, settled and open. The left joins keep a title that lacks a client, bank or
// account. Only rows whose settlement type is 'N' are returned.
std::string TitulosWF() {
    return std::string(
               "SELECT /*PRG #6025*/ W.ID_RECEBIMENTO_FATURA_WF, W.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO,\n"
               "       '(' || LPAD(T.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL EMPRESA,\n"
               "       '(' || LPAD(T.CODIGO_EMPRESA_LOCAL, 2, '0') || ') ' || EL.RAZAO_SOCIAL LOCAL,\n"
               "       T.CODIGO_CLIENTE || ' - ' || C.RAZAO_SOCIAL CLIENTE, T.DATA_EMISSAO, T.DATA_VENCIMENTO,\n"
               "       T.CODIGO_INDICE || ' - ' || I.DESCRICAO MOEDA, EC.DESCRICAO ESPECIE_COBRANCA,\n"
               "       T.CODIGO_BANCO || ' - ' || B.NOME BANCO, CC.NUMERO_CONTA || '-' || CC.DIGITO_CONTA CONTA_CORRENTE,\n"
               "       T.VALOR, KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER) * ") +
           kConversaoTitulo + " ATUALIZADO,\n       NVL(T.VALOR_RECEBIDO, 0) * " + kConversaoTitulo +
           " LIQUIDADO,\n       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) * " +
           kConversaoTitulo +
           " EM_ABERTO,\n"
           "       TL.DATA_BAIXA, W.CODIGO_TIPO_BAIXA || ' - ' || TB.DESCRICAO TIPO_BAIXA,\n"
           "       TL.CODIGO_INDICE || ' - ' || IB.DESCRICAO MOEDA_BAIXA,\n"
           "       W.USUARIO, W.DATA_CRIACAO, W.VALOR_BRUTO, NVL(W.ACRESCIMO1, 0) + NVL(W.ACRESCIMO2, 0) ACRESCIMOS,\n"
           "       NVL(W.DESCONTO1, 0) + NVL(W.DESCONTO2, 0) DESCONTOS, W.VALOR_LIQUIDO, W.OBSERVACAO\n"
           "  FROM KORVA_GER.RECEBIMENTO_FATURA_WF W\n"
           "  JOIN KORVA_FIN.TRANSACAO_LIQUIDACAO TL ON TL.ID_TRANSACAO_LIQUIDACAO = W.ID_TRANSACAO_LIQUIDACAO\n"
           "  JOIN KORVA_FIN.TRANSACAO_TITULO_RECEBER TT ON TT.ID_TRANSACAO_LIQUIDACAO = TL.ID_TRANSACAO_LIQUIDACAO\n"
           "        AND TT.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER\n"
           "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER\n"
           "  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = W.CODIGO_TIPO_BAIXA\n"
           "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
           "  LEFT JOIN KORVA_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n"
           "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
           "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
           "  LEFT JOIN KORVA_FIN.INDICE IB ON IB.CODIGO_INDICE = TL.CODIGO_INDICE\n"
           "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
           "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
           "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
           "  LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1\n"
           " WHERE W.ID_TRANSACAO_LIQUIDACAO = :id_transacao_liquidacao AND TB.TIPO = 'N'\n"
           " ORDER BY TT.ID_TRANSACAO_TITULO_RECEBER, W.ID_RECEBIMENTO_FATURA_WF";
}


// "Liquidação por Cancelamento - Receber": one group per title of the rows.
std::unique_ptr<print::TReport> RelatorioCancelamento(print::TDBPipeline& dados) {
    using namespace relatorio_lista;
    // The report comes back ready to generate, but it reads its rows from the caller's pipeline.
    auto r = std::make_unique<print::TReport>();
    r->ReportTitle = "Liquidação por Cancelamento - Receber";
    // Only the address is kept, so the pipeline and its query must outlive the report.
    r->DataPipeline = &dados;
    r->PageHeader.Height = 20;
    print::TImage& logo = r->PageHeader.Add<print::TImage>("ppImage1");
    logo.Left = 0;
    logo.Top = 0;
    logo.Width = 30;
    logo.Height = 15;
    // The logo is loaded when the header is printed, not while the report is being built.
    r->PageHeader.BeforePrint = [&logo](print::TBand&) { CarregaLogo(&logo); };
    Rotulo(r->PageHeader, "Titulo", r->ReportTitle, 40, 4, 120, true, 12);
    // The group breaks when the title changes, so the query has to deliver the rows of one title
    // together; its ORDER BY does that.
    print::TGroup& g = r->AddGroup("SEQUENCIAL_TITULO_RECEBER");
    // Fields stand in two columns, at 0 and 100, in steps of 5. The last label sits at 42, so the
    // height of 49 leaves it 7; adding a line means raising the height too.
    g.Header.Height = 49;
    print::TBand& t = g.Header;
    CampoRotulado(t, "Empresa:", "EMPRESA", 0, 0);
    CampoRotulado(t, "Local::", "LOCAL", 100, 0);
    CampoRotulado(t, "Cliente:", "CLIENTE", 0, 5);
    CampoRotulado(t, "Chave::", "SEQUENCIAL_TITULO_RECEBER", 0, 10);
    CampoRotulado(t, "Número:", "NUMERO_TITULO", 100, 10);
    CampoRotulado(t, "Emissão:", "DATA_EMISSAO", 0, 15, "dd/mm/yyyy");
    CampoRotulado(t, "Vencimento:", "DATA_VENCIMENTO", 100, 15, "dd/mm/yyyy");
    CampoRotulado(t, "Moeda:", "MOEDA", 0, 20);
    CampoRotulado(t, "Espécie Cobrança:", "ESPECIE_COBRANCA", 100, 20);
    CampoRotulado(t, "Banco:", "BANCO", 0, 25);
    CampoRotulado(t, "Conta Corrente:", "CONTA_CORRENTE", 100, 25);
    CampoRotulado(t, "Valor Original:", "VALOR", 0, 30, ",0.00");
    CampoRotulado(t, "Atualizado:", "ATUALIZADO", 100, 30, ",0.00");
    CampoRotulado(t, "Liquidado:", "LIQUIDADO", 0, 35, ",0.00");
    CampoRotulado(t, "Em Aberto:", "EM_ABERTO", 100, 35, ",0.00");
    Rotulo(t, "ppDadosBaixa", " Dados da Baixa ", 0, 42, 60, true, 9);
    print::TBand& d = r->Detail;
    // The remarks begin at 25 and have the remaining 11 of the height to themselves.
    d.Height = 36;
    CampoRotulado(d, "Data:", "DATA_BAIXA", 0, 0, "dd/mm/yyyy");
    CampoRotulado(d, "Tipo de Baixa:", "TIPO_BAIXA", 100, 0);
    // the currency of the settlement, which may differ from the title's
    CampoRotulado(d, "Moeda:", "MOEDA_BAIXA", 0, 5);
    CampoRotulado(d, "Documento:", "NUMERO_TITULO", 100, 5);
    CampoRotulado(d, "Usuário:", "USUARIO", 0, 10);
    CampoRotulado(d, "Data:", "DATA_CRIACAO", 100, 10, "dd/mm/yyyy hh:nn:ss");
    CampoRotulado(d, "Valor Bruto:", "VALOR_BRUTO", 0, 15, ",0.00");
    CampoRotulado(d, "Acréscimos:", "ACRESCIMOS", 100, 15, ",0.00");
    CampoRotulado(d, "Descontos:", "DESCONTOS", 0, 20, ",0.00");
    CampoRotulado(d, "Valor Líquido:", "VALOR_LIQUIDO", 100, 20, ",0.00");
    CampoRotulado(d, "Observações:", "OBSERVACAO", 0, 25);
    r->PageFooter.Height = 6;
    Rotulo(r->PageFooter, "ppSoftware", "QUILTORA Software", 0, 1, 40);
    Rotulo(r->PageFooter, "LEmissao", "Emissão", 50, 1, 15);
    Variavel(r->PageFooter, "Emissao", print::TSystemVariableType::DateTime, 65, 1, 35, "dd/mm/yyyy hh:nn");
    Rotulo(r->PageFooter, "Usuario", "Usuário: " + UsuarioBanco(), 110, 1, 50);
    Variavel(r->PageFooter, "Pagina", print::TSystemVariableType::PageNumber, 185, 1, 12);
    return r;
}

// The company's heading of a settlement's print, 40 columns; the account
// line and the moment share a line.
std::vector<std::string> CabecalhoCaixa(int empresa, const std::string& conta, const std::string& agora) {
    // The fields are read through campo, which trims them, and the result is a list of pieces to
    // be written in order.
    auto c = Consulta(
        "SELECT /*PRG #6025*/ RAZAO_SOCIAL, ENDERECO || ' ' || NUMERO ENDERECO, KORVA.FORMATA_CNPJ(CNPJ) CNPJ, CIDADE, "
        "UF, CEP FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :codigo_empresa",
        {{"codigo_empresa", Variant(empresa)}});
    auto campo = [&c](const char* nome) { return rtl::Trim(c->FieldByName(nome).AsString()); };
    auto centro = [](const std::string& t) { return Centraliza(rtl::Trim(t), 40) + "\n"; };
    // Each piece carries its own line end except the account one, which the moment completes. Name
    // and address are cut at 40 to fit the paper; a city cut at 20, the dash, a two-letter state
    // and " CEP " take 28 columns and leave 12 for the code.
    return {settlement::SeparadorCaixa(),
            centro(rtl::LeftStr(campo("RAZAO_SOCIAL"), 40)),
            centro("C.N.P.J.: " + campo("CNPJ")),
            centro(rtl::LeftStr(campo("ENDERECO"), 40)),
            centro(rtl::LeftStr(campo("CIDADE"), 20) + "-" + campo("UF") + " CEP " + campo("CEP")),
            std::string(40, '-') + "\n",
            "CAIXA: " + conta,
            agora + "\n"};
}

rtl::Blob LeBytes(const std::string& caminho) {
    // Binary mode, so that no byte of the PDF is translated. A file that cannot be opened gives an
    // empty blob, not an exception.
    std::ifstream f(caminho, std::ios::binary);
    return rtl::Blob(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

// Stores the cancellation report as a PDF in each RECEBIMENTO_FATURA_WF row of the settlement. It
// is called after the commit, so the amounts printed are those left by the executed settlement.
void TF_Liquidacao_Titulo_Detalhe::GravaRelatorioAprovacao(double Transacao) {
    // A company whose parameter is anything but 1 keeps no report.
    if (Inteiro(BuscaValorCampo("KORVA_FIN.PARAMETROS", "APROVACAO_LIQ_CANCEL_RECEBER", "CODIGO_EMPRESA", "",
                                Variant(Local()))) != 1)
        return;
    db::TQuery q("Q_TitulosWF");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(TitulosWF());
    q.ParamByName("id_transacao_liquidacao").SetValue(Variant(Transacao));
    q.Open();
    // No row of type 'N' means there is nothing to attach.
    if (q.IsEmpty()) return;
    std::vector<Variant> linhas;
    // The keys are gathered first because the report reads through this same query and moves its
    // cursor; looping on the query while generating would lose the place.
    for (q.First(); !q.Eof(); q.Next()) linhas.push_back(q.FieldByName("ID_RECEBIMENTO_FATURA_WF").Value());
    print::TDBPipeline dados(q);
    auto relatorio = RelatorioCancelamento(dados);
    for (const Variant& linha : linhas) {
        // a private file of a unique name, gone whatever happens
        const std::string arquivo = ArquivoTemporario("RELATORIO_LIQUIDACAO", ".PDF");
        // Declared after arquivo, so it is destroyed first, while the name it refers to still
        // exists. This covers a failure in the PDF or in the update as well.
        struct Remove {
            const std::string& a;
            ~Remove() {
                std::error_code e;
                // The error_code form does not throw for a file that cannot be removed, which
                // matters in a destructor that may run during another exception.
                std::filesystem::remove(a, e);
            }
        } remove{arquivo};
        // The PDF has to be complete on disk before LeBytes reads it back for the update.
        print::SavePdf(relatorio->Generate(), arquivo);
        db::TQuery u;
        u.SetDatabaseName("Data_Base");
        u.SQL().SetText(" UPDATE KORVA_GER.RECEBIMENTO_FATURA_WF  \n    SET RELATORIO_LIQUIDACAO = :RELATORIO_LIQUIDACAO \n"
                        "  WHERE ID_RECEBIMENTO_FATURA_WF = :id");
        u.ParamByName("RELATORIO_LIQUIDACAO").SetAsBlob(LeBytes(arquivo));
        u.ParamByName("id").SetValue(linha);
        u.ExecSQL();
    }
}

// Fixes the sign of the printed line to '+', matching the "+" movement under which a received
// title enters the register.
std::string LinhaTituloCaixa(int Empresa, double Transacao, int64_t Sequencial, rtl::TDateTime Data,
                             const std::string& Usuario, double Cliente, double Titulo, double Valor) {
    return settlement::LinhaCaixa(Empresa, Transacao, Sequencial, Data, Usuario, Cliente, Titulo, Valor, '+');
}

// Everything up to the commit stands or falls together: a failure rolls back, reopens the header
// for correction and aborts, so the form is not closed. After the commit the remaining steps can
// only report their errors, and the base class's click comes last.
void TF_Liquidacao_Titulo_Detalhe::B_OKClick(ui::TObject* Sender) {
    // 1
    DataBaixaExit();
    db::TQuery& h = *Q_Transacao_Liquidacao;
    db::TQuery& tipos = *Q_Transacao_Tipo_Baixa;
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    // 2: a refusal shown inside is read once the transaction ended
    ui::TDeferredMessages avisos;
    bool autenticar = false;
    // A transaction already open is joined, and is then committed or rolled back here just the
    // same.
    if (!banco.InTransaction()) banco.StartTransaction();
    try {
        // 3
        if (!ValidaHistorico() || !ValidaEspecie()) rtl::Abort();
        // 4
        const int empresa = Local();
        // 5
        GravaObservacao();
        // 6: every grain line with a value, not only the one under the cursor
        const double corrente = tipos.Active() && !tipos.IsEmpty()
                                    ? tipos.FieldByName("ID_TRANSACAO_TIPO_BAIXA").AsFloat()
                                    : 0;
        // The warehouse is a left join: a grain line without one still comes back, with supplier
        // 0, and is refused below instead of being passed over.
        auto graos = Consulta(
            "SELECT L.ID_TRANSACAO_TIPO_BAIXA, NVL(A.CODIGO_FORNECEDOR, 0) FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA L\n"
            "  JOIN KORVA_FIN.TIPO_BAIXA T ON T.CODIGO_TIPO_BAIXA = L.CODIGO_TIPO_BAIXA\n"
            "  LEFT JOIN KORVA_MAT.ARMAZEM A ON A.ID_ARMAZEM = L.ID_ARMAZEM\n"
            " WHERE L.ID_TRANSACAO_LIQUIDACAO = :id AND T.TIPO = 'D' AND NVL(T.RECEBIMENTO_GRAOS, 0) = 1\n"
            "   AND NVL(L.VALOR, 0) <> 0",
            {{"id", Variant(v_id_transacao_liquidacao)}});
        for (; !graos->Eof(); graos->Next()) {
            const double linha = graos->Fields()[0].AsFloat();
            // The line under the cursor uses the supplier typed on the form, the others the
            // supplier of their stored warehouse. Text that is not a number counts as 0 and is
            // refused like a blank.
            const double fornecedor = linha == corrente ? rtl::StrToFloatDef(rtl::Trim(e_Fornecedor->Text()), 0)
                                                        : graos->Fields()[1].AsFloat();
            if (fornecedor == 0) {
                ui::MessageDlg("Fornecedor Deve Ser Informado !", ui::TMsgDlgType::mtError, ui::mbOK);
                if (e_Fornecedor->CanFocus()) e_Fornecedor->SetFocus();
                rtl::Abort();
            }
            // Requires the line's warehouse to belong to that supplier. For lines that took the
            // supplier from the warehouse this holds already, so the test matters for the typed
            // one.
            auto a = Consulta(
                "Select /*PRG #6025*/ T.id_armazem from korva_fin.transacao_tipo_baixa T, korva_mat.armazem A "
                "where T.id_transacao_tipo_baixa = :linha and A.id_armazem = T.id_armazem and A.codigo_fornecedor "
                "= :fornecedor",
                {{"linha", Variant(linha)}, {"fornecedor", Variant(fornecedor)}});
            if (a->IsEmpty()) {
                ui::MessageDlg("Deve Ser Informado um Armazém Válido para o Fornecedor Selecionado !",
                               ui::TMsgDlgType::mtError, ui::mbOK);
                if (Edit1->CanFocus()) Edit1->SetFocus();
                rtl::Abort();
            }
        }
        // 7
        if (h.State() == db::dsEdit || h.State() == db::dsInsert) h.Post();
        db::TQuery& banco_linha = *Q_Transacao_Recebimento_Titulo;
        if (banco_linha.Active() && (banco_linha.State() == db::dsEdit || banco_linha.State() == db::dsInsert))
            banco_linha.Post();
        if (tipos.State() == db::dsEdit || tipos.State() == db::dsInsert) tipos.Post();
        // A header that is still not in browse state was not posted, and the settlement must not
        // go on with it.
        if (h.State() != db::dsBrowse) rtl::Abort();
        // 8
        h.ApplyUpdates();
        // Only empties the header's cache of pending changes; the database commit comes at step
        // 10.
        h.CommitUpdates();
        // 9
        if (v_id_transacao_liquidacao != 0) {
            const Variant id(v_id_transacao_liquidacao);
            // Validation comes before execution, so an error raised here stops the run with no
            // title settled yet.
            Executa("BEGIN\n  korva_fin.pkg_transacao_liquidacao.valida_transacao_liquidacao(:id_transacao_liquidacao);\n"
                    "END;",
                    {{"id_transacao_liquidacao", id}});
            const bool caixa = utiliza_caixa_financeira == 1;
            const bool autentica = caixa && autentica_documento_liquidacao;
            settlement::TImpressoraCaixa impressora;
            // The printer is opened and reset before the titles are settled, so an error raised by
            // it comes before that work and not in the middle of it.
            if (autentica) {
                impressora.Abre();
                impressora.Reinicia();
                impressora.Fecha();
                settlement::EsperaImpressoraCaixa();
            }
            // "LTR" when any offset line of the transaction carries a value
            auto cd = Consulta(
                "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA L JOIN KORVA_FIN.TIPO_BAIXA T ON "
                "T.CODIGO_TIPO_BAIXA = L.CODIGO_TIPO_BAIXA WHERE L.ID_TRANSACAO_LIQUIDACAO = :id AND T.TIPO = 'CD' "
                "AND NVL(L.VALOR, 0) <> 0",
                {{"id", id}});
            // One offset line of 50.00 makes the count 1 and the origin "LTR"; if there are no
            // such lines, or all are zero, the origin is null.
            const Variant origem = cd->Fields()[0].AsInteger() > 0 ? Variant(std::string("LTR")) : Variant::Null();
            Executa("BEGIN\n  korva_fin.pkg_transacao_liquidacao.liquidacao_titulos(:id_transacao_liquidacao, "
                    ":codigo_empresa, 1, :origem_lancamento);\nEND;",
                    {{"id_transacao_liquidacao", id},
                     {"codigo_empresa", Variant(empresa)},
                     {"origem_lancamento", origem}});
            if (caixa) {
                const Variant conta = h.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value();
                // The width of 17 completes the 40 columns: "CAIXA: " takes 7 and the moment, as
                // in 01/02/2024 10:30, takes 16.
                const std::string numero = AlinhaEsquerda(rtl::Trim(h.FieldByName("NUMERO_CONTA").AsString()), 17);
                // Taken once from the server, so the printed heading and the register row show the
                // same moment whatever the workstation's clock says.
                const std::string agora = rtl::FormatDateTime("dd/mm/yyyy hh:nn", DataHoraServidor());
                if (autentica) {
                    impressora.Abre();
                    for (const std::string& l : CabecalhoCaixa(empresa, numero, agora)) impressora.Escreve(l);
                    impressora.Fecha();
                }
                // The heading enters the register as a row of value 0 and number 0, with or
                // without a printer, ahead of the title rows.
                settlement::InsereCaixaFinanceira(conta, 0, "C", std::string("\x1B" "P") + "CAIXA: " + numero + agora + "\n",
                                                  0);
                if (autentica) {
                    // the cashier stamps each title once the settlement is committed
                    autenticar = true;
                } else {
                    // Without authentication the title rows are written here, inside the
                    // transaction, and so vanish with it on a rollback.
                    auto q = Consulta(kTitulosRecebidos, {{"id_transacao_liquidacao", id}});
                    // one confirmation's rows take consecutive numbers after the account's last
                    int64_t sequencial = q->IsEmpty() ? 0 : static_cast<int64_t>(q->FieldByName("SEQUENCIAL").AsFloat());
                    for (; !q->Eof(); q->Next()) {
                        // Raised before use: if the account's last number is 41, three titles take
                        // 42, 43 and 44.
                        ++sequencial;
                        // The same amount goes to the movement and to its printed text, so the two
                        // cannot differ.
                        const double valor = q->FieldByName("VALOR_LIQUIDADO").AsFloat();
                        settlement::InsereCaixaFinanceira(
                            q->FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value(), valor, "+",
                            LinhaTituloCaixa(q->FieldByName("CODIGO_EMPRESA").AsInteger(), v_id_transacao_liquidacao, sequencial,
                                             q->FieldByName("DATA").AsDateTime(), q->FieldByName("USUARIO").AsString(),
                                             q->FieldByName("CODIGO_CLIENTE").AsFloat(),
                                             q->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(), valor),
                            sequencial);
                    }
                }
            }
        }
        // 10
        if (banco.InTransaction()) banco.Commit();
    } catch (const std::exception& e) {
        // The rollback comes first, before the message, so that no transaction stays open while
        // the user reads it.
        if (banco.InTransaction()) banco.Rollback();
        h.CancelUpdates();
        // Puts the header back in edit so the user can correct it and press OK again.
        forms::PoeEmEdicao(h);
        // The bank row is reopened too, but only when the current line is of type "B" with a value
        // and a bank row exists.
        if (tipos.Active() && !tipos.IsEmpty() && tipos.FieldByName("TIPO").AsString() == "B" &&
            tipos.FieldByName("VALOR").AsFloat() != 0 && Q_Transacao_Recebimento_Titulo->Active() &&
            !Q_Transacao_Recebimento_Titulo->IsEmpty())
            Q_Transacao_Recebimento_Titulo->Edit();
        // The failure is told first, and the messages held back during the transaction follow it.
        ui::MessageDlg(std::string("Problemas ao Executar a Liquidação dos Títulos! \r") + e.what(), ui::TMsgDlgType::mtError,
                       ui::mbOK);
        avisos.Show();
        // Leaves the handler here, so none of the steps meant for a committed settlement run.
        rtl::Abort();
    }
    avisos.Show();
    // the settlement is committed: closing discards nothing from here on
    const double executada = v_id_transacao_liquidacao;
    // From here on the steps take the number from executada, since the member no longer holds it.
    v_id_transacao_liquidacao = 0;
    // after the commit a failure leaves the settlement in place
    auto depois = [](const std::function<void()>& passo) {
        // Each step is wrapped on its own, so one that fails does not keep the next from running.
        // An abort ends its step silently; other errors are shown with a text saying the
        // settlement itself was done.
        try {
            passo();
        } catch (const rtl::EAbort&) {
        } catch (const std::exception& e) {
            ui::MessageDlg(std::string("A liquidação foi efetuada, mas: ") + e.what(), ui::TMsgDlgType::mtError,
                           ui::mbOK);
        }
    };
    // the authentication form waits on the cashier, each stamp its own write
    if (autenticar)
        depois([] {
            auto autenticacao = ui::MakeOwned<TF_Liquidacao_Titulo_Autenticacao>("F_Liquidacao_Titulo_Autenticacao");
            // Modal, so the report, the list refresh and the receipt wait until the cashier closes
            // the form.
            autenticacao->ShowModal();
        });
    // 11
    depois([&] { GravaRelatorioAprovacao(executada); });
    // 13
    if (F_Liquidacao_Titulo) F_Liquidacao_Titulo->Reabre(F_Liquidacao_Titulo->DataBaseAtual());
    // 14
    if (Inteiro(ValorConfiguracao("imprime_recibo_receber")) == 1) {
        // Read from the header before the base class's click, while the row is still at hand.
        const rtl::TDateTime data = h.FieldByName("DATA_BAIXA").AsDateTime();
        depois([&] { ImprimeRecibo(executada, data); });
    }
    // 15
    TFilter::B_OKClick(Sender);
}
