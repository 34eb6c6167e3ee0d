/*
 * Offers the open payables of one supplier in a grid with a tick box per row and sends the ticked
 * keys to key list 99 on OK. CodigoCliente, Empresa, Moeda and dataBase must be filled before the
 * form is shown, because FormShow binds them and opens the query. The three selection buttons
 * share one loop, Marca, and differ only in the rule they pass to it. The query itself leaves out
 * the keys already in list 99, so what OK adds is no longer offered at the next opening.
 */
#include "settlement/U_AdicionarTituloPagar.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"

TF_AdicionarTituloPagar::TF_AdicionarTituloPagar() {
    SetCaption("Adicionar Títulos a Pagar");
    // A company or currency of 0 or null makes DECODE compare the column with itself, so the
    // filter lets the row through; with Empresa 3 it becomes CODIGO_EMPRESA = 3. A payable without
    // an index counts as index 1 on both sides. The window SUM repeats the grand total on each
    // row. CONFIG_KORVA is joined without a key, so it must hold at most one row or the payables
    // would multiply.
    Q_TitulosPagar = settlement::Query(
        "Q_TitulosPagar",
        "SELECT X.*, SUM(X.VALOR) OVER () TOTAL_TIT_PAGAR FROM (\n"
        "SELECT TP.CODIGO_EMPRESA, TP.CODIGO_EMPRESA_LOCAL, TP.SEQUENCIAL_ESPECIE_TITULO, TP.SEQUENCIAL_TITULO_PAGAR,\n"
        "       TP.NUMERO_TITULO, TP.DATA_EMISSAO, TP.DATA_VENCIMENTO, F.RAZAO_SOCIAL FAVORECIDO, I.CIFRA,\n"
        "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(TP.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE,\n"
        "           CASE WHEN K.MOEDA_ESTRANGEIRA1 IS NULL THEN 1 ELSE 0 END) VALOR,\n"
        "       0 SELECIONA\n"
        "  FROM KORVA_FIN.TITULO_PAGAR TP\n"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = TP.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = TP.CODIGO_INDICE\n"
        "  LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1\n"
        " WHERE TP.DATA_BAIXA IS NULL\n"
        "   AND TP.CODIGO_FORNECEDOR = :CODIGO_CLIENTE\n"
        "   AND TP.CODIGO_EMPRESA = DECODE(NVL(:CODIGO_EMPRESA, 0), 0, TP.CODIGO_EMPRESA, :CODIGO_EMPRESA)\n"
        "   AND NVL(TP.CODIGO_INDICE, 1) = DECODE(NVL(:MOEDA, 0), 0, NVL(TP.CODIGO_INDICE, 1), :MOEDA)\n"
        "   AND TP.SEQUENCIAL_TITULO_PAGAR NOT IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 99)) X\n"
        " ORDER BY X.DATA_EMISSAO, X.SEQUENCIAL_TITULO_PAGAR");
    // SELECIONA is a constant of the query and no column of the table, so a tick can only be
    // posted to the client's cache.
    Q_TitulosPagar->SetCachedUpdates(true);
    // the ticks live in the cached rows only
    updTitulosPagar_ = std::make_unique<db::TUpdateSQL>("updTitulosPagar");
    Q_TitulosPagar->SetUpdateObject(updTitulosPagar_.get());
    Q_TitulosPagar->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName("VALOR").SetDisplayFormat(",0.00");
        d.FieldByName("TOTAL_TIT_PAGAR").SetDisplayFormat(",0.00");
    };
    DS_TitulosPagar = std::make_unique<db::TDataSource>(Q_TitulosPagar.get());
    CXGRID_AddTitulosPagar = &settlement::Controle<ui::TDBGrid>(*this, this, "CXGRID_AddTitulosPagar");
    CXGRID_AddTitulosPagar->SetDataSource(DS_TitulosPagar.get());
    CXGRID_AddTitulosPagar->ShowFooter = true;
    CXGRID_AddTitulosPagar->FooterSummaryItems = {{"VALOR", ui::TcxSummaryKind::skSum, ",0.00"}};
    ui::TColumn& tique = CXGRID_AddTitulosPagar->AddColumn("SELECIONA", "", 24);
    tique.Kind = ui::TColumnKind::ckCheck;
    tique.ValueChecked = "1";
    tique.ValueUnchecked = "0";
    // These columns are read-only, which leaves the tick as the one cell the user can edit.
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_EMPRESA", "Empresa"},
             {"CODIGO_EMPRESA_LOCAL", "Empresa Local"},
             {"SEQUENCIAL_ESPECIE_TITULO", "Espécie"},
             {"SEQUENCIAL_TITULO_PAGAR", "Chave"},
             {"NUMERO_TITULO", "Título"},
             {"DATA_EMISSAO", "Emissão"},
             {"DATA_VENCIMENTO", "Vencimento"},
             {"FAVORECIDO", "Favorecido"},
             {"CIFRA", "Moeda"},
             {"VALOR", "Valor Aberto"}})
        CXGRID_AddTitulosPagar->AddColumn(campo, titulo, 80).ReadOnly = true;
    B_SelecionarTodos = &settlement::Controle<ui::TButton>(*this, this, "B_SelecionarTodos", "Selecionar Todos");
    B_DesmarcarTodos = &settlement::Controle<ui::TButton>(*this, this, "B_DesmarcarTodos", "Desmarcar Todos");
    B_InverterSelecao = &settlement::Controle<ui::TButton>(*this, this, "B_InverterSelecao", "Inverter Seleção");
    B_SelecionarTodos->OnClick = [this](ui::TObject*) { B_SelecionarTodosClick(); };
    B_DesmarcarTodos->OnClick = [this](ui::TObject*) { B_DesmarcarTodosClick(); };
    B_InverterSelecao->OnClick = [this](ui::TObject*) { B_InverterSelecaoClick(); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

TF_AdicionarTituloPagar::~TF_AdicionarTituloPagar() {
    // The data source is a member and dies right after this body, before the base class part of
    // the form, so the grid must let go of it here.
    if (CXGRID_AddTitulosPagar) CXGRID_AddTitulosPagar->SetDataSource(nullptr);
}

void TF_AdicionarTituloPagar::FormShow(ui::TObject*) {
    db::TQuery& q = *Q_TitulosPagar;
    // The query has to be closed before it takes new values, as the form may be shown again for
    // another supplier.
    q.Close();
    q.ParamByName("DATA_BASE").SetAsDate(dataBase);
    q.ParamByName("CODIGO_CLIENTE").SetValue(CodigoCliente);
    q.ParamByName("CODIGO_EMPRESA").SetAsInteger(Empresa);
    q.ParamByName("MOEDA").SetAsInteger(Moeda);
    settlement::AbreFormatado(q);
    if (q.IsEmpty())
        ui::MessageDlg("Cliente não possui nenhum titulo a pagar em aberto.", ui::TMsgDlgType::mtWarning, ui::mbOK);
    // With no rows there is nothing to confirm, so OK stays off after the warning.
    B_OK->SetEnabled(!q.IsEmpty());
}

// Passes the tick of each row through Regra and leaves the cursor on the first row. Inverting 0,
// 1, 0 gives 1, 0, 1.
void TF_AdicionarTituloPagar::Marca(int (*Regra)(int)) {
    db::TQuery& q = *Q_TitulosPagar;
    if (!q.Active() || q.IsEmpty()) return;
    for (q.First(); !q.Eof(); q.Next()) {
        const int atual = q.FieldByName("SELECIONA").AsInteger();
        const int novo = Regra(atual);
        // Rows that already have the wanted value are not edited: selecting all over 0, 1, 0 posts
        // only the first and the third.
        if (novo == atual) continue;
        q.Edit();
        q.FieldByName("SELECIONA").SetAsInteger(novo);
        q.Post();
    }
    q.First();
}

void TF_AdicionarTituloPagar::B_SelecionarTodosClick() {
    Marca([](int) { return 1; });
}

void TF_AdicionarTituloPagar::B_DesmarcarTodosClick() {
    Marca([](int) { return 0; });
}

void TF_AdicionarTituloPagar::B_InverterSelecaoClick() {
    // Whatever is not 1 counts as unticked and becomes 1.
    Marca([](int v) { return v == 1 ? 0 : 1; });
}

void TF_AdicionarTituloPagar::B_OKClick(ui::TObject* Sender) {
    db::TQuery& q = *Q_TitulosPagar;
    // A tick just made in the grid may still be in edit state; it is posted first so that the loop
    // below reads it.
    if (q.State() == db::dsEdit) q.Post();
    bool algum = false;
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName("SELECIONA").AsInteger() != 1) continue;
        InsereClausulaIn(99, rtl::Variant(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat()));
        algum = true;
    }
    q.First();
    // Nothing has been added to the list at this point, and returning before the base handler
    // leaves the form's OK unfinished so the user can tick a row.
    if (!algum) {
        ui::MessageDlg("Não Existe Titulo selecionado, verifique", ui::TMsgDlgType::mtWarning, ui::mbOK);
        return;
    }
    TFilter::B_OKClick(Sender);
}
