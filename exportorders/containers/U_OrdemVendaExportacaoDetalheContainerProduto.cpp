/*
 * Builds and runs the dialog that edits one product row of a container. Its controls are bound to
 * the container editor's product list, so the dialog holds no copy of the row and edits land in
 * the record the container already has open. Leaving the company, product or price edit fires a
 * handler that fills the dependent fields from the database and hands totals and loading sequence
 * to the container. The search buttons write the chosen value and then go through the same
 * recalculation. On show, the container's invoice state, stuffing type and the export parameters
 * decide what can be edited.
 */
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainerProduto.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoCriterioExpedicaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

// Shows the message and then raises the silent abort exception, so nothing after the call runs in
// the handler that called it. Any field that must be put back has to be restored before calling
// this.
[[noreturn]] void Adverte(const std::string& texto, const char* titulo = ".:: Advertência ::.") {
    ui::MessageBox(texto, titulo, ui::MB_ICONWARNING | ui::MB_OK);
    rtl::Abort();
}

}  // namespace

// The container must outlive this dialog: it is kept by reference, and the data source taken from
// it is a plain pointer shared by the bound controls.
TF_OrdemVendaExportacaoDetalheContainerProduto::TF_OrdemVendaExportacaoDetalheContainerProduto(
    TF_OrdemVendaExportacaoDetalheContainer& container)
    : Container(container) {
    SetCaption("Item do Container");
    db::TDataSource* ds = Container.DS_ContainerProduto.get();
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& texto) {
        ui::CreateControl<ui::TLabel>(*this, nome, pai).SetCaption(texto);
    };
    auto edit = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campo) {
        if (caption) rotulo(pai, std::string("lbl_") + nome, caption);
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetDataSource(ds);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    auto texto = [&](ui::TWinControl* pai, const char* nome, const char* campo) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, pai);
        t.SetDataSource(ds);
        t.SetDataField(campo);
        return &t;
    };
    // a search button with F3 on its edit
    auto pesquisa = [&](ui::TWinControl* pai, ui::TDBEdit* e, const char* nome, std::function<void()> acao) {
        // The search action is copied into the click handler, while the key handler refers to the
        // button itself. F3 goes through the button's enabled state, so disabling a search button
        // in FormShow also blocks its shortcut.
        auto& b = ui::CreateSpeedButton(*this, nome, pai, "Pesquisar", [acao](ui::TObject*) { acao(); });
        e->OnKeyDown = [&b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == ui::VK_F3 && b.Enabled()) b.Click();
        };
        return &b;
    };
    auto calcula = [this](ui::TObject*) { Container.CalculaTotalProduto(); };

    edtEmpresa = edit(this, "edtEmpresa", "Empresa", "CODIGO_EMPRESA");
    edtEmpresa->OnExit = [this](ui::TObject* s) { edtEmpresaExit(s); };
    btnEmpresa = pesquisa(this, edtEmpresa, "btnEmpresa", [this] {
        const Variant v = F_PesquisaGlobal5->Open(
            "/*PRG #8209*/ SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA", 1, 2, 3,
            pgStyle::pgWordSearch, "");
        // An empty result means nothing was chosen, and the row is left as it was. That is why the
        // row is put into edit only after this test.
        if (v.IsNullOrEmpty()) return;
        if (!Editando()) Container.Q_ContainerProduto->Edit();
        Campo("CODIGO_EMPRESA").SetValue(v);
        // Setting the field from code is not the same as leaving the edit, so the exit handler is
        // called directly to refresh the company name and the sequence.
        edtEmpresaExit(edtEmpresa);
    });
    txtEmpresa = texto(this, "txtEmpresa", "RAZAO_SOCIAL_EMPRESA");
    pnlSequencia = &ui::CreateControl<ui::TPanel>(*this, "pnlSequencia", this);
    edtSequencia = edit(pnlSequencia, "edtSequencia", "Sequência", "SEQUENCIA_EMBARQUE");
    edtProduto = edit(this, "edtProduto", "Produto", "CODIGO_PRODUTO");
    edtProduto->OnExit = [this](ui::TObject* s) { edtProdutoExit(s); };
    btnProduto = pesquisa(this, edtProduto, "btnProduto", [this] {
        const Variant v = F_PesquisaGlobal5->Open(
            "/*PRG #8209*/ SELECT DISTINCT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
            "  FROM KORVA_VEN.PRODUTO P JOIN KORVA_VEN.ORDEM_VENDA_ITEM I ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
            " WHERE I.ID_ORDEM_VENDA = " + rtl::FormatFloat("0", Container.Containers.IdOrdemVenda),
            1, 2, 3, pgStyle::pgWordSearch, "");
        if (v.IsNullOrEmpty()) return;
        if (!Editando()) Container.Q_ContainerProduto->Edit();
        Campo("CODIGO_PRODUTO").SetValue(v);
        edtProdutoExit(edtProduto);
    });
    txtProduto = texto(this, "txtProduto", "DESCRICAO_PRODUTO");
    edtQuantidade = edit(this, "edtQuantidade", "Quantidade", "QUANTIDADE");
    edtQuantidade->OnExit = calcula;
    // the order item's values of the row's product
    auto valores = [this](const char* campo, const char* coluna) {
        // The column name is spliced into the text because a name cannot be passed as a value; it
        // must therefore come from literals in this constructor, as in the two calls below. The
        // list is narrowed to the row's current product within the order.
        const std::string sql =
            std::string("/*PRG #8209*/ SELECT I.") + coluna +
            " \"Valor Unitário\", P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
            "  FROM KORVA_VEN.ORDEM_VENDA_ITEM I JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
            " WHERE I.ID_ORDEM_VENDA = " + rtl::FormatFloat("0", Container.Containers.IdOrdemVenda) +
            " AND P.CODIGO_PRODUTO = " + rtl::QuotedStr(Campo("CODIGO_PRODUTO").AsString());
        const Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, "");
        if (v.IsNullOrEmpty()) return;
        if (!Editando()) Container.Q_ContainerProduto->Edit();
        Campo(campo).SetValue(v);
        Container.CalculaTotalProduto();
    };
    edtValor = edit(this, "edtValor", "Vlr Venda Unitário", "VALOR");
    // The same price has two names: VALOR in the container's row and VALOR_UNITARIO in the order
    // item. SaidaValor needs both, the first to read and reset, the second to compare.
    edtValor->OnExit = [this](ui::TObject*) { SaidaValor(*edtValor, "VALOR", "valor_unitario"); };
    btnValor = pesquisa(this, edtValor, "btnValor", [valores] { valores("VALOR", "VALOR_UNITARIO"); });
    edtDescricaoCliente = edit(this, "edtDescricaoCliente", "Descrição do Produto no Cliente", "DESCRICAO_CLIENTE");
    rgLocalExpedicao = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgLocalExpedicao", this);
    rgLocalExpedicao->SetCaption("Local Expedição");
    rgLocalExpedicao->Items().SetText("Local\nArmazem");
    // Values pair with the captions by position: "Local" stores L and "Armazem" stores A.
    // Reordering one list without the other would change what is saved.
    rgLocalExpedicao->Values.SetText("L\nA");
    rgLocalExpedicao->SetDataSource(ds);
    rgLocalExpedicao->SetDataField("LOCAL_EXPEDICAO");
    gbEstufado = &ui::CreateControl<ui::TGroupBox>(*this, "gbEstufado", this);
    gbEstufado->SetCaption("Estufado");
    edtQuantidadeExpedido = edit(gbEstufado, "edtQuantidadeExpedido", "Und", "QUANTIDADE_EXPEDIDO");
    edtQuantidadeExpedido->OnExit = calcula;
    edtPesoExpedido = edit(gbEstufado, "edtPesoExpedido", "Peso", "PESO_EXPEDIDO");
    edtPesoExpedido->OnExit = calcula;
    rgUnidade = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgUnidade", this);
    rgUnidade->SetCaption("Unidade");
    rgUnidade->Items().SetText("Peso\nUnidade");
    rgUnidade->Values.SetText("P\nU");
    rgUnidade->SetDataSource(ds);
    rgUnidade->SetDataField("TIPO_UNIDADE");
    // Display only: the unit comes from the order item when the product is chosen, in
    // edtProdutoExit.
    rgUnidade->SetEnabled(false);
    pnlFOB = &ui::CreateControl<ui::TPanel>(*this, "pnlFOB", this);
    edtValorFob = edit(pnlFOB, "edtValorFob", "Vlr FOB Unitário", "VALOR_UNITARIO_FOB");
    edtValorFob->OnExit = [this](ui::TObject*) { SaidaValor(*edtValorFob, "VALOR_UNITARIO_FOB", "valor_unitario_fob"); };
    btnValorFob = pesquisa(pnlFOB, edtValorFob, "btnValorFob", [valores] { valores("VALOR_UNITARIO_FOB", "VALOR_UNITARIO_FOB"); });
    edtFrete = edit(pnlFOB, "edtFrete", "Vlr Frete", "VALOR_FRETE");
    edtDesconto = edit(this, "edtDesconto", "Vlr Desconto Unitário", "VALOR_DESCONTO_TRANSFERENCIA");
    edtDesconto->OnExit = calcula;
    rotulo(this, "lblVenda", "Venda");
    texto(this, "txtValorTotal", "VALOR_TOTAL");
    rotulo(this, "lblVendaTransferencia", "Venda (Descontos Transferência)");
    texto(this, "txtValorTotalTransferencia", "VALOR_TOTAL_TRANSFERENCIA");
    pnlTotalFob = &ui::CreateControl<ui::TPanel>(*this, "pnlTotalFob", this);
    rotulo(pnlTotalFob, "lblTotalFob", "Valor Total(FOB)");
    texto(pnlTotalFob, "txtValorTotalFob", "VALOR_TOTAL_FOB");
    texto(pnlTotalFob, "txtValorTotalFobTransferencia", "VALOR_TOTAL_FOB_TRANSFERENCIA");
    B_Criterios = &forms::AddToolButton(*this, *ToolBar1, "B_Criterios", "&Critérios Expedição", "Critérios Expedição");
    B_Criterios->OnClick = [this](ui::TObject*) {
        // A row under edit is saved before the criteria form opens and then put back into edit, so
        // the user returns to the state they left.
        if (Editando()) {
            Grava();
            Container.Q_ContainerProduto->Edit();
        }
        F_OrdemVendaExportacaoCriterioExpedicaoContainer = &ui::Create<TF_OrdemVendaExportacaoCriterioExpedicaoContainer>(
            *this, "F_OrdemVendaExportacaoCriterioExpedicaoContainer", Container);
        // Frees the criteria form on every way out of the handler, including an exception from
        // ShowModal.
        struct Libera {
            TF_OrdemVendaExportacaoDetalheContainerProduto& dono;
            ~Libera() {
                if (F_OrdemVendaExportacaoCriterioExpedicaoContainer)
                    dono.FreeComponent(*F_OrdemVendaExportacaoCriterioExpedicaoContainer);
            }
        } libera{*this};
        F_OrdemVendaExportacaoCriterioExpedicaoContainer->ShowModal();
    };
    FirstTabField = edtEmpresa;
}

db::TField& TF_OrdemVendaExportacaoDetalheContainerProduto::Campo(const char* nome) {
    return Container.Q_ContainerProduto->FieldByName(nome);
}

bool TF_OrdemVendaExportacaoDetalheContainerProduto::Editando() {
    const db::TDataSetState s = Container.Q_ContainerProduto->State();
    return s == db::dsEdit || s == db::dsInsert;
}

bool TF_OrdemVendaExportacaoDetalheContainerProduto::verificaValorCampoOVItem(const std::string& codProduto,
                                                                              const std::string& campo,
                                                                              const Variant& valor, double idOV) {
    return VerificaValorCampoOVItem(Container.Containers.Q_Container->Database()->Engine(), codProduto, campo, valor, idOV);
}

// Touches only the customer description, the save button and the items of both popup menus; the
// other controls keep the state FormShow gave them.
void TF_OrdemVendaExportacaoDetalheContainerProduto::HabilitaEdicaoOSGT(bool habilita) {
    edtDescricaoCliente->SetEnabled(habilita);
    B_Grava->SetEnabled(habilita);
    for (ui::TPopupMenu* m : {PopupMenu1, PopupMenu2})
        for (int i = 0; i < m->Items().Count(); ++i) m->Items().Items(i)->SetEnabled(habilita);
}

// Enablement is built in layers, so the order of the blocks matters: the invoice state sets the
// base, later blocks narrow it or make an exception, and the release for shipping is applied last.
void TF_OrdemVendaExportacaoDetalheContainerProduto::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    TContainersOrdemVenda& cs = Container.Containers;
    db::TDataSet& c = *cs.Q_Container;
    // The row is free only while the container has neither number; a single one filled in, with
    // the other still null, is enough to lock it.
    const bool livre = c.FieldByName("NUMERO_NOTA").IsNull() && c.FieldByName("NOTA_SAIDA").IsNull();
    const std::string tipo = c.FieldByName("TIPO_ESTUFAGEM").AsString();
    for (ui::TControl* x : std::initializer_list<ui::TControl*>{B_Novo, edtEmpresa, btnEmpresa, pnlSequencia, edtProduto,
                                                                btnProduto, gbEstufado, edtQuantidade, edtValor, btnValor,
                                                                edtValorFob, edtFrete, edtDesconto, B_Criterios})
        x->SetEnabled(livre);
    Novo1->SetEnabled(livre);
    // The user chooses the place only for type A. For L and T the value is forced further down.
    rgLocalExpedicao->SetEnabled(livre && tipo == "A");
    // Reopens the criteria button even on an invoiced container, so it has to come after the loop
    // that disabled it.
    if (Parametro_OSGT == 1) B_Criterios->SetEnabled(true);
    const Variant transf = cs.ParametroExportacao("TIPO_TRANSFERENCIA");
    pnlSequencia->SetVisible(!transf.IsNullOrEmpty() && transf.AsString() == "F");
    const bool valores = cs.ParametroLigado("PERMITE_ALTERAR_VLR_CONTAINER");
    for (ui::TDBEdit* e : {edtValor, edtValorFob}) {
        // Combined with the state already set above, so the parameter can lock a price but never
        // reopen one on an invoiced container. The colour follows the parameter alone.
        e->SetEnabled(e->Enabled() && valores);
        e->SetColor(valores ? ui::clWindow : ui::clMenu);
    }
    const bool fob = cs.ParametroLigado("UTILIZA_VALOR_BASE_FOB");
    pnlFOB->SetVisible(fob);
    pnlTotalFob->SetVisible(fob);
    // Stuffed quantity and weight need type T as well as a free container. With a free container
    // of type A, for example, the group is enabled but both edits are disabled and greyed.
    const bool estufado = livre && tipo == "T";
    for (ui::TDBEdit* e : {edtQuantidadeExpedido, edtPesoExpedido}) {
        e->SetEnabled(estufado);
        if (!estufado) e->SetColor(ui::clMenu);
    }
    const Variant osgt = cs.ParametroExportacao("UTILIZA_INTEGRACAO_OSGT");
    const Variant editar = cs.ParametroExportacao("OSGT_PERMITE_EDITAR_CONTAINER");
    // A missing edit permission counts as a refusal: integration 1 with a null permission gives
    // true, 1 with 1 gives false, and 0 gives false whatever the permission. Here the result only
    // decides whether the focus is moved.
    const bool travaOsgt = !osgt.IsNullOrEmpty() && osgt.AsFloat() != 0 && (editar.IsNullOrEmpty() || editar.AsFloat() != 1);
    if (!travaOsgt) {
        if (edtEmpresa->Enabled() && edtEmpresa->CanFocus()) edtEmpresa->SetFocus();
        else if (edtDescricaoCliente->CanFocus()) edtDescricaoCliente->SetFocus();
    }
    const Variant mascara = cs.ParametroExportacao("MASCARA_NUMERO_RE");
    if (!mascara.IsNullOrEmpty()) Campo("NUMERO_RE").SetEditMask(rtl::Trim(mascara.AsString()));
    // Type L forces L and type T forces A; any other type keeps the stored choice. The field is
    // written only while the row is in edit or insert.
    if (Editando()) {
        if (tipo == "L") Campo("LOCAL_EXPEDICAO").SetAsString("L");
        else if (tipo == "T") Campo("LOCAL_EXPEDICAO").SetAsString("A");
    }
    // Runs last so that no earlier block can re-enable these controls. The criteria button and the
    // customer description are left out of the list and keep their state.
    if (containerLiberadoExpedicao)
        for (ui::TControl* x : std::initializer_list<ui::TControl*>{B_Novo, edtEmpresa, btnEmpresa, pnlSequencia, edtProduto,
                                                                    btnProduto, gbEstufado, edtQuantidade, edtValor,
                                                                    btnValor, edtValorFob, edtFrete, edtDesconto,
                                                                    rgLocalExpedicao})
            x->SetEnabled(false);
}

void TF_OrdemVendaExportacaoDetalheContainerProduto::edtEmpresaExit(ui::TObject*) {
    if (!Editando()) return;
    const Variant empresa = Campo("CODIGO_EMPRESA").AsVariant();
    Campo("RAZAO_SOCIAL_EMPRESA").SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", empresa));
    // An existing row keeps its loading sequence when the company is changed here; only a row
    // being inserted gets a new proposal, or a cleared sequence when the company is empty.
    if (Container.Q_ContainerProduto->State() != db::dsInsert) return;
    if (empresa.IsNullOrEmpty()) Campo("SEQUENCIA_EMBARQUE").Clear();
    else Container.setaSequenciaEmbarque();
}

void TF_OrdemVendaExportacaoDetalheContainerProduto::edtProdutoExit(ui::TObject*) {
    if (!Editando()) return;
    db::TField& codigo = Campo("CODIGO_PRODUTO");
    const std::string antes = codigo.OldValue().IsNullOrEmpty() ? std::string() : codigo.OldValue().AsString();
    // With shipping criteria attached, the product of an existing row may not change, nor be
    // cleared, since an empty code also differs from the old one. If "100" was stored and "200"
    // typed, "100" is put back first, because Adverte does not return.
    if (Container.Q_ContainerProduto->State() == db::dsEdit && rtl::SameText(Campo("CRITERIOS").AsString(), "SIM") &&
        codigo.AsString() != antes) {
        codigo.SetAsString(antes);
        Adverte("Existe \"critério de expedição\" lançado para esse Item!\nRemova os critérios para poder alterar o "
                "produto ou a empresa.",
                ".:: advertência ::.");
    }
    if (codigo.IsNull() || codigo.AsString().empty()) {
        Campo("DESCRICAO_PRODUTO").Clear();
        return;
    }
    const Variant descricao = BuscaValorCampo("KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", codigo.AsVariant());
    if (descricao.IsNullOrEmpty()) Adverte("Produto não localizado.");
    Campo("DESCRICAO_PRODUTO").SetValue(descricao);
    // Only the first row is read, so when the order has the product in items 10 and 15, the values
    // of item 10 are used. The left join keeps the item when there is no description in the
    // order's language; DESCRICAO_CLIENTE then becomes null.
    auto st = Container.Containers.Q_Container->Database()->Engine().Prepare(
        "/*PRG #8209*/ SELECT I.SEQUENCIAL_PRODUTO, I.TIPO_UNIDADE, I.VALOR_UNITARIO, I.VALOR_UNITARIO_FOB, I.VALOR_FRETE,\n"
        "  PP.DESCRICAO DESCRICAO_IDIOMA\n"
        "FROM KORVA_VEN.ORDEM_VENDA_ITEM I\n"
        "JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
        "LEFT JOIN KORVA_VEN.PRODUTO_PCP PP ON PP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND PP.ID_IDIOMA = O.ID_IDIOMA\n"
        "WHERE I.ID_ORDEM_VENDA = :id_ordem_venda AND P.CODIGO_PRODUTO = :codigo_produto\n"
        "ORDER BY I.ID_ORDEM_VENDA_ITEM");
    // Parameters are bound by position from zero, in the order they appear in the text; the
    // columns below are read the same way, so a change to the select list must be carried into the
    // indexes.
    st->Bind(0, Variant(Container.Containers.IdOrdemVenda));
    st->Bind(1, codigo.AsVariant());
    if (!st->Step()) return;
    Campo("SEQUENCIAL_PRODUTO").SetValue(st->Column(0));
    Campo("TIPO_UNIDADE").SetValue(st->Column(1));
    Campo("VALOR").SetValue(st->Column(2));
    Campo("VALOR_UNITARIO_FOB").SetValue(st->Column(3));
    Campo("VALOR_FRETE").SetValue(st->Column(4));
    Campo("DESCRICAO_TIPO_UNIDADE").SetAsString(st->Column(1).AsString() == "P" ? "Peso" : "Unidade");
    Campo("DESCRICAO_CLIENTE").SetValue(st->Column(5));
    // Comes after the prices and the unit are set, so that the totals are worked out from the new
    // values.
    Container.CalculaTotalProduto();
}

// Where the parameter allows changing prices, any typed value stands and only the totals are
// refreshed. Otherwise the value must be one the order has for this product.
void TF_OrdemVendaExportacaoDetalheContainerProduto::SaidaValor(ui::TDBEdit&, const char* campo, const char* coluna) {
    if (!Editando() || Container.Containers.ParametroLigado("PERMITE_ALTERAR_VLR_CONTAINER")) {
        Container.CalculaTotalProduto();
        return;
    }
    if (!verificaValorCampoOVItem(Campo("CODIGO_PRODUTO").AsString(), coluna, Campo(campo).AsVariant(),
                                  Container.Containers.IdOrdemVenda)) {
        // The refused price is zeroed before the warning, which aborts the handler.
        Campo(campo).SetAsFloat(0);
        Adverte("Valor digitado não pertence ao produto desta Ordem de Venda.");
    }
    Container.CalculaTotalProduto();
}
