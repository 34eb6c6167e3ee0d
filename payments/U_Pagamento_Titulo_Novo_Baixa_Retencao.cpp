// The payment dialog's IVA withholding receipt (companies of country 5860):
// the receipt panel, its row in KORVA_FIS.COMPROVANTE_RETENCAO_IVA (born "D"
// at show, written at OK, filled by the database when the payment settles),
// the withholding total, and its print from the company's stored layout
// (a report template of the print layer over the pipeline
// "RBpp_Imprime_Comprovante_Retencao"), which marks it "I".
#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/ReportTemplate.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using pagamento::Num;

// Keeps one withholding receipt in step with the payment dialog, from an empty row to a printed
// sheet. The row lives in a cached query: showing the panel appends it, the OK path checks the
// number, adds the amount and writes it, and the database package then fills in the rest from the
// linked transaction. Visibility of the panel is the state the steps share, so most of them do
// nothing while it is hidden. The row stays in the query after it is saved, because linking and
// printing take their key from it.
const char* const kFormato = "#,###,###,##0.00";

// The country is read from the configuration on each call, so nothing here has to be refreshed
// when the company changes.
bool Pais5860() { return pagamento::Inteiro(ValorConfiguracao("CODIGO_PAIS_EMPRESA")) == 5860; }

}  // namespace

// Builds the panel's controls and both queries once; the other methods use these members and need
// this to have run first. Nothing is opened here: the row appears with MostraComprovanteRetencao,
// and the print query runs when a receipt is printed.
void TF_Pagamento_Titulo_Novo_Baixa::CriaComprovanteRetencao() {
    ui::TPanel* p = pnlComprovanteRetencao;
    ui::CreateControl<ui::TLabel>(*this, "lblComprovanteRetencao", p).SetCaption("Comp. Retencion");
    dbComprovanteRetencao = &ui::CreateControl<ui::TDBEdit>(*this, "dbComprovanteRetencao", p);
    dbComprovanteRetencao->SetDataField("NUMERO_COMPROVANTE_RETENCAO");
    dbComprovanteRetencao->SetTabStop(true);
    ui::CreateControl<ui::TLabel>(*this, "lblRetencao", p).SetCaption("Retencion");
    lblTotalRetencao = &ui::CreateControl<ui::TLabel>(*this, "lblTotalRetencao", p);
    lblTotalRetencao->SetCaption("0,00");
    lblSigla = &ui::CreateControl<ui::TLabel>(*this, "lblSigla", p);
    lblSigla->SetCaption("Gs");

    // only the dialog's own row is ever in it
    Q_ComprovanteRetencao = pagamento::Consulta(
        "Q_ComprovanteRetencao", "SELECT * FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA WHERE ID_RELACIONAMENTO_RETENCAO_IVA = 0");
    // With cached updates a Post stays in memory until ApplyUpdates, so the dialog can be
    // abandoned before OK without a receipt reaching the table.
    Q_ComprovanteRetencao->SetCachedUpdates(true);
    UPd_ComprovanteRetencao = std::make_unique<db::TUpdateSQL>("UPd_ComprovanteRetencao");
    // Creation date and user come from the server through SYSDATE and USER, so the row held in
    // memory does not carry them. CODIGO_FORNECEDOR is written here and not in the update below,
    // so it must be set before the first ApplyUpdates.
    UPd_ComprovanteRetencao->InsertSQL().SetText(
        "INSERT INTO KORVA_FIS.COMPROVANTE_RETENCAO_IVA (ID_RELACIONAMENTO_RETENCAO_IVA, NUMERO_COMPROVANTE_RETENCAO, "
        "ID_TRANSACAO_PAGAMENTO, DATA_CRIACAO, USUARIO_CRIACAO, SITUACAO, VALOR_TRANSACAO, IVA_INCLUIDO, "
        "VALOR_TOTAL_TRANSACAO, CODIGO_FORNECEDOR) VALUES (:ID_RELACIONAMENTO_RETENCAO_IVA, :NUMERO_COMPROVANTE_RETENCAO, "
        ":ID_TRANSACAO_PAGAMENTO, SYSDATE, USER, :SITUACAO, :VALOR_TRANSACAO, :IVA_INCLUIDO, :VALOR_TOTAL_TRANSACAO, "
        ":CODIGO_FORNECEDOR)");
    // The OLD_ parameter carries the key as it was before the edit, which is what finds the stored
    // row.
    UPd_ComprovanteRetencao->ModifySQL().SetText(
        "UPDATE KORVA_FIS.COMPROVANTE_RETENCAO_IVA SET NUMERO_COMPROVANTE_RETENCAO = :NUMERO_COMPROVANTE_RETENCAO, "
        "ID_TRANSACAO_PAGAMENTO = :ID_TRANSACAO_PAGAMENTO, SITUACAO = :SITUACAO, VALOR_TRANSACAO = :VALOR_TRANSACAO, "
        "IVA_INCLUIDO = :IVA_INCLUIDO, VALOR_TOTAL_TRANSACAO = :VALOR_TOTAL_TRANSACAO "
        "WHERE ID_RELACIONAMENTO_RETENCAO_IVA = :OLD_ID_RELACIONAMENTO_RETENCAO_IVA");
    UPd_ComprovanteRetencao->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA WHERE ID_RELACIONAMENTO_RETENCAO_IVA = "
        ":OLD_ID_RELACIONAMENTO_RETENCAO_IVA");
    Q_ComprovanteRetencao->SetUpdateObject(UPd_ComprovanteRetencao.get());
    // The key is drawn from the sequence when the row is appended, not when it is saved, so other
    // steps can refer to the receipt at once. A dialog that is cancelled leaves a gap in the
    // numbering.
    Q_ComprovanteRetencao->AfterInsert = [](db::TDataSet& d) {
        d.FieldByName("ID_RELACIONAMENTO_RETENCAO_IVA").SetAsFloat(ProximoSequencial("KORVA_FIS.SQ_COMP_RETENCAO_IVA"));
        d.FieldByName("SITUACAO").SetAsString("D");
    };
    // The mask belongs to the chosen branch, so it is looked up at each open rather than once at
    // creation. A null or blank mask is not applied.
    Q_ComprovanteRetencao->AfterOpen = [this](db::TDataSet& d) {
        const rtl::Variant mascara = BuscaValorCampo("KORVA_MAT.NOTA_ENTRADA_PARAMETROS", "MASCARA_NUMERO_DOCUMENTO",
                                                     "CODIGO_EMPRESA", "", rtl::Variant(Tela().LocalEscolhido()));
        if (!mascara.IsNullOrEmpty() && !rtl::Trim(mascara.AsString()).empty())
            d.FieldByName("NUMERO_COMPROVANTE_RETENCAO").SetEditMask(mascara.AsString());
    };
    DS_ComprovanteRetencao = std::make_unique<db::TDataSource>(Q_ComprovanteRetencao.get());
    dbComprovanteRetencao->SetDataSource(DS_ComprovanteRetencao.get());

    // The left joins keep the receipt's row when the parameters, the supplier or the currency
    // index are not found; their columns then come back null. The list of titles and the total in
    // Spanish words are worked out by database functions, not here.
    Q_Imprime_Comprovante_Retencao = pagamento::Consulta(
        "Q_Imprime_Comprovante_Retencao",
        "SELECT C.ID_RELACIONAMENTO_RETENCAO_IVA, C.NUMERO_COMPROVANTE_RETENCAO, C.DATA_PAGAMENTO_FATURA,\n"
        "       F.RAZAO_SOCIAL, F.CGC, TRUNC(C.DATA_CRIACAO) DATA_COMPROVANTE,\n"
        "       KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(C.ID_RELACIONAMENTO_RETENCAO_IVA) "
        "NUMERO_TITULOS,\n"
        "       C.VALOR_TRANSACAO, C.IVA_INCLUIDO, C.VALOR_TOTAL_TRANSACAO, C.VALOR_RETENCAO5, C.VALOR_RETENCAO10,\n"
        "       C.VALOR_TOTAL_RETENCAO, KORVA.EXTENSO_ESPANHOL(C.VALOR_TOTAL_RETENCAO) VALOR_TOTAL_EXTENSO,\n"
        "       P.ID_LAYOUT_COMPROVANTE_RETENCAO, P.RETENCAO_ALIQUOTA_5, P.RETENCAO_ALIQUOTA_10, I.CIFRA\n"
        "  FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA C\n"
        "  LEFT JOIN KORVA_FIS.PARAMETRO_RETENCAO_IVA P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = C.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = C.CODIGO_INDICE\n"
        " WHERE C.ID_RELACIONAMENTO_RETENCAO_IVA = :ID_RELACIONAMENTO_RETENCAO_IVA");
}

// Asks the database what would be withheld from the current transaction at the base date and shows
// it. It changes the label alone; the amount stored in the receipt comes from valor_retencao.
void TF_Pagamento_Titulo_Novo_Baixa::AtualizaTotalRetencao() {
    auto q = pagamento::Consulta("Q_TotalRetencao",
                                 "SELECT KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.valor_liquidacao_retencao(:p_id_transacao, "
                                 ":p_data_base) \"Total\" FROM DUAL");
    q->ParamByName("p_id_transacao").SetValue(Transacao().FieldByName("ID_TRANSACAO_PAGAMENTO").Value());
    // DateOf drops the time of day, so the package receives a plain date, as it does in
    // GeraComprovanteRetencao.
    q->ParamByName("p_data_base").SetAsDateTime(rtl::DateOf(Tela().DateEdit3->Date()));
    q->Open();
    lblTotalRetencao->SetCaption(rtl::FormatFloat(kFormato, Num(q->FieldByName("Total"))));
}

void TF_Pagamento_Titulo_Novo_Baixa::MostraComprovanteRetencao() {
    // Hidden first, so that the early return leaves the panel hidden and the methods that test it
    // skip their work.
    pnlComprovanteRetencao->SetVisible(false);
    if (!Pais5860() || existe_retencao != 1) return;
    pnlComprovanteRetencao->SetVisible(true);
    db::TQuery& q = *Q_ComprovanteRetencao;
    // Drops whatever an earlier showing left in the cache. The reopen then sets the mask and the
    // append draws the key, so the panel starts with one fresh row.
    q.CancelUpdates();
    q.Close();
    q.Open();
    q.Append();
}

// Stops the confirmation while the receipt number is blank; a number made of spaces counts as
// blank. It has to run before anything is saved, since its only way to refuse is to raise.
void TF_Pagamento_Titulo_Novo_Baixa::VerificaComprovanteRetencao() {
    if (!pnlComprovanteRetencao->Visible()) return;
    // Text still being typed reaches the field when the edit loses focus. OK pressed from the
    // keyboard may not move the focus, so the text is pushed into the field before it is tested.
    if (dbComprovanteRetencao->DataLink().Active()) dbComprovanteRetencao->DataLink().UpdateRecord();
    if (!rtl::Trim(Q_ComprovanteRetencao->FieldByName("NUMERO_COMPROVANTE_RETENCAO").AsString()).empty()) return;
    ui::MessageDlg("ATENÇÃO! Este título possui retenção e o valor atingiu o piso estipulado, portanto é obrigatório "
                   "informar o comprovante de retenção!",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    // SetFocus raises an error on a control that cannot take the focus, and that would replace the
    // quiet Abort below.
    if (dbComprovanteRetencao->CanFocus()) dbComprovanteRetencao->SetFocus();
    rtl::Abort();
}

// The withholding comes off each line's net at confirmation, in discount 1
// as the line dialog puts it: a line never opened there would otherwise be
// paid in full while the receipt says the money was withheld.
void TF_Pagamento_Titulo_Novo_Baixa::DeduzRetencaoLinhas() {
    // Depends on the country alone, not on the panel, so lines are adjusted even when no receipt
    // is being asked for.
    if (!Pais5860()) return;
    db::TQuery& l = Linhas();
    // the company's discount-1 account, for a line that has none (as the line dialog proposes it)
    db::TQuery padrao("Q_ContaRetencao");
    padrao.SetDatabaseName("Data_Base");
    // The inner join gives no row when the company has no discount-1 account, and the lines then
    // keep their account as it is.
    padrao.SQL().SetText(
        "SELECT CD1.CONTA FROM KORVA_FIN.PARAMETROS P\n"
        "  JOIN KORVA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = P.PAG_DESCONTO1\n"
        " WHERE P.CODIGO_EMPRESA = :empresa");
    padrao.ParamByName("empresa").SetAsFloat(Tela().empresa);
    padrao.Open();
    bool mudou = false;
    l.DisableControls();
    for (l.First(); !l.Eof(); l.Next()) {
        const double retencao = Num(l.FieldByName("DESCONTOS"));
        // Compared in whole cents, so noise in the doubles does not count as a difference: 1500.00
        // against 1500.0000001 is 150000 on both sides and the line is skipped. With DESCONTOS 500
        // and DESCONTO1 200 the line is rewritten to 500, not 700, so a second pass finds nothing
        // to do.
        if (retencao <= 0 || rtl::AmountToCents(Num(l.FieldByName("DESCONTO1"))) == rtl::AmountToCents(retencao))
            continue;
        l.Edit();
        l.FieldByName("DESCONTO1").SetAsFloat(retencao);
        // An account already chosen on the line is kept; the company's account fills an empty one.
        if (Num(l.FieldByName("CONTA_CD1")) == 0 && !padrao.IsEmpty())
            l.FieldByName("CONTA_CD1").SetValue(padrao.Fields()[0].Value());
        // Must follow the change to DESCONTO1, since the net is worked out from the line as it now
        // stands.
        l.FieldByName("VALOR_LIQUIDO").SetAsFloat(pagamento::LiquidoLinha(l));
        l.Post();
        mudou = true;
    }
    l.First();
    l.EnableControls();
    if (!mudou) return;
    // ApplyUpdates sends the changed lines and CommitUpdates clears them from the cache, so they
    // are not sent again. The totals come last, to count the new nets.
    l.ApplyUpdates();
    l.CommitUpdates();
    AtualizaTotais(true);
}

// Puts the amount and the supplier into the receipt's row; call it before
// GravaComprovanteRetencao, which sends the row to the database. A zero or negative amount leaves
// the row untouched.
void TF_Pagamento_Titulo_Novo_Baixa::PoeValorRetencao() {
    if (valor_retencao <= 0 || !pnlComprovanteRetencao->Visible()) return;
    db::TQuery& q = *Q_ComprovanteRetencao;
    // The row may already have been posted, and a field can be assigned only in insert or edit
    // state.
    if (q.State() != db::dsInsert && q.State() != db::dsEdit) q.Edit();
    q.FieldByName("VALOR_TRANSACAO").SetAsFloat(valor_retencao);
    q.FieldByName("CODIGO_FORNECEDOR").SetAsFloat(Tela().codigo_fornecedor);
}

// Posts the pending row, sends it and clears the cache. The dataset stays open on the row, so its
// key and number can still be read by the linking and the printing.
void TF_Pagamento_Titulo_Novo_Baixa::GravaComprovanteRetencao() {
    if (!pnlComprovanteRetencao->Visible()) return;
    db::TQuery& q = *Q_ComprovanteRetencao;
    if (q.State() == db::dsInsert || q.State() == db::dsEdit) q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
}

// Gives the key of the receipt to settle with, or 0 when there is none: panel hidden, query closed
// or empty, or number blank.
double TF_Pagamento_Titulo_Novo_Baixa::ComprovanteRetencaoLiquidacao() const {
    if (!pnlComprovanteRetencao->Visible()) return 0;
    const db::TQuery& q = *Q_ComprovanteRetencao;
    if (!q.Active() || q.IsEmpty() ||
        rtl::Trim(q.FieldByName("NUMERO_COMPROVANTE_RETENCAO").AsString()).empty())
        return 0;
    return q.FieldByName("ID_RELACIONAMENTO_RETENCAO_IVA").AsFloat();
}

// Links the receipt to the transaction and has the package generate its figures. Inside this
// method Transacao is the parameter, which hides the member function of the same name used in
// AtualizaTotalRetencao.
void TF_Pagamento_Titulo_Novo_Baixa::GeraComprovanteRetencao(const rtl::Variant& Transacao, bool Vinculado) {
    if (!pnlComprovanteRetencao->Visible()) return;
    db::TQuery& c = *Q_ComprovanteRetencao;
    // A receipt already linked by the caller gets no second link. The insert has to come before
    // the lookup below, which reads the same table.
    if (!Vinculado) {
        auto r = pagamento::Consulta("Q_Relacionamento_Comprovante",
                                     "INSERT INTO KORVA_FIS.RELACIONAMENTO_COMPROVANTE (ID_COMPROVANTE_RETENCAO, "
                                     "ID_TRANSACAO_PAGAMENTO, ID_RELACIONAMENTO) VALUES (:ID_COMPROVANTE_RETENCAO, "
                                     ":ID_TRANSACAO_PAGAMENTO, korva_fis.sq_relacionamento_comprovante.NEXTVAL)");
        r->ParamByName("ID_COMPROVANTE_RETENCAO").SetValue(c.FieldByName("ID_RELACIONAMENTO_RETENCAO_IVA").Value());
        r->ParamByName("ID_TRANSACAO_PAGAMENTO").SetValue(Transacao);
        r->ExecSQL();
    }
    // The transaction is looked up by receipt number, not taken from the parameter, so payments
    // that share a number are considered together. Among linked rows the highest ID_RELACIONAMENTO
    // comes first: with links 10 and 12, the transaction of 12 is used.
    auto t = pagamento::Consulta(
        "Q_TransacaoComprovante",
        "SELECT R.ID_TRANSACAO_PAGAMENTO FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA C\n"
        "  LEFT JOIN KORVA_FIS.RELACIONAMENTO_COMPROVANTE R ON R.ID_COMPROVANTE_RETENCAO = C.ID_RELACIONAMENTO_RETENCAO_IVA\n"
        " WHERE C.NUMERO_COMPROVANTE_RETENCAO = :NUMERO ORDER BY R.ID_RELACIONAMENTO DESC");
    t->ParamByName("NUMERO").SetAsString(rtl::Trim(c.FieldByName("NUMERO_COMPROVANTE_RETENCAO").AsString()));
    t->Open();
    const double transacao = t->IsEmpty() ? 0 : Num(t->FieldByName("ID_TRANSACAO_PAGAMENTO"));
    auto g = pagamento::Consulta("Q_GeraComprovante",
                                 "BEGIN korva_fis.pkg_comprovante_retencao_iva.gerar_comprovante_retencao_iva("
                                 ":p_id_transacao_pagamento, :p_codigo_fornecedor, :p_data_base); END;");
    g->ParamByName("p_id_transacao_pagamento").SetAsFloat(transacao);
    g->ParamByName("p_codigo_fornecedor").SetAsFloat(codigo_fornecedor);
    g->ParamByName("p_data_base").SetAsDateTime(rtl::DateOf(Tela().DateEdit3->Date()));
    g->ExecSQL();
}

void TF_Pagamento_Titulo_Novo_Baixa::OfereceComprovanteRetencao() {
    const bool visivel = pnlComprovanteRetencao->Visible();
    // Cleared before any return, so the next MostraComprovanteRetencao keeps the panel hidden
    // unless existe_retencao is set to 1 again.
    existe_retencao = 0;
    if (!Pais5860() || !visivel) return;
    if (ui::MessageDlg("Deseja Imprimir o Comprovante de Retenção?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) ==
        ui::mrYes)
        ImprimeComprovanteRetencao(*Q_Imprime_Comprovante_Retencao);
}

// Undoes the receipt on both sides: the row in memory, then the stored rows of the transaction.
// The delete goes straight to the database, outside the cached query, and also removes receipts
// already saved under that transaction.
void TF_Pagamento_Titulo_Novo_Baixa::CancelaComprovanteRetencao(const rtl::Variant& Transacao) {
    db::TQuery& q = *Q_ComprovanteRetencao;
    // Cancel drops a row still being edited; CancelUpdates drops one already posted to the cache.
    if (q.State() == db::dsInsert || q.State() == db::dsEdit) q.Cancel();
    q.CancelUpdates();
    if (!Pais5860()) return;
    auto d = pagamento::Consulta("Q_ApagaComprovante",
                                 "DELETE FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA WHERE ID_TRANSACAO_PAGAMENTO = :id");
    d->ParamByName("id").SetValue(Transacao);
    d->ExecSQL();
}

// Prints the receipt held by the dialog through the query it is given, which must have the
// parameter ID_RELACIONAMENTO_RETENCAO_IVA.
void TF_Pagamento_Titulo_Novo_Baixa::ImprimeComprovanteRetencao(db::TQuery& Query) {
    // the receipt's paper: the form "Custom" of 18 x 18 cm on the current printer
    RegistraFormularioImpressora("Custom", 18, 18);
    // Without a selected form the fallback has the same size in millimetres: 18 cm is 180.
    const print::TPaperForm papel = FormularioImpressoraSelecionado().value_or(print::TPaperForm{"Custom", 180, 180});
    // With no current row the key is 0, a value that finds no receipt, so the loop below prints
    // nothing.
    const double chave = Q_ComprovanteRetencao->Active() && !Q_ComprovanteRetencao->IsEmpty()
                             ? Q_ComprovanteRetencao->FieldByName("ID_RELACIONAMENTO_RETENCAO_IVA").AsFloat()
                             : 0;
    Query.Close();
    Query.ParamByName("ID_RELACIONAMENTO_RETENCAO_IVA").SetAsFloat(chave);
    Query.Open();
    for (Query.First(); !Query.Eof(); Query.Next()) {
        const double id = Query.FieldByName("ID_RELACIONAMENTO_RETENCAO_IVA").AsFloat();
        const double layout = Num(Query.FieldByName("ID_LAYOUT_COMPROVANTE_RETENCAO"));
        // the row's own copy feeds the layout, so the walk above keeps its place
        auto linha = pagamento::Consulta("Q_Imprime_Comprovante_Retencao_Linha", Query.SQL().Text());
        linha->ParamByName("ID_RELACIONAMENTO_RETENCAO_IVA").SetAsFloat(id);
        linha->Open();
        print::TDBPipeline pipeline(*linha);
        if (layout <= 0)
            pagamento::Aviso("Layout não informado no cadastro de parametros de retenção IVA! Por favor, verifique!",
                             ui::TMsgDlgType::mtError);
        auto r = pagamento::Consulta("ppQ_Reports", "SELECT ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT FROM "
                                                    "KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :ID");
        r->ParamByName("ID").SetAsFloat(layout);
        r->Open();
        // The earlier test is for parameters that name no layout; this one is for a layout id that
        // has no stored row.
        if (r->IsEmpty())
            pagamento::Aviso("Layout não informado no cadastro de parametros de retenção IVA! Por favor, verifique!",
                             ui::TMsgDlgType::mtError);
        // The template finds its data by the pipeline's name, so the text here must match the one
        // stored in the layout.
        CurrentReport = print::LoadReportTemplate(r->FieldByName("LAYOUT").AsString(),
                                                  {{"RBpp_Imprime_Comprovante_Retencao", &pipeline}});
        // Set after loading, so this paper replaces the size saved in the template.
        CurrentReport->PageSetup.PaperSize = print::TPaperSize::Custom;
        CurrentReport->PageSetup.PaperWidth = papel.Width;
        CurrentReport->PageSetup.PaperLength = papel.Height;
        CurrentReport->ReportTitle = r->FieldByName("DESCRICAO").AsString();
        CurrentReport->AllowPrintToFile = true;
        CurrentReport->DeviceType = "Printer";
        const bool impresso = ImprimeRelatorio(*CurrentReport);
        // The report was given a pointer to this pass's pipeline, so it is released before the
        // pipeline goes out of scope, whether or not it was printed.
        CurrentReport.reset();
        // A report that was not printed keeps its situation and can be offered again.
        if (!impresso) continue;
        // The COMMIT inside the block ends the session's whole transaction, so other pending work
        // on the same connection is made permanent with it. chave and id are the same receipt
        // here, because the query selects by that key.
        auto m = pagamento::Consulta("Q_ComprovanteImpresso",
                                     "BEGIN UPDATE KORVA_FIS.COMPROVANTE_RETENCAO_IVA SET situacao = 'I', data_impresso = "
                                     "SYSDATE WHERE ID_RELACIONAMENTO_RETENCAO_IVA = :id; COMMIT; END;");
        m->ParamByName("id").SetAsFloat(chave);
        m->ExecSQL();
    }
}
