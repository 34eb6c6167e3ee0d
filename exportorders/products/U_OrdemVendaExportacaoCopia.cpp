/*
 * Lets the user name a source order, tick its items and have a database routine copy them into the
 * order being edited. Leaving the source field or choosing from the search checks the number and
 * reloads the list, and the tick buttons then change the loaded rows in the query's cache. The
 * copy command turns the ticks into item keys, runs the routine with the destination key and, on
 * success, empties the form. The editor must set the callbacks before use, because the destination
 * key and company are asked for when needed and not kept here.
 */
#include "exportorders/products/U_OrdemVendaExportacaoCopia.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

// Empty text counts as 0, meaning no source, and unreadable text as -1. The two must stay apart:
// edtOrdemOrigemExit empties the list silently for 0, while "abc" gives -1 and brings up the
// invalid order message.
double Numero(const std::string& texto) {
    const std::string t = rtl::Trim(texto);
    if (t.empty()) return 0;
    try {
        return rtl::StrToFloat(t);
    } catch (const rtl::Exception&) {
        return -1;
    }
}

// A key in SQL text.
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

TF_OrdemVendaExportacaoCopia::TF_OrdemVendaExportacaoCopia() {
    SetCaption("Copiar Itens");
    qryOrdemVendas = std::make_unique<db::TQuery>("qryOrdemVendas");
    qryOrdemVendas->SetDatabaseName("Data_Base");
    // SELECIONADO is a constant 0 in the query, so each reopening starts with no row ticked.
    qryOrdemVendas->SQL().SetText(
        "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, I.ID_ORDEM_VENDA, I.ID_ORDEM_VENDA_ITEM, 0 SELECIONADO\n"
        "  FROM KORVA_VEN.ORDEM_VENDA_ITEM I\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE I.ID_ORDEM_VENDA = :id_ordem_venda\n"
        " ORDER BY P.CODIGO_PRODUTO, I.ID_ORDEM_VENDA_ITEM");
    // the ticks live in the cache only
    qryOrdemVendas->SetCachedUpdates(true);
    updOrdemVendas = std::make_unique<db::TUpdateSQL>("updOrdemVendas");
    qryOrdemVendas->SetUpdateObject(updOrdemVendas.get());
    dsOrdemVendas = std::make_unique<db::TDataSource>(qryOrdemVendas.get());

    auto& topo = ui::CreateControl<ui::TPanel>(*this, "pnlOrigem", this);
    ui::CreateControl<ui::TLabel>(*this, "lblOrigem", &topo).SetCaption("Ordem Venda Origem");
    edtOrdemOrigem = &ui::CreateControl<ui::TEdit>(*this, "edtOrdemOrigem", &topo);
    edtOrdemOrigem->SetText("0");
    edtOrdemOrigem->SetTabStop(true);
    edtOrdemOrigem->OnExit = [this](ui::TObject* s) { edtOrdemOrigemExit(s); };
    edtOrdemOrigem->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3 && btnOrdemOrigem->Enabled()) btnOrdemOrigem->Click();
    };
    btnOrdemOrigem = &ui::CreateControl<ui::TSpeedButton>(*this, "btnOrdemOrigem", &topo);
    btnOrdemOrigem->SetHint("Pesquisa Ordem de Venda");
    btnOrdemOrigem->OnClick = [this](ui::TObject* s) { btnOrdemOrigemClick(s); };
    lblOrdemOrigem = &ui::CreateControl<ui::TLabel>(*this, "lblOrdemOrigem", &topo);

    auto botao = [&](const char* nome, const char* dica, int valor) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, this);
        b.SetHint(dica);
        b.OnClick = [this, valor](ui::TObject*) { Marca(valor); };
        return &b;
    };
    btnMarcar = botao("btnMarcar", "Marcar todas etiquetas da Linha de Produção", 1);
    btnDesmarcar = botao("btnDesmarcar", "Desmarcar todas etiquetas da Linha de Produção", 0);
    btnInverter = botao("btnInverter", "Inverter marcação das etiquetas da Linha de Produção", -1);

    grdItens = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "grdItens", this);
    grdItens->AddColumn("CODIGO_PRODUTO", "Produto", 80).ReadOnly = true;
    grdItens->AddColumn("DESCRICAO", "Descrição", 300).ReadOnly = true;
    auto& copiar = grdItens->AddColumn("SELECIONADO", "Copiar", 60);
    copiar.Kind = ui::TColumnKind::ckCheck;
    // Marca and B_NovoClick compare the tick with the text "1", so these two values can only
    // change together with them.
    copiar.ValueChecked = "1";
    copiar.ValueUnchecked = "0";
    grdItens->SetDataSource(dsOrdemVendas.get());

    B_Novo->SetCaption("&Copiar");
    B_Novo->SetHint("Copiar itens");
    B_Grava->SetVisible(false);
    Grava1->SetVisible(false);
    FirstTabField = edtOrdemOrigem;
}

TF_OrdemVendaExportacaoCopia::~TF_OrdemVendaExportacaoCopia() {
    // The members are destroyed before the base class and the controls it holds, so the grid must
    // let go of the data source first. The query is declared before its update object and
    // therefore outlives it, hence the second detachment.
    grdItens->SetDataSource(nullptr);
    qryOrdemVendas->SetUpdateObject(nullptr);
}

void TF_OrdemVendaExportacaoCopia::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    if (!qryOrdemVendas->Active()) AbreItens(0);
}

// Key 0 is used to mean no source order and to show an empty list. The parameter can only take
// effect on a new execution, so the query is closed before it is set.
void TF_OrdemVendaExportacaoCopia::AbreItens(double origem) {
    qryOrdemVendas->Close();
    qryOrdemVendas->ParamByName("id_ordem_venda").SetValue(Variant(origem));
    qryOrdemVendas->Open();
}

void TF_OrdemVendaExportacaoCopia::Limpa() {
    edtOrdemOrigem->SetText("0");
    lblOrdemOrigem->SetCaption("");
    AbreItens(0);
}

// A valid source is a positive number other than the destination and found in the destination's
// company. With destination 50, typing 50 is refused without a lookup, while 0 just empties the
// list.
void TF_OrdemVendaExportacaoCopia::edtOrdemOrigemExit(ui::TObject*) {
    const double origem = Numero(edtOrdemOrigem->Text());
    // only another order of the edited order's company may be the source
    const Variant descricao =
        origem <= 0 || origem == IdOrdemDestino()
            ? Variant::Null()
            : BuscaValorCampo("KORVA_VEN.ORDEM_VENDA", "NVL(DESCRICAO, ' ')", "ID_ORDEM_VENDA",
                              "CODIGO_EMPRESA = " + Inteiro(EmpresaDestino()), Variant(origem));
    // The lookup returns a blank for an order with no description, so a null here means that no
    // such order was found. The blank is trimmed away before it reaches the label.
    const bool existe = !descricao.IsNullOrEmpty();
    if (origem != 0 && !existe) {
        lblOrdemOrigem->SetCaption("");
        AbreItens(0);
        ui::MessageDlg("Ordem de Venda origem inválida!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        return;
    }
    lblOrdemOrigem->SetCaption(existe ? rtl::Trim(descricao.AsString()) : "");
    AbreItens(existe ? origem : 0);
}

void TF_OrdemVendaExportacaoCopia::btnOrdemOrigemClick(ui::TObject*) {
    if (edtOrdemOrigem->CanFocus()) edtOrdemOrigem->SetFocus();
    const Variant origem = F_PesquisaGlobal5->Open(
        "SELECT ID_ORDEM_VENDA \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.ORDEM_VENDA\n"
        " WHERE CODIGO_EMPRESA = " + Inteiro(EmpresaDestino()) +
            " AND ID_ORDEM_VENDA <> " + Inteiro(IdOrdemDestino()) + "\n ORDER BY ID_ORDEM_VENDA DESC",
        1, 2, 3, pgStyle::pgWordSearch, "");
    if (origem.IsNullOrEmpty()) return;
    // Setting the text from code does not leave the field, so the exit handler is called directly
    // to check the order and load its items.
    edtOrdemOrigem->SetText(origem.AsString());
    edtOrdemOrigemExit(edtOrdemOrigem);
}

void TF_OrdemVendaExportacaoCopia::Marca(int valor) {
    db::TQuery& q = *qryOrdemVendas;
    if (!q.Active() || q.IsEmpty()) return;
    // A tick still being edited is posted first, so that the inversion reads its new value and
    // moving the cursor starts from a settled row.
    if (q.State() == db::dsEdit) q.Post();
    const Variant ordem = q.FieldByName("ID_ORDEM_VENDA").AsVariant();
    const db::TBookmark atual = q.GetBookmark();
    q.DisableControls();
    // Puts the cursor back and turns the controls on again however the method ends, including by
    // an exception from one of the posts. Without it the grid would stay frozen.
    struct Devolve {
        db::TQuery& q;
        db::TBookmark b;
        ~Devolve() {
            if (q.BookmarkValid(b)) q.GotoBookmark(b);
            q.EnableControls();
        }
    } devolve{q, atual};
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName("ID_ORDEM_VENDA").AsFloat() != ordem.AsFloat()) continue;
        const bool marcado = q.FieldByName("SELECIONADO").AsString() == "1";
        // With -1 the ticks 1, 0, 1 become 0, 1, 0; a value of 0 or 1 is written as it is,
        // whatever the row held.
        const int novo = valor >= 0 ? valor : (marcado ? 0 : 1);
        q.Edit();
        q.FieldByName("SELECIONADO").SetAsInteger(novo);
        q.Post();
    }
}

void TF_OrdemVendaExportacaoCopia::B_NovoClick(ui::TObject*) {
    // Keys left by an earlier attempt are removed before new ones are added, otherwise the routine
    // would also find those items.
    LimpaClausulaIn(1);
    if (edtOrdemOrigem->CanFocus()) edtOrdemOrigem->SetFocus();
    // the destination order must be stored before items hang on it
    if (OrdemInserindo()) GravaOrdemVenda();
    db::TQuery& q = *qryOrdemVendas;
    if (q.State() == db::dsEdit) q.Post();
    int marcados = 0;
    if (q.Active()) {
        const db::TBookmark atual = q.GetBookmark();
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName("SELECIONADO").AsString() != "1") continue;
            InsereClausulaIn(1, Variant(q.FieldByName("ID_ORDEM_VENDA_ITEM").AsFloat()));
            ++marcados;
        }
        if (q.BookmarkValid(atual)) q.GotoBookmark(atual);
    }
    // Reached with the key list empty, so the routine is not run. The destination order may
    // already have been saved by this point.
    if (marcados == 0) {
        ui::MessageDlg("ATENÇÃO: É necessário selecionar ao menos um item para copiar. Por favor verifique.",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        return;
    }
    try {
        db::TQuery copia;
        copia.SetDatabaseName("Data_Base");
        copia.SQL().SetText("begin\n  KORVA_VEN.pkg_ordem_venda.copiar_itens_ordem_venda(:p_id_ordem_venda_destino);\nend;");
        // The destination key is read again here, after the possible save above, and not taken at
        // the start of the method.
        copia.ParamByName("p_id_ordem_venda_destino").SetValue(Variant(IdOrdemDestino()));
        copia.ExecSQL();
        // The form is emptied only after the routine has succeeded. On an exception the source and
        // the ticks stay, so the user can try again.
        Limpa();
        ui::MessageDlg("Produto(s) copiado(s) com sucesso!", ui::TMsgDlgType::mtInformation, ui::mbOK);
    } catch (const std::exception& e) {
        ui::MessageDlg(std::string("ATENÇÃO: Não foi possível copiar os produtos! Ocorreu o seguinte erro: ") + e.what(),
                       ui::TMsgDlgType::mtError, ui::mbOK);
    }
}

void TF_OrdemVendaExportacaoCopia::B_SairClick(ui::TObject* Sender) {
    TF_DetailGrid5::B_SairClick(Sender);
    Limpa();
}
