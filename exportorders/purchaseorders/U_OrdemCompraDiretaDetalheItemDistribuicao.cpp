/*
 * Edits one row of an item's financial distribution directly in the item editor's Q_Distrib, while
 * the amounts left to distribute come from its Q_TotalDistrib. FormShow reads the order's company
 * and whether the chart of accounts is unified; the account lookup and the rules behind it depend
 * on both, so it has to run first. The exit and search handlers fill the descriptions and adjust
 * the cost object as the user works. Q_DistribBeforePost then tests the finished row again and
 * stops it with an abort, and the purchase approval rules come last because they read the cost
 * object the earlier steps may have filled or cleared.
 */
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalheItemDistribuicao.h"

#include <cmath>

#include "common/forms/EditorHelpers.h"
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalhe.h"
#include "exportorders/purchaseorders/U_OrdemCompraDiretaDetalheItem.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keys.h"
#include "salesplug/C_PesquisaGlobalXE.h"
#include "salesplug/U_Global_Library.h"
#include "salesplug/U_RotinasGlobaisXE.h"

TF_OrdemCompraDiretaDetalheItemDistribuicao* F_OrdemCompraDiretaDetalheItemDistribuicao = nullptr;

namespace {

using rtl::Variant;

// Null reads as 0, so the tests below treat a missing value and a stored zero alike.
double Numero(db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// The exit handlers use this before clearing a description: leaving an empty field must not by
// itself put a browsed row into edit.
bool EmEdicao(db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

// Does not return: Abort leaves the caller by an exception, so nothing after the call runs and a
// rule that fails here stops the post.
[[noreturn]] void Advertencia(const std::string& texto) {
    ui::MessageBox(texto, ".:: Advertência ::.", ui::MB_ICONERROR);
    rtl::Abort();
}

// Same contract as Advertencia, with the dialog type chosen by the caller. Anything that must
// happen on refusal, such as moving the focus, has to be done before this call.
[[noreturn]] void Aviso(const std::string& texto, ui::TMsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// Cents, half to even, as the amounts left and asked are compared.
int64_t CentavosPar(double valor) { return static_cast<int64_t>(std::nearbyint(valor * 100)); }

// The account of a commitment for a company or for one it is a branch of.
const char* const SqlContaContabil =
    "SELECT /*PRG #7575*/ E.CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO, CC.CODIGO_CONTA_CONTABIL, CC.CONTA,\n"
    "       (SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O\n"
    "         WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,\n"
    "       (SELECT MAX(O.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O\n"
    "         WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL HAVING COUNT(*) = 1) CODIGO_OBJETO_CUSTO,\n"
    "       (SELECT OC.DESCRICAO FROM KORVA_GER.OBJETO_CUSTO OC WHERE OC.CODIGO_OBJETO_CUSTO =\n"
    "          (SELECT MAX(O.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O\n"
    "            WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL HAVING COUNT(*) = 1)) DESCRICAO\n"
    "  FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL CC\n"
    " WHERE CC.CONTA = E.CODIGO_EMPENHO AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO\n"
    "   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN\n"
    "        (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))";

}  // namespace

// The form keeps a reference to Item and binds its controls to Item's data sources, so Item has to
// outlive it. The item's queries and data sources must already exist here, since they are
// dereferenced or handed to the controls during construction.
TF_OrdemCompraDiretaDetalheItemDistribuicao::TF_OrdemCompraDiretaDetalheItemDistribuicao(TF_OrdemCompraDiretaDetalheItem& Item)
    : item_(Item) {
    SetCaption("Distribuição Financeira");
    MainTable = Item.Q_Distrib.get();
    F_OrdemCompraDiretaDetalheItemDistribuicao = this;
    Q_ContaContabil = std::make_unique<db::TFDQuery>("Q_ContaContabil");
    // Without the global library the query is left with no connection instead of failing during
    // construction.
    Q_ContaContabil->SetConnection(Global_Library ? Global_Library->DBXConnection.get() : nullptr);
    Q_ContaContabil->SQL().SetText(SqlContaContabil);

    db::TDataSource* linha = Item.DS_Distrib.get();
    // Takes the data source as an argument because the labels show two datasets, the totals and
    // the row; the edits built next are all bound to the row.
    auto texto = [&](const char* nome, db::TDataSource* fonte, const char* campo, ui::TWinControl* pai) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, pai);
        t.SetDataSource(fonte);
        t.SetDataField(campo);
        return &t;
    };
    auto edit = [&](const char* nome, const char* campo, ui::TWinControl* pai) {
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetTabStop(true);
        e.SetDataSource(linha);
        e.SetDataField(campo);
        return &e;
    };
    auto& totais = ui::CreateControl<ui::TPanel>(*this, "pnlTotais", this);
    // These two labels show the totals query while edtValor writes to the row, so they change when
    // the totals are reopened and not as a value is typed.
    lblDistribuido = texto("lblDistribuido", Item.DS_TotalDistrib.get(), "VALOR_DISTRIBUIDO", &totais);
    lblADistribuir = texto("lblADistribuir", Item.DS_TotalDistrib.get(), "VALOR_A_DISTRIBUIR", &totais);
    edtValor = edit("edtValor", "VALOR", &totais);
    auto& destino = ui::CreateControl<ui::TGroupBox>(*this, "gbDestino", this);
    destino.SetCaption("Destino");
    lblEmpenho = &ui::CreateControl<ui::TLabel>(*this, "lblEmpenho", &destino);
    lblEmpenho->SetCaption("Empenho");
    edtEmpenho = edit("edtEmpenho", "CODIGO_EMPENHO", &destino);
    btnEmpenho = &ui::CreateControl<ui::TSpeedButton>(*this, "btnEmpenho", &destino);
    lblDescricaoEmpenho = texto("lblDescricaoEmpenho", linha, "DESCRICAO_EMPENHO", &destino);
    edtObjetoCusto = edit("edtObjetoCusto", "CODIGO_OBJETO_CUSTO", &destino);
    btnObjetoCusto = &ui::CreateControl<ui::TSpeedButton>(*this, "btnObjetoCusto", &destino);
    lblDescricaoObjetoCusto = texto("lblDescricaoObjetoCusto", linha, "DESCRICAO_OBJ", &destino);
    edtEmpenho->OnExit = [this](ui::TObject* s) { edtEmpenhoExit(s); };
    btnEmpenho->OnClick = [this](ui::TObject* s) { btnEmpenhoClick(s); };
    edtObjetoCusto->OnExit = [this](ui::TObject* s) { edtObjetoCustoExit(s); };
    btnObjetoCusto->OnClick = [this](ui::TObject* s) { btnObjetoCustoClick(s); };
    edtEmpenho->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) btnEmpenho->Click();
    };
    edtObjetoCusto->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        // verifica_conta_contabil disables the button when the account settles or excludes the
        // cost object, and the F3 shortcut has to obey that too.
        if (key == ui::VK_F3 && btnObjetoCusto->Enabled()) btnObjetoCusto->Click();
    };
    FirstTabField = edtValor;
}

TF_OrdemCompraDiretaDetalheItemDistribuicao::~TF_OrdemCompraDiretaDetalheItemDistribuicao() {
    // Cleared only while it still points here, so destroying an older editor does not wipe the
    // pointer to a newer one.
    if (F_OrdemCompraDiretaDetalheItemDistribuicao == this) F_OrdemCompraDiretaDetalheItemDistribuicao = nullptr;
}

void TF_OrdemCompraDiretaDetalheItemDistribuicao::AfterConstruction() {
    TCF_DetailGridXE::AfterConstruction();
    // Replaces the button's handler but still runs the inherited step first; the totals are
    // reopened after it so that the next row starts from current amounts.
    B_Novo->OnClick = [this](ui::TObject* s) {
        B_NovoClick(s);
        item_.AbreTotalDistribuicao();
    };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

db::TFDQuery& TF_OrdemCompraDiretaDetalheItemDistribuicao::Linha() { return *item_.Q_Distrib; }

// Prepares the state the other methods rely on. The company and the unified flag are set before
// the account check, because the lookup filters by Empresa.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::FormShow(ui::TObject* Sender) {
    FirstTabField = edtValor;
    TCF_DetailGridXE::FormShow(Sender);
    Empresa = Numero(item_.OrdemEditor().Lista().MainTable->FieldByName("CODIGO_EMPRESA"));
    const Variant unificado = U_RotinasGlobaisXE::ValorConfiguracao("PLANO_CONTAS_UNIFICADO");
    // Only a setting equal to 1 turns the unified plan on; null, empty or another number gives 0.
    plano_contas_unificado = !unificado.IsNullOrEmpty() && unificado.AsFloat() == 1 ? 1 : 0;
    // A row opened for change gets its cost object locked or freed according to its stored
    // account. This can already alter the row: an account with a single object puts that object
    // in, and one without a cost centre empties it.
    if (Linha().State() == db::dsEdit && plano_contas_unificado == 1)
        verifica_conta_contabil(Linha().FieldByName("CODIGO_EMPENHO").AsVariant());
    lblEmpenho->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
}

// Looks up the account of a commitment and lets it decide the cost object. With a cost centre flag
// of 1 and one linked object, that object is filled in and locked; with a flag of 1 and three
// objects, the user chooses; with a flag of 0, or no account found, the object is emptied and
// locked. It writes to the row as well as to the controls, so each caller must expect
// CODIGO_OBJETO_CUSTO to change. Q_ContaContabil stays open for callers to read afterwards.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::verifica_conta_contabil(const Variant& codigo_empenho) {
    Q_ContaContabil->Close();
    // A missing commitment is looked up as 0; if no account answers to it, both counts below are 0
    // and the last branch applies.
    Q_ContaContabil->ParamByName("CODIGO_EMPENHO").SetValue(codigo_empenho.IsNullOrEmpty() ? Variant(0) : codigo_empenho);
    Q_ContaContabil->ParamByName("CODIGO_EMPRESA").SetValue(Variant(Empresa));
    Q_ContaContabil->Open();
    db::TFDQuery& linha = Linha();
    // The branches below assign fields, which a browsed row does not accept; a row already in edit
    // or insert keeps its state.
    if (linha.State() == db::dsBrowse) linha.Edit();
    const double centro = Q_ContaContabil->IsEmpty() ? 0 : Numero(Q_ContaContabil->FieldByName("POSSUI_CENTRO_CUSTO"));
    const double objetos = Q_ContaContabil->IsEmpty() ? 0 : Numero(Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO"));
    auto trava = [&](bool travado) {
        edtObjetoCusto->SetReadOnly(travado);
        edtObjetoCusto->SetColor(travado ? ui::clBtnFace : ui::clWindow);
        btnObjetoCusto->SetEnabled(!travado);
    };
    // The query returns an object code and description only when exactly one object is linked
    // (HAVING COUNT(*) = 1), so this is the one case where they can be copied.
    if (centro == 1 && objetos == 1) {
        linha.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(Q_ContaContabil->FieldByName("CODIGO_OBJETO_CUSTO").AsVariant());
        linha.FieldByName("DESCRICAO_OBJ").SetValue(Q_ContaContabil->FieldByName("DESCRICAO").AsVariant());
        trava(true);
    } else if (centro != 0) {
        // The account has a cost centre but none or several linked objects: the row's present
        // object is kept and the user may change it.
        trava(false);
    } else {
        // Both fields go together, so no description is left beside an empty code.
        linha.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        linha.FieldByName("DESCRICAO_OBJ").Clear();
        trava(true);
    }
}

// Returns a condition to place in the WHERE of a query over the commitments, with e as the alias
// used there. The text still holds :CODIGO_MATERIAL: the caller either binds it or replaces it by
// a number. Being active is required in all three cases, and a null permission counts as 0. For
// example, a group with commitment 10 and permission 0 accepts just 10, but with permission 1 it
// accepts any active commitment, its own setting notwithstanding.
std::string TF_OrdemCompraDiretaDetalheItemDistribuicao::CondicaoEmpenhoDoMaterial(const std::string& e) {
    // the group's own commitment, else those allowed for its family and group,
    // or any active one when the group allows every consumption account
    return "EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL M JOIN KORVA_MAT.GRUPO G\n"
           "          ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
           "        WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND " + e + ".ATIVO = 1\n"
           "          AND ((G.CODIGO_EMPENHO IS NOT NULL AND NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0\n"
           "                AND G.CODIGO_EMPENHO = " + e + ".CODIGO_EMPENHO)\n"
           "            OR (G.CODIGO_EMPENHO IS NULL AND NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0\n"
           "                AND EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_OBJETO_EMPENHO GO\n"
           "                             WHERE GO.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND GO.CODIGO_GRUPO = G.CODIGO_GRUPO\n"
           "                               AND GO.CODIGO_EMPENHO = " + e + ".CODIGO_EMPENHO))\n"
           "            OR NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 1))";
}

// Runs when the user leaves the field and again from btnEmpenhoClick for a code taken from the
// search. An empty code is accepted here and only loses its description; a code the material may
// not use is refused by an abort, while the code itself stays in the row.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::edtEmpenhoExit(ui::TObject*) {
    db::TFDQuery& linha = Linha();
    const Variant codigo = linha.FieldByName("CODIGO_EMPENHO").AsVariant();
    if (codigo.IsNullOrEmpty()) {
        if (EmEdicao(linha)) linha.FieldByName("DESCRICAO_EMPENHO").Clear();
        return;
    }
    // Done before the material test, so the cost object may already have been changed when the
    // code is refused below.
    if (plano_contas_unificado == 1) verifica_conta_contabil(codigo);
    db::TFDQuery q;
    q.SetConnection(&ConexaoGlobalLibrary());
    q.SQL().SetText("SELECT /*PRG# 5049*/ E.DESCRICAO FROM KORVA_GER.EMPENHO E WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND " +
                    CondicaoEmpenhoDoMaterial("E"));
    q.ParamByName("CODIGO_EMPENHO").SetValue(codigo);
    q.ParamByName("CODIGO_MATERIAL").SetValue(item_.OrdemEditor().Q_ItemCompra->FieldByName("CODIGO_MATERIAL").AsVariant());
    q.Open();
    if (q.IsEmpty()) {
        // The focus goes back before the message because Aviso does not return. The test on
        // Visible keeps the focus alone when the handler runs with the form hidden.
        if (Visible() && edtEmpenho->CanFocus()) edtEmpenho->SetFocus();
        Aviso("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no grupo famila deste "
              "material! Verifique o cadastro de Conta Contábil!",
              ui::TMsgDlgType::mtWarning);
    }
    // Needed when the plan is not unified: verifica_conta_contabil has not run then, and the row
    // may still be in browse.
    forms::PoeEmEdicao(linha);
    linha.FieldByName("DESCRICAO_EMPENHO").SetValue(q.FieldByName("DESCRICAO").AsVariant());
}

// Offers the commitments allowed for the item's material. The list also asks for a group of type D
// or I, a condition edtEmpenhoExit does not test and Q_DistribBeforePost tests only under the
// unified plan.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::btnEmpenhoClick(ui::TObject*) {
    if (!F_PesquisaGlobalXE) return;
    if (edtEmpenho->CanFocus()) edtEmpenho->SetFocus();
    // The cast to an integer means that only a number is spliced into the SQL; an item without a
    // material gives 0.
    const std::string material =
        rtl::IntToStr(static_cast<int64_t>(Numero(item_.OrdemEditor().Q_ItemCompra->FieldByName("CODIGO_MATERIAL"))));
    std::string condicao = CondicaoEmpenhoDoMaterial("E");
    // the search dialog binds only its own text: the material goes in as a number
    condicao = rtl::StringReplace(condicao, ":CODIGO_MATERIAL", material);
    const Variant escolhido = F_PesquisaGlobalXE->Open(
        "SELECT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Conta Contábil\" FROM KORVA_GER.EMPENHO E\n"
        "  JOIN KORVA_GER.GRUPO_EMPENHO GE ON GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I')\n"
        " WHERE " + condicao,
        2, 1, 3, pgWordSearch, "Descrição");
    // Null means nothing was chosen, and the row is left as it was.
    if (escolhido.IsNull()) return;
    forms::PoeEmEdicao(Linha());
    Linha().FieldByName("CODIGO_EMPENHO").SetValue(escolhido);
    Linha().FieldByName("DESCRICAO_EMPENHO")
        .SetValue(U_RotinasGlobaisXE::BuscaValorCampo("KORVA_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", "ATIVO = 1", escolhido));
    // Called by hand so that a searched code passes the same account and material checks as a
    // typed one.
    edtEmpenhoExit(edtEmpenho);
}

// Fills the description of an active cost object. A code that is unknown or inactive only brings a
// warning, without an abort, so the user can go on; under the unified plan, Q_DistribBeforePost is
// where an object not linked to an account that has linked ones is refused.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::edtObjetoCustoExit(ui::TObject*) {
    db::TFDQuery& linha = Linha();
    const Variant codigo = linha.FieldByName("CODIGO_OBJETO_CUSTO").AsVariant();
    if (codigo.IsNullOrEmpty()) {
        if (EmEdicao(linha)) linha.FieldByName("DESCRICAO_OBJ").Clear();
        return;
    }
    auto objeto = U_RotinasGlobaisXE::BuscaRegistroParams("KORVA_GER.OBJETO_CUSTO", "DESCRICAO, ATIVO", "CODIGO_OBJETO_CUSTO",
                                                          "", codigo);
    auto avisa = [&](const char* fim) {
        // the warning leaves the value in place
        if (Visible() && edtObjetoCusto->CanFocus()) edtObjetoCusto->SetFocus();
        ui::MessageBox("\"Objeto de Custo\"" + std::string(fim), ".:: Advertência ::.", ui::MB_ICONWARNING);
    };
    // Returning the call to a void lambda ends the handler here, before the description is
    // written.
    if (!objeto) return avisa(" não encontrado!");
    if (objeto->ParamByName("ATIVO").AsString() != "1") return avisa(" não ativado!");
    forms::PoeEmEdicao(linha);
    linha.FieldByName("DESCRICAO_OBJ").SetValue(Variant(objeto->ParamByName("DESCRICAO").AsString()));
}

// Searches the active cost objects, narrowed to those of the account when the unified plan links
// several to it.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::btnObjetoCustoClick(ui::TObject*) {
    if (!F_PesquisaGlobalXE || !btnObjetoCusto->Enabled()) return;
    if (edtObjetoCusto->CanFocus()) edtObjetoCusto->SetFocus();
    std::string sql =
        "SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Descrição\" FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1";
    std::string ordem = "Código";
    if (plano_contas_unificado == 1) {
        // Looks the account up again so that the test below uses the row's current commitment. It
        // may also fill, empty or lock the cost object before the search opens.
        verifica_conta_contabil(Linha().FieldByName("CODIGO_EMPENHO").AsVariant());
        // An account with three linked objects lists at most those three, leaving out inactive
        // ones; with none or one linked, the list of all active objects is kept.
        if (!Q_ContaContabil->IsEmpty() && Numero(Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO")) > 1) {
            sql = "SELECT O.CODIGO_OBJETO_CUSTO \"Objeto Custo\", O.DESCRICAO \"Descrição\" FROM KORVA_GER.OBJETO_CUSTO O\n"
                  " WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO IN (SELECT C.CODIGO_OBJETO_CUSTO\n"
                  "   FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C WHERE C.CODIGO_CONTA_CONTABIL = " +
                  rtl::IntToStr(static_cast<int64_t>(Numero(Q_ContaContabil->FieldByName("CODIGO_CONTA_CONTABIL")))) + ")";
            ordem = "";
        }
    }
    const Variant escolhido = F_PesquisaGlobalXE->Open(sql, 1, 2, 3, pgWordSearch, ordem);
    if (escolhido.IsNull()) return;
    forms::PoeEmEdicao(Linha());
    Linha().FieldByName("CODIGO_OBJETO_CUSTO").SetValue(escolhido);
    Linha().FieldByName("DESCRICAO_OBJ")
        .SetValue(U_RotinasGlobaisXE::BuscaValorCampo("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO", "ATIVO = 1",
                                                      escolhido));
}

// Tests the row from the cheapest rule to the dearest: value, amount left, account and cost
// object, then approval rules. A failed rule leaves by an abort, so later rules can rely on the
// earlier ones. It may also change the row on the way, since the account decides the cost object.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::Q_DistribBeforePost(db::TDataSet& linha) {
    const double valor = Numero(linha.FieldByName("VALOR"));
    if (valor <= 0) Advertencia("O Valor deve ser maior do que 0 (zero).");
    // The comparison needs the amount left, so the totals are opened if nobody has done so yet.
    if (!item_.Q_TotalDistrib->Active()) item_.AbreTotalDistribuicao();
    const double aDistribuir = Numero(item_.Q_TotalDistrib->FieldByName("VALOR_A_DISTRIBUIR"));
    // Only the increase over Valor_Antigo_Distrib has to fit in what is left. With an old value of
    // 100.00 and 20.00 left, 120.00 asks for 2000 cents and passes, while 130.00 asks for 3000 and
    // is refused. Comparing whole cents keeps binary fractions of a double from refusing an exact
    // fit.
    if (CentavosPar(aDistribuir) < CentavosPar(valor - item_.Valor_Antigo_Distrib))
        Advertencia("Valor a ser distribuído foi ultrapassado !");
    if (plano_contas_unificado == 1) {
        const Variant empenho = linha.FieldByName("CODIGO_EMPENHO").AsVariant();
        // Must run before the cost object is read below: for an account with a cost centre and a
        // single object it has just put that object in the row.
        verifica_conta_contabil(empenho);
        const bool temConta = !Q_ContaContabil->IsEmpty();
        const double objetos = temConta ? Numero(Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO")) : 0;
        const double centro = temConta ? Numero(Q_ContaContabil->FieldByName("POSSUI_CENTRO_CUSTO")) : 0;
        // Once an account has linked objects, the row must carry one of them and it must be
        // active. A blank object is looked up as 0. With no linked objects this test is skipped.
        if (objetos >= 1) {
            db::TFDQuery q;
            q.SetConnection(&ConexaoGlobalLibrary());
            q.SQL().SetText(
                "SELECT /*PRG #1507*/ COUNT(*) N FROM KORVA_GER.OBJETO_CUSTO O\n"
                "  JOIN KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C ON C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
                " WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO\n"
                "   AND C.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL");
            const Variant objeto = linha.FieldByName("CODIGO_OBJETO_CUSTO").AsVariant();
            q.ParamByName("CODIGO_OBJETO_CUSTO").SetValue(objeto.IsNullOrEmpty() ? Variant(0) : objeto);
            q.ParamByName("CODIGO_CONTA_CONTABIL").SetValue(Q_ContaContabil->FieldByName("CODIGO_CONTA_CONTABIL").AsVariant());
            q.Open();
            // COUNT(*) gives one row even when nothing matches, so N can be read without an
            // IsEmpty test.
            if (q.FieldByName("N").AsInteger() == 0)
                Aviso("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ",
                      ui::TMsgDlgType::mtError);
        }
        if (centro == 0) {
            linha.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
            linha.FieldByName("DESCRICAO_OBJ").Clear();
        }
        // A row without a commitment skips this test. Otherwise the commitment must be active,
        // financial and in a group of type D or I, and its account must belong to the company, or
        // to one it is a branch of, and have no child accounts.
        if (!empenho.IsNullOrEmpty()) {
            db::TFDQuery q;
            q.SetConnection(&ConexaoGlobalLibrary());
            q.SQL().SetText(
                "SELECT /*PRG #1754*/ COUNT(*) N FROM KORVA_GER.EMPENHO E\n"
                "  JOIN KORVA_GER.GRUPO_EMPENHO GE ON GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
                "  JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO\n"
                " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
                "   AND GE.TIPO IN ('D', 'I')\n"
                "   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN\n"
                "        (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
                "   AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0");
            q.ParamByName("CODIGO_EMPENHO").SetValue(empenho);
            q.ParamByName("CODIGO_EMPRESA").SetValue(Variant(Empresa));
            q.Open();
            if (q.FieldByName("N").AsInteger() == 0)
                Aviso("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário "
                      "configurá-la no cadastro de Plano de Contas! ",
                      ui::TMsgDlgType::mtError);
        }
    }
    // Kept last because it reads the cost object and its description after the steps above have
    // settled them.
    RegrasAlcadaObjetoCusto(linha);
}

// Applies only when the purchasing approvals parameter is 1 and the item is of direct application;
// otherwise the row passes untouched. The row's cost object must have an approval rule in the
// company, and that rule must match the one of the first item already included.
void TF_OrdemCompraDiretaDetalheItemDistribuicao::RegrasAlcadaObjetoCusto(db::TDataSet& linha) {
    if (item_.OrdemEditor().ParametroMateriais("ATIVAR_ALCADAS_COMPRAS") != 1) return;
    if (!item_.AplicacaoDireta()) return;
    const Variant objeto = linha.FieldByName("CODIGO_OBJETO_CUSTO").AsVariant();
    const std::string descricao = linha.FieldByName("DESCRICAO_OBJ").AsString();
    const std::string inicio = "Essa solicitação não pode ser incluída no processo de compras porque a Regra de Alçada para o "
                               "Objeto de Custo " +
                               objeto.AsString() + " - " + descricao;
    auto recusa = [&](const std::string& texto) {
        // Set before the abort: it makes the item editor's PodeGravarAoFechar answer true without
        // calling ValidaDistribuicao, so a refused row does not hold that editor open. Nothing in
        // this class sets it back.
        item_.vNaoValidarDistribuicao = true;
        Aviso(texto, ui::TMsgDlgType::mtWarning);
    };
    // Ends right after the equals sign so that each use can append its own parameter: one query
    // asks for :OBJETO alone, the other joins :OBJETO and :PRIMEIRO.
    const char* const regras =
        "SELECT A.ALCADA_VALOR, A.NIVEL_1, A.NIVEL_2, A.NIVEL_3, A.NIVEL_4 FROM KORVA_GER.ALCADA_WF_CUSTO C\n"
        "  JOIN KORVA_GER.ALCADA_WF A ON A.ID_ALCADA_WF = C.ID_ALCADA_WF\n"
        " WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND C.CODIGO_OBJETO_CUSTO = ";
    db::TFDQuery q;
    q.SetConnection(&ConexaoGlobalLibrary());
    q.SQL().SetText(std::string(regras) + ":OBJETO");
    q.ParamByName("CODIGO_EMPRESA").SetValue(Variant(Empresa));
    q.ParamByName("OBJETO").SetValue(objeto.IsNullOrEmpty() ? Variant(0) : objeto);
    q.Open();
    // recusa aborts, so the comparison below runs only for an object that has a rule.
    if (q.IsEmpty()) recusa(inicio);
    // Closed and reopened so that the result belongs to this row's item and not to an earlier one.
    item_.Q_DadosPrimeiroItemIncluido->Close();
    item_.Q_DadosPrimeiroItemIncluido->ParamByName("ID_ITEM_COMPRA").SetValue(linha.FieldByName("ID_ITEM_COMPRA").AsVariant());
    item_.Q_DadosPrimeiroItemIncluido->Open();
    const Variant primeiro = item_.Q_DadosPrimeiroItemIncluido->IsEmpty()
                                 ? Variant(0)
                                 : item_.Q_DadosPrimeiroItemIncluido->FieldByName("CODIGO_OBJETO_CUSTO").AsVariant();
    db::TFDQuery u;
    u.SetConnection(&ConexaoGlobalLibrary());
    // Counts the different rules among both objects, a rule being its value and four levels. Equal
    // rules fall into one group and give 1; a difference in NIVEL_2 alone gives 2. GROUP BY also
    // puts null levels together, which a plain comparison would not. When the first object is 0
    // and has no rule, it adds no rows, so the row's own rule is all that is counted.
    u.SQL().SetText("SELECT COUNT(*) N FROM (SELECT ALCADA_VALOR, NIVEL_1, NIVEL_2, NIVEL_3, NIVEL_4 FROM (\n" +
                    std::string(regras) + ":OBJETO\n UNION ALL\n" + regras +
                    ":PRIMEIRO) GROUP BY ALCADA_VALOR, NIVEL_1, NIVEL_2, NIVEL_3, NIVEL_4)");
    u.ParamByName("CODIGO_EMPRESA").SetValue(Variant(Empresa));
    u.ParamByName("OBJETO").SetValue(objeto.IsNullOrEmpty() ? Variant(0) : objeto);
    u.ParamByName("PRIMEIRO").SetValue(primeiro.IsNullOrEmpty() ? Variant(0) : primeiro);
    u.Open();
    // More than one group means the rules differ; an object with two different rules of its own is
    // refused here as well.
    if (u.FieldByName("N").AsInteger() > 1) recusa(inicio + " diverge da regra dos ítens já incluídos!");
}
