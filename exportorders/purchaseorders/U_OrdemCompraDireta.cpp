/*
 * Lists direct purchase orders and lets the user create, change, delete, mark and send them.
 * Construction wires the queries, grid and buttons; showing the form fills the filters and runs
 * the first search, and a search reopens MainTable with the current filters. Inserts and posts on
 * that dataset, whether from here or from the detail form, pass through its events, which number
 * the order, fill defaults and refuse bad headers. Marks live in the SELECIONADO column and reach
 * the sending form through numbered value lists, which are rewritten just before it opens.
 */
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"

#include <cmath>

#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhe.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaEnviar.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "salesplug/U_Global_Library.h"
#include "salesplug/U_RotinasGlobaisXE.h"

// BeforeDestruction resets this when it points at the form being destroyed, so it does not outlive
// that form.
TF_OrdemCompraDireta* F_OrdemCompraDireta = nullptr;

namespace {

using rtl::Variant;

int AnoDe(rtl::TDateTime data) {
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(data, ano, mes, dia);
    return ano;
}

// :ORIGEM picks one of two filters. With 'C' the company (0 for any) and the emission period
// count; with 'O' the sales order alone counts, and 0 or null brings the orders tied to any sales
// order. SELECIONADO is a constant 0, so reopening the query drops the marks.
const char* const SqlOrdemCompraDireta =
    "SELECT V.*, 0 SELECIONADO, V.CODIGO_EMPRESA || ' - ' || V.RAZAO_SOCIAL_EMPRESA DESCRICAO_EMPRESA,\n"
    "       '(' || V.CIFRA || ') ' || V.DESCRICAO_MOEDA DESCRICAO_MOEDA_CIFRA\n"
    "  FROM KORVA_MAT.V_ORDEM_COMPRA_DIRETA V\n"
    " WHERE ((V.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)\n"
    "        AND V.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL AND :ORIGEM = 'C')\n"
    "    OR ((V.ID_ORDEM_VENDA = :ID_ORDEM_VENDA OR (NVL(:ID_ORDEM_VENDA, 0) = 0 AND V.ID_ORDEM_VENDA IS NOT NULL))\n"
    "        AND :ORIGEM = 'O')\n"
    " ORDER BY V.ANO_ORDEM_COMPRA DESC, V.NUMERO_ORDEM_COMPRA DESC";

// Display columns of the view that the order's writes leave out.
const std::vector<std::string> NaoGravados = {
    "ORIGEM_DESCRICAO", "SITUACAO_COMPRA", "RAZAO_SOCIAL_FORNECEDOR", "CODIGO_CATEGORIA", "DESCRICAO_CATEGORIA",
    "APLICACAO", "SOLICITA_JUSTIFICATIVA", "DESCRICAO_MOEDA", "CIFRA", "RAZAO_SOCIAL_EMPRESA", "LOCAL_ENTREGA",
    "RAZAO_SOCIAL_TRANSPORTADORA", "REDESPACHO", "SELECIONADO", "DESCRICAO_EMPRESA", "DESCRICAO_MOEDA_CIFRA"};

// Shows the message, then leaves by the silent Abort exception, so nothing after a call runs.
// Raised from BeforePost, it also stops the post.
[[noreturn]] void Recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

// A zero date counts as not filled, just like null; null is tested first so that the value is read
// only when there is one.
bool DataPreenchida(db::TField& f) { return !f.IsNull() && f.AsFloat() > 0; }

}  // namespace

TF_OrdemCompraDireta::TF_OrdemCompraDireta() { Monta(); }

TF_OrdemCompraDireta::TF_OrdemCompraDireta(const std::string& AServerName, const std::string& AUserName,
                                           const std::string& APassword, const std::string& ADefaultCompany) {
    // The session is this list's: it goes when the list goes.
    AbreGlobalLibrary(*this, AServerName, AUserName, APassword, ADefaultCompany);
    // Must follow AbreGlobalLibrary: Monta takes the connection from Global_Library once, and the
    // queries keep what it found.
    Monta();
    // Marks the session as this form's own, which makes BeforeDestruction close and free it; the
    // other constructor leaves the flag false.
    destroyGlobalLibrary = true;
}

void TF_OrdemCompraDireta::Monta() {
    SetCaption("Compra Direta");
    // Without a library the queries get a null connection, so the form can still be built, but
    // they have nothing to open on.
    db::TFDConnection* con = Global_Library ? Global_Library->DBXConnection.get() : nullptr;
    MainTable->SetConnection(con);
    qryEmpresa->SetConnection(con);
    MainTable->SQL().SetText(SqlOrdemCompraDireta);
    // With cached updates a Post stays in memory until the updates are applied, which lets marks
    // be posted row by row without writing to the database.
    MainTable->SetCachedUpdates(true);
    // The query reads a view, so the table that receives the writes is named here, together with
    // the year and number pair that identifies a row.
    MainTable->UpdateOptions().UpdateTableName = "KORVA_MAT.ORDEM_COMPRA";
    MainTable->UpdateOptions().KeyFields = "ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA";
    MainTable->AfterOpen = [this](db::TDataSet& d) { MainTableAfterOpen(d); };
    MainTable->AfterInsert = [this](db::TDataSet& d) { MainTableAfterInsert(d); };
    MainTable->BeforePost = [this](db::TDataSet& d) { MainTableBeforePost(d); };
    // Limited to the companies listed in EMPRESAS_PERMITIDAS. Company 3 shows as "(03) NAME" in
    // the lookup and as "3 - NAME" in DESCRICAO_EMPRESA, the form copied into new orders.
    qryEmpresa->SQL().SetText(
        "SELECT CODIGO_EMPRESA, '(' || LPAD(CODIGO_EMPRESA, 2, '0') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL, SMTP, PORTA,\n"
        "       E_MAIL_COMPRADOR, CODIGO_INDICE, CODIGO_EMPRESA || ' - ' || RAZAO_SOCIAL DESCRICAO_EMPRESA\n"
        "  FROM KORVA_FIS.EMPRESA\n"
        " WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS)\n"
        " ORDER BY RAZAO_SOCIAL");
    Q_Parametros = std::make_unique<db::TFDQuery>("Q_Parametros");
    Q_Parametros->SetConnection(con);
    // Prepared for one company but not opened here. The left join keeps the parameters row when
    // the company has no entry-note parameters, and NVL then reads the missing flag as 0.
    Q_Parametros->SQL().SetText(
        "SELECT P.PERMITE_VARIOS_VENCEDORES, P.ID_PARAMETRO_MATERIAIS, P.UTILIZA_PROCESSO_WEB, P.URL_PROCESSO_WEB,\n"
        "       P.URL_CRIPTOGRAFIA_COTACAO, P.UTILIZA_NORMATIVA_BRC, NVL(N.UTILIZA_CONSOLE_DIVERGENCIA, 0) UTILIZA_CONSOLE_DIVERGENCIA,\n"
        "       NVL(P.ATIVA_VALIDACAO_PAGAMENTO_OC, 0) ATIVA_VALIDACAO_PAGAMENTO_OC, NVL(P.ATIVAR_ALCADAS_COMPRAS, 0) ATIVAR_ALCADAS_COMPRAS\n"
        "  FROM KORVA_MAT.PARAMETRO_MATERIAIS P\n"
        "  LEFT JOIN KORVA_MAT.NOTA_ENTRADA_PARAMETROS N ON N.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
        " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA");

    auto& filtros = ui::CreateControl<ui::TPanel>(*this, "pnlFiltros", this);
    cbxEmpresa = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "cbxEmpresa", &filtros);
    cbxEmpresa->ListSource = dsEmpresa.get();
    cbxEmpresa->KeyField = "CODIGO_EMPRESA";
    cbxEmpresa->ListField = "RAZAO_SOCIAL";
    edtDataInicial = &ui::CreateControl<ui::TDateEdit>(*this, "edtDataInicial", &filtros);
    edtDataFinal = &ui::CreateControl<ui::TDateEdit>(*this, "edtDataFinal", &filtros);
    grdOrdemCompra = &ui::CreateControl<ui::TDBGrid>(*this, "grdOrdemCompra", this);
    grdOrdemCompra->SetDataSource(dsMainTable.get());
    // The mark is the one column left editable; the loop below makes the others read-only, so
    // order data is changed through the detail form.
    grdOrdemCompra->AddColumn("SELECIONADO", "", 20);
    const std::pair<const char*, const char*> colunas[] = {
        {"ANO_ORDEM_COMPRA", "Ano"}, {"NUMERO_ORDEM_COMPRA", "Número"}, {"NUMERO_ORDEM", "Documento"},
        {"REDESPACHO", "Redespacho"}, {"DATA_EMISSAO", "Emissão"}, {"USUARIO_CRIACAO", "Usuário"},
        {"SITUACAO_COMPRA", "Situação"}, {"PREVISAO_ENTREGA", "Previsão Entrega"}, {"LOCAL_ENTREGA", "Local Entrega"},
        {"FRETE", "Frete"}, {"VALOR_TOTAL", "Valor Total"}};
    for (const auto& [campo, titulo] : colunas) grdOrdemCompra->AddColumn(campo, titulo, 80).ReadOnly = true;
    // A double click takes the same route as the change button, including its check for an empty
    // list.
    grdOrdemCompra->OnDblClick = [this](ui::TObject* s) { btnAlteraClick(s); };
    auto& rodape = ui::CreateControl<ui::TPanel>(*this, "pnlSelecao", this);
    auto botao = [&](const char* nome, const char* texto) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, &rodape);
        b.SetCaption(texto);
        return &b;
    };
    btnSelecionarTodos = botao("btnSelecionarTodos", "Selecionar Todos");
    btnDesmarcarTodos = botao("btnDesmarcarTodos", "Desmarcar Todos");
    btnInverterSelecao = botao("btnInverterSelecao", "Inverter Seleção");
    btnSelecionarTodos->OnClick = [this](ui::TObject*) { SelecionaTodos(true); };
    btnDesmarcarTodos->OnClick = [this](ui::TObject*) { SelecionaTodos(false); };
    btnInverterSelecao->OnClick = [this](ui::TObject*) { InverterSelecao(); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

// The base class runs first because the toolbar buttons used below belong to it.
void TF_OrdemCompraDireta::AfterConstruction() {
    TCF_EntryGridXE::AfterConstruction();
    btnEnviarOC = &BotaoToolBar("btnEnviarOC", "En&viar O.C.", "Enviar a(s) orden(s) de compra do processo selecionado");
    btnNovo->OnClick = [this](ui::TObject* s) { btnNovoClick(s); };
    btnAltera->OnClick = [this](ui::TObject* s) { btnAlteraClick(s); };
    btnExclui->OnClick = [this](ui::TObject* s) { btnExcluiClick(s); };
    btnLocaliza->OnClick = [this](ui::TObject* s) { btnLocalizaClick(s); };
    btnEnviarOC->OnClick = [this](ui::TObject* s) { btnEnviarOCClick(s); };
    F_OrdemCompraDiretaDetalhe = &ui::Create<TF_OrdemCompraDiretaDetalhe>(*this, "F_OrdemCompraDiretaDetalhe", *this);
    // These defaults overwrite anything set earlier. Code that wants the orders of a sales order
    // must set the three fields after construction and before the form is shown, when FormShow
    // reads them.
    OrigemOrdemCompra = "C";
    IdOrdemVenda = 0;
    vCodEmpresa = 0;
}

// Takes things down in order of dependence: the detail form, which was built on this list, then
// the queries, then the connection they use, and the base class last.
void TF_OrdemCompraDireta::BeforeDestruction() {
    // The global may point at a detail form made by another list, so it is freed only when this
    // form owns it.
    if (F_OrdemCompraDiretaDetalhe && F_OrdemCompraDiretaDetalhe->Owner() == this) FreeComponent(*F_OrdemCompraDiretaDetalhe);
    if (F_OrdemCompraDireta == this) F_OrdemCompraDireta = nullptr;
    MainTable->Close();
    qryEmpresa->Close();
    Q_Parametros->Close();
    if (destroyGlobalLibrary && Global_Library) {
        // The pointer is kept locally because the global is cleared before the library is freed,
        // so no code running during the release finds it through the global.
        TGlobal_Library* library = Global_Library;
        library->DBXConnection->Close();
        Global_Library = nullptr;
        if (ui::TComponent* dono = library->Owner()) dono->FreeComponent(*library);
    }
    TCF_EntryGridXE::BeforeDestruction();
}

// Locate also moves qryEmpresa to the chosen company; a caller that gets true can read that
// company's fields straight away. An empty choice or a closed query gives false without searching.
bool TF_OrdemCompraDireta::EmpresaSelecionada() {
    const Variant empresa = cbxEmpresa->KeyValue();
    return !empresa.IsNullOrEmpty() && qryEmpresa->Active() && qryEmpresa->Locate("CODIGO_EMPRESA", empresa);
}

void TF_OrdemCompraDireta::FormShow(ui::TObject*) {
    // The day comes from the server, so a wrong clock on the workstation does not shift the
    // period.
    const rtl::TDateTime hoje = rtl::DateOf(U_RotinasGlobaisXE::DataHoraServidor());
    edtDataFinal->SetDate(hoje);
    // The period opens 30 days back: on 31 March it starts on 1 March.
    edtDataInicial->SetDate(hoje - 30);
    qryEmpresa->Close();
    qryEmpresa->Open();
    cbxEmpresa->SetKeyValue(U_RotinasGlobaisXE::EmpresaAtual());
    // Replaces the session's company when the list was opened for a sales order that brings its
    // own. It must come after the default above, which would otherwise win.
    if (vCodEmpresa > 0 && OrigemOrdemCompra == "O") cbxEmpresa->SetKeyValue(Variant(vCodEmpresa));
    // The first search comes last because it reads the dates and the company just set.
    btnLocalizaClick(this);
}

void TF_OrdemCompraDireta::btnLocalizaClick(ui::TObject*) {
    // Closed before the parameters change, so that Open runs the query anew and fires
    // MainTableAfterOpen.
    MainTable->Close();
    const Variant empresa = cbxEmpresa->KeyValue();
    // No company chosen becomes 0, which the query takes as any company; a null would match
    // neither side of that condition.
    MainTable->ParamByName("CODIGO_EMPRESA").SetValue(empresa.IsNullOrEmpty() ? Variant(0) : empresa);
    MainTable->ParamByName("DATA_INICIAL").SetValue(Variant::FromDate(edtDataInicial->Date()));
    MainTable->ParamByName("DATA_FINAL").SetValue(Variant::FromDate(edtDataFinal->Date()));
    MainTable->ParamByName("ORIGEM").SetValue(Variant(OrigemOrdemCompra));
    MainTable->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    MainTable->Open();
}

void TF_OrdemCompraDireta::MainTableAfterOpen(db::TDataSet&) {
    // Done at each opening, so the view's display columns stay out of the order's writes after
    // every search.
    SetFlagField(*MainTable, NaoGravados, 0);
    for (const char* campo : {"FRETE", "VALOR_TOTAL", "ACRESCIMOS", "DESCONTO", "DESCONTO2"})
        MainTable->FieldByName(campo).SetDisplayFormat("###,###,##0.00");
    Ativa_Desativa_Botoes();
}

void TF_OrdemCompraDireta::MainTableAfterInsert(db::TDataSet& d) {
    auto set = [&](const char* campo, const Variant& v) { d.FieldByName(campo).SetValue(v); };
    set("SELECIONADO", Variant(0));
    // Drawn as soon as the row is inserted, so the user sees the number while editing. BeforePost
    // checks it again, as the pair may have been taken meanwhile.
    const double numero = U_RotinasGlobaisXE::ProximoSequencial("KORVA_MAT.SQ_NUMERO_ORDEM_COMPRA");
    // Read once and reused, so the year, the creation date and the emission date of an order
    // cannot disagree around midnight.
    const rtl::TDateTime agora = U_RotinasGlobaisXE::DataHoraServidor();
    const int ano = AnoDe(agora);
    set("SEQUENCIAL_ORDEM_COMPRA", Variant(numero));
    set("NUMERO_ORDEM_COMPRA", Variant(numero));
    set("ANO_ORDEM_COMPRA", Variant(ano));
    set("DIRETA", Variant(1));
    set("WORKFLOW", Variant(0));
    set("ENVIADA", Variant(0));
    set("TIPO_ACRESCIMO", Variant("P"));
    set("TIPO_DESCONTO", Variant("P"));
    set("TIPO_FRETE", Variant("C"));
    // Without a selected company its index, code and description stay unset and the insert goes
    // on.
    if (EmpresaSelecionada()) {
        set("CODIGO_INDICE", qryEmpresa->FieldByName("CODIGO_INDICE").AsVariant());
        set("CODIGO_EMPRESA", qryEmpresa->FieldByName("CODIGO_EMPRESA").AsVariant());
        set("DESCRICAO_EMPRESA", qryEmpresa->FieldByName("DESCRICAO_EMPRESA").AsVariant());
    }
    set("SITUACAO_COMPRA", Variant("Pendente"));
    set("USUARIO_CRIACAO", Variant(U_RotinasGlobaisXE::UsuarioBanco()));
    set("DATA_CRIACAO", Variant::FromDate(agora));
    set("DATA_EMISSAO", Variant::FromDate(rtl::DateOf(agora)));
    set("NUMERO_ORDEM", Variant(std::to_string(ano) + "/" + std::to_string(static_cast<int64_t>(numero))));
    for (const char* zero : {"ACRESCIMOS", "DESCONTO", "DESCONTO2", "IPI", "FRETE"}) set(zero, Variant(0));
    set("ORIGEM", Variant(OrigemOrdemCompra));
    if (OrigemOrdemCompra == "O") {
        set("ID_ORDEM_VENDA", Variant(IdOrdemVenda));
        set("ORIGEM_DESCRICAO", Variant("Ordem Venda"));
    } else {
        set("ORIGEM_DESCRICAO", Variant("Cadastro"));
    }
    // Category 2 is proposed only if it exists. Otherwise the field stays null, and BeforePost
    // refuses the order until a category is given.
    auto categoria = U_RotinasGlobaisXE::BuscaRegistroParams("KORVA_MAT.CATEGORIA_COMPRA_DIRETA", "CODIGO, DESCRICAO",
                                                             "ID_CATEGORIA_COMPRA_DIRETA", "", Variant(2));
    if (categoria) {
        set("ID_CATEGORIA_COMPRA_DIRETA", Variant(2));
        set("CODIGO_CATEGORIA", Variant(categoria->ParamByName("CODIGO").AsString()));
        set("DESCRICAO_CATEGORIA", Variant(categoria->ParamByName("DESCRICAO").AsString()));
    }
    // Proposes the delivery place flagged as default. With none the field stays empty, which
    // BeforePost accepts.
    auto local = U_RotinasGlobaisXE::BuscaRegistroParams("KORVA_MAT.LOCAL_ENTREGA", "SEQUENCIAL_LOCAL_ENTREGA, DESCRICAO_LOCAL",
                                                         "LOCAL_DEFAULT", "", Variant("1"));
    if (local) {
        set("SEQUENCIAL_LOCAL_ENTREGA", Variant(local->ParamByName("SEQUENCIAL_LOCAL_ENTREGA").AsString()));
        set("LOCAL_ENTREGA", Variant(local->ParamByName("DESCRICAO_LOCAL").AsString()));
    }
    set("REDESPACHO", Variant(0));
    // Calls the detail form's exit handler directly once the defaults are in the record, as if the
    // user had just left the currency edit.
    if (F_OrdemCompraDiretaDetalhe) F_OrdemCompraDiretaDetalhe->edtMoedaExit(this);
}

void TF_OrdemCompraDireta::MainTableBeforePost(db::TDataSet& d) {
    // Only new rows are renumbered; an edited order keeps its pair, which would otherwise be found
    // in the table as its own duplicate.
    if (d.State() == db::dsInsert) {
        // A pair stored by other means is skipped: draw until the pair is free.
        while (ExisteOrdemCompra(d.FieldByName("ANO_ORDEM_COMPRA").AsFloat(), d.FieldByName("NUMERO_ORDEM_COMPRA").AsFloat())) {
            const double numero = U_RotinasGlobaisXE::ProximoSequencial("KORVA_MAT.SQ_NUMERO_ORDEM_COMPRA");
            // The year is read again with each new number, so a draw after New Year does not keep
            // the old year.
            const int ano = AnoDe(U_RotinasGlobaisXE::DataHoraServidor());
            d.FieldByName("SEQUENCIAL_ORDEM_COMPRA").SetValue(Variant(numero));
            d.FieldByName("NUMERO_ORDEM_COMPRA").SetValue(Variant(numero));
            d.FieldByName("ANO_ORDEM_COMPRA").SetValue(Variant(ano));
            // The text is rebuilt with the pair. The number is cast to an integer first: 2025 and
            // 1042.0 give "2025/1042", where the double itself would print as "1042.000000".
            d.FieldByName("NUMERO_ORDEM").SetValue(Variant(std::to_string(ano) + "/" + std::to_string(static_cast<int64_t>(numero))));
        }
    }
    // Orders with a non-zero WORKFLOW skip the header checks below but not the numbering above; a
    // null counts as zero.
    if (!d.FieldByName("WORKFLOW").IsNull() && d.FieldByName("WORKFLOW").AsInteger() != 0) return;
    if (d.FieldByName("ID_CATEGORIA_COMPRA_DIRETA").IsNull())
        Recusa("ATENÇÃO! É obrigatório informar a Categoria da Compra Direta. Por favor verifique.");
    if (!DataPreenchida(d.FieldByName("DATA_EMISSAO")))
        Recusa("ATENÇÃO! Data de Emissão precisa estar preenchida. Por favor verifique.");
    db::TField& previsao = d.FieldByName("PREVISAO_ENTREGA");
    if (DataPreenchida(previsao)) {
        // Times are cut off on both sides, so a delivery forecast for the day of emission passes.
        if (rtl::DateOf(d.FieldByName("DATA_EMISSAO").AsFloat()) > rtl::DateOf(previsao.AsFloat()))
            Recusa("ATENÇÃO! Data de Previsão de Entrega precisa ser maior ou igual a Data de Emissão. Por favor verifique.");
        // The term is counted from now, not from the emission, and its fraction is dropped: a
        // forecast for the 10th at midnight, posted on the 7th at 06:00, is 2.75 days away and
        // stores 2.
        const double dias = std::fabs(previsao.AsFloat() - U_RotinasGlobaisXE::DataHoraServidor());
        d.FieldByName("PRAZO_ENTREGA").SetValue(Variant(static_cast<int64_t>(dias)));
    }
    const Variant local = d.FieldByName("SEQUENCIAL_LOCAL_ENTREGA").AsVariant();
    // Null, empty and 0 mean no delivery place and pass; a positive key must exist in the table.
    if (!local.IsNullOrEmpty() && local.AsFloat() > 0 &&
        U_RotinasGlobaisXE::BuscaValorCampo("KORVA_MAT.LOCAL_ENTREGA", "SEQUENCIAL_LOCAL_ENTREGA", "SEQUENCIAL_LOCAL_ENTREGA",
                                            "", local).IsNull()) {
        // The displayed name is cleared before the refusal, because Recusa does not return.
        d.FieldByName("LOCAL_ENTREGA").Clear();
        Recusa("ATENÇÃO! Local de Entrega não localizado. Por favor verifique.");
    }
}

bool TF_OrdemCompraDireta::possuiItens(double numeroOrdemCompra, double anoOrdemCompra) {
    // Asks for the constant 1 from the order's items, so null means that no row matched. The year
    // goes into the condition as an integer, since a double would print with decimals.
    return !U_RotinasGlobaisXE::BuscaValorCampo("KORVA_MAT.ITEM_COMPRA", "1", "NUMERO_ORDEM_COMPRA",
                                                "ANO_ORDEM_COMPRA = " + std::to_string(static_cast<int64_t>(anoOrdemCompra)),
                                                Variant(numeroOrdemCompra))
                .IsNull();
}

bool TF_OrdemCompraDireta::ExisteOrdemCompra(double ano, double numero) {
    // Looks in the table itself, so orders outside the list's filters are found too.
    return !U_RotinasGlobaisXE::BuscaValorCampo("KORVA_MAT.ORDEM_COMPRA", "1", "NUMERO_ORDEM_COMPRA",
                                                "ANO_ORDEM_COMPRA = " + std::to_string(static_cast<int64_t>(ano)),
                                                Variant(numero))
                .IsNull();
}

// The three checks run in turn and a later failure replaces an earlier text: a pending order that
// also lacks items reports the missing items. The last check queries the database, so a call costs
// one lookup per row.
std::string TF_OrdemCompraDireta::MotivoNaoSeleciona() {
    const std::string situacao = MainTable->FieldByName("SITUACAO_COMPRA").AsString();
    std::string motivo;
    if (situacao == "Pendente" || situacao == "Liberado Aprovação" || situacao == "Reprovado")
        motivo = "OPERAÇÃO NÃO PERMITIDA! Não é permitido selecionar uma Ordem de Compra com a situação " + situacao +
                 ". Por favor verifique!";
    if (!DataPreenchida(MainTable->FieldByName("PREVISAO_ENTREGA")))
        motivo = "OPERAÇÃO NÃO PERMITIDA! É obrigatório preencher a Previsão de Entrega da Ordem de Compra. Por favor verifique.";
    if (!possuiItens(MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat(), MainTable->FieldByName("ANO_ORDEM_COMPRA").AsFloat()))
        motivo = "OPERAÇÃO NÃO PERMITIDA! É obrigatório informar o(s) Iten(s) da Ordem de Compra. Por favor verifique.";
    return motivo;
}

void TF_OrdemCompraDireta::MarcaLinha(bool marcar) {
    // Only a tick is checked; a mark can be removed whatever state the order is in.
    if (marcar) {
        const std::string motivo = MotivoNaoSeleciona();
        if (!motivo.empty()) Recusa(motivo);
    }
    MainTable->Edit();
    MainTable->FieldByName("SELECIONADO").SetValue(Variant(marcar ? 1 : 0));
    // This Post fires MainTableBeforePost like any other, so marking a row also runs the header
    // checks and recalculates the delivery term.
    MainTable->Post();
}

void TF_OrdemCompraDireta::SelecionaTodos(bool selecao) {
    if (!MainTable->Active() || MainTable->IsEmpty()) return;
    // The current row is remembered by its key, to return to it after the walk.
    const Variant ano = MainTable->FieldByName("ANO_ORDEM_COMPRA").AsVariant();
    const Variant numero = MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsVariant();
    // The grid is disabled while the cursor runs through the rows and enabled again once it is
    // back in place.
    grdOrdemCompra->SetEnabled(false);
    for (MainTable->First(); !MainTable->Eof(); MainTable->Next()) {
        // Rows already in the wanted state are skipped first, which saves both the item lookup and
        // a needless post.
        if ((MainTable->FieldByName("SELECIONADO").AsInteger() == 1) == selecao) continue;
        // Rows that may not be marked are passed over without a message, unlike in MarcaLinha, so
        // one of them does not stop the rest.
        if (selecao && !MotivoNaoSeleciona().empty()) continue;
        MainTable->Edit();
        MainTable->FieldByName("SELECIONADO").SetValue(Variant(selecao ? 1 : 0));
        MainTable->Post();
    }
    MainTable->Locate("ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA", std::vector<Variant>{ano, numero});
    grdOrdemCompra->SetEnabled(true);
}

void TF_OrdemCompraDireta::InverterSelecao() {
    if (!MainTable->Active() || MainTable->IsEmpty()) return;
    const Variant ano = MainTable->FieldByName("ANO_ORDEM_COMPRA").AsVariant();
    const Variant numero = MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsVariant();
    grdOrdemCompra->SetEnabled(false);
    for (MainTable->First(); !MainTable->Eof(); MainTable->Next()) {
        // The test comes before the current mark is read, so a refused row keeps its state. Marks
        // 1, 0 and a refused 0 become 0, 1, 0.
        if (!MotivoNaoSeleciona().empty()) continue;
        MainTable->Edit();
        MainTable->FieldByName("SELECIONADO").SetValue(Variant(MainTable->FieldByName("SELECIONADO").AsInteger() == 1 ? 0 : 1));
        MainTable->Post();
    }
    MainTable->Locate("ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA", std::vector<Variant>{ano, numero});
    grdOrdemCompra->SetEnabled(true);
}

int TF_OrdemCompraDireta::QuantidadeSelecionada() {
    int n = 0;
    if (!MainTable->Active()) return 0;
    // Counting moves the cursor through the whole list; the bookmark returns it, so callers can go
    // on reading the row the user was on.
    auto marca = MainTable->GetBookmark();
    for (MainTable->First(); !MainTable->Eof(); MainTable->Next())
        if (MainTable->FieldByName("SELECIONADO").AsInteger() == 1) ++n;
    MainTable->GotoBookmark(marca);
    return n;
}

void TF_OrdemCompraDireta::GravaSelecaoClausulaIn() {
    if (!MainTable->Active() || MainTable->IsEmpty()) return;
    // The three lists are emptied first so that orders from an earlier sending do not join this
    // one. An empty or closed list returns before this and leaves them as they were.
    U_RotinasGlobaisXE::LimpaClausulaIn(20);
    U_RotinasGlobaisXE::LimpaClausulaIn(21);
    U_RotinasGlobaisXE::LimpaClausulaIn(TF_OrdemCompraDiretaEnviar::ChaveOrdens);
    auto marca = MainTable->GetBookmark();
    for (MainTable->First(); !MainTable->Eof(); MainTable->Next()) {
        if (MainTable->FieldByName("SELECIONADO").AsInteger() != 1) continue;
        // Numbers and years go into separate lists: orders 2023/7 and 2024/9 give 7, 9 and 2023,
        // 2024, which would fit 2023/9 and 2024/7 just as well.
        U_RotinasGlobaisXE::InsereClausulaIn(20, Variant(MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat()));
        U_RotinasGlobaisXE::InsereClausulaIn(21, Variant(MainTable->FieldByName("ANO_ORDEM_COMPRA").AsFloat()));
        // the pair itself: keys 20 and 21 cannot be paired back
        U_RotinasGlobaisXE::InsereClausulaIn(
            TF_OrdemCompraDiretaEnviar::ChaveOrdens,
            Variant(TF_OrdemCompraDiretaEnviar::IdOrdemCompra(MainTable->FieldByName("ANO_ORDEM_COMPRA").AsFloat(),
                                                              MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat())));
    }
    MainTable->GotoBookmark(marca);
}

// Needs no check for an empty list, unlike change and delete, which work on a current row.
void TF_OrdemCompraDireta::btnNovoClick(ui::TObject*) { F_OrdemCompraDiretaDetalhe->NovoRegistro(*MainTable); }

void TF_OrdemCompraDireta::btnAlteraClick(ui::TObject*) {
    if (MainTable->IsEmpty()) return;
    F_OrdemCompraDiretaDetalhe->AlteraRegistro(*MainTable);
}

void TF_OrdemCompraDireta::btnExcluiClick(ui::TObject*) {
    if (MainTable->IsEmpty()) return;
    F_OrdemCompraDiretaDetalhe->ExcluiRegistro(*MainTable, true, ui::mrNo);
}

void TF_OrdemCompraDireta::btnEnviarOCClick(ui::TObject*) {
    if (QuantidadeSelecionada() == 0)
        Recusa("OPERAÇÃO NÃO PERMITIDA! É obrigatório é necessário Selecionar uma Ordem de Compra. Por favor verifique.");
    // The count has put the cursor back, so this check and the next one look at the row the user
    // is on, whether or not it is marked.
    if (!DataPreenchida(MainTable->FieldByName("PREVISAO_ENTREGA")))
        Recusa("OPERAÇÃO NÃO PERMITIDA! É obrigatório preencher a Previsão de Entrega da Ordem de Compra. Por favor verifique.");
    if (!possuiItens(MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsFloat(), MainTable->FieldByName("ANO_ORDEM_COMPRA").AsFloat()))
        Recusa("OPERAÇÃO NÃO PERMITIDA! É obrigatório informar o(s) Iten(s) da Ordem de Compra. Por favor verifique.");
    auto enviar = ui::MakeOwned<TF_OrdemCompraDiretaEnviar>("F_OrdemCompraDiretaEnviar");
    // The sending form gets a plain pointer to this list's dataset; ownership stays here, and the
    // form is modal and released when this method ends.
    enviar->ListaOrdens = MainTable.get();
    // The lists, including the one under the sending form's own ChaveOrdens, are filled before
    // AbreFornecedores runs and before the window opens.
    GravaSelecaoClausulaIn();
    enviar->AbreFornecedores();
    enviar->ShowModal();
}
