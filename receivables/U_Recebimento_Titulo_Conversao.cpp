/*
 * Drives the window that swaps a receipt's source titles for new ones, together with the editor
 * for a single new title. The sources are the lines of the receipt screen's Q_Recebimento_Titulo,
 * reached through Tela(), so that screen must exist before this window is shown. New titles live
 * in Q_Titulo_Destino: its BeforeInsert works out the value to propose, AfterInsert fills the
 * defaults from the current source line, and BeforePost checks the account. OK passes keys and
 * values to ConfirmaConversao, while Cancela passes the keys to CancelaConversao. Both gather them
 * with Novos, which needs the query still open.
 */
#include "receivables/U_Recebimento_Titulo_Conversao.h"

#include <type_traits>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_RRelatorioNotaPromissoria.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Titulo_Receber_Novo.h"

TF_Recebimento_Titulo_Conversao* F_Recebimento_Titulo_Conversao = nullptr;
// Points at the editor owned by the window below; the window's constructor sets it and its
// destructor clears it.
TF_Recebimento_Titulo_Conversao_Detalhe* F_Recebimento_Titulo_Conversao_Detalhe = nullptr;

namespace {

// The last argument has two meanings: for a data-bound control it is the field to bind, for any
// other control it is the caption. Null leaves either one untouched.
template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* campo = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    // The test must be made at compile time, because T decides which of the two setters exists;
    // with a plain if, both calls would have to compile for every T.
    if constexpr (std::is_base_of_v<ui::TDataBinding, T>) {
        if (campo) c.SetDataField(campo);
    } else if (campo) {
        c.SetCaption(campo);
    }
    return c;
}

// Dereferences the global without a test, so nothing that calls this may run before the receipt
// screen is created.
TF_Recebimento_Titulo& Tela() { return *F_Recebimento_Titulo; }

// The one list behind both the INSERT and the UPDATE, so a column added here is written by both.
// Each name doubles as a parameter name and must therefore also be a field of Q_Titulo_Destino.
// The descriptions and CODIGO_ESPECIE come from joined tables and must stay out, since they are
// not columns selected from TITULO_RECEBER itself.
const char* kColunasDestino =
    "SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPENHO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, "
    "VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, "
    "CODIGO_REPRESENTANTE, CODIGO_EMPRESA, NUMERO_TITULO_BANCO, ABATIMENTO, DESPESAS, CODIGO_INDICE, CODIGO_BANCO, "
    "OBSERVACAO, CODIGO_EMPRESA_LOCAL, ID_ESPECIE_COBRANCA";

// Turns the column list into SQL text. With prefix ":" and separator ", " it starts
// ":SEQUENCIAL_TITULO_RECEBER, :CODIGO_EMPENHO" when atribui is false, and
// "SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPENHO = :CODIGO_EMPENHO" when
// it is true.
std::string Lista(const std::string& prefixo, const std::string& separador, bool atribui) {
    std::string r, c;
    // A name is emitted only when a comma is met, so the extra comma flushes the last one; without
    // it ID_ESPECIE_COBRANCA would be lost.
    const std::string colunas = std::string(kColunasDestino) + ",";
    for (char ch : colunas) {
        // The list has a blank after each comma, which would otherwise become the first character
        // of the next name.
        if (ch == ' ') continue;
        if (ch != ',') {
            c += ch;
            continue;
        }
        if (!r.empty()) r += separador;
        r += atribui ? c + " = " + prefixo + c : prefixo + c;
        c.clear();
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- editor

TF_Recebimento_Titulo_Conversao_Detalhe::TF_Recebimento_Titulo_Conversao_Detalhe() {
    // The controls get only their field names here; they show no data until Liga gives them a
    // source.
    SetCaption("Título Destino");
    DBEdit11 = &Controle<ui::TDBEdit>(*this, "DBEdit11", "CODIGO_EMPRESA_LOCAL");
    DBEdit30 = &Controle<ui::TDBEdit>(*this, "DBEdit30", "CODIGO_EMPRESA");
    // Edits the species code, a joined column. The title itself stores SEQUENCIAL_ESPECIE_TITULO,
    // which the window's BeforePost looks up from this code.
    DBEdit12 = &Controle<ui::TDBEdit>(*this, "DBEdit12", "CODIGO_ESPECIE");
    DBEdit1 = &Controle<ui::TDBEdit>(*this, "DBEdit1", "NUMERO_TITULO");
    DBEdit16 = &Controle<ui::TDBEdit>(*this, "DBEdit16", "CODIGO_REPRESENTANTE");
    DBEdit2 = &Controle<ui::TDBEdit>(*this, "DBEdit2", "CODIGO_CLIENTE");
    // The client is copied from the source line when the title is inserted, and the user may not
    // change it here.
    DBEdit2->SetReadOnly(true);
    DBEdit3 = &Controle<ui::TDBEdit>(*this, "DBEdit3", "CODIGO_EMPENHO");
    b_empenho = &Controle<ui::TSpeedButton>(*this, "b_empenho");
    b_empenho->OnClick = [this](ui::TObject*) { b_empenhoClick(); };
    DBEdit8 = &Controle<ui::TDBEdit>(*this, "DBEdit8", "ID_ESPECIE_COBRANCA");
    DBEdit27 = &Controle<ui::TDBEdit>(*this, "DBEdit27", "CODIGO_BANCO");
    DBDateEdit1 = &Controle<ui::TDBDateEdit>(*this, "DBDateEdit1", "DATA_EMISSAO");
    DBDateEdit2 = &Controle<ui::TDBDateEdit>(*this, "DBDateEdit2", "DATA_VENCIMENTO_ORIGINAL");
    DBDateEdit2->OnExit = [this](ui::TObject*) { DBDateEdit2Exit(); };
    DBDateEdit3 = &Controle<ui::TDBDateEdit>(*this, "DBDateEdit3", "DATA_VENCIMENTO");
    DBEdit13 = &Controle<ui::TDBEdit>(*this, "DBEdit13", "CODIGO_INDICE");
    DBEdit4 = &Controle<ui::TDBEdit>(*this, "DBEdit4", "VALOR");
    DBEdit5 = &Controle<ui::TDBEdit>(*this, "DBEdit5", "MULTA");
    DBEdit6 = &Controle<ui::TDBEdit>(*this, "DBEdit6", "MORA_DIARIA");
    DBEdit7 = &Controle<ui::TDBEdit>(*this, "DBEdit7", "DESCONTO");
    DBDateEdit4 = &Controle<ui::TDBDateEdit>(*this, "DBDateEdit4", "DATA_DESCONTO");
    DBEdit10 = &Controle<ui::TDBEdit>(*this, "DBEdit10", "NUMERO_TITULO_BANCO");
    DBEdit9 = &Controle<ui::TDBEdit>(*this, "DBEdit9", "DESPESAS");
    DBMemo1 = &Controle<ui::TDBMemo>(*this, "DBMemo1", "OBSERVACAO");
    Label4 = &Controle<ui::TLabel>(*this, "Label4");
    Label30 = &Controle<ui::TLabel>(*this, "Label30");
    Label42 = &Controle<ui::TLabel>(*this, "Label42");
    Label36 = &Controle<ui::TLabel>(*this, "Label36");
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{
             DBEdit11, DBEdit30, DBEdit12, DBEdit1, DBEdit16, DBEdit2, DBEdit3, DBEdit8, DBEdit27, DBDateEdit1, DBDateEdit2,
             DBDateEdit3, DBEdit13, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBDateEdit4, DBEdit10, DBEdit9, DBMemo1})
        c->SetTabStop(true);
    FirstTabField = DBEdit11;
    // Refreshes the species description on every exit, even when the code is unchanged. The
    // description is a joined column outside kColunasDestino, so it is for display and is not
    // saved.
    DBEdit12->OnExit = [this](ui::TObject*) {
        if (!MainTable || MainTable->IsEmpty()) return;
        forms::PoeEmEdicao(*MainTable);
        MainTable->FieldByName("DESCRICAO_ESPECIE_TITULO")
            .SetValue(BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", "",
                                      MainTable->FieldByName("CODIGO_ESPECIE").Value()));
    };
    // The bank name goes to Label36 only, not to the record. Blank text skips the lookup and
    // clears the label, while text that is not a number is looked up as bank 0.
    DBEdit27->OnExit = [this](ui::TObject*) {
        const rtl::Variant nome = rtl::Trim(DBEdit27->Text()).empty()
                                      ? rtl::Variant::Null()
                                      : BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "",
                                                        rtl::Variant(rtl::StrToFloatDef(DBEdit27->Text(), 0)));
        Label36->SetCaption(nome.IsNull() ? "" : nome.AsString());
    };
}

// The destructor body runs before the base class is destroyed, so the controls are still there to
// be unlinked.
TF_Recebimento_Titulo_Conversao_Detalhe::~TF_Recebimento_Titulo_Conversao_Detalhe() { Liga(nullptr); }

// Attaches the data controls to Fonte, or detaches them when it is null. The lists are written out
// by hand: a data control added to the constructor must be added here too, or it stays blank.
void TF_Recebimento_Titulo_Conversao_Detalhe::Liga(db::TDataSource* Fonte) {
    for (ui::TDBEdit* e : {DBEdit11, DBEdit30, DBEdit12, DBEdit1, DBEdit16, DBEdit2, DBEdit3, DBEdit8, DBEdit27, DBEdit13,
                           DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit10, DBEdit9})
        e->SetDataSource(Fonte);
    for (ui::TDBDateEdit* e : {DBDateEdit1, DBDateEdit2, DBDateEdit3, DBDateEdit4}) e->SetDataSource(Fonte);
    DBMemo1->SetDataSource(Fonte);
}

void TF_Recebimento_Titulo_Conversao_Detalhe::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    // Read again at each showing; a missing setting counts as 0. Any nonzero value changes the
    // wording to "Conta Contábil", but only exactly 1 turns on the account filter in
    // b_empenhoClick and the account check in BeforePost.
    const rtl::Variant unificado = ValorConfiguracao("PLANO_CONTAS_UNIFICADO");
    plano_contas_unificado = unificado.IsNull() ? 0 : unificado.AsInteger();
    Label4->SetCaption(plano_contas_unificado != 0 ? "Conta Contábil" : "Empenho");
    if (MainTable && !MainTable->IsEmpty()) {
        const rtl::Variant nome = BuscaValorCampo("KORVA_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", "",
                                                  MainTable->FieldByName("CODIGO_CLIENTE").Value());
        Label30->SetCaption(nome.IsNull() ? "" : nome.AsString());
    }
}

void TF_Recebimento_Titulo_Conversao_Detalhe::DBDateEdit2Exit() {
    // Only a title being inserted gets its due date from the original one; on a saved title the
    // two dates may differ and must be left alone.
    if (!MainTable || MainTable->State() != db::dsInsert) return;
    MainTable->FieldByName("DATA_VENCIMENTO").SetValue(MainTable->FieldByName("DATA_VENCIMENTO_ORIGINAL").Value());
    // The due date has just been filled in, so it is locked and the focus moves past it to
    // DBEdit13.
    DBDateEdit3->SetEnabled(false);
    if (DBEdit13->CanFocus()) DBEdit13->SetFocus();
}

void TF_Recebimento_Titulo_Conversao_Detalhe::b_empenhoClick() {
    if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    // The column order matters: the code is second, which both ResultField = 2 and ORDER BY 2
    // depend on. Only groups of type 'R' or 'I' are offered, but a code typed by hand skips this
    // search, so BeforePost tests the account again.
    std::string sql =
        "SELECT /*PRG# 8004*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM KORVA_GER.EMPENHO E, "
        "KORVA_GER.GRUPO_EMPENHO G WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('R', 'I') "
        "AND E.DESCRICAO LIKE :wordsearch";
    // Narrows the search to accounts without children that belong to the title's company, or to a
    // company that has it registered in FILIAL as its branch.
    if (plano_contas_unificado == 1)
        sql += " AND E.CODIGO_EMPENHO IN (SELECT C.CONTA FROM KORVA_FIS.CONTA_CONTABIL C WHERE (C.CODIGO_EMPRESA = :empresa "
               "OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = "
               ":empresa)) AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0)";
    p.Query->SQL().SetText(sql + " ORDER BY 2");
    // The parameter exists only when the clause above was appended, and only once the text has
    // been set, hence the repeated test and this position.
    if (plano_contas_unificado == 1) p.Query->ParamByName("empresa").SetValue(MainTable->FieldByName("CODIGO_EMPRESA").Value());
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    // A null result means nothing was chosen; returning before PoeEmEdicao leaves the record as it
    // was.
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("CODIGO_EMPENHO").SetValue(v);
    MainTable->FieldByName("DESCRICAO_EMPENHO")
        .SetValue(BuscaValorCampo("KORVA_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", "", v));
}

// ---------------------------------------------------------------- window

TF_Recebimento_Titulo_Conversao::TF_Recebimento_Titulo_Conversao() {
    SetCaption("Detalhes Recebimento");
    lbCliente = &Controle<ui::TLabel>(*this, "lbCliente");
    // Gets its data source in FormShow, not here, because that source belongs to the receipt
    // screen.
    DBGrid1 = &Controle<ui::TDBGrid>(*this, "DBGrid1");
    DBGrid1->SetReadOnly(true);
    DBGrid1->AddColumn("CODIGO_EMPRESA", "Empresa");
    DBGrid1->AddColumn("SEQUENCIAL_TITULO_RECEBER", "Chave");
    DBGrid1->AddColumn("CODIGO_ESPECIE", "Espécie");
    DBGrid1->AddColumn("NUMERO_TITULO", "Número Titulo");
    DBGrid1->AddColumn("DATA_VENCIMENTO", "Vencimento");
    DBGrid1->AddColumn("VALOR_BRUTO", "Valor");
    b_exclui_origem = &Controle<ui::TSpeedButton>(*this, "b_exclui_origem", "E&xclui");
    b_exclui_origem->OnClick = [this](ui::TObject*) { b_exclui_origemClick(); };
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    forms::AddButtonItem(*this, *PopupMenu1, "Exclui1", "E&xclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl),
                         *b_exclui_origem);
    DBGrid1->SetPopupMenu(PopupMenu1);
    DBText1 = &Controle<ui::TLabel>(*this, "DBText1");
    Q_Titulo_Destino = std::make_unique<db::TQuery>("Q_Titulo_Destino");
    Q_Titulo_Destino->SetDatabaseName("Data_Base");
    // The key -1 matches no title numbered by the sequence, so the query opens empty and its rows
    // come from inserts made here. The select still matters: T.* supplies the fields the update
    // statements bind, and the joins supply the descriptions shown on screen.
    Q_Titulo_Destino->SQL().SetText(
        "SELECT /*PRG# 8003*/ T.*, E.CODIGO_ESPECIE, E.DESCRICAO DESCRICAO_ESPECIE_TITULO,\n"
        "       SUBSTR(R.RAZAO_SOCIAL, 1, 40) RAZAO_SOCIAL_REPRESENTANTE,\n"
        "       EM.DESCRICAO DESCRICAO_EMPENHO, L.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM, I.DESCRICAO DESCRICAO_INDICE,\n"
        "       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE\n"
        "  LEFT JOIN KORVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = T.CODIGO_EMPENHO\n"
        "  LEFT JOIN KORVA_FIS.EMPRESA L ON L.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = -1");
    // With cached updates a posted row stays in memory until it is applied, and then goes through
    // the statements of Upd_Titulo_Destino.
    Q_Titulo_Destino->SetCachedUpdates(true);
    Upd_Titulo_Destino = std::make_unique<db::TUpdateSQL>("Upd_Titulo_Destino");
    // Columns and values come from the same list, so their positions cannot drift apart.
    Upd_Titulo_Destino->InsertSQL().SetText(std::string("INSERT /*PRG# 8003*/ INTO KORVA_FIN.TITULO_RECEBER (") +
                                            kColunasDestino + ") VALUES (" + Lista(":", ", ", false) + ")");
    // The OLD_ parameter carries the key as it was before the edit, so the row is found even
    // though the key is among the columns being set.
    Upd_Titulo_Destino->ModifySQL().SetText("UPDATE /*PRG# 8003*/ KORVA_FIN.TITULO_RECEBER SET " + Lista(":", ", ", true) +
                                            " WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER");
    Upd_Titulo_Destino->DeleteSQL().SetText(
        "DELETE /*PRG# 8003*/ FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER");
    Q_Titulo_Destino->SetUpdateObject(Upd_Titulo_Destino.get());
    Q_Titulo_Destino->BeforeInsert = [this](db::TDataSet& d) { Q_Titulo_DestinoBeforeInsert(d); };
    Q_Titulo_Destino->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_DestinoAfterInsert(d); };
    Q_Titulo_Destino->BeforePost = [this](db::TDataSet& d) { Q_Titulo_DestinoBeforePost(d); };
    // Formats are set at each opening, when the fields are there to receive them. Daily interest
    // gets four decimals because small amounts vanish with two: 0.0333 would read 0.03.
    Q_Titulo_Destino->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
        if (db::TField* f = d.FindField("MORA_DIARIA")) f->SetDisplayFormat(",0.0000");
    };
    DS_Titulo_Destino = std::make_unique<db::TDataSource>(Q_Titulo_Destino.get());
    DBGrid2 = &Controle<ui::TDBGrid>(*this, "DBGrid2");
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(DS_Titulo_Destino.get());
    DBGrid2->AddColumn("CODIGO_EMPRESA", "Empresa");
    DBGrid2->AddColumn("SEQUENCIAL_TITULO_RECEBER", "Chave");
    DBGrid2->AddColumn("CODIGO_ESPECIE", "Espécie");
    DBGrid2->AddColumn("NUMERO_TITULO", "Número Título");
    DBGrid2->AddColumn("DATA_VENCIMENTO", "Vencimento");
    DBGrid2->AddColumn("VALOR", "Valor");
    DBGrid2->OnDblClick = [this](ui::TObject*) { b_modificaClick(); };
    b_adiciona = &Controle<ui::TSpeedButton>(*this, "b_adiciona", "&Adiciona");
    b_adiciona->OnClick = [this](ui::TObject*) { b_adicionaClick(); };
    b_modifica = &Controle<ui::TSpeedButton>(*this, "b_modifica", "&Modifica");
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    b_exclui = &Controle<ui::TSpeedButton>(*this, "b_exclui", "&Exclui");
    b_exclui->OnClick = [this](ui::TObject*) { b_excluiClick(); };
    B_Imprime = &Controle<ui::TSpeedButton>(*this, "B_Imprime", "Im&prime");
    B_Imprime->SetHint("Imprime os titulos");
    B_Imprime->OnClick = [this](ui::TObject*) { B_ImprimeClick(); };
    PopupMenu2 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    forms::AddButtonItem(*this, *PopupMenu2, "Adiciona2", "&Adiciona", ui::ShortCut(ui::VK_INSERT, 0), *b_adiciona);
    forms::AddButtonItem(*this, *PopupMenu2, "Modifica2", "&Modifica", ui::ShortCut(ui::VK_RETURN, 0), *b_modifica);
    forms::AddButtonItem(*this, *PopupMenu2, "Exclui2", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl), *b_exclui);
    DBGrid2->SetPopupMenu(PopupMenu2);
    lbTotalTitulo = &Controle<ui::TLabel>(*this, "lbTotalTitulo", "0.00");
    OnShow = [this](ui::TObject*) { FormShow(); };
    // The editor is created by this window and bound to the same source as DBGrid2, so edits and
    // grid always concern the same current row.
    F_Detalhe = &ui::Create<TF_Recebimento_Titulo_Conversao_Detalhe>(*this, "F_Recebimento_Titulo_Conversao_Detalhe");
    F_Detalhe->Liga(DS_Titulo_Destino.get());
    F_Recebimento_Titulo_Conversao_Detalhe = F_Detalhe;
}

// The query and data source members are destroyed right after this body, while the grids and the
// editor are components that outlast them. Unlinking here keeps those from pointing at a source
// already gone.
TF_Recebimento_Titulo_Conversao::~TF_Recebimento_Titulo_Conversao() {
    DBGrid1->SetDataSource(nullptr);
    DBGrid2->SetDataSource(nullptr);
    F_Detalhe->Liga(nullptr);
    // Cleared only if it still refers to this window's editor, so that another window's editor is
    // not lost.
    if (F_Recebimento_Titulo_Conversao_Detalhe == F_Detalhe) F_Recebimento_Titulo_Conversao_Detalhe = nullptr;
}

void TF_Recebimento_Titulo_Conversao::FormShow() {
    DBGrid1->SetDataSource(Tela().DS_Recebimento_Titulo.get());
    db::TQuery& l = *Tela().Q_Recebimento_Titulo;
    if (!l.IsEmpty()) {
        // The client shown is that of the receipt's current line; with no lines the label keeps
        // its text.
        const rtl::Variant nome =
            BuscaValorCampo("KORVA_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", "", l.FieldByName("CODIGO_CLIENTE").Value());
        lbCliente->SetCaption(l.FieldByName("CODIGO_CLIENTE").AsString() + " - " + (nome.IsNull() ? "" : nome.AsString()));
    }
    // Passing no new titles makes the result the gross total of the sources alone.
    DBText1->SetCaption(rtl::FormatFloat(",0.00", ValorNovoTitulo(LeLinhas(), {})));
}

// Walks the new titles and returns one field of each, in query order; a closed query gives an
// empty list. Keys fit in a double too, since whole numbers are exact up to 2^53.
std::vector<double> TF_Recebimento_Titulo_Conversao::Novos(const char* Campo) const {
    std::vector<double> r;
    db::TQuery& d = *Q_Titulo_Destino;
    if (!d.Active()) return r;
    // The walk moves the cursor, so the row is remembered and restored, and the controls are
    // frozen meanwhile so the grid does not scroll. An empty query has no row to remember.
    const db::TBookmark b = d.IsEmpty() ? 0 : d.GetBookmark();
    d.DisableControls();
    for (d.First(); !d.Eof(); d.Next()) r.push_back(d.FieldByName(Campo).AsFloat());
    if (!d.IsEmpty()) d.GotoBookmark(b);
    d.EnableControls();
    return r;
}

// Adds in whole cents to keep binary rounding out of the sum: 0.10 and 0.20 become 10 + 20 = 30
// cents, shown as 0.30.
void TF_Recebimento_Titulo_Conversao::Total_Titulo() {
    int64_t total = 0;
    for (double v : Novos("VALOR")) total += rtl::AmountToCents(v);
    lbTotalTitulo->SetCaption(rtl::FormatFloat(",0.00", static_cast<double>(total) / 100.0));
}

void TF_Recebimento_Titulo_Conversao::b_exclui_origemClick() {
    db::TQuery& l = *Tela().Q_Recebimento_Titulo;
    if (l.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    forms::ExcluiEmTransacao(l, nullptr);
    // Removing a source lowers this total but leaves the new titles' values alone, so they may
    // need changing before OK accepts them.
    DBText1->SetCaption(rtl::FormatFloat(",0.00", ValorNovoTitulo(LeLinhas(), {})));
}

void TF_Recebimento_Titulo_Conversao::b_adicionaClick() {
    // Inserting runs the three Q_Titulo_Destino handlers in turn. The total is recomputed
    // afterwards however the editor was left, since it is read back from the query.
    F_Detalhe->NovoRegistro(*Q_Titulo_Destino);
    Total_Titulo();
}

void TF_Recebimento_Titulo_Conversao::b_modificaClick() {
    if (Q_Titulo_Destino->IsEmpty()) return;
    F_Detalhe->AlteraRegistro(*Q_Titulo_Destino);
    Total_Titulo();
}

void TF_Recebimento_Titulo_Conversao::b_excluiClick() {
    if (Q_Titulo_Destino->IsEmpty()) return;
    F_Detalhe->ExcluiRegistro(*Q_Titulo_Destino);
    Total_Titulo();
}

void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoBeforeInsert(db::TDataSet&) {
    // Must happen before the insert: Novos moves the cursor through the rows, which would leave
    // the new row if it were already current.
    valor_novo_titulo = ValorNovoTitulo(LeLinhas(), Novos("VALOR"));
}

// Fills a new title from the current source line, so when several sources are listed the selected
// one supplies the company, client, account and representative.
void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoAfterInsert(db::TDataSet& d) {
    db::TQuery& l = *Tela().Q_Recebimento_Titulo;
    // The key is drawn when the row is created, not when it is saved, so an abandoned insert
    // leaves a gap in the numbering.
    const double chave = ProximoSequencial("KORVA_FIN.SQ_TITULO_RECEBER");
    d.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(chave);
    // The key also serves as the proposed title number, written without decimals: 1234 becomes
    // "1234".
    d.FieldByName("NUMERO_TITULO").SetAsString(rtl::FormatFloat("0", chave));
    d.FieldByName("CODIGO_EMPRESA").SetValue(l.FieldByName("CODIGO_EMPRESA").Value());
    d.FieldByName("CODIGO_EMPRESA_LOCAL").SetValue(l.FieldByName("CODIGO_EMPRESA").Value());
    d.FieldByName("ORIGEM").SetAsString("D");
    for (const char* c : {"CODIGO_INDICE", "CODIGO_CLIENTE", "CODIGO_EMPENHO", "CODIGO_REPRESENTANTE", "ID_ESPECIE_COBRANCA"})
        d.FieldByName(c).SetValue(l.FieldByName(c).Value());
    d.FieldByName("DATA_EMISSAO").SetValue(l.FieldByName("DATA").Value());
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESCONTO", "ABATIMENTO", "DESPESAS"}) d.FieldByName(c).SetAsFloat(0);
    d.FieldByName("NUMERO_TITULO_BANCO").SetAsString(".");
    // NPR is proposed only if the species table has a description for it; otherwise the user must
    // enter a species.
    const rtl::Variant npr = BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", "", rtl::Variant("NPR"));
    if (!npr.IsNull()) {
        d.FieldByName("CODIGO_ESPECIE").SetAsString("NPR");
        d.FieldByName("DESCRICAO_ESPECIE_TITULO").SetValue(npr);
    }
    // Proposes the value worked out in BeforeInsert, never a negative one: 600.00 is used as it
    // is, and -50.00 becomes 0.
    d.FieldByName("VALOR").SetAsFloat(valor_novo_titulo > 0 ? valor_novo_titulo : 0);
}

void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoBeforePost(db::TDataSet& d) {
    // The user edits the species code but the table stores its key, so the key is looked up at
    // every post, whether or not the code changed.
    d.FieldByName("SEQUENCIAL_ESPECIE_TITULO")
        .SetValue(BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", "",
                                  d.FieldByName("CODIGO_ESPECIE").Value()));
    const int unificado = F_Detalhe->plano_contas_unificado;
    const rtl::Variant empenho = d.FieldByName("CODIGO_EMPENHO").Value();
    std::string erro;
    // The group type is tested first. The account's visibility to the company is tested only when
    // that passes, the setting is exactly 1 and an account was given, so at most one message
    // appears.
    if (!EmpenhoDeReceita(empenho))
        erro = unificado != 0 ? "A conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !"
                              : "O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !";
    else if (unificado == 1 && !empenho.IsNull() && !ContaContabilVisivel(empenho, d.FieldByName("CODIGO_EMPRESA").Value()))
        erro = kContaContabilInvalida;
    if (!erro.empty()) {
        ui::MessageDlg(erro, ui::TMsgDlgType::mtError, ui::mbOK);
        // Leaves by exception, so the post does not go through and the user can correct the
        // account.
        rtl::Abort();
    }
}

void TF_Recebimento_Titulo_Conversao::B_OKClick(ui::TObject* Sender) {
    db::TQuery& l = *Tela().Q_Recebimento_Titulo;
    const double cliente = l.IsEmpty() ? 0 : l.FieldByName("CODIGO_CLIENTE").AsFloat();
    try {
        // The two lists match by position because both calls walk the same query in the same
        // order.
        ConfirmaConversao(Novos("SEQUENCIAL_TITULO_RECEBER"), Novos("VALOR"), cliente);
    } catch (const ERecebimento& e) {
        // nothing to convert is an error; totals that differ a warning
        ui::MessageDlg(db::MensagemParaUsuario(e.what()), Q_Titulo_Destino->IsEmpty() && l.IsEmpty() ? ui::TMsgDlgType::mtError
                                                                          : ui::TMsgDlgType::mtWarning,
                       ui::mbOK);
        return;
    }
    // Reached only once the conversion is recorded; the receipt screen's b_executa runs before the
    // base class finishes the OK.
    Tela().b_executa->Click();
    TFilter::B_OKClick(Sender);
}

void TF_Recebimento_Titulo_Conversao::B_CancelaClick(ui::TObject* Sender) {
    Tela().Q_Recebimento_Titulo->CancelUpdates();
    try {
        // The keys must be read before the query is closed, because Novos returns nothing from a
        // closed query and the saved titles would then stay behind.
        CancelaConversao(Novos("SEQUENCIAL_TITULO_RECEBER"));
    } catch (...) {
        // If the deletion fails, pending changes are dropped and the error goes on, so the steps
        // below do not run and the cancel is not completed.
        Q_Titulo_Destino->CancelUpdates();
        throw;
    }
    Q_Titulo_Destino->Close();
    TFilter::B_CancelaClick(Sender);
}

// Prints the note of the selected new title only. The key travels through list 0, which is emptied
// first so that keys from an earlier print do not come along, and the report query is opened only
// after the list is filled.
void TF_Recebimento_Titulo_Conversao::B_ImprimeClick() {
    if (Q_Titulo_Destino->IsEmpty()) return;
    LimpaClausulaIn(0);
    InsereClausulaIn(0, Q_Titulo_Destino->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    TF_RRelatorioNotaPromissoria nota;
    nota.Q_Relatorio.Close();
    nota.Q_Relatorio.Open();
    nota.Preview();
}
