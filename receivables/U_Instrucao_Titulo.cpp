/*
 * Collects collection instructions for open receivable titles and writes them in one go. Titles
 * are searched into Q_Titulo, and adding one moves it to the in-memory set Q_Instrucao, whose keys
 * are then left out when the title list is rebuilt. Confirming inserts one row per pending line,
 * and a species change may also recompute the title's fine and interest. When devolucao is set the
 * form serves the goods return screen: the list is not searched here, instruction and complement
 * are proposed from the return, and closing compares the amounts. The detail form edits the
 * current pending line through the same data source.
 */
#include "receivables/U_Instrucao_Titulo.h"

#include <algorithm>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Database.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Instrucao.h"

// Cleared by the destructor when it still points at the form being destroyed; the detail form
// tests it for null before asking for the instruction code or the number of selected titles.
TF_Instrucao_Titulo* F_Instrucao_Titulo = nullptr;
// Created on demand by the main form's FormCreate and freed by its destructor, because its
// controls are bound to that form's DS_Instrucao.
TF_Instrucao_Titulo_Detalhe* F_Instrucao_Titulo_Detalhe = nullptr;

namespace {

using rtl::Variant;

const char* kAtencao = ".:: Atenção ::.";

// The columns of a title in the title lists.
const std::string kColunasTitulo =
    "T.SEQUENCIAL_TITULO_RECEBER \"Chave\", T.NUMERO_TITULO \"Numero\",\n"
    "       T.CODIGO_EMPRESA \"Codigo Empresa\", ET.CODIGO_ESPECIE \"Especie\",\n"
    "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO_RECEBER(T.SEQUENCIAL_TITULO_RECEBER), 1, 40) \"Favorecido\",\n"
    "       T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\", T.CODIGO_CLIENTE \"Codigo Cliente\",\n"
    "       T.DATA_EMISSAO \"Data Emissão\", T.ORIGEM \"Origem\", T.CODIGO_BANCO \"Codigo Banco\", T.ABATIMENTO,\n"
    "       T.NUMERO_TITULO_BANCO, T.SEQUENCIAL_BORDERO \"Borderô\",\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO\n"
    "  FROM KORVA_FIN.TITULO_RECEBER T\n";

// The company box and the local company of a species change (0: any).
const std::string kFiltroEmpresas =
    "   AND T.CODIGO_EMPRESA = DECODE(:empresa, 0, T.CODIGO_EMPRESA, :empresa)\n"
    "   AND NVL(T.CODIGO_EMPRESA_LOCAL, 0) = DECODE(:codigo_empresa_local, 0, NVL(T.CODIGO_EMPRESA_LOCAL, 0),"
    " :codigo_empresa_local)\n";

// The open titles; the search wraps this text.
const std::string kTitulo =
    "SELECT /*PRG# 1154*/ " + kColunasTitulo +
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    " WHERE T.DATA_BAIXA IS NULL\n" + kFiltroEmpresas;

// Titles of orders on closed loading lists, sent to the bank and not yet instructed to it.
const std::string kPastasFechadas =
    "SELECT DISTINCT /*PRG# 1154*/ " + kColunasTitulo +
    "  JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    "  JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
    "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    "  JOIN KORVA_VEN.ITEM_ROMANEIO IR ON IR.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORVA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = IR.SEQUENCIAL_ROMANEIO\n"
    " WHERE T.DATA_BAIXA IS NULL AND RO.DATA_BAIXA IS NOT NULL\n"
    "   AND ET.REMESSA_BANCARIA = 1 AND EC.TIPO = 'CO'\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.INSTRUCAO_TITULO I\n"
    "                     JOIN KORVA_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA\n"
    "                    WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND IC.GERA_REMESSA = 1)\n" +
    kFiltroEmpresas;

// Returns a closed query on the main database. The text may be left out for a query whose SQL is
// set just before opening, as with Q_Auxiliar.
std::unique_ptr<db::TQuery> Query(const char* nome, const std::string& sql = {}) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// Throws when the database is not registered, so callers can use the reference without a null
// test.
db::TDatabase& Banco() {
    db::TDatabase* banco = db::TDatabase::Find("Data_Base");
    if (!banco) throw rtl::EDatabaseError("Banco de dados \"Data_Base\" não encontrado");
    return *banco;
}

// Runs one statement with its values bound by name. It goes through the same "Data_Base" as
// Banco(), so it belongs to whatever transaction the caller has open there.
void Executa(const std::string& sql, const std::vector<std::pair<std::string, Variant>>& parametros) {
    auto q = Query("Q_Executa", sql);
    for (const auto& [nome, valor] : parametros) q->ParamByName(nome).SetValue(valor);
    q->ExecSQL();
}

// The form owns the control while pai is the panel or box it sits in, which is what lets a group
// be shown or hidden through its container.
template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if (caption) c.SetCaption(caption);
    return c;
}

// Null and empty count as 0, so amounts can be added and codes compared without separate null
// tests.
double Numero(const Variant& v) { return v.IsNullOrEmpty() ? 0 : v.AsFloat(); }

// F3 in an edit clicks its search button when that is enabled.
void F3(ui::TEdit* e, ui::TSpeedButton* b) {
    // The handler keeps the button's pointer, so both controls must exist before this is called.
    // The enabled test stops the key from opening a search that the screen has switched off.
    e->OnKeyDown = [b](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3 && b->Enabled()) b->Click();
    };
}

// The return mode reads its choices and totals straight from the open return screen. If that
// screen is missing an exception stops the operation before anything is read through a null
// pointer.
hostscreens::TF_DevolucaoMercadoria& Devolucao() {
    if (!hostscreens::F_DevolucaoMercadoria)
        throw rtl::Exception("A tela de devolução de mercadorias não está aberta.");
    return *hostscreens::F_DevolucaoMercadoria;
}

// Reads the field from the dataset's current row; a closed dataset or a null total gives 0.
double Total(db::TDataSet& d, const char* campo) { return d.Active() ? Numero(d.FieldByName(campo).Value()) : 0; }

}  // namespace

// Goes through a whole number of cents, so nothing finer than a cent is left in the result.
double Truncar(double Valor) { return static_cast<double>(rtl::AmountToCents(Valor)) / 100.0; }

// ---------------------------------------------------------------------------

void TContaCorrente::carregaDados(double SequencialContaCorrente) {
    // The bank must be registered for the account to be found, but the branch is joined loosely:
    // an account whose branch has no record still loads, with an empty branch name.
    auto q = Query("Q_ContaCorrente",
                   "SELECT CC.NUMERO_CONTA, CC.NOME, CC.CODIGO_BANCO, B.NOME NOME_BANCO, CC.AGENCIA CODIGO_AGENCIA,\n"
                   "       A.NOME NOME_AGENCIA\n"
                   "  FROM KORVA_FIN.CONTA_CORRENTE CC\n"
                   "  JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO\n"
                   "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = CC.CODIGO_BANCO AND A.CODIGO_AGENCIA = CC.AGENCIA\n"
                   " WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :sequencial");
    q->ParamByName("sequencial").SetValue(Variant(SequencialContaCorrente));
    q->Open();
    if (q->IsEmpty()) {
        // A key that matches nothing wipes the previous account. SelecionaContaCorrente relies on
        // this, as it takes a key of 0 or less to mean that no account was loaded.
        limpaDados();
        return;
    }
    sequencialContaCorrente = SequencialContaCorrente;
    numeroConta = q->FieldByName("NUMERO_CONTA").AsString();
    descricaoConta = q->FieldByName("NOME").AsString();
    codigoBanco = Numero(q->FieldByName("CODIGO_BANCO").Value());
    nomeBanco = q->FieldByName("NOME_BANCO").AsString();
    codigoAgencia = q->FieldByName("CODIGO_AGENCIA").AsString();
    nomeAgencia = q->FieldByName("NOME_AGENCIA").AsString();
}

// Leaves key 0, the mark for no account; a pending line that carries 0 is later written with a
// null account.
void TContaCorrente::limpaDados() {
    sequencialContaCorrente = codigoBanco = 0;
    numeroConta.clear();
    descricaoConta.clear();
    nomeBanco.clear();
    codigoAgencia.clear();
    nomeAgencia.clear();
}

// ---------------------------------------------------------------------------

TF_Instrucao_Titulo::TF_Instrucao_Titulo() {
    SetCaption("Instruções");
    b_confirmar = &forms::AddToolButton(*this, *ToolBar1, "b_confirmar", "&Confirmar", "Confirmar operação");
    b_confirmar->OnClick = [this](ui::TObject*) { b_confirmarClick(); };

    // Lists the companies the user may see plus a row with code 0. That 0 matches the DECODE in
    // the title filters, which then compare the company with itself and so let all companies
    // through.
    Q_Empresa = Query("Q_Empresa",
                      "SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL\n"
                      "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
                      "UNION SELECT 0, '<Todas>' FROM DUAL ORDER BY 2");
    Q_Titulo = Query("Q_Titulo", kTitulo);
    // This query and the next two are not opened by this form; they hold SQL text that SqlBase
    // picks from and AbreTitulos runs through another query.
    Q_Titulo_Vencimento = Query("Q_Titulo_Vencimento",
                                kTitulo + "   AND T.DATA_VENCIMENTO BETWEEN :data_inicial AND :data_final\n");
    Q_Titulo_Emissao =
        Query("Q_Titulo_Emissao", kTitulo + "   AND T.DATA_EMISSAO BETWEEN :data_inicial AND :data_final\n");
    Q_PastasFechadas = Query("Q_PastasFechadas", kPastasFechadas);
    Q_Auxiliar = Query("Q_Auxiliar");
    // Holds the highest instruction code that the instruction search offers for the current
    // company; a null or missing row means no upper limit.
    Q_Parametro = Query("Q_Parametro",
                        "SELECT CODIGO_INSTRUCAO_COBRANCA FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa");
    // A settled title gives no row here, so RecalculaEncargos leaves its fine and interest alone.
    Q_Titulo_Altera = Query("Q_Titulo_Altera",
                            "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ORIGEM, T.CODIGO_BANCO, T.VALOR\n"
                            "  FROM KORVA_FIN.TITULO_RECEBER T\n"
                            " WHERE T.SEQUENCIAL_TITULO_RECEBER = :chave AND T.DATA_BAIXA IS NULL");
    Q_Atualiza_Titulo = Query("Q_Atualiza_Titulo",
                              "UPDATE KORVA_FIN.TITULO_RECEBER SET MULTA = :multa, MORA_DIARIA = :mora_diaria\n"
                              " WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
    // Opened by FormShow in return mode alone. It holds the instruction codes among which
    // InstrucaoDaEspecie chooses.
    Q_Parametros_Financeiro =
        Query("Q_Parametros_Financeiro",
              "SELECT CODIGO_INSTRUCAO_PARCIAL, CODIGO_INSTRUCAO_INTEGRAL, INSTRUCAO_PARCIAL_DEPOSITO,\n"
              "       INSTRUCAO_INTEGRAL_DEPOSITO, CLASSIFICACAO_SEM_ENVIO, CLASSIFICACAO_COM_ENVIO,\n"
              "       DEVOLUCAO_OUTRA_VENDA_C_ENVIO, DEVOLUCAO_OUTRA_VENDA_S_ENVIO\n"
              "  FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa");
    // complements of rebates are amounts written as text ("1.234,56"): the database reads them
    Q_VerificaInstrucao =
        Query("Q_VerificaInstrucao",
              "SELECT SUM(KORVA_FIN.PKG_INSTRUCAO_COBRANCA.VALOR_COMPLEMENTO(I.COMPLEMENTO)) VALOR\n"
              "  FROM KORVA_FIN.INSTRUCAO_TITULO I\n"
              "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER\n"
              " WHERE I.CODIGO_INSTRUCAO_COBRANCA = :codigo_instrucao_cobranca AND R.SEQUENCIAL_PEDIDO = :sequencial_pedido");

    // The pending lines live in memory: adding and removing do not touch the database, and
    // b_confirmarClick alone turns them into rows of INSTRUCAO_TITULO.
    Q_Instrucao = std::make_unique<db::TClientDataSet>("Q_Instrucao");
    struct Campo {
        const char* nome;
        db::TFieldType tipo;
        int tamanho;
    };
    for (const Campo& c : {Campo{"SEQUENCIAL_TITULO_RECEBER", db::ftFloat, 0}, Campo{"NUMERO_TITULO", db::ftString, 30},
                           Campo{"NUMERO_TITULO_BANCO", db::ftString, 30}, Campo{"DATA_VENCIMENTO", db::ftDateTime, 0},
                           Campo{"VALOR", db::ftFloat, 0}, Campo{"FAVORECIDO", db::ftString, 40},
                           Campo{"CODIGO_INSTRUCAO_COBRANCA", db::ftFloat, 0}, Campo{"DATA", db::ftDateTime, 0},
                           Campo{"USUARIO", db::ftString, 30}, Campo{"COMPLEMENTO", db::ftString, 30},
                           Campo{"DESCRICAO_INSTRUCAO", db::ftString, 40}, Campo{"ID_ESPECIE_COBRANCA", db::ftFloat, 0},
                           Campo{"OBSERVACAO", db::ftString, 1024}, Campo{"SEQUENCIAL_CONTA_CORRENTE", db::ftFloat, 0}})
        Q_Instrucao->AddField(c.nome, c.tipo, c.tamanho);
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    DS_Titulo = std::make_unique<db::TDataSource>(Q_Titulo.get());
    DS_Instrucao = std::make_unique<db::TDataSource>(Q_Instrucao.get());

    // instruction panel
    ui::TPanel& painel = Controle<ui::TPanel>(*this, this, "Panel1");
    Edit_Instrucao = &Controle<ui::TEdit>(*this, &painel, "Edit_Instrucao");
    b_instrucao = &Controle<ui::TSpeedButton>(*this, &painel, "b_instrucao", "...");
    Lb_Instrucao = &Controle<ui::TLabel>(*this, &painel, "Lb_Instrucao");
    Edit_Especie = &Controle<ui::TEdit>(*this, &painel, "Edit_Especie");
    b_especie = &Controle<ui::TSpeedButton>(*this, &painel, "b_especie", "...");
    Lb_Especie = &Controle<ui::TLabel>(*this, &painel, "Lb_Especie");
    Edit_Instrucao->OnExit = [this](ui::TObject*) { Edit_InstrucaoExit(); };
    b_instrucao->OnClick = [this](ui::TObject*) { b_instrucaoClick(); };
    // The check fails just for an empty species, and the abort then keeps the user in the field.
    // An unknown code passes and leaves the description blank.
    Edit_Especie->OnExit = [this](ui::TObject*) {
        if (!Edit_EspecieExit()) rtl::Abort();
    };
    b_especie->OnClick = [this](ui::TObject*) { b_especieClick(); };
    F3(Edit_Instrucao, b_instrucao);
    F3(Edit_Especie, b_especie);
    // the species is asked for only by an instruction that changes it
    Edit_Especie->SetEnabled(false);
    b_especie->SetEnabled(false);

    pnlContaCorrente = &Controle<ui::TPanel>(*this, this, "pnlContaCorrente");
    EdtEmpresaLocal = &Controle<ui::TEdit>(*this, pnlContaCorrente, "EdtEmpresaLocal");
    b_pesquisaEmpresaLocal = &Controle<ui::TSpeedButton>(*this, pnlContaCorrente, "b_pesquisaEmpresaLocal", "...");
    lblDescricaoEmpresaLocal = &Controle<ui::TLabel>(*this, pnlContaCorrente, "lblDescricaoEmpresaLocal");
    EdtContaCorrente = &Controle<ui::TEdit>(*this, pnlContaCorrente, "EdtContaCorrente");
    b_pesquisaContaCorrente = &Controle<ui::TSpeedButton>(*this, pnlContaCorrente, "b_pesquisaContaCorrente", "...");
    lblDescricaoContaCorrente = &Controle<ui::TLabel>(*this, pnlContaCorrente, "lblDescricaoContaCorrente");
    lblDescricaoBanco = &Controle<ui::TLabel>(*this, pnlContaCorrente, "lblDescricaoBanco", "Banco");
    lblDescricaoAgencia = &Controle<ui::TLabel>(*this, pnlContaCorrente, "lblDescricaoAgencia", "Agência");
    // the account edits count only while their panel shows (a species change)
    EdtEmpresaLocal->OnExit = [this](ui::TObject*) {
        if (pnlContaCorrente->Visible()) SelecionaEmpresaLocal(false);
    };
    b_pesquisaEmpresaLocal->OnClick = [this](ui::TObject*) { SelecionaEmpresaLocal(true); };
    EdtContaCorrente->OnExit = [this](ui::TObject*) {
        if (pnlContaCorrente->Visible()) SelecionaContaCorrente(false);
    };
    b_pesquisaContaCorrente->OnClick = [this](ui::TObject*) { SelecionaContaCorrente(true); };
    F3(EdtEmpresaLocal, b_pesquisaEmpresaLocal);
    F3(EdtContaCorrente, b_pesquisaContaCorrente);

    // titles
    GroupBox1 = &Controle<ui::TGroupBox>(*this, this, "GroupBox1", " Títulos ");
    DBLookupComboBox1 = &Controle<ui::TDBLookupComboBox>(*this, GroupBox1, "DBLookupComboBox1");
    DBLookupComboBox1->ListSource = DS_Empresa.get();
    DBLookupComboBox1->KeyField = "CODIGO_EMPRESA";
    DBLookupComboBox1->ListField = "RAZAO_SOCIAL";
    CheckBox1 = &Controle<ui::TCheckBox>(*this, GroupBox1, "CheckBox1", "Período");
    RaruzoDateTimeEdit1 = &Controle<ui::TDateEdit>(*this, GroupBox1, "RaruzoDateTimeEdit1");
    RaruzoDateTimeEdit2 = &Controle<ui::TDateEdit>(*this, GroupBox1, "RaruzoDateTimeEdit2");
    // each group of radio buttons on its own panel: they exclude only each other
    ui::TPanel& periodo = Controle<ui::TPanel>(*this, GroupBox1, "Panel2");
    RadioButton1 = &Controle<ui::TRadioButton>(*this, &periodo, "RadioButton1", "Vencimento");
    RadioButton2 = &Controle<ui::TRadioButton>(*this, &periodo, "RadioButton2", "Emissão");
    RadioButton1->SetChecked(true);
    CheckBox2 = &Controle<ui::TCheckBox>(*this, GroupBox1, "CheckBox2", "Todos os Títulos de Pastas Fechadas");
    cbEspecie = &Controle<ui::TCheckBox>(*this, GroupBox1, "cbEspecie", "Espécie");
    edEspecie = &Controle<ui::TEdit>(*this, GroupBox1, "edEspecie");
    edEspecie->SetCharCase(ui::TEditCharCase::ecUpperCase);
    SpeedButton1 = &Controle<ui::TSpeedButton>(*this, GroupBox1, "SpeedButton1", "...");
    lbEspecie = &Controle<ui::TLabel>(*this, GroupBox1, "lbEspecie");
    // The first four appear with the period box and the last four with the closed folders box;
    // CheckBox1Click and CheckBox2Click switch them.
    for (ui::TControl* c : {static_cast<ui::TControl*>(RaruzoDateTimeEdit1), static_cast<ui::TControl*>(RaruzoDateTimeEdit2),
                            static_cast<ui::TControl*>(RadioButton1), static_cast<ui::TControl*>(RadioButton2),
                            static_cast<ui::TControl*>(cbEspecie), static_cast<ui::TControl*>(edEspecie),
                            static_cast<ui::TControl*>(SpeedButton1), static_cast<ui::TControl*>(lbEspecie)})
        c->SetVisible(false);
    CheckBox1->OnClick = [this](ui::TObject*) { CheckBox1Click(); };
    CheckBox2->OnClick = [this](ui::TObject*) { CheckBox2Click(); };
    cbEspecie->OnClick = [this](ui::TObject*) { cbEspecieClick(); };
    SpeedButton1->OnClick = [this](ui::TObject*) { SpeedButton1Click(); };
    edEspecie->OnExit = [this](ui::TObject*) { edEspecieExit(); };
    F3(edEspecie, SpeedButton1);
    ComboBox1 = &Controle<ui::TComboBox>(*this, GroupBox1, "ComboBox1");
    ComboBox2 = &Controle<ui::TComboBox>(*this, GroupBox1, "ComboBox2");
    for (const char* o : {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}) ComboBox2->Items().Add(o);
    Word_Search = &Controle<ui::TEdit>(*this, GroupBox1, "Word_Search");
    Word_Search->SetCharCase(ui::TEditCharCase::ecUpperCase);
    ui::TPanel& caixa = Controle<ui::TPanel>(*this, GroupBox1, "Panel3");
    RadioMaiuscula = &Controle<ui::TRadioButton>(*this, &caixa, "RadioMaiuscula", "&Maiúsculas");
    RadioMinuscula = &Controle<ui::TRadioButton>(*this, &caixa, "RadioMinuscula", "Mi&núsculas");
    RadioIdentico = &Controle<ui::TRadioButton>(*this, &caixa, "RadioIdentico", "&Idêntico");
    RadioMaiuscula->SetChecked(true);
    B_Pesquisa = &Controle<ui::TSpeedButton>(*this, GroupBox1, "B_Pesquisa", "&Pesquisar");
    SpeedButton2 = &Controle<ui::TSpeedButton>(*this, GroupBox1, "SpeedButton2", "Pesquisar e &Incluir");
    b_seleciona = &Controle<ui::TSpeedButton>(*this, GroupBox1, "b_seleciona", "Selecionar &Todos");
    B_Pesquisa->OnClick = [this](ui::TObject*) { B_PesquisaClick(); };
    SpeedButton2->OnClick = [this](ui::TObject*) { SpeedButton2Click(); };
    b_seleciona->OnClick = [this](ui::TObject*) { b_selecionaClick(); };
    DBGrid1 = &Controle<ui::TDBGrid>(*this, GroupBox1, "DBGrid1");
    DBGrid1->SetDataSource(DS_Titulo.get());
    // Rows are selected whole and several at a time, which b_adicionaClick uses to give many
    // titles one instruction. Editing is off because the list is for choosing.
    DBGrid1->Options = (DBGrid1->Options | ui::dgMultiSelect | ui::dgRowSelect) & ~ui::dgEditing;
    DBGrid1->AddColumn("Codigo Empresa", "Empresa");
    DBGrid1->AddColumn("Chave", "Chave");
    DBGrid1->AddColumn("Especie", "Esp.");
    DBGrid1->AddColumn("Numero", "Número");
    DBGrid1->AddColumn("NUMERO_TITULO_BANCO", "No Titulo Banco");
    DBGrid1->AddColumn("Favorecido", "Favorecido");
    DBGrid1->AddColumn("Vencimento", "Vencimento");
    DBGrid1->AddColumn("Valor", "Valor");
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { DBGrid1TitleClick(c); };
    ui::TPopupMenu& menu1 = ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    ui::TMenuItem& adiciona = menu1.AddItem(*this, "Adiciona1", "&Adiciona", ui::ShortCut(ui::VK_INSERT, 0));
    // The shortcut reaches the handler without passing through the button, so the button's state
    // is tested here; otherwise Insert would work while adding is disabled.
    adiciona.OnClick = [this](ui::TObject*) {
        if (b_adiciona->Enabled()) b_adicionaClick();
    };
    DBGrid1->SetPopupMenu(&menu1);

    b_adiciona = &Controle<ui::TSpeedButton>(*this, this, "b_adiciona", "&Adiciona");
    b_remove = &Controle<ui::TSpeedButton>(*this, this, "b_remove", "&Remove");
    b_adiciona->OnClick = [this](ui::TObject*) { b_adicionaClick(); };
    b_remove->OnClick = [this](ui::TObject*) { b_removeClick(); };

    ui::TGroupBox& instrucoes = Controle<ui::TGroupBox>(*this, this, "GroupBox2", "Instruções");
    DBGrid2 = &Controle<ui::TDBGrid>(*this, &instrucoes, "DBGrid2");
    DBGrid2->SetDataSource(DS_Instrucao.get());
    DBGrid2->Options = DBGrid2->Options & ~ui::dgEditing;
    DBGrid2->AddColumn("SEQUENCIAL_TITULO_RECEBER", "Chave");
    DBGrid2->AddColumn("NUMERO_TITULO", "Número");
    DBGrid2->AddColumn("NUMERO_TITULO_BANCO", "No Título Banco");
    DBGrid2->AddColumn("DATA_VENCIMENTO", "Vencimento");
    DBGrid2->AddColumn("VALOR", "Valor");
    DBGrid2->AddColumn("DESCRICAO_INSTRUCAO", "Instrução");
    DBGrid2->AddColumn("COMPLEMENTO", "Complemento");
    DBGrid2->AddColumn("OBSERVACAO", "Observação");
    ui::TPopupMenu& menu2 = ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    ui::TMenuItem& remove =
        menu2.AddItem(*this, "Remove1", "&Remove", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    // As with adding, the shortcut must respect the button, which is disabled while there are no
    // pending lines.
    remove.OnClick = [this](ui::TObject*) {
        if (b_remove->Enabled()) b_removeClick();
    };
    DBGrid2->SetPopupMenu(&menu2);
    Controle<ui::TLabel>(*this, &instrucoes, "Label5", "Total");
    Label6 = &Controle<ui::TLabel>(*this, &instrucoes, "Label6", "0,00");

    OnClose = [this](ui::TObject*, ui::TCloseAction& a) { FormClose(a); };
}

TF_Instrucao_Titulo::~TF_Instrucao_Titulo() {
    // The data sources are members and go before the base class, while the controls belong to the
    // form. Detaching them first keeps the controls from holding pointers to data sources that no
    // longer exist.
    DBLookupComboBox1->ListSource = nullptr;
    DBGrid1->SetDataSource(nullptr);
    DBGrid2->SetDataSource(nullptr);
    // The detail form's controls are bound to DS_Instrucao as well, so it is freed here while that
    // source is still alive.
    if (F_Instrucao_Titulo_Detalhe) {
        ui::Application().FreeComponent(*F_Instrucao_Titulo_Detalhe);
        F_Instrucao_Titulo_Detalhe = nullptr;
    }
    if (F_Instrucao_Titulo == this) F_Instrucao_Titulo = nullptr;
}

// Prepares what the other handlers rely on: the default list text, the detail form, the company
// list and the account holder. Edit_InstrucaoExit and Atualiza_Dados use contaCorrenteSelecionada
// without a null test, so this must run before them.
void TF_Instrucao_Titulo::FormCreate(ui::TObject* Sender) {
    TF_Single_Form::FormCreate(Sender);
    // Both texts start as the plain list of open titles. The first stays the base for searches
    // without period or closed folders, while the second is replaced by each search.
    sql_anterior_titulo = sql_apos_pesquisa = Q_Titulo->SQL().Text();
    if (!F_Instrucao_Titulo_Detalhe)
        F_Instrucao_Titulo_Detalhe =
            &ui::Application().CreateForm<TF_Instrucao_Titulo_Detalhe>("F_Instrucao_Titulo_Detalhe");
    F_Instrucao_Titulo_Detalhe->Liga(DS_Instrucao.get());
    Q_Empresa->Open();
    // Key 0 is the row for all companies, so the first list is not limited to one.
    DBLookupComboBox1->SetKeyValue(Variant(0));
    contaCorrenteSelecionada = std::make_unique<TContaCorrente>();
}

void TF_Instrucao_Titulo::FormDestroy(ui::TObject* Sender) {
    contaCorrenteSelecionada.reset();
    TF_Single_Form::FormDestroy(Sender);
}

// Starts a showing with no pending lines. In return mode the title list and the instruction's
// label are left as they are, because they come from the return and not from a search made here.
void TF_Instrucao_Titulo::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    pnlContaCorrente->SetVisible(false);
    // List 0 takes the titles found by the search-and-include button, and list 5 the titles
    // instructed during a return. Both are emptied so that keys from an earlier showing do not
    // filter the new one.
    LimpaClausulaIn(0);
    LimpaClausulaIn(5);
    if (!devolucao) Lb_Instrucao->SetCaption("< Nenhum >");
    Lb_Especie->SetCaption("< Nenhum >");
    if (!devolucao) {
        Q_Titulo->Close();
        Q_Titulo->ParamByName("empresa").SetValue(DBLookupComboBox1->KeyValue());
        ParametrosTitulo(*Q_Titulo);
        Q_Titulo->Open();
        TitulosAfterOpen();
    }
    // The searchable fields are the columns of the open list, so this has to come after the query
    // is opened; a closed query leaves the box empty.
    ComboBox1->Items().Clear();
    if (Q_Titulo->Active())
        for (const std::string& n : forms::FieldNames(*Q_Titulo)) ComboBox1->Items().Add(n);
    // Index 4 is the fifth column, "Favorecido" in the standard list after key, number, company
    // and species. A list with fewer columns gets no preset field.
    if (ComboBox1->Items().Count() > 4) ComboBox1->SetItemIndex(4);
    ComboBox2->SetItemIndex(0);
    // The structure is created once; later showings just empty it. The display format comes
    // afterwards, when the field can be reached.
    if (!Q_Instrucao->Active()) Q_Instrucao->CreateDataSet();
    Q_Instrucao->EmptyDataSet();
    Q_Instrucao->FieldByName("VALOR").SetDisplayFormat(",0.00");
    b_remove->SetEnabled(false);
    b_confirmar->SetEnabled(false);
    Q_Parametro->Close();
    Q_Parametro->ParamByName("empresa").SetValue(EmpresaAtual());
    Q_Parametro->Open();
    if (devolucao) {
        Q_Parametros_Financeiro->Close();
        Q_Parametros_Financeiro->ParamByName("empresa").SetValue(EmpresaAtual());
        Q_Parametros_Financeiro->Open();
    }
}

// An empty code, text that is not a number and a code without a record all return existe as false.
// Callers test that first, because the other members then keep their defaults.
TF_Instrucao_Titulo::TInstrucao TF_Instrucao_Titulo::LeInstrucao(const std::string& codigo) const {
    TInstrucao r;
    if (codigo.empty()) return r;
    auto q = Query("Q_Instrucao_Cobranca",
                   "SELECT DESCRICAO, CAMPO_MODIFICACAO, COMPLEMENTO, TIPO_COMPLEMENTO, GERA_REMESSA,\n"
                   "       KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) PERMISSAO\n"
                   "  FROM KORVA_FIN.INSTRUCAO_COBRANCA WHERE CODIGO_INSTRUCAO_COBRANCA = :codigo");
    double n = 0;
    if (!rtl::TryStrToFloat(codigo, n)) return r;
    q->ParamByName("codigo").SetValue(Variant(n));
    q->Open();
    if (q->IsEmpty()) return r;
    r.existe = true;
    r.descricao = q->FieldByName("DESCRICAO").AsString();
    r.campoModificacao = q->FieldByName("CAMPO_MODIFICACAO").AsString();
    r.complemento = static_cast<int>(Numero(q->FieldByName("COMPLEMENTO").Value()));
    r.tipoComplemento = q->FieldByName("TIPO_COMPLEMENTO").AsString();
    r.geraRemessa = static_cast<int>(Numero(q->FieldByName("GERA_REMESSA").Value()));
    r.permissao = static_cast<int>(Numero(q->FieldByName("PERMISSAO").Value()));
    return r;
}

// ---- instruction and species

bool TF_Instrucao_Titulo::InstrucaoUsavel(const TInstrucao& i) {
    // Existence is tested before permission because a missing record has no real permission value.
    // Both leaving the instruction field and adding a title go through here, so a code left in the
    // field after a refusal is refused again on adding.
    if (!i.existe) {
        ui::MessageDlg("Instrução cobrança inválida !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Edit_Instrucao->CanFocus()) Edit_Instrucao->SetFocus();
        return false;
    }
    if (i.permissao != 1) {
        ui::MessageDlg(TF_Titulo_Receber_Novo_Detalhe_Instrucao::MensagemSemPermissao(i.descricao),
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        return false;
    }
    return true;
}

void TF_Instrucao_Titulo::b_instrucaoClick() {
    std::string sql =
        "SELECT UPPER(DESCRICAO) \"Descrição\", CODIGO_INSTRUCAO_COBRANCA \"Código\"\n"
        "  FROM KORVA_FIN.INSTRUCAO_COBRANCA\n"
        " WHERE KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) = 1";
    // The limit applies when the company's parameter row exists and holds a code; otherwise every
    // instruction the user has permission for is offered.
    const bool limite = Q_Parametro->Active() && !Q_Parametro->IsEmpty() &&
                        !Q_Parametro->FieldByName("CODIGO_INSTRUCAO_COBRANCA").IsNull();
    // the upper code is a number from the parameters, written into the text as one
    if (limite)
        sql += "\n   AND CODIGO_INSTRUCAO_COBRANCA <= " +
               rtl::FormatFloat("0", Q_Parametro->FieldByName("CODIGO_INSTRUCAO_COBRANCA").AsFloat());
    // The second argument picks the returned column, here 2, the code. A cancelled search returns
    // null and leaves the typed instruction unchanged.
    const Variant v = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    if (v.IsNull()) return;
    Edit_Instrucao->SetText(v.AsString());
    // Setting the text does not leave the field, so the exit check is called directly to refresh
    // the description and the species fields.
    Edit_InstrucaoExit();
}

// The label is reset first, so an empty or refused code leaves no description from the previous
// instruction on screen.
void TF_Instrucao_Titulo::Edit_InstrucaoExit() {
    Lb_Instrucao->SetCaption("< Nenhum >");
    const std::string codigo = rtl::Trim(Edit_Instrucao->Text());
    if (codigo.empty()) return;
    const TInstrucao i = LeInstrucao(codigo);
    if (!InstrucaoUsavel(i)) return;
    Lb_Instrucao->SetCaption(i.descricao);
    // The value "I" marks an instruction that changes the collection species, and Edit_Especie's
    // enabled state then carries that fact: b_adicionaClick and PreencheLinha test it instead of
    // reading the instruction again.
    if (i.campoModificacao == "I") {
        Edit_Especie->SetEnabled(true);
        b_especie->SetEnabled(true);
        if (Edit_Especie->CanFocus()) Edit_Especie->SetFocus();
    } else {
        Edit_Especie->SetEnabled(false);
        b_especie->SetEnabled(false);
        // Another kind of instruction needs neither species nor account, so both are wiped. Hiding
        // the panel matters too, because while it shows an account is demanded on adding and the
        // list is filtered by local company.
        for (ui::TEdit* e : {EdtEmpresaLocal, EdtContaCorrente, Edit_Especie}) e->SetText("");
        for (ui::TLabel* l : {lblDescricaoEmpresaLocal, lblDescricaoContaCorrente, lblDescricaoBanco, lblDescricaoAgencia,
                              Lb_Especie})
            l->SetCaption("");
        contaCorrenteSelecionada->limpaDados();
        pnlContaCorrente->SetVisible(false);
        if (ComboBox1->Enabled() && ComboBox1->CanFocus()) ComboBox1->SetFocus();
    }
}

void TF_Instrucao_Titulo::b_especieClick() {
    const Variant v = F_PesquisaGlobal2->Open(
        "SELECT ID_ESPECIE_COBRANCA \"Código\", DESCRICAO \"Descrição\" FROM KORVA_FIN.ESPECIE_COBRANCA", 1, 2, 1,
        pgWordSearch);
    if (v.IsNull()) return;
    Edit_Especie->SetText(v.AsString());
    Edit_EspecieExit();
}

// Returns false just for an empty field. An unknown code clears the description and hides the
// account panel but lets the user go on.
bool TF_Instrucao_Titulo::Edit_EspecieExit() {
    const std::string codigo = rtl::Trim(Edit_Especie->Text());
    if (codigo.empty()) {
        ui::MessageDlg("É necessário selecionar uma Espécie Cobrança!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        return false;
    }
    auto q = Query("Q_Especie",
                   "SELECT DESCRICAO, TIPO, COBRANCA_ELETRONICA FROM KORVA_FIN.ESPECIE_COBRANCA\n"
                   " WHERE ID_ESPECIE_COBRANCA = :codigo");
    double n = 0;
    const bool numero = rtl::TryStrToFloat(codigo, n);
    // The query is opened for a numeric code alone; achou is computed so that a query left closed
    // is not asked for its fields.
    if (numero) {
        q->ParamByName("codigo").SetValue(Variant(n));
        q->Open();
    }
    const bool achou = numero && !q->IsEmpty();
    // The local company and account are asked for when the species has type "CO"; other types hide
    // the panel, and the line is then stored without an account.
    pnlContaCorrente->SetVisible(achou && q->FieldByName("TIPO").AsString() == "CO");
    Lb_Especie->SetCaption(achou ? q->FieldByName("DESCRICAO").AsString() : "");
    if (devolucao && achou) InstrucaoDaEspecie(static_cast<int>(Numero(q->FieldByName("COBRANCA_ELETRONICA").Value())));
    return true;
}

// Return mode: the instruction follows from the return's kind and extent and
// whether the new species is collected electronically.
void TF_Instrucao_Titulo::InstrucaoDaEspecie(int cobrancaEletronica) {
    // Picks a parameter column from two radio groups. With k = 1 and e = 1, an electronic species
    // takes CODIGO_INSTRUCAO_INTEGRAL and any other takes INSTRUCAO_INTEGRAL_DEPOSITO. The codes
    // are set per company, so none is fixed here.
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    const int k = d.RaruzoRadioGroup1.ItemIndex, e = d.RaruzoRadioGroup2.ItemIndex;
    const bool eletronica = cobrancaEletronica == 1;
    const char* coluna = nullptr;
    // This test must come first: with k = 0 and the box checked, the partial and full cases below
    // would match as well and choose another column.
    if ((k == 0 && d.CheckBox1.Checked) || k == 6) coluna = eletronica ? "CLASSIFICACAO_COM_ENVIO" : "CLASSIFICACAO_SEM_ENVIO";
    else if ((k == 0 || k == 1) && e == 0) coluna = eletronica ? "CODIGO_INSTRUCAO_PARCIAL" : "INSTRUCAO_PARCIAL_DEPOSITO";
    else if ((k == 0 || k == 1) && e == 1) coluna = eletronica ? "CODIGO_INSTRUCAO_INTEGRAL" : "INSTRUCAO_INTEGRAL_DEPOSITO";
    else if (k == 8) coluna = eletronica ? "DEVOLUCAO_OUTRA_VENDA_C_ENVIO" : "DEVOLUCAO_OUTRA_VENDA_S_ENVIO";
    // A combination without a column, such as k = 3, or a company without parameters keeps the
    // instruction already on screen.
    if (!coluna || !Q_Parametros_Financeiro->Active() || Q_Parametros_Financeiro->IsEmpty()) return;
    const Variant codigo = Q_Parametros_Financeiro->FieldByName(coluna).Value();
    Edit_Instrucao->SetText(codigo.IsNull() ? "" : rtl::FormatFloat("0", codigo.AsFloat()));
    const Variant descricao =
        BuscaValorCampo("KORVA_FIN.INSTRUCAO_COBRANCA", "DESCRICAO", "CODIGO_INSTRUCAO_COBRANCA", "", codigo);
    Lb_Instrucao->SetCaption(descricao.IsNull() ? "" : descricao.AsString());
}

// ---- local company and account of a species change

void TF_Instrucao_Titulo::SelecionaEmpresaLocal(bool ComPesquisa) {
    // Used by the search button and by leaving the field. A cancelled search keeps the typed code,
    // which is then checked just as if the user had left the field.
    if (ComPesquisa && b_pesquisaEmpresaLocal->Enabled()) {
        const Variant v = F_PesquisaGlobal2->Open(
            "SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA ORDER BY 1", 1, 2, 1,
            pgWordSearch);
        if (!v.IsNull()) EdtEmpresaLocal->SetText(v.AsString());
    }
    const std::string codigo = rtl::Trim(EdtEmpresaLocal->Text());
    if (codigo.empty()) return;
    double n = 0;
    // Text that is not a number is treated like a company that does not exist, so both end in the
    // same warning.
    const Variant razao = rtl::TryStrToFloat(codigo, n)
                              ? BuscaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(n))
                              : Variant::Null();
    if (razao.IsNull()) {
        ui::MessageBox("Empresa Local não cadastrada!", kAtencao, ui::MB_ICONWARNING);
        lblDescricaoEmpresaLocal->SetCaption("");
        if (EdtEmpresaLocal->CanFocus()) EdtEmpresaLocal->SetFocus();
        return;
    }
    lblDescricaoEmpresaLocal->SetCaption(razao.AsString());
    // The title list is filtered by local company while the account panel shows, so it is loaded
    // again as soon as a valid company is known.
    B_Pesquisa->Click();
}

// Returns true when an account has been loaded into contaCorrenteSelecionada. The checks follow
// their dependence: the species gives the bank, bank and local company give the list of accounts,
// and the typed number or the search picks from that list. b_adicionaClick calls it again, so an
// account that no longer fits a changed species is refused.
bool TF_Instrucao_Titulo::SelecionaContaCorrente(bool ComPesquisa) {
    const std::string especie = rtl::Trim(Edit_Especie->Text());
    if (especie.empty()) {
        ui::MessageBox("Informe a Epécie de Cobrança!", kAtencao, ui::MB_ICONWARNING);
        if (Edit_Especie->CanFocus()) Edit_Especie->SetFocus();
        return false;
    }
    double idEspecie = 0;
    auto qe = Query("Q_BancoEspecie",
                    "SELECT CODIGO_BANCO FROM KORVA_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :especie");
    const bool numero = rtl::TryStrToFloat(especie, idEspecie);
    if (numero) {
        qe->ParamByName("especie").SetValue(Variant(idEspecie));
        qe->Open();
    }
    if (!numero || qe->IsEmpty()) {
        ui::MessageBox("Espécie de Cobrança não cadastrada!", kAtencao, ui::MB_ICONWARNING);
        return false;
    }
    // Without a bank on the species the accounts cannot be narrowed, so the selection stops here.
    if (qe->FieldByName("CODIGO_BANCO").IsNull()) {
        ui::MessageBox("Banco não informado na Epécie de Cobrança!", kAtencao, ui::MB_ICONWARNING);
        return false;
    }
    const double banco = qe->FieldByName("CODIGO_BANCO").AsFloat();
    double local = 0;
    if (!rtl::TryStrToFloat(rtl::Trim(EdtEmpresaLocal->Text()), local)) {
        ui::MessageBox("Informe a Empresa Local!", kAtencao, ui::MB_ICONINFORMATION);
        return false;
    }
    // Accepts accounts of the chosen bank that belong to the local company or to a company that
    // has it as a branch in FILIAL. The search dialog and the check below share this text, so both
    // work on the same set.
    const std::string lista =
        "SELECT CC.NUMERO_CONTA \"Número\", CC.NOME \"Descrição\", CC.CODIGO_BANCO \"Banco\", B.NOME \"Nome Banco\",\n"
        "       CC.AGENCIA \"Agência\", A.NOME \"Nome Agência\", CC.SEQUENCIAL_CONTA_CORRENTE \"Chave\"\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE CC\n"
        "  JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = CC.CODIGO_BANCO AND A.CODIGO_AGENCIA = CC.AGENCIA\n"
        " WHERE CC.CODIGO_BANCO = :banco\n"
        "   AND (CC.CODIGO_EMPRESA = :empresa OR CC.CODIGO_EMPRESA IN\n"
        "        (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :empresa))\n"
        " ORDER BY CC.CODIGO_BANCO, CC.NUMERO_CONTA";
    double chave = 0;
    if (ComPesquisa && b_pesquisaContaCorrente->Enabled()) {
        // the search dialog wraps the text: bank and company go in as numbers
        std::string sql = rtl::StringReplace(lista, ":banco", rtl::FormatFloat("0", banco), true);
        sql = rtl::StringReplace(sql, ":empresa", rtl::FormatFloat("0", local), true);
        const Variant v = F_PesquisaGlobal2->Open(sql, 7, 1, 1, pgWordSearch);
        chave = v.IsNull() ? 0 : v.AsFloat();
    }
    const std::string numeroConta = rtl::Trim(EdtContaCorrente->Text());
    // When the field is left, an empty number is refused, since a change of species needs an
    // account. In a search the field may be empty because the choice comes from the dialog.
    if (numeroConta.empty() && !ComPesquisa) {
        ui::MessageBox("Conta Corrente não Informada!\rPreenchimento obrigatório para Instruções de alteração de Espécie "
                       "de Cobrança.",
                       kAtencao, ui::MB_ICONWARNING);
        if (EdtContaCorrente->CanFocus()) EdtContaCorrente->SetFocus();
        return false;
    }
    // The two flags switch the conditions off. A typed number runs with qualquer_numero 0 and
    // chave 0, so the number alone decides. A searched account with key 77 runs with 1 and 77, so
    // the key decides and whatever is in the field is ignored.
    auto q = Query("Q_Contas", "SELECT * FROM (" + lista +
                                   ") X\n WHERE (:qualquer_numero = 1 OR X.\"Número\" = :numero)"
                                   " AND (:chave = 0 OR X.\"Chave\" = :chave)");
    q->ParamByName("banco").SetValue(Variant(banco));
    q->ParamByName("empresa").SetValue(Variant(local));
    q->ParamByName("qualquer_numero").SetValue(Variant(ComPesquisa ? 1 : 0));
    q->ParamByName("numero").SetValue(Variant(numeroConta));
    q->ParamByName("chave").SetValue(Variant(chave));
    q->Open();
    if (q->IsEmpty()) {
        for (ui::TLabel* l : {lblDescricaoContaCorrente, lblDescricaoBanco, lblDescricaoAgencia}) l->SetCaption("");
        ui::MessageBox("Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!", kAtencao,
                       ui::MB_ICONWARNING);
        if (EdtContaCorrente->CanFocus()) EdtContaCorrente->SetFocus();
        return false;
    }
    // A single match gives its key directly. Several accounts may share a number, for example in
    // different branches, and then the user chooses in the dialog.
    if (q->RecordCount() == 1) {
        chave = q->FieldByName("Chave").AsFloat();
    } else {
        std::string sql = rtl::StringReplace(lista, ":banco", rtl::FormatFloat("0", banco), true);
        sql = rtl::StringReplace(sql, ":empresa", rtl::FormatFloat("0", local), true);
        const Variant v = F_PesquisaGlobal2->Open(sql, 7, 1, 1, pgWordSearch);
        chave = v.IsNull() ? 0 : v.AsFloat();
    }
    // A key of 0 from a cancelled dialog is meant to find no account; the holder is then empty and
    // the test below returns false.
    contaCorrenteSelecionada->carregaDados(chave);
    if (contaCorrenteSelecionada->getSequencialContaCorrente() <= 0) return false;
    const TContaCorrente& c = *contaCorrenteSelecionada;
    lblDescricaoContaCorrente->SetCaption(c.descricaoConta);
    lblDescricaoBanco->SetCaption(rtl::FormatFloat("0", c.codigoBanco) + " - " + c.nomeBanco);
    lblDescricaoAgencia->SetCaption(c.codigoAgencia + " - " + c.nomeAgencia);
    // Writes the number back so that, after a search, the field agrees with the loaded account and
    // passes the later check by number.
    EdtContaCorrente->SetText(c.numeroConta);
    return true;
}

// ---- title list

std::string TF_Instrucao_Titulo::SqlBase() const {
    // The period has priority over closed folders, though the click handlers clear one box when
    // the other is checked. Without either the base is the plain list saved by FormCreate.
    if (CheckBox1->Checked())
        return RadioButton1->Checked() ? Q_Titulo_Vencimento->SQL().Text() : Q_Titulo_Emissao->SQL().Text();
    if (CheckBox2->Checked()) {
        std::string sql = Q_PastasFechadas->SQL().Text();
        // The placeholder is added just when the species box is checked, and ParametrosTitulo
        // binds it under the same condition.
        if (cbEspecie->Checked()) sql += " AND ET.CODIGO_ESPECIE = :CODIGO_ESPECIE";
        return sql;
    }
    return sql_anterior_titulo;
}

// Builds the condition line from the field, operator and text on screen and keeps the value aside
// in filtroValor_. It has to run before AbreTitulos, where ParametrosTitulo binds that value to
// "pesquisa".
std::string TF_Instrucao_Titulo::LinhaFiltro(db::TQuery&) const {
    // the field is one of the list's own columns, never typed text
    const std::string campo = ComboBox1->Text();
    const std::vector<std::string> campos = forms::FieldNames(*Q_Titulo);
    if (std::find(campos.begin(), campos.end(), campo) == campos.end())
        throw rtl::Exception("Campo de pesquisa inválido: " + campo);
    std::string texto = Word_Search->Text();
    // The text is put in the chosen case before the condition is built; with the third option it
    // is compared as typed.
    if (RadioMaiuscula->Checked()) texto = rtl::UpperCase(texto);
    else if (RadioMinuscula->Checked()) texto = rtl::LowerCase(texto);
    std::string valor;
    const std::string linha = forms::SearchConditionLine(campo, 2, ComboBox2->Text(), texto, "pesquisa", valor);
    // The method is const but must keep the value for later rebuilds: the list is opened again
    // after lines are added or removed, with the same condition and the same value.
    const_cast<TF_Instrucao_Titulo*>(this)->filtroValor_ = valor;
    return linha;
}

// Leaves out titles that already have a pending line. With keys 101 and 205 pending the clause is
// WHERE "Chave" not In (101,205). With nothing pending it is empty, since an empty list in
// parentheses would not be valid SQL.
std::string TF_Instrucao_Titulo::ClausulaPendentes() const {
    if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty()) return {};
    std::string chaves;
    for (int i = 0; i < Q_Instrucao->RecordCount(); ++i) {
        if (!chaves.empty()) chaves += ",";
        chaves += rtl::FormatFloat("0", Q_Instrucao->ValueAt(i, Q_Instrucao->FieldByName("SEQUENCIAL_TITULO_RECEBER")).AsFloat());
    }
    return "WHERE \"Chave\" not In (" + chaves + ")";
}

// The list texts carry different placeholders, so each is looked up before it is bound; asking for
// one that the text lacks would be an error.
void TF_Instrucao_Titulo::ParametrosTitulo(db::TQuery& q) const {
    const db::TParams& ps = q.Params();
    auto tem = [&](const char* n) { return ps.FindParam(n) != nullptr; };
    if (tem("codigo_empresa_local")) {
        // While the account panel is hidden 0 is bound, which the filter reads as any local
        // company. With the panel shown and 3 typed, the list keeps titles of local company 3.
        double local = 0;
        if (pnlContaCorrente->Visible()) rtl::TryStrToFloat(rtl::Trim(EdtEmpresaLocal->Text()), local);
        q.ParamByName("codigo_empresa_local").SetValue(Variant(local));
    }
    if (tem("empresa")) {
        const Variant e = DBLookupComboBox1->KeyValue();
        // A company box without a choice counts as 0, all companies.
        q.ParamByName("empresa").SetValue(e.IsNull() ? Variant(0) : e);
    }
    if (CheckBox1->Checked() && tem("data_inicial")) {
        // The time of day is dropped from both ends, so the period is given in whole days.
        q.ParamByName("data_inicial").SetValue(Variant::FromDate(rtl::DateOf(RaruzoDateTimeEdit1->Date())));
        q.ParamByName("data_final").SetValue(Variant::FromDate(rtl::DateOf(RaruzoDateTimeEdit2->Date())));
    }
    if (cbEspecie->Checked() && tem("CODIGO_ESPECIE")) q.ParamByName("CODIGO_ESPECIE").SetValue(Variant(edEspecie->Text()));
    if (tem("pesquisa")) q.ParamByName("pesquisa").SetValue(Variant(filtroValor_));
}

// The order is fixed: new text brings new parameters, so values must be bound after SetText and
// before Open. The grid's state is refreshed for Q_Titulo alone, because Q_Auxiliar is not shown.
void TF_Instrucao_Titulo::AbreTitulos(db::TQuery& q, const std::string& sql) {
    q.Close();
    q.SQL().SetText(sql);
    ParametrosTitulo(q);
    q.Open();
    if (&q == Q_Titulo.get()) TitulosAfterOpen();
}

void TF_Instrucao_Titulo::TitulosAfterOpen() {
    // The format is set after each opening, and the column is looked up first because the list may
    // lack it.
    if (Q_Titulo->FindField("Valor")) Q_Titulo->FieldByName("Valor").SetDisplayFormat(",0.00");
    b_adiciona->SetEnabled(Q_Titulo->Active() && !Q_Titulo->IsEmpty());
    // The selected rows refer to the result that was just replaced; keeping them would mix old
    // marks with new rows.
    DBGrid1->SelectedRows().Clear();
}

void TF_Instrucao_Titulo::B_PesquisaClick() {
    // Return mode keeps the title list it was given, so a search is ignored there.
    if (devolucao) return;
    const std::string linha = LinhaFiltro(*Q_Titulo);
    // The search is kept without the pending lines. Montar_SQL_Titulo adds them at each opening,
    // so the same text serves after lines are added or removed.
    sql_apos_pesquisa = "SELECT * FROM (" + SqlBase() + ")\n" + forms::MarcadorWhere + "\n" + linha + "\n" +
                        forms::MarcadorOrderBy + "\n";
    Montar_SQL_Titulo();
}

// Opens the last search again without the pending titles. Calling it after an addition makes the
// title leave the list, and after a removal brings it back if it still meets the search.
void TF_Instrucao_Titulo::Montar_SQL_Titulo() {
    if (devolucao) return;
    AbreTitulos(*Q_Titulo, "SELECT * FROM ( " + sql_apos_pesquisa + " ) " + ClausulaPendentes());
}

void TF_Instrucao_Titulo::SpeedButton2Click() {
    // Searches and adds what was found in one press. The search runs in Q_Auxiliar, the keys found
    // go to list 0, and the visible list is then opened on that list before its rows are selected
    // and added.
    if (devolucao) return;
    sql_apos_pesquisa.clear();
    const std::string base = SqlBase();
    const std::string linha = LinhaFiltro(*Q_Titulo);
    sql_apos_pesquisa2 = "SELECT * FROM (" + base + ")\n" + forms::MarcadorWhere + "\n" + linha + "\n" +
                         forms::MarcadorOrderBy + "\n";
    // This text selects by the stored keys and no longer holds the search placeholder;
    // ParametrosTitulo notices that and skips it.
    sql_apos_pesquisa = "SELECT * FROM (" + base +
                        ") WHERE \"Chave\" IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)";
    AbreTitulos(*Q_Auxiliar, "SELECT * FROM ( " + sql_apos_pesquisa2 + " ) " + ClausulaPendentes());
    // Read before the loop moves through the rows. With nothing found the selection and the
    // addition are skipped.
    const bool achou = !Q_Auxiliar->IsEmpty();
    for (Q_Auxiliar->First(); !Q_Auxiliar->Eof(); Q_Auxiliar->Next())
        InsereClausulaIn(0, Q_Auxiliar->FieldByName("Chave").Value());
    Montar_SQL_Titulo();
    if (achou) {
        b_selecionaClick();
        b_adicionaClick();
    }
}

void TF_Instrucao_Titulo::b_selecionaClick() {
    if (!Q_Titulo->Active()) return;
    // Selection works on the current row, so every row has to be visited. The list returns to its
    // first row afterwards.
    for (Q_Titulo->First(); !Q_Titulo->Eof(); Q_Titulo->Next()) DBGrid1->SelectedRows().SetCurrentRowSelected(true);
    Q_Titulo->First();
}

void TF_Instrucao_Titulo::DBGrid1TitleClick(ui::TColumn& Column) {
    std::string sql = Q_Titulo->SQL().Text();
    const std::string marcador = "/* Clausula ORDER BY T */";
    // The marker separates the list from its ordering. When it is already there, the text from it
    // on is cut, so clicking a second column replaces the order instead of nesting the query once
    // more.
    const size_t p = sql.find(marcador);
    if (p != std::string::npos) sql = sql.substr(0, p);
    else sql = "SELECT * FROM (" + sql + ") X\n";
    sql += marcador + "\nORDER BY " + forms::QuoteName(Column.FieldName);
    // The sorted text goes to Q_Titulo and not to sql_apos_pesquisa, so the next rebuild of the
    // list uses the saved search without this order.
    AbreTitulos(*Q_Titulo, sql);
}

void TF_Instrucao_Titulo::CheckBox1Click() {
    const bool v = CheckBox1->Checked();
    for (ui::TControl* c : {static_cast<ui::TControl*>(RaruzoDateTimeEdit1), static_cast<ui::TControl*>(RaruzoDateTimeEdit2),
                            static_cast<ui::TControl*>(RadioButton1), static_cast<ui::TControl*>(RadioButton2)})
        c->SetVisible(v);
    // The period starts as today to today, and the closed folders box is cleared because SqlBase
    // uses just one of the two.
    if (v) {
        RaruzoDateTimeEdit1->SetDate(rtl::Date());
        RaruzoDateTimeEdit2->SetDate(rtl::Date());
        CheckBox2->SetChecked(false);
    }
}

void TF_Instrucao_Titulo::CheckBox2Click() {
    const bool v = CheckBox2->Checked();
    for (ui::TControl* c : {static_cast<ui::TControl*>(cbEspecie), static_cast<ui::TControl*>(edEspecie),
                            static_cast<ui::TControl*>(SpeedButton1), static_cast<ui::TControl*>(lbEspecie)})
        c->SetVisible(v);
    cbEspecie->SetChecked(false);
    if (v) CheckBox1->SetChecked(false);
    // Called directly so that the field's enabled state and colour follow the cleared box even if
    // it was clear before.
    cbEspecieClick();
}

void TF_Instrucao_Titulo::cbEspecieClick() {
    const bool v = cbEspecie->Checked();
    edEspecie->SetEnabled(v);
    edEspecie->SetColor(v ? ui::clWindow : ui::clBtnFace);
    SpeedButton1->SetEnabled(v);
    if (v && edEspecie->CanFocus()) edEspecie->SetFocus();
}

void TF_Instrucao_Titulo::SpeedButton1Click() {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    // The search form is shared between screens, so its text, result column and search mode are
    // set before it opens. Column 2 is the species code.
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\" FROM KORVA_FIN.ESPECIE_TITULO ORDER BY 1");
    p.ResultField = 2;
    p.WordSearch = false;
    const Variant v = p.Open();
    if (v.IsNull()) return;
    edEspecie->SetText(v.AsString());
    edEspecieExit();
}

void TF_Instrucao_Titulo::edEspecieExit() {
    // An unknown species blanks the description without holding the user in the field; a search by
    // it then simply finds no titles.
    const Variant d = BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", "",
                                      Variant(rtl::Trim(edEspecie->Text())));
    lbEspecie->SetCaption(d.IsNull() ? "" : d.AsString());
}

// Both the addition and the detail dialog use this count to decide between one title and many.
// Zero and one are treated alike: the current row is the one used.
int TF_Instrucao_Titulo::TitulosSelecionados() const {
    return const_cast<ui::TDBGrid*>(DBGrid1)->SelectedRows().Count();
}

// ---- pending lines

void TF_Instrucao_Titulo::ComplementoDaLinha() {
    // Needs Q_Instrucao in an insert or edit state, since it writes to the current line. It sets
    // the dialog's complement field to suit the instruction, so it runs before the dialog opens.
    const TInstrucao i = LeInstrucao(rtl::Trim(Edit_Instrucao->Text()));
    TF_Instrucao_Titulo_Detalhe& d = *F_Instrucao_Titulo_Detalhe;
    // The dialog is reused for every line; without this reset a date mask or read-only state from
    // the previous instruction would remain.
    d.DBEdit1->SetEditMask("");
    d.DBEdit1->SetReadOnly(false);
    // The value 1 means that the instruction takes a complement. Type "D" gets a date mask, while
    // "V" is fixed to "." and read-only. Without a complement the line also gets "." and the field
    // is disabled.
    if (i.complemento == 1) {
        d.DBEdit1->SetEnabled(true);
        d.DBEdit1->SetColor(ui::clWindow);
        Q_Instrucao->FieldByName("COMPLEMENTO").SetReadOnly(false);
        if (i.tipoComplemento == "D") {
            d.DBEdit1->SetEditMask("99/99/0000");
        } else if (i.tipoComplemento == "V") {
            Q_Instrucao->FieldByName("COMPLEMENTO").SetAsString(".");
            d.DBEdit1->SetReadOnly(true);
        }
    } else {
        Q_Instrucao->FieldByName("COMPLEMENTO").SetAsString(".");
        d.DBEdit1->SetEnabled(false);
        d.DBEdit1->SetColor(ui::clMenu);
    }
}

// Return mode: the complement proposed from the return's totals and the current title.
void TF_Instrucao_Titulo::ComplementoDevolucao() {
    // Runs after ComplementoDaLinha and replaces the "." that it may have written. The source
    // depends on the representative's composition first, then on whether the order is grouped, and
    // last on the kind and extent of the return.
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    db::TDataSet& w = d.Q_WorkItemPedido;
    const int k = d.RaruzoRadioGroup1.ItemIndex, e = d.RaruzoRadioGroup2.ItemIndex;
    const std::string composicao =
        d.Q_Representante.Active() && !d.Q_Representante.IsEmpty() ? d.Q_Representante.FieldByName("COMPOSICAO").AsString() : "";
    std::string complemento;
    if (composicao == "O") {
        complemento = rtl::FloatToStr(Truncar(Total(w, "DESCONTO_SOBREPRECO")));
    } else if (d.pedido_agrupado != 1) {
        if (e != 0 || k == 3 || k == 6) {
            const double v = Total(w, "TOTAL_DESCONTO_2") + Total(w, "TOTAL_VALOR_ICMS_ST");
            const double aberto = Numero(Q_Titulo->FieldByName("VALOR_ABERTO").Value());
            // The proposal is capped at what is still open on the title: a return of 120 against
            // 100 open proposes 100, while a return of 80 proposes 80.
            complemento = aberto >= v ? rtl::FormatFloat("#,##0.00", v) : rtl::FloatToStr(aberto);
        } else {
            complemento = rtl::FloatToStr(Total(w, "TOTAL_GERAL"));
        }
    } else {
        const double valor = Numero(Q_Titulo->FieldByName("Valor").Value());
        const double abatimento = Numero(Q_Titulo->FieldByName("ABATIMENTO").Value());
        const double desconto = Total(w, "TOTAL_DESCONTO");
        // For a grouped order the rebate already on the title counts too. With a value of 1000, a
        // rebate of 900 and a return discount of 150, 1000 is less than 1050, so the remaining 100
        // is proposed.
        complemento = rtl::FloatToStr(valor < abatimento + desconto ? valor - abatimento : desconto);
    }
    Q_Instrucao->FieldByName("COMPLEMENTO").SetAsString(complemento);
}

// Copies the current title into the line being edited. With comValores false the date, complement
// and note are left to the bound dialog or to the caller; with true, used for several titles, they
// are written from the values entered once.
void TF_Instrucao_Titulo::PreencheLinha(const std::string& data, const std::string& complemento,
                                        const std::string& observacao, bool comValores) {
    db::TDataSet& l = *Q_Instrucao;
    db::TDataSet& t = *Q_Titulo;
    l.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetValue(t.FieldByName("Chave").Value());
    l.FieldByName("CODIGO_INSTRUCAO_COBRANCA").SetAsString(rtl::Trim(Edit_Instrucao->Text()));
    l.FieldByName("DATA").SetAsDateTime(rtl::Date());
    l.FieldByName("DESCRICAO_INSTRUCAO").SetAsString(Lb_Instrucao->Caption());
    // A species in the line is what later makes b_confirmarClick look at fine and interest, so it
    // is cleared when the instruction does not change the species.
    if (Edit_Especie->Enabled()) l.FieldByName("ID_ESPECIE_COBRANCA").SetAsString(rtl::Trim(Edit_Especie->Text()));
    else l.FieldByName("ID_ESPECIE_COBRANCA").Clear();
    l.FieldByName("NUMERO_TITULO").SetValue(t.FieldByName("Numero").Value());
    l.FieldByName("NUMERO_TITULO_BANCO").SetValue(t.FieldByName("NUMERO_TITULO_BANCO").Value());
    l.FieldByName("DATA_VENCIMENTO").SetValue(t.FieldByName("Vencimento").Value());
    l.FieldByName("VALOR").SetValue(t.FieldByName("Valor").Value());
    l.FieldByName("FAVORECIDO").SetValue(t.FieldByName("Favorecido").Value());
    // The account is stored while its panel shows; otherwise the field is cleared, so an account
    // chosen earlier does not slip into the line.
    if (pnlContaCorrente->Visible())
        l.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(contaCorrenteSelecionada->getSequencialContaCorrente());
    else l.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
    if (comValores) {
        rtl::TDateTime dt = rtl::Date();
        if (!data.empty()) rtl::TryStrToDate(data, dt);
        l.FieldByName("DATA").SetAsDateTime(dt);
        l.FieldByName("COMPLEMENTO").SetAsString(complemento);
        l.FieldByName("OBSERVACAO").SetAsString(observacao);
    }
}

void TF_Instrucao_Titulo::AtualizaBotoes() {
    Label6->SetCaption(rtl::FormatFloat("0.00", valor_total));
    b_remove->SetEnabled(Q_Instrucao->Active() && !Q_Instrucao->IsEmpty());
    // Removing and confirming both need at least one pending line, so they share one state.
    b_confirmar->SetEnabled(b_remove->Enabled());
}

// Adds either the current title or all selected ones. The checks for list, account and instruction
// come before Append, so a refusal leaves no half-made line behind.
void TF_Instrucao_Titulo::b_adicionaClick() {
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
    if (pnlContaCorrente->Visible() && !SelecionaContaCorrente(false)) return;
    if (!InstrucaoUsavel(LeInstrucao(rtl::Trim(Edit_Instrucao->Text())))) return;
    const bool trocaEspecie = Edit_Especie->Enabled();
    TF_Instrucao_Titulo_Detalhe& dialogo = *F_Instrucao_Titulo_Detalhe;
    // The dialog edits whatever line is current in Q_Instrucao, so a line has to exist before it
    // opens. For several titles this line is just a template and is cancelled later.
    Q_Instrucao->Append();
    ComplementoDaLinha();
    if (devolucao) ComplementoDevolucao();
    if (TitulosSelecionados() < 2) {
        PreencheLinha("", "", "", false);
        bool ok = true;
        // A species change needs no dialog: the complement is the new species code and the note is
        // ".".
        if (trocaEspecie) {
            Q_Instrucao->FieldByName("DATA").SetAsDateTime(rtl::Date());
            Q_Instrucao->FieldByName("COMPLEMENTO").SetAsString(rtl::Trim(Edit_Especie->Text()));
            Q_Instrucao->FieldByName("OBSERVACAO").SetAsString(".");
        } else {
            ok = dialogo.ShowModal() == ui::mrOk;
        }
        if (!ok) {
            Q_Instrucao->Cancel();
        } else {
            Q_Instrucao->Post();
            valor_total += Numero(Q_Instrucao->FieldByName("VALOR").Value());
            // The list is rebuilt after the line is posted, because the pending keys are what take
            // the title out of it.
            Montar_SQL_Titulo();
        }
    } else {
        Q_Instrucao->FieldByName("DATA").SetAsDateTime(rtl::Date());
        const bool ok = trocaEspecie || dialogo.ShowModal() == ui::mrOk;
        if (!ok) {
            Q_Instrucao->Cancel();
        } else {
            // The entered values are copied out before the template line is cancelled, since they
            // vanish with it. The loop then writes them to each selected title.
            std::string data, complemento, observacao;
            if (trocaEspecie) {
                data = rtl::DateToStr(rtl::Date());
                complemento = rtl::Trim(Edit_Especie->Text());
                observacao = ".";
            } else {
                data = rtl::DateToStr(Q_Instrucao->FieldByName("DATA").AsDateTime());
                complemento = dialogo.DBEdit1->Text();
                observacao = dialogo.DBMemo1->Text();
            }
            Q_Instrucao->Cancel();
            for (Q_Titulo->First(); !Q_Titulo->Eof(); Q_Titulo->Next()) {
                if (!DBGrid1->SelectedRows().CurrentRowSelected()) continue;
                Q_Instrucao->Append();
                ComplementoDaLinha();
                // Must follow ComplementoDaLinha, which may put "." in the complement; the value
                // entered for the whole group then overrides it.
                PreencheLinha(data, complemento, observacao, true);
                Q_Instrucao->Post();
                valor_total += Numero(Q_Instrucao->FieldByName("VALOR").Value());
            }
            // Opened again after the loop and not inside it, because reopening Q_Titulo would lose
            // both the position and the selected rows.
            Montar_SQL_Titulo();
        }
    }
    AtualizaBotoes();
}

void TF_Instrucao_Titulo::b_removeClick() {
    if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty()) return;
    // The amount is taken off before the deletion; afterwards the current line would be another
    // one.
    valor_total -= Numero(Q_Instrucao->FieldByName("VALOR").Value());
    Q_Instrucao->Delete();
    Montar_SQL_Titulo();
    AtualizaBotoes();
}

// A typed-in title moved to another bank's collection species takes that species' fine and interest.
void TF_Instrucao_Titulo::RecalculaEncargos(double Titulo, double Especie) {
    auto qe = Query("Q_EspecieEncargos",
                    "SELECT TIPO, CODIGO_BANCO, PERCENTUAL_MORA_DIARIA, MULTA FROM KORVA_FIN.ESPECIE_COBRANCA\n"
                    " WHERE ID_ESPECIE_COBRANCA = :especie");
    qe->ParamByName("especie").SetValue(Variant(Especie));
    qe->Open();
    if (qe->IsEmpty()) return;
    Q_Titulo_Altera->Close();
    Q_Titulo_Altera->ParamByName("chave").SetValue(Variant(Titulo));
    Q_Titulo_Altera->Open();
    if (Q_Titulo_Altera->IsEmpty()) return;
    // Three conditions must hold: the title has origin "D", the new species has type "CO", and the
    // banks differ. A title without a bank counts as bank 0 and so differs from a species that
    // names a real one.
    if (Q_Titulo_Altera->FieldByName("ORIGEM").AsString() != "D" || qe->FieldByName("TIPO").AsString() != "CO" ||
        Numero(Q_Titulo_Altera->FieldByName("CODIGO_BANCO").Value()) == Numero(qe->FieldByName("CODIGO_BANCO").Value()))
        return;
    auto metodo = [](const char* coluna) {
        try {
            const Variant v = ValorConfiguracao(coluna);
            return v.IsNull() ? std::string() : rtl::UpperCase(rtl::Trim(v.AsString()));
        } catch (const std::exception&) {
            return std::string();  // a configuration without the column counts as empty
        }
    };
    const double valor = Numero(Q_Titulo_Altera->FieldByName("VALOR").Value());
    const double percentual = Numero(qe->FieldByName("PERCENTUAL_MORA_DIARIA").Value());
    const double multaEspecie = Numero(qe->FieldByName("MULTA").Value());
    // The two methods work in opposite ways. For a title of 1000, a daily rate of 0.2 and a fine
    // of 2, METODO_C stores interest 0.2 as it is and computes a fine of 20. Any other setting,
    // including an empty one, computes interest of 2 and stores the fine as 2.
    const double mora = metodo("CALCULO_MORA") == "METODO_C" ? percentual : valor * percentual / 100;
    const double multa = metodo("CALCULO_MULTA") == "METODO_C" ? valor * multaEspecie / 100 : multaEspecie;
    Q_Atualiza_Titulo->ParamByName("multa").SetValue(Variant(multa));
    Q_Atualiza_Titulo->ParamByName("mora_diaria").SetValue(Variant(mora));
    Q_Atualiza_Titulo->ParamByName("chave").SetValue(Variant(Titulo));
    Q_Atualiza_Titulo->ExecSQL();
}

void TF_Instrucao_Titulo::b_confirmarClick() {
    if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty()) return;
    db::TDatabase& banco = Banco();
    // The method ends just the transaction it began. In return mode, or when one is already open,
    // commit and rollback are left to whoever started it.
    const bool propria = !devolucao && !banco.InTransaction();
    if (propria) banco.StartTransaction();
    try {
        for (int i = 0; i < Q_Instrucao->RecordCount(); ++i) {
            // Reads the lines by index, so the cursor of the grid does not move while they are
            // written.
            auto v = [&](const char* c) { return Q_Instrucao->ValueAt(i, Q_Instrucao->FieldByName(c)); };
            // The key is taken before the insert because the return link below needs the same
            // number.
            const double chave = ProximoSequencial("KORVA_FIN.sq_instrucao_titulo");
            const Variant conta = v("SEQUENCIAL_CONTA_CORRENTE");
            // The date is cut to the day and the user is the database session's own UID. An
            // account of 0 is written as null, so the column holds a real account or none.
            Executa("INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,\n"
                    "  SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO, OBSERVACAO, SEQ_CONTA_CORRENTE)\n"
                    "VALUES (:chave, :instrucao, :titulo, TRUNC(:data), UID, :complemento, :observacao, :conta)",
                    {{"chave", Variant(chave)},
                     {"instrucao", v("CODIGO_INSTRUCAO_COBRANCA")},
                     {"titulo", v("SEQUENCIAL_TITULO_RECEBER")},
                     {"data", v("DATA")},
                     {"complemento", v("COMPLEMENTO")},
                     {"observacao", v("OBSERVACAO")},
                     {"conta", Numero(conta) != 0 ? conta : Variant::Null()}});
            // In return mode the instruction is tied to the return, which is how FormClose finds
            // it again, and the title goes into list 5 so that it can be taken out of the title
            // list below.
            if (devolucao) {
                Executa(" begin KORVA_VEN.PKG_DEVOLUCAO_PEDIDO.RELACIONA_INSTRUCAO(:id_devolucao_pedido,"
                        " :sequencial_instrucao_receber); end; ",
                        {{"id_devolucao_pedido", Variant(Devolucao().id_devolucao)},
                         {"sequencial_instrucao_receber", Variant(chave)}});
                InsereClausulaIn(5, v("SEQUENCIAL_TITULO_RECEBER"));
            } else if (!v("ID_ESPECIE_COBRANCA").IsNullOrEmpty()) {
                RecalculaEncargos(v("SEQUENCIAL_TITULO_RECEBER").AsFloat(), v("ID_ESPECIE_COBRANCA").AsFloat());
            }
        }
        if (propria) banco.Commit();
    } catch (...) {
        if (propria && banco.InTransaction()) banco.Rollback();
        throw;
    }
    // Reached after the writing has succeeded. After an exception the pending lines stay on screen
    // and can be confirmed again.
    Atualiza_Dados();
    b_confirmar->SetEnabled(false);
    b_remove->SetEnabled(false);
    if (devolucao) {
        // Adds one more condition to the end of the given text, which must therefore end inside a
        // WHERE clause and use the alias T. The titles just instructed then leave the list.
        AbreTitulos(*Q_Titulo, Q_Titulo->SQL().Text() +
                                   "\nAND T.SEQUENCIAL_TITULO_RECEBER NOT IN(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE "
                                   "CHAVE = 5)");
    } else if (Edit_Instrucao->CanFocus()) {
        Edit_Instrucao->SetFocus();
    }
    ui::MessageDlg("Operação confirmada !", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void TF_Instrucao_Titulo::Atualiza_Dados() {
    Q_Instrucao->EmptyDataSet();
    valor_total = 0;
    Label6->SetCaption(rtl::FormatFloat("0.00", valor_total));
    // In return mode the instruction follows from the return, so its code and label are kept for
    // the next title; otherwise the user starts with an empty field.
    if (!devolucao) Edit_Instrucao->SetText("");
    Edit_Especie->SetText("");
    for (ui::TLabel* l : {Lb_Instrucao, Lb_Especie, lblDescricaoEmpresaLocal, lblDescricaoContaCorrente, lblDescricaoBanco,
                          lblDescricaoAgencia})
        if (!(devolucao && l == Lb_Instrucao)) l->SetCaption("");
    EdtEmpresaLocal->SetText("");
    EdtContaCorrente->SetText("");
    contaCorrenteSelecionada->limpaDados();
    // Hiding the panel also ends the account requirement and the local company filter until a
    // species is chosen again.
    pnlContaCorrente->SetVisible(false);
}

void TF_Instrucao_Titulo::FormClose(ui::TCloseAction& Action) {
    // Just the return mode has something to compare on closing: what was instructed for the order
    // against what the return is worth.
    if (!devolucao) return;
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    const int k = d.RaruzoRadioGroup1.ItemIndex;
    const std::string composicao =
        d.Q_Representante.Active() && !d.Q_Representante.IsEmpty() ? d.Q_Representante.FieldByName("COMPOSICAO").AsString() : "";
    // The comparison applies to a return that is not grouped, of kind 0 or 1, with the second
    // radio group at 1 and a composition other than "O". Others close without a question.
    if (d.pedido_agrupado != 0 || (k != 0 && k != 1) || d.RaruzoRadioGroup2.ItemIndex != 1 || composicao == "O") return;
    if (!d.Q_Parametros.Active()) return;
    Q_VerificaInstrucao->Close();
    // Sums the complements of this one instruction code over the titles related to the returned
    // order.
    Q_VerificaInstrucao->ParamByName("codigo_instrucao_cobranca")
        .SetValue(d.Q_Parametros.FieldByName("CODIGO_INSTRUCAO_INTEGRAL").Value());
    Q_VerificaInstrucao->ParamByName("sequencial_pedido").SetValue(Variant(d.pedido_devolvido));
    Q_VerificaInstrucao->Open();
    const double valor = Numero(Q_VerificaInstrucao->FieldByName("VALOR").Value());
    const double total = Total(d.Q_WorkItemPedido, "TOTAL_DESCONTO");
    // Compared in whole cents, because sums of floating amounts can differ in the last digits: 0.1
    // + 0.2 and 0.3 are not equal as doubles but are both 30 cents.
    if (rtl::AmountToCents(valor) == rtl::AmountToCents(total)) return;
    const std::string pergunta = "Valor da Instrução (R$ " + rtl::FormatFloat("###,###,##0.00", valor) +
                                 ") não confere com o Valor Total da Devolução (R$ " +
                                 rtl::FormatFloat("###,###,##0.00", total) + "). Deseja Continuar!";
    // Yes accepts the difference and closes. Any other answer removes the instructions and keeps
    // the form open.
    if (ui::MessageDlg(pergunta, ui::TMsgDlgType::mtInformation, ui::mbYesNo) == ui::mrYes) return;
    // only what this screen wrote under the return, and nothing a remittance or bank return already refers to
    db::TDatabase& banco = Banco();
    // Joins a transaction already open, whose end then decides about these deletions too;
    // otherwise it opens and ends one of its own.
    const bool propria = !banco.InTransaction();
    if (propria) banco.StartTransaction();
    try {
        const std::string minhas =
            "SELECT L.SEQUENCIAL_INSTRUCAO_RECEBER FROM KORVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO L\n"
            "  JOIN KORVA_FIN.INSTRUCAO_TITULO I ON I.SEQUENCIAL_INSTRUCAO_RECEBER = L.SEQUENCIAL_INSTRUCAO_RECEBER\n"
            " WHERE L.ID_DEVOLUCAO_PEDIDO = :devolucao AND I.SEQUENCIAL_REMESSA IS NULL AND I.SEQUENCIAL_RETORNO IS NULL";
        const Variant id(d.id_devolucao);
        // The instructions go first because the link rows are what identify them. The second
        // statement then drops the links whose instruction is gone, while links to instructions
        // kept for a remittance or bank return remain.
        Executa("DELETE FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER IN (" + minhas + ")",
                {{"devolucao", id}});
        Executa("DELETE FROM KORVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO WHERE ID_DEVOLUCAO_PEDIDO = :devolucao\n"
                "   AND SEQUENCIAL_INSTRUCAO_RECEBER NOT IN (SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM KORVA_FIN.INSTRUCAO_TITULO)",
                {{"devolucao", id}});
        if (propria) banco.Commit();
    } catch (...) {
        if (propria && banco.InTransaction()) banco.Rollback();
        throw;
    }
    // Cancels the closing so that the instructions can be entered again.
    Action = ui::TCloseAction::caNone;
}

// ---------------------------------------------------------------------------

TF_Instrucao_Titulo_Detalhe::TF_Instrucao_Titulo_Detalhe() {
    // The controls get their field names here but no data until Liga is called. Insert and Escape,
    // through the popup menu, stand for OK and Cancel.
    SetCaption("Detalhes Instrução");
    RaruzoDBDateTimeEdit1 = &ui::CreateControl<ui::TDBEdit>(*this, "RaruzoDBDateTimeEdit1", this);
    RaruzoDBDateTimeEdit1->SetDataField("DATA");
    DBEdit1 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit1", this);
    DBEdit1->SetDataField("COMPLEMENTO");
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataField("OBSERVACAO");
    // The same length as the OBSERVACAO field of Q_Instrucao, so what fits in the memo fits in the
    // line.
    DBMemo1->SetMaxLength(1024);
    ui::TPopupMenu& menu = ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    menu.AddItem(*this, "OK1", "&OK", ui::ShortCut(ui::VK_INSERT, 0)).OnClick = [this](ui::TObject* s) { B_OKClick(s); };
    menu.AddItem(*this, "Cancela1", "&Cancela", ui::ShortCut(ui::VK_ESCAPE, 0)).OnClick = [this](ui::TObject* s) {
        B_CancelaClick(s);
    };
    SetPopupMenu(&menu);
    Q_Verifica_Tipo_Complemento =
        Query("Q_Verifica_Tipo_Complemento",
              "SELECT CODIGO_INSTRUCAO_COBRANCA, TIPO_COMPLEMENTO FROM KORVA_FIN.INSTRUCAO_COBRANCA\n"
              " WHERE CODIGO_INSTRUCAO_COBRANCA = :codigo");
    OnShow = [this](ui::TObject*) { FormShow(); };
}

// All three controls share one source, so they edit the same pending line and typed values go
// straight into it.
void TF_Instrucao_Titulo_Detalhe::Liga(db::TDataSource* Fonte) {
    RaruzoDBDateTimeEdit1->SetDataSource(Fonte);
    DBEdit1->SetDataSource(Fonte);
    DBMemo1->SetDataSource(Fonte);
}

void TF_Instrucao_Titulo_Detalhe::FormShow() {
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    // The date comes from the database server's clock, without the time, and replaces the
    // workstation date set when the line was prepared. The field is then disabled, so the user
    // cannot change it.
    if (db::TField* f = DBEdit1->Field()) f->DataSet()->FieldByName("DATA").SetAsDateTime(rtl::DateOf(DataHoraServidor()));
    RaruzoDBDateTimeEdit1->SetEnabled(false);
}

// Checks the complement against the type of the instruction typed in the main form, then closes
// with OK. A failed check returns before the modal result is set, so the dialog stays open with
// the text as typed.
void TF_Instrucao_Titulo_Detalhe::B_OKClick(ui::TObject*) {
    std::string codigo = F_Instrucao_Titulo ? rtl::Trim(F_Instrucao_Titulo->Edit_Instrucao->Text()) : "";
    double n = 0;
    Q_Verifica_Tipo_Complemento->Close();
    Q_Verifica_Tipo_Complemento->ParamByName("codigo").SetValue(rtl::TryStrToFloat(codigo, n) ? Variant(n) : Variant::Null());
    Q_Verifica_Tipo_Complemento->Open();
    const std::string tipo =
        Q_Verifica_Tipo_Complemento->IsEmpty() ? "" : Q_Verifica_Tipo_Complemento->FieldByName("TIPO_COMPLEMENTO").AsString();
    const std::string texto = DBEdit1->Text();
    if (tipo == "N") {
        // Text that is not a number makes the conversion throw, which also keeps the dialog open;
        // zero is accepted.
        if (rtl::StrToFloat(rtl::Trim(texto)) < 0) {
            ui::MessageDlg("Não são permitidos valores negativos!", ui::TMsgDlgType::mtError, ui::mbOK);
            if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
            return;
        }
    } else if (tipo == "D") {
        rtl::TDateTime d = 0;
        if (!rtl::TryStrToDate(rtl::Trim(texto), d)) {
            ui::MessageDlg("Data inválida. Por favor, verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
            if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
            return;
        }
    }
    // With several titles the text is also written to the template line's field explicitly; the
    // caller reads it from the control before cancelling that line.
    if (F_Instrucao_Titulo && F_Instrucao_Titulo->TitulosSelecionados() > 1)
        if (db::TField* f = DBEdit1->Field()) f->SetAsString(texto);
    SetModalResult(ui::mrOk);
}

// The caller answers this result by cancelling the line it had appended, so nothing is added.
void TF_Instrucao_Titulo_Detalhe::B_CancelaClick(ui::TObject*) { SetModalResult(ui::mrCancel); }
