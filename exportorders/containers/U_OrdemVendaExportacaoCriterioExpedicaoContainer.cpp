/*
 * Edits the shipping criteria of one container product, each a date range with a quantity, and
 * copies a criterion to other products of the same container. Showing the form loads the criteria
 * of the product row current in the container form; moving to, posting or deleting a criterion
 * then reloads the product list, whose tick tells which products hold an equal one. Criteria go
 * through a cached query with its own statements, while ticks are written by direct SQL. Both
 * paths refuse a sum above the product's quantity. Closing the form puts a yes or no into the
 * container form's product row, so that row has to stay current while the dialog is open.
 */
#include "exportorders/containers/U_OrdemVendaExportacaoCriterioExpedicaoContainer.h"

#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_OrdemVendaExportacaoCriterioExpedicaoContainer* F_OrdemVendaExportacaoCriterioExpedicaoContainer = nullptr;

namespace {

using rtl::Variant;

bool Nulo(const Variant& v) { return v.IsNullOrEmpty() || v.AsString().empty(); }
// Blank counts as zero, so a missing quantity fails the "greater than zero" test and adds nothing
// to a sum.
double Num(const Variant& v) { return Nulo(v) ? 0.0 : v.AsFloat(); }

// The columns of the insert. Each name serves as column and as parameter, so it must also be a
// field of the criteria query. A column added here isn't picked up by the update statement, which
// lists its own.
const char* const Colunas[] = {"ID_CRITERIO_EXP_CONTAINER", "ID_CONTAINER_PRODUTO", "ID_CONTAINER", "CODIGO_EMPRESA",
                               "SEQUENCIAL_PRODUTO", "DATA_INICIAL", "DATA_FINAL", "QUANTIDADE", "USUARIO_CRIACAO"};

// The sum refused: the figures as the user typed them.
[[noreturn]] void RecusaSoma(double soma, double quantidade) {
    ui::MessageDlg("A Soma das Quantidades informada nos critérios(" + rtl::FloatToStr(soma) +
                       ") ultrapassou a quantidade do item do container(" + rtl::FloatToStr(quantidade) + ")!",
                   ui::TMsgDlgType::mtError, ui::mbOK);
    // Abort raises an exception, which keeps the noreturn promise and stops the post that asked
    // for the check.
    rtl::Abort();
}

}  // namespace

// Adds up the stored quantities of one container product, leaving out one criterion if given. With
// 10, 20 and 5 stored, leaving out the 20 gives 15. A null key becomes -1, which no key drawn from
// an ascending positive sequence matches, so the sum is then 35. It sees the table and not the
// cached rows, so edits must reach the database before the next check.
double SomaCriteriosProduto(db::Connection& c, const Variant& idContainerProduto, const Variant& excetoCriterio) {
    auto st = c.Prepare(
        "SELECT /*PROG# 7537*/ NVL(SUM(QUANTIDADE), 0) FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER\n"
        " WHERE ID_CONTAINER_PRODUTO = :id_container_produto AND ID_CRITERIO_EXP_CONTAINER <> NVL(:id_criterio, -1)");
    st->Bind(0, idContainerProduto);
    st->Bind(1, excetoCriterio);
    return st->Step() ? Num(st->Column(0)) : 0.0;
}

// Keeps a reference to the container form and binds to its product query, so that query must exist
// before this form is built and outlive it.
TF_OrdemVendaExportacaoCriterioExpedicaoContainer::TF_OrdemVendaExportacaoCriterioExpedicaoContainer(
    TF_OrdemVendaExportacaoDetalheContainer& container)
    : Container(container) {
    SetCaption("Critério Expedição Container");
    // The check boxes belong to the container product and not to a criterion: ticking one edits
    // the row of the container form's own query.
    DS_Produto_ = std::make_unique<db::TDataSource>(Container.Q_ContainerProduto.get());
    auto caixa = [&](const char* nome, const char* texto, const char* campo) {
        auto& c = ui::CreateControl<ui::TDBCheckBox>(*this, nome, this);
        c.SetCaption(texto);
        // The flags are stored as 1 and 0.
        c.ValueChecked = "1";
        c.ValueUnchecked = "0";
        c.SetDataSource(DS_Produto_.get());
        c.SetDataField(campo);
        return &c;
    };
    ckbPermiteCarregarProducaoDia =
        caixa("ckbPermiteCarregarProducaoDia", "Permite Carregar Produção Dia", "PERMITE_CARREGAR_PRODUCAO_DIA");
    ckbDesativarContrato =
        caixa("ckbDesativarContrato", "Desativar Validação do Contrato de Produção", "DESATIVAR_CONTRATO");
    ckbDesativarTolerancia = caixa("ckbDesativarTolerancia", "Desativar Tolerância", "DESATIVAR_TOLERANCIA_EXPEDICAO");

    Q_CriterioExpedicao = forms::Consulta(
        "Q_CriterioExpedicao",
        "SELECT /*PROG# 7537*/ C.* FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER C\n"
        " WHERE C.ID_CONTAINER_PRODUTO = :id_container_produto ORDER BY C.DATA_INICIAL, C.ID_CRITERIO_EXP_CONTAINER");
    Upd_CriterioExpedicao = std::make_unique<db::TUpdateSQL>("Upd_CriterioExpedicao");
    // Both lists grow in the same loop, so names and values can't get out of step:
    // "ID_CRITERIO_EXP_CONTAINER, ID_CONTAINER_PRODUTO" goes with ":ID_CRITERIO_EXP_CONTAINER,
    // :ID_CONTAINER_PRODUTO". The comma is left out while the text is still empty.
    std::string nomes, valores;
    for (const char* c : Colunas) {
        nomes += std::string(nomes.empty() ? "" : ", ") + c;
        valores += std::string(valores.empty() ? ":" : ", :") + c;
    }
    Upd_CriterioExpedicao->InsertSQL().SetText("/*PROG# 7537*/ INSERT INTO KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER (" + nomes +
                                               ") VALUES (" + valores + ")");
    // The row is found by its old key, and only dates, quantity and user can change. A criterion
    // never moves to another product through an edit.
    Upd_CriterioExpedicao->ModifySQL().SetText(
        "/*PROG# 7537*/ UPDATE KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER SET DATA_INICIAL = :DATA_INICIAL,\n"
        "  DATA_FINAL = :DATA_FINAL, QUANTIDADE = :QUANTIDADE, USUARIO_CRIACAO = :USUARIO_CRIACAO\n"
        " WHERE ID_CRITERIO_EXP_CONTAINER = :OLD_ID_CRITERIO_EXP_CONTAINER");
    Upd_CriterioExpedicao->DeleteSQL().SetText(
        "/*PROG# 7537*/ DELETE FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER\n"
        " WHERE ID_CRITERIO_EXP_CONTAINER = :OLD_ID_CRITERIO_EXP_CONTAINER");
    // With cached updates a post stays in memory until it is applied through the update object,
    // which supplies the three statements above.
    Q_CriterioExpedicao->SetCachedUpdates(true);
    Q_CriterioExpedicao->SetUpdateObject(Upd_CriterioExpedicao.get());
    Q_CriterioExpedicao->AfterInsert = [this](db::TDataSet&) { Q_CriterioExpedicaoAfterInsert(); };
    Q_CriterioExpedicao->BeforePost = [this](db::TDataSet&) { Q_CriterioExpedicaoBeforePost(); };
    // The row is handed on for writing first and the product list read afterwards, because its
    // query looks in the table for criteria equal to the current one. In the other order the ticks
    // would show the state before the change.
    Q_CriterioExpedicao->AfterPost = [this](db::TDataSet& d) {
        GravaContainerJa(static_cast<db::TQuery&>(d));
        AbreProdutos();
    };
    // A deletion needs the same two steps: the removal is written, then the ticks are read for the
    // criterion that is now current, if one is left.
    Q_CriterioExpedicao->AfterDelete = [this](db::TDataSet& d) {
        GravaContainerJa(static_cast<db::TQuery&>(d));
        AbreProdutos();
    };
    // The ticks belong to the current criterion, so moving to another one makes the product list
    // stale.
    Q_CriterioExpedicao->AfterScroll = [this](db::TDataSet&) { AbreProdutos(); };
    DS_CriterioExpedicao = std::make_unique<db::TDataSource>(Q_CriterioExpedicao.get());

    DTVCriterio = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "DTVCriterio", this);
    DTVCriterio->AddColumn("DATA_INICIAL", "Data Inicial", 90);
    DTVCriterio->AddColumn("DATA_FINAL", "Data Final", 90);
    DTVCriterio->AddColumn("QUANTIDADE", "Quantidade", 90);
    DTVCriterio->SetDataSource(DS_CriterioExpedicao.get());
    b_adiciona = &ui::CreateSpeedButton(*this, "b_adiciona", this, "Inclui Item", [this](ui::TObject* s) { b_adicionaClick(s); });
    b_exclui = &ui::CreateSpeedButton(*this, "b_exclui", this, "Exclui Item", [this](ui::TObject* s) { b_excluiClick(s); });

    // the container's products and whether each has the current criterion
    Q_Produtos = forms::Consulta(
        "Q_Produtos",
        "SELECT /*PROG# 7537*/ CP.ID_CONTAINER_PRODUTO, CP.ID_CONTAINER, CP.CODIGO_EMPRESA, CP.SEQUENCIAL_PRODUTO,\n"
        "       P.CODIGO_PRODUTO, P.DESCRICAO, CP.QUANTIDADE,\n"
        "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER C\n"
        "                          WHERE C.ID_CONTAINER_PRODUTO = CP.ID_CONTAINER_PRODUTO\n"
        "                            AND C.DATA_INICIAL = :data_inicial AND C.DATA_FINAL = :data_final\n"
        "                            AND C.QUANTIDADE = :quantidade) THEN 1 ELSE 0 END ALTERAR\n"
        "  FROM KORVA_VEN.CONTAINER_PRODUTO CP JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = CP.SEQUENCIAL_PRODUTO\n"
        " WHERE CP.ID_CONTAINER = :id_container\n"
        " ORDER BY CP.ID_CONTAINER, CP.CODIGO_EMPRESA, P.DESCRICAO");
    // never written: a tick copies or removes a criterion at once
    Q_Produtos->SetCachedUpdates(true);
    // Left without statements on purpose of the design above: the row itself has no table to go
    // to, as ALTERAR is computed by the query.
    Upd_Produtos = std::make_unique<db::TUpdateSQL>("Upd_Produtos");
    Q_Produtos->SetUpdateObject(Upd_Produtos.get());
    Q_Produtos->BeforePost = [this](db::TDataSet&) { Q_ProdutosBeforePost(); };
    // The work was done before the post, so the cached change is marked as settled and doesn't
    // stay pending.
    Q_Produtos->AfterPost = [this](db::TDataSet& d) { static_cast<db::TQuery&>(d).CommitUpdates(); };
    DS_Produtos = std::make_unique<db::TDataSource>(Q_Produtos.get());
    gbProdutos = &ui::CreateControl<ui::TGroupBox>(*this, "gbProdutos", this);
    gbProdutos->SetCaption("Produtos do Container");
    DTVProdutos = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "DTVProdutos", gbProdutos);
    for (const char* c : {"CODIGO_EMPRESA", "CODIGO_PRODUTO", "DESCRICAO"}) DTVProdutos->AddColumn(c).ReadOnly = true;
    DTVProdutos->Columns(0).TitleCaption = "Empresa";
    DTVProdutos->Columns(1).TitleCaption = "Produto";
    DTVProdutos->Columns(2).TitleCaption = "Descrição";
    auto& alterar = DTVProdutos->AddColumn("ALTERAR", "Alterar", 50);
    alterar.Kind = ui::TColumnKind::ckCheck;
    alterar.ValueChecked = "1";
    alterar.ValueUnchecked = "0";
    // Posts as soon as the box changes, without waiting for the user to leave the row. The post is
    // what runs Q_ProdutosBeforePost and so copies or removes the criterion.
    alterar.Properties.OnEditValueChanged = [this](ui::TObject*) {
        if (Q_Produtos->State() != db::dsBrowse) Q_Produtos->Post();
    };
    // the edited product's own row is not ticked from here
    DTVProdutos->OnCanFocusRecord = [this](ui::TcxGridDBTableView&, int linha, bool&) {
        // Read by row index, since the row is only about to take the focus.
        const Variant chave = Q_Produtos->ValueAt(linha, Q_Produtos->FieldByName("ID_CONTAINER_PRODUTO"));
        // Column 3 is ALTERAR, added after the three text columns, so inserting a column before it
        // means changing this index. With product 51 being edited, the box is locked on row 51 and
        // free on row 52.
        DTVProdutos->Columns(3).ReadOnly = Num(chave) == Num(Produto("ID_CONTAINER_PRODUTO").AsVariant());
    };
    DTVProdutos->SetDataSource(DS_Produtos.get());
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
}

TF_OrdemVendaExportacaoCriterioExpedicaoContainer::~TF_OrdemVendaExportacaoCriterioExpedicaoContainer() {
    // The global is cleared only if it still points to this instance, so destroying an older form
    // doesn't wipe the pointer to a newer one.
    if (F_OrdemVendaExportacaoCriterioExpedicaoContainer == this) F_OrdemVendaExportacaoCriterioExpedicaoContainer = nullptr;
}

// A field of the row current in the container form. It is looked up at each call, so the result
// follows that query's cursor.
db::TField& TF_OrdemVendaExportacaoCriterioExpedicaoContainer::Produto(const char* nome) {
    return Container.Q_ContainerProduto->FieldByName(nome);
}

void TF_OrdemVendaExportacaoCriterioExpedicaoContainer::FormShow(ui::TObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
    // The parameter takes effect on opening, so the query is closed first; otherwise the criteria
    // of the product shown before would remain.
    Q_CriterioExpedicao->Close();
    Q_CriterioExpedicao->ParamByName("id_container_produto").SetValue(Produto("ID_CONTAINER_PRODUTO").AsVariant());
    Q_CriterioExpedicao->Open();
    AbreProdutos();
}

// Reloads the product list for the current criterion. It closes first and returns with the list
// closed when there is no criterion, so no box can be ticked without something to copy.
void TF_OrdemVendaExportacaoCriterioExpedicaoContainer::AbreProdutos() {
    Q_Produtos->Close();
    if (!Q_CriterioExpedicao->Active() || Q_CriterioExpedicao->IsEmpty()) return;
    db::TDataSet& c = *Q_CriterioExpedicao;
    // On a new criterion these values are still null. An SQL comparison with null is never true,
    // so the products then show unticked.
    Q_Produtos->ParamByName("data_inicial").SetValue(c.FieldByName("DATA_INICIAL").AsVariant());
    Q_Produtos->ParamByName("data_final").SetValue(c.FieldByName("DATA_FINAL").AsVariant());
    Q_Produtos->ParamByName("quantidade").SetValue(c.FieldByName("QUANTIDADE").AsVariant());
    Q_Produtos->ParamByName("id_container").SetValue(Produto("ID_CONTAINER").AsVariant());
    Q_Produtos->Open();
}

void TF_OrdemVendaExportacaoCriterioExpedicaoContainer::b_adicionaClick(ui::TObject*) {
    // Append fires the AfterInsert handler, which fills in the keys; the user only types dates and
    // quantity.
    Q_CriterioExpedicao->Append();
    if (DTVCriterio->CanFocus()) DTVCriterio->SetFocus();
}

void TF_OrdemVendaExportacaoCriterioExpedicaoContainer::b_excluiClick(ui::TObject*) {
    if (DTVCriterio->CanFocus()) DTVCriterio->SetFocus();
    if (!Q_CriterioExpedicao->Active() || Q_CriterioExpedicao->IsEmpty()) return;
    // Deleting fires AfterDelete, which passes the removal on for writing, so there is no later
    // step at which to take it back.
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes)
        Q_CriterioExpedicao->Delete();
}

// Completes a new row with what the grid doesn't show. The key is drawn now and not at the post,
// because the sum check needs it to leave the row itself out; an abandoned insert just leaves a
// gap in the sequence.
void TF_OrdemVendaExportacaoCriterioExpedicaoContainer::Q_CriterioExpedicaoAfterInsert() {
    db::TDataSet& c = *Q_CriterioExpedicao;
    c.FieldByName("ID_CRITERIO_EXP_CONTAINER").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_CRITERIO_EXP_CONTAINER"));
    // The four names exist in both queries, which lets one loop copy them from the product row.
    for (const char* f : {"ID_CONTAINER_PRODUTO", "ID_CONTAINER", "CODIGO_EMPRESA", "SEQUENCIAL_PRODUTO"})
        c.FieldByName(f).SetValue(Produto(f).AsVariant());
    c.FieldByName("USUARIO_CRIACAO").SetAsString(UsuarioBanco());
}

// Checks run from cheap to costly: required fields, order of dates, then the sum read from the
// database. A failed check shows its message and aborts, so the row stays in edit and nothing is
// written.
void TF_OrdemVendaExportacaoCriterioExpedicaoContainer::Q_CriterioExpedicaoBeforePost() {
    db::TDataSet& c = *Q_CriterioExpedicao;
    if (c.FieldByName("DATA_INICIAL").IsNull() || c.FieldByName("DATA_FINAL").IsNull() ||
        Num(c.FieldByName("QUANTIDADE").AsVariant()) <= 0) {
        ui::MessageBox("Informe todos os dados para poder gravar o registro !", ".:: Advertência ::.",
                       ui::MB_ICONWARNING | ui::MB_OK);
        rtl::Abort();
    }
    // Neither date is null at this point. Equal dates pass, so a criterion may cover a single day.
    if (c.FieldByName("DATA_INICIAL").AsDateTime() > c.FieldByName("DATA_FINAL").AsDateTime()) {
        ui::MessageDlg("A Data Final deverá ser maior que a Data Inicial! ", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // The row's own key is left out because its stored quantity is about to be replaced. For a
    // product of 100 with 60 and 30 stored, raising the 30 to 40 gives 60 + 40 = 100; without the
    // exclusion the old 30 would be counted too, giving 130.
    const double soma = SomaCriteriosProduto(Q_CriterioExpedicao->Database()->Engine(),
                                             c.FieldByName("ID_CONTAINER_PRODUTO").AsVariant(),
                                             c.FieldByName("ID_CRITERIO_EXP_CONTAINER").AsVariant()) +
                        Num(c.FieldByName("QUANTIDADE").AsVariant());
    const double quantidade = Num(Produto("QUANTIDADE").AsVariant());
    // Reaching the product's quantity exactly is allowed: 100 of 100 passes, 101 is refused.
    if (soma > quantidade) RecusaSoma(soma, quantidade);
}

// A tick copies the current criterion to the ticked product row, under that
// row's own key so it is listed and summed with that product's criteria; a
// cleared tick removes that copy.
void TF_OrdemVendaExportacaoCriterioExpedicaoContainer::Q_ProdutosBeforePost() {
    db::TDataSet& p = *Q_Produtos;
    db::TDataSet& c = *Q_CriterioExpedicao;
    // At this point the field already holds the new value of the box, so 1 means it has just been
    // ticked.
    const bool marcado = Num(p.FieldByName("ALTERAR").AsVariant()) == 1;
    db::Connection& banco = Q_Produtos->Database()->Engine();
    const Variant chave = p.FieldByName("ID_CONTAINER_PRODUTO").AsVariant();
    const Variant inicial = c.FieldByName("DATA_INICIAL").AsVariant(), final_ = c.FieldByName("DATA_FINAL").AsVariant(),
                  quantidade = c.FieldByName("QUANTIDADE").AsVariant();
    if (marcado) {
        // The copy will be a new row, so nothing is left out of the sum. For a product of 50 with
        // 20 stored, copying 30 passes and copying 31 is refused, before anything is inserted.
        const double soma = SomaCriteriosProduto(banco, chave, Variant::Null()) + Num(quantidade);
        if (soma > Num(p.FieldByName("QUANTIDADE").AsVariant())) RecusaSoma(soma, Num(p.FieldByName("QUANTIDADE").AsVariant()));
        // Goes straight to the connection, outside the cached query, and draws its own key from
        // the sequence. The values are bound by position and must keep the order of the column
        // list after the key.
        banco.Execute(
            "INSERT /*PROG# 7537*/ INTO KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER (ID_CRITERIO_EXP_CONTAINER, ID_CONTAINER_PRODUTO,\n"
            "  ID_CONTAINER, CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, DATA_INICIAL, DATA_FINAL, QUANTIDADE, USUARIO_CRIACAO)\n"
            "VALUES (KORVA_VEN.SQ_CRITERIO_EXP_CONTAINER.NEXTVAL, :1, :2, :3, :4, :5, :6, :7, :8)",
            {chave, p.FieldByName("ID_CONTAINER").AsVariant(), p.FieldByName("CODIGO_EMPRESA").AsVariant(),
             p.FieldByName("SEQUENCIAL_PRODUTO").AsVariant(), inicial, final_, quantidade, Variant(UsuarioBanco())});
    } else {
        // The copy keeps no link to the criterion it came from, so it is found by product, dates
        // and quantity. All criteria of that product with the same three values go together.
        banco.Execute(
            "DELETE /*PROG# 7537*/ FROM KORVA_VEN.CRITERIO_EXPEDICAO_CONTAINER\n"
            " WHERE ID_CONTAINER = :1 AND ID_CONTAINER_PRODUTO = :2 AND CODIGO_EMPRESA = :3 AND SEQUENCIAL_PRODUTO = :4\n"
            "   AND DATA_INICIAL = :5 AND DATA_FINAL = :6 AND QUANTIDADE = :7",
            {p.FieldByName("ID_CONTAINER").AsVariant(), chave, p.FieldByName("CODIGO_EMPRESA").AsVariant(),
             p.FieldByName("SEQUENCIAL_PRODUTO").AsVariant(), inicial, final_, quantidade});
    }
}

void TF_OrdemVendaExportacaoCriterioExpedicaoContainer::FormClose(ui::TObject*, ui::TCloseAction&) {
    // Posting a pending criterion runs the same checks as in the grid; a refusal leaves by
    // exception before the product row is touched.
    if (Q_CriterioExpedicao->State() != db::dsBrowse) Q_CriterioExpedicao->Post();
    db::TQuery& produto = *Container.Q_ContainerProduto;
    if (produto.State() != db::dsBrowse) produto.Post();
    // Changes made through the check boxes have just been posted. The row is opened for editing
    // again to take the flag and is left in that state, so the post is up to the owner of the
    // query.
    produto.Edit();
    // Tells whether the product has criteria, judged by the list as it stands after the pending
    // post.
    produto.FieldByName("CRITERIOS").SetAsString(Q_CriterioExpedicao->IsEmpty() ? "Não" : "Sim");
}
