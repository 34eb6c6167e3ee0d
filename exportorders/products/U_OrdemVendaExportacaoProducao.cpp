/*
 * Runs the release grid of an export order, with one row per company that has an active production
 * line and a tick saying whether the order is released to it. The constructor builds the query and
 * its events, Monta binds the grid to them, and Abre loads an order and keeps its id for the later
 * writes. A changed tick goes through LiberadoChange to the row's post, where
 * Q_OrdemLinhaOPBeforePost inserts or deletes the release row directly. Unticking can also remove
 * the company's distributed items, in the same transaction as the release.
 */
#include "exportorders/products/U_OrdemVendaExportacaoProducao.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform//ui/Dialogs.h"

namespace {

using rtl::Variant;

// NULL counts as zero, so an empty LIBERADO reads as not released.
double Numero(const db::TField& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// Each name in Params must match a parameter of Sql. No transaction is opened here, so a caller
// that needs several statements to stand or fall together has to open one itself.
void Executa(const std::string& Nome, const std::string& Sql, const std::vector<std::pair<const char*, Variant>>& Params) {
    db::TQuery q(Nome);
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(Sql);
    for (const auto& [nome, valor] : Params) q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
}

}  // namespace

TAbaProducaoOrdemVenda::TAbaProducaoOrdemVenda() {
    // the release rows are written by the row's post, not by the cache
    UPD_OrdemLinhaOP = std::make_unique<db::TUpdateSQL>("UPD_OrdemLinhaOP");
    Q_OrdemLinhaOP = std::make_unique<db::TQuery>("Q_OrdemLinhaOP");
    Q_OrdemLinhaOP->SetDatabaseName("Data_Base");
    // The order filter sits in the join and not in the WHERE, so a company without a release still
    // gets a row, with a null key and LIBERADO 0.
    Q_OrdemLinhaOP->SQL().SetText(
        "SELECT OLP.ID_ORDEM_VENDA_LINHA_PRODUCAO, OLP.ID_ORDEM_VENDA, OLP.CODIGO_EMPRESA, E.CODIGO_EMPRESA EMPRESA,\n"
        "       E.RAZAO_SOCIAL, E.SIF,\n"
        "       CASE WHEN OLP.ID_ORDEM_VENDA_LINHA_PRODUCAO IS NULL THEN 0 ELSE 1 END LIBERADO\n"
        "  FROM KORVA_FIS.EMPRESA E\n"
        "  LEFT JOIN KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO OLP\n"
        "    ON OLP.CODIGO_EMPRESA = E.CODIGO_EMPRESA AND OLP.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
        " WHERE EXISTS (SELECT 1 FROM KORVA_PCP.LINHA_PRODUCAO L WHERE L.CODIGO_EMPRESA = E.CODIGO_EMPRESA AND L.ATIVA = 1)\n"
        " ORDER BY E.CODIGO_EMPRESA");
    Q_OrdemLinhaOP->SetCachedUpdates(true);
    Q_OrdemLinhaOP->SetUpdateObject(UPD_OrdemLinhaOP.get());
    // The rows come from the company list, so the grid must not add one; Abort ends the attempt
    // without a message.
    Q_OrdemLinhaOP->BeforeInsert = [](db::TDataSet&) { rtl::Abort(); };
    Q_OrdemLinhaOP->BeforePost = [this](db::TDataSet& d) { Q_OrdemLinhaOPBeforePost(d); };
    // BeforePost has already written to the table, so the cached change is only marked as done
    // here.
    Q_OrdemLinhaOP->AfterPost = [](db::TDataSet& d) { d.CommitUpdates(); };
    DS_OrdemLinhaOP = std::make_unique<db::TDataSource>(Q_OrdemLinhaOP.get());
}

// The controls are created on the editor while the data source belongs to this object, so the view
// is unbound before the members are destroyed. The pointer is null when Monta never ran.
TAbaProducaoOrdemVenda::~TAbaProducaoOrdemVenda() {
    if (DbtvProducao) {
        DbtvProducao->SetPopupMenu(nullptr);
        DbtvProducao->SetDataSource(nullptr);
    }
}

void TAbaProducaoOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba) {
    pnlLiberacao = &ui::CreateControl<ui::TPanel>(Editor, "pnlLiberacao", &Aba);
    DbtvProducao = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DbtvProducao", pnlLiberacao);
    ui::TcxGridDBTableView& g = *DbtvProducao;
    g.AddColumn("EMPRESA", "Empresa", 60).ReadOnly = true;
    g.AddColumn("RAZAO_SOCIAL", "Razão Social", 300).ReadOnly = true;
    g.AddColumn("SIF", "SIF", 60).ReadOnly = true;
    ui::TColumn& liberado = g.AddColumn("LIBERADO", "Liberado", 60);
    liberado.Kind = ui::TColumnKind::ckCheck;
    liberado.ValueChecked = "1";
    liberado.ValueUnchecked = "0";
    liberado.Properties.OnEditValueChanged = [this](ui::TObject*) { LiberadoChange(); };
    g.OnDblClick = [this](ui::TObject*) { AlteraItem(); };
    g.OnExit = [this](ui::TObject*) { Posta(); };
    g.SetDataSource(DS_OrdemLinhaOP.get());
}

void TAbaProducaoOrdemVenda::Abre(double Id) {
    IdOrdemVenda = Id;
    Q_OrdemLinhaOP->Close();
    Q_OrdemLinhaOP->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(Id));
    Q_OrdemLinhaOP->Open();
    // The format is set after each Open, once the fields of the result exist.
    Q_OrdemLinhaOP->FieldByName("EMPRESA").SetDisplayFormat("0");
}

void TAbaProducaoOrdemVenda::Posta() {
    if (Q_OrdemLinhaOP->State() == db::dsEdit) Q_OrdemLinhaOP->Post();
}

void TAbaProducaoOrdemVenda::ExcluiDistribuicaoProducao(double IdOrdem, double CodigoEmpresa) {
    Executa("Q_ExcluiDistribuicao",
            "/*PRG #7313*/ DELETE FROM KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO\n"
            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ID_ORDEM_VENDA = :ID_ORDEM_VENDA",
            {{"CODIGO_EMPRESA", Variant(CodigoEmpresa)}, {"ID_ORDEM_VENDA", Variant(IdOrdem)}});
}

// A tick is posted straight away. An untick first looks for distributed items, asks when there are
// some, and then deletes them and the release together.
void TAbaProducaoOrdemVenda::LiberadoChange() {
    db::TDataSet& d = *Q_OrdemLinhaOP;
    if (d.State() != db::dsEdit) return;
    if (Numero(d.FieldByName("LIBERADO")) != 0) {
        d.Post();
        return;
    }
    const double empresa = Numero(d.FieldByName("EMPRESA"));
    // FormatFloat with "0" puts the order id into the condition as plain digits, for example 1520.
    const Variant distribuido = BuscaValorCampo("KORVA_VEN.ITEM_DISTRIBUICAO_PRODUCAO", "COUNT(*)", "CODIGO_EMPRESA",
                                                "ID_ORDEM_VENDA = " + rtl::FormatFloat("0", IdOrdemVenda),
                                                Variant(empresa));
    const bool temDistribuicao = !distribuido.IsNullOrEmpty() && distribuido.AsFloat() > 0;
    if (temDistribuicao &&
        ui::Application().MessageBox("Existe Distribuição feita para a Empresa \"" +
                                         d.FieldByName("RAZAO_SOCIAL").AsString() +
                                         "\"!\rDeseja desmarcá-la e excluir os itens distribuídos relativos a esta "
                                         "Empresa?",
                                     ".:: Confirmação ::.", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) {
        // Cancel brings the tick back before Abort stops the event.
        d.Cancel();
        rtl::Abort();
    }
    // the distributed items and the release leave together
    db::TDatabase& banco = *Q_OrdemLinhaOP->Database();
    // When a transaction is already open, its owner commits or rolls back; this method only ends
    // one it started.
    const bool propria = !banco.InTransaction();
    if (propria) banco.StartTransaction();
    try {
        if (temDistribuicao) ExcluiDistribuicaoProducao(IdOrdemVenda, empresa);
        d.Post();
        if (propria) banco.Commit();
    } catch (...) {
        if (propria && banco.InTransaction()) banco.Rollback();
        throw;
    }
}

// The post writes the release itself: ticked inserts a row unless one is stored, unticked deletes
// it. An exception here stops the post, so the grid row stays in edit.
void TAbaProducaoOrdemVenda::Q_OrdemLinhaOPBeforePost(db::TDataSet& d) {
    db::TField& chave = d.FieldByName("ID_ORDEM_VENDA_LINHA_PRODUCAO");
    if (Numero(d.FieldByName("LIBERADO")) != 0) {
        // A key that is still stored means the company is already released, so posting the row
        // again inserts nothing. A null key, or one whose row is gone, leads to a new row with a
        // new key.
        const Variant existe = chave.IsNull() ? Variant::Null()
                                              : BuscaValorCampo("KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO",
                                                                "ID_ORDEM_VENDA_LINHA_PRODUCAO",
                                                                "ID_ORDEM_VENDA_LINHA_PRODUCAO", "", chave.AsVariant());
        if (!existe.IsNullOrEmpty()) return;
        chave.SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_LINHA_PRODUCAO"));
        try {
            Executa("Q_InsereLinha",
                    "/*PROG #7313*/ INSERT INTO KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO,\n"
                    "  ID_ORDEM_VENDA, CODIGO_EMPRESA) VALUES (:ID, :ID_ORDEM_VENDA, :CODIGO_EMPRESA)",
                    {{"ID", chave.AsVariant()},
                     {"ID_ORDEM_VENDA", Variant(IdOrdemVenda)},
                     {"CODIGO_EMPRESA", d.FieldByName("EMPRESA").AsVariant()}});
        } catch (const std::exception& e) {
            throw rtl::Exception(std::string(e.what()) + "Problemas ao inserir a Linha!");
        }
        // The joined columns are filled by hand so the row looks as it would after reopening.
        d.FieldByName("ID_ORDEM_VENDA").SetAsFloat(IdOrdemVenda);
        d.FieldByName("CODIGO_EMPRESA").SetValue(d.FieldByName("EMPRESA").AsVariant());
        return;
    }
    // For a row that was never released the key is null, and ID = NULL matches nothing, so the
    // DELETE removes no row.
    try {
        Executa("Q_ExcluiLinha",
                "/*PRG #7313*/ DELETE FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO\n"
                " WHERE ID_ORDEM_VENDA_LINHA_PRODUCAO = :ID",
                {{"ID", chave.AsVariant()}});
    } catch (const std::exception& e) {
        throw rtl::Exception(std::string(e.what()) + "Problemas ao eliminar a Empresa!");
    }
    // With the key empty, ticking the same row again takes the insert path.
    chave.Clear();
}
