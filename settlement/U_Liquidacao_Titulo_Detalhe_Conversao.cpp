/*
 * Builds the editor of one conversion title row and keeps its codes, descriptions and dates in
 * step. The constructor creates the controls, binds them to the row's data source when the
 * settlement editor exists, and wires most look-ups from one table of Busca entries. A search
 * writes the chosen code into MainTable and then calls that field's exit handler, which reads the
 * description and writes it beside the code. FormShow must run before the account search is used,
 * because it reads the setting that shapes that search, and it also locks the currency. The
 * handlers do nothing while MainTable is not set.
 */
#include "settlement/U_Liquidacao_Titulo_Detalhe_Conversao.h"

#include <functional>

#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "settlement/Controles.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"

TF_Liquidacao_Titulo_Detalhe_Conversao* F_Liquidacao_Titulo_Detalhe_Conversao = nullptr;

namespace {

using rtl::Variant;
using settlement::Campo;
using settlement::Pesquisa;


// Shared by both company look-ups. It lists just the companies PERMISSAO_EMPRESA grants, and the
// code is the second column, which is why both entries ask for result 2.
const char* kEmpresas =
    "SELECT RAZAO_SOCIAL \"Empresa\", CODIGO_EMPRESA \"Código\" FROM KORVA_FIS.EMPRESA WHERE razao_social LIKE "
    ":wordsearch AND KORVA.PERMISSAO_EMPRESA(codigo_empresa) = 1";

}  // namespace

// The controls come first, then their data source, then the handlers, since the later parts use
// the pointers filled by the earlier ones.
TF_Liquidacao_Titulo_Detalhe_Conversao::TF_Liquidacao_Titulo_Detalhe_Conversao() {
    SetCaption("Detalhes do Título de Conversão");
    DBEdit11 = &Campo<ui::TDBEdit>(*this, "DBEdit11", "CODIGO_EMPRESA_LOCAL");
    b_Local = &Campo<ui::TSpeedButton>(*this, "b_Local");
    DBEdit30 = &Campo<ui::TDBEdit>(*this, "DBEdit30", "CODIGO_EMPRESA");
    b_empresa = &Campo<ui::TSpeedButton>(*this, "b_empresa");
    DBTextChave = &Campo<ui::TDBText>(*this, "DBTextChave", "SEQUENCIAL_TITULO_RECEBER");
    DBEdit1 = &Campo<ui::TDBEdit>(*this, "DBEdit1", "NUMERO_TITULO");
    DBEdit12 = &Campo<ui::TDBEdit>(*this, "DBEdit12", "CODIGO_ESPECIE");
    B_Especie = &Campo<ui::TSpeedButton>(*this, "B_Especie");
    DBEdit16 = &Campo<ui::TDBEdit>(*this, "DBEdit16", "CODIGO_REPRESENTANTE");
    b_representante = &Campo<ui::TSpeedButton>(*this, "b_representante");
    LabelEmpenho = &Campo<ui::TLabel>(*this, "LabelEmpenho");
    LabelEmpenho->SetCaption("Empenho");
    DBEdit3 = &Campo<ui::TDBEdit>(*this, "DBEdit3", "CODIGO_EMPENHO");
    b_empenho = &Campo<ui::TSpeedButton>(*this, "b_empenho");
    DBEdit8 = &Campo<ui::TDBEdit>(*this, "DBEdit8", "ID_ESPECIE_COBRANCA");
    b_Especie_Cobranca = &Campo<ui::TSpeedButton>(*this, "b_Especie_Cobranca");
    DBEdit27 = &Campo<ui::TDBEdit>(*this, "DBEdit27", "CODIGO_BANCO");
    b_banco = &Campo<ui::TSpeedButton>(*this, "b_banco");
    DBEdit2 = &Campo<ui::TDBEdit>(*this, "DBEdit2", "CODIGO_CLIENTE_EMITENTE");
    b_emitente = &Campo<ui::TSpeedButton>(*this, "b_emitente");
    DBDateEmissao = &Campo<ui::TDBDateEdit>(*this, "DBDateEmissao", "DATA_EMISSAO");
    // The issue date is shown but cannot be entered, so it is also left out of the tab stops set
    // further down.
    DBDateEmissao->SetEnabled(false);
    DBDateVencimentoOriginal = &Campo<ui::TDBDateEdit>(*this, "DBDateVencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL");
    DBDateVencimento = &Campo<ui::TDBDateEdit>(*this, "DBDateVencimento", "DATA_VENCIMENTO");
    DBEditValor = &Campo<ui::TDBEdit>(*this, "DBEditValor", "VALOR");
    DBEditMulta = &Campo<ui::TDBEdit>(*this, "DBEditMulta", "MULTA");
    DBEditMora = &Campo<ui::TDBEdit>(*this, "DBEditMora", "MORA_DIARIA");
    Campo<ui::TLabel>(*this, "LabelDesconto").SetCaption("%  até");
    DBEditDesconto = &Campo<ui::TDBEdit>(*this, "DBEditDesconto", "DESCONTO");
    DBDateDesconto = &Campo<ui::TDBDateEdit>(*this, "DBDateDesconto", "DATA_DESCONTO");
    DBEdit13 = &Campo<ui::TDBEdit>(*this, "DBEdit13", "CODIGO_INDICE");
    b_indice = &Campo<ui::TSpeedButton>(*this, "b_indice");
    DBEditDespesas = &Campo<ui::TDBEdit>(*this, "DBEditDespesas", "DESPESAS");
    DBEditNumeroBanco = &Campo<ui::TDBEdit>(*this, "DBEditNumeroBanco", "NUMERO_TITULO_BANCO");
    DBMemoObservacao = &Campo<ui::TDBMemo>(*this, "DBMemoObservacao", "OBSERVACAO");
    DBMemoObservacao->SetMaxLength(1024);
    DBEditOrigem = &Campo<ui::TDBEdit>(*this, "DBEditOrigem", "ORIGEM");
    DBEditOrigem->SetReadOnly(true);
    // One read-only text per description column. They are kept in Descricoes so that the binding
    // below reaches them without a named member for each.
    for (const char* campo : {"RAZAO_SOCIAL_EMPRESA_LOCAL", "RAZAO_SOCIAL_EMPRESA", "DESCRICAO_ESPECIE_TITULO",
                              "RAZAO_SOCIAL_REPRESENTANTE", "DESCRICAO_EMPENHO", "DESCRICAO_ESPECIE_COBRANCA",
                              "NOME_BANCO_PORTADOR", "DESCRICAO_INDICE", "RAZAO_SOCIAL_EMITENTE"})
        Descricoes.push_back(&Campo<ui::TDBText>(*this, (std::string("DBText_") + campo).c_str(), campo));
    FirstTabField = DBEdit11;

    // An edit added to the form must also be added here, or it gets neither the data source nor
    // the tab stop.
    std::vector<ui::TDBEdit*> edits{DBEdit11, DBEdit30, DBEdit1, DBEdit12, DBEdit16, DBEdit3, DBEdit8, DBEdit27,
                                    DBEdit2, DBEditValor, DBEditMulta, DBEditMora, DBEditDesconto, DBEdit13,
                                    DBEditDespesas, DBEditNumeroBanco, DBEditOrigem};
    // Without the settlement editor the controls are created all the same and just stay unbound
    // here.
    if (F_Liquidacao_Titulo_Detalhe) {
        db::TDataSource* fonte = F_Liquidacao_Titulo_Detalhe->DS_Transacao_Recebimento_Conversao.get();
        for (ui::TDBEdit* e : edits) e->SetDataSource(fonte);
        for (ui::TDBDateEdit* d : {DBDateEmissao, DBDateVencimentoOriginal, DBDateVencimento, DBDateDesconto})
            d->SetDataSource(fonte);
        DBMemoObservacao->SetDataSource(fonte);
        DBTextChave->SetDataSource(fonte);
        for (ui::TDBText* t : Descricoes) t->SetDataSource(fonte);
    }
    for (ui::TDBEdit* e : edits) e->SetTabStop(true);
    for (ui::TDBDateEdit* d : {DBDateVencimentoOriginal, DBDateVencimento, DBDateDesconto}) d->SetTabStop(true);

    // look-ups: the search, the column it fills, and the description its exit writes
    struct Busca {
        ui::TDBEdit* campo;
        ui::TSpeedButton* botao;
        // A function and not a text, because the account search depends on plano_contas_unificado,
        // which FormShow sets after this constructor has run.
        std::function<std::string()> sql;
        // Position of the code in the SELECT list, counted from 1: 2 for most searches, 1 for
        // ESPECIE_COBRANCA, which lists its code first.
        int resultado;
        // True where the SQL has a :wordsearch parameter; the title kind search lists its whole
        // table and passes false.
        bool palavras;
        const char* coluna;
        const char* tabela;
        const char* descricao;
        // Key column in the looked-up table, which may differ from the row's own column:
        // CODIGO_CLIENTE_EMITENTE is looked up by CODIGO_CLIENTE.
        const char* chave;
        const char* destino;
        bool sempre;  // its exit acts also while the row is browsed
    };
    const Busca buscas[] = {
        {DBEdit11, b_Local, [] { return std::string(kEmpresas); }, 2, true, "CODIGO_EMPRESA_LOCAL", "KORVA_FIS.EMPRESA",
         "RAZAO_SOCIAL", "CODIGO_EMPRESA", "RAZAO_SOCIAL_EMPRESA_LOCAL", false},
        {DBEdit30, b_empresa, [] { return std::string(kEmpresas); }, 2, true, "CODIGO_EMPRESA", "KORVA_FIS.EMPRESA",
         "RAZAO_SOCIAL", "CODIGO_EMPRESA", "RAZAO_SOCIAL_EMPRESA", false},
        {DBEdit12, B_Especie,
         [] {
             return std::string("SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\" FROM "
                                "KORVA_FIN.ESPECIE_TITULO ORDER BY DESCRICAO");
         },
         2, false, "CODIGO_ESPECIE", "KORVA_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE",
         "DESCRICAO_ESPECIE_TITULO", false},
        {DBEdit16, b_representante,
         [] {
             return std::string("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_REPRESENTANTE \"Código\" FROM "
                                "KORVA_FIN.REPRESENTANTE WHERE razao_social LIKE :wordsearch");
         },
         2, true, "CODIGO_REPRESENTANTE", "KORVA_FIN.REPRESENTANTE", "RAZAO_SOCIAL", "CODIGO_REPRESENTANTE",
         "RAZAO_SOCIAL_REPRESENTANTE", false},
        {DBEdit3, b_empenho,
         [this] {
             // Offers accounts whose group is of type R or I. The conditions are joined before the
             // ORDER BY, which has to stay last.
             std::string s =
                 "SELECT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM KORVA_GER.EMPENHO E JOIN "
                 "KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
                 " WHERE G.TIPO IN ('R', 'I') AND E.DESCRICAO LIKE :wordsearch";
             // With the unified chart the code must also be an active account without children,
             // belonging to the title's company or to a company that has it as a branch.
             if (plano_contas_unificado == 1)
                 s += "\n   AND E.CODIGO_EMPENHO IN (SELECT C.CONTA FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.ATIVA = 1 "
                      "AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0 AND "
                      "(C.CODIGO_EMPRESA = :empresa OR C.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM "
                      "KORVA_FIS.FILIAL WHERE CODIGO_EMPRESA_FILIAL = :empresa)))";
             return s + "\n ORDER BY E.CODIGO_EMPENHO";
         },
         2, true, "CODIGO_EMPENHO", "KORVA_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO", false},
        {DBEdit8, b_Especie_Cobranca,
         [] {
             return std::string("SELECT ID_ESPECIE_COBRANCA \"Código\", DESCRICAO \"Descrição\" FROM "
                                "KORVA_FIN.ESPECIE_COBRANCA WHERE DESCRICAO LIKE :wordsearch");
         },
         1, true, "ID_ESPECIE_COBRANCA", "KORVA_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA",
         "DESCRICAO_ESPECIE_COBRANCA", true},
        {DBEdit27, b_banco,
         [] {
             return std::string(
                 "SELECT NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO WHERE NOME LIKE :wordsearch");
         },
         2, true, "CODIGO_BANCO", "KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "NOME_BANCO_PORTADOR", true},
        {DBEdit2, b_emitente,
         [] {
             return std::string("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_CLIENTE \"Código\" FROM "
                                "KORVA_FIN.CLIENTE WHERE razao_social LIKE :wordsearch");
         },
         2, true, "CODIGO_CLIENTE_EMITENTE", "KORVA_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE",
         "RAZAO_SOCIAL_EMITENTE", false},
    };
    for (const Busca& b : buscas) {
        // The entry is captured by value, since the table is local to the constructor and is gone
        // when the handler runs.
        b.campo->OnExit = [this, b](ui::TObject*) {
            if (!MainTable || MainTable->IsEmpty()) return;
            db::TDataSet& r = *MainTable;
            // Leaving most fields while the row is only browsed changes nothing; the two entries
            // marked sempre go on.
            if (!b.sempre && r.State() != db::dsInsert && r.State() != db::dsEdit) return;
            const Variant codigo = r.FieldByName(b.coluna).Value();
            // A sempre field left blank stops here, otherwise just passing through it would put a
            // browsed row into edit.
            if (b.sempre && (codigo.IsNullOrEmpty() || rtl::Trim(codigo.AsString()).empty())) return;
            const Variant d = BuscaValorCampo(b.tabela, b.descricao, b.chave, "", codigo);
            forms::PoeEmEdicao(r);
            r.FieldByName(b.destino).SetValue(d);
        };
        // Common path of the button and the key. A null result leaves the row as it was.
        auto abre = [this, b] {
            if (!MainTable) return;
            // The company goes to every search, though only the unified account search names
            // :empresa.
            const Variant v = Pesquisa(b.sql(), b.resultado, b.palavras,
                                       {{"empresa", MainTable->FieldByName("CODIGO_EMPRESA").Value()}});
            if (v.IsNull()) return;
            forms::PoeEmEdicao(*MainTable);
            MainTable->FieldByName(b.coluna).SetValue(v);
            // Runs after the code is written, so the description is read for the new code. The row
            // is already in edit, which lets the exit pass its state check.
            b.campo->OnExit(b.campo);
        };
        b.botao->OnClick = [abre, botao = b.botao](ui::TObject*) {
            if (botao->Enabled()) abre();
        };
        // The key does not go through the button, so it has to test the button's enabled state
        // itself.
        b.campo->OnKeyDown = [abre, botao = b.botao](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == 114 && botao->Enabled()) abre();
        };
    }
    // The currency stays outside the table because its exit handler also applies a number mask,
    // besides writing the description.
    b_indice->OnClick = [this](ui::TObject*) {
        if (!b_indice->Enabled() || !MainTable) return;
        const Variant v = Pesquisa("SELECT DESCRICAO \"Descricao\", CODIGO_INDICE \"Código\" FROM KORVA_FIN.INDICE", 2,
                                   false);
        if (v.IsNull()) return;
        forms::PoeEmEdicao(*MainTable);
        MainTable->FieldByName("CODIGO_INDICE").SetValue(v);
        DBEdit13Exit();
    };
    DBEdit13->OnExit = [this](ui::TObject*) { DBEdit13Exit(); };
    DBDateVencimentoOriginal->OnExit = [this](ui::TObject*) { DBDateVencimentoOriginalExit(); };
    DBEditDesconto->OnEnter = [this](ui::TObject*) { DBEditDescontoEnter(); };
    DBDateDesconto->OnEnter = [this](ui::TObject*) { DBDateDescontoEnter(); };
}

TF_Liquidacao_Titulo_Detalhe_Conversao::~TF_Liquidacao_Titulo_Detalhe_Conversao() {
    // Cleared only if it still points at this form, so that destroying one instance does not drop
    // the pointer to another.
    if (F_Liquidacao_Titulo_Detalhe_Conversao == this) F_Liquidacao_Titulo_Detalhe_Conversao = nullptr;
}

void TF_Liquidacao_Titulo_Detalhe_Conversao::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    // Called on opening so that the number masks apply before any field is left. On a browsed row
    // it sets the formats and writes nothing.
    DBEdit13Exit();
    DBEdit13->SetReadOnly(true);
    DBEdit13->SetColor(ui::clMenu);
    b_indice->SetEnabled(false);
    // Has to be read before the account search is opened, as the search text is built from this
    // value at each use.
    plano_contas_unificado = settlement::Inteiro(ValorConfiguracao("plano_contas_unificado"));
    LabelEmpenho->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
}

// Reads the currency once for two uses: the description, written only while the row is being
// inserted or edited, and the mask, applied in any state. An unknown currency gives a null
// description and leaves the formats alone.
void TF_Liquidacao_Titulo_Detalhe_Conversao::DBEdit13Exit() {
    if (!MainTable) return;
    db::TDataSet& r = *MainTable;
    auto q = settlement::Consulta("SELECT Descricao, mascara FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = :indice",
                                  {{"indice", r.FieldByName("CODIGO_INDICE").Value()}});
    if (r.State() == db::dsInsert || r.State() == db::dsEdit)
        r.FieldByName("DESCRICAO_INDICE").SetValue(q->IsEmpty() ? Variant::Null() : q->Fields()[0].Value());
    const std::string mascara = q->IsEmpty() ? std::string() : rtl::Trim(q->Fields()[1].AsString());
    // A currency without a mask keeps whatever format the amounts had.
    if (mascara.empty()) return;
    for (const char* c : {"VALOR", "MULTA", "DESPESAS"}) r.FieldByName(c).SetDisplayFormat(mascara);
}

// On a new row the due date follows the original one: typing 10/03 there makes both 10/03 and
// closes the due date to typing. An existing row returns at once, so its two dates can differ.
void TF_Liquidacao_Titulo_Detalhe_Conversao::DBDateVencimentoOriginalExit() {
    if (!MainTable || MainTable->State() != db::dsInsert) return;
    MainTable->FieldByName("DATA_VENCIMENTO").SetValue(MainTable->FieldByName("DATA_VENCIMENTO_ORIGINAL").Value());
    DBDateVencimento->SetEnabled(false);
    if (DBEdit13->CanFocus()) DBEdit13->SetFocus();
}

// Undoes the disabling done by DBDateDescontoEnter; without it the date could not be reached again
// after a discount is typed.
void TF_Liquidacao_Titulo_Detalhe_Conversao::DBEditDescontoEnter() { DBDateDesconto->SetEnabled(true); }

// A discount date has meaning only with a discount. With DESCONTO null or 0 the date is cleared,
// disabled and skipped; with 2.5 the handler returns and the date can be typed.
void TF_Liquidacao_Titulo_Detalhe_Conversao::DBDateDescontoEnter() {
    if (!MainTable) return;
    const db::TField& desconto = MainTable->FieldByName("DESCONTO");
    if (!desconto.IsNull() && desconto.AsFloat() != 0) return;
    // The row has to be in edit before the date can be cleared.
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("DATA_DESCONTO").Clear();
    DBDateDesconto->SetEnabled(false);
    if (DBEditDespesas->CanFocus()) DBEditDespesas->SetFocus();
}
