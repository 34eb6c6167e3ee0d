/*
 * Shows the purchase orders tied to one sales order in a grid and lets the user add, change or
 * remove them. Monta builds the controls, and Abre then sets the sales order and company, reads
 * the company's parameter and loads the grid. That parameter picks between two modes: either
 * existing orders are only linked and unlinked, or orders are created and deleted through the
 * purchase order list form. In both modes a change ends by reopening the query, so the grid shows
 * what the database now holds.
 */
#include "exportorders/purchaseorders/U_OrdemVendaExportacaoOrdemCompra.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhe.h"
#include "platform/db/Database.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;

// Runs its function when the scope ends, on early returns and exceptions alike, so every exit of a
// click handler reloads the grid.
struct AoFinal {
    std::function<void()> f;
    ~AoFinal() { f(); }
};

}  // namespace

// Orders with no sales order yet, newest first. The left joins keep an order listed even when its
// supplier, postal code or city is missing. NUMERO_ORDEM is the tenth column and is the value the
// linking needs, so moving columns affects the search call that uses this text.
const char* const TAbaOrdemCompraOrdemVenda::SqlOrdensLivres =
    "SELECT OC.ANO_ORDEM_COMPRA \"Ano\", OC.NUMERO_ORDEM_COMPRA \"Número O.C\", OC.DATA_EMISSAO \"Data Emissão\",\n"
    "       OC.CODIGO_FORNECEDOR \"Fornecedor\", F.RAZAO_SOCIAL \"Razão Social\", CID.NOME \"Cidade\", CID.UF \"UF\",\n"
    "       OC.PREVISAO_ENTREGA \"Data Entrega\", OC.VALOR_TOTAL \"Valor Total\", OC.NUMERO_ORDEM \"Número Ordem\"\n"
    "  FROM KORVA_MAT.ORDEM_COMPRA OC\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_FIN.CEP CEP ON CEP.CEP = F.CEP\n"
    "  LEFT JOIN KORVA_FIN.CIDADE CID ON CID.CODIGO_CIDADE = CEP.CODIGO_CIDADE\n"
    " WHERE OC.ID_ORDEM_VENDA IS NULL\n"
    " ORDER BY OC.DATA_EMISSAO DESC";

TAbaOrdemCompraOrdemVenda::TAbaOrdemCompraOrdemVenda() {
    Q_OrdemCompra = std::make_unique<db::TQuery>("Q_OrdemCompra");
    Q_OrdemCompra->SetDatabaseName("Data_Base");
    Q_OrdemCompra->SQL().SetText(
        "SELECT V.*, V.CODIGO_EMPRESA || ' - ' || V.RAZAO_SOCIAL_EMPRESA DESCRICAO_EMPRESA,\n"
        "       '(' || V.CIFRA || ') ' || V.DESCRICAO_MOEDA DESCRICAO_MOEDA_CIFRA\n"
        "  FROM KORVA_MAT.V_ORDEM_COMPRA_DIRETA V\n"
        " WHERE V.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
        " ORDER BY V.ANO_ORDEM_COMPRA DESC, V.NUMERO_ORDEM_COMPRA DESC");
    // The formats are set after each opening because FieldByName needs the fields of the opened
    // result. These columns must stay in the view, or opening the query fails here.
    Q_OrdemCompra->AfterOpen = [](db::TDataSet& d) {
        for (const char* campo : {"FRETE", "VALOR_TOTAL", "ACRESCIMOS", "DESCONTO", "DESCONTO2"})
            d.FieldByName(campo).SetDisplayFormat("###,###,##0.00");
    };
    DS_OrdemCompra = std::make_unique<db::TDataSource>(Q_OrdemCompra.get());
}

TAbaOrdemCompraOrdemVenda::~TAbaOrdemCompraOrdemVenda() {
    // The grid is created on the editor form while the data source belongs to this object, so the
    // grid is detached before the source is destroyed. The pointer is null when Monta never ran.
    if (grdOrdemCompra) grdOrdemCompra->SetDataSource(nullptr);
}

void TAbaOrdemCompraOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba) {
    editor_ = &Editor;
    grdOrdemCompra = &ui::CreateControl<ui::TDBGrid>(Editor, "grdOrdemCompra", &Aba);
    grdOrdemCompra->SetDataSource(DS_OrdemCompra.get());
    grdOrdemCompra->SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"ANO_ORDEM_COMPRA", "Ano"}, {"NUMERO_ORDEM_COMPRA", "Número"}, {"NUMERO_ORDEM", "Documento"},
        {"REDESPACHO", "Redespacho"}, {"DATA_EMISSAO", "Emissão"}, {"USUARIO_CRIACAO", "Usuário"},
        {"SITUACAO_COMPRA", "Situação"}, {"PREVISAO_ENTREGA", "Previsão Entrega"}, {"LOCAL_ENTREGA", "Local Entrega"},
        {"FRETE", "Frete"}, {"VALOR_TOTAL", "Valor Total"}};
    for (const auto& [campo, titulo] : colunas) grdOrdemCompra->AddColumn(campo, titulo, 80);
    // The click handlers capture this object, so it has to live as long as the buttons can be
    // clicked.
    auto botao = [&](const char* nome, const char* dica, ui::TNotifyEvent acao) {
        return &ui::CreateSpeedButton(Editor, nome, &Aba, dica, std::move(acao));
    };
    btnIncluirOrdemCompra = botao("btnIncluirOrdemCompra", "Incluir Ordem Compra", [this](ui::TObject* s) { btnIncluirOrdemCompraClick(s); });
    btnAlteraOrdemCompra = botao("btnAlteraOrdemCompra", "Altera Ordem Compra", [this](ui::TObject* s) { btnAlteraOrdemCompraClick(s); });
    btnExcluiOrdemCompra = botao("btnExcluiOrdemCompra", "Exclui Ordem Compra", [this](ui::TObject* s) { btnExcluiOrdemCompraClick(s); });
}

void TAbaOrdemCompraOrdemVenda::Abre(double IdOrdemVendaAberta, double CodigoEmpresaAberta) {
    IdOrdemVenda = IdOrdemVendaAberta;
    CodigoEmpresa = CodigoEmpresaAberta;
    db::TQuery p;
    p.SetDatabaseName("Data_Base");
    p.SQL().SetText("SELECT NVL(INFORMAR_ORDEM_COMPRA, 0) INFORMAR FROM KORVA_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = :EMPRESA");
    p.ParamByName("EMPRESA").SetValue(Variant(CodigoEmpresa));
    p.Open();
    // Only a stored 1 turns linking on. A null becomes 0 through NVL, and a company without a
    // parameter row also gives false, so both lead to creating orders in the list form.
    InformarOrdemCompra = !p.IsEmpty() && p.FieldByName("INFORMAR").AsInteger() == 1;
    Reabre();
}

// Depends on the IdOrdemVenda stored by Abre. The query is closed first so that the new parameter
// value is used by a fresh execution.
void TAbaOrdemCompraOrdemVenda::Reabre() {
    Q_OrdemCompra->Close();
    Q_OrdemCompra->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    Q_OrdemCompra->Open();
}

// Opens the list form on the host session's connection data and hands its ownership to the caller;
// the form lasts only as long as the returned value is held. Throws when the session database is
// not registered.
ui::TOwned<TF_OrdemCompraDireta> TAbaOrdemCompraOrdemVenda::AbreLista() {
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    if (!base) throw rtl::Exception("Data_Base não encontrada");
    const rtl::TStringList& sessao = base->Params();
    // the host session's password goes from memory to memory, never to a log
    auto lista = ui::MakeOwned<TF_OrdemCompraDireta>("F_OrdemCompraDireta", sessao.Values("SERVER NAME"),
                                                     sessao.Values("USER NAME"), sessao.Values("PASSWORD"),
                                                     sessao.Values("DEFAULT COMPANY"));
    F_OrdemCompraDireta = lista.get();
    // Origin, sales order and company are assigned before FormShow, so they are already in place
    // when its code runs.
    lista->OrigemOrdemCompra = "O";
    lista->IdOrdemVenda = IdOrdemVenda;
    lista->vCodEmpresa = CodigoEmpresa;
    lista->FormShow(lista.get());
    return lista;
}

// Returns the list positioned on the grid's current order, or an empty pointer when that order
// isn't in the list. Callers must test the result, since the detail form acts on the row MainTable
// stands on. The grid must not be empty.
ui::TOwned<TF_OrdemCompraDireta> TAbaOrdemCompraOrdemVenda::AbreListaNaSelecionada() {
    const std::vector<Variant> chave{Q_OrdemCompra->FieldByName("ANO_ORDEM_COMPRA").AsVariant(),
                                     Q_OrdemCompra->FieldByName("NUMERO_ORDEM_COMPRA").AsVariant()};
    auto lista = AbreLista();
    if (!lista->MainTable->Locate("ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA", chave)) lista.reset();
    return lista;
}

void TAbaOrdemCompraOrdemVenda::btnIncluirOrdemCompraClick(ui::TObject*) {
    if (!btnIncluirOrdemCompra->Enabled()) return;
    GravaOrdemVenda();
    // Declared before the list, so it is destroyed after it: the grid reloads once the list form
    // is gone. An exception in GravaOrdemVenda leaves before this point and skips the reload.
    AoFinal fim{[this] { Reabre(); }};
    if (!InformarOrdemCompra) {
        auto lista = AbreLista();
        F_OrdemCompraDiretaDetalhe->NovoRegistro(*lista->MainTable);
        return;
    }
    if (!F_PesquisaGlobal5) return;
    // The result is used as a NUMERO_ORDEM. A null or empty one means nothing was chosen, so no
    // order is linked.
    const Variant numero = F_PesquisaGlobal5->Open(SqlOrdensLivres, 10, 2, 3, pgWordSearch, "");
    if (!numero.IsNullOrEmpty()) VinculaOrdemCompra(numero);
}

// Sets the sales order on the purchase order identified by NUMERO_ORDEM, not by the year and
// number pair used to locate rows in the list.
void TAbaOrdemCompraOrdemVenda::VinculaOrdemCompra(const Variant& NumeroOrdem) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("UPDATE KORVA_MAT.ORDEM_COMPRA SET ID_ORDEM_VENDA = :ID_ORDEM_VENDA WHERE NUMERO_ORDEM = :NUMERO_ORDEM");
    q.ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    q.ParamByName("NUMERO_ORDEM").SetValue(NumeroOrdem);
    q.ExecSQL();
}

void TAbaOrdemCompraOrdemVenda::btnAlteraOrdemCompraClick(ui::TObject*) {
    if (!btnAlteraOrdemCompra->Enabled() || Q_OrdemCompra->IsEmpty()) return;
    GravaOrdemVenda();
    AoFinal fim{[this] { Reabre(); }};
    auto lista = AbreListaNaSelecionada();
    if (lista) F_OrdemCompraDiretaDetalhe->AlteraRegistro(*lista->MainTable);
}

void TAbaOrdemCompraOrdemVenda::btnExcluiOrdemCompraClick(ui::TObject*) {
    if (!btnExcluiOrdemCompra->Enabled() || Q_OrdemCompra->IsEmpty()) return;
    GravaOrdemVenda();
    AoFinal fim{[this] { Reabre(); }};
    // In linking mode, removing only clears the link: the purchase order stays in the database and
    // again meets the condition of SqlOrdensLivres, so it can be linked to another sales order.
    if (InformarOrdemCompra) {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("UPDATE KORVA_MAT.ORDEM_COMPRA SET ID_ORDEM_VENDA = NULL WHERE NUMERO_ORDEM = :NUMERO_ORDEM");
        q.ParamByName("NUMERO_ORDEM").SetValue(Q_OrdemCompra->FieldByName("NUMERO_ORDEM").AsVariant());
        q.ExecSQL();
        return;
    }
    auto lista = AbreListaNaSelecionada();
    if (lista) F_OrdemCompraDiretaDetalhe->ExcluiRegistro(*lista->MainTable, true, ui::mrNo);
}
