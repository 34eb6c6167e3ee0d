/*
 * Runs the editor of one receivable title: it builds the controls in code, binds them to the
 * title's dataset, and checks the codes the user enters for parties, bank, account and commitment.
 * FormShow opens the dependent queries, replays some exit handlers and then sets the locks, where
 * a later step overrides an earlier one. A search button writes the chosen code and runs the
 * field's exit handler, so a pick is treated like typing. PesquisarConta, mora, multa and the old
 * bank and account values carry state from one handler to the next, up to ValidaContaCorrente.
 */
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/Controles.h"
#include "receivables/U_GerarParcelasContasReceber.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "slips/U_EdocImpressaoBoleto.h"

TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe = nullptr;

namespace {

using receivables::EditDados;

// Makes a look-up button with the form as owner and parent. It does nothing until InstalaPesquisas
// gives it a click handler.
ui::TButton* Botao(ui::TForm& f, const char* nome) {
    ui::TButton& b = ui::CreateControl<ui::TButton>(f, nome, &f);
    b.SetCaption("...");
    return &b;
}

// Turns a null into an empty text. Settings are compared through it, so a setting that comes back
// null differs from "1" and counts as switched off.
std::string Texto(const rtl::Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

}  // namespace

// Builds the controls first and wires the handlers afterwards, because the handlers and
// InstalaPesquisas use the control pointers. No title is read here: MainTable is tested inside the
// handlers, and the title's data comes in with FormShow.
TF_Titulo_Receber_Novo_Detalhe::TF_Titulo_Receber_Novo_Detalhe() {
    SetCaption("Detalhes do Título a Receber");
    DBEdit1 = EditDados(*this, "DBEdit1", "NUMERO_TITULO");
    DBEdit30 = EditDados(*this, "DBEdit30", "CODIGO_EMPRESA");
    DBEdit11 = EditDados(*this, "DBEdit11", "CODIGO_EMPRESA_LOCAL");
    DBEdit12 = EditDados(*this, "DBEdit12", "CODIGO_ESPECIE");
    DBEdit2 = EditDados(*this, "DBEdit2", "CODIGO_CLIENTE");
    DBEdit14 = EditDados(*this, "DBEdit14", "CODIGO_CLIENTE_EMITENTE");
    DBEdit16 = EditDados(*this, "DBEdit16", "CODIGO_REPRESENTANTE");
    DBEdit3 = EditDados(*this, "DBEdit3", "CODIGO_EMPENHO");
    DBEdit15 = EditDados(*this, "DBEdit15", "CODIGO_OBJETO_CUSTO");
    DBEdit8 = EditDados(*this, "DBEdit8", "ID_ESPECIE_COBRANCA");
    DBEdit27 = EditDados(*this, "DBEdit27", "CODIGO_BANCO");
    DBEdit17 = EditDados(*this, "DBEdit17", "NUMERO_CONTA");
    DBEdit13 = EditDados(*this, "DBEdit13", "CODIGO_INDICE");
    edtCedente = EditDados(*this, "edtCedente", "CODIGO_CEDENTE");
    RaruzoDBDateTimeEdit1 = EditDados(*this, "RaruzoDBDateTimeEdit1", "DATA_EMISSAO");
    RaruzoDBDateTimeEdit2 = EditDados(*this, "RaruzoDBDateTimeEdit2", "DATA_VENCIMENTO_ORIGINAL");
    RaruzoDBDateTimeEdit3 = EditDados(*this, "RaruzoDBDateTimeEdit3", "DATA_VENCIMENTO");
    DBEdit4 = EditDados(*this, "DBEdit4", "VALOR");
    DBEdit5 = EditDados(*this, "DBEdit5", "MULTA");
    DBEdit6 = EditDados(*this, "DBEdit6", "MORA_DIARIA");
    DBEdit7 = EditDados(*this, "DBEdit7", "DESCONTO");
    DBDateEdit4 = EditDados(*this, "DBDateEdit4", "DATA_DESCONTO");
    DBEdit9 = EditDados(*this, "DBEdit9", "DESPESAS");
    RaruzoDBRadioGroup1 = &ui::CreateControl<ui::TDBRadioGroup>(*this, "RaruzoDBRadioGroup1", this);
    RaruzoDBRadioGroup1->SetDataField("ORIGEM");
    b_cliente = Botao(*this, "b_cliente");
    b_empenho = Botao(*this, "b_empenho");
    b_objeto_custo = Botao(*this, "b_objeto_custo");
    // shown only for a company that requires a cost object (DBEdit30Exit)
    DBEdit15->SetVisible(false);
    b_objeto_custo->SetVisible(false);
    b_representante = Botao(*this, "b_representante");
    B_Especie = Botao(*this, "B_Especie");
    b_Especie_Cobranca = Botao(*this, "b_Especie_Cobranca");
    b_indice = Botao(*this, "b_indice");
    b_banco = Botao(*this, "b_banco");
    b_empresa = Botao(*this, "b_empresa");
    btnCedente = Botao(*this, "btnCedente");
    b_emitente = Botao(*this, "b_emitente");
    b_Local = Botao(*this, "b_Local");
    b_conta_corrente = Botao(*this, "b_conta_corrente");
    Label4 = &ui::CreateControl<ui::TLabel>(*this, "Label4", this);
    Label5 = &ui::CreateControl<ui::TLabel>(*this, "Label5", this);
    Label32 = &ui::CreateControl<ui::TLabel>(*this, "Label32", this);
    Panel8 = &ui::CreateControl<ui::TPanel>(*this, "Panel8", this);
    b_parcela = &ui::CreateControl<ui::TButton>(*this, "b_parcela", this);
    b_parcela->SetCaption("G&erar Parcelas");
    b_parcela->SetHint("Gera as parcelas do Título");
    b_parcela->OnClick = [this](ui::TObject*) { b_parcelaClick(); };
    CriaAprovacao();
    DBTextMoeda1 = &ui::CreateControl<ui::TDBText>(*this, "DBTextMoeda1", this);
    DBTextMoeda1->SetDataField("CIFRA_MOEDA_NACIONAL");
    DBTextMoeda2 = &ui::CreateControl<ui::TDBText>(*this, "DBTextMoeda2", this);
    DBTextMoeda2->SetDataField("CIFRA_MOEDA_NACIONAL");
    DBText13 = &ui::CreateControl<ui::TDBText>(*this, "DBText13", this);
    DBText13->SetDataField("ABATIMENTO");
    DBText12 = &ui::CreateControl<ui::TDBText>(*this, "DBText12", this);
    DBText12->SetDataField("VALOR_ATUALIZADO");
    DBText27 = &ui::CreateControl<ui::TDBText>(*this, "DBText27", this);
    DBText27->SetDataField("NOME_CONTA_CORRENTE");
    lbContaCorrente = &ui::CreateControl<ui::TLabel>(*this, "lbContaCorrente", this);
    lbContaCorrente->SetCaption("Conta Corrente");
    pnCotacaoDia = &ui::CreateControl<ui::TPanel>(*this, "pnCotacaoDia", this);
    Label45 = &ui::CreateControl<ui::TLabel>(*this, "Label45", pnCotacaoDia);
    RaruzoDBDateTimeEdit2->OnExit = [this](ui::TObject*) { RaruzoDBDateTimeEdit2Exit(); };
    DBEdit7->OnEnter = [this](ui::TObject*) { DBEdit7Enter(); };
    CriaPaginas();
    CriaCamposDocumento();
    CriaValoresResumo();
    DispoeLinhas();
    // The default action for this slip. It is held as a callable member, so another function can
    // be put in its place; here the base date is the one argument that varies, the rest are fixed.
    GeraBoletoSerasa = [](TF_eDocImpressaoBoleto& impressao, rtl::TDateTime dataBase) {
        impressao.GerarBoleto("M", "N", 0, dataBase, "", true, true, false);
    };
    DBEdit8->OnExit = [this](ui::TObject*) { DBEdit8Exit(); };
    DBEdit4->OnExit = [this](ui::TObject*) { DBEdit4Exit(); };
    DBEdit7->OnExit = [this](ui::TObject*) { DBEdit7Exit(); };
    DBEdit13->OnExit = [this](ui::TObject*) { DBEdit13Exit(); };
    DBEdit2->OnExit = [this](ui::TObject*) { DBEdit2Exit(); };
    // A change of the account number asks for a new look-up only while the title is being edited
    // or inserted. Without the state test, merely showing another record would mark its account
    // for a search, and DBEdit17Exit would then write to a dataset that is not in edit.
    DBEdit17->OnChange = [this](ui::TObject*) {
        if (MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert)) PesquisarConta = true;
    };
    DBEdit17->OnExit = [this](ui::TObject*) { DBEdit17Exit(); };
    edtCedente->OnExit = [this](ui::TObject*) { edtCedenteExit(); };
    DBEdit14->OnExit = [this](ui::TObject*) { DBEdit14Exit(); };
    DBEdit16->OnExit = [this](ui::TObject*) { DBEdit16Exit(); };
    DBEdit3->OnExit = [this](ui::TObject*) { DBEdit3Exit(); };
    DBEdit15->OnExit = [this](ui::TObject*) { DBEdit15Exit(); };
    DBEdit30->OnExit = [this](ui::TObject*) { DBEdit30Exit(); };
    DBEdit11->OnExit = [this](ui::TObject*) { DBEdit11Exit(); };
    DBEdit12->OnExit = [this](ui::TObject*) { DBEdit12Exit(); };
    DBEdit27->OnEnter = [this](ui::TObject*) { DBEdit27Enter(); };
    DBEdit27->OnExit = [this](ui::TObject*) { DBEdit27Exit(); };
    RaruzoDBRadioGroup1->OnClick = [this](ui::TObject*) { RaruzoDBRadioGroup1Change(); };
    InstalaPesquisas();
    // A first value only: FormShow moves the first field to DBEdit11 each time the form is shown.
    FirstTabField = DBEdit1;
    // Holds the parameters of the title's company. DBEdit30Exit closes it, binds the company and
    // opens it again, to learn whether a cost object is required.
    Q_Parametro = std::make_unique<db::TQuery>("Q_Parametro");
    Q_Parametro->SetDatabaseName("Data_Base");
    Q_Parametro->SQL().SetText("SELECT /*PRG #4050*/ P.* FROM KORVA_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :codigo_empresa");
    Q_ContaContabil = std::make_unique<db::TQuery>("Q_ContaContabil");
    Q_ContaContabil->SetDatabaseName("Data_Base");
    // Links a commitment to its accounting account in the company or in one it is a branch of.
    // POSSUI_OBJETO_CUSTO is a count, not a flag. CODIGO_OBJETO_CUSTO and DESCRICAO are filled
    // only when exactly one object is linked, because HAVING COUNT(*) = 1 leaves the subquery
    // without a row otherwise. With 3 linked objects the count is 3 and both columns are null;
    // with 1 they name that object.
    Q_ContaContabil->SQL().SetText(
        "SELECT /*PRG #4050*/ E.CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO, CC.CODIGO_CONTA_CONTABIL, CC.CONTA,\n"
        "       (SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,\n"
        "       (SELECT MAX(O.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL\n"
        "         HAVING COUNT(*) = 1) CODIGO_OBJETO_CUSTO,\n"
        "       (SELECT OC.DESCRICAO FROM KORVA_GER.OBJETO_CUSTO OC WHERE OC.CODIGO_OBJETO_CUSTO =\n"
        "          (SELECT MAX(O.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL\n"
        "            HAVING COUNT(*) = 1)) DESCRICAO\n"
        "  FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL CC\n"
        " WHERE CC.CONTA = E.CODIGO_EMPENHO AND E.CODIGO_EMPENHO = :codigo_empenho\n"
        "   AND (CC.CODIGO_EMPRESA = :codigo_empresa OR CC.CODIGO_EMPRESA IN\n"
        "        (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))");
    // These settings are read once, in the constructor, so a change to them reaches an editor that
    // is already built only when it is created again.
    plano_contas_unificado = Texto(ValorConfiguracao("PLANO_CONTAS_UNIFICADO")) == "1" ? 1 : 0;
    nUtilizaEmpresaLocal = Texto(ValorConfiguracao("UTILIZA_EMPRESA_LOCAL")) == "1" ? 1 : 0;
    const bool academico = Texto(ValorConfiguracao("UTILIZA_ACADEMICO")) == "1";
    // The captions and the codes set below are two parallel lists, so they must keep the same
    // length and order. The academic setting adds an entry at position 5 and moves "Conversão"
    // from 5 to 6. Positions 0, 1 and 2 are the same in both lists, and the handlers rely on that
    // when they test ItemIndex for "Diversos", "Previsões" and "Faturamento".
    RaruzoDBRadioGroup1->Items().SetCommaText(academico ? "Diversos,Previsões,Faturamento,Contrato,Adiantamento,Mensalidades,Conversão"
                                                         : "Diversos,Previsões,Faturamento,Contrato,Adiantamento,Conversão");
    RaruzoDBRadioGroup1->Values.SetCommaText(academico ? "D,P,F,T,A,M,O" : "D,P,F,T,A,O");
}

// Points the bound controls at the title's data source, or releases them when fonte is null. A new
// bound control has to be added here or to the lists from TextosTitulo and EditsTitulo, or it
// stays without data.
void TF_Titulo_Receber_Novo_Detalhe::Liga(db::TDataSource* fonte) {
    for (ui::TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit30, DBEdit11, DBEdit12, DBEdit8, DBEdit16, DBEdit14, DBEdit15,
                           DBEdit27, DBEdit17, DBEdit13, RaruzoDBDateTimeEdit1, RaruzoDBDateTimeEdit2,
                           RaruzoDBDateTimeEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBDateEdit4, DBEdit9})
        e->SetDataSource(fonte);
    RaruzoDBRadioGroup1->SetDataSource(fonte);
    for (ui::TDBText* t : {DBTextMoeda1, DBTextMoeda2, DBText27, DBText13, DBText12, DBText_DESCRICAO_SITUACAO,
                          DBText24, DBText38, DBText16, DBText15})
        t->SetDataSource(fonte);
    for (ui::TDBEdit* e : {RaruzoDBDateTimeEdit4, DBEdit29}) e->SetDataSource(fonte);
    for (ui::TDBText* t : TextosTitulo()) t->SetDataSource(fonte);
    for (ui::TDBEdit* e : EditsTitulo()) e->SetDataSource(fonte);
    DBMemo1->SetDataSource(fonte);
    DBLookupComboBox3->SetDataSource(fonte);
    for (db::TQuery* q : {Q_Comissao.get(), Q_HistCancelamentoBaixa.get()}) {
        // When the source goes away the dependent queries are closed before the link is cut, so
        // that they do not stay open with rows of the title that was left.
        if (!fonte) q->Close();
        q->SetDataSource(fonte);
    }
    // The instalments form may not exist yet, so its label is bound only when the form is there.
    if (F_Parcelas) F_Parcelas->DBText1->SetDataSource(fonte);
}

// Shorthand for the title's dataset. It dereferences MainTable without a test, so a caller must
// have made sure that the table is set, as the handlers do with their first line.
db::TDataSet& TF_Titulo_Receber_Novo_Detalhe::T() { return *MainTable; }

// True only with a table in edit or insert state. The exit handlers use it as their guard, since
// writing to a field in browse state would fail; it also covers a null MainTable.
bool TF_Titulo_Receber_Novo_Detalhe::EditandoOuInserindo() {
    return MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert);
}

// Locks an edit by making it read-only and grey. It does not touch Enabled, so an edit that was
// disabled elsewhere stays unusable after Trava(e, false) until SetEnabled(true) is called as
// well.
void TF_Titulo_Receber_Novo_Detalhe::Trava(ui::TDBEdit* e, bool travado) {
    e->SetReadOnly(travado);
    e->SetColor(travado ? ui::clBtnFace : ui::clWindow);
}

// Shows the two national currency signs only when the title's currency differs from the
// MOEDA_NACIONAL setting. It reads the title through T(), so MainTable must be set.
void TF_Titulo_Receber_Novo_Detalhe::MostraCifrasMoedaNacional() {
    const bool estrangeira = T().FieldByName("CODIGO_INDICE").AsFloat() != ValorConfiguracao("MOEDA_NACIONAL").AsFloat();
    DBTextMoeda1->SetVisible(estrangeira);
    DBTextMoeda2->SetVisible(estrangeira);
}

void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoAfterPost(db::TDataSet&) { MostraCifrasMoedaNacional(); }

// The issue date is open only if there is a list and it allows the edit for this title; with Lista
// null the date is locked. FormShow calls this after AplicaPerfil, so the answer here replaces the
// lock the profile had set.
void TF_Titulo_Receber_Novo_Detalhe::ConfiguraDataEmissao() {
    Trava(RaruzoDBDateTimeEdit1, !(Lista && Lista->habilitarDataEmissao(T())));
}

// Sets an edit and its search button together, so that a locked code cannot be changed through the
// search. Mind the sense of the flag: true means editable here, while true means locked in Trava.
// The button may be null.
void TF_Titulo_Receber_Novo_Detalhe::Par(ui::TDBEdit* e, ui::TButton* b, bool editavel) {
    Trava(e, !editavel);
    if (b) b->SetEnabled(editavel);
}

// Sets the locks for one of the five profiles. It writes just the pairs it names and leaves the
// others as they were. Calling it again undoes special locks made after it on the same fields,
// which is why FormShow applies its exceptions later.
void TF_Titulo_Receber_Novo_Detalhe::AplicaPerfil(PerfilTitulo p) {
    perfil = p;
    auto par = [this](ui::TDBEdit* e, ui::TButton* b, bool editavel) { Par(e, b, editavel); };
    // Whether the company's default charge type is missing or zero. A null from the look-up counts
    // as zero here, whereas the flag of the same name in FormShow needs a row with a value that is
    // not null.
    const bool especieZero = [this] {
        if (!MainTable) return false;
        const rtl::Variant v = BuscaValorCampo("KORVA_FIN.PARAMETROS", "CODIGO_ESPECIE_COBRANCA", "CODIGO_EMPRESA", "",
                                               T().FieldByName("CODIGO_EMPRESA").Value());
        return v.IsNull() || v.AsFloat() == 0;
    }();
    const bool replicacao = Texto(ValorConfiguracao("UTILIZA_REPLICACAO_DADOS")) == "1";
    switch (p) {
        case PerfilTitulo::Novo:
            for (ui::TDBEdit* e : {DBEdit1, DBEdit4, DBEdit6, DBEdit5, DBEdit7, DBEdit9, RaruzoDBDateTimeEdit1,
                                   RaruzoDBDateTimeEdit2, RaruzoDBDateTimeEdit3})
                Trava(e, false);
            par(DBEdit2, b_cliente, true);
            par(DBEdit3, b_empenho, true);
            par(DBEdit15, b_objeto_custo, true);
            par(DBEdit16, b_representante, true);
            par(DBEdit12, B_Especie, true);
            par(DBEdit8, b_Especie_Cobranca, true);
            par(DBEdit13, b_indice, true);
            par(DBEdit27, b_banco, true);
            par(DBEdit30, b_empresa, true);
            // Returning here skips the last line of the method, so a new title may choose its
            // company even where data replication is in use.
            return;
        case PerfilTitulo::Bloqueado:
            for (ui::TDBEdit* e : {DBEdit1, DBEdit4, RaruzoDBDateTimeEdit1, RaruzoDBDateTimeEdit2, RaruzoDBDateTimeEdit3})
                Trava(e, true);
            par(DBEdit2, b_cliente, false);
            par(DBEdit3, b_empenho, false);
            par(DBEdit15, b_objeto_custo, false);
            par(DBEdit16, b_representante, false);
            // In this profile the charge type and the daily interest are locked only when the
            // company has no default charge type. Otherwise the two keep the state they had.
            if (especieZero) {
                Trava(DBEdit8, true);
                Trava(DBEdit6, true);
            }
            par(DBEdit13, b_indice, false);
            // Disabled as well as locked. Par has also disabled b_indice, and FormShow tests that
            // button before it decides on the currency, so the currency stays closed for this
            // profile.
            DBEdit13->SetEnabled(false);
            // The bank stays open although the rest of the title's main data is locked.
            Trava(DBEdit27, false);
            break;
        case PerfilTitulo::Previsao:  // as Full, but the client is locked
        case PerfilTitulo::Completo:
        case PerfilTitulo::Restrito: {
            // Previsao and Completo give true, Restrito gives false. The client is the exception
            // below: it opens for Completo alone.
            const bool ed = p != PerfilTitulo::Restrito;
            for (ui::TDBEdit* e : {DBEdit1, DBEdit4, DBEdit6, RaruzoDBDateTimeEdit1, RaruzoDBDateTimeEdit2, RaruzoDBDateTimeEdit3})
                Trava(e, !ed);
            par(DBEdit2, b_cliente, p == PerfilTitulo::Completo);
            par(DBEdit3, b_empenho, ed);
            par(DBEdit15, b_objeto_custo, ed);
            par(DBEdit16, b_representante, ed);
            if (ed) par(DBEdit12, B_Especie, true);
            par(DBEdit8, b_Especie_Cobranca, ed);
            par(DBEdit13, b_indice, ed);
            break;
        }
    }
    // Reached by the profiles other than Novo: an existing title may change its company only where
    // data replication is not in use.
    par(DBEdit30, b_empresa, !replicacao);
}

// Prepares the editor for the current title. The order matters: the queries are opened first, then
// exit handlers fill in names, then AplicaPerfil sets the general locks, and after that come the
// exceptions for bank, number, issuer, currency, client and approval. Moving an exception above
// the profile would let the profile overwrite it. A handler that aborts, such as DBEdit3Exit, ends
// the method there.
void TF_Titulo_Receber_Novo_Detalhe::FormShow(ui::TObject* Sender) {
    FirstTabField = DBEdit11;
    // When the form serves only to print a slip from the title screen, the inherited display work
    // is skipped; the same flag keeps the focus from being moved further down.
    if (!ImpressaoBoletoPelaTelaTituloReceber) TF_DetailGrid2::FormShow(Sender);
    if (!MainTable) return;
    // Loading the title may have set the flag through the account's OnChange. Clearing it keeps
    // DBEdit17Exit from searching for an account the user has not touched.
    PesquisarConta = false;
    // No interest or fine rate is in force until DBEdit8Exit reads one from a "CO" charge type.
    // With both at zero, DBEdit4Exit leaves the title's stored interest and fine as they are.
    mora = multa = 0;
    // With the unified chart of accounts a commitment code is looked up as an accounting account,
    // so the label changes with the setting.
    Label4->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
    const rtl::Variant chave = T().FieldByName("CHAVE").Value();
    AbreDocumento();
    Q_Parametros->Close();
    Q_Parametros->ParamByName("CODIGO_EMPRESA").SetValue(T().FieldByName("CODIGO_EMPRESA").Value());
    Q_Parametros->Open();
    // Needs a row and a value that is really zero; a missing row or a null keeps the label
    // "Emissão".
    const bool especieZero = !Q_Parametros->IsEmpty() && !Q_Parametros->FieldByName("CODIGO_ESPECIE_COBRANCA").IsNull() &&
                             Q_Parametros->FieldByName("CODIGO_ESPECIE_COBRANCA").AsFloat() == 0;
    Label5->SetCaption(especieZero ? "Movimento" : "Emissão");
    Panel8->SetVisible(!T().FieldByName("SEQ_CONTA_CORRESPONDENTE").IsNull());
    // FindField returns null where the dataset has no such field, and the panel then keeps its
    // state.
    if (db::TField* nota = T().FindField("NOTA_ENTRADA")) pnNotaEntrada->SetVisible(!nota->IsNull());
    Q_Baixa->Close();
    Q_Baixa->ParamByName("sequencial").SetValue(chave);
    Q_Baixa->Open();
    Q_Bordero->Close();
    Q_Bordero->ParamByName("sequencial").SetValue(T().FieldByName("SEQUENCIAL_BORDERO").Value());
    Q_Bordero->ParamByName("sequencial_titulo_receber").SetValue(chave);
    Q_Bordero->Open();
    // The page appears only when the title is found in the bordero named by SEQUENCIAL_BORDERO.
    TabSheet4->SetTabVisible(!Q_Bordero->IsEmpty());
    AbreInstrucoes();
    AbreObservacoes();
    AbreResumo();
    TabSheet3->SetTabVisible(ValorConfiguracao("CODIGO_COOPERATIVA").AsFloat() > 0);
    Label32->SetCaption(Texto(BuscaValorCampo("KORVA_FIN.CLIENTE", "CGC", "CODIGO_CLIENTE", "", T().FieldByName("CODIGO_CLIENTE").Value())));
    PageControl1->SetActivePage(TabSheet1);
    // a refused commitment stops the set-up here
    if (!T().FieldByName("CODIGO_EMPENHO").IsNull()) DBEdit3Exit();
    // Enter is called before Exit so that the current bank becomes the old one. Exit then sees no
    // change and just fills in the bank's name. Without this call it could compare with the bank
    // of the title shown before and put the default account over the stored one.
    DBEdit27Enter();
    DBEdit27Exit();
    DBEdit30Exit();
    TabSheet7->SetTabVisible(ValorConfiguracao("CONTROLA_LUCRO_PERDA").AsFloat() == 1);
    HabilitaDesconto(!ExisteInstrucaoCampo("T"));
    AjustaDataDesconto();
    const std::string origem = T().FieldByName("ORIGEM").AsString();
    MostraDocumentoOrigem(origem == "F");
    // The insert state is tested first, so a new title is fully open whatever its origin. After
    // that the origins "F" and "M" are locked and "P" is a forecast. The remaining ones depend on
    // the user's own ALTERAR_TITULO: "1" gives Completo, anything else, a user without a record
    // included, gives Restrito.
    if (T().State() == db::dsInsert) {
        AplicaPerfil(PerfilTitulo::Novo);
    } else if (origem == "F" || origem == "M") {
        AplicaPerfil(PerfilTitulo::Bloqueado);
    } else if (origem == "P") {
        AplicaPerfil(PerfilTitulo::Previsao);
    } else {
        const rtl::Variant alterar = BuscaValorCampo("KORVA_RH.FUNCIONARIO", "ALTERAR_TITULO", "USERNAME", "",
                                                     rtl::Variant(rtl::Trim(UsuarioBanco())));
        AplicaPerfil(Texto(alterar) == "1" ? PerfilTitulo::Completo : PerfilTitulo::Restrito);
    }
    if (origem == "D" && !T().FieldByName("ID_ESPECIE_COBRANCA").IsNull()) {
        const std::string tipo = Texto(BuscaValorCampo("KORVA_FIN.ESPECIE_COBRANCA", "TIPO", "ID_ESPECIE_COBRANCA", "",
                                                       T().FieldByName("ID_ESPECIE_COBRANCA").Value()));
        // A "CO" charge type dictates the bank, so the bank is closed. A title that already has a
        // correspondent bank is left open, because ValidaContaCorrente has moved its bank to that
        // of the linked account.
        const bool trava = tipo == "CO" && T().FieldByName("BANCO_CORRESPONDENTE").IsNull();
        DBEdit27->SetEnabled(!trava);
        DBEdit27->SetColor(trava ? ui::clBtnFace : ui::clWindow);
        b_banco->SetEnabled(!trava);
    }
    // What was generated for the previous title must not count for this one.
    gerou_parcela = gerou_abatimento_integral = 0;
    if (rtl::UpperCase(Texto(ValorConfiguracao("CALCULO_FATURAMENTO"))) == "METODO_C") {
        // titles of the integration keep their number editable
        const bool integrado = !T().FieldByName("NUMERO_RECNO_DATAFLEX").IsNull() ||
                               (!T().FieldByName("DATA_INTEGRACAO").IsNull() && origem == "F");
        if (integrado) {
            // Both calls are needed: Trava lifts the read-only state and the colour but does not
            // enable the control.
            DBEdit1->SetEnabled(true);
            Trava(DBEdit1, false);
        }
    }
    // For "Diversos", the first origin, the issuer can be filled in only where the setting turns
    // it on. The other origins are handled in RaruzoDBRadioGroup1Change when the user switches.
    if (RaruzoDBRadioGroup1->ItemIndex() == 0) {
        const bool emitente = ValorConfiguracao("UTILIZA_EMITENTE_TITULO").AsFloat() != 0;
        DBEdit14->SetEnabled(emitente);
        DBEdit14->SetColor(emitente ? ui::clWindow : ui::clBtnFace);
        b_emitente->SetEnabled(emitente);
    }
    const bool contas = ValorConfiguracao("CONTA_CORRENTE_TITULO_RECEBER").AsFloat() == 1;
    for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit17), static_cast<ui::TControl*>(b_conta_corrente),
                            static_cast<ui::TControl*>(DBText27), static_cast<ui::TControl*>(lbContaCorrente)})
        c->SetVisible(contas);
    const rtl::Variant nacional = ValorConfiguracao("MOEDA_NACIONAL");
    const bool estrangeira = T().FieldByName("CODIGO_INDICE").AsFloat() != nacional.AsFloat();
    // The day's quotation is shown only for a title that has a currency, and one other than the
    // national one.
    pnCotacaoDia->SetVisible(!T().FieldByName("CODIGO_INDICE").IsNull() && estrangeira);
    // Tested so that this block can only narrow what the profile allowed. Without it, a title with
    // no receipts would get its currency opened again in the profiles that lock it.
    if (b_indice->Enabled()) {
        // a title with receipts keeps its currency
        const bool recebido = !Q_Baixa->IsEmpty();
        DBEdit13->SetEnabled(!recebido);
        DBEdit13->SetColor(recebido ? ui::clBtnFace : ui::clWindow);
        b_indice->SetEnabled(!recebido);
    }
    MostraResumo();
    DBEdit30Exit();
    if (T().State() == db::dsEdit) {
        // a title that reimburses a supplier advance keeps its client
        db::TQuery q("Q_Resarcimento");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT /*PRG #4050*/ COUNT(*) FROM KORVA_FIN.ADIANTAMENTO_RESARCIMENTO WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
        // A title that is in edit state already has its key, so the count can be trusted to
        // concern this title; for one still being inserted the query is not run.
        q.ParamByName("chave").SetValue(T().FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
        q.Open();
        if (q.Fields()[0].AsInteger() > 0) Par(DBEdit2, b_cliente, false);
    }
    // The bank and account as loaded. ValidaContaCorrente compares with them and looks up an
    // account again only if one of the two has changed.
    old_banco = T().FieldByName("CODIGO_BANCO").AsFloat();
    old_conta = T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    // origin options: a new title switches only between "Diversos" and "Previsões"
    RaruzoDBRadioGroup1->SetReadOnly(!(origem != "F" && T().State() == db::dsInsert));
    // The local company is closed as soon as the title has an instruction of kind "L", in the way
    // the discount above is closed by one of kind "T".
    HabilitaEmpresaLocal(!ExisteInstrucaoCampo("L"));
    if (!ImpressaoBoletoPelaTelaTituloReceber) FocaPrimeiroCampo();
    AbreBoletos();
    MostraCifrasMoedaNacional();
    Q_ParametrosVenda->Close();
    Q_ParametrosVenda->ParamByName("codigo_empresa").SetValue(T().FieldByName("CODIGO_EMPRESA").Value());
    Q_ParametrosVenda->Open();
    CriaAcompanhamento();
    if (T().FieldByName("SEQUENCIAL_ROMANEIO").AsFloat() != 0) {
        // a title with a packing list keeps its client and companies
        RaruzoDBRadioGroup1->SetEnabled(false);
        Par(DBEdit2, b_cliente, false);
        Par(DBEdit11, b_Local, false);
        Par(DBEdit30, b_empresa, false);
    }
    // Comes after AplicaPerfil, which has set the same date field, so the list's decision is the
    // one that holds.
    ConfiguraDataEmissao();
    ConfiguraAprovacao();
    // Only where titles go through approval does an approved or sent one lock.
    if (ExigeAprovacao() && T().FieldByName("MANUAL").AsInteger() == 1 && origem == "D" &&
        T().FieldByName("SITUACAO_APROVACAO").AsString() != "P" && T().State() != db::dsInsert)
        HabilitaCamposTitulo(false);
}

// Works out the daily interest and the fine from the charge type's rates. It touches no field or
// control; the results come back through the last two parameters. A zero rate leaves its result as
// the caller passed it, so values typed by hand survive.
void TF_Titulo_Receber_Novo_Detalhe::AplicaMoraMulta(double valor, double moraEspecie, double multaEspecie,
                                                     const std::string& calculoMora, const std::string& calculoMulta,
                                                     double& moraDiaria, double& multaTitulo) {
    // METODO_C takes the rate as an amount per day; other settings take it as a percentage of the
    // title's value. For a value of 1000 and a rate of 0.1, METODO_C gives 0.1 a day and the
    // ordinary method 1000 * 0.1 / 100 = 1.
    if (moraEspecie != 0) moraDiaria = rtl::UpperCase(calculoMora) == "METODO_C" ? moraEspecie : valor * moraEspecie / 100;
    // The other way round from the interest above: here METODO_C is the percentage and the
    // ordinary method is the fixed amount. For a value of 1000 and a rate of 2, METODO_C gives
    // 1000 * 2 / 100 = 20 and the ordinary method gives 2.
    if (multaEspecie != 0) multaTitulo = rtl::UpperCase(calculoMulta) == "METODO_C" ? valor * multaEspecie / 100 : multaEspecie;
}

// Fills in the charge type's description and, for a "Diversos" title, applies its rules. A type
// "CO" imposes its bank and hands its rates to DBEdit4Exit through mora and multa; other types
// free the bank, the interest and the fine.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit8Exit() {
    if (!EditandoOuInserindo()) return;
    const db::TField& id = T().FieldByName("ID_ESPECIE_COBRANCA");
    T().FieldByName("DESCRICAO_ESPECIE_COBRANCA")
        .SetValue(id.IsNull() ? rtl::Variant("< Todos >")
                              : BuscaValorCampo("KORVA_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA", "",
                                                rtl::Variant(id.AsString())));
    // The charge type's bank and rates are applied to "Diversos" alone. For the other origins the
    // fields are opened and the method ends before the account is cleared, so their account is
    // kept.
    if (RaruzoDBRadioGroup1->ItemIndex() != 0) {
        Trava(DBEdit27, false);
        b_banco->SetEnabled(true);
        Trava(DBEdit6, false);
        Trava(DBEdit5, false);
        return;
    }
    db::TQuery q("Q_EspecieCobranca");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT /*PRG #4050*/ TIPO, CODIGO_BANCO, PERCENTUAL_MORA_DIARIA, MULTA FROM KORVA_FIN.ESPECIE_COBRANCA "
                    "WHERE ID_ESPECIE_COBRANCA = :id");
    q.ParamByName("id").SetValue(id.Value());
    q.Open();
    // The account must be emptied before DBEdit27Exit runs below, since that call may propose the
    // bank's default account. Clearing it afterwards would wipe the proposal.
    LimpaContaCorrente();
    // An empty charge type also ends here, because comparing with a null finds no row. The rates
    // go back to zero so that DBEdit4Exit stops applying those of an earlier "CO" type.
    if (q.IsEmpty() || q.FieldByName("TIPO").AsString() != "CO") {
        Trava(DBEdit27, false);
        b_banco->SetEnabled(true);
        mora = multa = 0;
        Trava(DBEdit6, false);
        Trava(DBEdit5, false);
        return;
    }
    T().FieldByName("CODIGO_BANCO").SetValue(q.FieldByName("CODIGO_BANCO").Value());
    DBEdit27Exit();  // the name, and the bank's default account when the bank changed
    // Takes the bank just set as the old one, so that a later exit from the field does not see a
    // change and propose the default account a second time.
    DBEdit27Enter();
    Trava(DBEdit27, true);
    b_banco->SetEnabled(false);
    // The rates are only remembered here. The title's interest and fine change when DBEdit4Exit
    // runs, because the amounts depend on the value.
    mora = q.FieldByName("PERCENTUAL_MORA_DIARIA").AsFloat();
    multa = q.FieldByName("MULTA").AsFloat();
}

// Does two things when the value is left. For a title being inserted it fills in the converted
// amounts and the quotation. Then, for a "Diversos" title in edit or insert, it turns the charge
// type's rates into interest and fine and locks those fields.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit4Exit() {
    if (!MainTable) return;
    // Writes a field only if the dataset has it, so that a dataset without some of these
    // calculated columns can still be used.
    auto poe = [this](const char* campo, const rtl::Variant& v) {
        if (db::TField* f = T().FindField(campo)) f->SetValue(v);
    };
    if (T().State() == db::dsInsert) {
        Q_Cotacao->Close();
        Q_Cotacao->ParamByName("HOJE").SetValue(T().FieldByName("DATA_EMISSAO").Value());
        Q_Cotacao->ParamByName("ORIGEM").SetAsString(Texto(T().FieldByName("ORIGEM").Value()));
        Q_Cotacao->ParamByName("VALOR").SetValue(T().FieldByName("VALOR").Value());
        Q_Cotacao->ParamByName("CODIGO_INDICE").SetValue(T().FieldByName("CODIGO_INDICE").Value());
        Q_Cotacao->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(T().FieldByName("CHAVE").Value());
        Q_Cotacao->Open();
        // The value is multiplied by the rate of the title's currency. With a value of 100 and a
        // rate of 5, the open, converted and updated amounts become 500, while
        // VALOR_TOTAL_CONVERTIDO keeps the 100 in the title's own currency.
        const double valor = T().FieldByName("VALOR").AsFloat();
        const double r = CotacaoIndice(T().FieldByName("CODIGO_INDICE").AsFloat());
        // The test is on index code 1 itself, not on the MOEDA_NACIONAL setting that the display
        // code compares with. For code 1 the open amount and the converted total are left alone.
        if (T().FieldByName("CODIGO_INDICE").AsFloat() != 1) {
            poe("VALOR_ABERTO", rtl::Variant(valor * r));
            poe("VALOR_TOTAL_CONVERTIDO", rtl::Variant(valor));
        }
        poe("VALOR_CONVERTIDO", rtl::Variant(valor * r));
        poe("VALOR_ATUALIZADO", rtl::Variant(valor * r));
        poe("VALOR_CAMBIO", Q_Cotacao->FieldByName("VALOR_CAMBIO").Value());
        poe("COTACAO_HOJE", Q_Cotacao->FieldByName("COTACAO_HOJE").Value());
    }
    if (RaruzoDBRadioGroup1->ItemIndex() != 0 || !EditandoOuInserindo()) return;
    // Start from what the title already holds, because AplicaMoraMulta does not set the result of
    // a rate that is zero.
    double moraDiaria = T().FieldByName("MORA_DIARIA").AsFloat();
    double multaTitulo = T().FieldByName("MULTA").AsFloat();
    std::string calculoMora, calculoMulta;
    try {
        calculoMora = Texto(ValorConfiguracao("CALCULO_MORA"));
        calculoMulta = Texto(ValorConfiguracao("CALCULO_MULTA"));
    } catch (const std::exception&) {
        // an unreadable setting is the ordinary method
    }
    AplicaMoraMulta(T().FieldByName("VALOR").AsFloat(), mora, multa, calculoMora, calculoMulta, moraDiaria, multaTitulo);
    // A rate that is not zero owns the field: the amount is written and the user cannot change it.
    // With a zero rate nothing is written and the field is opened for typing. The fine below
    // follows the same rule on its own.
    if (mora != 0) T().FieldByName("MORA_DIARIA").SetAsFloat(moraDiaria);
    Trava(DBEdit6, mora != 0);
    if (multa != 0) T().FieldByName("MULTA").SetAsFloat(multaTitulo);
    Trava(DBEdit5, multa != 0);
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit7Exit() {
    if (!EditandoOuInserindo()) return;
    // An emptied discount is stored as zero before the discount date is adjusted, so the date is
    // worked out from a number and not from a null.
    if (T().FieldByName("DESCONTO").IsNull()) T().FieldByName("DESCONTO").SetAsFloat(0);
    AjustaDataDesconto();
}

// Follows a change of currency: the currency signs, the description and the day's quotation are
// updated, and the amounts take over the display format of VALOR. The texts and the quotation
// panel change only in edit or insert; the signs and the formats are refreshed in other states
// too.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit13Exit() {
    if (!MainTable) return;
    const rtl::Variant nacional = ValorConfiguracao("MOEDA_NACIONAL");
    const db::TField& indice = T().FieldByName("CODIGO_INDICE");
    const bool estrangeira = indice.AsFloat() != nacional.AsFloat();
    MostraCifrasMoedaNacional();
    if (EditandoOuInserindo()) {
        T().FieldByName("DESCRICAO_INDICE").SetValue(BuscaValorCampo("KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "", indice.Value()));
        const bool cotacao = !indice.IsNull() && estrangeira;
        if (cotacao) {
            db::TQuery q("Q_CotacaoDia");
            q.SetDatabaseName("Data_Base");
            // The database builds the whole caption, date and rate, from its own current day. The
            // mask shows five decimals and has room for four digits before the decimal sign, which
            // follows the session's settings.
            q.SQL().SetText("SELECT /*PRG #4050*/ TO_CHAR(TRUNC(SYSDATE), 'DD/MM/YYYY') || ' - R$ ' || "
                            "TO_CHAR(KORVA_FIN.VALOR_INDICE(:indice, TRUNC(SYSDATE)), 'FM9999D00000') COTACAO FROM DUAL");
            q.ParamByName("indice").SetValue(indice.Value());
            q.Open();
            Label45->SetCaption(q.Fields()[0].AsString());
            if (db::TField* f = T().FindField("COTACAO_DIA")) f->SetValue(q.Fields()[0].Value());
        }
        // For an empty or national currency the quotation is hidden, though its last caption stays
        // in the label.
        Label45->SetVisible(cotacao);
        pnCotacaoDia->SetVisible(cotacao);
    }
    const std::string formato = T().FieldByName("VALOR").DisplayFormat();
    for (const char* c : {"MULTA", "VALOR_ATUALIZADO", "VALOR_CONVERTIDO", "VALOR_ABERTO", "DESPESAS", "ABATIMENTO"})
        if (db::TField* f = T().FindField(c)) f->SetDisplayFormat(formato);
    // The receipts' field is reached only while the query is open, since this handler can run
    // before FormShow has opened it.
    if (Q_Baixa->Active())
        if (db::TField* f = Q_Baixa->FindField("VALOR_RECEBIDO")) f->SetDisplayFormat(formato);
}

// Fills in the client's name and CGC and proposes the client as assignor. NomeDaParte aborts for
// an inactive client, and then neither the CGC label nor the assignor changes. Empty text and
// browse state do nothing.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit2Exit() {
    if (!MainTable || DBEdit2->Text().empty() || MainTable->State() == db::dsBrowse) return;
    const rtl::Variant codigo = T().FieldByName("CODIGO_CLIENTE").Value();
    NomeDaParte("CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Cliente");
    const rtl::Variant cgc = BuscaValorCampo("KORVA_FIN.CLIENTE", "CGC", "CODIGO_CLIENTE", "", codigo);
    Label32->SetCaption(Texto(cgc));
    // Only a missing or zero assignor is filled in, so one chosen earlier survives a change of
    // client.
    if (T().FieldByName("CODIGO_CEDENTE").AsFloat() == 0) {
        T().FieldByName("CODIGO_CEDENTE").SetValue(codigo);
        NomeDaParte("CODIGO_CEDENTE", "RAZAO_SOCIAL_CEDENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Cedente");
    }
}

// Empties the key, the number and the name together, since a number without its key would point to
// no account. The correspondent fields are left alone. The title has to be in edit or insert.
void TF_Titulo_Receber_Novo_Detalhe::LimpaContaCorrente() {
    if (!MainTable) return;
    T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
    T().FieldByName("NUMERO_CONTA").Clear();
    T().FieldByName("NOME_CONTA_CORRENTE").Clear();
}

// Checks the title's account before it is accepted and resolves correspondent accounts. It
// compares the current bank and account with the last accepted ones, looks the account up if
// something changed, and either aborts with a message or makes the new pair the accepted one. It
// changes fields of the title, so the title must be in edit or insert.
void TF_Titulo_Receber_Novo_Detalhe::ValidaContaCorrente() {
    db::TDataSet& t = T();
    new_banco = t.FieldByName("CODIGO_BANCO").AsFloat();
    new_conta = t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    // Does not return: after the message it aborts the operation under way. PesquisarConta is set
    // first, so that the next exit from the account field searches again. The old bank and account
    // stay as they were, and a retry is still seen as a change.
    auto recusa = [&](const std::string& m, ui::TMsgDlgType tipo) {
        PesquisarConta = true;
        ui::MessageDlg(m, tipo, ui::mbOK);
        rtl::Abort();
    };
    // A title that has been settled keeps its account without any check; only the old values at
    // the end are refreshed.
    if (t.FieldByName("DATA_BAIXA").IsNull()) {
        const bool mudou = old_conta != new_conta || old_banco != new_banco;
        if (!t.FieldByName("NUMERO_CONTA").IsNull() && mudou) {
            db::TQuery q("Q_ValidaConta");
            q.SetDatabaseName("Data_Base");
            // Account and bank are matched together, so an account of another bank gives no row
            // and is refused as invalid. The outer join brings in the linked account where there
            // is one and still returns the accounts that have none.
            q.SQL().SetText(
                "SELECT /*PRG #4050*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NOME, C.NUMERO_CONTA, C.CODIGO_EMPRESA, "
                "NVL(B.BANCO_CORRESPONDENTE, 0) BANCO_CORRESPONDENTE, C.SEQ_CONTA_CORRESPONDENTE, "
                "L.NUMERO_CONTA NUMERO_LIGADA, L.CODIGO_BANCO BANCO_LIGADA, L.NOME NOME_LIGADA, B.NOME NOME_BANCO "
                "FROM KORVA_FIN.CONTA_CORRENTE C JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO "
                "LEFT JOIN KORVA_FIN.CONTA_CORRENTE L ON L.SEQUENCIAL_CONTA_CORRENTE = C.SEQ_CONTA_CORRESPONDENTE "
                "WHERE C.SEQUENCIAL_CONTA_CORRENTE = :conta AND C.CODIGO_BANCO = :banco");
            q.ParamByName("conta").SetValue(t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
            q.ParamByName("banco").SetValue(t.FieldByName("CODIGO_BANCO").Value());
            q.Open();
            if (q.IsEmpty()) {
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
                t.FieldByName("NOME_CONTA_CORRENTE").Clear();
                recusa("Conta corrente inválida ou não pertence ao banco informado!", ui::TMsgDlgType::mtError);
            }
            // Where local companies are used, the account must belong to the title's local company
            // exactly; being in the same company group is not enough here, unlike in the searches.
            if (nUtilizaEmpresaLocal == 1 &&
                t.FieldByName("CODIGO_EMPRESA_LOCAL").AsFloat() != q.FieldByName("CODIGO_EMPRESA").AsFloat()) {
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
                t.FieldByName("NOME_CONTA_CORRENTE").Clear();
                recusa("A Conta Corrente informada pertence a outra empresa. Por favor verifique!", ui::TMsgDlgType::mtError);
            }
            t.FieldByName("NOME_CONTA_CORRENTE").SetValue(q.FieldByName("NOME").Value());
            // Both conditions are needed: the bank works through a correspondent and this account
            // names the account it is linked to. If one is missing, the account is used as typed.
            const bool ligada = q.FieldByName("BANCO_CORRESPONDENTE").AsFloat() == 1 &&
                                q.FieldByName("SEQ_CONTA_CORRESPONDENTE").AsFloat() != 0;
            if (!ligada) {
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
                t.FieldByName("SEQ_CONTA_CORRESPONDENTE").Clear();
                t.FieldByName("BANCO_CORRESPONDENTE").Clear();
            } else {
                // the title moves to the linked account and keeps the typed one as correspondent
                const rtl::Variant digitada = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value();
                // The typed bank is kept before CODIGO_BANCO is overwritten below. Example:
                // account 10 of bank 900 is linked to account 25 of bank 1. The title ends with
                // account 25 and bank 1, and keeps 10 and 900 in SEQ_CONTA_CORRESPONDENTE and
                // BANCO_CORRESPONDENTE.
                const rtl::Variant bancoDigitado = t.FieldByName("CODIGO_BANCO").Value();
                t.FieldByName("SEQ_CONTA_CORRESPONDENTE").SetValue(digitada);
                t.FieldByName("BANCO_CORRESPONDENTE").SetValue(bancoDigitado);
                t.FieldByName("NUMERO_CONTA_CORRES").SetValue(q.FieldByName("NUMERO_CONTA").Value());
                t.FieldByName("NOME_BANCO_CORRESPONDENTE").SetValue(q.FieldByName("NOME_BANCO").Value());
                t.FieldByName("NOME_CONTA_CORRES").SetValue(q.FieldByName("NOME").Value());
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value());
                t.FieldByName("CODIGO_BANCO").SetValue(q.FieldByName("BANCO_LIGADA").Value());
                t.FieldByName("NUMERO_CONTA").SetValue(q.FieldByName("NUMERO_LIGADA").Value());
                t.FieldByName("NOME_CONTA_CORRENTE").SetValue(q.FieldByName("NOME_LIGADA").Value());
            }
        } else if (old_conta != new_conta && !t.FieldByName("BANCO_CORRESPONDENTE").IsNull()) {
            // an account that is not active ("S") is refused
            const rtl::Variant ativa = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "ATIVA", "SEQUENCIAL_CONTA_CORRENTE", "",
                                                       t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
            // Only a title without an account number comes here, because a changed account that
            // has a number takes the first branch.
            if (Texto(ativa) != "S") {
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
                recusa("Número da conta inválido! Verifique!", ui::TMsgDlgType::mtWarning);
            }
        }
        // Without a number, the key, the names and the correspondent data go too, so that no
        // account stays attached out of the user's sight.
        if (t.FieldByName("NUMERO_CONTA").IsNull())
            for (const char* c : {"SEQUENCIAL_CONTA_CORRENTE", "NOME_CONTA_CORRENTE", "NOME_BANCO_CORRESPONDENTE",
                                  "NOME_CONTA_CORRES", "SEQ_CONTA_CORRESPONDENTE", "BANCO_CORRESPONDENTE", "NUMERO_CONTA_CORRES"})
                t.FieldByName(c).Clear();
    }
    // Read again from the title and not from new_banco and new_conta, because the linked account
    // may have replaced both since they were taken. In the example above the accepted pair is bank
    // 1 and account 25.
    old_banco = t.FieldByName("CODIGO_BANCO").AsFloat();
    old_conta = t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
}

// Decides from the commitment's accounting account what may be entered as cost object. One linked
// object is filled in and locked; a cost centre with another number of objects leaves the choice
// to the user; no cost centre clears the object and locks it. Q_ContaContabil stays open
// afterwards, and the cost object search reads it.
void TF_Titulo_Receber_Novo_Detalhe::verifica_conta_contabil(double codigo_empenho) {
    db::TQuery& q = *Q_ContaContabil;
    q.Close();
    q.ParamByName("codigo_empenho").SetAsFloat(codigo_empenho);
    q.ParamByName("codigo_empresa").SetValue(T().FieldByName("CODIGO_EMPRESA").Value());
    q.Open();
    // Puts a title that was only being viewed into edit, so that the writes below work. A call
    // therefore has an effect on the dataset's state even if no value changes.
    if (T().State() == db::dsBrowse) T().Edit();
    // No row counts as no cost centre, which leads to the last case: the cost object is cleared
    // and locked.
    const double centro = q.IsEmpty() ? 0 : q.FieldByName("POSSUI_CENTRO_CUSTO").AsFloat();
    const double objetos = q.IsEmpty() ? 0 : q.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat();
    if (centro == 1 && objetos == 1) {
        if (EditandoOuInserindo()) {
            T().FieldByName("CODIGO_OBJETO_CUSTO").SetValue(q.FieldByName("CODIGO_OBJETO_CUSTO").Value());
            T().FieldByName("DESCRICAO_OBJETO_CUSTO").SetValue(q.FieldByName("DESCRICAO").Value());
        }
        b_objeto_custo->SetEnabled(false);
        Trava(DBEdit15, true);
        return;
    }
    // Reached with a cost centre and, say, 0 or 3 linked objects. The object already on the title
    // is kept and the user may change it.
    if (centro != 0) {
        b_objeto_custo->SetEnabled(true);
        Trava(DBEdit15, false);
        return;
    }
    if (EditandoOuInserindo()) {
        T().FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        T().FieldByName("DESCRICAO_OBJETO_CUSTO").Clear();
    }
    b_objeto_custo->SetEnabled(false);
    Trava(DBEdit15, true);
}

// ------------------------------------------------------------- look-ups

namespace {

// The company group of :empresa: the company itself or one it is a branch of.
const char* const kGrupoEmpresa =
    "(%s = :empresa OR %s IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :empresa))";

// Writes the column name into both places of the group condition. Each pass replaces the first
// "%s" left, so two passes fill the two. The name goes into the SQL as it is, so pass a fixed
// column name. The result still holds :empresa, which the caller has to bind or replace.
std::string GrupoEmpresa(const std::string& coluna) {
    std::string s = kGrupoEmpresa;
    for (int i = 0; i < 2; ++i) s.replace(s.find("%s"), 2, coluna);
    return s;
}

}  // namespace

// Runs a search for one edit and treats the result like typed input. resultField counts columns
// from 1: it is 2 where the code is the second column and 1 for the charge types, whose code comes
// first. With wordSearch true the SQL must contain :wordsearch. A null result means nothing was
// chosen and leaves the title untouched.
void TF_Titulo_Receber_Novo_Detalhe::Pesquisa(ui::TDBEdit* edit, const std::string& sql, int resultField, bool wordSearch) {
    if (edit->CanFocus()) edit->SetFocus();
    // The search form is shared, so its query, result column and mode are set again for each
    // search; what an earlier search left there must not be relied on.
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(sql);
    p.ResultField = resultField;
    p.WordSearch = wordSearch;
    const rtl::Variant v = p.Open();
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(T());
    T().FieldByName(edit->DataField()).SetValue(v);
    // Setting the field from code does not run the exit handler, so it is called here. It fills in
    // the name and makes the same checks as for a typed code, and it may abort.
    if (edit->OnExit) edit->OnExit(edit);
}

namespace {

// The clients' search, with or without their CGC column.
std::string PesquisaClientes(bool cgc) {
    // The CGC comes third, so the code is the second column with or without it and callers can
    // pass 2 in both cases.
    return std::string("SELECT /*PRG #4050*/ C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\"") +
           (cgc ? ", C.CGC \"CGC\"" : "") +
           " FROM KORVA_FIN.CLIENTE C, KORVA_VEN.V_ENTIDADE V WHERE V.ID_ENTIDADE = C.ID_ENTIDADE "
           "AND C.RAZAO_SOCIAL LIKE :wordsearch ORDER BY 1";
}

}  // namespace

void TF_Titulo_Receber_Novo_Detalhe::btnCedenteClick() {
    if (edtCedente->CanFocus()) edtCedente->SetFocus();
    Pesquisa(edtCedente, PesquisaClientes(true), 2, true);
}

// Gives the look-up buttons their searches and the edits their F3 key. The SQL texts that depend
// on the title are put together inside the handlers, at the click, so they see the current client,
// company and commitment.
void TF_Titulo_Receber_Novo_Detalhe::InstalaPesquisas() {
    b_cliente->OnClick = [this](ui::TObject*) { Pesquisa(DBEdit2, PesquisaClientes(true), 2, true); };
    btnCedente->OnClick = [this](ui::TObject*) { btnCedenteClick(); };
    b_emitente->OnClick = [this](ui::TObject*) { Pesquisa(DBEdit14, PesquisaClientes(false), 2, true); };
    b_representante->OnClick = [this](ui::TObject*) {
        std::string sql =
            "SELECT /*PRG #4050*/ R.RAZAO_SOCIAL \"Razão Social\", R.CODIGO_REPRESENTANTE \"Código\" "
            "FROM KORVA_FIN.REPRESENTANTE R, KORVA_VEN.V_ENTIDADE V WHERE V.ID_ENTIDADE = R.ID_ENTIDADE "
            "AND R.RAZAO_SOCIAL LIKE :wordsearch";
        if (Texto(ValorConfiguracao("FILTRA_AGENTE_TITULO_RECEBER")) == "1") {
            // the client's own agents; the client code is a number, written as such
            const double cliente = T().FieldByName("CODIGO_CLIENTE").AsFloat();
            sql += " AND R.CODIGO_REPRESENTANTE IN (SELECT CR.CODIGO_REPRESENTANTE FROM KORVA_FIN.CLIENTE_REPRESENTANTE CR "
                   "WHERE CR.CODIGO_CLIENTE = " + rtl::IntToStr(static_cast<int64_t>(cliente)) + ")";
        }
        // The order goes on last, since the filter above may have been added after the base text.
        Pesquisa(DBEdit16, sql + " ORDER BY 1", 2, true);
    };
    b_empenho->OnClick = [this](ui::TObject*) {
        std::string sql =
            "SELECT /*PRG #4050*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM KORVA_GER.EMPENHO E, "
            "KORVA_GER.GRUPO_EMPENHO G WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('R', 'I') "
            "AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND E.DESCRICAO LIKE :wordsearch";
        if (plano_contas_unificado == 1) {
            const double empresa = T().FieldByName("CODIGO_EMPRESA").AsFloat();
            std::string grupo = GrupoEmpresa("CC.CODIGO_EMPRESA");
            // Pesquisa takes a finished text and binds no company, so the number is written in
            // place of each ":empresa", which is 8 characters long. The digits put in do not
            // contain that text, so the loop ends.
            for (size_t i; (i = grupo.find(":empresa")) != std::string::npos;) grupo.replace(i, 8, rtl::IntToStr(static_cast<int64_t>(empresa)));
            // Offers only accounts without sub-accounts, the same rule by which DBEdit3Exit
            // refuses a typed one.
            sql += " AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = E.CODIGO_EMPENHO AND " + grupo +
                   " AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0)";
        }
        Pesquisa(DBEdit3, sql + " ORDER BY 2", 2, true);
    };
    b_banco->OnClick = [this](ui::TObject*) {
        Pesquisa(DBEdit27, "SELECT /*PRG #4050*/ B.NOME \"Nome\", B.CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO B "
                           "WHERE B.NOME LIKE :wordsearch ORDER BY 1", 2, true);
    };
    const std::string empresas =
        "SELECT /*PRG #4050*/ E.RAZAO_SOCIAL \"Empresa\", E.CODIGO_EMPRESA \"Código\" FROM KORVA_FIS.EMPRESA E "
        "WHERE E.RAZAO_SOCIAL LIKE :wordsearch AND KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1 ORDER BY 1";
    // The text is captured by value, because the local string is gone by the time the button is
    // clicked.
    b_empresa->OnClick = [this, empresas](ui::TObject*) { Pesquisa(DBEdit30, empresas, 2, true); };
    b_Local->OnClick = [this, empresas](ui::TObject*) { Pesquisa(DBEdit11, empresas, 2, true); };
    B_Especie->OnClick = [this](ui::TObject*) {
        Pesquisa(DBEdit12, "SELECT /*PRG #4050*/ E.DESCRICAO \"Descrição\", E.CODIGO_ESPECIE \"Código\" "
                           "FROM KORVA_FIN.ESPECIE_TITULO E ORDER BY E.DESCRICAO", 2, false);
    };
    b_indice->OnClick = [this](ui::TObject*) {
        Pesquisa(DBEdit13, "SELECT /*PRG #4050*/ I.DESCRICAO \"Descricao\", I.CODIGO_INDICE \"Código\" FROM KORVA_FIN.INDICE I",
                 2, false);
    };
    b_Especie_Cobranca->OnClick = [this](ui::TObject*) {
        Pesquisa(DBEdit8, "SELECT /*PRG #4050*/ E.ID_ESPECIE_COBRANCA \"Código\", E.DESCRICAO \"Descrição\" "
                          "FROM KORVA_FIN.ESPECIE_COBRANCA E WHERE E.DESCRICAO LIKE :wordsearch ORDER BY 2", 1, true);
    };
    b_objeto_custo->OnClick = [this](ui::TObject*) {
        if (DBEdit15->CanFocus()) DBEdit15->SetFocus();
        std::string sql = "SELECT /*PRG #4050*/ O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" "
                          "FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1";
        if (plano_contas_unificado == 1) {
            // Opens Q_ContaContabil for the current commitment, which the next test reads. It may
            // also put the title into edit and fill in, clear or lock the cost object.
            verifica_conta_contabil(T().FieldByName("CODIGO_EMPENHO").AsFloat());
            // The list is narrowed only when there is a choice among linked objects. With a count
            // of 3 just those three are offered; with 0 or 1 the search shows the active objects
            // without this filter.
            if (!Q_ContaContabil->IsEmpty() && Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsFloat() > 1)
                sql += " AND O.CODIGO_OBJETO_CUSTO IN (SELECT C.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C "
                       "WHERE C.CODIGO_CONTA_CONTABIL = " +
                       rtl::IntToStr(static_cast<int64_t>(Q_ContaContabil->FieldByName("CODIGO_CONTA_CONTABIL").AsFloat())) + ")";
        }
        const rtl::Variant v = F_PesquisaGlobal5->Open(sql, 2, 1, 3, pgWordSearch, "");
        if (v.IsNull()) return;
        forms::PoeEmEdicao(T());
        T().FieldByName("CODIGO_OBJETO_CUSTO").SetValue(v);
        DBEdit15Exit();
    };
    b_conta_corrente->OnClick = [this](ui::TObject*) {
        if (DBEdit17->CanFocus()) DBEdit17->SetFocus();
        const rtl::Variant chave = pesquisaContaCorrente(5);
        if (chave.IsNull()) return;
        forms::PoeEmEdicao(T());
        // Sets the key straight from the search and reads number and name by it. The number alone
        // would not do, since several accounts can share one.
        T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(chave);
        T().FieldByName("NUMERO_CONTA")
            .SetValue(BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE", "", chave));
        T().FieldByName("NOME_CONTA_CORRENTE")
            .SetValue(BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NOME", "SEQUENCIAL_CONTA_CORRENTE", "", chave));
        // Must come after the number is set, because that change can raise the flag through
        // OnChange. The exact account is already known, and searching by number again could ask
        // the user a second time.
        PesquisarConta = false;
    };
    // F3 in a look-up edit clicks its search button while that is enabled
    const std::pair<ui::TDBEdit*, ui::TButton*> pares[] = {
        {DBEdit2, b_cliente}, {edtCedente, btnCedente}, {DBEdit14, b_emitente}, {DBEdit16, b_representante},
        {DBEdit3, b_empenho}, {DBEdit27, b_banco}, {DBEdit30, b_empresa}, {DBEdit11, b_Local},
        {DBEdit12, B_Especie}, {DBEdit13, b_indice}, {DBEdit8, b_Especie_Cobranca}, {DBEdit15, b_objeto_custo},
        {DBEdit17, b_conta_corrente}};
    for (const auto& [edit, botao] : pares)
        edit->OnKeyDown = [botao](ui::TObject*, ui::Word& key, ui::TShiftState) {
            if (key == 114 && botao->Enabled()) botao->Click();
        };
}

// Lets the user pick an account of the title's bank and returns the chosen column; 5 is the key,
// shown as "ID". It writes nothing to the title and gives null when nothing is chosen, so callers
// have to handle that. Where local companies are used, only accounts of the local company's group
// are listed.
rtl::Variant TF_Titulo_Receber_Novo_Detalhe::pesquisaContaCorrente(int colunaRetorno) {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    std::string sql =
        "SELECT /*PRG #6025*/ C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", B.NOME \"Banco\", A.NOME \"Agência\", "
        "C.SEQUENCIAL_CONTA_CORRENTE \"ID\" FROM KORVA_FIN.CONTA_CORRENTE C "
        "LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
        "JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO "
        "WHERE C.CODIGO_BANCO = :CODIGO_BANCO AND C.NOME LIKE :WORDSEARCH";
    if (nUtilizaEmpresaLocal == 1) sql += " AND " + GrupoEmpresa("C.CODIGO_EMPRESA");
    p.Query->SQL().SetText(sql + " ORDER BY 1");
    p.Query->ParamByName("CODIGO_BANCO").SetValue(T().FieldByName("CODIGO_BANCO").Value());
    if (nUtilizaEmpresaLocal == 1) p.Query->ParamByName("empresa").SetValue(T().FieldByName("CODIGO_EMPRESA_LOCAL").Value());
    p.ResultField = colunaRetorno;
    p.WordSearch = true;
    return p.Open();
}

// Puts the account's name on the title and tells whether the account exists. With no row it
// returns false and leaves the title as it was. The title must be in edit or insert.
bool TF_Titulo_Receber_Novo_Detalhe::BuscarDadosConta(double sequencial_conta_corrente) {
    db::TQuery q("Q_DadosConta");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT /*PRG #4050*/ C.NOME, B.CODIGO_BANCO, B.NOME NOME_BANCO, A.CODIGO_AGENCIA, A.NOME NOME_AGENCIA "
                    "FROM KORVA_FIN.CONTA_CORRENTE C JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO "
                    "LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                    "WHERE C.SEQUENCIAL_CONTA_CORRENTE = :conta");
    q.ParamByName("conta").SetAsFloat(sequencial_conta_corrente);
    q.Open();
    if (q.IsEmpty()) return false;
    T().FieldByName("NOME_CONTA_CORRENTE").SetValue(q.FieldByName("NOME").Value());
    return true;
}

// Finds the account for a typed number. It runs only after PesquisarConta was raised, and lowers
// the flag at once so that a second exit does not repeat the search. No number clears the account,
// fewer than two matches are settled without asking, and several matches let the user choose.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit17Exit() {
    if (!PesquisarConta || !MainTable) return;
    PesquisarConta = false;
    try {
        if (T().FieldByName("NUMERO_CONTA").IsNull()) {
            T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
            T().FieldByName("NOME_CONTA_CORRENTE").Clear();
            return;
        }
        db::TQuery q("Q_ContaNumero");
        q.SetDatabaseName("Data_Base");
        std::string sql = "SELECT /*PRG #4050*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NOME FROM KORVA_FIN.CONTA_CORRENTE C "
                          "WHERE C.CODIGO_BANCO = :banco AND C.NUMERO_CONTA = :numero";
        if (nUtilizaEmpresaLocal == 1) sql += " AND " + GrupoEmpresa("C.CODIGO_EMPRESA");
        q.SQL().SetText(sql);
        q.ParamByName("banco").SetValue(T().FieldByName("CODIGO_BANCO").Value());
        q.ParamByName("numero").SetAsString(T().FieldByName("NUMERO_CONTA").AsString());
        if (nUtilizaEmpresaLocal == 1) q.ParamByName("empresa").SetValue(T().FieldByName("CODIGO_EMPRESA_LOCAL").Value());
        q.Open();
        // If a number exists only in another company's accounts, the first query finds 0 rows and
        // this second one still finds the account.
        if (q.RecordCount() < 2) {
            // the bank's account of that number, whatever its company: the save's validation names another company's
            db::TQuery u("Q_ContaUnica");
            u.SetDatabaseName("Data_Base");
            u.SQL().SetText("SELECT /*PRG #4050*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NOME FROM KORVA_FIN.CONTA_CORRENTE C "
                            "WHERE C.CODIGO_BANCO = :banco AND C.NUMERO_CONTA = :numero ORDER BY C.SEQUENCIAL_CONTA_CORRENTE");
            u.ParamByName("banco").SetValue(T().FieldByName("CODIGO_BANCO").Value());
            u.ParamByName("numero").SetAsString(T().FieldByName("NUMERO_CONTA").AsString());
            u.Open();
            // Without a match the key and the name become null while the typed number stays in the
            // field for the user to correct.
            T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(u.IsEmpty() ? rtl::Variant::Null() : u.Fields()[0].Value());
            T().FieldByName("NOME_CONTA_CORRENTE").SetValue(u.IsEmpty() ? rtl::Variant::Null() : u.Fields()[1].Value());
            return;
        }
        ui::MessageDlg("Existem várias contas correntes com o número informado..\r Informe a conta corrente desejada na pesquisa a seguir!",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        const rtl::Variant chave = pesquisaContaCorrente(5);
        T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(chave);
        // Nothing was chosen among the accounts, so the number goes too; keeping it would leave a
        // number that does not say which account is meant.
        if (chave.IsNull()) {
            T().FieldByName("NUMERO_CONTA").Clear();
            T().FieldByName("NOME_CONTA_CORRENTE").Clear();
        } else {
            T().FieldByName("NUMERO_CONTA")
                .SetValue(BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE", "", chave));
            T().FieldByName("NOME_CONTA_CORRENTE")
                .SetValue(BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NOME", "SEQUENCIAL_CONTA_CORRENTE", "", chave));
        }
        // Writing the number above may have raised the flag again, though the account is settled.
        PesquisarConta = false;
    } catch (const rtl::EAbort&) {
        // Caught ahead of the general handler, so that an abort goes on and stops the action under
        // way instead of being taken for a failed look-up.
        throw;
    } catch (const std::exception&) {
        LimpaContaCorrente();  // a failed look-up empties the account
    }
}

// Fills in the name for a party's code and refuses an inactive party. It serves client, assignor,
// issuer and agent, which differ in the fields, the table and the word used in the message. The
// name is already on the title when the refusal aborts.
void TF_Titulo_Receber_Novo_Detalhe::NomeDaParte(const char* campoCodigo, const char* campoNome, const char* tabela,
                                                 const char* chave, const char* parte) {
    const rtl::Variant codigo = T().FieldByName(campoCodigo).Value();
    T().FieldByName(campoNome).SetValue(BuscaValorCampo(tabela, "RAZAO_SOCIAL", chave, "", codigo));
    // A code without a name ends here with no message; the check for an active party is made only
    // for one that was found.
    if (T().FieldByName(campoNome).AsString().empty()) return;
    if (!TF_Titulo_Receber_Novo::ParteAtiva(tabela, chave, codigo)) {
        ui::MessageDlg(TF_Titulo_Receber_Novo::MensagemParteInativa(parte), ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
}

void TF_Titulo_Receber_Novo_Detalhe::edtCedenteExit() {
    if (!MainTable || edtCedente->Text().empty() || MainTable->State() == db::dsBrowse) return;
    NomeDaParte("CODIGO_CEDENTE", "RAZAO_SOCIAL_CEDENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Cedente");
}

// Does not test for empty text as the assignor's handler does, so it also runs when the code has
// been deleted and the name is looked up anew.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit14Exit() {
    if (!EditandoOuInserindo()) return;
    NomeDaParte("CODIGO_CLIENTE_EMITENTE", "EMITENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "Emitente");
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit16Exit() {
    if (!EditandoOuInserindo()) return;
    NomeDaParte("CODIGO_REPRESENTANTE", "RAZAO_SOCIAL_REPRESENTANTE", "KORVA_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE",
                "Agente");
}

// Fills in the commitment's description and refuses one that cannot take entries. FormShow calls
// it as well, so a refused commitment on a stored title stops the set-up. The cost object is
// adjusted before the checks, so it may already have changed when the commitment is refused.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit3Exit() {
    if (!EditandoOuInserindo() || DBEdit3->Text().empty()) return;
    const rtl::Variant codigo = T().FieldByName("CODIGO_EMPENHO").Value();
    T().FieldByName("DESCRICAO_EMPENHO").SetValue(BuscaValorCampo("KORVA_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", "", codigo));
    if (plano_contas_unificado == 1) verifica_conta_contabil(T().FieldByName("CODIGO_EMPENHO").AsFloat());
    // Shows the reason, returns the focus to the commitment and aborts, so the code after a call
    // to it is not reached.
    auto recusa = [this](const std::string& m) {
        ui::MessageDlg(m, ui::TMsgDlgType::mtWarning, ui::mbOK);
        if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
        rtl::Abort();
    };
    db::TQuery q("Q_Empenho");
    q.SetDatabaseName("Data_Base");
    if (plano_contas_unificado != 0) {
        q.SQL().SetText("SELECT /*PRG #4050*/ KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) POSSUI_FILHO, "
                        "E.ATIVO, E.TIPO_EMPENHO_FINANCEIRO FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL CC "
                        "WHERE CC.CONTA = E.CODIGO_EMPENHO AND E.CODIGO_EMPENHO = :empenho AND " +
                        GrupoEmpresa("CC.CODIGO_EMPRESA"));
        q.ParamByName("empresa").SetValue(T().FieldByName("CODIGO_EMPRESA").Value());
    } else {
        // Without the unified chart there are no sub-accounts; the constant 0 gives both queries
        // the same columns, and the checks below serve both.
        q.SQL().SetText("SELECT /*PRG #4050*/ 0 POSSUI_FILHO, E.ATIVO, E.TIPO_EMPENHO_FINANCEIRO FROM KORVA_GER.EMPENHO E "
                        "WHERE E.CODIGO_EMPENHO = :empenho");
    }
    q.ParamByName("empenho").SetValue(codigo);
    q.Open();
    const bool conta = plano_contas_unificado != 0;
    // The checks go from level to existence to use, and the first one that fails gives the
    // message. An unknown commitment is reported as deactivated. Since that case aborts, the last
    // check can count on having a row.
    if (!q.IsEmpty() && q.FieldByName("POSSUI_FILHO").AsFloat() == 1)
        recusa("Não pode haver lançamentos para conta " + DBEdit3->Text() + " porque ela não é do Ultimo Nível");
    if (q.IsEmpty() || q.FieldByName("ATIVO").AsFloat() == 0) recusa(conta ? "Conta Contábil Desativada!!" : "Empenho Desativado!!");
    if (q.FieldByName("TIPO_EMPENHO_FINANCEIRO").AsFloat() == 0)
        recusa(conta ? "Conta Contábil não ativada para Financeiro!!" : "Empenho não ativado para Financeiro!!");
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit15Exit() {
    if (!EditandoOuInserindo() || DBEdit15->Text().empty()) return;
    const rtl::Variant codigo = T().FieldByName("CODIGO_OBJETO_CUSTO").Value();
    T().FieldByName("DESCRICAO_OBJETO_CUSTO")
        .SetValue(BuscaValorCampo("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO", "", codigo));
    const rtl::Variant ativo = BuscaValorCampo("KORVA_GER.OBJETO_CUSTO", "ATIVO", "CODIGO_OBJETO_CUSTO", "", codigo);
    // Only a value of 0 is refused. A null, as for a code that is not found, passes without a
    // message and leaves the description as the look-up returned it.
    if (!ativo.IsNull() && ativo.AsFloat() == 0) {
        ui::MessageDlg("Objeto de Custo Desativado!!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        if (DBEdit15->CanFocus()) DBEdit15->SetFocus();
        rtl::Abort();
    }
}

// Fills in the company's name and reads its parameters. The name is written in edit or insert
// only, but the parameters are read in other states too, because FormShow needs them to decide
// whether the cost object is shown.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit30Exit() {
    if (!MainTable) return;
    if (EditandoOuInserindo())
        T().FieldByName("RAZAO_SOCIAL_EMPRESA")
            .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", T().FieldByName("CODIGO_EMPRESA").Value()));
    Q_Parametro->Close();
    Q_Parametro->ParamByName("codigo_empresa").SetValue(T().FieldByName("CODIGO_EMPRESA").Value());
    Q_Parametro->Open();
    // once required, the cost object stays on view for the editor's life
    if (!Q_Parametro->IsEmpty() && Q_Parametro->FieldByName("OBRIGATORIO_OBJETO_CUSTO").AsFloat() == 1) {
        DBEdit15->SetVisible(true);
        b_objeto_custo->SetVisible(true);
    }
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit11Exit() {
    if (!EditandoOuInserindo()) return;
    T().FieldByName("RAZAO_SOCIAL_EMPRESA_ORIGEM")
        .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", T().FieldByName("CODIGO_EMPRESA_LOCAL").Value()));
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit12Exit() {
    if (!EditandoOuInserindo()) return;
    T().FieldByName("DESCRICAO_ESPECIE_TITULO")
        .SetValue(BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", "",
                                  rtl::Variant(T().FieldByName("CODIGO_ESPECIE").AsString())));
}

// Remembers the bank before the user changes it. It is also called from code, in FormShow and
// DBEdit8Exit, to declare the current bank as the starting point.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit27Enter() {
    OldCodBanco = MainTable ? T().FieldByName("CODIGO_BANCO").AsFloat() : 0;
}

// Fills in the bank's name and, if the bank has changed since DBEdit27Enter, proposes its default
// account. Going from bank 1 to bank 33 brings the account of 33; leaving the field with 1 again
// changes only the name, so an account picked by hand is kept.
void TF_Titulo_Receber_Novo_Detalhe::DBEdit27Exit() {
    if (!MainTable) return;
    NewCodBanco = T().FieldByName("CODIGO_BANCO").AsFloat();
    if (!EditandoOuInserindo() || T().FieldByName("CODIGO_BANCO").IsNull()) return;
    T().FieldByName("NOME_BANCO").SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", T().FieldByName("CODIGO_BANCO").Value()));
    if (Texto(ValorConfiguracao("CONTA_CORRENTE_TITULO_RECEBER")) != "1" || NewCodBanco == OldCodBanco) return;
    // the bank's default account is proposed
    db::TQuery q("Q_ContaPadrao");
    q.SetDatabaseName("Data_Base");
    std::string sql = "SELECT /*PRG #4050*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, C.NOME FROM KORVA_FIN.BANCO B, "
                      "KORVA_FIN.CONTA_CORRENTE C WHERE C.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE "
                      "AND B.CODIGO_BANCO = :banco";
    if (nUtilizaEmpresaLocal == 1) sql += " AND " + GrupoEmpresa("C.CODIGO_EMPRESA");
    q.SQL().SetText(sql);
    q.ParamByName("banco").SetValue(T().FieldByName("CODIGO_BANCO").Value());
    if (nUtilizaEmpresaLocal == 1) q.ParamByName("empresa").SetValue(T().FieldByName("CODIGO_EMPRESA").Value());
    q.Open();
    // A bank without a usable default account leaves the account fields as they are, even though
    // the bank has changed; ValidaContaCorrente compares the two later.
    if (q.IsEmpty() || q.FieldByName("NUMERO_CONTA").IsNull()) return;
    T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
    T().FieldByName("NUMERO_CONTA").SetValue(q.FieldByName("NUMERO_CONTA").Value());
    T().FieldByName("NOME_CONTA_CORRENTE").SetValue(q.FieldByName("NOME").Value());
}

// Adjusts the fields when the origin is switched. Client, commitment and bank are opened again, so
// locks that FormShow put on them do not outlast a switch. The issuer is open for "Previsões" and
// "Faturamento" and depends on a setting for the other origins.
void TF_Titulo_Receber_Novo_Detalhe::RaruzoDBRadioGroup1Change() {
    if (!MainTable) return;
    ConfiguraAprovacao();
    const int i = RaruzoDBRadioGroup1->ItemIndex();
    Par(DBEdit2, b_cliente, true);
    Par(DBEdit3, b_empenho, true);
    Trava(DBEdit27, false);
    b_banco->SetVisible(true);
    bool emitente = true;
    if (i == 1 && T().State() == db::dsInsert) {
        // a forecast has no client yet
        T().FieldByName("CODIGO_CLIENTE").Clear();
        T().FieldByName("RAZAO_SOCIAL_CLIENTE").Clear();
    } else if (i != 1 && i != 2) {
        // An issuer setting that is empty counts as "0", so the issuer is then closed.
        emitente = Texto(ValorConfiguracao("UTILIZA_EMITENTE_TITULO")) != "0" && Texto(ValorConfiguracao("UTILIZA_EMITENTE_TITULO")) != "";
    }
    Par(DBEdit14, b_emitente, emitente);
    MostraDocumentoOrigem(i == 2);
    // The account follows the bank's field in lock and colour, so this has to come after the bank
    // has been opened above.
    DBEdit17->SetReadOnly(DBEdit27->ReadOnly());
    DBEdit17->SetColor(DBEdit27->Color());
    b_conta_corrente->SetEnabled(!DBEdit17->ReadOnly());
}
