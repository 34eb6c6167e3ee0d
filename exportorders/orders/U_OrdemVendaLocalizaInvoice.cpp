/*
 * Lets the user search the export orders, their invoices or their containers, and returns through
 * the modal result whether a row was chosen. FormCreate restores the last choice and runs
 * CarregaResultado, which copies one of three statements into Q_Pesquisa, binds the filters of the
 * order list, opens it and rebuilds the grid and "Campo" from the returned columns. The search
 * then only moves the cursor of Q_Pesquisa, and confirming checks that its current row carries the
 * key of the screen to open. Choices are passed around as one index, 0 order, 1 invoice, 2
 * container, so the parallel arrays and both combos must keep that order.
 */
#include "exportorders/orders/U_OrdemVendaLocalizaInvoice.h"

#include <algorithm>

#include "common/forms/EditorHelpers.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_OrdemVendaLocalizaInvoice* F_OrdemVendaLocalizaInvoice = nullptr;

const char* const TF_OrdemVendaLocalizaInvoice::ChavePreferencia = "\\Software\\Quiltora\\Preferencias\\OrdemVendaExportacao";
// The stored text includes its own double quotes, as in "CONTAINER" with the quotes: FormCreate
// compares with them, so FormClose has to write them the same way.
const char* const TF_OrdemVendaLocalizaInvoice::ValorPreferencia = "localizadorPrincipal";

// The orders of the company and situation, once per proforma linked to them.
#define KORVA_SITUACAO_LOCALIZA                                                                    \
    "   AND (:Situacao = 'AB' OR (:Situacao = 'A' AND OV.DATA_CONCLUSAO_EXPEDICAO IS NULL)\n"      \
    "        OR (:Situacao = 'F' AND OV.DATA_CONCLUSAO_EXPEDICAO IS NOT NULL))\n"

// The column aliases are more than titles: CarregaResultado puts them in the grid and in "Campo",
// and Locate searches by them, so each must be unique in its statement. ID_ORDEM_VENDA stays
// without an alias because the key checks look for that name. An order with two proformas gives
// two rows, and one with none still gives one row with a null number. The counts are subselects,
// so those repeated rows do not inflate them. The aliases CLI, CON, NOTI and the like come from
// KORVA_LOOKUPS_ORDEM_VENDA.
const char* const SQL_Q_ORDEM_VENDA_LOCALIZA =
    "SELECT /*PRG #8048*/ OV.ID_ORDEM_VENDA, OV.DESCRICAO \"N° OV\", PRO.NUMERO_PROFORMA \"N°. Proforma\",\n"
    "  OV.NUMERO_REFERENCIA_FRIGORIFICO \"N° Ref. Frigorifico\", OV.NUMERO_REFERENCIA_CLIENTE \"N° Ref. Importador\",\n"
    "  OV.SHIPPING_MARKS \"Shipping Marks\", OV.CODIGO_BANCO \"Cód Banco OV\", OV.BANCO_BRASIL \"Dados Bancários OV\",\n"
    "  OV.BANCO_EXTERIOR \"Dados Bancários Ext\", OV.ID_DESTINO_ABATE \"Cód. Destino Abate\",\n"
    "  OV.CODIGO_EMPRESA \"Cód. Empresa OV\", CLI.RAZAO_SOCIAL \"Razão Social Importador\",\n"
    "  CON.RAZAO_SOCIAL \"Razão Social Consignatário\", NOTI.RAZAO_SOCIAL \"Razão Social Notificado\",\n"
    "  PAIS.CODIGO_PAIS \"Código Pais\", PAIS.NOME \"Descricao Pais\", PORTO.DESCRICAO \"Descrição Porto\",\n"
    "  INC.CODIGO_INCOTERMS \"Cód. Incoterms\", INC.DESCRICAO \"Descrição Incoterms\",\n"
    "  FP.CODIGO_FORMA_PAGAMENTO \"Cód. Forma Pagto\", FP.DESCRICAO \"Descrição Forma Pagto\",\n"
    "  MOE.DESCRICAO \"Descrição Moeda\", AGE.RAZAO_SOCIAL \"Razão Social Agente\",\n"
    "  DESP.RAZAO_SOCIAL \"Razão Social Despachante\",\n"
    "  CASE WHEN OV.TIPO_CONSIGNATARIO = 'N' THEN 'Nominal' ELSE 'Ao Portador' END \"Tipo Consignatário\",\n"
    "  DECODE(OV.TIPO_COMISSAO, 'G', 'Conta Gráfica', 'R', 'Remeter', 'S', 'Sem Comissão',\n"
    "         'P', 'Pago em Território Nacional', 'D', 'Deduzido da Fatura') \"Tipo Comissão\",\n"
    "  BAN.NOME \"Nome Banco OV\", CC.NUMERO_CONTRATO \"Número Contrato Preferência\",\n"
    "  CC.CODIGO_BANCO \"Cód. Banco Preferência\", BCC.NOME \"Nome Banco Preferência\",\n"
    "  DA.DESCRICAO \"Descrição Destino Abate\", DA.SIGLA \"Sigla Destino Abate\",\n"
    "  (SELECT COUNT(*) FROM KORVA_VEN.INVOICE I WHERE I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA) \"Qtd Invoices\",\n"
    "  (SELECT COUNT(*) FROM KORVA_VEN.INVOICE I JOIN KORVA_VEN.CONTAINER C ON C.ID_INVOICE = I.ID_INVOICE\n"
    "    WHERE I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA) \"Qtd Container\",\n"
    "  EMP.RAZAO_SOCIAL \"Razão Social Empresa OV\"\n"
    "FROM KORVA_VEN.ORDEM_VENDA OV\n"
    "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = OV.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_VEN.ORDEM_VENDA_PROFORMA OVP ON OVP.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA\n"
    "  LEFT JOIN KORVA_VEN.PROFORMA PRO ON PRO.ID_PROFORMA = OVP.ID_PROFORMA\n"
    KORVA_LOOKUPS_ORDEM_VENDA
    " WHERE OV.CODIGO_EMPRESA = :codigo_empresa\n" KORVA_SITUACAO_LOCALIZA
    " ORDER BY PRO.NUMERO_PROFORMA, OV.ID_ORDEM_VENDA";

// Carries the keys of the invoice and of its order but no container key, so a container cannot be
// opened from this origin. The situation filter tests DATA_CONCLUSAO_EXPEDICAO of the order, so
// all invoices of one order are listed or left out together. An invoice linked to several
// proformas repeats once for each.
const char* const SQL_Q_INVOICE_LOCALIZA =
    "SELECT /*PRG #8048*/ OV.ID_ORDEM_VENDA, I.ID_INVOICE, OV.DESCRICAO \"N° OV\", PRO.NUMERO_PROFORMA \"Nº Proforma\",\n"
    "  OV.CODIGO_EMPRESA \"Cód. Empresa OV\", I.NUMERO_INVOICE \"N° Invoice\", I.NUMERO_RESERVA \"N° Reserva\",\n"
    "  DECODE(I.MODO_TRANSPORTE, 'M', 'Marítimo', 'A', 'Aéreo', 'R', 'Rodoviário') \"Modo de Transporte\",\n"
    "  I.ID_COMPANHIA_TRANSPORTE \"Cód. Companhia\", CT.DESCRICAO \"Descrição Companhia Transp.\",\n"
    "  I.PORTO_ORIGEM \"Cód. Porto Origem\", PO.DESCRICAO \"Descrição Porto Origem\",\n"
    "  I.PORTO_DESTINO \"Cód. Porto Destino\", PD.DESCRICAO \"Descrição Porto Destino\",\n"
    "  I.CODIGO_EMPRESA_FATURAMENTO \"Empresa Faturamento\", EF.RAZAO_SOCIAL \"Razão Social Emp. Faturamento\",\n"
    "  I.NOME_NAVIO \"Nome Navio\", I.DEAD_LINE_CARGA \"Data Dead Line Carga\", I.DATA_BL \"Data BL\",\n"
    "  I.DATA_EXPECTATIVA_SAIDA \"Data Expectativa Saída\", I.DATA_EXPECTATIVA_CHEGADA \"Data Expectativa Chegada\",\n"
    "  I.DATA_SD \"Data SD\", I.DATA_AVERBACAO_SD \"Data Averbação SD\", I.NUMERO_BL \"N° BL\", I.NUMERO_SD \"N° SD\",\n"
    "  I.NUMERO_RE \"N° RE\", I.CODIGO_DESPACHANTE \"Despachante\", DESP.RAZAO_SOCIAL \"Razão Social Despachante\"\n"
    "FROM KORVA_VEN.INVOICE I\n"
    "  JOIN KORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
    "  LEFT JOIN KORVA_VEN.PROFORMA_INVOICE PI ON PI.ID_INVOICE = I.ID_INVOICE\n"
    "  LEFT JOIN KORVA_VEN.PROFORMA PRO ON PRO.ID_PROFORMA = PI.ID_PROFORMA\n"
    "  LEFT JOIN KORVA_VEN.COMPANHIA_TRANSPORTE CT ON CT.ID_COMPANHIA_TRANSPORTE = I.ID_COMPANHIA_TRANSPORTE\n"
    "  LEFT JOIN KORVA_VEN.PORTO PO ON PO.SEQUENCIAL_PORTO = I.PORTO_ORIGEM\n"
    "  LEFT JOIN KORVA_VEN.PORTO PD ON PD.SEQUENCIAL_PORTO = I.PORTO_DESTINO\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA EF ON EF.CODIGO_EMPRESA = I.CODIGO_EMPRESA_FATURAMENTO\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR DESP ON DESP.CODIGO_FORNECEDOR = I.CODIGO_DESPACHANTE\n"
    " WHERE OV.CODIGO_EMPRESA = :codigo_empresa\n" KORVA_SITUACAO_LOCALIZA
    " ORDER BY I.NUMERO_INVOICE, I.ID_INVOICE";

// Carries all three keys, so any of the screens can be opened from a container row. "Valor Câmbio"
// is the container's own rate when CAMBIO is 'N'; otherwise it is 0 until there is a billing date,
// then the index of the order's currency on that date. The date comes from FAT, grouped to one row
// per SEQUENCIAL_PEDIDO so that several notes do not multiply the container. The NVL there keeps
// notes with a null SITUACAO, which a bare comparison with 'C' would drop.
const char* const SQL_Q_CONTAINER_LOCALIZA =
    "SELECT /*PRG #8048*/ C.ID_CONTAINER, OV.ID_ORDEM_VENDA, I.ID_INVOICE, OV.DESCRICAO \"N° OV\",\n"
    "  PRO.NUMERO_PROFORMA \"N° Proforma\", OV.CODIGO_EMPRESA \"Cód. Empresa OV\", C.NUMERO_CONTAINER \"N° Container\",\n"
    "  C.DATA_CARREGAMENTO \"Data Estufagem\", C.DATA_SAIDA_ARMAZEM \"Data Saída Armazém\",\n"
    "  C.SEQUENCIAL_TRANSPORTADORA \"Cód. Transportadora\", C.PLACA_VEICULO \"Placa Veículo\", C.LACRE \"N° Lacre\",\n"
    "  C.LACRE_SIF \"N° Lacre Sif\",\n"
    "  CASE WHEN C.SD_RE_DIFERENTE_INVOICE = 1 THEN C.NUMERO_SD ELSE I.NUMERO_SD END \"N° SD\",\n"
    "  CASE WHEN C.SD_RE_DIFERENTE_INVOICE = 1 THEN C.NUMERO_RE ELSE I.NUMERO_RE END \"N° RE\",\n"
    "  DECODE(C.CAMBIO, 'N', 'Negociado', 'M', 'Movimentação Índice') \"Tipo Câmbio\",\n"
    "  CASE WHEN C.CAMBIO = 'N' THEN C.VALOR_TAXA_CAMBIO\n"
    "       WHEN FAT.DATA_FATURAMENTO IS NULL THEN 0\n"
    "       ELSE KORVA_FIN.VALOR_INDICE(OV.CODIGO_MOEDA, FAT.DATA_FATURAMENTO) END \"Valor Câmbio\",\n"
    "  C.NUMERO_RIEX \"N° RIEX\", C.VALOR_FRETE \"Valor Frete Primário\", C.FRETE_COMPANHIA \"Valor Frete Companhia\",\n"
    "  CASE WHEN C.SEQUENCIAL_PEDIDO IS NULL THEN NULL\n"
    "       ELSE SUBSTR(KORVA_VEN.NOTAS_PEDIDO(C.SEQUENCIAL_PEDIDO), 1, 100) END \"N° NF Faturamento\",\n"
    "  A.NOME \"Descrição Armazém\", NR.NOTA_SAIDA \"N° NF Remessa\", T.RAZAO_SOCIAL \"Razão Social Transportadora\",\n"
    "  CASE WHEN C.TIPO_ESTUFAGEM = 'L' THEN 'Local' ELSE 'Terceirizado' END \"Tipo Estufagem\",\n"
    "  R.MOTORISTA \"Motorista\"\n"
    "FROM KORVA_VEN.CONTAINER C\n"
    "  JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = C.ID_INVOICE\n"
    "  JOIN KORVA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
    "  LEFT JOIN KORVA_VEN.PROFORMA_INVOICE PI ON PI.ID_INVOICE = I.ID_INVOICE\n"
    "  LEFT JOIN KORVA_VEN.PROFORMA PRO ON PRO.ID_PROFORMA = PI.ID_PROFORMA\n"
    "  LEFT JOIN (SELECT NS.SEQUENCIAL_PEDIDO, MIN(NS.DATA_EMISSAO) DATA_FATURAMENTO FROM KORVA_MAT.NOTA_SAIDA NS\n"
    "              WHERE NVL(NS.SITUACAO, 'I') <> 'C' GROUP BY NS.SEQUENCIAL_PEDIDO) FAT\n"
    "         ON FAT.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORVA_VEN.ARMAZEM_EXPORTACAO A ON A.ID_ARMAZEM_EXPORTACAO = C.ID_ARMAZEM_EXPORTACAO\n"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NR ON NR.SEQUENCIAL_NOTA_SAIDA = C.SEQUENCIAL_NOTA_REMESSA\n"
    "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = C.SEQUENCIAL_TRANSPORTADORA\n"
    "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
    " WHERE OV.CODIGO_EMPRESA = :codigo_empresa\n" KORVA_SITUACAO_LOCALIZA
    " ORDER BY C.NUMERO_CONTAINER, C.ID_CONTAINER";

namespace {

// The position in these three arrays is the shared index, also used by the list of queries in
// CarregaResultado and the messages in B_ConfirmaClick. A new entry must go into all of them at
// the same place, and the loop that fills the combos counts to 3.
const char* const Origens[] = {"ORDEM VENDA", "INVOICE", "CONTAINER"};
const char* const Acoes[] = {"Ordem Venda", "Invoice", "Container"};
const char* const Chaves[] = {"ID_ORDEM_VENDA", "ID_INVOICE", "ID_CONTAINER"};

// Tells the key columns, which stay in the result for B_ConfirmaClick but are hidden from the
// user. The name is upper-cased first, so the case in which the database returns it does not
// matter.
bool EhChave(const std::string& nome) {
    const std::string n = rtl::UpperCase(nome);
    return n == Chaves[0] || n == Chaves[1] || n == Chaves[2];
}

// Does not return: Abort leaves by exception after the message. Callers rely on this and put no
// return after the call, so without the Abort they would go on to search or to confirm.
void Adverte(const std::string& texto) {
    ui::MessageBox(texto, ".:: Advertência ::.", ui::MB_ICONWARNING | ui::MB_OK);
    rtl::Abort();
}

}  // namespace

TF_OrdemVendaLocalizaInvoice::TF_OrdemVendaLocalizaInvoice(TF_OrdemVendaExportacao& lista) : Lista(lista) {
    SetCaption("Localizar Invoice");
    auto rotulo = [&](const char* nome, const char* texto) {
        ui::CreateControl<ui::TLabel>(*this, nome, this).SetCaption(texto);
    };
    // Builds a fixed list of exactly three entries; the array passed in must have at least that
    // many.
    auto lista_ = [&](const char* nome, const char* const* itens) {
        auto& c = ui::CreateControl<ui::TComboBox>(*this, nome, this);
        c.Style = ui::TComboBoxStyle::csDropDownList;
        for (int i = 0; i < 3; ++i) c.Items().Add(itens[i]);
        c.SetTabStop(true);
        return &c;
    };
    rotulo("lblOrigem", "Origem");
    cbOrigem = lista_("cbOrigem", Origens);
    rotulo("lblCampo", "Campo");
    // Created without items, because its entries are the columns of the current result and change
    // with the origin.
    cbCampo = &ui::CreateControl<ui::TComboBox>(*this, "cbCampo", this);
    cbCampo->Style = ui::TComboBoxStyle::csDropDownList;
    cbCampo->SetTabStop(true);
    rotulo("lblConteudo", "Conteúdo");
    edtConteudo = &ui::CreateControl<ui::TEdit>(*this, "edtConteudo", this);
    edtConteudo->SetTabStop(true);
    rotulo("lblAcao", "Abrir Tela");
    cbAcao = lista_("cbAcao", Acoes);
    B_Confirma = &forms::AddToolButton(*this, *ToolBar1, "B_Confirma", "&Confirma", "Confirma");
    B_Localiza = &forms::AddToolButton(*this, *ToolBar1, "B_Localiza", "&Localiza", "Localiza");
    B_Confirma->OnClick = [this](ui::TObject* s) { B_ConfirmaClick(s); };
    B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };

    // These three only hold their statements for CarregaResultado to copy; it is Q_Pesquisa that
    // gets opened.
    Q_OrdemVenda = forms::Consulta("Q_OrdemVenda", SQL_Q_ORDEM_VENDA_LOCALIZA);
    Q_Invoice = forms::Consulta("Q_Invoice", SQL_Q_INVOICE_LOCALIZA);
    Q_Container = forms::Consulta("Q_Container", SQL_Q_CONTAINER_LOCALIZA);
    // The invoice text is just a starting value: CarregaResultado replaces it before the first
    // Open.
    Q_Pesquisa = forms::Consulta("Q_Pesquisa", SQL_Q_INVOICE_LOCALIZA);
    DS_Pesquisa = std::make_unique<db::TDataSource>(Q_Pesquisa.get());
    DbtvPesquisa = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "DbtvPesquisa", this);
    DbtvPesquisa->SetReadOnly(true);
    DbtvPesquisa->Options = DbtvPesquisa->Options & ~ui::dgEditing;
    DbtvPesquisa->SetDataSource(DS_Pesquisa.get());
    DbtvPesquisa->OnDblClick = [this](ui::TObject* s) { B_ConfirmaClick(s); };

    // The text on entry is compared with the text on exit, so the query runs once when the user
    // leaves the combo on another origin, not for each entry passed on the way.
    cbOrigem->OnEnter = [this](ui::TObject*) { vOrigemVelha = cbOrigem->Text(); };
    cbOrigem->OnExit = [this](ui::TObject*) {
        vOrigemNova = cbOrigem->Text();
        if (vOrigemNova != vOrigemVelha) CarregaResultado();
    };
    // Searches at each keystroke. The test for blank text matters because B_LocalizaClick warns
    // about an empty content, and clearing the box would otherwise bring up that message.
    edtConteudo->OnChange = [this](ui::TObject* s) {
        if (!rtl::Trim(edtConteudo->Text()).empty()) B_LocalizaClick(s);
    };
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
}

TF_OrdemVendaLocalizaInvoice::~TF_OrdemVendaLocalizaInvoice() {
    // Clears the global only when it points to this instance, so destroying one dialog does not
    // lose the pointer to another.
    if (F_OrdemVendaLocalizaInvoice == this) F_OrdemVendaLocalizaInvoice = nullptr;
}

void TF_OrdemVendaLocalizaInvoice::FormCreate(ui::TObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    // Invoice is the default, and it stays for a missing key, a failed read or any stored text
    // other than the two tested below.
    int escolha = 1;
    // a preference that cannot be read or kept changes nothing
    try {
        rtl::TRegistry registro;
        // The first call opens without creating. Only when that fails is the key created, with the
        // invoice default written to it.
        if (registro.OpenKey(ChavePreferencia, false)) {
            const std::string v = registro.ReadString(ValorPreferencia);
            if (v == "\"ORDEM VENDA\"") escolha = 0;
            else if (v == "\"CONTAINER\"") escolha = 2;
        } else if (registro.OpenKey(ChavePreferencia, true)) {
            registro.WriteString(ValorPreferencia, "\"INVOICE\"");
        }
    } catch (const std::exception&) {
    }
    // One stored value sets both combos, although FormClose saves it from "Abrir Tela" alone: a
    // user who last chose Container there also starts with containers as the origin. Both must be
    // set before CarregaResultado, which reads the origin.
    cbOrigem->SetItemIndex(escolha);
    cbAcao->SetItemIndex(escolha);
    // Starting with equal texts keeps a first exit without a change from reloading the result.
    vOrigemVelha = vOrigemNova = cbOrigem->Text();
    CarregaResultado();
}

void TF_OrdemVendaLocalizaInvoice::FormShow(ui::TObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
    // The guard is needed because focusing a control that is hidden or disabled raises an
    // exception.
    if (cbCampo->CanFocus()) cbCampo->SetFocus();
}

// Must run after every change of origin, since the grid columns and the entries of "Campo" belong
// to one statement. A failure of Open reaches the caller, while failures in rebuilding the two
// lists are swallowed.
void TF_OrdemVendaLocalizaInvoice::CarregaResultado() {
    Q_Pesquisa->Close();
    // No selection (-1) counts as invoice, which also keeps the array index in range.
    const int origem = cbOrigem->ItemIndex() < 0 ? 1 : cbOrigem->ItemIndex();
    db::TQuery* fontes[] = {Q_OrdemVenda.get(), Q_Invoice.get(), Q_Container.get()};
    Q_Pesquisa->SQL().SetText(fontes[origem]->SQL().Text());
    // Parameters are bound after the text is replaced, because they belong to the new statement.
    // "Abertas" gives 'A', orders without a DATA_CONCLUSAO_EXPEDICAO; "Fechadas" gives 'F', those
    // with one; neither gives 'AB', which lets both through.
    Q_Pesquisa->ParamByName("Situacao").SetValue(rtl::Variant(Lista.RdBtnAbertas->Checked()    ? "A"
                                                              : Lista.RdBtnFechadas->Checked() ? "F"
                                                                                                : "AB"));
    Q_Pesquisa->ParamByName("codigo_empresa").SetValue(Lista.DBLookupComboBox1->KeyValue());
    Q_Pesquisa->Open();
    // the grid and "Campo" show the result's columns but the keys
    try {
        DbtvPesquisa->ClearColumns();
        for (int i = 0; i < Q_Pesquisa->FieldCount(); ++i) {
            const std::string nome = Q_Pesquisa->Fields()[i].FieldName();
            if (EhChave(nome)) continue;
            // Seven pixels per byte of the title, but at least 64: "Shipping Marks" has 14 and
            // gets 98, while "Data BL" has 7, which would give 49, and gets 64.
            DbtvPesquisa->AddColumn(nome, nome, std::max<int>(64, static_cast<int>(nome.size()) * 7));
        }
    } catch (const std::exception&) {
    }
    // A separate try, so that "Campo" is still filled when rebuilding the grid fails. The entries
    // are the exact field names, as Locate needs them.
    try {
        cbCampo->Items().Clear();
        for (int i = 0; i < Q_Pesquisa->FieldCount(); ++i) {
            const std::string nome = Q_Pesquisa->Fields()[i].FieldName();
            if (!EhChave(nome)) cbCampo->Items().Add(nome);
        }
    } catch (const std::exception&) {
    }
}

void TF_OrdemVendaLocalizaInvoice::B_LocalizaClick(ui::TObject*) {
    // Checked outside the try below, whose handler could otherwise swallow the exception that
    // Adverte uses to stop.
    if (rtl::Trim(cbOrigem->Text()).empty() || rtl::Trim(cbCampo->Text()).empty() ||
        rtl::Trim(edtConteudo->Text()).empty())
        Adverte("Informe a Origem, Campo, Operador e conteúdo a ser buscado!");
    if (!Q_Pesquisa->Active() || Q_Pesquisa->IsEmpty()) return;
    // a text that matches nothing, or does not fit the column, leaves the row where it is
    try {
        // The two options make this a prefix match that ignores case: "abc1" finds "ABC123", but
        // "123" does not.
        Q_Pesquisa->Locate(cbCampo->Text(), rtl::Variant(edtConteudo->Text()), db::loCaseInsensitive | db::loPartialKey);
    } catch (const std::exception&) {
    }
}

// Ends in one of three ways: No when there is no row to choose, Yes when the row has the needed
// key, or a warning that leaves the dialog open because the modal result is not set.
void TF_OrdemVendaLocalizaInvoice::B_ConfirmaClick(ui::TObject*) {
    if (!Q_Pesquisa->Active() || Q_Pesquisa->IsEmpty()) {
        SetModalResult(ui::mrNo);
        return;
    }
    static const char* const mensagens[] = {
        "Não foi encontrado a referência para a Ordem de Venda com a \"Origem\" escolhida.\rDê preferência a \"Origem\" "
        "Ordem de Venda!",
        "Não foi encontrado a referência para a Invoice com a \"Origem\" escolhida.\rDê preferência a \"Origem\" Invoice!",
        "Não foi encontrado a referência para o Container com a \"Origem\" escolhida.\rDê preferência a \"Origem\" "
        "Container!"};
    const int acao = cbAcao->ItemIndex() < 0 ? 1 : cbAcao->ItemIndex();
    // Tests whether the column exists in the result, not its value. With origin "ORDEM VENDA" and
    // screen "Container", acao is 2, the order statement has no ID_CONTAINER, and the third
    // message is shown.
    if (!Q_Pesquisa->FindField(Chaves[acao])) Adverte(mensagens[acao]);
    SetModalResult(ui::mrYes);
}

void TF_OrdemVendaLocalizaInvoice::B_SairClick(ui::TObject* Sender) {
    TF_Single_Form5::B_SairClick(Sender);
    // Set after the inherited handler, so Cancel is the last result written and differs from the
    // No of an empty list.
    SetModalResult(ui::mrCancel);
}

// Runs on every close through OnClose, so the chosen screen is saved even when the user cancels.
void TF_OrdemVendaLocalizaInvoice::FormClose(ui::TObject*, ui::TCloseAction&) {
    const int acao = cbAcao->ItemIndex();
    // Index 1 and no selection (-1) both store the invoice, the same default that FormCreate uses.
    const char* valor = acao == 0 ? "\"ORDEM VENDA\"" : acao == 2 ? "\"CONTAINER\"" : "\"INVOICE\"";
    // the preference is a convenience: a folder that cannot be written loses it silently
    try {
        rtl::TRegistry registro;
        if (registro.OpenKey(ChavePreferencia, true)) registro.WriteString(ValorPreferencia, valor);
    } catch (const std::exception&) {
    }
}
