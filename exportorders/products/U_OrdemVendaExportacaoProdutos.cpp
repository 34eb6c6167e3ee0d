/*
 * Runs the product and attachment grids of an export order. Abre loads both for one order id, and
 * the handlers set up in the constructor number new rows, check items before the post and write
 * cached changes to the database through GravaJa. Cell edits in the product grid pass through
 * CalculaTotalProdutoOrdem, so the line total follows the typing, while Q_ProdutoBeforePost makes
 * the final checks. Monta creates the controls and the two dialogs that work on the same order.
 * New rows need a stored order, so the insert handlers may have the order saved first.
 */
#include "exportorders/products/U_OrdemVendaExportacaoProdutos.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/products/U_OrdemVendaExportacaoCopia.h"
#include "exportorders/products/U_OrdemVendaExportacaoDetalheProduto.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

// The stored columns the grid writes; the artwork bytes only by their own statements.
constexpr const char* kColunasGravadas[] = {
    "ID_ORDEM_VENDA_ITEM", "ID_ORDEM_VENDA", "SEQUENCIAL_PRODUTO", "TIPO_UNIDADE", "QUANTIDADE", "VALOR_UNITARIO",
    "VALOR_UNITARIO_FOB", "VALOR_FRETE", "RESUMIDO", "NOME", "EMBALAGEM_PRIMARIA", "EMBALAGEM_SECUNDARIA",
    "ETIQUETA_INTERNA", "ETIQUETA_EXTERNA", "TESTEIRA", "QUANTIDADE_PECAS", "TARA", "VALIDADE", "PADRAO_LIMPEZA",
    "PREVISAO_INICIO_PRODUCAO", "NOME_ARQUIVO_ETIQUETA", "LAYOUT_TESTEIRA", "LAYOUT_INTERNA", "PESO_PADRAO",
    "DESCRICAO_PRODUTO", "PREVISAO_EMBARQUE", "ID_IMAGEM_ETIQUETA", "ID_FICHA_TECNICA", "SIF_DIPOA"};

// Builds the comma separated column list for the INSERT from the one table above, so columns and
// parameters keep the same order. With prefix ":" the result starts ":ID_ORDEM_VENDA_ITEM,
// :ID_ORDEM_VENDA"; semChave leaves the item key out.
std::string Lista(const char* prefixo, const char* sufixo, bool semChave) {
    std::string s;
    for (const char* c : kColunasGravadas) {
        if (semChave && std::string(c) == "ID_ORDEM_VENDA_ITEM") continue;
        if (!s.empty()) s += ", ";
        s += std::string(prefixo) + c + sufixo;
    }
    return s;
}

// NULL counts as zero, so sums and products work on cells that are still empty.
double Numero(const db::TField& f) { return f.IsNull() ? 0 : f.AsFloat(); }

}  // namespace

const char* const TAbaProdutoOrdemVenda::SqlProduto =
    "/*PRG #7313*/ SELECT I.ID_ORDEM_VENDA_ITEM, I.ID_ORDEM_VENDA, I.SEQUENCIAL_PRODUTO, I.TIPO_UNIDADE, I.QUANTIDADE,\n"
    "       I.VALOR_UNITARIO, I.VALOR_UNITARIO_FOB, I.VALOR_FRETE, I.RESUMIDO, I.NOME, I.EMBALAGEM_PRIMARIA,\n"
    "       I.EMBALAGEM_SECUNDARIA, I.ETIQUETA_INTERNA, I.ETIQUETA_EXTERNA, I.TESTEIRA, I.QUANTIDADE_PECAS, I.TARA,\n"
    "       I.VALIDADE, I.PADRAO_LIMPEZA, I.PREVISAO_INICIO_PRODUCAO, I.NOME_ARQUIVO_ETIQUETA, I.LAYOUT_TESTEIRA,\n"
    "       I.LAYOUT_INTERNA, I.PESO_PADRAO, SUBSTR(I.DESCRICAO_PRODUTO, 1, 80) DESCRICAO_PRODUTO, I.PREVISAO_EMBARQUE,\n"
    "       I.ID_IMAGEM_ETIQUETA, I.ID_FICHA_TECNICA, I.SIF_DIPOA,\n"
    "       P.CODIGO_PRODUTO, P.DESCRICAO DESC_PRODUTO,\n"
    "       LT.DESCRICAO DESCRICAO_LAYOUT_TESTEIRA, LI.DESCRICAO DESCRICAO_LAYOUT_INTERNA,\n"
    "       IE.DESCRICAO DESC_IMAGEM_ETIQUETA, FT.CODIGO_FICHA_TECNICA, FT.DESCRICAO DESC_FICHA_TECNICA,\n"
    "       I.QUANTIDADE * I.VALOR_UNITARIO VALOR_TOTAL,\n"
    "       CASE WHEN I.TIPO_UNIDADE = 'P' THEN 'Peso' ELSE 'Unidade' END DESCRICAO_TIPO_UNIDADE,\n"
    "       NVL(I.NOME_ARQUIVO_ETIQUETA, '<nenhum>') ARQUIVO,\n"
    "       FP.PERCENTUAL_ADIANTAMENTO,\n"
    "       ROUND((SELECT SUM(I2.QUANTIDADE * I2.VALOR_UNITARIO) FROM KORVA_VEN.ORDEM_VENDA_ITEM I2\n"
    "               WHERE I2.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA) * FP.PERCENTUAL_ADIANTAMENTO / 100, 2) TOTAL_ADIANTAMENTO\n"
    "  FROM KORVA_VEN.ORDEM_VENDA_ITEM I\n"
    "  JOIN KORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
    "  LEFT JOIN KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO FP ON FP.ID_FORMA_PAGAMENTO_EXPORTACAO = OV.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
    "  LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KORVA_VEN.LAYOUT_EXP LT ON LT.ID_LAYOUT_EXP = I.LAYOUT_TESTEIRA\n"
    "  LEFT JOIN KORVA_VEN.LAYOUT_EXP LI ON LI.ID_LAYOUT_EXP = I.LAYOUT_INTERNA\n"
    "  LEFT JOIN KORVA_VEN.IMAGEM_ETIQUETA IE ON IE.ID_IMAGEM_ETIQUETA = I.ID_IMAGEM_ETIQUETA\n"
    "  LEFT JOIN KORVA_PCP.FICHA_TECNICA FT ON FT.ID_FICHA_TECNICA = I.ID_FICHA_TECNICA\n"
    " WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
    " ORDER BY P.CODIGO_PRODUTO";

TAbaProdutoOrdemVenda::TAbaProdutoOrdemVenda() {
    Q_LookupProduto = std::make_unique<db::TClientDataSet>("Q_LookupProduto");
    Q_LookupProduto->AddField("CODIGO", db::ftString, 1);
    Q_LookupProduto->AddField("DESCRICAO", db::ftString, 10);
    DS_LookupProduto = std::make_unique<db::TDataSource>(Q_LookupProduto.get());

    UPD_Produto = std::make_unique<db::TUpdateSQL>("UPD_Produto");
    // Both lists come from kColunasGravadas, so a column added there must also be selected by
    // SqlProduto for its parameter to find a value.
    UPD_Produto->InsertSQL().SetText("/*PRG #7313*/ INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (" + Lista("", "", false) +
                                     ") VALUES (" + Lista(":", "", false) + ")");
    std::string atribuicoes;
    for (const char* c : kColunasGravadas) {
        // The key is left out of the SET list, since the WHERE finds the row by its old value.
        if (std::string(c) == "ID_ORDEM_VENDA_ITEM") continue;
        if (!atribuicoes.empty()) atribuicoes += ", ";
        atribuicoes += std::string(c) + " = :" + c;
    }
    UPD_Produto->ModifySQL().SetText("/*PRG #7313*/ UPDATE KORVA_VEN.ORDEM_VENDA_ITEM SET " + atribuicoes +
                                     " WHERE ID_ORDEM_VENDA_ITEM = :OLD_ID_ORDEM_VENDA_ITEM");
    UPD_Produto->DeleteSQL().SetText(
        "/*PRG #7313*/ DELETE FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = :OLD_ID_ORDEM_VENDA_ITEM");

    Q_Produto = std::make_unique<db::TQuery>("Q_Produto");
    Q_Produto->SetDatabaseName("Data_Base");
    Q_Produto->SQL().SetText(SqlProduto);
    // The select is a join, so edits are cached and the update object turns them into statements
    // on the item table alone.
    Q_Produto->SetCachedUpdates(true);
    Q_Produto->SetUpdateObject(UPD_Produto.get());
    Q_Produto->AfterOpen = [this](db::TDataSet& d) { Q_ProdutoAfterOpen(d); };
    Q_Produto->BeforeInsert = [this](db::TDataSet& d) { Q_ProdutoBeforeInsert(d); };
    Q_Produto->AfterInsert = [this](db::TDataSet& d) { Q_ProdutoAfterInsert(d); };
    Q_Produto->BeforePost = [this](db::TDataSet& d) { Q_ProdutoBeforePost(d); };
    Q_Produto->AfterPost = [this](db::TDataSet&) {
        // Inside an open transaction GravaJa applies nothing and the artwork copy is skipped too,
        // because the item is not yet written by this path.
        if (!GravaJa(*Q_Produto)) return;
        // a template's artwork follows the new item into the database
        if (F_OrdemVendaExportacaoDetalheProduto) F_OrdemVendaExportacaoDetalheProduto->CopiaArquivoTemplate();
    };
    // The row has left only the cache at this point; GravaJa sends the DELETE.
    Q_Produto->AfterDelete = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    DS_Produto = std::make_unique<db::TDataSource>(Q_Produto.get());

    UPD_Anexos = std::make_unique<db::TUpdateSQL>("UPD_Anexos");
    // ARQUIVO is absent from these statements and from the grid's select. The bytes are written by
    // CarregaImagem and read one row at a time by SpeedButton5Click.
    UPD_Anexos->InsertSQL().SetText(
        "/*PROG# 7313*/ INSERT INTO KORVA_VEN.ORDEM_VENDA_ANEXO (ID_ORDEM_VENDA_ANEXO, ID_ORDEM_VENDA, DESCRICAO, NOME_ARQUIVO)\n"
        "VALUES (:ID_ORDEM_VENDA_ANEXO, :ID_ORDEM_VENDA, :DESCRICAO, :NOME_ARQUIVO)");
    UPD_Anexos->ModifySQL().SetText(
        "/*PROG# 7313*/ UPDATE KORVA_VEN.ORDEM_VENDA_ANEXO SET DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO\n"
        " WHERE ID_ORDEM_VENDA_ANEXO = :OLD_ID_ORDEM_VENDA_ANEXO");
    UPD_Anexos->DeleteSQL().SetText(
        "/*PROG# 7313*/ DELETE FROM KORVA_VEN.ORDEM_VENDA_ANEXO WHERE ID_ORDEM_VENDA_ANEXO = :OLD_ID_ORDEM_VENDA_ANEXO");
    Q_Anexos = std::make_unique<db::TQuery>("Q_Anexos");
    Q_Anexos->SetDatabaseName("Data_Base");
    Q_Anexos->SQL().SetText(
        "/*PROG# 7313*/ SELECT ID_ORDEM_VENDA_ANEXO, ID_ORDEM_VENDA, DESCRICAO, NOME_ARQUIVO FROM KORVA_VEN.ORDEM_VENDA_ANEXO\n"
        " WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA ORDER BY ID_ORDEM_VENDA_ANEXO");
    Q_Anexos->SetCachedUpdates(true);
    Q_Anexos->SetUpdateObject(UPD_Anexos.get());
    // an image hangs on a stored order
    Q_Anexos->BeforeInsert = [this](db::TDataSet&) {
        if (OrdemEditando()) GravaOrdemVenda();
    };
    // The key is drawn at insert and not at post, so CarregaImagem can already address the row
    // when it stores the bytes.
    Q_Anexos->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_ORDEM_VENDA_ANEXO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_ANEXO"));
        d.FieldByName("ID_ORDEM_VENDA").SetAsFloat(IdOrdemVenda);
    };
    Q_Anexos->AfterPost = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    Q_Anexos->AfterDelete = [](db::TDataSet& d) { GravaJa(static_cast<db::TQuery&>(d)); };
    DS_Anexos = std::make_unique<db::TDataSource>(Q_Anexos.get());
    // Fetches a single attachment with its bytes, so the grid's own query stays light.
    Q_LocalizaAnexo = std::make_unique<db::TQuery>("Q_LocalizaAnexo");
    Q_LocalizaAnexo->SetDatabaseName("Data_Base");
    Q_LocalizaAnexo->SQL().SetText(
        "/*PROG# 7313*/ SELECT * FROM KORVA_VEN.ORDEM_VENDA_ANEXO WHERE ID_ORDEM_VENDA_ANEXO = :ID_ORDEM_VENDA_ANEXO");
}

// The controls belong to the editor but the data sources to this object, so the grids and the text
// are unbound before the members are destroyed. Without Monta the pointers are null and nothing is
// done.
TAbaProdutoOrdemVenda::~TAbaProdutoOrdemVenda() {
    // the item editor and the copy dialog are bound to this tab's datasets: they go first
    if (editor_ && F_OrdemVendaExportacaoDetalheProduto) editor_->FreeComponent(*F_OrdemVendaExportacaoDetalheProduto);
    if (editor_ && F_OrdemVendaExportacaoCopia) editor_->FreeComponent(*F_OrdemVendaExportacaoCopia);
    if (DTVProduto) DTVProduto->SetPopupMenu(nullptr);
    if (cxGrid5DBTableView1) cxGrid5DBTableView1->SetDataSource(nullptr);
    if (DTVProduto) DTVProduto->SetDataSource(nullptr);
    if (dbAdiantamento) dbAdiantamento->SetDataSource(nullptr);
}

// Creates the controls on the editor and binds them to the datasets. The order of the AddColumn
// calls matters: AplicaBaseFOB and the unit popup reach columns by position, so a column inserted
// in the middle shifts them.
void TAbaProdutoOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba) {
    editor_ = &Editor;
    DTVProduto = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "DTVProduto", &Aba);
    ui::TcxGridDBTableView& g = *DTVProduto;
    auto& produto = g.AddColumn("CODIGO_PRODUTO", "Produto", 80);
    produto.Kind = ui::TColumnKind::ckButton;
    produto.Properties.OnButtonClick = [this](ui::TObject* s) { PesquisaProduto(s); };
    // The typed code goes into the record at once and the description is looked up again. An
    // unknown code only blanks the description here; the refusal comes at the post.
    produto.Properties.OnValidate = [this](ui::TObject*, Variant& valor, std::string&, bool&) {
        if (!EmEdicao()) return;
        const std::string codigo = rtl::Trim(valor.AsString());
        Q_Produto->FieldByName("CODIGO_PRODUTO").SetAsString(codigo);
        const Variant descricao = BuscaValorCampo("KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", Variant(codigo));
        Q_Produto->FieldByName("DESC_PRODUTO").SetValue(descricao.IsNullOrEmpty() ? Variant::Null() : descricao);
    };
    g.AddColumn("DESC_PRODUTO", "Descrição", 250).ReadOnly = true;
    auto& tipo = g.AddColumn("TIPO_UNIDADE", "Tipo Und", 70);
    tipo.Kind = ui::TColumnKind::ckLookup;
    tipo.Properties.OnInitPopup = [this](ui::TObject*) {
        // The list is the fixed unit list of Q_LookupProduto.
        auto& coluna = DTVProduto->Columns(2);
        // The list is rebuilt at each opening, so entries do not pile up.
        coluna.LookupItems.clear();
        if (!Q_LookupProduto->Active()) return;
        for (int r = 0; r < Q_LookupProduto->RecordCount(); ++r)
            coluna.LookupItems.emplace_back(Q_LookupProduto->ValueAt(r, Q_LookupProduto->FieldByName("CODIGO")).AsString(),
                                            Q_LookupProduto->ValueAt(r, Q_LookupProduto->FieldByName("DESCRICAO")).AsString());
    };
    // These items let the column show its texts before the popup is first opened.
    tipo.LookupItems = {{"U", "Unidade"}, {"P", "Peso"}};
    // The typed value is written at once and the line recomputed, so the total follows each cell.
    auto calcula = [this](const char* campo) {
        // Returns one handler per column. The captured campo points to a string literal, so it
        // stays valid for as long as the grid keeps the handler.
        return [this, campo](ui::TObject*, Variant& valor, std::string&, bool&) {
            if (!EmEdicao()) return;
            const std::string texto = rtl::Trim(valor.AsString());
            db::TField& f = Q_Produto->FieldByName(campo);
            // An emptied cell becomes NULL, which the calculation counts as zero.
            if (texto.empty()) f.Clear();
            else f.SetAsString(texto);
            CalculaTotalProdutoOrdem();
        };
    };
    g.AddColumn("QUANTIDADE", "Quantidade", 90).Properties.OnValidate = calcula("QUANTIDADE");
    g.AddColumn("VALOR_UNITARIO_FOB", "Unitário FOB", 90).Properties.OnValidate = calcula("VALOR_UNITARIO_FOB");
    g.AddColumn("VALOR_FRETE", "Frete", 80).Properties.OnValidate = calcula("VALOR_FRETE");
    g.AddColumn("VALOR_UNITARIO", "Unitário Venda", 90).Properties.OnValidate = calcula("VALOR_UNITARIO");
    g.AddColumn("VALOR_TOTAL", "Valor Total", 100).ReadOnly = true;
    g.ShowFooter = true;
    // The footer adds up the loaded rows. These sums are display only and separate from the
    // advance, which the database computes.
    g.FooterSummaryItems = {{"VALOR_TOTAL", ui::TcxSummaryKind::skSum, ",0.00"},
                            {"QUANTIDADE", ui::TcxSummaryKind::skSum, ",0.000"}};
    g.NewItemRow.Visible = true;
    g.GoToNextCellOnEnter = true;
    g.OnDblClick = [this](ui::TObject* s) { SpeedButton8Click(s); };
    g.SetDataSource(DS_Produto.get());

    lblAdiantamento = &ui::CreateControl<ui::TLabel>(Editor, "lblAdiantamento", &Aba);
    lblAdiantamento->SetCaption("Adiantamento");
    dbAdiantamento = &ui::CreateControl<ui::TDBText>(Editor, "dbAdiantamento", &Aba);
    // The text follows the current row, but as each row carries the order's advance it shows the
    // same figure wherever the cursor is. The figure comes from the select, so it changes when the
    // query is reopened.
    dbAdiantamento->SetDataSource(DS_Produto.get());
    dbAdiantamento->SetDataField("TOTAL_ADIANTAMENTO");

    auto botao = [&](const char* nome, const char* dica, ui::TNotifyEvent acao) {
        return &ui::CreateSpeedButton(Editor, nome, &Aba, dica, std::move(acao));
    };
    b_AdicionaProduto = botao("b_AdicionaProduto", "Inclui Item", [this](ui::TObject* s) { b_AdicionaProdutoClick(s); });
    SpeedButton8 = botao("SpeedButton8", "Altera Item", [this](ui::TObject* s) { SpeedButton8Click(s); });
    b_ExcluiProduto = botao("b_ExcluiProduto", "Exclui Item", [this](ui::TObject* s) { b_ExcluiProdutoClick(s); });
    btnCopiar = botao("btnCopiar", "Copia Itens", [this](ui::TObject* s) { btnCopiarClick(s); });

    PopupMenuProduto = &ui::Create<ui::TPopupMenu>(Editor, "PopupMenuProduto");
    Adiciona2 = &PopupMenuProduto->AddItem(Editor, "Adiciona2", "Adiciona", ui::ShortCut(ui::VK_INSERT, 0));
    Modifica2 = &PopupMenuProduto->AddItem(Editor, "Modifica2", "Modifica", ui::ShortCut(ui::VK_RETURN, ui::ssAlt));
    Exclui2 = &PopupMenuProduto->AddItem(Editor, "Exclui2", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    // The menu goes through the button, so a disabled button also blocks the shortcut. Modifica2
    // needs no such test because SpeedButton8Click makes it itself.
    Adiciona2->OnClick = [this](ui::TObject*) {
        if (b_AdicionaProduto->Enabled()) b_AdicionaProduto->Click();
    };
    Modifica2->OnClick = [this](ui::TObject* s) { SpeedButton8Click(s); };
    Exclui2->OnClick = [this](ui::TObject*) {
        if (b_ExcluiProduto->Enabled()) b_ExcluiProduto->Click();
    };
    g.SetPopupMenu(PopupMenuProduto);

    gbAnexos = &ui::CreateControl<ui::TGroupBox>(Editor, "gbAnexos", &Aba);
    gbAnexos->SetCaption("Anexos");
    cxGrid5DBTableView1 = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "cxGrid5DBTableView1", gbAnexos);
    cxGrid5DBTableView1->AddColumn("DESCRICAO", "Descrição", 250);
    auto& nome = cxGrid5DBTableView1->AddColumn("NOME_ARQUIVO", "Nome Arquivo", 200);
    // The name cannot be typed: it changes only through the file button, which keeps it in step
    // with the stored bytes.
    nome.ReadOnly = true;
    nome.Kind = ui::TColumnKind::ckButton;
    nome.Properties.OnButtonClick = [this](ui::TObject* s) { CarregaImagem(s); };
    cxGrid5DBTableView1->NewItemRow.Visible = true;
    cxGrid5DBTableView1->NewItemRow.InfoText = "Clique aqui para incluir um novo anexo";
    cxGrid5DBTableView1->SetDataSource(DS_Anexos.get());
    SpeedButton6 = &ui::CreateSpeedButton(Editor, "SpeedButton6", gbAnexos, "Inclui Anexo",
                                          [this](ui::TObject* s) { SpeedButton6Click(s); });
    SpeedButton7 = &ui::CreateSpeedButton(Editor, "SpeedButton7", gbAnexos, "Exclui Anexo",
                                          [this](ui::TObject* s) { SpeedButton7Click(s); });
    SpeedButton5 = &ui::CreateSpeedButton(Editor, "SpeedButton5", gbAnexos, "Visualizar o Anexo",
                                          [this](ui::TObject* s) { SpeedButton5Click(s); });
    OpenDialogAnexo = &ui::Create<ui::TOpenDialog>(Editor, "OpenDialogAnexo");
    OpenDialogAnexo->Filter = "*.bmp|*.bmp|*.jpg|*.jpg";
    OpenDialogAnexo->DefaultExt = "*.bmp; *.jpg";

    // Both dialogs are created once and owned by the editor. The item editor receives this object
    // and works on its datasets, which is why the destructor frees it first.
    F_OrdemVendaExportacaoDetalheProduto =
        &ui::Create<TF_OrdemVendaExportacaoDetalheProduto>(Editor, "F_OrdemVendaExportacaoDetalheProduto", *this);
    F_OrdemVendaExportacaoCopia = &ui::Create<TF_OrdemVendaExportacaoCopia>(Editor, "F_OrdemVendaExportacaoCopia");
    // The id is read when the dialog asks for it and not copied now, so the same dialog serves
    // whichever order Abre loads later.
    F_OrdemVendaExportacaoCopia->IdOrdemDestino = [this] { return IdOrdemVenda; };
    F_OrdemVendaExportacaoCopia->OrdemInserindo = [this] { return OrdemInserindo(); };
    F_OrdemVendaExportacaoCopia->GravaOrdemVenda = [this] { GravaOrdemVenda(); };
}

// Loads an order into both grids. The id is stored first because the insert handlers and the
// production check read it from the member.
void TAbaProdutoOrdemVenda::Abre(double IdOrdemVendaAberta) {
    IdOrdemVenda = IdOrdemVendaAberta;
    // The unit list does not depend on the order, so it is filled on the first call and kept.
    if (!Q_LookupProduto->Active()) {
        Q_LookupProduto->CreateDataSet();
        for (auto [codigo, descricao] : {std::pair{"U", "Unidade"}, {"P", "Peso"}}) {
            Q_LookupProduto->Append();
            Q_LookupProduto->FieldByName("CODIGO").SetAsString(codigo);
            Q_LookupProduto->FieldByName("DESCRICAO").SetAsString(descricao);
            Q_LookupProduto->Post();
        }
    }
    // The query is closed and opened again so that the new parameter takes effect; opening also
    // runs Q_ProdutoAfterOpen, which sets the formats again.
    Q_Produto->Close();
    Q_Produto->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    Q_Produto->Open();
    Q_Anexos->Close();
    Q_Anexos->ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    Q_Anexos->Open();
}

// Switches between a typed unit price and one built from FOB plus freight. With the FOB base on,
// the two source columns show and the sale price is locked, because CalculaTotalProdutoOrdem
// overwrites it.
void TAbaProdutoOrdemVenda::AplicaBaseFOB(bool Utiliza) {
    UtilizaValorBaseFOB = Utiliza;
    // Before Monta there is no grid, so only the flag is kept.
    if (!DTVProduto) return;
    // Positions count from zero in the order of Monta: 4 is VALOR_UNITARIO_FOB, 5 is VALOR_FRETE
    // and 6 is VALOR_UNITARIO.
    DTVProduto->Columns(4).Visible = Utiliza;
    DTVProduto->Columns(5).Visible = Utiliza;
    DTVProduto->Columns(6).ReadOnly = Utiliza;
}

// Prices show five decimals, weights and quantities three, and the advance two. Only the display
// is affected; the stored values keep their precision.
void TAbaProdutoOrdemVenda::Q_ProdutoAfterOpen(db::TDataSet& d) {
    for (const char* campo : {"VALOR_FRETE", "VALOR_UNITARIO_FOB", "VALOR_UNITARIO", "VALOR_TOTAL"})
        d.FieldByName(campo).SetDisplayFormat(",0.00000");
    for (const char* campo : {"TARA", "PESO_PADRAO", "QUANTIDADE"}) d.FieldByName(campo).SetDisplayFormat(",0.000");
    d.FieldByName("TOTAL_ADIANTAMENTO").SetDisplayFormat(",0.00");
}

// Writing to a field needs the dataset in edit or insert, so the cell handlers ask here first and
// do nothing while browsing.
bool TAbaProdutoOrdemVenda::EmEdicao() const {
    return Q_Produto->State() == db::dsEdit || Q_Produto->State() == db::dsInsert;
}

// Recomputes the line after a cell changes. With the FOB base, 2.50 FOB and 0.30 freight give a
// unit price of 2.80, and 100 units give a total of 280.00. Without it the unit price stays as
// typed. The price must be set first, since the total reads it.
void TAbaProdutoOrdemVenda::CalculaTotalProdutoOrdem() {
    if (!EmEdicao()) return;
    db::TDataSet& d = *Q_Produto;
    if (UtilizaValorBaseFOB)
        d.FieldByName("VALOR_UNITARIO").SetAsFloat(Numero(d.FieldByName("VALOR_UNITARIO_FOB")) + Numero(d.FieldByName("VALOR_FRETE")));
    d.FieldByName("VALOR_TOTAL").SetAsFloat(Numero(d.FieldByName("QUANTIDADE")) * Numero(d.FieldByName("VALOR_UNITARIO")));
}

// Stops an edit that would bring the ordered quantity below what has been produced. A new item has
// no earlier quantity to compare, so only dsEdit is checked.
void TAbaProdutoOrdemVenda::VerificaQuantidadeProduzida() {
    if (Q_Produto->State() != db::dsEdit) return;
    db::TField& quantidade = Q_Produto->FieldByName("QUANTIDADE");
    const Variant antiga = quantidade.OldValue();
    const double nova = Numero(quantidade);
    // An unchanged quantity passes without a query, so other fields can still be edited on an item
    // whose production already exceeds it.
    if (!antiga.IsNullOrEmpty() && antiga.AsFloat() == nova) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "/*PRG #8214*/ SELECT COUNT(1) QUANTIDADE, SUM(L.PESO) PESO\n"
        "  FROM KORVA_PCP.LOTE_ENTRADA L\n"
        "  JOIN KORVA_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA");
    // The old code is used because the production belongs to the product as stored, even when the
    // same edit also changes the product.
    q.ParamByName("CODIGO_PRODUTO").SetValue(Q_Produto->FieldByName("CODIGO_PRODUTO").OldValue());
    q.ParamByName("ID_ORDEM_VENDA").SetValue(Variant(IdOrdemVenda));
    q.Open();
    const double caixas = Numero(q.FieldByName("QUANTIDADE"));
    const double peso = Numero(q.FieldByName("PESO"));
    // Unit "U" compares the number of lot rows, anything else their weight. With 120 rows weighing
    // 2400, a new quantity of 100 in "U" is refused since 120 > 100, while 2500 in "P" passes.
    const bool porUnidade = Q_Produto->FieldByName("TIPO_UNIDADE").AsString() == "U";
    const double produzido = porUnidade ? caixas : peso;
    // Equal is accepted: the order may be cut down to exactly what was produced. With no
    // production the count and the sum are both zero, and a quantity of zero or more passes.
    if (produzido <= nova) return;
    ui::MessageDlg("Operação não Permitida! A Quantidade da Ordem de Venda não pode ser menor que a produzida(" +
                       rtl::FloatToStr(produzido) + ")",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    // Cancel drops the whole edit, not just the quantity, and Abort then stops the post that
    // called this check.
    Q_Produto->Cancel();
    rtl::Abort();
}

void TAbaProdutoOrdemVenda::Q_ProdutoBeforeInsert(db::TDataSet&) {
    // The item's order must exist before the item is written.
    if (OrdemInserindo()) GravaOrdemVenda();
}

// Gives a new item its key, its order and its starting values. The zeros keep the stored numeric
// columns from being NULL when the user leaves them untouched.
void TAbaProdutoOrdemVenda::Q_ProdutoAfterInsert(db::TDataSet& d) {
    d.FieldByName("ID_ORDEM_VENDA_ITEM").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_ITEM"));
    d.FieldByName("ID_ORDEM_VENDA").SetAsFloat(IdOrdemVenda);
    d.FieldByName("TIPO_UNIDADE").SetAsString("P");
    // The text comes from a CASE in the select, which does not run for a row still in the cache,
    // so it is set by hand to match "P".
    d.FieldByName("DESCRICAO_TIPO_UNIDADE").SetAsString("Peso");
    for (const char* campo : {"QUANTIDADE", "VALOR_UNITARIO", "VALOR_UNITARIO_FOB", "VALOR_FRETE", "RESUMIDO"})
        d.FieldByName(campo).SetAsFloat(0);
}

// Runs for posts from the grid and from the item editor alike when they use this dataset. It turns
// the typed codes into the stored keys, and each failed check shows a message and aborts, leaving
// the row in edit for correction. Only the production check cancels the edit.
void TAbaProdutoOrdemVenda::Q_ProdutoBeforePost(db::TDataSet& d) {
    // An item always names a stored product.
    const Variant sequencial = BuscaValorCampo("KORVA_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "",
                                               Variant(rtl::Trim(d.FieldByName("CODIGO_PRODUTO").AsString())));
    if (sequencial.IsNullOrEmpty()) {
        ui::MessageDlg("Produto inválido ou não cadastrado.", ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    // CODIGO_PRODUTO is only a joined column; what the item stores is this key, so it is resolved
    // again at each post.
    d.FieldByName("SEQUENCIAL_PRODUTO").SetValue(sequencial);
    // Repeated here so that the total is right even when the fields were changed without passing
    // through the grid's cell handlers.
    d.FieldByName("VALOR_TOTAL").SetAsFloat(Numero(d.FieldByName("QUANTIDADE")) * Numero(d.FieldByName("VALOR_UNITARIO")));
    // The label image is optional, but a given one must exist with TIPO 'PR'; an image of another
    // type is refused with the same message as a missing one.
    const Variant imagem = d.FieldByName("ID_IMAGEM_ETIQUETA").AsVariant();
    if (!imagem.IsNullOrEmpty() &&
        BuscaValorCampo("KORVA_VEN.IMAGEM_ETIQUETA", "ID_IMAGEM_ETIQUETA", "ID_IMAGEM_ETIQUETA", "TIPO = 'PR'", imagem)
            .IsNullOrEmpty()) {
        ui::MessageDlg("Imagem não cadastrada ou não é do tipo produtos!", ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    const std::string ficha = rtl::Trim(d.FieldByName("CODIGO_FICHA_TECNICA").AsString());
    // Emptying the sheet code removes the link; otherwise the item would keep the id of the
    // earlier sheet.
    if (ficha.empty()) {
        d.FieldByName("ID_FICHA_TECNICA").Clear();
    } else {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT TIPO, ID_FICHA_TECNICA FROM KORVA_PCP.FICHA_TECNICA WHERE CODIGO_FICHA_TECNICA = :CODIGO");
        q.ParamByName("CODIGO").SetValue(Variant(ficha));
        q.Open();
        // The empty result is tested before TIPO is read, so a missing sheet and one of the wrong
        // type get their own messages.
        if (q.IsEmpty()) {
            ui::MessageDlg("Ficha técnica inexistente !", ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
        if (q.FieldByName("TIPO").AsString() != "P") {
            ui::MessageDlg("A ficha técnica deve ser do tipo 'Produto Acabado' !", ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
        d.FieldByName("ID_FICHA_TECNICA").SetValue(q.FieldByName("ID_FICHA_TECNICA").AsVariant());
    }
    // Left for last because it may cancel the edit, which would discard the values set above.
    VerificaQuantidadeProduzida();
}

// Looks at the text from the last dot of the bare name, so "a.b.jpg" passes and a dot in a folder
// name does not count. Only all lower or all upper case is accepted: "foto.Jpg" is refused, as is
// a name without a dot.
bool ExtensaoImagemValida(const std::string& arquivo) {
    const std::string nome = NomeSemPasta(arquivo);
    const size_t ponto = nome.find_last_of('.');
    if (ponto == std::string::npos) return false;
    const std::string ext = nome.substr(ponto);
    return ext == ".bmp" || ext == ".jpg" || ext == ".BMP" || ext == ".JPG";
}

// Sends the cached changes to the database and then clears them from the cache. Within an open
// transaction it does nothing and returns false, leaving the changes cached; true means they were
// applied. If ApplyUpdates throws, CommitUpdates is not reached and the changes remain pending.
bool GravaJa(db::TQuery& Dados) {
    db::TDatabase* banco = Dados.Database();
    if (banco && banco->InTransaction()) return false;
    Dados.ApplyUpdates();
    Dados.CommitUpdates();
    return true;
}

// Lets the user pick a product from a search and puts its code and description into the current
// item. The remaining product data is resolved at the post.
void TAbaProdutoOrdemVenda::PesquisaProduto(ui::TObject*) {
    const Variant proforma = ProformaOrdem();
    // An order tied to a proforma does not get its products changed through the search; a null or
    // zero proforma counts as none.
    if (!proforma.IsNullOrEmpty() && proforma.AsFloat() != 0) return;
    const Variant codigo = F_PesquisaGlobal5->Open(
        "/*PRG# 7313*/ SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.PRODUTO", 1, 2, 3,
        pgStyle::pgWordSearch, "");
    // Closing the search without a choice leaves the item untouched, and the dataset is not put
    // into edit.
    if (codigo.IsNullOrEmpty()) return;
    if (!EmEdicao()) Q_Produto->Edit();
    Q_Produto->FieldByName("CODIGO_PRODUTO").SetValue(codigo);
    Q_Produto->FieldByName("DESC_PRODUTO")
        .SetValue(BuscaValorCampo("KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", codigo));
}

// A pending order edit is saved before the item editor opens, so the new item has a stored order
// to refer to.
void TAbaProdutoOrdemVenda::b_AdicionaProdutoClick(ui::TObject*) {
    if (OrdemEditando()) GravaOrdemVenda();
    // Tested after the save, so the state the button has by then is what decides.
    if (!b_AdicionaProduto->Enabled()) return;
    F_OrdemVendaExportacaoDetalheProduto->NovoRegistro(*Q_Produto);
}

// Shared by the button, the double click and the menu, which is why it tests the button's state
// and the empty grid itself.
void TAbaProdutoOrdemVenda::SpeedButton8Click(ui::TObject*) {
    if (!SpeedButton8->Enabled() || Q_Produto->IsEmpty()) return;
    F_OrdemVendaExportacaoDetalheProduto->AlteraRegistro(*Q_Produto);
}

void TAbaProdutoOrdemVenda::btnCopiarClick(ui::TObject*) {
    F_OrdemVendaExportacaoCopia->ShowModal();
    // The copy dialog may have added items in the database, and only reopening brings them into
    // the grid. The order parameter set by Abre is kept.
    Q_Produto->Close();
    Q_Produto->Open();
}

void TAbaProdutoOrdemVenda::b_ExcluiProdutoClick(ui::TObject*) {
    if (!Q_Produto->Active() || Q_Produto->IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    // AfterDelete follows and sends the removal to the database, so there is no later save to
    // confirm.
    Q_Produto->Delete();
}

void TAbaProdutoOrdemVenda::SpeedButton6Click(ui::TObject*) {
    if (cxGrid5DBTableView1->CanFocus()) cxGrid5DBTableView1->SetFocus();
    // The insert handlers do the rest: they save an order still being edited, draw the key and set
    // the order id.
    Q_Anexos->Insert();
}

void TAbaProdutoOrdemVenda::SpeedButton7Click(ui::TObject*) {
    if (!Q_Anexos->Active() || Q_Anexos->IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    // As with the items, AfterDelete writes the removal at once.
    Q_Anexos->Delete();
}

void TAbaProdutoOrdemVenda::SpeedButton5Click(ui::TObject*) {
    if (!Q_Anexos->Active() || Q_Anexos->IsEmpty()) return;
    Q_LocalizaAnexo->Close();
    // The row is fetched again by key because the grid's query does not carry the bytes.
    Q_LocalizaAnexo->ParamByName("ID_ORDEM_VENDA_ANEXO").SetValue(Q_Anexos->FieldByName("ID_ORDEM_VENDA_ANEXO").AsVariant());
    Q_LocalizaAnexo->Open();
    // a row never stored has nothing to show
    if (Q_LocalizaAnexo->IsEmpty()) return;
    AbreArquivoArmazenado(BytesDe(Q_LocalizaAnexo->FieldByName("ARQUIVO").AsVariant()),
                          Q_LocalizaAnexo->FieldByName("NOME_ARQUIVO").AsString());
}

// Picks an image file and stores its name and content on the current attachment. Checks and
// reading come before any change to the row, and the two local guards settle the row's state on
// each way out, exceptions included.
void TAbaProdutoOrdemVenda::CarregaImagem(ui::TObject*) {
    db::TQuery& q = *Q_Anexos;
    // Puts the row back into edit when the method leaves it browsing, including after a cancelled
    // dialog. Being declared before desfaz it is destroyed after it, so the name is settled first.
    struct EmEdicao {
        db::TQuery& q;
        ~EmEdicao() {
            if (q.Active() && q.State() == db::dsBrowse && !q.IsEmpty()) q.Edit();
        }
    } emEdicao{q};
    // Clears the earlier choice so that the dialog does not start from it.
    OpenDialogAnexo->FileName.clear();
    if (!OpenDialogAnexo->Execute()) return;
    const std::string arquivo = OpenDialogAnexo->FileName;
    // The dialog filter does not stop a typed name, so the extension is tested again.
    if (!ExtensaoImagemValida(arquivo)) {
        ui::MessageDlg(" Tipo de Arquivo inválido! ", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    // read first: a file that cannot be read stores nothing
    const rtl::Blob bytes = ConteudoArquivo(arquivo);
    // A row just being inserted keeps that state; only a browsed one is switched to edit, which
    // the assignment below needs.
    if (q.State() != db::dsEdit && q.State() != db::dsInsert) q.Edit();
    const rtl::Variant nomeAntes = q.FieldByName("NOME_ARQUIVO").AsVariant();
    q.FieldByName("NOME_ARQUIVO").SetAsString(NomeSemPasta(arquivo));
    // Puts the old name back if the write throws before gravou is set. The state is tested because
    // a field can only be assigned while the row is in edit or insert.
    struct Desfaz {
        db::TQuery& q;
        rtl::Variant nome;
        bool gravou = false;
        // nothing was stored: the row keeps naming the file it has
        ~Desfaz() {
            if (!gravou && (q.State() == db::dsEdit || q.State() == db::dsInsert)) q.FieldByName("NOME_ARQUIVO").SetValue(nome);
        }
    } desfaz{q, nomeAntes};
    // the row and its bytes in one write
    forms::GravaEmTransacao(q, [&](int) {
        db::TQuery blob;
        blob.SetDatabaseName("Data_Base");
        blob.SQL().SetText("/*PROG# 7313*/ UPDATE KORVA_VEN.ORDEM_VENDA_ANEXO SET ARQUIVO = :ARQUIVO\n"
                           " WHERE ID_ORDEM_VENDA_ANEXO = :ID_ORDEM_VENDA_ANEXO");
        // The bytes go as a blob parameter in a statement of their own, since the update object of
        // Q_Anexos does not know the column.
        blob.ParamByName("ARQUIVO").SetAsBlob(bytes);
        blob.ParamByName("ID_ORDEM_VENDA_ANEXO").SetValue(q.FieldByName("ID_ORDEM_VENDA_ANEXO").AsVariant());
        blob.ExecSQL();
        // The UPDATE finds the row by its key, so the row has to be in the table by now. Zero rows
        // would leave a name without its file, and the exception makes the write fail instead.
        if (blob.RowsAffected() != 1) throw rtl::Exception("O anexo da ordem não foi encontrado para gravar o arquivo.");
    });
    // Reached only when the write did not throw, so the guard then leaves the new name in place.
    desfaz.gravou = true;
}
