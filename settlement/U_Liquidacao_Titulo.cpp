// The settlement screen: criteria, the open-title list with its currency
// totals, the gathering of titles by key or text, and "&Baixar".
#include "settlement/U_Liquidacao_Titulo.h"
#include "settlement/U_Liquidacao_Titulo_Caixa.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/routines/Rotinas.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/print/Printers.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"
#include "settlement/U_Liquidacao_Titulo_Seleciona_Titulo.h"

// Set by FormShow and cleared by the destructor, so it is null until the screen has been shown
// once.
TF_Liquidacao_Titulo* F_Liquidacao_Titulo = nullptr;

namespace {

// These are positions in ComboBox1 and must follow the order in which the constructor adds its
// items. kConvenio is also the number of fixed items: with nine of them at 0 to 8, the optional
// tenth lands on 9.
constexpr int kChave = 0, kNumero = 1, kCliente = 2, kPeriodo = 3, kCodigoBarras = 4, kRepresentante = 5,
              kOrdemVenda = 6, kReferenciaFrigorifico = 7, kReferenciaCliente = 8, kConvenio = 9;

using settlement::Controle;
using settlement::Query;

// With todas the list gains the "(0) <Todas>" choice; the title queries read company 0 as "no
// company filter".
std::string Empresas(bool todas) { return TextoEmpresasPermitidas(todas ? "(0) <Todas> " : nullptr); }

// The invoice links of a title to its sales order and references.
const char* kReferenciaVenda =
    "SELECT RT.SEQUENCIAL_TITULO_RECEBER, MAX(OV.ID_ORDEM_VENDA) NUMERO_ORDEM_VENDA,\n"
    "       MAX(OV.NUMERO_REFERENCIA_FRIGORIFICO) NUMERO_REFERENCIA_FRIGORIFICO,\n"
    "       MAX(OV.NUMERO_REFERENCIA_CLIENTE) NUMERO_REFERENCIA_CLIENTE\n"
    "  FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT\n"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA\n"
    "  LEFT JOIN KORVA_VEN.CONTAINER CT ON CT.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORVA_VEN.INVOICE INV ON INV.ID_INVOICE = CT.ID_INVOICE\n"
    "  LEFT JOIN KORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = INV.ID_ORDEM_VENDA\n"
    " WHERE RT.SEQUENCIAL_NOTA_SAIDA IS NOT NULL\n"
    " GROUP BY RT.SEQUENCIAL_TITULO_RECEBER";

// The conditions and marked blocks both queries carry.
const char* kCondicoes =
    " WHERE NVL(T.SITUACAO_APROVACAO, 'A') = 'A' AND T.DATA_BAIXA IS NULL\n"
    "   AND (T.CODIGO_EMPRESA = :empresa OR :empresa = 0) AND T.CODIGO_EMPRESA_LOCAL = :local\n"
    "   AND T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS)\n"
    "   /*CLIENTE(R) AND T.CODIGO_CLIENTE = ::codigo CLIENTE(R)*/\n"
    "   /*REPRESENTANTE(R) AND T.CODIGO_REPRESENTANTE = ::codigo REPRESENTANTE(R)*/\n"
    "   /*CONVENIO(R) AND T.CODIGO_REPRESENTANTE = ::codigo AND T.ID_CONVENIO IS NOT NULL CONVENIO(R)*/\n"
    "   /*MES(R) AND T.DATA_VENCIMENTO BETWEEN TO_DATE('01/' || ::mes || '/' || TO_CHAR(::data_base, 'YYYY'), "
    "'DD/MM/YYYY')\n"
    "        AND LAST_DAY(TO_DATE('01/' || ::mes || '/' || TO_CHAR(::data_base, 'YYYY'), 'DD/MM/YYYY')) MES(R)*/\n"
    "   /*VENCIMENTO(R) AND T.DATA_VENCIMENTO BETWEEN ::inicial AND ::final VENCIMENTO(R)*/\n"
    "   /*CHAVE(R) AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) "
    "CHAVE(R)*/\n";

// The inner query gives one row for each open title and the outer one adds the currency totals as
// window sums over the whole result, so each row carries the same three totals and any row can
// feed the labels. Two titles, 100 in national currency and 50 in the first foreign one, give 100,
// 50 and 0 on both rows. The NVL defaults differ (-1 for the title, -2 for the configuration), so
// a title without currency does not match a currency left unset. The CHAVE block in ORDER BY puts
// the order of list 11 before the due date.
std::string TextoTituloAberto() {
    return std::string(
               "SELECT /*PRG# 6024*/ X.*,\n"
               "       SUM(CASE WHEN X.MOEDA_E1 IS NOT NULL AND X.CODIGO_INDICE = X.MOEDA_E1 THEN 0\n"
               "                WHEN X.MOEDA_E2 IS NOT NULL AND X.CODIGO_INDICE = X.MOEDA_E2 THEN 0\n"
               "                ELSE X.VALOR_ABERTO END) OVER () VALOR_ABERTO_NACIONAL,\n"
               "       SUM(CASE WHEN X.CODIGO_INDICE = X.MOEDA_E1 THEN X.VALOR_ABERTO ELSE 0 END) OVER () "
               "VALOR_ABERTO_ESTRANGEIRA1,\n"
               "       SUM(CASE WHEN X.CODIGO_INDICE = X.MOEDA_E2 THEN X.VALOR_ABERTO ELSE 0 END) OVER () "
               "VALOR_ABERTO_ESTRANGEIRA2\n"
               "  FROM (\n"
               "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.CODIGO_CLIENTE, T.CODIGO_EMPENHO, "
               "T.DATA_VENCIMENTO, T.VALOR,\n"
               "       T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.DATA_BAIXA, T.DATA_EMISSAO, T.USUARIO_BAIXA, "
               "T.VALOR_RECEBIDO,\n"
               "       T.CODIGO_TIPO_BAIXA, T.MULTA, T.MORA_DIARIA, T.ABATIMENTO, T.DESCONTO, T.ACRESCIMO1, "
               "T.DESCONTO1,\n"
               "       T.DATA_DESCONTO, T.NUMERO_TITULO_BANCO, T.CODIGO_REPRESENTANTE, T.CODIGO_INDICE, 0 SELECIONADO,\n"
               "       E.CODIGO_ESPECIE, I.MASCARA, I.CIFRA, EC.DESCRICAO DESCRICAO_COBRANCA, CL.CGC CGC_CLIENTE,\n"
               "       SUBSTR(KORVA_FIN.DESCRICAO_TITULO_RECEBER(T.SEQUENCIAL_TITULO_RECEBER), 1, 40) DESCRICAO,\n"
               "       NVL(TRUNC(SYSDATE) - TRUNC(T.DATA_VENCIMENTO_ORIGINAL), 0) DIAS_ATRASO,\n"
               "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :data_base) "
               "VALOR_ATUALIZADO,\n"
               "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_ABERTO,\n"
               "       CASE WHEN NVL(T.CODIGO_INDICE, -1) NOT IN (NVL(K.MOEDA_ESTRANGEIRA2, -2), "
               "NVL(K.MOEDA_ESTRANGEIRA1, -2), NVL(K.MOEDA_NACIONAL, -2))\n"
               "            THEN TO_CHAR(KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :data_base), 'FM9990D000') END "
               "VALOR_COTACAO,\n"
               "       CASE WHEN NVL(T.CODIGO_INDICE, -1) NOT IN (NVL(K.MOEDA_ESTRANGEIRA2, -2), "
               "NVL(K.MOEDA_ESTRANGEIRA1, -2), NVL(K.MOEDA_NACIONAL, -2))\n"
               "            THEN KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :data_base) END TC_VALOR,\n"
               "       K.MOEDA_ESTRANGEIRA1 MOEDA_E1, K.MOEDA_ESTRANGEIRA2 MOEDA_E2,\n"
               "       R.NUMERO_ORDEM_VENDA, R.NUMERO_REFERENCIA_FRIGORIFICO, R.NUMERO_REFERENCIA_CLIENTE,\n"
               "       (SELECT MAX(C.ROWID) FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 11 AND C.NUMERO = "
               "T.SEQUENCIAL_TITULO_RECEBER) ORDEM_ENTRADA\n"
               "  FROM KORVA_FIN.TITULO_RECEBER T\n"
               "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
               "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
               "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
               "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
               "  LEFT JOIN (") +
           kReferenciaVenda +
           ") R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
           "  LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1\n" +
           kCondicoes +
           ") X\n"
           " ORDER BY /*CHAVE(R) X.ORDEM_ENTRADA DESC, CHAVE(R)*/ X.DATA_VENCIMENTO, X.SEQUENCIAL_TITULO_RECEBER";
}

// Picks the same titles as the main query because both share kCondicoes, but brings only key and
// currency. Blocks and parameters must therefore be set alike on both queries, or AbreQueries
// stores the currencies of other titles than those listed.
std::string TextoAuxiliar() {
    return std::string("SELECT /*PRG# 6024*/ T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_INDICE\n"
                       "  FROM KORVA_FIN.TITULO_RECEBER T\n") +
           kCondicoes;
}

// ComboBox1Change switches off every block named here before turning on those of the new
// criterion. A block added to kCondicoes must be added here too, or it stays on after the
// criterion changes.
const std::vector<std::string> kBlocos{"CLIENTE", "REPRESENTANTE", "CONVENIO", "MES", "VENCIMENTO", "CHAVE"};

using settlement::Inteiro;

// A configuration column counts as on only when it holds the number 1; null and empty mean off.
bool Ligado(const char* coluna) {
    const rtl::Variant v = ValorConfiguracao(coluna);
    return !v.IsNullOrEmpty() && v.AsFloat() == 1;
}

}  // namespace

std::string NomeImpressoraPadrao() {
    const std::string nome = print::DefaultPrinter();
    // A blank printer name returns an empty text before any alignment is applied.
    if (rtl::Trim(nome).empty()) return "";
    return AlinhaDireitaTrunca(nome, 8);
}

// The first three characters name the bank, and the bank's row says where the title's identifier
// lies in the code. With position 20 and size 11, characters 20 to 30 are copied. Returns false,
// leaving IdTitulo untouched, when the bank has no row; Edit4Exit then searches by the whole code.
bool IdTituloCodigoBarras(const std::string& CodigoBarras, std::string& IdTitulo) {
    int64_t banco = 0;
    // Text that is not a number becomes bank 0, so the lookup decides the outcome instead of an
    // exception.
    if (!rtl::TryStrToInt(CodigoBarras.substr(0, 3), banco)) banco = 0;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT POS_ID_TITULO_CODIGO_BARRA, TAM_ID_TITULO_CODIGO_BARRA FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = "
        ":banco");
    q.ParamByName("banco").SetAsFloat(static_cast<double>(banco));
    q.Open();
    if (q.IsEmpty()) return false;
    const int posicao = q.Fields()[0].AsInteger();
    const int tamanho = q.Fields()[1].AsInteger();
    // positions count from 1, as the bank's layout names them
    IdTitulo = rtl::Copy(CodigoBarras, posicao, tamanho);
    return true;
}

// Follows the title through its invoice and order to the trip. A title with no trip has nothing to
// wait for and returns true; otherwise the trip's closing must have a DATA_BAIXA. Romaneio
// receives the trip's key for the caller's message and is empty when there is no trip.
bool FechamentoViagemConcluido(double Titulo, std::string& Romaneio) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT RO.SEQUENCIAL_ROMANEIO, NS.NOTA_SAIDA, RF.DATA_BAIXA\n"
        "  FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT\n"
        "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA\n"
        "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
        "  JOIN KORVA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
        "  LEFT JOIN KORVA_VEN.ROMANEIO_FECHAMENTO RF ON RF.SEQUENCIAL_ROMANEIO = RO.SEQUENCIAL_ROMANEIO\n"
        " WHERE RT.SEQUENCIAL_TITULO_RECEBER = :titulo\n"
        " ORDER BY RO.SEQUENCIAL_ROMANEIO");
    q.ParamByName("titulo").SetAsFloat(Titulo);
    q.Open();
    Romaneio.clear();
    if (q.IsEmpty()) return true;
    Romaneio = q.FieldByName("SEQUENCIAL_ROMANEIO").AsString();
    // The closing comes from a LEFT JOIN, so a trip that has no closing row yet also reads as null
    // here and counts as not concluded.
    return !q.FieldByName("DATA_BAIXA").IsNull();
}

TF_Liquidacao_Titulo::TF_Liquidacao_Titulo() {
    SetCaption("Liquidação de Títulos");

    Q_Local = Query("Q_Local", Empresas(false));
    Q_Empresa = Query("Q_Empresa", Empresas(true));
    DS_Local = std::make_unique<db::TDataSource>(Q_Local.get());
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    Q_Titulo_Aberto = Query("Q_Titulo_Aberto", TextoTituloAberto());
    Q_Auxiliar = Query("Q_Auxiliar", TextoAuxiliar());
    DS_Titulo_Aberto = std::make_unique<db::TDataSource>(Q_Titulo_Aberto.get());
    // Runs at each opening, because the display format belongs to the fields of the opened query.
    // FindField lets a column be missing without an error.
    Q_Titulo_Aberto->AfterOpen = [this](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO", "VALOR_ABERTO_NACIONAL",
                              "VALOR_ABERTO_ESTRANGEIRA1", "VALOR_ABERTO_ESTRANGEIRA2"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
        MostraBotoes();
    };
    // Closing the query also disables the buttons and blanks the totals, so no figures of the
    // former list stay on the screen.
    Q_Titulo_Aberto->AfterClose = [this](db::TDataSet&) { MostraBotoes(); };

    b_baixar = &forms::AddToolButton(*this, *ToolBar1, "b_baixar", "&Baixar", "Liquida os títulos selecionados");
    b_todos = &forms::AddToolButton(*this, *ToolBar1, "b_todos", "Selecio&nar Todos", "Seleciona todos os títulos");
    b_detalhes = &forms::AddToolButton(*this, *ToolBar1, "b_detalhes", "&Detalhes", "Detalhes do título");
    B_Caixa = &forms::AddToolButton(*this, *ToolBar1, "B_Caixa", "&Abertura / Fechamento de Caixa", "Caixa");
    b_baixar->OnClick = [this](ui::TObject*) { b_baixarClick(); };
    b_todos->OnClick = [this](ui::TObject*) { b_todosClick(); };
    b_detalhes->OnClick = [this](ui::TObject*) { b_detalhesClick(); };
    B_Caixa->OnClick = [this](ui::TObject*) { B_CaixaClick(); };

    Panel3 = &Controle<ui::TPanel>(*this, this, "Panel3");
    Controle<ui::TLabel>(*this, Panel3, "Label1", "&Local");
    DBLookupComboBox1 = &Controle<ui::TDBLookupComboBox>(*this, Panel3, "DBLookupComboBox1");
    Controle<ui::TLabel>(*this, Panel3, "Label3", "&Empresa");
    DBLookupComboBox3 = &Controle<ui::TDBLookupComboBox>(*this, Panel3, "DBLookupComboBox3");
    for (auto [combo, fonte] :
         {std::pair{DBLookupComboBox1, DS_Local.get()}, std::pair{DBLookupComboBox3, DS_Empresa.get()}}) {
        combo->ListSource = fonte;
        combo->KeyField = "CODIGO_EMPRESA";
        combo->ListField = "RAZAO_SOCIAL";
        combo->SetTabStop(true);
    }
    // Tied to leaving the box as well as to picking an item, so a local chosen with the keyboard
    // also carries over to the company.
    DBLookupComboBox1->OnExit = [this](ui::TObject*) { AtualizaEmpresa(); };
    DBLookupComboBox1->OnCloseUp = [this](ui::TObject*) { AtualizaEmpresa(); };
    // Picking another company goes back to "Chave"; ComboBox1Change then closes the list and drops
    // the titles gathered so far.
    DBLookupComboBox3->OnCloseUp = [this](ui::TObject*) {
        ComboBox1->SetItemIndex(kChave);
        ComboBox1Change();
    };
    Controle<ui::TLabel>(*this, Panel3, "Label4", "Da&ta Base");
    DataBase = &Controle<ui::TDateEdit>(*this, Panel3, "DataBase");
    DataBase->OnExit = [this](ui::TObject*) { DataBaseExit(); };
    Controle<ui::TLabel>(*this, Panel3, "Label5", "&Critério");
    ComboBox1 = &Controle<ui::TComboBox>(*this, Panel3, "ComboBox1");
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    // The order here must match the constants from kChave to kReferenciaCliente. "Convênio" is
    // left out because ComboBox1DropDown adds it only where it applies.
    for (const char* c : {"Chave", "Número Título", "Cliente", "Período", "Código Barras", "Representante",
                          "No. Ordem Venda", "No. Referência Frigorífico", "No. Referência Cliente"})
        ComboBox1->Items().Add(c);
    ComboBox1->OnDropDown = [this](ui::TObject*) { ComboBox1DropDown(); };
    ComboBox1->OnChange = [this](ui::TObject*) { ComboBox1Change(); };
    Edit1 = &Controle<ui::TEdit>(*this, Panel3, "Edit1");
    Edit1->SetHint("Tecle insert para inserir um título");
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    // Insert does the same as leaving the box. Edit1Exit returns without moving the focus when the
    // box is empty or the title is refused, so the focus is set here to let the user go on typing.
    Edit1->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k != ui::VK_INSERT) return;
        Edit1Exit();
        if (Edit1->CanFocus()) Edit1->SetFocus();
    };
    Edit4 = &Controle<ui::TEdit>(*this, Panel3, "Edit4");
    Edit4->OnExit = [this](ui::TObject*) { Edit4Exit(); };
    Edit4->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_INSERT) Edit4Exit();
    };
    Edit2 = &Controle<ui::TEdit>(*this, Panel3, "Edit2");
    Edit2->OnExit = [this](ui::TObject*) { Edit2Exit(); };
    Edit2->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_cliente->Click();
    };
    b_cliente = &Controle<ui::TSpeedButton>(*this, Panel3, "b_cliente");
    b_cliente->OnClick = [this](ui::TObject*) { b_clienteClick(); };
    Label2 = &Controle<ui::TLabel>(*this, Panel3, "Label2");
    Label6 = &Controle<ui::TLabel>(*this, Panel3, "Label6", "Mês &Vencimento");
    Edit_Mes = &Controle<ui::TSpinEdit>(*this, Panel3, "Edit_Mes");
    // Month 0 means no month filter; b_executaClick leaves the MES block off for it.
    Edit_Mes->MinValue = 0;
    Edit_Mes->MaxValue = 12;
    Edit_Mes->OnExit = [this](ui::TObject*) { b_executaClick(); };
    DateEdit1 = &Controle<ui::TDateEdit>(*this, Panel3, "DateEdit1");
    DateEdit2 = &Controle<ui::TDateEdit>(*this, Panel3, "DateEdit2");
    b_executa = &Controle<ui::TSpeedButton>(*this, Panel3, "b_executa");
    b_executa->SetHint("Executa Consulta");
    b_executa->OnClick = [this](ui::TObject*) { b_executaClick(); };
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DataBase, ComboBox1, Edit1, Edit4, Edit2,
                                                                      Edit_Mes, DateEdit1, DateEdit2})
        c->SetTabStop(true);
    // F9 works only while the execute button is visible, that is, for the criteria that run by
    // button. The gathering criteria reload the list by themselves. Zeroing the key marks it as
    // handled.
    OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F9 && b_executa->Visible()) {
            k = 0;
            b_executaClick();
        }
    };

    grdTitulos = &Controle<ui::TcxGrid>(*this, this, "grdTitulos");
    grdTitulosTableViewLiquidacao =
        &Controle<ui::TcxGridDBTableView>(*this, grdTitulos, "grdTitulosTableViewLiquidacao");
    grdTitulos->Levels().Add(*grdTitulosTableViewLiquidacao);
    ui::TcxGridDBTableView& v = *grdTitulosTableViewLiquidacao;
    v.SetReadOnly(true);
    v.SetTabStop(true);
    v.Options |= ui::dgMultiSelect;
    v.DataController.KeyFieldNames = "SEQUENCIAL_TITULO_RECEBER";
    v.SetDataSource(DS_Titulo_Aberto.get());
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_EMPRESA", "Emp."},
             {"SEQUENCIAL_TITULO_RECEBER", "Chave"},
             {"CODIGO_ESPECIE", "Esp."},
             {"NUMERO_TITULO", "Título"},
             {"DATA_EMISSAO", "Emissão"},
             {"DESCRICAO", "Favorecido"},
             {"DATA_VENCIMENTO", "Vencimento"},
             {"CIFRA", "Moeda"},
             {"VALOR", "Valor"},
             {"VALOR_ABERTO", "Valor Aberto"},
             {"VALOR_ATUALIZADO", "Vlr Atualizado"},
             {"VALOR_COTACAO", "Cotação"},
             {"DESCRICAO_COBRANCA", "Espécie Cobrança"},
             {"NUMERO_ORDEM_VENDA", "No. Ordem Venda"},
             {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico"},
             {"NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente"}})
        v.AddColumn(campo, titulo);
    // A double click obeys the state of the details button, so it does nothing while there is no
    // title to show.
    v.OnDblClick = [this](ui::TObject*) {
        if (b_detalhes->Enabled()) b_detalhesClick();
    };

    PanelTotais = &Controle<ui::TPanel>(*this, this, "PanelTotais");
    LbNacional = &Controle<ui::TLabel>(*this, PanelTotais, "LbNacional", "Nacional");
    DBText1 = &Controle<ui::TLabel>(*this, PanelTotais, "DBText1");
    LbEstrangeira1 = &Controle<ui::TLabel>(*this, PanelTotais, "LbEstrangeira1", "Estrangeira 1");
    DBText2 = &Controle<ui::TLabel>(*this, PanelTotais, "DBText2");
    LbEstrangeira2 = &Controle<ui::TLabel>(*this, PanelTotais, "LbEstrangeira2", "Estrangeira 2");
    DBText3 = &Controle<ui::TLabel>(*this, PanelTotais, "DBText3");

    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
    // Comes last because it fills the buttons and labels created above; with the query still
    // closed, it starts them disabled and blank.
    MostraBotoes();
}

TF_Liquidacao_Titulo::~TF_Liquidacao_Titulo() {
    // The data sources are members of this class and are destroyed before the base form, so the
    // grid and the combos are detached first and do not keep pointers to them.
    if (grdTitulosTableViewLiquidacao) grdTitulosTableViewLiquidacao->SetDataSource(nullptr);
    for (ui::TDBLookupComboBox* c : {DBLookupComboBox1, DBLookupComboBox3})
        if (c) c->ListSource = nullptr;
    // Cleared only if it still points here, so a newer instance that has taken the pointer keeps
    // it.
    if (F_Liquidacao_Titulo == this) F_Liquidacao_Titulo = nullptr;
}

int TF_Liquidacao_Titulo::Empresa() const { return Inteiro(DBLookupComboBox3->KeyValue()); }
int TF_Liquidacao_Titulo::Local() const { return Inteiro(DBLookupComboBox1->KeyValue()); }
// The time of day is dropped, so the queries receive a whole day.
rtl::TDateTime TF_Liquidacao_Titulo::DataBaseAtual() const { return rtl::DateOf(DataBase->Date()); }

// Brings buttons and totals in line with the list. It runs after each opening and closing of the
// query and once at the end of the constructor; the null tests allow a call before the controls
// exist.
void TF_Liquidacao_Titulo::MostraBotoes() {
    const bool linhas = Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty();
    for (ui::TSpeedButton* b : {b_baixar, b_todos, b_detalhes})
        if (b) b->SetEnabled(linhas);
    if (!DBText1) return;
    const auto total = [&](const char* campo) {
        // The totals are read from the current row, which is enough because the query repeats them
        // on each row. With no rows the labels are blank rather than zero.
        return linhas ? rtl::FormatFloat(",0.00", Q_Titulo_Aberto->FieldByName(campo).AsFloat()) : std::string();
    };
    DBText1->SetCaption(total("VALOR_ABERTO_NACIONAL"));
    DBText2->SetCaption(total("VALOR_ABERTO_ESTRANGEIRA1"));
    DBText3->SetCaption(total("VALOR_ABERTO_ESTRANGEIRA2"));
}

void TF_Liquidacao_Titulo::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    F_Liquidacao_Titulo = this;
    Q_Empresa->Open();
    Q_Local->Open();
    // The local starts at the user's current company and the company filter at 0, so the first
    // search covers all permitted companies billed at that local.
    DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    DBLookupComboBox3->SetKeyValue(rtl::Variant(0));
    // The base date comes from the database server, not from the workstation's clock.
    DataBase->SetDate(rtl::DateOf(DataHoraServidor()));
    ComboBox1->SetItemIndex(kChave);
    // Called directly after the index is set, so blocks, lists and boxes start in the state of
    // "Chave" whatever an earlier use left behind.
    ComboBox1Change();
    if (DataBase->CanFocus()) DataBase->SetFocus();
    {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "SELECT /*PRG# 6024*/ alterar_data_base_liquidacao FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = :usuario");
        q.ParamByName("usuario").SetAsString(rtl::Trim(UsuarioBanco()));
        q.Open();
        // The base date can be changed only by a user whose employee row grants it; no row or a
        // zero leaves it read-only.
        DataBase->SetReadOnly(q.IsEmpty() || Inteiro(q.Fields()[0].Value()) == 0);
    }
    B_Caixa->SetVisible(Ligado("utiliza_caixa_financeira"));
    v_impressora_padrao = NomeImpressoraPadrao();
    {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "SELECT N.CIFRA NACIONAL, E1.CIFRA ESTRANGEIRA1, E2.CIFRA ESTRANGEIRA2 FROM KORVA.CONFIG_KORVA K\n"
            "  LEFT JOIN KORVA_FIN.INDICE N ON N.CODIGO_INDICE = K.MOEDA_NACIONAL\n"
            "  LEFT JOIN KORVA_FIN.INDICE E1 ON E1.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA1\n"
            "  LEFT JOIN KORVA_FIN.INDICE E2 ON E2.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA2");
        q.Open();
        bool estrangeiras = false;
        if (!q.IsEmpty()) {
            LbNacional->SetCaption(LbNacional->Caption() + " (" + q.Fields()[0].AsString() + ") ");
            // The first foreign currency decides whether both foreign totals appear. Without its
            // symbol the four controls are hidden and the panel shrinks from 54 to 22.
            estrangeiras = !q.Fields()[1].IsNull() && !rtl::Trim(q.Fields()[1].AsString()).empty();
            if (estrangeiras) {
                LbEstrangeira1->SetCaption(LbEstrangeira1->Caption() + " (" + q.Fields()[1].AsString() + ") ");
                LbEstrangeira2->SetCaption(LbEstrangeira2->Caption() + " (" + q.Fields()[2].AsString() + ") ");
            }
        }
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{LbEstrangeira1, DBText2, LbEstrangeira2, DBText3})
            c->SetVisible(estrangeiras);
        PanelTotais->SetHeight(estrangeiras ? 54 : 22);
    }
    // Empties the stored currencies of any earlier session of the screen; AbreQueries fills the
    // table again for the titles it lists.
    db::TQuery limpa;
    limpa.SetDatabaseName("Data_Base");
    limpa.SQL().SetText("BEGIN DELETE FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO; COMMIT; END;");
    limpa.ExecSQL();
}

// Repeats the cleaning done in FormShow, so the currencies stored by AtualizaMoeda do not outlast
// the screen.
void TF_Liquidacao_Titulo::FormClose(ui::TObject*, ui::TCloseAction&) {
    db::TQuery limpa;
    limpa.SetDatabaseName("Data_Base");
    limpa.SQL().SetText("BEGIN DELETE FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO; COMMIT; END;");
    limpa.ExecSQL();
}

// The company follows the local one way only. A company picked in its own combo is replaced the
// next time the local is left or chosen.
void TF_Liquidacao_Titulo::AtualizaEmpresa() { DBLookupComboBox3->SetKeyValue(DBLookupComboBox1->KeyValue()); }

void TF_Liquidacao_Titulo::ComboBox1DropDown() {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT COUNT(*) FROM KORVA_PDV.PARAMETRO_EMPRESA WHERE CODIGO_EMPRESA = :empresa OR :empresa = 0");
    q.ParamByName("empresa").SetAsInteger(Empresa());
    q.Open();
    // The position is kept because rebuilding the optional item can disturb the selection. Items
    // from position 9 on are removed first, so opening the combo repeatedly does not pile up
    // copies of "Convênio".
    const int indice = ComboBox1->ItemIndex();
    while (ComboBox1->Items().Count() > kConvenio) ComboBox1->Items().Delete(kConvenio);
    // Offered only if the chosen company has a KORVA_PDV.PARAMETRO_EMPRESA row; with company 0, a
    // row of any company is enough.
    if (q.Fields()[0].AsInteger() > 0) ComboBox1->Items().Add("Convênio");
    // If "Convênio" was selected and is no longer offered, 9 is not below the count of 9 and the
    // selection falls back to "Chave".
    ComboBox1->SetItemIndex(indice < ComboBox1->Items().Count() ? indice : kChave);
}

// Restarts the screen for a new criterion: it closes both queries, switches all their blocks off,
// empties the gathered titles, shows only the boxes the criterion uses and turns on its own
// blocks. Nothing is opened here; the list stays empty until a title is entered or the query is
// run.
void TF_Liquidacao_Titulo::ComboBox1Change() {
    // Both queries are closed before their SQL text is changed by the block switches.
    Q_Titulo_Aberto->Close();
    Q_Auxiliar->Close();
    AlternaBlocosSQL(*Q_Titulo_Aberto, kBlocos, false);
    AlternaBlocosSQL(*Q_Auxiliar, kBlocos, false);
    // List 1 holds the gathered keys that the CHAVE block filters by, and list 11 the same keys
    // for the sorting. They are emptied together, so a new gathering starts from nothing.
    LimpaClausulaIn(1);
    LimpaClausulaIn(11);
    b_detalhes->SetEnabled(false);
    const int c = Criterio();
    // These six criteria gather titles: what is typed is turned into title keys, which pile up in
    // list 1. The others filter the query directly.
    const bool chave = c == kChave || c == kNumero || c == kCodigoBarras || c == kOrdemVenda ||
                       c == kReferenciaFrigorifico || c == kReferenciaCliente;
    const bool codigo = c == kCliente || c == kRepresentante || c == kConvenio;
    const bool datas = c == kPeriodo || c == kConvenio;
    Edit1->SetVisible(c == kChave);
    Edit4->SetVisible(chave && c != kChave);
    Edit1->SetText("");
    Edit4->SetText("");
    for (ui::TControl* x : std::initializer_list<ui::TControl*>{Edit2, b_cliente, Label2}) x->SetVisible(codigo);
    Edit2->SetText("");
    Label2->SetCaption("");
    Edit_Mes->SetVisible(c == kCliente || c == kRepresentante);
    Label6->SetVisible(codigo);
    Label6->SetCaption(c == kConvenio ? "&Vencimento" : "Mês &Vencimento");
    // Emptied dates are later bound as null by b_executaClick.
    for (ui::TDateEdit* d : {DateEdit1, DateEdit2}) {
        d->SetVisible(datas);
        d->SetText("");
    }
    b_executa->SetVisible(codigo || datas);
    // The gathering criteria share the CHAVE block, since only keys reach the query. "Convênio"
    // needs two blocks, the agent and the due dates. MES is not set here because it depends on the
    // month in Edit_Mes, which b_executaClick reads at each run.
    std::vector<std::string> blocos;
    if (chave) blocos.push_back("CHAVE");
    if (c == kCliente) blocos.push_back("CLIENTE");
    if (c == kRepresentante) blocos.push_back("REPRESENTANTE");
    if (c == kConvenio) blocos = {"CONVENIO", "VENCIMENTO"};
    if (c == kPeriodo) blocos.push_back("VENCIMENTO");
    AlternaBlocosSQL(*Q_Titulo_Aberto, blocos, true);
    AlternaBlocosSQL(*Q_Auxiliar, blocos, true);
}

// Sets a parameter only if the query has it. The same binding code can then serve both queries and
// all criteria, although parameters such as mes exist only while their block is on.
void TF_Liquidacao_Titulo::Liga(db::TQuery& q, const char* nome, const rtl::Variant& valor) {
    if (db::TParam* p = q.Params().FindParam(nome)) p->SetValue(valor);
}

// Stores the currency of one title, updating its row if there is one and inserting it otherwise,
// so repeated calls for a title do not add rows. The block commits, which also commits anything
// pending on the same connection; do not call it in the middle of a transaction.
void TF_Liquidacao_Titulo::AtualizaMoeda(const rtl::Variant& Indice, const rtl::Variant& Titulo) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "BEGIN\n"
        "  UPDATE KORVA_FIN.TEMP_MOEDA_LIQUIDACAO SET MOEDA = :moeda WHERE CHAVE = :chave;\n"
        "  IF SQL%NOTFOUND THEN\n"
        "    INSERT INTO KORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA) VALUES (:chave, :moeda);\n"
        "  END IF;\n"
        "  COMMIT;\n"
        "END;");
    q.ParamByName("moeda").SetValue(Indice);
    q.ParamByName("chave").SetValue(Titulo);
    q.ExecSQL();
}

// Expects both queries closed and bound. The currencies of all selected titles are stored and
// committed first, and only then does the main query open and work out its updated and open
// values.
void TF_Liquidacao_Titulo::AbreQueries() {
    Q_Auxiliar->Open();
    for (Q_Auxiliar->First(); !Q_Auxiliar->Eof(); Q_Auxiliar->Next())
        AtualizaMoeda(Q_Auxiliar->FieldByName("CODIGO_INDICE").Value(),
                      Q_Auxiliar->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    Q_Titulo_Aberto->Open();
}

// Runs the current criterion again for the given date, binding only company, local and date. The
// criterion's own parameters, such as codigo or inicial, are not touched here; b_executaClick sets
// them.
void TF_Liquidacao_Titulo::Reabre(rtl::TDateTime Data) {
    Q_Titulo_Aberto->Close();
    Q_Auxiliar->Close();
    for (db::TQuery* q : {Q_Auxiliar.get(), Q_Titulo_Aberto.get()}) {
        Liga(*q, "empresa", rtl::Variant(Empresa()));
        Liga(*q, "local", rtl::Variant(Local()));
        Liga(*q, "data_base", rtl::Variant::FromDate(rtl::DateOf(Data)));
    }
    AbreQueries();
}

void TF_Liquidacao_Titulo::b_executaClick() {
    const int c = Criterio();
    // The order is checked only when both dates are filled in; equal dates pass and select a
    // single day.
    if ((c == kPeriodo || c == kConvenio) && !DateEdit1->IsEmpty() && !DateEdit2->IsEmpty() &&
        DateEdit2->Date() < DateEdit1->Date()) {
        ui::MessageDlg("Data Inicial não pode ser maior que Data Final !", ui::TMsgDlgType::mtError, ui::mbOK);
        DateEdit1->SetText("");
        if (DateEdit1->CanFocus()) DateEdit1->SetFocus();
        return;
    }
    Q_Titulo_Aberto->Close();
    Q_Auxiliar->Close();
    if (c == kCliente || c == kRepresentante) {
        // Closed above, the queries can have their text changed. The block is switched both ways
        // at each run, so going back from month 3 to 0 removes the filter again.
        const bool mes = Edit_Mes->Value() != 0;
        AlternaBlocosSQL(*Q_Titulo_Aberto, {"MES"}, mes);
        AlternaBlocosSQL(*Q_Auxiliar, {"MES"}, mes);
    }
    for (db::TQuery* q : {Q_Auxiliar.get(), Q_Titulo_Aberto.get()}) {
        // An empty or non-numeric code becomes 0 instead of raising an error.
        if (c == kCliente || c == kRepresentante || c == kConvenio)
            Liga(*q, "codigo", rtl::Variant(rtl::StrToFloatDef(rtl::Trim(Edit2->Text()), 0)));
        // The SQL joins the month to '01/' and to the base date's year, hence the two digits:
        // month 3 becomes "03", and with a base date in 2024 the range is 01/03/2024 to
        // 31/03/2024.
        if (c == kCliente || c == kRepresentante)
            Liga(*q, "mes", rtl::Variant(rtl::FormatFloat("00", Edit_Mes->Value())));
        // An empty date is bound as null, and a BETWEEN with a null bound matches no title, so
        // both dates are needed to get a list.
        if (c == kPeriodo || c == kConvenio) {
            Liga(*q, "inicial", DateEdit1->IsEmpty() ? rtl::Variant::Null() : rtl::Variant::FromDate(DateEdit1->Date()));
            Liga(*q, "final", DateEdit2->IsEmpty() ? rtl::Variant::Null() : rtl::Variant::FromDate(DateEdit2->Date()));
        }
        Liga(*q, "empresa", rtl::Variant(Empresa()));
        Liga(*q, "local", rtl::Variant(Local()));
        Liga(*q, "data_base", rtl::Variant::FromDate(DataBaseAtual()));
    }
    AbreQueries();
}

// Shows the name that belongs to the typed code. An unknown client or representative only leaves
// the label blank, while an unknown "Convênio" is reported and the box is emptied.
void TF_Liquidacao_Titulo::Edit2Exit() {
    const rtl::Variant codigo(rtl::StrToFloatDef(rtl::Trim(Edit2->Text()), 0));
    rtl::Variant nome;
    switch (Criterio()) {
        case kCliente:
            nome = BuscaValorCampo("Korva_Fin.Cliente", "razao_social", "codigo_cliente", "", codigo);
            break;
        case kRepresentante:
            nome = BuscaValorCampo("Korva_Fin.Representante", "razao_social", "codigo_representante", "", codigo);
            break;
        case kConvenio:
            // The extra condition accepts only representatives that are the agent of a convênio;
            // any other code counts as not found.
            nome = BuscaValorCampo(
                "KORVA_FIN.REPRESENTANTE R", "R.RAZAO_SOCIAL", "R.CODIGO_REPRESENTANTE",
                "EXISTS (SELECT 1 FROM KORVA_PDV.CONVENIO C WHERE C.ID_ENTIDADE_AGENTE = R.ID_ENTIDADE)", codigo);
            // Code 0, which is also what an empty box gives, passes without a warning, so the user
            // can leave the box blank.
            if (nome.IsNull() && codigo.AsFloat() != 0) {
                ui::MessageDlg("Convênio não cadastrado.", ui::TMsgDlgType::mtWarning, ui::mbOK);
                Edit2->SetText("");
                if (Edit2->CanFocus()) Edit2->SetFocus();
            }
            break;
        default:
            return;
    }
    Label2->SetCaption(nome.IsNull() ? "" : nome.AsString());
}

// Looks up the code by name. The three queries return name, code and trade name in the same order,
// because a single Open call with fixed arguments serves them all.
void TF_Liquidacao_Titulo::b_clienteClick() {
    std::string sql;
    switch (Criterio()) {
        case kCliente:
            sql = "SELECT razao_social \"Razão Social\", codigo_cliente \"Código\", nome_fantazia \"Fantasia\" "
                  "FROM KORVA_FIN.CLIENTE";
            break;
        case kRepresentante:
            sql = "SELECT razao_social \"Razão Social\", codigo_representante \"Código\", nome_fantasia "
                  "\"Fantasia\" FROM KORVA_FIN.REPRESENTANTE";
            break;
        case kConvenio:
            sql = "SELECT R.RAZAO_SOCIAL \"Razão Social\", R.CODIGO_REPRESENTANTE \"Código\", R.NOME_FANTASIA "
                  "\"Fantasia\" FROM KORVA_PDV.CONVENIO C, KORVA_VEN.ENTIDADE E, KORVA_FIN.REPRESENTANTE R "
                  "WHERE E.ID_ENTIDADE = C.ID_ENTIDADE_AGENTE AND E.ID_ENTIDADE = R.ID_ENTIDADE ORDER BY "
                  "E.NOME_FANTASIA";
            break;
        default:
            return;
    }
    const rtl::Variant v = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    // Null means nothing was chosen; the code already in the box stays.
    if (v.IsNull()) return;
    Edit2->SetText(v.AsString());
    // Called directly so that the name beside the box is refreshed for the code just put in.
    Edit2Exit();
}

namespace {

// One open title as found by AchaTitulos. The query turns a missing approval state into 'A', so
// situacao is compared with 'A' without a separate null case.
struct TituloAchado {
    rtl::Variant chave;
    std::string numero;
    std::string situacao;
    bool manual;
};

// Open titles of the screen's companies by a condition on T and one bound text.
std::vector<TituloAchado> AchaTitulos(const TF_Liquidacao_Titulo& f, const std::string& condicao,
                                      const rtl::Variant& valor) {
    // Unlike kCondicoes, this search does not filter by approval, so the caller can tell a title
    // that does not exist from one that is refused and say why. condicao becomes part of the SQL
    // and must contain :valor; typed text belongs in valor, which is bound as a parameter.
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, NVL(T.SITUACAO_APROVACAO, 'A') SITUACAO,\n"
        "       NVL(T.MANUAL, 0) MANUAL\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        " WHERE T.DATA_BAIXA IS NULL AND (T.CODIGO_EMPRESA = :empresa OR :empresa = 0)\n"
        "   AND T.CODIGO_EMPRESA_LOCAL = :local\n"
        "   AND T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS)\n"
        "   AND " + condicao + "\n"
        " ORDER BY T.SEQUENCIAL_TITULO_RECEBER");
    q.ParamByName("empresa").SetAsInteger(f.Empresa());
    q.ParamByName("local").SetAsInteger(f.Local());
    q.ParamByName("valor").SetValue(valor);
    q.Open();
    std::vector<TituloAchado> r;
    for (; !q.Eof(); q.Next())
        r.push_back({rtl::Variant(q.Fields()[0].AsFloat()), q.Fields()[1].AsString(), q.Fields()[2].AsString(),
                     q.Fields()[3].AsInteger() == 1});
    return r;
}

// A manual title has no invoice to wait for: what holds it is its own approval.
void RecusaNaoAutorizado(const TituloAchado& t) {
    std::string motivo = "a Nota de Saída vinculada a ele não está Autorizada!";
    // For manual titles 'R' and 'N' have their own reasons, and any other state but 'A' reads as
    // not yet sent for approval.
    if (t.manual)
        motivo = t.situacao == "R" ? "ele foi Reprovado na Aprovação de Títulos Manuais!"
                 : t.situacao == "N" ? "ele está Aguardando Aprovação!"
                                     : "ele está Pendente de envio para Aprovação!";
    ui::MessageDlg("Não é permitdo realizar a Liquidação do Título " + t.numero + " porque " + motivo,
                   ui::TMsgDlgType::mtError, ui::mbOK);
}

}  // namespace

// Adds the title typed by key to those already gathered and reloads the list. Keys 15 and then 20
// leave both in list 1, so both titles are shown.
void TF_Liquidacao_Titulo::Edit1Exit() {
    const double chave = rtl::StrToFloatDef(rtl::Trim(Edit1->Text()), 0);
    // An empty box, a zero or text that is not a number ends here quietly, which lets DataBaseExit
    // call this method without checking the box first.
    if (chave == 0) return;
    const auto titulos = AchaTitulos(*this, "T.SEQUENCIAL_TITULO_RECEBER = :valor", rtl::Variant(chave));
    if (titulos.empty()) {
        ui::MessageDlg("Título receber inexistente nesta empresa ou já liquidado!", ui::TMsgDlgType::mtError,
                       ui::mbOK);
        if (Edit1->CanFocus()) Edit1->SetFocus();
        // Abort raises a silent exception, since the message was already shown, and stops the
        // callers too: after it the Insert handler does not go on to its next line.
        rtl::Abort();
    }
    if (titulos.front().situacao != "A") {
        RecusaNaoAutorizado(titulos.front());
        return;
    }
    // The key goes into both lists: list 1 makes the title pass the CHAVE filter and list 11 gives
    // it its place in the order. Filling only one would lose the title or its position.
    InsereClausulaIn(1, titulos.front().chave);
    InsereClausulaIn(11, titulos.front().chave);
    Reabre(DataBaseAtual());
    Edit1->SetText("");
    if (Edit1->CanFocus()) Edit1->SetFocus();
}

// Gathers titles by the text criteria. Number, bar code, order and references are each turned into
// title keys by AchaTitulos; from there the path is the same as in Edit1Exit, except that one text
// may bring several titles.
void TF_Liquidacao_Titulo::Edit4Exit() {
    const std::string texto = rtl::Trim(Edit4->Text());
    if (texto.empty()) return;
    const int c = Criterio();
    std::vector<TituloAchado> titulos;
    // The last alternative also covers criteria that never use it; the value is read only in the
    // final branch, which serves the order and the two references.
    const char* porReferencia =
        c == kOrdemVenda               ? "R.NUMERO_ORDEM_VENDA"
        : c == kReferenciaFrigorifico ? "R.NUMERO_REFERENCIA_FRIGORIFICO"
                                      : "R.NUMERO_REFERENCIA_CLIENTE";
    if (c == kNumero) {
        titulos = AchaTitulos(*this, "T.NUMERO_TITULO = :valor", rtl::Variant(texto));
    } else if (c == kCodigoBarras) {
        std::string id;
        const bool extraido = IdTituloCodigoBarras(texto, id);
        // The identifier cut out of the bar code is tried first. If it finds nothing, the whole
        // text is searched, which covers a user who typed the bank's title number itself.
        titulos = AchaTitulos(*this, "T.NUMERO_TITULO_BANCO = :valor", rtl::Variant(extraido ? id : texto));
        if (extraido && titulos.empty())
            titulos = AchaTitulos(*this, "T.NUMERO_TITULO_BANCO = :valor", rtl::Variant(texto));
    } else {
        // TO_CHAR lets numeric and text columns be compared with the typed text in the same way.
        titulos = AchaTitulos(*this,
                              std::string("T.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM (") +
                                  kReferenciaVenda + ") R WHERE TO_CHAR(" + porReferencia + ") = :valor)",
                              rtl::Variant(texto));
    }
    if (titulos.empty()) {
        // Only the number criterion gets a second search, in the selection window, which is shown
        // only if its query finds something. Otherwise the code goes on to the same message as the
        // other criteria.
        if (c == kNumero) {
            auto seleciona = ui::MakeOwned<TF_Liquidacao_Titulo_Seleciona_Titulo>("F_Liquidacao_Titulo_Seleciona_Titulo");
            db::TQuery& q = *seleciona->Q_Pesquisa_titulo;
            q.ParamByName("data_base").SetAsDate(DataBaseAtual());
            q.ParamByName("codigo_empresa").SetAsInteger(Empresa());
            q.ParamByName("LOCAL").SetAsInteger(Local());
            q.ParamByName("numero_titulo").SetAsString(texto);
            q.Open();
            if (!q.IsEmpty()) {
                seleciona->ShowModal();
                // The window and its query are destroyed before the list is reopened.
                seleciona.reset();
                Reabre(DataBaseAtual());
                Edit4->SetText("");
                if (Edit4->CanFocus()) Edit4->SetFocus();
                return;
            }
        }
        ui::MessageDlg("Título receber inexistente nesta empresa ou já foi liquidado!", ui::TMsgDlgType::mtError,
                       ui::mbOK);
        if (Edit4->CanFocus()) Edit4->SetFocus();
        rtl::Abort();
    }
    // One order number can match several titles. Their keys are added one by one, and the list is
    // reloaded once after the loop rather than for each title.
    for (const TituloAchado& t : titulos) {
        if (t.situacao != "A") {
            RecusaNaoAutorizado(t);
            return;
        }
        InsereClausulaIn(1, t.chave);
        InsereClausulaIn(11, t.chave);
    }
    Reabre(DataBaseAtual());
    Edit4->SetText("");
    if (Edit4->CanFocus()) Edit4->SetFocus();
}

// Open and updated values depend on the base date, so a list with rows is reloaded for the new
// one. Edit1Exit then takes in a key still waiting in the box; with the other criteria that box is
// empty and the call does nothing.
void TF_Liquidacao_Titulo::DataBaseExit() {
    if (Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty()) Reabre(DataBaseAtual());
    Edit1Exit();
}

void TF_Liquidacao_Titulo::b_todosClick() {
    ui::TcxGridDBTableView& v = *grdTitulosTableViewLiquidacao;
    db::TDataSet& d = *Q_Titulo_Aberto;
    if (!d.Active()) return;
    // Selecting means walking through the whole dataset, so the current row is remembered. It is
    // restored before the controls are enabled again, and the grid redraws where the user was.
    const db::TBookmark atual = d.GetBookmark();
    d.DisableControls();
    for (d.First(); !d.Eof(); d.Next()) v.SelectedRows().SetCurrentRowSelected(true);
    d.GotoBookmark(atual);
    d.EnableControls();
}

// Checks each selected title, copies its key to list 2 and opens the settlement editor. A single
// refusal aborts the whole operation before the editor opens, with the grid's selection left in
// place so the user can correct it.
void TF_Liquidacao_Titulo::b_baixarClick() {
    const bool viagem = Ligado("utiliza_fechamento_viagem");
    // List 2 is emptied before any check, so keys from an attempt that was aborted halfway do not
    // join this one.
    LimpaClausulaIn(2);
    ui::TcxGridDBTableView& v = *grdTitulosTableViewLiquidacao;
    db::TDataSet& d = *Q_Titulo_Aberto;
    if (!d.Active() || v.SelectedRows().Count() == 0) {
        ui::MessageDlg("Selecione o registro !", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    const rtl::Variant pais = ValorConfiguracao("CODIGO_PAIS_EMPRESA");
    // For country code 5860 the titles settled together must share one client and one currency;
    // for any other code, or none, they may be mixed.
    const bool mesmoCliente = !pais.IsNullOrEmpty() && rtl::Trim(pais.AsString()) == "5860";
    std::string cgc;
    double indice = 0;
    for (int i = 0; i < v.SelectedRows().Count(); ++i) {
        // Moves the dataset to the selected row, since the checks below read their fields from the
        // current record.
        d.GotoBookmark(v.SelectedRows().Items(i));
        const rtl::Variant chave(d.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
        // A title with a pending cancellation in the approval flow cannot be settled meanwhile.
        db::TQuery wf;
        wf.SetDatabaseName("Data_Base");
        wf.SQL().SetText(
            "SELECT 1 FROM KORVA_GER.RECEBIMENTO_FATURA_WF WHERE SEQUENCIAL_TITULO_RECEBER = :titulo AND SITUACAO "
            "= 'P'");
        wf.ParamByName("titulo").SetValue(chave);
        wf.Open();
        if (!wf.IsEmpty()) {
            ui::MessageDlg("Atenção! Operação não permitida! O  título com Chave \"" +
                               rtl::FormatFloat("0", chave.AsFloat()) +
                               "\" possui uma baixa por cancelamento pendente de aprovação.",
                           ui::TMsgDlgType::mtWarning, ui::mbOK);
            rtl::Abort();
        }
        // Stored again although AbreQueries did so already, because b_detalhesClick may have
        // emptied the table since the list was opened.
        AtualizaMoeda(d.FieldByName("CODIGO_INDICE").Value(), chave);
        std::string romaneio;
        // The trip is looked up only when the configuration uses trip closing; otherwise the test
        // stops at viagem and costs no query.
        if (viagem && !FechamentoViagemConcluido(chave.AsFloat(), romaneio)) {
            ui::MessageDlg("Atenção! Não é permitido liquidar o título " + d.FieldByName("NUMERO_TITULO").AsString() +
                               ", pois o Fechamento da Viagem do Romaneio " + romaneio + " não foi FECHADO!",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
        InsereClausulaIn(2, chave);
        if (mesmoCliente) {
            const std::string este = rtl::Trim(d.FieldByName("CGC_CLIENTE").AsString());
            // The first non-blank CGC becomes the reference and blank ones are passed over: "",
            // "A", "", "A" is accepted, while "A" followed by "B" is refused.
            if (cgc.empty()) {
                cgc = este;
            } else if (!este.empty() && este != cgc) {
                ui::MessageDlg("ATENÇÃO: Exístem títulos selecionados que pertencem a mais de um cliente. Por favor "
                               "selecione apenas títulos do mesmo cliente!\"",
                               ui::TMsgDlgType::mtWarning, ui::mbOK);
                rtl::Abort();
            }
            const double esteIndice = d.FieldByName("CODIGO_INDICE").AsFloat();
            // The currency follows the same rule, with 0 standing for none: 0, 2, 2 passes and 2,
            // 3 aborts.
            if (indice == 0) {
                indice = esteIndice;
            } else if (esteIndice != 0 && esteIndice != indice) {
                ui::MessageDlg("ATENÇÃO: Exístem títulos selecionados que contém índices diferentes. Por favor "
                               "selecione apenas títulos que contenham o mesmo indice!\"",
                               ui::TMsgDlgType::mtWarning, ui::mbOK);
                rtl::Abort();
            }
        }
    }
    // Cleared only after the loop, which still needs the selected bookmarks.
    v.SelectedRows().Clear();
    auto& editor = ui::Create<TF_Liquidacao_Titulo_Detalhe>(*this, "F_Liquidacao_Titulo_Detalhe");
    // Frees the editor when the method ends, even if ShowModal leaves by an exception.
    struct Libera {
        TF_Liquidacao_Titulo& f;
        TF_Liquidacao_Titulo_Detalhe& e;
        ~Libera() { f.FreeComponent(e); }
    } libera{*this, editor};
    editor.ShowModal();
}

void TF_Liquidacao_Titulo::b_detalhesClick() {
    if (!Q_Titulo_Aberto->Active() || Q_Titulo_Aberto->IsEmpty()) return;
    // Empties the stored currencies before the title's own screen opens; b_baixarClick stores
    // those it needs again.
    db::TQuery limpa;
    limpa.SetDatabaseName("Data_Base");
    limpa.SQL().SetText("BEGIN DELETE FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO; COMMIT; END;");
    limpa.ExecSQL();
    auto lista = ui::MakeOwned<TF_Titulo_Receber_Novo>("F_Titulo_Receber_Novo");
    db::TQuery& q = *lista->Q_Titulo_Receber;
    q.Close();
    // The query is limited by the title's key, with the three status parameters all set to "S".
    q.ParamByName("EMPRESA").SetAsFloat(0);
    q.ParamByName("CHAVE").SetAsFloat(Q_Titulo_Aberto->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
    for (const char* n : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(n).SetAsString("S");
    q.Open();
    // All controls are disabled first and only the exit button is enabled again, so the screen
    // serves for viewing; in the reverse order the exit would be disabled too.
    HabilitaControles(*lista, false);
    lista->B_Sair->SetEnabled(true);
    lista->ShowModal();
}

void TF_Liquidacao_Titulo::B_CaixaClick() {
    // The window lives only for this call, and the title list is not reloaded after it.
    auto caixa = ui::MakeOwned<TF_Liquidacao_Titulo_Caixa>("F_Liquidacao_Titulo_Caixa");
    caixa->ShowModal();
}
