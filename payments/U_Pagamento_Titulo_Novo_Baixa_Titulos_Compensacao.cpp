/*
 * Lets the user mark rows of a client's open titles and hands the marked keys back through the
 * KORVA.CLAUSULA_IN list. The constructor builds the toolbar, the query and the grid but leaves
 * the query closed, so its parameters must be set and it must be opened before the marking does
 * anything. Marks are "0" or "1" in the query's cache, and the buttons and the grid edit that same
 * column. OK writes the marked keys under key 7 and sets InseriuCompensacao; Cancel writes nothing
 * and clears it.
 */
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao.h"

#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/ui/Dialogs.h"

TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao::TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao() {
    SetCaption("Adicionar Títulos a Receber");
    btnSelecionarTodos = &forms::AddToolButton(*this, *ToolBar1, "btnSelecionarTodos", "Selecionar Todos", "");
    btnSelecionarTodos->OnClick = [this](ui::TObject*) { MarcaTodos(1); };
    btnDesmarcarTodos = &forms::AddToolButton(*this, *ToolBar1, "btnDesmarcarTodos", "Desmarcar Todos", "");
    btnDesmarcarTodos->OnClick = [this](ui::TObject*) { MarcaTodos(0); };
    btnInverterSelecao = &forms::AddToolButton(*this, *ToolBar1, "btnInverterSelecao", "Inverter Seleção", "");
    btnInverterSelecao->OnClick = [this](ui::TObject*) { InverteSelecao(); };
    btnAdiciona = &forms::AddToolButton(*this, *ToolBar1, "btnAdiciona", "&OK", "");
    btnAdiciona->OnClick = [this](ui::TObject*) { btnAdicionaClick(); };
    btnCancela = &forms::AddToolButton(*this, *ToolBar1, "btnCancela", "&Cancela", "");
    btnCancela->OnClick = [this](ui::TObject*) { btnCancelaClick(); };
    // A null or 0 in :CODIGO_EMPRESA or :MOEDA switches that filter off, while :CODIGO_CLIENTE
    // must match. The NOT IN on key 7 uses the same key that btnAdicionaClick fills, so titles
    // taken earlier drop out the next time the query is opened.
    Q_Titulos = pagamento::Consulta(
        "Q_Titulos",
        "SELECT /*PRG# 3740*/ '0' SELECIONADO, T.DATA_VENCIMENTO, T.NUMERO_TITULO, E.CODIGO_ESPECIE,\n"
        "       T.SEQUENCIAL_TITULO_RECEBER, T.DATA_EMISSAO, C.RAZAO_SOCIAL CLIENTE, T.CODIGO_EMPRESA,\n"
        "       T.CODIGO_EMPRESA_LOCAL, I.CIFRA,\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE) VALOR_ABERTO\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.ID_ENTIDADE\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
        " WHERE T.DATA_BAIXA IS NULL\n"
        "   AND KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE) > 0\n"
        "   AND T.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
        "   AND (NVL(:CODIGO_EMPRESA, 0) = 0 OR T.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
        "   AND (NVL(:MOEDA, 0) = 0 OR T.CODIGO_INDICE = :MOEDA)\n"
        "   AND T.SEQUENCIAL_TITULO_RECEBER NOT IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7)\n"
        " ORDER BY T.DATA_VENCIMENTO");
    // the check column lives in the cache only
    Q_Titulos->SetCachedUpdates(true);
    upd_Titulos = std::make_unique<db::TUpdateSQL>("upd_Titulos");
    // The literal '0' behind SELECIONADO has no column to write to. This statement sets DUMMY to
    // itself, so applying the cached marks would change no title.
    upd_Titulos->ModifySQL().SetText("UPDATE DUAL SET DUMMY = DUMMY");
    Q_Titulos->SetUpdateObject(upd_Titulos.get());
    Q_Titulos->AfterOpen = [](db::TDataSet& d) {
        if (db::TField* f = d.FindField("VALOR_ABERTO")) f->SetDisplayFormat(",0.00");
    };
    grdTitulos = &ui::CreateControl<ui::TcxGrid>(*this, "grdTitulos", this);
    grdTitulosTV = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "grdTitulosTV", grdTitulos);
    grdTitulos->Levels().Add(*grdTitulosTV);
    const std::pair<const char*, const char*> cols[] = {
        {"SELECIONADO", ""},          {"DATA_VENCIMENTO", "Vencimento"}, {"NUMERO_TITULO", "Título"},
        {"CODIGO_ESPECIE", "Espécie"}, {"SEQUENCIAL_TITULO_RECEBER", "Chave"}, {"DATA_EMISSAO", "Emissão"},
        {"CLIENTE", "Cliente"},        {"CODIGO_EMPRESA", "Empresa"},     {"CODIGO_EMPRESA_LOCAL", "Empresa Local"},
        {"CIFRA", "Moeda"},            {"VALOR_ABERTO", "Valor Aberto"}};
    // The mark is the one column left editable; the others show data of the title.
    for (auto [c, t] : cols) grdTitulosTV->AddColumn(c, t).ReadOnly = std::string(c) != "SELECIONADO";
    DS_Titulos = std::make_unique<db::TDataSource>(Q_Titulos.get());
    grdTitulosTV->SetDataSource(DS_Titulos.get());
}

TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao::~TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao() {
    // The data source, a member, is destroyed before the base class part of the form, so the grid
    // view lets go of it here while both still exist.
    grdTitulosTV->SetDataSource(nullptr);
}

void TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao::MarcaTodos(int valor) {
    db::TQuery& q = *Q_Titulos;
    if (!q.Active() || q.IsEmpty()) return;
    const db::TBookmark atual = q.GetBookmark();
    const std::string v = std::to_string(valor);
    // Rows that already hold the value are skipped, which saves an edit and a post for each.
    // Writing a mark means standing on its row, so the cursor walks the whole query and goes back
    // to the user's row at the end.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("SELECIONADO").AsString() != v) {
            q.Edit();
            q.FieldByName("SELECIONADO").SetAsString(v);
            q.Post();
        }
    if (q.BookmarkValid(atual)) q.GotoBookmark(atual);
}

void TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao::InverteSelecao() {
    db::TQuery& q = *Q_Titulos;
    if (!q.Active() || q.IsEmpty()) return;
    const db::TBookmark atual = q.GetBookmark();
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        // Any value other than "1" counts as unmarked and becomes "1".
        q.FieldByName("SELECIONADO").SetAsString(q.FieldByName("SELECIONADO").AsString() == "1" ? "0" : "1");
        q.Post();
    }
    if (q.BookmarkValid(atual)) q.GotoBookmark(atual);
}

int TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao::QuantidadeSelecionados() {
    db::TQuery& q = *Q_Titulos;
    if (!q.Active()) return 0;
    // A mark just clicked in the grid may still be an unposted edit; posting it first makes the
    // count include it. btnAdicionaClick depends on this too, because it counts before it reads
    // the marks.
    if (q.State() == db::dsEdit) q.Post();
    int n = 0;
    const db::TBookmark atual = q.GetBookmark();
    for (q.First(); !q.Eof(); q.Next()) n += q.FieldByName("SELECIONADO").AsString() == "1" ? 1 : 0;
    if (q.BookmarkValid(atual)) q.GotoBookmark(atual);
    return n;
}

void TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao::btnAdicionaClick() {
    if (QuantidadeSelecionados() == 0) pagamento::Aviso("Não há Títulos selecionados!", ui::TMsgDlgType::mtWarning);
    db::TQuery& q = *Q_Titulos;
    // One key goes in per marked row. The cursor is not put back, since the form closes right
    // after with mrOk.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("SELECIONADO").AsString() == "1")
            InsereClausulaIn(7, rtl::Variant(q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
    InseriuCompensacao = true;
    SetModalResult(ui::mrOk);
}

void TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao::btnCancelaClick() {
    InseriuCompensacao = false;
    SetModalResult(ui::mrCancel);
}
