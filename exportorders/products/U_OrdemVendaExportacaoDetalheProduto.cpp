/*
 * Builds and runs the window that edits one export order item directly on the current row of the
 * products tab's Q_Produto. The constructor creates the bound controls, the look-ups and the
 * window's own queries; FormShow then resets the per-opening state and decides which panels
 * appear. Leaving the product field checks the code and, on an insert, fills the item from the
 * product's export template. Label artwork bytes travel apart from the row: they wait in the
 * template query or in arquivoPendente_ until the item is saved, and the OnCommit callback then
 * writes them by item id.
 */
#include "exportorders/products/U_OrdemVendaExportacaoDetalheProduto.h"

#include "exportorders/products/U_RFichaTecnica.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"
#include "finplug/frame/LibraryFrame.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

// Replaces whatever q held with a new query on the shared database alias and leaves it closed; the
// methods that need it set the parameters and open it. The returned reference points to the object
// q owns.
db::TQuery& NovaConsulta(std::unique_ptr<db::TQuery>& q, const char* nome, const std::string& sql) {
    q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return *q;
}

// Treats null, empty and numeric 0 alike as "no reference". The null test comes first, so AsFloat
// is never asked to convert a missing value.
bool Zero(const Variant& v) { return v.IsNullOrEmpty() || v.AsFloat() == 0; }

// The template columns copied as they stand, in the order they are copied.
constexpr const char* kTextosTemplate[] = {"DESCRICAO_PRODUTO", "EMBALAGEM_PRIMARIA", "EMBALAGEM_SECUNDARIA",
                                           "ETIQUETA_INTERNA", "ETIQUETA_EXTERNA", "TESTEIRA", "SIF_DIPOA",
                                           "QUANTIDADE_PECAS", "TARA", "VALIDADE", "PADRAO_LIMPEZA",
                                           "PREVISAO_INICIO_PRODUCAO"};

}  // namespace

// The data source stays with the tab and is only borrowed here, so the tab must already have
// DS_Produto when the editor is built. Both detail panels are created up front and hidden;
// FormShow chooses between them.
TF_OrdemVendaExportacaoDetalheProduto::TF_OrdemVendaExportacaoDetalheProduto(TAbaProdutoOrdemVenda& aba) : Aba(aba) {
    SetCaption("Detalhes do Produto");
    NovaConsulta(Q_Nome, "Q_Nome",
                 "/*PROG# 7463*/ SELECT DISTINCT NOME FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA");
    NovaConsulta(Q_ArquivoEtiqueta, "Q_ArquivoEtiqueta",
                 "/*PROG# 7463*/ SELECT NOME_ARQUIVO_ETIQUETA, ARQUIVO_ETIQUETA FROM KORVA_VEN.ORDEM_VENDA_ITEM\n"
                 " WHERE ID_ORDEM_VENDA_ITEM = :ID_ORDEM_VENDA_ITEM");
    NovaConsulta(Q_ArquivoImagem, "Q_ArquivoImagem",
                 "/*PROG# 7463*/ SELECT ARQUIVO_IMAGEM_JPG, DESCRICAO_ARQUIVO_IMAGEM_JPG FROM KORVA_VEN.IMAGEM_ETIQUETA\n"
                 " WHERE ID_IMAGEM_ETIQUETA = :ID_IMAGEM_ETIQUETA");
    // The inner join turns the typed product code into the template's key, while the left joins
    // keep a template that names no sheet, layout or image. PL.* also brings the ARQUIVO_ETIQUETA
    // bytes, which CopiaArquivoTemplate reads later from this same open query. A template without
    // a file name comes back with '<nenhum>' in ARQUIVO.
    NovaConsulta(qryTemplateExp, "qryTemplateExp",
                 "/*PROG# 7463*/ SELECT PL.*, P.CODIGO_PRODUTO, P.DESCRICAO DESC_PRODUTO,\n"
                 "       FT.CODIGO_FICHA_TECNICA, FT.DESCRICAO DESC_FICHA_TECNICA,\n"
                 "       LT.DESCRICAO DESCRICAO_LAYOUT_TESTEIRA, LI.DESCRICAO DESCRICAO_LAYOUT_INTERNA,\n"
                 "       IE.DESCRICAO DESC_IMAGEM_ETIQUETA, NVL(PL.NOME_ARQUIVO_ETIQUETA, '<nenhum>') ARQUIVO\n"
                 "  FROM KORVA_VEN.PRODUTO_TEMPLATE_EXPORTACAO PL\n"
                 "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PL.SEQUENCIAL_PRODUTO\n"
                 "  LEFT JOIN KORVA_PCP.FICHA_TECNICA FT ON FT.ID_FICHA_TECNICA = PL.ID_FICHA_TECNICA\n"
                 "  LEFT JOIN KORVA_VEN.LAYOUT_EXP LT ON LT.ID_LAYOUT_EXP = PL.LAYOUT_TESTEIRA\n"
                 "  LEFT JOIN KORVA_VEN.LAYOUT_EXP LI ON LI.ID_LAYOUT_EXP = PL.LAYOUT_INTERNA\n"
                 "  LEFT JOIN KORVA_VEN.IMAGEM_ETIQUETA IE ON IE.ID_IMAGEM_ETIQUETA = PL.ID_IMAGEM_ETIQUETA\n"
                 " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO");

    // Raw pointer to the tab's data source, given to each bound control below; the destructor
    // detaches them again.
    db::TDataSource* ds = Aba.DS_Produto.get();
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& texto) {
        ui::CreateControl<ui::TLabel>(*this, nome, pai).SetCaption(texto);
    };
    // Creates an edit bound to one field, with a label named after it; a null caption skips the
    // label. Only the control is returned, so an edit that no other method needs is left in the
    // form's component list without a member.
    auto edit = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campo, bool maiusculas) {
        if (caption) rotulo(pai, std::string("lbl_") + nome, caption);
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetDataSource(ds);
        e.SetDataField(campo);
        e.SetTabStop(true);
        if (maiusculas) e.SetCharCase(ui::TEditCharCase::ecUpperCase);
        return &e;
    };
    auto texto = [&](ui::TWinControl* pai, const char* nome, const char* campo) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, pai);
        t.SetDataSource(ds);
        t.SetDataField(campo);
        return &t;
    };
    auto data = [&](ui::TWinControl* pai, const char* nome, const char* caption, const char* campo) {
        rotulo(pai, std::string("lbl_") + nome, caption);
        auto& e = ui::CreateControl<ui::TDBDateEdit>(*this, nome, pai);
        e.SetDataSource(ds);
        e.SetDataField(campo);
        e.SetTabStop(true);
    };
    auto botao = [&](ui::TWinControl* pai, const char* nome, const char* caption, ui::TNotifyEvent acao) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, pai);
        b.SetCaption(caption);
        b.OnClick = std::move(acao);
        return &b;
    };
    // One handler shared by quantity, FOB price, freight, sale price and standard weight: leaving
    // one of these fields makes the tab recompute the total, which dbtValorTotal only displays.
    auto calcula = [this](ui::TObject*) { Aba.CalculaTotalProdutoOrdem(); };

    auto& topo = ui::CreateControl<ui::TPanel>(*this, "pnlTopo", this);
    dbeProduto = edit(&topo, "dbeProduto", "Produto", "CODIGO_PRODUTO", false);
    dbtDescProduto = texto(&topo, "dbtDescProduto", "DESC_PRODUTO");
    rgTipoUnidade = &ui::CreateControl<ui::TDBRadioGroup>(*this, "rgTipoUnidade", &topo);
    rgTipoUnidade->SetCaption("Tipo Unidade");
    rgTipoUnidade->Items().SetText("Peso\nUnidade");
    // Values pairs with Items line by line, so the order of both lists must match: "Peso" stores P
    // and "Unidade" stores U.
    rgTipoUnidade->Values.SetText("P\nU");
    rgTipoUnidade->SetDataSource(ds);
    rgTipoUnidade->SetDataField("TIPO_UNIDADE");
    dbeQuantidade = edit(&topo, "dbeQuantidade", "Quantidade", "QUANTIDADE", false);
    dbeQuantidade->OnExit = calcula;
    ckResumido = &ui::CreateControl<ui::TDBCheckBox>(*this, "ckResumido", &topo);
    ckResumido->SetCaption("Resumido");
    ckResumido->ValueChecked = "1";
    ckResumido->ValueUnchecked = "0";
    ckResumido->SetDataSource(ds);
    ckResumido->SetDataField("RESUMIDO");
    ckResumido->OnClick = [this](ui::TObject* s) { ckResumidoClick(s); };
    cbNome = &ui::CreateControl<ui::TDBComboBox>(*this, "cbNome", &topo);
    cbNome->SetDataSource(ds);
    cbNome->SetDataField("NOME");
    // The FOB price and freight sit in a panel of their own so that FormShow can show or hide both
    // with one call.
    pnlFOB = &ui::CreateControl<ui::TPanel>(*this, "pnlFOB", &topo);
    dbeUnitarioFOB = edit(pnlFOB, "dbeUnitarioFOB", "Unitário FOB", "VALOR_UNITARIO_FOB", false);
    dbeUnitarioFOB->OnExit = calcula;
    dbeFrete = edit(pnlFOB, "dbeFrete", "Frete", "VALOR_FRETE", false);
    dbeFrete->OnExit = calcula;
    dbeUnitario = edit(&topo, "dbeUnitario", "Unitário Venda", "VALOR_UNITARIO", false);
    dbeUnitario->OnExit = calcula;
    rotulo(&topo, "lblValorTotal", "Valor Total");
    dbtValorTotal = texto(&topo, "dbtValorTotal", "VALOR_TOTAL");

    gbEspecificacao = &ui::CreateControl<ui::TGroupBox>(*this, "gbEspecificacao", this);
    gbEspecificacao->SetCaption("Especificação do Produto");
    ui::TWinControl* g = gbEspecificacao;
    edit(g, "dbeEmbalagemPrimaria", "Embalagem Primária", "EMBALAGEM_PRIMARIA", true);
    edit(g, "dbeEmbalagemSecundaria", "Embalagem Secundária", "EMBALAGEM_SECUNDARIA", true);
    edit(g, "dbeEtiquetaInterna", "Etiqueta Interna", "ETIQUETA_INTERNA", true);
    edit(g, "dbeEtiquetaExterna", "Etiqueta Externa", "ETIQUETA_EXTERNA", true);
    edit(g, "dbeTesteira", "Testeira", "TESTEIRA", true);
    edit(g, "dbePadraoLimpeza", "Padrão Limpeza", "PADRAO_LIMPEZA", true);
    edit(g, "dbeDescricaoProduto", "Descrição Produto", "DESCRICAO_PRODUTO", true);
    edit(g, "dbeSifDipoa", "SIF/DIPOA", "SIF_DIPOA", true);
    edit(g, "dbeQuantidadePecas", "Quantidade Peças", "QUANTIDADE_PECAS", false);
    edit(g, "dbeTara", "Tara", "TARA", false);
    edit(g, "dbeValidade", "Validade", "VALIDADE", false);
    data(g, "dbdPrevisaoInicio", "Previsão Início Produção", "PREVISAO_INICIO_PRODUCAO");
    data(g, "dbdPrevisaoEmbarque", "Previsão Embarque", "PREVISAO_EMBARQUE");
    dbePesoPadrao = edit(g, "dbePesoPadrao", "Peso Padrão", "PESO_PADRAO", false);
    dbePesoPadrao->OnExit = calcula;
    rotulo(g, "lblArquivo", "Arquivo Etiqueta");
    dbtArquivo = texto(g, "dbtArquivo", "ARQUIVO");
    btnCarregarArquivo = botao(g, "btnCarregarArquivo", "Carregar Arquivo", [this](ui::TObject* s) { btnCarregarArquivoClick(s); });
    btnVisualizarArquivo = botao(g, "btnVisualizarArquivo", "Visualizar Arquivo", [this](ui::TObject* s) { btnVisualizarArquivoClick(s); });
    btnExcluirArquivo = botao(g, "btnExcluirArquivo", "Excluir Arquivo", [this](ui::TObject* s) { btnExcluirArquivoClick(s); });

    const std::string sqlLayout =
        "/*PROG# 7463*/ SELECT ID_LAYOUT_EXP \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.LAYOUT_EXP";
    // Makes the exit look-up for a layout field: it reads the description for the current id and
    // puts it in the descriptive field. The returned closure keeps copies of the two pointers, not
    // of the text, so callers must pass string literals or other strings that outlive the form.
    auto layout = [this](const char* campo, const char* descricao) {
        return [this, campo, descricao] {
            Campo(descricao).SetValue(BuscaValorCampo("KORVA_VEN.LAYOUT_EXP", "DESCRICAO", "ID_LAYOUT_EXP", "",
                                                      Campo(campo).AsVariant()));
        };
    };
    dbeLayoutInterna = edit(g, "dbeLayoutInterna", "Etiqueta Interna", "LAYOUT_INTERNA", false);
    btnLayoutInterna = Pesquisa(*dbeLayoutInterna, "btnLayoutInterna", "LAYOUT_INTERNA", sqlLayout, 1,
                                layout("LAYOUT_INTERNA", "DESCRICAO_LAYOUT_INTERNA"));
    texto(g, "dbtLayoutInterna", "DESCRICAO_LAYOUT_INTERNA");
    dbeLayoutTesteira = edit(g, "dbeLayoutTesteira", "Etiqueta Testeira", "LAYOUT_TESTEIRA", false);
    btnLayoutTesteira = Pesquisa(*dbeLayoutTesteira, "btnLayoutTesteira", "LAYOUT_TESTEIRA", sqlLayout, 1,
                                 layout("LAYOUT_TESTEIRA", "DESCRICAO_LAYOUT_TESTEIRA"));
    texto(g, "dbtLayoutTesteira", "DESCRICAO_LAYOUT_TESTEIRA");
    dbeImagem = edit(g, "dbeImagem", "Arquivo Imagem (Impressão)", "ID_IMAGEM_ETIQUETA", false);
    btnImagem = Pesquisa(*dbeImagem, "btnImagem", "ID_IMAGEM_ETIQUETA",
                         "/*PROG# 7463*/ SELECT ID_IMAGEM_ETIQUETA \"Código\", DESCRICAO \"Descrição\" "
                         "FROM KORVA_VEN.IMAGEM_ETIQUETA",
                         1, [this] {
                             Campo("DESC_IMAGEM_ETIQUETA")
                                 .SetValue(BuscaValorCampo("KORVA_VEN.IMAGEM_ETIQUETA", "DESCRICAO", "ID_IMAGEM_ETIQUETA",
                                                           "", Campo("ID_IMAGEM_ETIQUETA").AsVariant()));
                         });
    texto(g, "dbtImagem", "DESC_IMAGEM_ETIQUETA");
    btnVisualizarImagem = botao(g, "btnVisualizarImagem", "Visualizar Arquivo", [this](ui::TObject* s) { btnVisualizarImagemClick(s); });
    dbeFichaTecnica = edit(g, "dbeFichaTecnica", "Ficha Técnica", "CODIGO_FICHA_TECNICA", false);
    // The code is the second column of this select, and 2 is passed as the result argument; the
    // other searches select the code first and pass 1. Changing the column order means changing
    // that number too.
    btnFichaTecnica = Pesquisa(*dbeFichaTecnica, "btnFichaTecnica", "CODIGO_FICHA_TECNICA",
                               "/*PROG# 7463*/ SELECT DESCRICAO \"Descrição\", CODIGO_FICHA_TECNICA \"Código\" "
                               "FROM KORVA_PCP.FICHA_TECNICA WHERE TIPO = 'P'",
                               2, [this] {
                                   Campo("DESC_FICHA_TECNICA")
                                       .SetValue(BuscaValorCampo("KORVA_PCP.FICHA_TECNICA", "DESCRICAO",
                                                                 "CODIGO_FICHA_TECNICA", "",
                                                                 Campo("CODIGO_FICHA_TECNICA").AsVariant()));
                               });
    texto(g, "dbtFichaTecnica", "DESC_FICHA_TECNICA");

    // The short form binds to the same two date fields as the full specification group, so a date
    // typed in either lands in the same column of the item.
    pnlPrevisao = &ui::CreateControl<ui::TPanel>(*this, "pnlPrevisao", this);
    data(pnlPrevisao, "dbdPrevisaoInicioResumo", "Previsão Início Produção", "PREVISAO_INICIO_PRODUCAO");
    data(pnlPrevisao, "dbdPrevisaoEmbarqueResumo", "Previsão Embarque", "PREVISAO_EMBARQUE");
    lblVisualizarFichaTecnica = &ui::CreateControl<ui::TLabel>(*this, "lblVisualizarFichaTecnica", pnlPrevisao);
    lblVisualizarFichaTecnica->SetCaption("Visualizar Ficha Técnica");
    // the technical sheet of the line's product
    lblVisualizarFichaTecnica->OnClick = [this](ui::TObject*) {
        // The sheet window is filled from the record rather than from the edit's text. Its product
        // exit handler is called by hand because setting the text from code does not move the
        // focus out of the field.
        auto ficha = ui::MakeOwned<TF_RFichaTecnica>("F_RFichaTecnica");
        ficha->edtProduto->SetText(Campo("CODIGO_PRODUTO").AsString());
        ficha->edtProdutoExit(ficha->edtProduto);
        ficha->ShowModal();
    };
    gbEspecificacao->SetVisible(false);
    pnlPrevisao->SetVisible(false);

    // No exit look-up is passed, because the product field gets its own handler just below. The
    // search button reads OnExit when it is clicked, not when it is built, so a picked product
    // still goes through dbeProdutoExit.
    btnProduto = Pesquisa(*dbeProduto, "btnProduto", "CODIGO_PRODUTO",
                          "/*PROG# 7463*/ SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.PRODUTO",
                          1, nullptr);
    dbeProduto->OnExit = [this](ui::TObject* s) { dbeProdutoExit(s); };
    OpenDialog1 = &ui::Create<ui::TOpenDialog>(*this, "OpenDialog1");
    OpenDialog1->Filter = "*.bmp|*.bmp|*.jpg|*.jpg";

    FirstTabField = dbeProduto;
}

// Hooks the artwork writes into the save protocol of the base form. The base FormCreate runs
// first, then OnCommit is set.
void TF_OrdemVendaExportacaoDetalheProduto::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    // a chosen artwork file is written with the item, in its transaction
    OnCommit = [this](int operacao) {
        // Operations other than 0 have no artwork to write.
        if (operacao != 0) return;
        // the item is written by now: the template's artwork or the chosen file follows it
        CopiaArquivoTemplate();
        // A null pointer means that no file was chosen for this save, which is the usual case for
        // edits of prices or dates. btnCarregarArquivoClick fills it just before calling Grava and
        // empties it afterwards.
        if (!arquivoPendente_) return;
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("/*PROG# 7463*/ UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET ARQUIVO_ETIQUETA = :ARQUIVO_ETIQUETA\n"
                        " WHERE ID_ORDEM_VENDA_ITEM = :ID_ORDEM_VENDA_ITEM");
        q.ParamByName("ARQUIVO_ETIQUETA").SetAsBlob(*arquivoPendente_);
        q.ParamByName("ID_ORDEM_VENDA_ITEM").SetValue(Campo("ID_ORDEM_VENDA_ITEM").AsVariant());
        q.ExecSQL();
        // The id must match exactly one stored row. With 0 rows updated the file would be lost
        // without notice, so an exception leaves the callback instead.
        if (q.RowsAffected() != 1) throw rtl::Exception("O item da ordem não foi encontrado para gravar o arquivo.");
    };
    FirstTabField = dbeProduto;
}

// The bound controls point to a data source the tab owns. They are detached in the destructor's
// body, before the members and the base class are destroyed; the cast skips components that carry
// no data binding.
TF_OrdemVendaExportacaoDetalheProduto::~TF_OrdemVendaExportacaoDetalheProduto() {
    for (ui::TComponent* c : ComponentList())
        if (auto* b = dynamic_cast<ui::TDataBinding*>(c)) b->SetDataSource(nullptr);
}

// Ties a search button to an edit: the button and F3 open the same search, and a picked value is
// written to the field and then handled as if the user had typed it and left the edit. The edit is
// held by reference, so it must live as long as the button. A non-null saida replaces the edit's
// OnExit.
ui::TSpeedButton* TF_OrdemVendaExportacaoDetalheProduto::Pesquisa(ui::TDBEdit& edit, const char* nome, const char* campo,
                                                                 std::string sql, int resultado,
                                                                 std::function<void()> saida) {
    auto& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, edit.Parent());
    b.SetHint("Pesquisa");
    b.OnClick = [this, &edit, campo, sql, resultado](ui::TObject*) {
        if (edit.CanFocus()) edit.SetFocus();
        const Variant valor = F_PesquisaGlobal5->Open(sql, resultado, 2, 3, pgStyle::pgWordSearch, "");
        // A search closed without a choice ends here, before Edit is called, so it does not put
        // the record in edit state.
        if (valor.IsNullOrEmpty()) return;
        if (!Editando()) Aba.Q_Produto->Edit();
        Campo(campo).SetValue(valor);
        edit.DataLink().Reset();
        // The focus is still in the edit, so no exit event has happened; the handler is called
        // directly to refresh the description or apply the template. The record is already in edit
        // or insert state here, which those handlers require.
        if (edit.OnExit) edit.OnExit(&edit);
    };
    edit.OnKeyDown = [&b](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3 && b.Enabled()) b.Click();
    };
    if (saida)
        edit.OnExit = [this, saida](ui::TObject*) {
            // Merely tabbing through the field while browsing must not write to the record, since
            // setting a field needs edit or insert state.
            if (Editando()) saida();
        };
    return &b;
}

db::TField& TF_OrdemVendaExportacaoDetalheProduto::Campo(const char* nome) { return Aba.Q_Produto->FieldByName(nome); }

bool TF_OrdemVendaExportacaoDetalheProduto::Editando() {
    return Aba.Q_Produto->State() == db::dsEdit || Aba.Q_Produto->State() == db::dsInsert;
}

// Prepares each opening, because the same form object can be shown for different items. Controls
// follow the export parameters and the current record, and what is left from the previous opening
// is dropped before the user can save.
void TF_OrdemVendaExportacaoDetalheProduto::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    const Variant fob = Aba.ParametroExportacao("UTILIZA_VALOR_BASE_FOB");
    // An empty result leaves the price controls as they were, while a null one counts as off. With
    // the value 1 the FOB panel appears and the sale price is locked and greyed; with 0 the panel
    // hides and the sale price can be typed.
    if (!fob.IsEmpty()) {
        const bool usaFob = !fob.IsNull() && fob.AsFloat() == 1;
        pnlFOB->SetVisible(usaFob);
        dbeUnitario->SetEnabled(!usaFob);
        dbeUnitario->SetColor(usaFob ? ui::clMenu : ui::clWindow);
    }
    if (ckResumido->Checked()) {
        cbNome->SetEnabled(true);
        cbNome->SetColor(ui::clWindow);
        RecarregaNomes();
    } else {
        cbNome->SetEnabled(false);
        cbNome->SetColor(ui::clMenu);
    }
    HabilitaArquivo();
    gravaArquivoEtiqueta = false;
    // Forgetting the last code lets a new item take its template even when it has the same product
    // as the item of the previous opening.
    codigoProdutoAntes.clear();
    arquivoPendente_.reset();
    const Variant ativa = ValorConfiguracao("ATIVA_CAD_PRODUTO_SUPRIMENTO");
    vAtivaCadProdutoSuprimento = !ativa.IsNullOrEmpty() && ativa.AsFloat() == 1;
    const Variant especificacao = Aba.ParametroExportacao("UTILIZA_ESPECIFICACAO_PRODUTO");
    const bool especifica = !especificacao.IsNullOrEmpty() && especificacao.AsFloat() == 1;
    // At most one of the two panels shows. With especifica on, the supply setting picks the short
    // panel at height 300, otherwise the full group at height 700; with it off both stay hidden
    // and the height is left alone.
    gbEspecificacao->SetVisible(especifica && !vAtivaCadProdutoSuprimento);
    pnlPrevisao->SetVisible(especifica && vAtivaCadProdutoSuprimento);
    if (especifica) SetHeight(vAtivaCadProdutoSuprimento ? 300 : 700);
}

// The file name decides, not the bytes: an item counts as having artwork while
// NOME_ARQUIVO_ETIQUETA is not null. It must be called again after each change to that field, as
// the buttons do not follow it by themselves.
void TF_OrdemVendaExportacaoDetalheProduto::HabilitaArquivo() {
    const bool tem = !Campo("NOME_ARQUIVO_ETIQUETA").IsNull();
    btnExcluirArquivo->SetEnabled(tem);
    btnVisualizarArquivo->SetEnabled(tem);
}

// Refills the list with the distinct names already stored for this order, so a name typed in an
// unsaved item is not offered yet. Items without a name are skipped.
void TF_OrdemVendaExportacaoDetalheProduto::RecarregaNomes() {
    Q_Nome->Close();
    Q_Nome->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(Aba.IdOrdemVenda));
    Q_Nome->Open();
    cbNome->Items().Clear();
    for (Q_Nome->First(); !Q_Nome->Eof(); Q_Nome->Next())
        if (!Q_Nome->FieldByName("NOME").IsNull()) cbNome->Items().Add(Q_Nome->FieldByName("NOME").AsString());
}

// Mirrors the enabling done in FormShow, but unticking also empties the name box, which FormShow
// does not do.
void TF_OrdemVendaExportacaoDetalheProduto::ckResumidoClick(ui::TObject*) {
    if (ckResumido->Checked()) {
        cbNome->SetEnabled(true);
        cbNome->SetColor(ui::clWindow);
        RecarregaNomes();
    } else {
        cbNome->SetText("");
        cbNome->SetEnabled(false);
        cbNome->SetColor(ui::clMenu);
    }
}

// Validates the product against the catalogue and refreshes its description. An empty code only
// clears the description; an unknown one warns, returns the focus and aborts, so whatever called
// the handler does not carry on with it.
void TF_OrdemVendaExportacaoDetalheProduto::dbeProdutoExit(ui::TObject*) {
    if (!Editando()) return;
    const std::string codigo = rtl::Trim(Campo("CODIGO_PRODUTO").AsString());
    if (codigo.empty()) {
        Campo("DESC_PRODUTO").Clear();
        return;
    }
    const Variant descricao = BuscaValorCampo("KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", Variant(codigo));
    if (descricao.IsNullOrEmpty()) {
        ui::MessageDlg("Produto inválido ou não cadastrado.", ui::TMsgDlgType::mtWarning, ui::mbOK);
        Campo("DESC_PRODUTO").Clear();
        if (dbeProduto->CanFocus()) dbeProduto->SetFocus();
        rtl::Abort();
    }
    Campo("DESC_PRODUTO").SetValue(descricao);
    // Only a new item takes the template. Changing the product of an existing item updates the
    // description and keeps its specification.
    if (Aba.Q_Produto->State() == db::dsInsert) AplicaTemplateProduto(codigo);
}

// Fills the item from the template of the given product, or clears the same fields when there is
// none, so that nothing stays from a product typed earlier. The query is left open on purpose:
// CopiaArquivoTemplate takes the artwork bytes from it after the post.
void TF_OrdemVendaExportacaoDetalheProduto::AplicaTemplateProduto(const std::string& codigo) {
    // Leaving the field again with the same code keeps what the user has edited since. With 100,
    // 100, 200, 100 the template is applied on the first, third and fourth exits, because only the
    // last code is remembered.
    if (codigo == codigoProdutoAntes) return;
    codigoProdutoAntes = codigo;
    qryTemplateExp->Close();
    qryTemplateExp->ParamByName("CODIGO_PRODUTO").SetValue(Variant(codigo));
    qryTemplateExp->Open();
    db::TDataSet& t = *qryTemplateExp;
    const bool tem = !t.IsEmpty();
    auto copia = [&](const char* campo) {
        if (tem) Campo(campo).SetValue(t.FieldByName(campo).AsVariant());
        else Campo(campo).Clear();
    };
    // a reference column and its descriptions follow the template only when it names one
    auto referencia = [&](const char* chave, std::initializer_list<const char*> outros) {
        // A key of 0 or null clears the whole group. For example, LAYOUT_TESTEIRA = 0 clears both
        // the id and its description, while 7 copies both, so an id and a description from
        // different products cannot mix.
        const bool copiar = tem && !Zero(t.FieldByName(chave).AsVariant());
        for (const char* campo : outros) {
            if (copiar) Campo(campo).SetValue(t.FieldByName(campo).AsVariant());
            else Campo(campo).Clear();
        }
    };
    for (const char* campo : kTextosTemplate) copia(campo);
    referencia("ID_FICHA_TECNICA", {"ID_FICHA_TECNICA", "CODIGO_FICHA_TECNICA", "DESC_FICHA_TECNICA"});
    referencia("LAYOUT_TESTEIRA", {"LAYOUT_TESTEIRA", "DESCRICAO_LAYOUT_TESTEIRA"});
    referencia("LAYOUT_INTERNA", {"LAYOUT_INTERNA", "DESCRICAO_LAYOUT_INTERNA"});
    copia("PESO_PADRAO");
    copia("PREVISAO_EMBARQUE");
    referencia("ID_IMAGEM_ETIQUETA", {"ID_IMAGEM_ETIQUETA", "DESC_IMAGEM_ETIQUETA"});
    // Tests the file name and not ARQUIVO, which holds '<nenhum>' when the template has no file.
    // Without this test that placeholder would be copied into the item as if it were a file.
    const bool arte = tem && !rtl::Trim(t.FieldByName("NOME_ARQUIVO_ETIQUETA").AsString()).empty();
    for (const char* campo : {"NOME_ARQUIVO_ETIQUETA", "ARQUIVO"}) {
        if (arte) Campo(campo).SetValue(t.FieldByName(campo).AsVariant());
        else Campo(campo).Clear();
    }
    // Asks the next commit to copy the bytes. They cannot be written now, since the new item has
    // no stored row to update yet.
    gravaArquivoEtiqueta = !rtl::Trim(Campo("NOME_ARQUIVO_ETIQUETA").AsString()).empty();
    HabilitaArquivo();
}

// Called from OnCommit. It acts only when a template with artwork was applied in this opening and
// its query still holds a row; turning the flag off means that later saves do not write the
// template's bytes over the item's again.
void TF_OrdemVendaExportacaoDetalheProduto::CopiaArquivoTemplate() {
    if (!gravaArquivoEtiqueta || !qryTemplateExp->Active() || qryTemplateExp->IsEmpty()) return;
    gravaArquivoEtiqueta = false;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("/*PROG# 7463*/ UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET ARQUIVO_ETIQUETA = :ARQUIVO_ETIQUETA\n"
                    " WHERE ID_ORDEM_VENDA_ITEM = :ID_ORDEM_VENDA_ITEM");
    q.ParamByName("ARQUIVO_ETIQUETA").SetAsBlob(BytesDe(qryTemplateExp->FieldByName("ARQUIVO_ETIQUETA").AsVariant()));
    q.ParamByName("ID_ORDEM_VENDA_ITEM").SetValue(Campo("ID_ORDEM_VENDA_ITEM").AsVariant());
    q.ExecSQL();
    if (q.RowsAffected() != 1) throw rtl::Exception("O item da ordem não foi encontrado para gravar o arquivo.");
}

// Stores a chosen image at once by saving the whole item, instead of waiting for the user to save.
// The bytes go through arquivoPendente_ to the OnCommit callback, so they must be in place before
// Grava is called.
void TF_OrdemVendaExportacaoDetalheProduto::btnCarregarArquivoClick(ui::TObject*) {
    struct Habilita {
        TF_OrdemVendaExportacaoDetalheProduto& f;
        // Runs on each way out: cancel, wrong type, failed save or success. Being declared first,
        // it is destroyed last, so on a failed save it sees the file name after the catch block
        // has put it back.
        ~Habilita() { f.HabilitaArquivo(); }
    } habilita{*this};
    OpenDialog1->FileName.clear();
    if (!OpenDialog1->Execute()) return;
    const std::string arquivo = OpenDialog1->FileName;
    // The dialog's filter only narrows what is listed, and a user can still type another name, so
    // the extension is checked again here.
    if (!ExtensaoImagemValida(arquivo)) {
        ui::MessageDlg(" Tipo de Arquivo inválido! ", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    // read before anything is written: a file that cannot be read changes nothing
    arquivoPendente_ = std::make_unique<rtl::Blob>(ConteudoArquivo(arquivo));
    struct Limpa {
        std::unique_ptr<rtl::Blob>& p;
        // Drops the bytes whether or not the save worked, so a later save of other fields does not
        // write this file again.
        ~Limpa() { p.reset(); }
    } limpa{arquivoPendente_};
    if (!Editando()) Aba.Q_Produto->Edit();
    // The chosen file takes the place of the template's artwork, leaving OnCommit a single image
    // to write.
    gravaArquivoEtiqueta = false;
    // Both names are taken before being overwritten, because the catch block below needs them to
    // restore the record.
    const rtl::Variant nomeAntes = Campo("NOME_ARQUIVO_ETIQUETA").AsVariant(), arquivoAntes = Campo("ARQUIVO").AsVariant();
    Campo("NOME_ARQUIVO_ETIQUETA").SetAsString(NomeSemPasta(arquivo));
    Campo("ARQUIVO").SetAsString(NomeSemPasta(arquivo));
    // the item, its file name and its bytes in one write
    try {
        Grava();
    } catch (...) {
        // nothing was stored: the item keeps naming the artwork it has
        if (Editando()) {
            // Fields can be set only while the record is still in edit or insert state, so the old
            // names return just in that case. The error is then thrown on, for the caller to
            // report.
            Campo("NOME_ARQUIVO_ETIQUETA").SetValue(nomeAntes);
            Campo("ARQUIVO").SetValue(arquivoAntes);
        }
        throw;
    }
    Altera();
}

// Shows what is stored for the item, not what the form holds: artwork taken from a template
// appears only after the save, and an item without a stored row opens nothing.
void TF_OrdemVendaExportacaoDetalheProduto::btnVisualizarArquivoClick(ui::TObject*) {
    Q_ArquivoEtiqueta->Close();
    Q_ArquivoEtiqueta->ParamByName("ID_ORDEM_VENDA_ITEM").SetValue(Campo("ID_ORDEM_VENDA_ITEM").AsVariant());
    Q_ArquivoEtiqueta->Open();
    if (Q_ArquivoEtiqueta->IsEmpty()) return;
    AbreArquivoArmazenado(BytesDe(Q_ArquivoEtiqueta->FieldByName("ARQUIVO_ETIQUETA").AsVariant()),
                          Q_ArquivoEtiqueta->FieldByName("NOME_ARQUIVO_ETIQUETA").AsString());
}

// Looks up the shared image by the id now in the record, so an image just picked can be viewed
// before the item is saved. No matching row ends the click quietly.
void TF_OrdemVendaExportacaoDetalheProduto::btnVisualizarImagemClick(ui::TObject*) {
    Q_ArquivoImagem->Close();
    Q_ArquivoImagem->ParamByName("ID_IMAGEM_ETIQUETA").SetValue(Campo("ID_IMAGEM_ETIQUETA").AsVariant());
    Q_ArquivoImagem->Open();
    if (Q_ArquivoImagem->IsEmpty()) return;
    AbreArquivoArmazenado(BytesDe(Q_ArquivoImagem->FieldByName("ARQUIVO_IMAGEM_JPG").AsVariant()),
                          Q_ArquivoImagem->FieldByName("DESCRICAO_ARQUIVO_IMAGEM_JPG").AsString());
}

void TF_OrdemVendaExportacaoDetalheProduto::btnExcluirArquivoClick(ui::TObject*) {
    // Covers calls that do not come through a click, which a disabled button would not receive.
    if (!btnExcluirArquivo->Enabled()) return;
    if (!Editando()) Aba.Q_Produto->Edit();
    // the stored bytes stay; only the item's reference to them goes
    Campo("NOME_ARQUIVO_ETIQUETA").Clear();
    Campo("ARQUIVO").Clear();
    // With the name now null, this disables both the view and the delete button. The removal is so
    // far only in the edited record and reaches the database when the item is saved.
    HabilitaArquivo();
}
