/*
 * Builds a modal pick list of open receivable titles and hands the ticked keys back through
 * database key lists rather than a return value. The constructor prepares the query and the grid
 * but does not open the query, so the caller binds the four parameters and opens it before showing
 * the form. Ticks live in the query's cached CHECADO column; B_SelecionarTodosClick sets them in
 * bulk and B_OkClick reads them back row by row.
 */
#include "settlement/U_Liquidacao_Titulo_Seleciona_Titulo.h"

#include "common/routines/U_RotinasGlobais.h"

TF_Liquidacao_Titulo_Seleciona_Titulo::TF_Liquidacao_Titulo_Seleciona_Titulo() {
    SetCaption("Selecionar Título");
    Q_Pesquisa_titulo = std::make_unique<db::TQuery>("Q_Pesquisa_titulo");
    Q_Pesquisa_titulo->SetDatabaseName("Data_Base");
    // Titles already in key list 1 are left out, so one picked earlier is not offered again. A
    // null SITUACAO_APROVACAO counts as approved, and the left join keeps titles that have no
    // species.
    Q_Pesquisa_titulo->SQL().SetText(
        "SELECT TR.CODIGO_EMPRESA, TR.SEQUENCIAL_TITULO_RECEBER, E.CODIGO_ESPECIE, TR.NUMERO_TITULO, TR.DATA_EMISSAO,\n"
        "       SUBSTR(korva_fin.descricao_titulo_receber(tr.sequencial_titulo_receber), 1, 40) DESCRICAO,\n"
        "       TR.DATA_VENCIMENTO, TR.VALOR,\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(TR.SEQUENCIAL_TITULO_RECEBER, :data_base) "
        "VALOR_ATUALIZADO,\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_ABERTO,\n"
        "       0 CHECADO\n"
        "  FROM KORVA_FIN.TITULO_RECEBER TR\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = TR.SEQUENCIAL_ESPECIE_TITULO\n"
        " WHERE TR.DATA_BAIXA IS NULL AND NVL(TR.SITUACAO_APROVACAO, 'A') = 'A'\n"
        "   AND (TR.CODIGO_EMPRESA = :codigo_empresa OR :codigo_empresa = 0) AND TR.CODIGO_EMPRESA_LOCAL = :LOCAL\n"
        "   AND TR.NUMERO_TITULO LIKE :numero_titulo || '%'\n"
        "   AND TR.SEQUENCIAL_TITULO_RECEBER NOT IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)\n"
        "   AND TR.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS)\n"
        " ORDER BY TR.NUMERO_TITULO, TR.SEQUENCIAL_TITULO_RECEBER");
    // CHECADO is a literal 0 in the select, so rows start unticked and there is no table column
    // behind it. Cached updates let Post keep the tick in memory.
    Q_Pesquisa_titulo->SetCachedUpdates(true);
    Q_Pesquisa_titulo->SetUpdateObject(&semGravacao_);
    Q_Pesquisa_titulo->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat("##,###,##0.00");
    };
    DS_Pesquisa_titulo = std::make_unique<db::TDataSource>(Q_Pesquisa_titulo.get());

    B_SelecionarTodos = &forms::AddToolButton(*this, *ToolBar1, "B_SelecionarTodos", "Se&lecionar Todos", "");
    B_Ok = &forms::AddToolButton(*this, *ToolBar1, "B_Ok", "&Ok", "");
    B_SelecionarTodos->OnClick = [this](ui::TObject*) { B_SelecionarTodosClick(); };
    B_Ok->OnClick = [this](ui::TObject*) { B_OkClick(); };

    DBTSelecionaTitulo = &ui::CreateControl<ui::TDBGrid>(*this, "DBTSelecionaTitulo", this);
    DBTSelecionaTitulo->SetAlign(ui::TAlign::alClient);
    DBTSelecionaTitulo->SetTabStop(true);
    DBTSelecionaTitulo->SetDataSource(DS_Pesquisa_titulo.get());
    ui::TColumn& tique = DBTSelecionaTitulo->AddColumn("CHECADO", "");
    tique.Kind = ui::TColumnKind::ckCheck;
    tique.ValueChecked = "1";
    tique.ValueUnchecked = "0";
    // The tick is posted as soon as it changes, so the row does not stay in edit state until the
    // cursor moves.
    tique.Properties.OnEditValueChanged = [this](ui::TObject*) {
        if (Q_Pesquisa_titulo->State() == db::dsEdit) Q_Pesquisa_titulo->Post();
    };
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_EMPRESA", "Emp."},
             {"SEQUENCIAL_TITULO_RECEBER", "Chave"},
             {"CODIGO_ESPECIE", "Esp."},
             {"NUMERO_TITULO", "Título"},
             {"DATA_EMISSAO", "Emissão"},
             {"DESCRICAO", "Favorecido"},
             {"DATA_VENCIMENTO", "Vencimento"},
             {"VALOR", "Valor"},
             {"VALOR_ABERTO", "Valor Aberto"}})
        DBTSelecionaTitulo->AddColumn(campo, titulo).ReadOnly = true;
}

TF_Liquidacao_Titulo_Seleciona_Titulo::~TF_Liquidacao_Titulo_Seleciona_Titulo() {
    // The grid lets go of the data source here because the members holding it and the query are
    // destroyed right after this body.
    if (DBTSelecionaTitulo) DBTSelecionaTitulo->SetDataSource(nullptr);
}

void TF_Liquidacao_Titulo_Seleciona_Titulo::B_SelecionarTodosClick() {
    db::TQuery& q = *Q_Pesquisa_titulo;
    if (!q.Active()) return;
    for (int linha : DBTSelecionaTitulo->ShownRows()) {
        // ShownRows counts from 0 and record numbers from 1, so row 0 is record 1.
        q.SetRecNo(linha + 1);
        q.Edit();
        q.FieldByName("CHECADO").SetAsInteger(1);
        q.Post();
    }
}

void TF_Liquidacao_Titulo_Seleciona_Titulo::B_OkClick() {
    SetModalResult(ui::mrOk);
    db::TQuery& q = *Q_Pesquisa_titulo;
    // A tick still in edit is posted before the loop moves the cursor and reads the rows.
    if (q.State() == db::dsEdit) q.Post();
    for (int linha : DBTSelecionaTitulo->ShownRows()) {
        q.SetRecNo(linha + 1);
        if (q.FieldByName("CHECADO").AsInteger() != 1) continue;
        if (q.FieldByName("SEQUENCIAL_TITULO_RECEBER").IsNull()) continue;
        const rtl::Variant chave(q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
        // List 1 is the one this form's own query excludes; the same key goes to both lists, so
        // they stay in step for the picked titles.
        InsereClausulaIn(1, chave);
        InsereClausulaIn(11, chave);
    }
}
