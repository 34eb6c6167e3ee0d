/*
 * Builds and runs the editor for one container of an export sales order. The header controls are
 * bound to the current row of Containers.Q_Container, while the tabs show four queries keyed by
 * that row's ID_CONTAINER, which FormShow reopens for the container on screen. Posting a detail
 * row fires its dataset events, and these pass the query on to GravaContainerJa. Products are
 * typed in a child editor, and their posts go through ValidaProduto first and recalculate the
 * invoice total afterwards. A new container has to be saved before detail rows are added to it, so
 * the button handlers call GravaContainerPendente first.
 */
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainer.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheContainerProduto.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;

using forms::Consulta;

// Text made only of spaces counts as empty too: null, "" and "   " all give true.
bool Vazio(const Variant& v) { return v.IsNullOrEmpty() || rtl::Trim(v.AsString()).empty(); }
// Null, empty and 0 are one case, so a key field holding 0 is read as "not set". The null test
// comes first, which keeps AsFloat for fields that have a value.
bool Zero(const Variant& v) { return v.IsNullOrEmpty() || v.AsFloat() == 0; }

// Does not return: after the message, Abort raises the silent exception. Called from a BeforePost
// handler, it therefore cancels the post and leaves the row open for correction.
[[noreturn]] void Adverte(const std::string& texto, const char* titulo = ".:: Advertência ::.") {
    ui::MessageBox(texto, titulo, ui::MB_ICONWARNING | ui::MB_OK);
    rtl::Abort();
}

}  // namespace

// The queries and their data sources are built before the controls, since the grids are given
// those sources as they are created. The helper lambdas below live only as long as the
// constructor; the event handlers outlive it, so they hold `this` or copies and not the helpers'
// locals.
TF_OrdemVendaExportacaoDetalheContainer::TF_OrdemVendaExportacaoDetalheContainer(TContainersOrdemVenda& containers)
    : Containers(containers) {
    SetCaption("Detalhes Container");
    db::TDataSource* ds = Containers.DS_Container.get();

    // the container's products
    Q_ContainerProduto = Consulta("Q_ContainerProduto", SQL_Q_CONTAINER_PRODUTO);
    Upd_ContainerProduto = std::make_unique<db::TUpdateSQL>("Upd_ContainerProduto");
    MontaUpdContainerProduto(*Upd_ContainerProduto);
    // With cached updates a Post or Delete stays in memory until it is applied. That is why
    // AfterPost and AfterDelete below hand the query to GravaContainerJa.
    Q_ContainerProduto->SetCachedUpdates(true);
    Q_ContainerProduto->SetUpdateObject(Upd_ContainerProduto.get());
    Q_ContainerProduto->AfterInsert = [this](db::TDataSet&) { Q_ContainerProdutoAfterInsert(); };
    Q_ContainerProduto->BeforePost = [this](db::TDataSet& d) { ValidaProduto(d); };
    Q_ContainerProduto->AfterPost = [this](db::TDataSet&) { Q_ContainerProdutoAfterPost(); };
    Q_ContainerProduto->BeforeDelete = [this](db::TDataSet&) { Q_ContainerProdutoBeforeDelete(); };
    Q_ContainerProduto->AfterDelete = [this](db::TDataSet&) { Q_ContainerProdutoAfterDelete(); };
    // Formats follow the kind of value: three decimals for weights, quantity, freight and FOB
    // price, five for the sale price and the transfer discount, two for totals. They change what
    // is shown and not the stored value, so a price of 1.23456 keeps its digits while its total
    // shows two.
    Q_ContainerProduto->AfterOpen = [this](db::TDataSet& d) {
        for (const char* f : {"VALOR_UNITARIO_FOB", "PESO_EXPEDIDO", "PESO_BRUTO_EXPEDIDO", "VALOR_FRETE", "QUANTIDADE"})
            d.FieldByName(f).SetDisplayFormat(",0.000");
        for (const char* f : {"VALOR", "VALOR_DESCONTO_TRANSFERENCIA"}) d.FieldByName(f).SetDisplayFormat(",0.00000");
        for (const char* f : {"VALOR_TOTAL", "VALOR_TOTAL_FOB", "VALOR_TOTAL_TRANSFERENCIA", "VALOR_TOTAL_FOB_TRANSFERENCIA"})
            d.FieldByName(f).SetDisplayFormat(",0.00");
    };
    DS_ContainerProduto = std::make_unique<db::TDataSource>(Q_ContainerProduto.get());

    // DESCRICAO_TIPO is calculated by the server and only 'SA' has a text; another type would give
    // null. A row just inserted on screen has no calculated text yet, so btnIncluiCertificadoClick
    // fills it in.
    Q_ContainerCertificado = Consulta("Q_ContainerCertificado",
                                      "/*PRG# 7312*/ SELECT C.*, DECODE(C.TIPO, 'SA', 'Sanitário') DESCRICAO_TIPO\n"
                                      "  FROM KORVA_VEN.CONTAINER_CERTIFICADO C WHERE C.ID_CONTAINER = :id_container");
    // The statements name table columns only and leave out the calculated DESCRICAO_TIPO. The OLD_
    // parameters carry the key as it was read, so the row is found by its stored key.
    Upd_ContainerCertificado = std::make_unique<db::TUpdateSQL>("Upd_ContainerCertificado");
    Upd_ContainerCertificado->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.CONTAINER_CERTIFICADO (ID_CONTAINER_CERTIFICADO, ID_CONTAINER, TIPO, NUMERO)\n"
        "VALUES (:ID_CONTAINER_CERTIFICADO, :ID_CONTAINER, :TIPO, :NUMERO)");
    Upd_ContainerCertificado->ModifySQL().SetText(
        "UPDATE KORVA_VEN.CONTAINER_CERTIFICADO SET TIPO = :TIPO, NUMERO = :NUMERO\n"
        " WHERE ID_CONTAINER_CERTIFICADO = :OLD_ID_CONTAINER_CERTIFICADO");
    Upd_ContainerCertificado->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.CONTAINER_CERTIFICADO WHERE ID_CONTAINER_CERTIFICADO = :OLD_ID_CONTAINER_CERTIFICADO");
    Q_ShipingMarks = Consulta("Q_ShipingMarks",
                              "SELECT * FROM KORVA_VEN.CONTAINER_SHIPING WHERE ID_CONTAINER = :id_container");
    Upd_ShipingMarks = std::make_unique<db::TUpdateSQL>("Upd_ShipingMarks");
    Upd_ShipingMarks->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.CONTAINER_SHIPING (ID_CONTAINER_SHIPING, ID_CONTAINER, SHIPING_MARK)\n"
        "VALUES (:ID_CONTAINER_SHIPING, :ID_CONTAINER, :SHIPING_MARK)");
    Upd_ShipingMarks->ModifySQL().SetText(
        "UPDATE KORVA_VEN.CONTAINER_SHIPING SET SHIPING_MARK = :SHIPING_MARK WHERE ID_CONTAINER_SHIPING = :OLD_ID_CONTAINER_SHIPING");
    Upd_ShipingMarks->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.CONTAINER_SHIPING WHERE ID_CONTAINER_SHIPING = :OLD_ID_CONTAINER_SHIPING");
    // The outer joins keep a referenced invoice in the list when it has no supplier or no
    // customer. Code and name come as a pair from the supplier when its CGC is filled, otherwise
    // from the customer.
    Q_ExportIndireta = Consulta(
        "Q_ExportIndireta",
        "/*prg #7312*/ SELECT X.*, NE.ESPECIE, NE.SERIE, NE.NUMERO_NOTA NOTA_ENTRADA, NE.DATA_ENTRADA,\n"
        "  CASE WHEN F.CGC IS NULL THEN NE.CODIGO_CLIENTE ELSE F.CODIGO_FORNECEDOR END CODIGO_CLIENTE_FORNECEDOR,\n"
        "  CASE WHEN F.CGC IS NULL THEN CL.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END NOME_CLIENTE_FORNECEDOR\n"
        "FROM KORVA_VEN.CONTAINER_EXPORT_INDIRETA X\n"
        "JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA\n"
        "LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
        "LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE\n"
        "WHERE X.ID_CONTAINER = :id_container");
    // There is no ModifySQL: a reference is added or removed as a whole, and the grid's columns
    // are read-only.
    Upd_ExportIndireta = std::make_unique<db::TUpdateSQL>("Upd_ExportIndireta");
    Upd_ExportIndireta->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.CONTAINER_EXPORT_INDIRETA (ID_CONTAINER_EXPORT_INDIRETA, ID_CONTAINER, SEQUENCIAL_NOTA_ENTRADA)\n"
        "VALUES (:ID_CONTAINER_EXPORT_INDIRETA, :ID_CONTAINER, :SEQUENCIAL_NOTA_ENTRADA)");
    Upd_ExportIndireta->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.CONTAINER_EXPORT_INDIRETA WHERE ID_CONTAINER_EXPORT_INDIRETA = :OLD_ID_CONTAINER_EXPORT_INDIRETA");
    // The three side lists share the same wiring. The handlers capture nothing and work on the
    // dataset the event passes in, so one pair serves all three; the cast holds because the events
    // are set on TQuery objects.
    for (auto par : {std::pair{Q_ContainerCertificado.get(), Upd_ContainerCertificado.get()},
                      std::pair{Q_ShipingMarks.get(), Upd_ShipingMarks.get()},
                      std::pair{Q_ExportIndireta.get(), Upd_ExportIndireta.get()}}) {
        par.first->SetCachedUpdates(true);
        par.first->SetUpdateObject(par.second);
        par.first->AfterPost = [](db::TDataSet& d) { GravaContainerJa(static_cast<db::TQuery&>(d)); };
        par.first->AfterDelete = [](db::TDataSet& d) { GravaContainerJa(static_cast<db::TQuery&>(d)); };
    }
    // A blank mark is refused before it reaches the cache. B_GravaClick relies on this too, as it
    // posts a mark that is still open.
    Q_ShipingMarks->BeforePost = [this](db::TDataSet& d) {
        if (Vazio(d.FieldByName("SHIPING_MARK").AsVariant())) {
            ui::MessageDlg("Informe o Shiping! ", ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    };
    DS_ContainerCertificado = std::make_unique<db::TDataSource>(Q_ContainerCertificado.get());
    DS_ShipingMarks = std::make_unique<db::TDataSource>(Q_ShipingMarks.get());
    DS_ExportIndireta = std::make_unique<db::TDataSource>(Q_ExportIndireta.get());
    // Opened by FormShow only for a container with company freight, to show the number and due
    // date of the title to pay.
    Q_TituloPagar = Consulta("Q_TituloPagar",
                             "/*PRG #7312*/ SELECT NUMERO_TITULO, DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR\n"
                             " WHERE SEQUENCIAL_TITULO_PAGAR = :titulo_pagar_frete");
    Q_Consulta_Pedido = Consulta("Q_Consulta_Pedido",
                                 "SELECT SEQUENCIAL_PEDIDO, SITUACAO FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido");

    // header
    Panel1 = &ui::CreateControl<ui::TPanel>(*this, "Panel1", this);
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& texto) {
        auto& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(texto);
        return &l;
    };
    // A null caption makes no label. It serves fields whose label is kept in a member of its own,
    // such as lblFrete, which FormShow hides together with the edit.
    auto edit = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campo, db::TDataSource* fonte) {
        if (caption) rotulo(pai, std::string("lbl_") + nome, caption);
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetDataSource(fonte);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    auto data = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campo) {
        if (caption) rotulo(pai, std::string("lbl_") + nome, caption);
        auto& e = ui::CreateControl<ui::TDBDateEdit>(*this, nome, pai);
        e.SetDataSource(ds);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    // The box stores 1 or 0, which is what the code tests when it reads a flag such as
    // EXPORTACAO_INDIRETA as an integer.
    auto marca = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campo) {
        auto& c = ui::CreateControl<ui::TDBCheckBox>(*this, nome, pai);
        c.SetCaption(caption);
        c.ValueChecked = "1";
        c.ValueUnchecked = "0";
        c.SetDataSource(ds);
        c.SetDataField(campo);
        return &c;
    };
    edtNumeroContainer = edit(Panel1, "edtNumeroContainer", "No. Container", "NUMERO_CONTAINER", ds);
    edtDataCarregamento = data(Panel1, "edtDataCarregamento", "Data Estufagem", "DATA_CARREGAMENTO");
    rgTipoEstufagem = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgTipoEstufagem", Panel1);
    rgTipoEstufagem->SetCaption("Tipo Estufagem");
    rgTipoEstufagem->Items().SetText("Local\nArmazem\nAmbos");
    // Values pair with the captions by position: 0 is L (Local), 1 is T (Armazem), 2 is A (Ambos).
    // rgTipoEstufagemClick tests the index, so both lists and that method must change together.
    rgTipoEstufagem->Values.SetText("L\nT\nA");
    rgTipoEstufagem->SetDataSource(ds);
    rgTipoEstufagem->SetDataField("TIPO_ESTUFAGEM");
    rgTipoEstufagem->OnClick = [this](ui::TObject* s) { rgTipoEstufagemClick(s); };
    // a look-up of the header: search, the chosen code stored, the edit's exit
    auto pesquisa = [&](ui::TDBEdit* e, const char* nome, std::string sql, const char* campo) {
        // The click handler copies `e`, `sql` and `campo`, because it runs long after this helper
        // has ended.
        auto& b = ui::CreateSpeedButton(*this, nome, Panel1, "Pesquisar", [this, e, sql, campo](ui::TObject*) {
            const Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, "");
            if (v.IsNullOrEmpty()) return;
            // A field can be set only in an edit state. A browsed row is put in edit, while a row
            // already in edit or insert is left as it is.
            if (Containers.Q_Container->State() == db::dsBrowse) Containers.Q_Container->Edit();
            Campo(campo).SetValue(v);
            // Setting the field from code is not a focus change, so the exit handler is called by
            // hand to fetch the description. It is looked up at click time, which lets the
            // handlers be assigned after this helper has run.
            if (e->OnExit) e->OnExit(e);
        });
        // F3 acts as the search button and obeys its enabled state, so a look-up switched off by
        // rgTipoEstufagemClick cannot be opened from the keyboard.
        e->OnKeyDown = [&b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == ui::VK_F3 && b.Enabled()) b.Click();
        };
        return &b;
    };
    edtArmazem = edit(Panel1, "edtArmazem", nullptr, "ID_ARMAZEM_EXPORTACAO", ds);
    btnArmazem = pesquisa(edtArmazem, "btnArmazem",
                          "/*PRG# 7312*/ SELECT ID_ARMAZEM_EXPORTACAO \"Código\", NOME \"Armazem Exportação\"\n"
                          "  FROM KORVA_VEN.ARMAZEM_EXPORTACAO",
                          "ID_ARMAZEM_EXPORTACAO");
    // Leaving the field while the container is merely being viewed changes nothing: without an
    // edit state the handler ends before the look-up.
    edtArmazem->OnExit = [this](ui::TObject*) {
        const Variant v = Campo("ID_ARMAZEM_EXPORTACAO").AsVariant();
        if (v.IsNullOrEmpty() || !ContainerEditando()) return;
        Campo("DESCRICAO_ARMAZEM").SetValue(BuscaValorCampo("KORVA_VEN.ARMAZEM_EXPORTACAO", "NOME", "ID_ARMAZEM_EXPORTACAO", "", v));
    };
    edtTransportadora = edit(Panel1, "edtTransportadora", "Transportadora", "SEQUENCIAL_TRANSPORTADORA", ds);
    btnTransportadora = pesquisa(edtTransportadora, "btnTransportadora",
                                 "/*PRG# 7312*/ SELECT T.SEQUENCIAL_TRANSPORTADORA \"Transportadora\", T.RAZAO_SOCIAL \"Razão Social\"\n"
                                 "  FROM KORVA_VEN.TRANSPORTADORA T JOIN KORVA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE",
                                 "SEQUENCIAL_TRANSPORTADORA");
    // The name is stored first, then the registration is checked. A code of 0, or one that finds
    // no name, ends before the check, so the "inactive" message appears just for carriers that
    // exist.
    edtTransportadora->OnExit = [this](ui::TObject*) {
        const Variant v = Campo("SEQUENCIAL_TRANSPORTADORA").AsVariant();
        if (v.IsNullOrEmpty() || !ContainerEditando()) return;
        const Variant nome =
            BuscaValorCampo("KORVA_VEN.TRANSPORTADORA", "RAZAO_SOCIAL", "SEQUENCIAL_TRANSPORTADORA", "", v);
        Campo("RAZAO_SOCIAL_TRANSPORTADORA").SetValue(nome);
        if (Zero(v) || nome.IsNullOrEmpty()) return;
        if (!EntidadeDoCodigoAtiva("KORVA_VEN.TRANSPORTADORA", "SEQUENCIAL_TRANSPORTADORA", v)) {
            ui::MessageDlg("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    };
    edtPlaca = edit(Panel1, "edtPlaca", "Placa Veículo", "PLACA_VEICULO", ds);
    // Plates are forced to upper case as they are typed.
    edtPlaca->SetCharCase(ui::TEditCharCase::ecUpperCase);
    edit(Panel1, "edtLacre", "Lacre", "LACRE", ds);
    edit(Panel1, "edtLacreSif", "Lacre SIF", "LACRE_SIF", ds);
    rgCambio = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgCambio", Panel1);
    rgCambio->SetCaption("Câmbio");
    rgCambio->Items().SetText("Negociado\nMovimentação Índice");
    // AplicaCambio takes index 0 as the negotiated rate, so N must stay first in both lists.
    rgCambio->Values.SetText("N\nM");
    rgCambio->SetDataSource(ds);
    rgCambio->SetDataField("CAMBIO");
    rgCambio->OnClick = [this](ui::TObject* s) { rgCambioClick(s); };
    edtDataCambio = data(Panel1, "edtDataCambio", "Câmbio Faturamento", "DATA_TAXA_CAMBIO");
    edtValorCambio = edit(Panel1, "edtValorCambio", nullptr, "VALOR_TAXA_CAMBIO", ds);
    edit(Panel1, "edtRiex", "Número RIEX", "NUMERO_RIEX", ds);
    edtFrete = edit(Panel1, "edtFrete", nullptr, "VALOR_FRETE", ds);
    // Kept in a member, as the freight edit and its label disappear together when the FOB base is
    // in use.
    lblFrete = rotulo(Panel1, "lblFrete", "Frete");
    edtSeguro = edit(Panel1, "edtSeguro", "Valor Seguro", "VALOR_SEGURO", ds);
    lblTituloPagar = rotulo(Panel1, "lblTituloPagar", "Título Pagar");
    txtTituloPagar = &ui::CreateControl<ui::TDBText>(*this, "txtTituloPagar", Panel1);
    txtTituloPagar->SetDataSource(ds);
    txtTituloPagar->SetDataField("NUMERO_TITULO");
    lblVencimento = rotulo(Panel1, "lblVencimento", "Vencimento");
    txtVencimento = &ui::CreateControl<ui::TDBText>(*this, "txtVencimento", Panel1);
    txtVencimento->SetDataSource(ds);
    txtVencimento->SetDataField("DATA_VENCIMENTO");
    lblFreteCompanhia = rotulo(Panel1, "lblFreteCompanhia", "Frete Companhia");
    edtFreteCompanhia = edit(Panel1, "edtFreteCompanhia", nullptr, "FRETE_COMPANHIA", ds);
    edit(Panel1, "edtMarca", "Health Certificate", "MARCA", ds);
    ckDestacaValores = marca(Panel1, "ckDestacaValores", "Destaca Valores no DANFE", "DESTACA_FRETE_SEGURO_NOTA");
    // the periods of the container's labels, shown and never typed
    struct Periodo {
        const char *nome, *caption, *inicio, *fim;
    };
    // Each period gives two edits named from one stem: "DataAbate" makes edtDataAbate and
    // edtDataAbateFinal. The second passes a null caption, as the "à" label stands between them.
    for (const Periodo& p : {Periodo{"DataAbate", "Data Abate", "DATA_ABATE", "DATA_ABATE_FINAL"},
                             Periodo{"DataProducao", "Data Produção", "DATA_PRODUCAO", "DATA_PRODUCAO_FINAL"},
                             Periodo{"DataValidade", "Data Validade", "DATA_VALIDADE", "DATA_VALIDADE_FINAL"}}) {
        ui::TDBDateEdit* de = data(Panel1, (std::string("edt") + p.nome).c_str(), p.caption, p.inicio);
        rotulo(Panel1, std::string("lbl_a_") + p.nome, "à");
        ui::TDBDateEdit* ate = data(Panel1, (std::string("edt") + p.nome + "Final").c_str(), nullptr, p.fim);
        for (ui::TDBDateEdit* e : {de, ate}) {
            e->SetEnabled(false);
            e->SetTabStop(false);
            // All six edits are collected here, start and end of each period in turn, so they can
            // be handled as a group.
            DatasEtiquetas.push_back(e);
        }
    }
    marca(Panel1, "ckFaturamentoAntecipado", "Faturamento Antecipado", "FATURAMENTO_ANTECIPADO");
    gbFaturamento = &ui::CreateControl<ui::TGroupBox>(*this, "gbFaturamento", Panel1);
    gbFaturamento->SetCaption("Faturamento");
    struct Exibe {
        const char *campo, *caption;
    };
    // The field name also forms the control names, for example txt_MOTORISTA and
    // lbl_txt_MOTORISTA, so each field may appear once in this list.
    for (const Exibe& x : {Exibe{"NUMERO_NOTA", "No. NF"}, Exibe{"RAZAO_TRANSPORTADORA_CONTAINER", "Transportadora"},
                           Exibe{"MOTORISTA", "Motorista"}, Exibe{"PLACA_VEICULO_CONTAINER", "Placa Veículo"},
                           Exibe{"PLACA_CARRETA", "Placa Carreta"}}) {
        rotulo(gbFaturamento, std::string("lbl_txt_") + x.campo, x.caption);
        auto& t = ui::CreateControl<ui::TDBText>(*this, std::string("txt_") + x.campo, gbFaturamento);
        t.SetDataSource(ds);
        t.SetDataField(x.campo);
    }

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    auto aba = [&](const char* nome, const char* caption) { return &ui::CreateTabSheet(*this, nome, *PageControl1, caption); };
    TabSheet1 = aba("TabSheet1", "Produtos");
    TabSheet5 = aba("TabSheet5", "Observação Expedição");
    TabSheet2 = aba("TabSheet2", "Certificados");
    TabSheet3 = aba("TabSheet3", "Exportação Indireta");
    tabShiping = aba("tabShiping", "Shipping Marks");
    // Both members point to the same sheet: whatever is done through TabSheet4 happens to the
    // indirect export tab.
    TabSheet4 = TabSheet3;
    auto& memo = ui::CreateControl<ui::TDBMemo>(*this, "mmObservacaoExpedicao", TabSheet5);
    memo.SetDataSource(ds);
    memo.SetDataField("OBSERVACAO_EXPEDICAO");

    // "Produtos": read-only grid, but "Expedir" and "Peso Bruto"
    DTVProdutos = &ui::CreateControl<ui::TcxGridDBBandedTableView>(*this, "DTVProdutos", TabSheet1);
    ui::TcxGridDBBandedTableView& g = *DTVProdutos;
    // Bands are addressed by the order in which they are added, 0 to 4, and the `banda` of each
    // column below is that position. Inserting a band in the middle would move the columns after
    // it under the wrong title.
    g.AddBand("");
    g.AddBand("Estufado");
    g.AddBand("Venda");
    g.AddBand("Venda (Descontos Transferência)");
    g.AddBand("");
    struct Col {
        const char *campo, *titulo;
        int banda;
    };
    for (const Col& c : {Col{"CODIGO_EMPRESA", "Empresa", 0}, Col{"SEQUENCIA_EMBARQUE", "Seq.", 0},
                         Col{"CODIGO_PRODUTO", "Produto", 0}, Col{"DESCRICAO_PRODUTO", "Descrição", 0},
                         Col{"DESCRICAO_TIPO_UNIDADE", "Und", 0}, Col{"QUANTIDADE", "Quantidade", 0},
                         Col{"LOCAL_EXPEDICAO", "Expedir", 0}, Col{"QUANTIDADE_EXPEDIDO", "Und", 1},
                         Col{"PESO_EXPEDIDO", "Peso Liq.", 1}, Col{"PESO_BRUTO_EXPEDIDO", "Peso Bruto", 1},
                         Col{"VALOR_UNITARIO_FOB", "Vlr Unitário FOB", 2}, Col{"VALOR", "Vlr Unitário", 2},
                         Col{"VALOR_TOTAL_FOB", "Vlr Total FOB", 2}, Col{"VALOR_FRETE", "Vlr Frete", 2},
                         Col{"VALOR_TOTAL", "Vlr Total Venda", 2}, Col{"VALOR_DESCONTO_TRANSFERENCIA", "Vlr Desconto", 3},
                         Col{"VALOR_TOTAL_FOB_TRANSFERENCIA", "Vlr  Total Fob", 3},
                         Col{"VALOR_TOTAL_TRANSFERENCIA", "Vlr Total", 3}, Col{"CRITERIOS", "Critérios", 4}}) {
        auto& col = g.AddColumn(c.campo, c.titulo, 70);
        col.BandIndex = c.banda;
        // Just these two fields accept typing in the grid; the others are changed through the
        // product editor, which b_alteraClick opens.
        col.ReadOnly = std::string(c.campo) != "LOCAL_EXPEDICAO" && std::string(c.campo) != "PESO_BRUTO_EXPEDIDO";
    }
    auto& expedir = g.Columns(g.FindColumn("LOCAL_EXPEDICAO"));
    expedir.Kind = ui::TColumnKind::ckLookup;
    expedir.LookupItems = {{"L", "Local"}, {"A", "Armazem"}};
    // Choosing a place posts the row at once, so the change passes ValidaProduto and is handed on
    // for writing without waiting for the user to leave the row. Outside the edit state there is
    // nothing to post.
    expedir.Properties.OnEditValueChanged = [this](ui::TObject*) {
        if (Q_ContainerProduto->State() == db::dsEdit) Q_ContainerProduto->Post();
    };
    g.ShowFooter = true;
    g.FooterSummaryItems = {{"QUANTIDADE", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"QUANTIDADE_EXPEDIDO", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"PESO_EXPEDIDO", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"PESO_BRUTO_EXPEDIDO", ui::TcxSummaryKind::skSum, ",0.000"},
                            {"VALOR_TOTAL", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"VALOR_TOTAL_FOB", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"VALOR_TOTAL_TRANSFERENCIA", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"VALOR_TOTAL_FOB_TRANSFERENCIA", ui::TcxSummaryKind::skSum, ",0.00"}};
    g.SetDataSource(DS_ContainerProduto.get());
    g.OnDblClick = [this](ui::TObject* s) { b_alteraClick(s); };
    b_adiciona = &ui::CreateSpeedButton(*this, "b_adiciona", TabSheet1, "Inclui Item", [this](ui::TObject* s) { b_adicionaClick(s); });
    b_exclui = &ui::CreateSpeedButton(*this, "b_exclui", TabSheet1, "Exclui Item", [this](ui::TObject* s) { b_excluiClick(s); });
    b_altera = &ui::CreateSpeedButton(*this, "b_altera", TabSheet1, "Altera Item", [this](ui::TObject* s) { b_alteraClick(s); });

    // "Certificados"
    DTVCertificado = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "DTVCertificado", TabSheet2);
    // The type is fixed by btnIncluiCertificadoClick, so the number is what the user types here.
    DTVCertificado->AddColumn("DESCRICAO_TIPO", "Tipo", 80).ReadOnly = true;
    DTVCertificado->AddColumn("NUMERO", "Número", 120);
    DTVCertificado->SetDataSource(DS_ContainerCertificado.get());
    btnIncluiCertificado = &ui::CreateSpeedButton(*this, "btnIncluiCertificado", TabSheet2, "Inclui Item",
                                                  [this](ui::TObject* s) { btnIncluiCertificadoClick(s); });
    // Delete fires AfterDelete, which passes the removal on to GravaContainerJa. The container's
    // own save is not involved.
    btnExcluiCertificado = &ui::CreateSpeedButton(*this, "btnExcluiCertificado", TabSheet2, "Exclui Item", [this](ui::TObject*) {
        if (Q_ContainerCertificado->IsEmpty()) return;
        if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes)
            Q_ContainerCertificado->Delete();
    });
    // "Shipping Marks"
    DTVShiping = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "DTVShiping", tabShiping);
    DTVShiping->AddColumn("SHIPING_MARK", "Shipping Marks", 200);
    DTVShiping->SetDataSource(DS_ShipingMarks.get());
    btnIncluiShiping = &ui::CreateSpeedButton(*this, "btnIncluiShiping", tabShiping, "Inclui Item",
                                              [this](ui::TObject* s) { btnIncluiShipingClick(s); });
    btnExcluiShiping = &ui::CreateSpeedButton(*this, "btnExcluiShiping", tabShiping, "Exclui Item", [this](ui::TObject*) {
        if (Q_ShipingMarks->IsEmpty()) return;
        if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes)
            Q_ShipingMarks->Delete();
    });
    // "Exportação Indireta"
    ckExportacaoIndireta = marca(TabSheet3, "ckExportacaoIndireta", "Exportação Indireta", "EXPORTACAO_INDIRETA");
    ckExportacaoIndireta->OnClick = [this](ui::TObject* s) { ckExportacaoIndiretaClick(s); };
    gbNotasReferenciadas = &ui::CreateControl<ui::TGroupBox>(*this, "gbNotasReferenciadas", TabSheet3);
    gbNotasReferenciadas->SetCaption("Notas Fiscais Referenciadas");
    edtFornecedor = edit(TabSheet3, "edtFornecedor", "Fornecedor", "CODIGO_FORNECEDOR_IND", ds);
    // Follows the same steps as `pesquisa`, written out because that helper places its buttons on
    // Panel1. The exit handler is called without a test, as it is assigned just below, before a
    // click can happen.
    btnFornecedor = &ui::CreateSpeedButton(*this, "btnFornecedor", TabSheet3, "Pesquisar", [this](ui::TObject*) {
        const Variant v = F_PesquisaGlobal5->Open(
            "/*PRG# 7312*/ SELECT F.CODIGO_FORNECEDOR \"Fornecedor\", F.RAZAO_SOCIAL \"Razão Social\"\n"
            "  FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE",
            1, 2, 3, pgStyle::pgWordSearch, "");
        if (v.IsNullOrEmpty()) return;
        if (Containers.Q_Container->State() == db::dsBrowse) Containers.Q_Container->Edit();
        Campo("CODIGO_FORNECEDOR_IND").SetValue(v);
        edtFornecedor->OnExit(edtFornecedor);
    });
    // Works as the carrier's exit does: the name goes into the row first, and a supplier that was
    // found is then tested for being active.
    edtFornecedor->OnExit = [this](ui::TObject*) {
        const Variant v = Campo("CODIGO_FORNECEDOR_IND").AsVariant();
        if (v.IsNullOrEmpty() || !ContainerEditando()) return;
        const Variant nome = BuscaValorCampo("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "", v);
        Campo("RAZAO_FORNECEDOR_IND").SetValue(nome);
        if (Zero(v) || nome.IsNullOrEmpty()) return;
        if (!EntidadeDoCodigoAtiva("KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", v)) {
            ui::MessageDlg("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    };
    DTVExportIndireta = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "DTVExportIndireta", gbNotasReferenciadas);
    // Col is reused for its field and title; this grid has no bands, so the 0 in each entry is not
    // read.
    for (const Col& c : {Col{"CODIGO_CLIENTE_FORNECEDOR", "Código", 0}, Col{"NOME_CLIENTE_FORNECEDOR", "Fornecedor", 0},
                         Col{"ESPECIE", "Espécie", 0}, Col{"SERIE", "Série", 0}, Col{"NOTA_ENTRADA", "Documento", 0},
                         Col{"DATA_ENTRADA", "Data Entrada", 0}})
        DTVExportIndireta->AddColumn(c.campo, c.titulo, 80).ReadOnly = true;
    DTVExportIndireta->SetDataSource(DS_ExportIndireta.get());
    btnIncluiNota = &ui::CreateSpeedButton(*this, "btnIncluiNota", gbNotasReferenciadas, "Inclui Item",
                                           [this](ui::TObject* s) { btnIncluiNotaClick(s); });
    btnExcluiNota = &ui::CreateSpeedButton(*this, "btnExcluiNota", gbNotasReferenciadas, "Exclui Item",
                                           [this](ui::TObject* s) { btnExcluiNotaClick(s); });

    // The product editor is created with this form and receives a reference to it, so it can reach
    // the container and the helpers here. The add, change and delete buttons all use this one
    // instance.
    F_OrdemVendaExportacaoDetalheContainerProduto = &ui::Create<TF_OrdemVendaExportacaoDetalheContainerProduto>(
        *this, "F_OrdemVendaExportacaoDetalheContainerProduto", *this);
    FirstTabField = edtNumeroContainer;
}

TF_OrdemVendaExportacaoDetalheContainer::~TF_OrdemVendaExportacaoDetalheContainer() = default;

// Reads the row that is current in the list of containers, so the answer changes when that cursor
// moves.
db::TField& TF_OrdemVendaExportacaoDetalheContainer::Campo(const char* nome) {
    return Containers.Q_Container->FieldByName(nome);
}

// Reads the current product row. Reopening the query moves the cursor, so a key needed afterwards
// has to be copied first, as b_alteraClick does.
db::TField& TF_OrdemVendaExportacaoDetalheContainer::Produto(const char* nome) {
    return Q_ContainerProduto->FieldByName(nome);
}

bool TF_OrdemVendaExportacaoDetalheContainer::ContainerEditando() const {
    const db::TDataSetState s = Containers.Q_Container->State();
    return s == db::dsEdit || s == db::dsInsert;
}

// Saves the container in the middle of the work and puts it back in edit, so the user can carry
// on. With `edicao` false only a new row is saved, enough for detail rows to refer to it; with
// true, pending edits are saved as well. A browsed row is left alone. If Grava raises, the caller
// stops before adding its detail row.
void TF_OrdemVendaExportacaoDetalheContainer::GravaContainerPendente(bool edicao) {
    const db::TDataSetState s = Containers.Q_Container->State();
    if (s != db::dsInsert && !(edicao && s == db::dsEdit)) return;
    Grava();
    Containers.Q_Container->Edit();
}

// Opens the products and, when TOTAL_SEM_ID on the first row is above 0, has keys assigned and
// opens them again to read the result. The second pass is not checked again, so the method cannot
// loop. The container's id is copied once and serves both opens.
void TF_OrdemVendaExportacaoDetalheContainer::AbreProdutos() {
    const Variant id = Campo("ID_CONTAINER").AsVariant();
    auto abre = [&] {
        Q_ContainerProduto->Close();
        Q_ContainerProduto->ParamByName("id_container").SetValue(id);
        Q_ContainerProduto->Open();
    };
    abre();
    if (!Q_ContainerProduto->IsEmpty() && Produto("TOTAL_SEM_ID").AsInteger() > 0) {
        AtribuiChavesContainerProduto(Containers.Q_Container->Database()->Engine(), id.AsFloat());
        abre();
    }
}

void TF_OrdemVendaExportacaoDetalheContainer::FormShow(ui::TObject* Sender) {
    // Set before the base class shows the form, so a rate click raised from here on is handled by
    // rgCambioClick.
    mostrando_ = true;
    TF_DetailGrid5::FormShow(Sender);
    const Variant id = Campo("ID_CONTAINER").AsVariant();
    // The queries may still hold the rows of the container shown before, so each is closed and
    // given the new key before it is opened.
    auto reabre = [&](db::TQuery& q) {
        q.Close();
        q.ParamByName("id_container").SetValue(id);
        q.Open();
    };
    reabre(*Q_ExportIndireta);
    // Applied straight from the stored field and not through the click handler, which could clear
    // the supplier and delete the notes.
    AplicaIndireta(Campo("EXPORTACAO_INDIRETA").AsInteger() == 1);
    AbreProdutos();
    reabre(*Q_ContainerCertificado);
    // The mask belongs to a field of the query, so it is set after the open. A blank parameter
    // leaves the number free of a mask.
    const Variant mascaraCertificado = Containers.ParametroExportacao("MASCARA_CERTIFICADO_SANITARIO");
    if (!Vazio(mascaraCertificado)) Q_ContainerCertificado->FieldByName("NUMERO").SetEditMask(mascaraCertificado.AsString());
    const Variant mascaraContainer = Containers.ParametroExportacao("MASCARA_NUMERO_CONTAINER");
    if (!Vazio(mascaraContainer)) Campo("NUMERO_CONTAINER").SetEditMask(mascaraContainer.AsString());
    // With the FOB base, freight is shown per product: the header's freight edit is hidden and the
    // four FOB columns appear. Without it, the reverse.
    const bool fob = Containers.ParametroLigado("UTILIZA_VALOR_BASE_FOB");
    edtFrete->SetVisible(!fob);
    lblFrete->SetVisible(!fob);
    for (const char* f : {"VALOR_UNITARIO_FOB", "VALOR_TOTAL_FOB", "VALOR_FRETE", "VALOR_TOTAL_FOB_TRANSFERENCIA"})
        DTVProdutos->Columns(DTVProdutos->FindColumn(f)).Visible = fob;
    const Variant tipoTransferencia = Containers.ParametroExportacao("TIPO_TRANSFERENCIA");
    // The shipping sequence is shown for transfer type "F" alone; a missing parameter hides it.
    DTVProdutos->Columns(DTVProdutos->FindColumn("SEQUENCIA_EMBARQUE")).Visible =
        !tipoTransferencia.IsNullOrEmpty() && tipoTransferencia.AsString() == "F";
    reabre(*Q_ShipingMarks);
    const bool semNota = Campo("NUMERO_NOTA").IsNull();
    edtDataCarregamento->SetEnabled(semNota);
    // Called by hand so that enabled controls and visible columns match the row just loaded,
    // without waiting for a click.
    rgTipoEstufagemClick(rgTipoEstufagem);
    // Products can be added or removed only while both the invoice number and NOTA_SAIDA are null;
    // either one locks the buttons.
    const bool livre = semNota && Campo("NOTA_SAIDA").IsNull();
    b_adiciona->SetEnabled(livre);
    b_exclui->SetEnabled(livre);
    AplicaCambio(true);
    const std::string modo = Campo("MODO_TRANSPORTE").AsString();
    if (modo == "M") lblFreteCompanhia->SetCaption("Frete Marítimo");
    else if (modo == "A") lblFreteCompanhia->SetCaption("Frete Aéreo");
    else if (modo == "R") lblFreteCompanhia->SetCaption("Frete Terrestre");
    const bool comFrete = Campo("FRETE_COMPANHIA").AsFloat() > 0;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{lblTituloPagar, lblVencimento, txtTituloPagar, txtVencimento})
        c->SetVisible(comFrete);
    if (comFrete) {
        Q_TituloPagar->Close();
        Q_TituloPagar->ParamByName("titulo_pagar_frete").SetValue(Campo("TITULO_PAGAR_FRETE").AsVariant());
        Q_TituloPagar->Open();
        if (!Q_TituloPagar->IsEmpty()) {
            // NUMERO_TITULO and DATA_VENCIMENTO feed the two texts in the header. Setting them
            // needs an edit state, so a container with company freight and a title found goes into
            // edit just by being shown.
            if (Containers.Q_Container->State() == db::dsBrowse) Containers.Q_Container->Edit();
            Campo("NUMERO_TITULO").SetValue(Q_TituloPagar->FieldByName("NUMERO_TITULO").AsVariant());
            Campo("DATA_VENCIMENTO").SetValue(Q_TituloPagar->FieldByName("DATA_VENCIMENTO").AsVariant());
        }
    }
    // Has to come after the `livre` test above: a container that already has an order keeps the
    // buttons off even when no invoice exists.
    if (!Zero(Campo("SEQUENCIAL_PEDIDO").AsVariant())) {
        b_adiciona->SetEnabled(false);
        b_exclui->SetEnabled(false);
    }
    PageControl1->SetActivePage(TabSheet1);
}

// Matches the controls to the stuffing type. With no choice the index is -1, which counts as
// Local. For index 1 (Armazem), warehouse, carrier and plate are open and both QUANTIDADE and
// LOCAL_EXPEDICAO are hidden; for index 2 LOCAL_EXPEDICAO appears, since each product may then
// leave from either place.
void TF_OrdemVendaExportacaoDetalheContainer::rgTipoEstufagemClick(ui::TObject*) {
    const int i = rgTipoEstufagem->ItemIndex();
    const bool local = i <= 0;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{edtArmazem, btnArmazem, edtTransportadora,
                                                                btnTransportadora, edtPlaca})
        c->SetEnabled(!local);
    if (ContainerEditando()) {
        const char* desc = local ? "Local" : i == 1 ? "Armazem" : "Ambos";
        // Compared before it is set, so that showing an unchanged container does not rewrite the
        // field. Outside an edit state the text is not touched at all.
        if (Campo("DESC_TIPO_ESTUFAGEM").AsString() != desc) Campo("DESC_TIPO_ESTUFAGEM").SetAsString(desc);
    }
    DTVProdutos->Columns(DTVProdutos->FindColumn("QUANTIDADE")).Visible = local;
    DTVProdutos->Columns(DTVProdutos->FindColumn("LOCAL_EXPEDICAO")).Visible = i == 2;
}

// True when the container's order exists and has situation F. The query is run anew on each call,
// so an order that changed while the form was open is seen; with no order, nothing is read.
bool TF_OrdemVendaExportacaoDetalheContainer::PedidoFaturado() {
    const Variant pedido = Campo("SEQUENCIAL_PEDIDO").AsVariant();
    if (Zero(pedido)) return false;
    Q_Consulta_Pedido->Close();
    Q_Consulta_Pedido->ParamByName("sequencial_pedido").SetValue(pedido);
    Q_Consulta_Pedido->Open();
    return !Q_Consulta_Pedido->IsEmpty() && Q_Consulta_Pedido->FieldByName("SITUACAO").AsString() == "F";
}

// Decides which rate fields may be changed. Date and value are open only for a negotiated rate,
// and then unless the container is released and its order is in situation F. For example, released
// with an open order stays editable, while released with an F order is locked. When called from
// FormShow it also sets the rate choice itself.
void TF_OrdemVendaExportacaoDetalheContainer::AplicaCambio(bool mostrando) {
    const bool faturado = PedidoFaturado();
    if (mostrando) rgCambio->SetEnabled(!faturado);
    const bool negociado = rgCambio->ItemIndex() == 0;
    bool habilita = false;
    if (negociado) habilita = Campo("DATA_LIBERACAO_EXPEDICAO").IsNull() || !faturado;
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{edtDataCambio, edtValorCambio}) {
        c->SetEnabled(habilita);
        c->SetColor(habilita ? ui::clWindow : ui::clMenu);
    }
    // Reached only on show, for a negotiated and released container: freight, insurance and the
    // DANFE box then follow the order's situation as well.
    if (mostrando && negociado && !Campo("DATA_LIBERACAO_EXPEDICAO").IsNull())
        for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{ckDestacaValores, edtFrete, edtSeguro})
            c->SetEnabled(!faturado);
}

void TF_OrdemVendaExportacaoDetalheContainer::rgCambioClick(ui::TObject*) {
    // Clicks raised while the form is not on show, such as those a data-bound group may send when
    // its row changes, are ignored; FormShow applies the state itself.
    if (mostrando_) AplicaCambio(false);
}

// Changes just the state of the controls and no data, so FormShow can call it for a container that
// is only being viewed.
void TF_OrdemVendaExportacaoDetalheContainer::AplicaIndireta(bool ligado) {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{gbNotasReferenciadas, edtFornecedor, btnFornecedor,
                                                                btnIncluiNota, btnExcluiNota})
        c->SetEnabled(ligado);
    edtFornecedor->SetColor(ligado ? ui::clWindow : ui::clMenu);
}

// Switching on merely opens the controls. Switching off also clears the supplier, saves the
// container and removes its referenced notes, so that nothing stays linked to a container that is
// no longer an indirect export.
void TF_OrdemVendaExportacaoDetalheContainer::ckExportacaoIndiretaClick(ui::TObject*) {
    if (ckExportacaoIndireta->Checked()) {
        AplicaIndireta(true);
        return;
    }
    // && binds before ||, so this reads: the form is hidden, or the flag is already 0 and there
    // are no notes. In both cases there is nothing to undo, and data stays as it is when the box
    // changes merely because a row was loaded.
    if (!Showing() || Campo("EXPORTACAO_INDIRETA").AsInteger() == 0 && Q_ExportIndireta->IsEmpty()) {
        AplicaIndireta(false);
        return;
    }
    if (!ContainerEditando()) Containers.Q_Container->Edit();
    Campo("EXPORTACAO_INDIRETA").SetAsInteger(0);
    Campo("CODIGO_FORNECEDOR_IND").Clear();
    Campo("RAZAO_FORNECEDOR_IND").Clear();
    // The cleared flag is saved before the notes are deleted, and Edit then returns the row to the
    // state the user was working in.
    Grava();
    Containers.Q_Container->Edit();
    // One statement removes all notes, going past the cached query. The query still holds the old
    // rows, so it is reopened below with the :id_container that FormShow gave it.
    Containers.Q_Container->Database()->Engine().Execute(
        "DELETE FROM KORVA_VEN.CONTAINER_EXPORT_INDIRETA WHERE ID_CONTAINER = :id_container", {Campo("ID_CONTAINER").AsVariant()});
    Q_ExportIndireta->Close();
    Q_ExportIndireta->Open();
    AplicaIndireta(false);
}

void TF_OrdemVendaExportacaoDetalheContainer::btnIncluiNotaClick(ui::TObject*) {
    // Pending edits are saved here too, because the supplier that the search depends on may have
    // just been typed.
    GravaContainerPendente(true);
    const Variant fornecedor = Campo("CODIGO_FORNECEDOR_IND").AsVariant();
    if (Zero(fornecedor)) {
        ui::MessageDlg("Fornecedor não informado! Por favor, verifique! ", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    // the supplier's model-55 invoices, closed, that this container does not refer to yet
    const std::string sql =
        "/*PRG# 7312*/ SELECT NE.ESPECIE \"Espécie\", NE.SERIE \"Série\", NE.NUMERO_NOTA \"Documento\",\n"
        "  NE.DATA_ENTRADA \"Data Entrada\", NE.SEQUENCIAL_NOTA_ENTRADA \"Chave\"\n"
        "FROM KORVA_MAT.NOTA_ENTRADA NE\n"
        "JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = NE.ID_MODELO_DOCUMENTO_EFD AND M.CODIGO = '55'\n"
        "WHERE NE.CODIGO_FORNECEDOR = :codigo_fornecedor AND NE.SITUACAO = 'F'\n"
        "  AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.CONTAINER_EXPORT_INDIRETA X\n"
        "                   WHERE X.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA AND X.ID_CONTAINER = :id_container)\n"
        "ORDER BY NE.DATA_ENTRADA DESC";
    // The value returned is stored as SEQUENCIAL_NOTA_ENTRADA, the fifth column of this SELECT, so
    // the order of its columns matters. The container's id keeps notes already referenced here out
    // of the list; the same note may still be chosen for another container.
    const Variant nota = F_PesquisaGlobal5->Open(
        sql, {{"codigo_fornecedor", fornecedor}, {"id_container", Campo("ID_CONTAINER").AsVariant()}}, 5, 3, 3,
        pgStyle::pgWordSearch, "");
    if (nota.IsNullOrEmpty()) return;
    Q_ExportIndireta->Insert();
    Q_ExportIndireta->FieldByName("ID_CONTAINER_EXPORT_INDIRETA").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_CONTAINER_EXPORT_INDIRETA"));
    Q_ExportIndireta->FieldByName("ID_CONTAINER").SetValue(Campo("ID_CONTAINER").AsVariant());
    Q_ExportIndireta->FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota);
    Q_ExportIndireta->Post();
    // The insert fills only the keys. Species, number, date and name come from the joins, so the
    // list is read again to show them.
    Q_ExportIndireta->Close();
    Q_ExportIndireta->Open();
}

void TF_OrdemVendaExportacaoDetalheContainer::btnExcluiNotaClick(ui::TObject*) {
    GravaContainerPendente(true);
    if (Q_ExportIndireta->IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes)
        Q_ExportIndireta->Delete();
}

// Leaves the new row open in insert state so that the number can be typed in the grid. Key,
// container and type are filled here because the user has no column for them.
void TF_OrdemVendaExportacaoDetalheContainer::btnIncluiCertificadoClick(ui::TObject*) {
    GravaContainerPendente(false);
    if (DTVCertificado->CanFocus()) DTVCertificado->SetFocus();
    Q_ContainerCertificado->Insert();
    Q_ContainerCertificado->FieldByName("ID_CONTAINER_CERTIFICADO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_CONTAINER_CERTIFICADO"));
    Q_ContainerCertificado->FieldByName("ID_CONTAINER").SetValue(Campo("ID_CONTAINER").AsVariant());
    Q_ContainerCertificado->FieldByName("TIPO").SetAsString("SA");
    // The SELECT's DECODE does not run for a row that exists only on screen, so the same text is
    // set by hand.
    Q_ContainerCertificado->FieldByName("DESCRICAO_TIPO").SetAsString("Sanitário");
}

// The new mark stays open for typing. If its text is still blank when it is posted, BeforePost
// refuses it.
void TF_OrdemVendaExportacaoDetalheContainer::btnIncluiShipingClick(ui::TObject*) {
    GravaContainerPendente(false);
    if (DTVShiping->CanFocus()) DTVShiping->SetFocus();
    Q_ShipingMarks->Insert();
    Q_ShipingMarks->FieldByName("ID_CONTAINER_SHIPING").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_CONTAINER_SHIPING"));
    Q_ShipingMarks->FieldByName("ID_CONTAINER").SetValue(Campo("ID_CONTAINER").AsVariant());
}

void TF_OrdemVendaExportacaoDetalheContainer::B_GravaClick(ui::TObject* Sender) {
    // Moving the focus makes the control being edited hand its text to the field, so a value typed
    // just before the click is part of what is saved.
    if (edtNumeroContainer->CanFocus()) edtNumeroContainer->SetFocus();
    // a new mark too: it would be lost with the editor
    if (Q_ShipingMarks->Active() && (Q_ShipingMarks->State() == db::dsEdit || Q_ShipingMarks->State() == db::dsInsert))
        Q_ShipingMarks->Post();
    // Comes last on purpose: when the open mark is blank its post aborts, and the exception leaves
    // this method before the container is saved.
    TF_DetailGrid5::B_GravaClick(Sender);
}

void TF_OrdemVendaExportacaoDetalheContainer::B_SairClick(ui::TObject* Sender) {
    // Checked before the base class handles the exit, so an exception from here keeps that exit
    // from starting.
    Containers.ValidaCambio(*Containers.Q_Container);
    TF_DetailGrid5::B_SairClick(Sender);
}

// The base class decides first, and caNone means the form stays open. An indirect export without
// any referenced note then turns a permitted close into caNone as well.
void TF_OrdemVendaExportacaoDetalheContainer::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    TF_DetailGrid5::FormClose(Sender, Action);
    if (Action == ui::TCloseAction::caNone) return;
    if (Campo("EXPORTACAO_INDIRETA").AsInteger() == 1 && Q_ExportIndireta->Active() && Q_ExportIndireta->IsEmpty()) {
        ui::MessageDlg("Este Container está marcado como Exportação Indireta e não foi informado nenhuma Nota de Entrada! "
                       "Por favor, verifique!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        Action = ui::TCloseAction::caNone;
    }
    // Cleared only when the form really closes. After a refused close the rate clicks must go on
    // working.
    if (Action != ui::TCloseAction::caNone) mostrando_ = false;
}

// ---- the container's products ----

void TF_OrdemVendaExportacaoDetalheContainer::b_adicionaClick(ui::TObject*) {
    // Only a new container is saved here: the products need its row, while other pending edits can
    // wait.
    GravaContainerPendente(false);
    auto& p = *F_OrdemVendaExportacaoDetalheContainerProduto;
    // The editor instance is reused, so these settings are given again on each call and do not
    // remain from the last product opened.
    p.containerLiberadoExpedicao = !Zero(Campo("SEQUENCIAL_PEDIDO").AsVariant());
    p.Parametro_OSGT = Containers.ParametroLigado("UTILIZA_INTEGRACAO_OSGT") ? 1 : 0;
    p.NovoRegistro(*Q_ContainerProduto);
    // Read again so that the grid shows the row as stored, with its joined and calculated columns.
    AbreProdutos();
}

void TF_OrdemVendaExportacaoDetalheContainer::b_alteraClick(ui::TObject*) {
    if (Q_ContainerProduto->IsEmpty()) return;
    // Kept aside because the reopening below puts the cursor on the first row; Locate then returns
    // to the product just changed.
    const Variant chave = Produto("ID_CONTAINER_PRODUTO").AsVariant();
    auto& p = *F_OrdemVendaExportacaoDetalheContainerProduto;
    p.containerLiberadoExpedicao = !Zero(Campo("SEQUENCIAL_PEDIDO").AsVariant());
    const Variant osgt = Containers.ParametroExportacao("UTILIZA_INTEGRACAO_OSGT");
    const Variant editar = Containers.ParametroExportacao("OSGT_PERMITE_EDITAR_CONTAINER");
    // Editing is locked when the integration is on and its permission is missing or 0. Integration
    // 1 with permission null locks; 1 with 1 does not; integration 0 or null leaves editing open
    // whatever the permission says.
    const bool trava = !osgt.IsNullOrEmpty() && osgt.AsFloat() == 1 && (editar.IsNullOrEmpty() || editar.AsFloat() == 0);
    p.HabilitaEdicaoOSGT(!trava);
    p.Parametro_OSGT = osgt.IsNullOrEmpty() ? 0 : osgt.AsInteger();
    p.AlteraRegistro(*Q_ContainerProduto);
    AbreProdutos();
    if (!chave.IsNullOrEmpty()) Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", chave, {});
}

void TF_OrdemVendaExportacaoDetalheContainer::b_excluiClick(ui::TObject*) {
    if (Q_ContainerProduto->IsEmpty()) return;
    // A product with shipping criteria is stopped by Q_ContainerProdutoBeforeDelete, which aborts
    // the deletion.
    F_OrdemVendaExportacaoDetalheContainerProduto->ExcluiRegistro(*Q_ContainerProduto, true, 0);
}

// The transfer type in the first parameter is not used, so callers may pass "" without changing
// the result. The leading :: is needed: without it the name would find this member and not the
// free function.
int TF_OrdemVendaExportacaoDetalheContainer::SugereSequenciaEmpresa(const std::string&, double codigoEmpresa,
                                                                   double idContainer) {
    return ::SugereSequenciaEmpresa(Containers.Q_Container->Database()->Engine(), codigoEmpresa, idContainer);
}

void TF_OrdemVendaExportacaoDetalheContainer::setaSequenciaEmbarque() { setaSequenciaEmbarque(*Q_ContainerProduto); }

// Suggests a shipping sequence when the row is new or its company has changed. Company 3 changed
// to 5 gets a new number, while an edit that leaves 3 in place keeps the number it had. Outside
// edit and insert nothing is set.
void TF_OrdemVendaExportacaoDetalheContainer::setaSequenciaEmbarque(db::TDataSet& d) {
    if (!d.Active()) return;
    db::TField& empresa = d.FieldByName("CODIGO_EMPRESA");
    const bool novo = d.State() == db::dsInsert;
    // The first test catches a change between null and a value; the second compares numbers and is
    // reached with a company on both sides.
    const bool mudou = d.State() == db::dsEdit &&
                       (empresa.OldValue().IsNullOrEmpty() != empresa.IsNull() ||
                        (!empresa.IsNull() && empresa.OldValue().AsFloat() != empresa.AsFloat()));
    if (!novo && !mudou) return;
    // A cleared company keeps the old sequence, as there is no company to suggest one for.
    if (empresa.IsNull()) return;
    const Variant tipo = Containers.ParametroExportacao("TIPO_TRANSFERENCIA");
    d.FieldByName("SEQUENCIA_EMBARQUE")
        .SetAsInteger(SugereSequenciaEmpresa(tipo.IsNullOrEmpty() ? "" : tipo.AsString(), empresa.AsFloat(),
                                             d.FieldByName("ID_CONTAINER").AsFloat()));
}

// Refreshes the four totals while the row is being typed and does nothing in other states, where
// the fields cannot be set. Null prices and discounts count as 0, but quantity and weights are
// passed on as they are, so the calculation can tell a null from 0.
void TF_OrdemVendaExportacaoDetalheContainer::CalculaTotalProduto() {
    const db::TDataSetState s = Q_ContainerProduto->State();
    if (s != db::dsEdit && s != db::dsInsert) return;
    auto num = [&](const char* f) { return Produto(f).IsNull() ? 0.0 : Produto(f).AsFloat(); };
    const TotaisProdutoContainer t = CalculaTotaisProdutoContainer(
        Produto("QUANTIDADE").AsVariant(), Produto("QUANTIDADE_EXPEDIDO").AsVariant(), Produto("PESO_EXPEDIDO").AsVariant(),
        Produto("TIPO_UNIDADE").AsString(), num("VALOR"), num("VALOR_UNITARIO_FOB"), num("VALOR_DESCONTO_TRANSFERENCIA"),
        Containers.ParametroLigado("UTILIZA_VALOR_BASE_FOB"));
    Produto("VALOR_TOTAL_FOB").SetAsFloat(t.totalFob);
    Produto("VALOR_TOTAL_FOB_TRANSFERENCIA").SetAsFloat(t.totalFobTransferencia);
    Produto("VALOR_TOTAL").SetAsFloat(t.total);
    Produto("VALOR_TOTAL_TRANSFERENCIA").SetAsFloat(t.totalTransferencia);
}

// Gives a new product its keys and starting values. It runs for each Insert, whether from the
// product editor or from CriaProdutosRemessa, and the code that inserted may overwrite what is set
// here.
void TF_OrdemVendaExportacaoDetalheContainer::Q_ContainerProdutoAfterInsert() {
    db::TDataSet& d = *Q_ContainerProduto;
    d.FieldByName("ID_CONTAINER_PRODUTO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_CONTAINER_PRODUTO"));
    d.FieldByName("ID_CONTAINER").SetValue(Campo("ID_CONTAINER").AsVariant());
    d.FieldByName("ID_ORDEM_VENDA").SetAsFloat(Containers.IdOrdemVenda);
    d.FieldByName("ID_INVOICE").SetValue(Containers.IdInvoice());
    for (const char* f : {"QUANTIDADE", "VALOR", "VALOR_DESCONTO_TRANSFERENCIA", "DESATIVAR_CONTRATO", "DESATIVAR_TOLERANCIA_EXPEDICAO"})
        d.FieldByName(f).SetAsFloat(0);
    d.FieldByName("TIPO_UNIDADE").SetAsString("P");
    d.FieldByName("DESCRICAO_TIPO_UNIDADE").SetAsString("Peso");
    const Variant calculo = ValorConfiguracao("CALCULO_FATURAMENTO");
    // The comparison becomes 1 or 0. It is a provisional value: when the new row is posted,
    // ValidaProduto replaces it with the product's own setting.
    d.FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA").SetAsInteger(!calculo.IsNullOrEmpty() && calculo.AsString() == "METODO_J");
    const Variant empresa = BuscaValorCampo("KORVA_VEN.INVOICE", "CODIGO_EMPRESA_FATURAMENTO", "ID_INVOICE", "",
                                            Campo("ID_INVOICE").AsVariant());
    // When the invoice has no billing company, company and sequence stay empty, and ValidaProduto
    // refuses the row until they are filled.
    if (!empresa.IsNullOrEmpty()) {
        d.FieldByName("CODIGO_EMPRESA").SetValue(empresa);
        d.FieldByName("SEQUENCIA_EMBARQUE")
            .SetAsInteger(SugereSequenciaEmpresa("", empresa.AsFloat(), Campo("ID_CONTAINER").AsFloat()));
    }
    d.FieldByName("LOCAL_EXPEDICAO").SetAsString("L");
}

// Runs before each post of a product, whatever started it: the editor, the grid or
// CriaProdutosRemessa. It first fills the derived fields, then checks company, sequence, product,
// prices and sequence clash, in that order. The first failure shows its message and aborts, so the
// row is not posted.
void TF_OrdemVendaExportacaoDetalheContainer::ValidaProduto(db::TDataSet& d) {
    db::Connection& banco = Containers.Q_Container->Database()->Engine();
    // The key is looked up from the typed code at each post, so a changed code cannot keep the key
    // of the former product.
    d.FieldByName("SEQUENCIAL_PRODUTO")
        .SetValue(BuscaValorCampo("KORVA_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "",
                                  d.FieldByName("CODIGO_PRODUTO").AsVariant()));
    // The text on screen decides the unit code: "Peso" gives P and anything else, even an empty
    // text, gives U. Code that sets TIPO_UNIDADE must therefore set the text to match.
    const std::string tipoTela = d.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString();
    d.FieldByName("TIPO_UNIDADE").SetAsString(tipoTela == "Peso" ? "P" : "U");
    auto num = [&](const char* f) { return d.FieldByName(f).IsNull() ? 0.0 : d.FieldByName(f).AsFloat(); };
    // The FOB price and discount are passed as 0 because just `total` is used here; the FOB and
    // transfer totals keep the values CalculaTotalProduto gave them.
    const TotaisProdutoContainer t = CalculaTotaisProdutoContainer(
        d.FieldByName("QUANTIDADE").AsVariant(), d.FieldByName("QUANTIDADE_EXPEDIDO").AsVariant(),
        d.FieldByName("PESO_EXPEDIDO").AsVariant(), d.FieldByName("TIPO_UNIDADE").AsString(), num("VALOR"), 0, 0, false);
    d.FieldByName("VALOR_TOTAL").SetAsFloat(t.total);
    // The look-up asks for the same column it searches by, which makes it a plain test that the
    // company exists.
    const Variant empresa = d.FieldByName("CODIGO_EMPRESA").AsVariant();
    if (empresa.IsNullOrEmpty() ||
        BuscaValorCampo("KORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA", "", empresa).IsNullOrEmpty())
        Adverte("Informe uma empresa válida !");
    const Variant tipo = Containers.ParametroExportacao("TIPO_TRANSFERENCIA");
    // For transfer type "I" the sequence is filled by the program. It has to happen before the
    // test below, which would otherwise refuse a row whose sequence the user was not expected to
    // type.
    if (!tipo.IsNullOrEmpty() && tipo.AsString() == "I") setaSequenciaEmbarque(d);
    if (d.FieldByName("SEQUENCIA_EMBARQUE").IsNull()) Adverte("Informe uma sequência de produção válida !");
    auto item = banco.Prepare(
        "/*PRG# 7313*/ SELECT VALOR_UNITARIO, VALOR_UNITARIO_FOB FROM KORVA_VEN.ORDEM_VENDA_ITEM\n"
        " WHERE ID_ORDEM_VENDA = :id_ordem_venda AND SEQUENCIAL_PRODUTO = :sequencial_produto");
    item->Bind(0, Variant(Containers.IdOrdemVenda));
    item->Bind(1, d.FieldByName("SEQUENCIAL_PRODUTO").AsVariant());
    // Only the existence of the row counts: the product has to be an item of this sales order.
    if (!item->Step()) {
        ui::MessageDlg("Produto inexistente nesta ordem de venda !", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // Unless the parameter allows changed prices, both the sale price and the FOB price must be
    // ones the order has for this product.
    if (!Containers.ParametroLigado("PERMITE_ALTERAR_VLR_CONTAINER")) {
        const std::string codigo = d.FieldByName("CODIGO_PRODUTO").AsString();
        if (!VerificaValorCampoOVItem(banco, codigo, "valor_unitario", d.FieldByName("VALOR").AsVariant(), Containers.IdOrdemVenda))
            Adverte("Valor Unitário de Venda digitado não pertence ao produto desta Ordem de Venda.");
        if (!VerificaValorCampoOVItem(banco, codigo, "valor_unitario_fob", d.FieldByName("VALOR_UNITARIO_FOB").AsVariant(),
                                      Containers.IdOrdemVenda))
            Adverte("Valor FOB Unitário de Venda digitado não pertence ao produto desta Ordem de Venda.");
    }
    // Taken from the product only for a new row, so that a later post does not undo a choice made
    // for this container.
    if (d.State() == db::dsInsert)
        d.FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA")
            .SetValue(BuscaValorCampo("KORVA_VEN.PRODUTO", "PERMITE_CARREGAR_PRODUCAO_DIA", "SEQUENCIAL_PRODUTO", "",
                                      d.FieldByName("SEQUENCIAL_PRODUTO").AsVariant()));
    // A sequence belongs to one company within the container. If company 1 holds sequence 2,
    // another product of company 1 may use 2 as well, but one of company 5 is refused. The search
    // is made in the database, where earlier products are found because each is handed on for
    // writing right after its post.
    auto outra = banco.Prepare(
        "SELECT CP.CODIGO_EMPRESA, E.RAZAO_SOCIAL FROM KORVA_VEN.CONTAINER_PRODUTO CP\n"
        "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = CP.CODIGO_EMPRESA\n"
        " WHERE CP.ID_CONTAINER = :id_container AND CP.CODIGO_EMPRESA <> :codigo_empresa\n"
        "   AND CP.SEQUENCIA_EMBARQUE = :sequencia");
    outra->Bind(0, d.FieldByName("ID_CONTAINER").AsVariant());
    outra->Bind(1, empresa);
    outra->Bind(2, d.FieldByName("SEQUENCIA_EMBARQUE").AsVariant());
    if (outra->Step())
        Adverte("A sequência " + d.FieldByName("SEQUENCIA_EMBARQUE").AsString() + " já foi informada para a empresa " +
                outra->Column(0).AsString() + " - " + (outra->Column(1).IsNull() ? "" : outra->Column(1).AsString()) +
                "\nInforme uma seqência posterior ainda não usada!");
}

// The row is handed on for writing first and the invoice total comes after, so that a total read
// from the tables can include it.
void TF_OrdemVendaExportacaoDetalheContainer::Q_ContainerProdutoAfterPost() {
    GravaContainerJa(*Q_ContainerProduto);
    Containers.RecalculaTotalInvoice();
}

void TF_OrdemVendaExportacaoDetalheContainer::Q_ContainerProdutoBeforeDelete() {
    // CRITERIOS is compared without regard to case. The criteria have to be removed by the user
    // first; they are not deleted along with the product.
    if (rtl::SameText(Produto("CRITERIOS").AsString(), "SIM")) {
        ui::MessageBox("Existe \"critério de expedição\" lançado para esse Item!\nRemova os critérios para poder excluir o Item.",
                       ".:: advertência ::.", ui::MB_ICONWARNING | ui::MB_OK);
        rtl::Abort();
    }
}

// Keeps the same order as after a post: the removal first, then the total without the product.
void TF_OrdemVendaExportacaoDetalheContainer::Q_ContainerProdutoAfterDelete() {
    GravaContainerJa(*Q_ContainerProduto);
    Containers.RecalculaTotalInvoice();
}

// Creates a container product for each item of the storage remittance's invoice. The container's
// row must hold SEQUENCIAL_NOTA_REMESSA, because with a null there the query finds nothing. A
// product that is not an item of the sales order is dropped by the inner join, while one missing
// from the remittance's own items stays, with a null QUANTIDADE.
void TF_OrdemVendaExportacaoDetalheContainer::CriaProdutosRemessa() {
    db::Connection& banco = Containers.Q_Container->Database()->Engine();
    auto st = banco.Prepare(
        "/*PROG# 7313*/ SELECT RA.CODIGO_EMPRESA_ARMAZENAGEM, ISP.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO,\n"
        "  P.DESCRICAO DESCRICAO_PRODUTO, ISP.TIPO_UNIDADE_MEDIDA, RI.QUANTIDADE QUANTIDADE_REMESSA,\n"
        "  OI.VALOR_UNITARIO, OI.VALOR_UNITARIO_FOB, OI.VALOR_FRETE, ISP.QUANTIDADE, ISP.PESO\n"
        "FROM KORVA_VEN.REMESSA_ARMAZENAGEM RA\n"
        "JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = RA.SEQUENCIAL_PEDIDO\n"
        "JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO ISP ON ISP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
        "JOIN KORVA_VEN.ORDEM_VENDA_ITEM OI ON OI.ID_ORDEM_VENDA = RA.ID_ORDEM_VENDA AND OI.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO\n"
        "LEFT JOIN KORVA_VEN.REMESSA_ARMAZENAGEM_ITEM RI ON RI.ID_REMESSA_ARMAZENAGEM = RA.ID_REMESSA_ARMAZENAGEM\n"
        "                                               AND RI.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO\n"
        "JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO\n"
        "WHERE RA.ID_ORDEM_VENDA = :id_ordem_venda AND NS.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_remessa\n"
        "ORDER BY ISP.SEQUENCIAL_ITEM");
    st->Bind(0, Variant(Containers.IdOrdemVenda));
    st->Bind(1, Campo("SEQUENCIAL_NOTA_REMESSA").AsVariant());
    struct Linha {
        std::vector<Variant> v;
    };
    std::vector<Linha> linhas;
    // All rows are read into memory before the first insert, because each post below runs
    // statements of its own on the same connection.
    while (st->Step()) {
        Linha l;
        // Values are kept by column position, and the l.v[...] indexes below follow the SELECT's
        // order: 5 is the remittance quantity, 9 and 10 are the invoice's quantity and weight. A
        // column added in the middle would shift them.
        for (int i = 0; i < st->ColumnCount(); ++i) l.v.push_back(st->Column(i));
        linhas.push_back(std::move(l));
    }
    // The query must be open for this container before rows can be inserted into it.
    AbreProdutos();
    db::TDataSet& d = *Q_ContainerProduto;
    for (const Linha& l : linhas) {
        // Insert fires Q_ContainerProdutoAfterInsert, which gives the key and the defaults. The
        // assignments below must follow it, or those defaults would replace them.
        d.Insert();
        d.FieldByName("CODIGO_EMPRESA").SetValue(l.v[0]);
        // Replaces the number suggested on insert. For transfer type "I", ValidaProduto sets it
        // again at the post, since the row is new.
        d.FieldByName("SEQUENCIA_EMBARQUE").SetAsInteger(1);
        d.FieldByName("SEQUENCIAL_PRODUTO").SetValue(l.v[1]);
        d.FieldByName("CODIGO_PRODUTO").SetValue(l.v[2]);
        d.FieldByName("DESCRICAO_PRODUTO").SetValue(l.v[3]);
        d.FieldByName("TIPO_UNIDADE").SetValue(l.v[4]);
        d.FieldByName("QUANTIDADE").SetValue(l.v[5]);
        d.FieldByName("VALOR").SetValue(l.v[6]);
        d.FieldByName("VALOR_UNITARIO_FOB").SetValue(l.v[7]);
        d.FieldByName("VALOR_FRETE").SetValue(l.v[8]);
        // A null type counts as weight. The text has to agree with the type, as ValidaProduto
        // derives TIPO_UNIDADE from it: null gives "Peso" here and so P at the post.
        d.FieldByName("DESCRICAO_TIPO_UNIDADE").SetAsString(l.v[4].IsNullOrEmpty() || l.v[4].AsString() == "P" ? "Peso" : "Unidade");
        d.FieldByName("ID_CONTAINER").SetValue(Campo("ID_CONTAINER").AsVariant());
        d.FieldByName("QUANTIDADE_EXPEDIDO").SetValue(l.v[9]);
        d.FieldByName("PESO_EXPEDIDO").SetValue(l.v[10]);
        // Must come before Post, while the row is still in insert state; after it the method would
        // return without calculating.
        CalculaTotalProduto();
        // Each post goes through ValidaProduto and is then written on by AfterPost. A refused item
        // raises Abort and ends the loop, while the items before it have already been handed on.
        d.Post();
    }
}
