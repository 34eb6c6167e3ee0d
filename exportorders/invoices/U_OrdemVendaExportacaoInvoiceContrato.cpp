/*
 * Runs the invoice's exchange-contract page, which has two parallel halves: advances and
 * applications. A bool, adiantamento, picks the half throughout, and both use the same table, told
 * apart by its ADIANTAMENTO column. The constructor creates the datasets, Monta then builds the
 * grids on them, and Abre loads the rows of the current invoice. Rows change either inline,
 * through AfterInsert, BeforePost and an immediate write, or through the buttons, which open
 * TF_MovimentoContratoCambio and reload the grid afterwards. Bank and contract number are only
 * shown; what is stored is the contract key that LeContrato finds.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceContrato.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/invoices/U_MovimentoContratoCambio.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;

// Shows the message, then raises, so it never returns. Called from BeforePost it cancels the post;
// called from a button it ends the action before anything is opened.
[[noreturn]] void Recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

double Numero(const db::TField& f) { return f.IsNull() ? 0 : f.AsFloat(); }
// Unlike the field overload, this one also takes an empty string as 0, which AsFloat should not be
// asked to convert.
double Numero(const Variant& v) { return v.IsNullOrEmpty() ? 0 : v.AsFloat(); }

// The movements of one kind of the invoice with their contract and bank, and
// the kind's earliest and latest link dates.
std::string SqlMovimentos(bool adiantamento) {
    // ORDER BY 7 means the seventh column, DATA_MOVIMENTO, so a column added before it would
    // change the sort. A movement without a date of its own counts on its creation day, in the
    // list as in the earliest and latest dates. VALOR_TAXA and VALOR_REAIS exist for applications
    // only, which is why the code below tests adiantamento before touching them.
    return std::string(
               "SELECT /*PRG #7309*/ M.ID_MOVIMENTO_CONTRATO_CAMBIO, M.ID_CONTRATO_CAMBIO, M.ID_INVOICE, M.CODIGO_EMPRESA,\n"
               "       M.DATA_CRIACAO, M.USUARIO_CRIACAO, NVL(M.DATA_MOVIMENTO, TRUNC(M.DATA_CRIACAO)) DATA_MOVIMENTO,\n"
               "       M.VALOR, M.ADIANTAMENTO, M.OBSERVACAO, M.DATA_LIQUIDACAO, C.NUMERO_CONTRATO, C.CODIGO_BANCO,\n"
               "       B.NOME NOME_BANCO,\n"
               "       (SELECT MIN(NVL(X.DATA_MOVIMENTO, TRUNC(X.DATA_CRIACAO))) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO X\n"
               "         WHERE X.ID_INVOICE = M.ID_INVOICE AND X.ADIANTAMENTO = M.ADIANTAMENTO) MENOR_DATA_MOVIMENTO,\n"
               "       (SELECT MAX(NVL(X.DATA_MOVIMENTO, TRUNC(X.DATA_CRIACAO))) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO X\n"
               "         WHERE X.ID_INVOICE = M.ID_INVOICE AND X.ADIANTAMENTO = M.ADIANTAMENTO) MAIOR_DATA_MOVIMENTO") +
           (adiantamento ? "" : ",\n       C.VALOR_CAMBIO VALOR_TAXA, M.VALOR * C.VALOR_CAMBIO VALOR_REAIS") +
           "\n  FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO M\n"
           "  JOIN KORVA_FIN.CONTRATO_CAMBIO C ON C.ID_CONTRATO_CAMBIO = M.ID_CONTRATO_CAMBIO\n"
           "  JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
           " WHERE M.ID_INVOICE = :ID_INVOICE AND M.ADIANTAMENTO = " +
           (adiantamento ? "1" : "0") + "\n ORDER BY 7, M.ID_MOVIMENTO_CONTRATO_CAMBIO";
}

// The company group of :EMPRESA: itself, the companies it is a branch of,
// and every branch of those.
constexpr const char* GrupoEmpresa =
    "(SELECT :EMPRESA FROM DUAL\n"
    "  UNION SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA\n"
    "  UNION SELECT G.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL G\n"
    "         WHERE G.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F\n"
    "                                     WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))";

// Value in the national currency, rounded as screen amounts are.
double ValorReais(double valor, double taxa) { return static_cast<double>(rtl::AmountToCents(valor * taxa)) / 100.0; }

}  // namespace

// Both datasets must exist before Monta, since CriaGrade dereferences them and binds the grids to
// their data sources.
TPaginaContratoCambioInvoice::TPaginaContratoCambioInvoice() {
    CriaDataset(true);
    CriaDataset(false);
}

// The grids belong to the editor while the data sources belong to this page, so the grids are
// detached before the data sources go. The pointers are null when Monta never ran.
TPaginaContratoCambioInvoice::~TPaginaContratoCambioInvoice() {
    for (ui::TcxGridDBTableView* g : {DTVAdiantamento, DTVAplicacao})
        if (g) g->SetDataSource(nullptr);
}

void TPaginaContratoCambioInvoice::CriaDataset(bool adiantamento) {
    // The query keeps a raw pointer to the update object, and the data source one to the query.
    // Moving the unique_ptrs into the members at the end leaves the objects where they are, so
    // these pointers stay valid.
    auto upd = std::make_unique<db::TUpdateSQL>(adiantamento ? "UPD_Adiantamento" : "UPD_Aplicacao");
    upd->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO (ID_MOVIMENTO_CONTRATO_CAMBIO, ID_CONTRATO_CAMBIO, ID_INVOICE,\n"
        "  CODIGO_EMPRESA, DATA_MOVIMENTO, VALOR, ADIANTAMENTO, OBSERVACAO, DATA_CRIACAO, USUARIO_CRIACAO)\n"
        "VALUES (:ID_MOVIMENTO_CONTRATO_CAMBIO, :ID_CONTRATO_CAMBIO, :ID_INVOICE, :CODIGO_EMPRESA, :DATA_MOVIMENTO, :VALOR,\n"
        "  :ADIANTAMENTO, :OBSERVACAO, SYSDATE, USER)");
    // Neither this statement nor the insert writes bank or contract number. A change to them
    // reaches the database only as the ID_CONTRATO_CAMBIO that BeforePost looks up.
    upd->ModifySQL().SetText(
        "UPDATE KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO SET ID_CONTRATO_CAMBIO = :ID_CONTRATO_CAMBIO,\n"
        "  DATA_MOVIMENTO = :DATA_MOVIMENTO, VALOR = :VALOR, OBSERVACAO = :OBSERVACAO\n"
        " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = :OLD_ID_MOVIMENTO_CONTRATO_CAMBIO");
    upd->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = :OLD_ID_MOVIMENTO_CONTRATO_CAMBIO");
    auto q = std::make_unique<db::TQuery>(adiantamento ? "Q_Adiantamento" : "Q_Aplicacao");
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(SqlMovimentos(adiantamento));
    q->SetCachedUpdates(true);
    q->SetUpdateObject(upd.get());
    q->AfterOpen = [this, adiantamento](db::TDataSet& d) {
        d.FieldByName("VALOR").SetDisplayFormat(",0.00");
        if (!adiantamento) {
            d.FieldByName("VALOR_REAIS").SetDisplayFormat(",0.00");
            d.FieldByName("VALOR_TAXA").SetDisplayFormat(",0.0000");
        }
        // Read at each opening, so a changed mask takes effect when the dataset is next opened; an
        // empty parameter removes the mask.
        const Variant mascara = ParametroExportacao("MASCARA_CONTRATO_CAMBIO");
        d.FieldByName("NUMERO_CONTRATO").SetEditMask(mascara.IsNullOrEmpty() ? "" : rtl::Trim(mascara.AsString()));
    };
    q->AfterInsert = [this, adiantamento](db::TDataSet& d) { AfterInsert(d, adiantamento); };
    q->BeforePost = [this, adiantamento](db::TDataSet& d) { BeforePost(d, adiantamento); };
    // With cached updates a post or delete stays in the dataset at first, so both events hand the
    // query to GravaJa straight away, and the totals are refreshed after that. The cast holds
    // because these handlers are set on a TQuery only.
    auto grava = [this](db::TDataSet& d) {
        GravaJa(static_cast<db::TQuery&>(d));
        AtualizaTotais();
    };
    q->AfterPost = grava;
    q->AfterDelete = grava;
    auto ds = std::make_unique<db::TDataSource>(q.get());
    if (adiantamento) {
        UPD_Adiantamento = std::move(upd);
        Q_Adiantamento = std::move(q);
        DS_Adiantamento = std::move(ds);
    } else {
        UPD_Aplicacao = std::move(upd);
        Q_Aplicacao = std::move(q);
        DS_Aplicacao = std::move(ds);
    }
}

void TPaginaContratoCambioInvoice::Monta(ui::TCustomForm& Editor, ui::TWinControl& Pagina) {
    editor_ = &Editor;
    pagina_ = &Pagina;
    CriaGrade(true);
    CriaGrade(false);
}

void TPaginaContratoCambioInvoice::CriaGrade(bool adiantamento) {
    ui::TCustomForm& Editor = *editor_;
    ui::TWinControl* pagina = pagina_;
    auto& grupo = ui::CreateControl<ui::TGroupBox>(Editor, adiantamento ? "gbAdiantamentos" : "gbAplicacoes", pagina);
    grupo.SetCaption(adiantamento ? "A&diantamentos Contrato Câmbio" : "&Aplicações Contrato Câmbio");
    auto& painel = ui::CreateControl<ui::TPanel>(Editor, adiantamento ? "pnlAdiantamentos" : "pnlAplicacoes", &grupo);
    auto botao = [&](const char* nome, const char* caption, void (TPaginaContratoCambioInvoice::*acao)(bool)) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(Editor, nome, &painel);
        b.SetCaption(caption);
        // Binds the half of the page to the button, so one Inclui, Altera and Exclui serve both
        // grids.
        b.OnClick = [this, acao, adiantamento](ui::TObject*) { (this->*acao)(adiantamento); };
        return &b;
    };
    // The grid handlers below keep this reference, so the query object must stay the same for as
    // long as they can fire; Abre therefore closes and reopens it instead of creating another.
    db::TQuery& q = adiantamento ? *Q_Adiantamento : *Q_Aplicacao;
    auto& g = ui::CreateControl<ui::TcxGridDBTableView>(Editor, adiantamento ? "DTVAdiantamento" : "DTVAplicacao", &grupo);
    g.AddColumn("DATA_MOVIMENTO", "Data", 80);
    ui::TColumn& banco = g.AddColumn("CODIGO_BANCO", "Banco", 60);
    banco.Kind = ui::TColumnKind::ckButton;
    banco.Properties.OnButtonClick = [this, &q](ui::TObject*) { PesquisaBanco(q); };
    banco.Properties.OnEditValueChanged = [&q](ui::TObject*) {
        q.FieldByName("NOME_BANCO").SetValue(
            BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", q.FieldByName("CODIGO_BANCO").AsVariant()));
    };
    g.AddColumn("NOME_BANCO", "Nome", 180).ReadOnly = true;
    ui::TColumn& contrato = g.AddColumn("NUMERO_CONTRATO", "Contrato Câmbio", 110);
    contrato.Kind = ui::TColumnKind::ckButton;
    contrato.Properties.OnButtonClick = [this, &q, adiantamento](ui::TObject*) { PesquisaContrato(q, adiantamento); };
    if (!adiantamento) {
        // Typing a contract number passes a null bank, which lets LeContrato search all banks and
        // fill in rate, value and bank name. Its result is not used here: an unknown number is
        // refused later, in BeforePost.
        contrato.Properties.OnEditValueChanged = [this, &q](ui::TObject*) { LeContrato(q, Variant::Null(), true); };
        g.AddColumn("VALOR_TAXA", "Taxa", 70).ReadOnly = true;
    }
    ui::TColumn& valor = g.AddColumn("VALOR", "Valor", 90);
    if (!adiantamento) {
        valor.Properties.OnEditValueChanged = [&q](ui::TObject*) {
            // Keeps the national value in step while the amount is edited: 1000 at rate 5.4321
            // shows 5432.10. A null amount or rate gives 0.
            q.FieldByName("VALOR_REAIS").SetAsFloat(ValorReais(Numero(q.FieldByName("VALOR")), Numero(q.FieldByName("VALOR_TAXA"))));
        };
        g.AddColumn("VALOR_REAIS", "Valor (R$)", 100).ReadOnly = true;
    }
    g.AddColumn("OBSERVACAO", "Observação", 200);
    g.ShowFooter = true;
    // VALOR must stay the first summary item, because SomaAdiantamentos and SomaAplicacoes read
    // the footer at index 0.
    g.FooterSummaryItems = {{"VALOR", ui::TcxSummaryKind::skSum, ",0.00"}};
    if (!adiantamento) g.FooterSummaryItems.push_back({"VALOR_REAIS", ui::TcxSummaryKind::skSum, ",0.00"});
    g.SetDataSource(adiantamento ? DS_Adiantamento.get() : DS_Aplicacao.get());
    // the menus carry their entries without an action, as they always did
    auto& menu = ui::Create<ui::TPopupMenu>(Editor, adiantamento ? "PopupMenuAdiantamento" : "PopupMenuAplicacao");
    menu.AddItem(Editor, adiantamento ? "AdicionaAdiantamento" : "AdicionaAplicacao", "Adiciona",
                 ui::ShortCut(ui::VK_INSERT, 0));
    menu.AddItem(Editor, adiantamento ? "ExcluiAdiantamento" : "ExcluiAplicacao", "Exclui",
                 ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    g.SetPopupMenu(&menu);
    if (adiantamento) {
        gbAdiantamentos = &grupo;
        pnlAdiantamentos = &painel;
        DTVAdiantamento = &g;
        PopupMenuAdiantamento = &menu;
        btnIncluirAdiantamentoContrato = botao("btnIncluirAdiantamentoContrato", "Inclui Item", &TPaginaContratoCambioInvoice::Inclui);
        btnAlteraAdiantamentoContrato = botao("btnAlteraAdiantamentoContrato", "Altera Item", &TPaginaContratoCambioInvoice::Altera);
        btnExcluirAdiantamentoContrato = botao("btnExcluirAdiantamentoContrato", "Exclui Item", &TPaginaContratoCambioInvoice::Exclui);
    } else {
        gbAplicacoes = &grupo;
        pnlAplicacoes = &painel;
        DTVAplicacao = &g;
        PopupMenuAplicacao = &menu;
        btnIncluirAplicacoesContrato = botao("btnIncluirAplicacoesContrato", "Inclui Item", &TPaginaContratoCambioInvoice::Inclui);
        btnAlterarAplicacoesContrato = botao("btnAlterarAplicacoesContrato", "Altera Item", &TPaginaContratoCambioInvoice::Altera);
        btnExcluirAplicacoesContrato = botao("btnExcluirAplicacoesContrato", "Exclui Item", &TPaginaContratoCambioInvoice::Exclui);
    }
}

// The invoice key is set while the query is closed and takes effect on opening, so this has to run
// again whenever IdInvoice() changes. A null key matches no movement and leaves both grids empty.
void TPaginaContratoCambioInvoice::Abre() {
    for (db::TQuery* q : {Q_Adiantamento.get(), Q_Aplicacao.get()}) {
        q->Close();
        q->ParamByName("ID_INVOICE").SetValue(IdInvoice());
        q->Open();
    }
}

// The two flags act at different levels: permite governs the button panels, the new-item row and
// the grid as a whole, editavel only the columns. With permite true and editavel false the cells
// are locked but the buttons still work.
void TPaginaContratoCambioInvoice::Configura(bool permite, bool editavel) {
    for (ui::TPanel* p : {pnlAdiantamentos, pnlAplicacoes}) {
        p->SetEnabled(permite);
        p->SetVisible(permite);
    }
    for (ui::TcxGridDBTableView* g : {DTVAdiantamento, DTVAplicacao}) {
        g->NewItemRow.Visible = permite;
        g->SetReadOnly(!permite);
        for (int i = 0; i < g->ColumnCount(); ++i) {
            ui::TColumn& c = g->Columns(i);
            // These columns are looked up or calculated, so they stay read-only even when the rest
            // may be edited.
            const bool calculada = c.FieldName == "NOME_BANCO" || c.FieldName == "VALOR_TAXA" || c.FieldName == "VALOR_REAIS";
            c.ReadOnly = calculada || !editavel;
        }
    }
}

// Takes the sum from the grid's footer instead of a query. A closed or empty dataset gives 0
// without touching the grid; otherwise Monta must have run.
double TPaginaContratoCambioInvoice::SomaAdiantamentos() const {
    return Q_Adiantamento->Active() && !Q_Adiantamento->IsEmpty() ? Numero(DTVAdiantamento->FooterSummaryValue(0)) : 0.0;
}

double TPaginaContratoCambioInvoice::SomaAplicacoes() const {
    return Q_Aplicacao->Active() && !Q_Aplicacao->IsEmpty() ? Numero(DTVAplicacao->FooterSummaryValue(0)) : 0.0;
}

void TPaginaContratoCambioInvoice::AfterInsert(db::TDataSet& d, bool adiantamento) {
    // The key is drawn as soon as the row is inserted, so BeforePost can already pass it to the
    // balance functions. A cancelled row leaves its number unused.
    d.FieldByName("ID_MOVIMENTO_CONTRATO_CAMBIO").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_MOVIMENTO_CONTRATO_CAMBIO"));
    d.FieldByName("CODIGO_EMPRESA").SetValue(Ordem("CODIGO_EMPRESA"));
    d.FieldByName("ADIANTAMENTO").SetAsInteger(adiantamento ? 1 : 0);
    d.FieldByName("ID_INVOICE").SetValue(IdInvoice());
    d.FieldByName("VALOR").SetAsFloat(0);
    const Variant preferido = Ordem("NUMERO_CONTRATO_PREFERENCIA");
    // Only advances start with the order's preferred contract, and a number made of blanks counts
    // as none. ID_CONTRATO_CAMBIO is not set here; LeContrato finds it when the row is posted.
    if (adiantamento && !preferido.IsNullOrEmpty() && !rtl::Trim(preferido.AsString()).empty()) {
        d.FieldByName("CODIGO_BANCO").SetValue(Ordem("CODIGO_BANCO_PREFERENCIA"));
        d.FieldByName("NOME_BANCO").SetValue(Ordem("NOME_BANCO_PREFERENCIA"));
        d.FieldByName("NUMERO_CONTRATO").SetValue(preferido);
    }
}

// Finds the contract by its number within the company group and writes its key into the row;
// returns false and leaves the row as it is when there is none. A null bank matches any bank, and
// if several contracts fit, the lowest ID_CONTRATO_CAMBIO is taken. The row must already be in
// edit or insert state.
bool TPaginaContratoCambioInvoice::LeContrato(db::TDataSet& d, const Variant& banco, bool aplicacao) {
    db::TQuery q("Q_ContratoGrupo");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(std::string("SELECT C.ID_CONTRATO_CAMBIO, C.VALOR_CAMBIO, C.CODIGO_BANCO, B.NOME\n"
                                "  FROM KORVA_FIN.CONTRATO_CAMBIO C JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
                                " WHERE C.NUMERO_CONTRATO = :NUMERO AND (:BANCO IS NULL OR C.CODIGO_BANCO = :BANCO)\n"
                                "   AND C.CODIGO_EMPRESA IN ") +
                    GrupoEmpresa + "\n ORDER BY C.ID_CONTRATO_CAMBIO");
    q.ParamByName("NUMERO").SetValue(d.FieldByName("NUMERO_CONTRATO").AsVariant());
    q.ParamByName("BANCO").SetValue(banco);
    // An application searches the group of the order's company, an advance that of the company
    // stored in the row.
    q.ParamByName("EMPRESA").SetValue(aplicacao ? Ordem("CODIGO_EMPRESA") : d.FieldByName("CODIGO_EMPRESA").AsVariant());
    q.Open();
    if (q.IsEmpty()) return false;
    d.FieldByName("ID_CONTRATO_CAMBIO").SetValue(q.FieldByName("ID_CONTRATO_CAMBIO").AsVariant());
    // Advances have no rate or national value in their query, so these fields may be touched for
    // applications only.
    if (aplicacao) {
        d.FieldByName("VALOR_TAXA").SetValue(q.FieldByName("VALOR_CAMBIO").AsVariant());
        d.FieldByName("VALOR_REAIS")
            .SetAsFloat(ValorReais(Numero(d.FieldByName("VALOR")), Numero(q.FieldByName("VALOR_CAMBIO"))));
        d.FieldByName("NOME_BANCO").SetValue(q.FieldByName("NOME").AsVariant());
    }
    return true;
}

void TPaginaContratoCambioInvoice::BeforePost(db::TDataSet& d, bool adiantamento) {
    // A new invoice is saved before the movement that refers to it is written in AfterPost.
    if (InvoiceNova()) GravaInvoice();
    // Looks the contract up again at every post, as the bank or number may have been typed or
    // preset without its key being set.
    if (!LeContrato(d, d.FieldByName("CODIGO_BANCO").AsVariant(), !adiantamento)) Recusa("Contrato Câmbio inexistente !");
    // an inline row links money like the movement list does: the same checks
    VerificaValorVinculo(d.FieldByName("VALOR").AsVariant());
    // A settled movement skips the balance checks that follow, but not the contract and value
    // checks above.
    if (!d.FieldByName("DATA_LIQUIDACAO").IsNull()) return;
    db::TQuery s("Q_SaldoVinculo");
    s.SetDatabaseName("Data_Base");
    s.SQL().SetText(
        "SELECT KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_INVOICE_FINANC(:MOVIMENTO, :INVOICE, SYSDATE)\n"
        "         VALOR_SALDO_FINANCEIRO,\n"
        "       KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_CONTRATO(:MOVIMENTO, :CONTRATO) VALOR_SALDO_CONTRATO\n"
        "  FROM DUAL");
    s.ParamByName("MOVIMENTO").SetValue(d.FieldByName("ID_MOVIMENTO_CONTRATO_CAMBIO").AsVariant());
    s.ParamByName("INVOICE").SetValue(d.FieldByName("ID_INVOICE").AsVariant());
    s.ParamByName("CONTRATO").SetValue(d.FieldByName("ID_CONTRATO_CAMBIO").AsVariant());
    s.Open();
    VerificaSaldosVinculo(s.FieldByName("VALOR_SALDO_FINANCEIRO").AsVariant(),
                          s.FieldByName("VALOR_SALDO_CONTRATO").AsVariant(), Numero(d.FieldByName("VALOR")));
}

void TPaginaContratoCambioInvoice::PesquisaBanco(db::TQuery& q) {
    const Variant v = F_PesquisaGlobal5->Open(
        "SELECT CODIGO_BANCO \"Código\", NOME \"Nome\" FROM KORVA_FIN.BANCO", 1, 2, 3, pgStyle::pgWordSearch, "");
    if (v.IsNullOrEmpty()) return;
    // Edit state comes before the field writes. The name is fetched here as well, since the
    // column's change handler answers to edits made in the grid.
    forms::PoeEmEdicao(q);
    q.FieldByName("CODIGO_BANCO").SetValue(v);
    q.FieldByName("NOME_BANCO").SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", v));
}

void TPaginaContratoCambioInvoice::PesquisaContrato(db::TQuery& q, bool adiantamento) {
    const Variant banco = q.FieldByName("CODIGO_BANCO").AsVariant();
    // The contract search is limited to one bank, so without a bank it stops before opening.
    if (banco.IsNullOrEmpty()) {
        ui::MessageBox("Informe o Banco do Contrato de Câmbio!", "Atenção", ui::MB_OK | ui::MB_ICONWARNING);
        rtl::Abort();
    }
    const Variant v = F_PesquisaGlobal5->Open(
        std::string("SELECT C.NUMERO_CONTRATO \"Número\",\n"
                    "       DECODE(C.OPERACAO, 'P', 'Pronto', 'C', 'ACC', 'E', 'ACE') \"Operação\"\n"
                    "  FROM KORVA_FIN.CONTRATO_CAMBIO C\n"
                    " WHERE C.CODIGO_BANCO = :BANCO AND C.CODIGO_EMPRESA IN ") +
            GrupoEmpresa,
        {{"BANCO", banco}, {"EMPRESA", Ordem("CODIGO_EMPRESA")}}, 1, 2, 3, pgStyle::pgWordSearch, "");
    if (v.IsNullOrEmpty()) return;
    forms::PoeEmEdicao(q);
    q.FieldByName("NUMERO_CONTRATO").SetValue(v);
    // An application needs rate and national value on screen at once. An advance shows neither, so
    // its contract key can wait for BeforePost.
    if (!adiantamento) LeContrato(q, banco, true);
}

void TPaginaContratoCambioInvoice::Inclui(bool adiantamento) {
    // The balance is tested only when adding; Altera and Exclui open the list without this test.
    if (SaldoInvoice() <= 0) Recusa("Operação não permitida! A Invoice não possui Saldo.");
    AbreMovimentoContratoCambio(0, adiantamento ? 1 : 0, adiantamento ? *Q_Adiantamento : *Q_Aplicacao);
}

void TPaginaContratoCambioInvoice::Altera(bool adiantamento) {
    db::TQuery& q = adiantamento ? *Q_Adiantamento : *Q_Aplicacao;
    if (!q.IsEmpty()) AbreMovimentoContratoCambio(1, adiantamento ? 1 : 0, q);
}

void TPaginaContratoCambioInvoice::Exclui(bool adiantamento) {
    db::TQuery& q = adiantamento ? *Q_Adiantamento : *Q_Aplicacao;
    // A settled movement is refused before the list is opened. On an empty grid the button does
    // nothing and shows no message.
    if (!q.IsEmpty() && !q.FieldByName("DATA_LIQUIDACAO").IsNull())
        Recusa("Operação não permitida! O Movimento de Contratos de Câmbio já foi liquidado.");
    if (!q.IsEmpty()) AbreMovimentoContratoCambio(2, adiantamento ? 1 : 0, q);
}

// Opens the movement list for this invoice and starts one action on it: Modo 0 adds, 1 alters and
// any other value deletes. The invoice is saved first, before the list exists, so a failed save
// leaves nothing to release.
void TPaginaContratoCambioInvoice::AbreMovimentoContratoCambio(int Modo, int Adiantamento, db::TQuery& Dataset) {
    GravaInvoice();
    TF_MovimentoContratoCambio& lista = ui::Create<TF_MovimentoContratoCambio>(*editor_, "F_MovimentoContratoCambio");
    // always, also after an error: the list goes and the grid shows the database
    auto libera = [&] {
        editor_->FreeComponent(lista);
        Dataset.Close();
        Dataset.Open();
    };
    try {
        lista.CadastroInvoice = true;
        lista.vId_Invoice = Numero(IdInvoice());
        lista.vAdiantamentoInvoice = Adiantamento == 1;
        // Settling is allowed only when the parameter is exactly 1; a missing parameter counts as
        // 0 and forbids it.
        lista.vPermitirLiquidar = Numero(ParametroExportacao("PERMITE_LIQ_CONTRATO_INVOICE")) == 1;
        lista.RestringeInvoice(IdInvoice());
        lista.Q_Empresa->Close();
        lista.Q_Empresa->Open();
        lista.DBLookupComboBox1->SetKeyValue(Ordem("CODIGO_EMPRESA"));
        if (!Dataset.IsEmpty()) {
            lista.RestringeMovimento(Dataset.FieldByName("ID_MOVIMENTO_CONTRATO_CAMBIO").AsVariant());
            // The range runs from the earliest to the latest movement of this kind on the invoice,
            // so the current row's date always falls inside it.
            lista.Abre(0, Dataset.FieldByName("MENOR_DATA_MOVIMENTO").AsDateTime(),
                       Dataset.FieldByName("MAIOR_DATA_MOVIMENTO").AsDateTime());
        } else {
            // With no movement to take dates from, the list covers the 30 days up to the server's
            // date: on 31 March it starts on 1 March.
            const rtl::TDateTime hoje = rtl::DateOf(DataHoraServidor());
            lista.Abre(Numero(Ordem("CODIGO_EMPRESA")), hoje - 30, hoje);
        }
        lista.InverterCamposInvoiceContratoCambio();
        if (Modo == 0) lista.B_NovoClick(nullptr);
        else if (Modo == 1) lista.B_AlteraClick(nullptr);
        else lista.B_ExcluiClick(nullptr);
    } catch (...) {
        // The normal path calls libera outside the try block, so an error raised while releasing
        // does not bring it back here for a second run.
        libera();
        throw;
    }
    libera();
}
