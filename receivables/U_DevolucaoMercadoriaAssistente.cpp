/*
 * Drives the goods return as a twelve-page wizard on top of the return screen, which must already
 * be open. The kind of return chosen there, read through K(), E() and W(), decides the route, and
 * a page change usually also sets which buttons of the new page may be pressed. Page 0 stores the
 * return and obtains the id that a payable title made later is linked to. The instruction,
 * settlement and title steps open other forms and unlock the forward button when those return.
 * Finishing and cancelling both close the form after leaving the outcome in the return screen.
 */
#include "receivables/U_DevolucaoMercadoriaAssistente.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Database.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_DevolucaoExportacaoProdutosManual.h"
#include "receivables/U_ExportacaoProdutosExpedidos.h"
#include "receivables/U_Instrucao_Titulo.h"
#include "receivables/U_MotivoDevolucao.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

TF_DevolucaoMercadoriaAssistente* F_DevolucaoMercadoriaAssistente = nullptr;

namespace {

using rtl::Variant;

const char* kAvancar = "&Avançar >";
// This caption doubles as state. On pages 1, 5 and 11, and on page 0 when K() is 7, the forward
// click compares the button's caption with it: a match finishes the wizard, anything else goes on
// to the next step. The forward caption also appears as "&Avançar>" and "&Avançar", which works
// because no code compares with kAvancar.
const char* kConcluir = "&Concluir";

// Builds a closed query; the caller sets the parameters and then opens or executes it. It names
// the same database as Banco() and StoredProc1, and that is what puts the updates of
// B_GerarPedidoClick inside the transaction started there.
std::unique_ptr<db::TQuery> Query(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// Throws when the return screen is gone, so callers use the reference without a null check. K(),
// E() and W() go through here too, which means that even a page change fails with this message
// once that screen is closed.
hostscreens::TF_DevolucaoMercadoria& Devolucao() {
    if (!hostscreens::F_DevolucaoMercadoria)
        throw rtl::Exception("A tela de devolução de mercadorias não está aberta.");
    return *hostscreens::F_DevolucaoMercadoria;
}

db::TDatabase& Banco() {
    db::TDatabase* banco = db::TDatabase::Find("Data_Base");
    if (!banco) throw rtl::EDatabaseError("Banco de dados \"Data_Base\" não encontrado");
    return *banco;
}

// Zero is how this form says "no order chosen", while the database procedures receive NULL for it:
// 0 becomes NULL and 4512 stays 4512.
Variant NuloSeZero(double v) { return v == 0 ? Variant::Null() : Variant(v); }

// Releases a form opened by a step, also when the step fails.
template <class T>
struct Liberacao {
    // The form to free; null frees nothing. Declare the guard right after CreateForm: locals are
    // destroyed in reverse order, so whatever is declared later can still use the form in its own
    // destructor.
    T* form;
    ~Liberacao() {
        if (form) ui::Application().FreeComponent(*form);
    }
};

}  // namespace

// Builds the pages, controls, handlers and queries in code. Nothing here reads the return screen;
// the state that depends on it is set by FormShow each time the form is shown.
TF_DevolucaoMercadoriaAssistente::TF_DevolucaoMercadoriaAssistente() {
    SetCaption("Assistente - Devolução Mercadoria");
    SetBounds(0, 0, 498, 307);
    Notebook1 = &ui::CreateControl<ui::TPageControl>(*this, "Notebook1", this);
    // the names of each page's bottom bar: cancel, back, forward or finish
    struct Barra {
        const char *cancelar, *voltar, *avancar, *legenda;
    } const barras[12] = {
        {"SpeedButton25", "SpeedButton1", "SpeedButton2", kAvancar},
        {"SpeedButton26", "SpeedButton5", "SpeedButton3", kConcluir},
        {"SpeedButton27", "SpeedButton9", "SpeedButton7", kAvancar},
        {"SpeedButton28", "SpeedButton12", "SpeedButton10", kConcluir},
        {"SpeedButton29", "SpeedButton16", "SpeedButton15", kAvancar},
        {"SpeedButton30", "SpeedButton11", "SpeedButton8", kConcluir},
        {"SpeedButton13", "SpeedButton31", "SpeedButton14", "&Avançar>"},
        {"SpeedButton32", "SpeedButton19", "SpeedButton18", kConcluir},
        {"SpeedButton36", "SpeedButton24", "SpeedButton23", kAvancar},
        {"SpeedButton41", "SpeedButton35", "SpeedButton34", kConcluir},
        {"SpeedButton45", "SpeedButton40", "SpeedButton39", kAvancar},
        {"SpeedButton44", "SpeedButton43", "SpeedButton42", kAvancar},
    };
    // The index is the page number used everywhere else: MostraPagina(4) shows the tab built with
    // i = 4, whose buttons are named by barras[4]. The click handlers capture i by value because
    // the loop variable no longer exists when a click arrives.
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        Pagina[i] = &ui::CreateTabSheet(*this, "Pagina" + n, *Notebook1, "Pagina" + n);
        Cancelar[i] = &ui::CreateControl<ui::TSpeedButton>(*this, barras[i].cancelar, Pagina[i]);
        Cancelar[i]->SetCaption("&Cancelar");
        Voltar[i] = &ui::CreateControl<ui::TSpeedButton>(*this, barras[i].voltar, Pagina[i]);
        Voltar[i]->SetCaption("< &Voltar");
        Avancar[i] = &ui::CreateControl<ui::TSpeedButton>(*this, barras[i].avancar, Pagina[i]);
        Avancar[i]->SetCaption(barras[i].legenda);
        // Page 6 passes false and cancels without a question; the other eleven pages warn first
        // that the steps already done stay recorded.
        Cancelar[i]->OnClick = [this, i](ui::TObject*) { Cancela(i != 6); };
        Voltar[i]->OnClick = [this, i](ui::TObject*) { VoltarClick(i); };
        Avancar[i]->OnClick = [this, i](ui::TObject*) { AvancarClick(i); };
    }
    Voltar[6]->SetVisible(false);  // the reason page has no way back
    // Creates an action button on a page and returns its address, so that the caller can keep it
    // in a member and attach the handler. The page must exist already, hence the loop before it.
    auto botao = [this](int pagina, const char* nome, const char* legenda) {
        ui::TSpeedButton& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, Pagina[pagina]);
        b.SetCaption(legenda);
        return &b;
    };
    auto texto = [this](int pagina, const char* nome, const char* legenda) {
        ui::CreateControl<ui::TLabel>(*this, nome, Pagina[pagina]).SetCaption(legenda);
    };
    texto(0, "Label1", "Clique no Botão Atualiza Pedido Devolvido para atualizar");
    texto(0, "Label2", "os Valores de Desconto e quantidade devolvida no ");
    texto(0, "Label3", "Pedido que está sendo devolvido.");
    texto(0, "Label4", "Clique em Avançar  para continuar, e Cancelar para encerrar.");
    B_GerarPedido = botao(0, "B_GerarPedido", "&Atualiza Pedido Devolvido");
    B_GerarPedido->OnClick = [this](ui::TObject*) { B_GerarPedidoClick(); };
    texto(1, "Label5", "Clique no Botão Instrução para realizar o a Concessão de ");
    texto(1, "Label6", "Abatimento.");
    B_Instrucao = botao(1, "B_Instrucao", "&Instrução");
    B_Instrucao->OnClick = [this](ui::TObject*) { B_InstrucaoClick(1); };
    texto(2, "Label7", "Clique no Botão Instrução para realizar o a Devolução ");
    texto(2, "Label8", "Integral.");
    SpeedButton6 = botao(2, "SpeedButton6", "&Instrução");
    SpeedButton6->OnClick = [this](ui::TObject*) { SpeedButton6Click(); };
    texto(3, "Label9", "Clique no Botão Baixa Título para efetuar a Baixa do(s) ");
    texto(3, "Label10", "Título(s).");
    B_BaixaTitulo = botao(3, "B_BaixaTitulo", "&Baixa Título");
    B_BaixaTitulo->OnClick = [this](ui::TObject*) { B_BaixaTituloClick(); };
    texto(4, "Label11", "Clique no Botão Gerar Pedido para Gerar um Novo Pedido");
    texto(4, "Label12", "para os produtos devolvidos.");
    b_Pedido = botao(4, "b_Pedido", "&Gerar Pedido");
    texto(5, "Label13", "Clique no Botão Instrução para realizar a Instrução desejada.");
    SpeedButton4 = botao(5, "SpeedButton4", "&Instrução");
    SpeedButton4->OnClick = [this](ui::TObject*) { B_InstrucaoClick(5); };
    texto(6, "Label14", "Informe o motivo da Devolução:");
    texto(6, "Label15", "Motivo");
    CurrencyEdit1 = &ui::CreateControl<ui::TCalcEdit>(*this, "CurrencyEdit1", Pagina[6]);
    CurrencyEdit1->DecimalPlaces = 0;
    CurrencyEdit1->DisplayFormat = "0";
    CurrencyEdit1->OnExit = [this](ui::TObject*) { CurrencyEdit1Exit(); };
    // F3 does the same as the search button. SpeedButton17 is created further down, but the
    // handler reads the member only when a key is pressed, so the order of creation does not
    // matter here.
    CurrencyEdit1->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) SpeedButton17->Click();
    };
    Label16 = &ui::CreateControl<ui::TLabel>(*this, "Label16", Pagina[6]);
    Label16->SetCaption("-");
    SpeedButton17 = botao(6, "SpeedButton17", "...");
    SpeedButton17->OnClick = [this](ui::TObject*) { SpeedButton17Click(); };
    SpeedButton21 = botao(6, "SpeedButton21", "Motivos");
    texto(7, "Label17", "Clique no botão abaixo para lançar o Título a Receber:");
    SpeedButton20 = botao(7, "SpeedButton20", "&Título a Receber");
    SpeedButton20->OnClick = [this](ui::TObject*) { SpeedButton20Click(); };
    texto(8, "Label18", "Se desejar tranportar os Produtos Expedidos do Pedido");
    texto(8, "Label19", "Devolvido para o Pedido a ser Refaturado, clique no");
    texto(8, "Label20", "botão abaixo.");
    SpeedButton22 = botao(8, "SpeedButton22", "Exportação dos Produtos Expedidos");
    b_ExpManual = botao(8, "b_ExpManual", "Exportação dos Produtos - Manual");
    texto(9, "Label21", "Clique no Botão Instrução para realizar a Concessão de ");
    texto(9, "Label22", "Abatimento, ou no Botão Titulo Pagar para fazer um ");
    texto(9, "Label23", "lançamento no valor do desconto.");
    SpeedButton33 = botao(9, "SpeedButton33", "&Instrução");
    SpeedButton33->OnClick = [this](ui::TObject*) { B_InstrucaoClick(9); };
    SpeedButton37 = botao(9, "SpeedButton37", "&Título Pagar");
    SpeedButton37->OnClick = [this](ui::TObject*) { TituloPagar(9); };
    texto(10, "Label24", "Informe o Pedido de Venda para Abatimento:");
    texto(10, "Label25", "Pedido");
    CurrencyEdit2 = &ui::CreateControl<ui::TCalcEdit>(*this, "CurrencyEdit2", Pagina[10]);
    CurrencyEdit2->DecimalPlaces = 0;
    CurrencyEdit2->DisplayFormat = "0";
    // Read-only, so the order number arrives through the search of SpeedButton38Click, which lists
    // just the orders that CurrencyEdit2Exit will accept.
    CurrencyEdit2->SetReadOnly(true);
    CurrencyEdit2->OnExit = [this](ui::TObject*) { CurrencyEdit2Exit(); };
    CurrencyEdit2->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) SpeedButton38->Click();
    };
    SpeedButton38 = botao(10, "SpeedButton38", "...");
    SpeedButton38->OnClick = [this](ui::TObject*) { SpeedButton38Click(); };
    cxRadioGroup1 = &ui::CreateControl<ui::TRadioGroup>(*this, "cxRadioGroup1", Pagina[11]);
    // The order of these items matters: SpeedButton42Click takes index 0 as the instruction and
    // any other index as the payable title. Index 0 is preselected below, so there is a choice
    // even when the user touches nothing.
    cxRadioGroup1->Items().Add("Instrução");
    cxRadioGroup1->Items().Add("Título a Pagar");
    cxRadioGroup1->SetItemIndex(0);
    SpeedButton22->OnClick = [this](ui::TObject*) { SpeedButton22Click(); };
    SpeedButton21->OnClick = [](ui::TObject*) {
        auto* m = &ui::Application().CreateForm<TF_MotivoDevolucao>("F_MotivoDevolucao");
        // Frees the form when ShowModal returns or throws; the assistant keeps no pointer to it.
        Liberacao<TF_MotivoDevolucao> libera{m};
        m->ShowModal();
    };
    b_ExpManual->OnClick = [](ui::TObject*) {
        auto* m = &ui::Application().CreateForm<TF_DevolucaoExportacaoProdutosManual>("F_DevolucaoExportacaoProdutosManual");
        Liberacao<TF_DevolucaoExportacaoProdutosManual> libera{m};
        m->ShowModal();
    };
    b_Pedido->OnClick = [this](ui::TObject*) { b_PedidoClick(); };
    CriaPedido();

    StoredProc1 = std::make_unique<db::TStoredProc>("StoredProc1");
    StoredProc1->SetDatabaseName("Data_Base");
    StoredProc1->SetStoredProcName("KORVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO");
    // The parameters are declared by hand, so their names must agree with those B_GerarPedidoClick
    // fills in. P_ID_DEVOLUCAO_PEDIDO is the only output: it is read after the call and brings
    // back the id of the new return.
    db::TParams& p = StoredProc1->Params();
    p.CreateParam(db::ftFloat, "P_SEQUENCIAL_PEDIDO");
    p.CreateParam(db::ftFloat, "P_SEQUENCIAL_NOTA_SAIDA");
    p.CreateParam(db::ftFloat, "P_CODIGO_MOTIVO_DEVOLUCAO");
    p.CreateParam(db::ftString, "P_TIPO_DEVOLUCAO");
    p.CreateParam(db::ftFloat, "P_SEQUENCIAL_PEDIDO_ABATIMENTO");
    p.CreateParam(db::ftFloat, "P_ID_DEVOLUCAO_PEDIDO", db::ptOutput);

    // Starts from the items of a distribution that belong to the given order and finds the order
    // of that distribution, provided that it has receivable titles. The LEFT JOIN keeps an order
    // without an outgoing invoice, so SEQUENCIAL_NOTA_SAIDA can be null in a row that was found
    // and must be tested before use.
    Q_PedidoAgrupado = Query(
        "Q_PedidoAgrupado",
        "SELECT /* PRG #5123 */ DP.SEQUENCIAL_PEDIDO, NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.VALOR_TOTAL\n"
        "  FROM KORVA_VEN.ITEM_DISTRIBUICAO_PEDIDO IDP\n"
        "  JOIN KORVA_VEN.DISTRIBUICAO_PEDIDO DP ON DP.ID_DISTRIBUICAO_PEDIDO = IDP.ID_DISTRIBUICAO_PEDIDO\n"
        "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = DP.SEQUENCIAL_PEDIDO\n"
        " WHERE IDP.SEQUENCIAL_PEDIDO = :sequencial_pedido\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
        "                 JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "                WHERE R.SEQUENCIAL_PEDIDO = DP.SEQUENCIAL_PEDIDO)");
    // Asked by SpeedButton2Click when K() is 4: an OPERACAO_CATEGORIA of "B" ends the wizard right
    // after page 0.
    Q_Verifica_Categoria = Query(
        "Q_Verifica_Categoria",
        "SELECT /* PRG #5123 */ C.DESCRICAO DESCRICAO_CATEGORIA, C.OPERACAO OPERACAO_CATEGORIA\n"
        "  FROM KORVA_VEN.PEDIDO P JOIN KORVA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
        " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    // Checks one order against the conditions of the search in SpeedButton38Click: same client,
    // same agent and at least one receivable title whose DATA_BAIXA is still null. Change both
    // statements together, or the search will offer orders that are then refused here.
    Q_ValidaPedido = Query(
        "Q_ValidaPedido",
        "SELECT /* PRG #5123 */ P.SEQUENCIAL_PEDIDO \"Pedido\", P.CODIGO_EMPRESA \"Empresa\", P.SEQUENCIAL_ROMANEIO "
        "\"Romaneio\", P.DATA_PEDIDO \"Emissão\"\n"
        "  FROM KORVA_VEN.PEDIDO P\n"
        " WHERE P.CODIGO_CLIENTE = :codigo_cliente AND P.CODIGO_REPRESENTANTE = :codigo_representante\n"
        "   AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
        "                 JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "                WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND T.DATA_BAIXA IS NULL)");

    OnShow = [this](ui::TObject*) { FormShow(); };
}

TF_DevolucaoMercadoriaAssistente::~TF_DevolucaoMercadoriaAssistente() {
    // Clears the global pointer only if it still refers to this instance, so destroying one
    // assistant does not wipe the pointer to another.
    if (F_DevolucaoMercadoriaAssistente == this) F_DevolucaoMercadoriaAssistente = nullptr;
}

// These three read the controls of the return screen on every call and keep no copy. The choices
// there have to stay as they are while the wizard runs, since a changed value would send the next
// click down another route.
int TF_DevolucaoMercadoriaAssistente::K() const { return Devolucao().RaruzoRadioGroup1.ItemIndex; }
int TF_DevolucaoMercadoriaAssistente::E() const { return Devolucao().RaruzoRadioGroup2.ItemIndex; }
bool TF_DevolucaoMercadoriaAssistente::W() const { return Devolucao().CheckBox1.Checked; }

int TF_DevolucaoMercadoriaAssistente::PaginaAtual() const { return Notebook1->ActivePageIndex(); }
// Changes the visible page only. The buttons keep the state they had, so a caller that needs a
// step done again must disable the forward button itself.
void TF_DevolucaoMercadoriaAssistente::MostraPagina(int p) { Notebook1->SetActivePage(Pagina[p]); }

// Chooses the first page. With K() equal to 2 the wizard is page 5 alone: no way back, and a
// finish button that AposInstrucao unlocks. Every other kind starts on page 6, where the forward
// button waits for a reason. The rebate order and the update flag are cleared so that nothing is
// carried over from an earlier showing.
void TF_DevolucaoMercadoriaAssistente::FormShow() {
    sequencial_pedido_abatimento = 0;
    atualiza_item = false;
    if (K() == 2) {
        MostraPagina(5);
        Voltar[5]->SetEnabled(false);
        Avancar[5]->SetCaption(kConcluir);
        Avancar[5]->SetEnabled(false);
    } else {
        MostraPagina(6);
        Avancar[6]->SetEnabled(false);
    }
    Voltar[0]->SetEnabled(false);
    Devolucao().assistente_ativo = 1;
}

// ---- page 6: the reason

void TF_DevolucaoMercadoriaAssistente::CurrencyEdit1Exit() {
    const double codigo = CurrencyEdit1->Value();
    // Without a code the focus goes back to the field and the method ends before the forward
    // button is touched.
    if (codigo == 0) {
        ui::MessageDlg("É necessário informar o motivo da Devolução! ", ui::TMsgDlgType::mtInformation, ui::mbOK);
        if (CurrencyEdit1->CanFocus()) CurrencyEdit1->SetFocus();
        return;
    }
    const Variant d = BuscaValorCampo("KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA", "DESCRICAO", "CODIGO_MOTIVO_DEVOLUCAO_VENDA", "",
                                      Variant(codigo));
    Label16->SetCaption(d.IsNull() ? "" : d.AsString());
    Avancar[6]->SetEnabled(true);
}

// Offers the reasons in the search form. A null result means nothing was chosen and leaves the
// field as it was. The exit handler is called by hand because a value set in code involves no
// leaving of the field, and the description and the forward button depend on that handler.
void TF_DevolucaoMercadoriaAssistente::SpeedButton17Click() {
    if (CurrencyEdit1->CanFocus()) CurrencyEdit1->SetFocus();
    const Variant v = F_PesquisaGlobal2->Open(
        "SELECT CODIGO_MOTIVO_DEVOLUCAO_VENDA \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA", 1,
        2, 1, pgWordSearch);
    if (v.IsNull()) return;
    CurrencyEdit1->SetValue(v.AsFloat());
    CurrencyEdit1Exit();
}

// Leaves the reason page. K() equal to 8 goes to page 10 first, because the rebate order has to be
// known before page 0 stores the return with it; 0, 1, 3, 4, 6 and 7 go straight to page 0. Its
// forward button stays disabled until B_GerarPedidoClick succeeds.
void TF_DevolucaoMercadoriaAssistente::SpeedButton14Click() {
    const int k = K();
    if (k == 0 || k == 1 || k == 3 || k == 4 || k == 6 || k == 7) {
        MostraPagina(0);
        Voltar[0]->SetEnabled(true);
        Avancar[0]->SetEnabled(false);
    } else if (k == 8) {
        MostraPagina(10);
        Avancar[10]->SetEnabled(false);
        Voltar[10]->SetEnabled(true);
        Cancelar[10]->SetEnabled(true);
    }
}

// ---- page 0: the return and the returned order

double TF_DevolucaoMercadoriaAssistente::PedidoDosTitulos() const {
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    if (tipo_devolucao == "O") return sequencial_pedido_abatimento;
    if (d.pedido_agrupado == 1) {
        Q_PedidoAgrupado->Close();
        Q_PedidoAgrupado->ParamByName("sequencial_pedido").SetValue(Variant(d.pedido_devolvido));
        Q_PedidoAgrupado->Open();
        if (!Q_PedidoAgrupado->IsEmpty()) return Q_PedidoAgrupado->FieldByName("SEQUENCIAL_PEDIDO").AsFloat();
    }
    return d.pedido_devolvido;
}

// Stores the return through INCLUI_DEVOLUCAO, then calls atualiza_pedido once for each product in
// the work list, passing the id the first call gave back. Success opens the way forward and closes
// the way back, so the same return is not stored again from this button; failure does the reverse.
void TF_DevolucaoMercadoriaAssistente::B_GerarPedidoClick() {
    if (ui::MessageDlg("Confirma atualização do pedido? ", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
        // After a refusal the button remains usable only if the update has not been done yet.
        B_GerarPedido->SetEnabled(!atualiza_item);
        return;
    }
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    // the return and every product's update are one transaction: a failure leaves no return behind
    db::TDatabase& banco = Banco();
    // If a transaction is already open, this method joins it and leaves commit and rollback to
    // whoever started it. Only a transaction begun here is ended here.
    const bool propria = !banco.InTransaction();
    try {
        if (propria) banco.StartTransaction();
        // The checkbox is tested first and wins over the kind: with K() equal to 1, a ticked box
        // gives "Q" and an unticked one gives "R". Kinds 3 and 4 share "B", and whatever is not
        // listed falls to "D". PedidoDosTitulos reads the result later.
        if (W()) tipo_devolucao = "Q";
        else if (K() == 1) tipo_devolucao = "R";
        else if (K() == 3 || K() == 4) tipo_devolucao = "B";
        else if (K() == 8) tipo_devolucao = "O";
        else tipo_devolucao = "D";
        // The invoice of the return screen is the default. For a grouped order it is replaced by
        // the invoice of the distribution's order, but only if a row came back and its invoice is
        // not null.
        double nota = d.nota_devolvida;
        if (d.pedido_agrupado == 1) {
            Q_PedidoAgrupado->Close();
            Q_PedidoAgrupado->ParamByName("sequencial_pedido").SetValue(Variant(d.pedido_devolvido));
            Q_PedidoAgrupado->Open();
            if (!Q_PedidoAgrupado->IsEmpty() && !Q_PedidoAgrupado->FieldByName("SEQUENCIAL_NOTA_SAIDA").IsNull())
                nota = Q_PedidoAgrupado->FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat();
        }
        const double motivo = CurrencyEdit1->Value();
        StoredProc1->ParamByName("P_SEQUENCIAL_PEDIDO").SetValue(Variant(d.pedido_devolvido));
        StoredProc1->ParamByName("P_SEQUENCIAL_NOTA_SAIDA").SetValue(Variant(nota));
        StoredProc1->ParamByName("P_CODIGO_MOTIVO_DEVOLUCAO").SetValue(Variant(motivo));
        StoredProc1->ParamByName("P_SEQUENCIAL_PEDIDO_ABATIMENTO").SetValue(NuloSeZero(sequencial_pedido_abatimento));
        StoredProc1->ParamByName("P_TIPO_DEVOLUCAO").SetValue(Variant(tipo_devolucao));
        StoredProc1->ExecProc();
        // The output parameter has a value only after ExecProc, and every product update below
        // needs it.
        const double id = StoredProc1->ParamByName("P_ID_DEVOLUCAO_PEDIDO").AsFloat();
        db::TDataSet& w = d.Q_WorkItemPedido;
        // Walks the work list of the return screen itself, so its cursor ends after the last row.
        // An empty list stores the return without any product update.
        for (w.First(); !w.Eof(); w.Next()) {
            auto q = Query("Q_AtualizaPedido",
                           "begin /* PRG #5123 */ korva_ven.pkg_devolucao_pedido.atualiza_pedido(:id_devolucao_pedido, "
                           ":sequencial_pedido, :codigo_motivo_devolucao, :sequencial_produto, :tipo_devolucao, :desconto, "
                           ":quantidade_devolvida, :sequencial_pedido_abatimento); end;");
            q->ParamByName("id_devolucao_pedido").SetValue(Variant(id));
            q->ParamByName("sequencial_pedido").SetValue(Variant(d.pedido_devolvido));
            q->ParamByName("codigo_motivo_devolucao").SetValue(Variant(motivo));
            q->ParamByName("sequencial_produto").SetValue(w.FieldByName("SEQUENCIAL_PRODUTO").Value());
            q->ParamByName("tipo_devolucao").SetValue(Variant(tipo_devolucao));
            q->ParamByName("desconto").SetValue(w.FieldByName("DESCONTO").Value());
            q->ParamByName("quantidade_devolvida").SetValue(w.FieldByName("QUANTIDADE").Value());
            // The type is set explicitly because the value may be NULL, which says nothing about
            // its own type. The parameters of StoredProc1 got theirs in the constructor.
            q->ParamByName("sequencial_pedido_abatimento").SetDataType(db::ftFloat);
            q->ParamByName("sequencial_pedido_abatimento").SetValue(NuloSeZero(sequencial_pedido_abatimento));
            q->ExecSQL();
        }
        if (propria) banco.Commit();
        // Handed to the return screen only after the commit step, so a failed attempt does not
        // leave there the id of a return that was rolled back. TituloPagar uses it for the link
        // row.
        d.id_devolucao = id;
        atualiza_item = true;
    } catch (...) {
        if (propria && banco.InTransaction()) banco.Rollback();
        atualiza_item = false;
        Avancar[0]->SetEnabled(false);
        Voltar[0]->SetEnabled(true);
        B_GerarPedido->SetEnabled(true);
        throw;  // the user sees why and may try again
    }
    ui::MessageDlg("Processamento Concluído!", ui::TMsgDlgType::mtInformation, ui::mbOK);
    Voltar[0]->SetEnabled(false);
    Avancar[0]->SetEnabled(true);
    B_GerarPedido->SetEnabled(false);
}

// Picks the step after the order update. Kinds 0 and 3 go to the instruction on page 1 and finish
// there, 1 goes to the new order on page 4, 6 to the choice on page 9 and 8 to the instruction on
// page 5. Kinds 4 and 7 have conditions of their own below.
void TF_DevolucaoMercadoriaAssistente::SpeedButton2Click() {
    const int k = K();
    if (k == 0 || k == 3) {
        MostraPagina(1);
        Voltar[1]->SetEnabled(true);
        Avancar[1]->SetCaption(kConcluir);
        Avancar[1]->SetEnabled(false);
    } else if (k == 1) {
        MostraPagina(4);
        Voltar[4]->SetEnabled(true);
        Avancar[4]->SetCaption(kAvancar);
        Avancar[4]->SetEnabled(false);
    } else if (k == 6) {
        MostraPagina(9);
        // Both alternatives are offered afresh on entry, since using one of them disables the
        // other: B_InstrucaoClick turns off SpeedButton37 and TituloPagar(9) turns off
        // SpeedButton33.
        SpeedButton33->SetEnabled(true);
        SpeedButton37->SetEnabled(true);
    } else if (k == 4) {
        Q_Verifica_Categoria->Close();
        Q_Verifica_Categoria->ParamByName("SEQUENCIAL_PEDIDO").SetValue(Variant(Devolucao().pedido_devolvido));
        Q_Verifica_Categoria->Open();
        if (!Q_Verifica_Categoria->IsEmpty() && Q_Verifica_Categoria->FieldByName("OPERACAO_CATEGORIA").AsString() == "B") {
            Conclui();
            return;
        }
        MostraPagina(1);
        Voltar[1]->SetEnabled(true);
        // Kind 4 uses the same page 1 as kind 3, but with the forward caption: AvancarClick then
        // leads on to the receivable title on page 7 instead of finishing.
        Avancar[1]->SetCaption(kAvancar);
        Avancar[1]->SetEnabled(false);
    } else if (k == 7) {
        // Kind 7 stays on page 0 and uses the button twice. The first click opens the payable
        // title; if one was saved, TituloPagar changes the caption to finish and the second click
        // ends here. If none was saved, the next click opens the title editor again.
        if (Avancar[0]->Caption() == kConcluir) {
            Conclui();
            return;
        }
        TituloPagar(0);
    }
    if (k == 8) {
        MostraPagina(5);
        Voltar[5]->SetEnabled(true);
        Avancar[5]->SetCaption(kConcluir);
        Avancar[5]->SetEnabled(false);
    }
}

// ---- routing

void TF_DevolucaoMercadoriaAssistente::VoltarClick(int p) {
    const int k = K();
    switch (p) {
        case 0: MostraPagina(6); break;
        case 1:
        case 5:
        case 9:
            if (k == 1) MostraPagina(11);
            else if (k != 2 && k != 5) MostraPagina(0);
            break;
        case 2:
            if (k == 1 && E() == 1) MostraPagina(4);
            else if (k == 0 && E() == 1) MostraPagina(0);
            break;
        case 3: MostraPagina(2); break;
        case 4:
            if (k == 1) MostraPagina(0);
            break;
        case 7:
            MostraPagina(1);
            Voltar[1]->SetEnabled(true);
            // Page 1 must be confirmed by its instruction again before the way forward reopens.
            // The caption is left alone, so the button still leads to page 7.
            Avancar[1]->SetEnabled(false);
            break;
        case 8:
            MostraPagina(4);
            // Page 8 is reached by going forward from page 4, so that step is already behind the
            // user: forward is open at once and going back further is blocked.
            Voltar[4]->SetEnabled(false);
            Avancar[4]->SetEnabled(true);
            break;
        case 10: MostraPagina(6); break;
        case 11: MostraPagina(8); break;
        default: break;
    }
}

void TF_DevolucaoMercadoriaAssistente::AvancarClick(int p) {
    switch (p) {
        case 0: SpeedButton2Click(); break;
        case 1:
        case 5:
            // Pages 1 and 5 serve several kinds, and the caption set on entry tells whether they
            // are the last step. If not, page 1 leads to the receivable title on page 7 and page 5
            // to the new order on page 4.
            if (Avancar[p]->Caption() == kConcluir) {
                Conclui();
            } else if (p == 1) {
                MostraPagina(7);
                Avancar[7]->SetEnabled(false);
            } else {
                MostraPagina(4);
                Voltar[4]->SetEnabled(true);
                Avancar[4]->SetEnabled(false);
            }
            break;
        case 2:
            MostraPagina(3);
            Voltar[3]->SetEnabled(true);
            Avancar[3]->SetEnabled(false);
            break;
        case 3:
        case 7:
        case 9: Conclui(); break;
        case 4:
            MostraPagina(8);
            // The manual export is offered only with the billing calculation "METODO_E". The
            // setting is put in upper case first, so "metodo_e" counts as well.
            b_ExpManual->SetVisible(rtl::UpperCase(ValorConfiguracao("CALCULO_FATURAMENTO").AsString()) == "METODO_E");
            break;
        case 6: SpeedButton14Click(); break;
        case 8:
            // The route splits after the export page: kind 1 chooses between instruction and
            // payable title on page 11, kind 0 with E() equal to 1 goes to the instruction on page
            // 2, and kind 7 finishes with the instruction on page 1.
            if (K() == 1) {
                MostraPagina(11);
                for (ui::TSpeedButton* b : {Cancelar[11], Voltar[11], Avancar[11]}) b->SetEnabled(true);
            } else if (K() == 0 && E() == 1) {
                MostraPagina(2);
                Voltar[2]->SetEnabled(true);
                Avancar[2]->SetEnabled(false);
            } else if (K() == 7) {
                MostraPagina(1);
                Voltar[1]->SetEnabled(true);
                Avancar[1]->SetCaption(kConcluir);
                Avancar[1]->SetEnabled(false);
            }
            break;
        case 10:
            MostraPagina(0);
            Voltar[0]->SetEnabled(true);
            Avancar[0]->SetEnabled(false);
            break;
        case 11: SpeedButton42Click(); break;
        default: break;
    }
}

// Carries out the choice of page 11. The instruction moves to page 1 as the last step. The payable
// title keeps page 11 open, and once a title was saved the caption becomes finish, so the next
// click ends the wizard in the first branch.
void TF_DevolucaoMercadoriaAssistente::SpeedButton42Click() {
    if (Avancar[11]->Caption() == kConcluir) {
        Conclui();
        Devolucao().assistente_ativo = 0;
        return;
    }
    if (K() != 1) return;
    if (cxRadioGroup1->ItemIndex() == 0) {
        MostraPagina(1);
        Voltar[1]->SetEnabled(true);
        Avancar[1]->SetCaption(kConcluir);
        Avancar[1]->SetEnabled(false);
    } else {
        TituloPagar(11);
    }
}

void TF_DevolucaoMercadoriaAssistente::Conclui() {
    // Set before Close, so the outcome is already in place when the form closes. Cancela writes
    // false at the same point.
    Devolucao().concluido = true;
    Close();
}

void TF_DevolucaoMercadoriaAssistente::Cancela(bool Pergunta) {
    // nothing recorded so far is undone here: say so instead of promising it
    if (Pergunta &&
        ui::MessageDlg("Os passos já concluídos permanecem gravados; apenas os itens da devolução serão retirados. Deseja "
                       "Continuar o Cancelamento? ",
                       ui::TMsgDlgType::mtWarning, ui::mbYesNo) != ui::mrYes)
        return;
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    // Empties the work list through the return screen's own remove action, always on the first
    // row. The loop ends only because each call takes a row out; if that action could keep a row,
    // for instance after a question to the user, this would never finish.
    while (!d.Q_WorkItemPedido.IsEmpty()) {
        d.Q_WorkItemPedido.First();
        d.B_RetiraItemClick();
    }
    d.concluido = false;
    Close();
}

// ---- steps

void TF_DevolucaoMercadoriaAssistente::B_InstrucaoClick(int) {
    SpeedButton37->SetEnabled(false);
    const int k = K(), e = E();
    const char* coluna = nullptr;
    if ((k == 0 && W()) || k == 6) coluna = "CLASSIFICACAO_SEM_ENVIO";
    else if ((k == 0 || k == 1) && e == 0) coluna = "CODIGO_INSTRUCAO_PARCIAL";
    else if ((k == 0 || k == 1) && e == 1) coluna = "CODIGO_INSTRUCAO_INTEGRAL";
    else if (k == 3 || k == 4) coluna = "CODIGO_BONIFICACAO";
    else if (k == 8) coluna = "DEVOLUCAO_OUTRA_VENDA_S_ENVIO";
    AbreInstrucao(PedidoDosTitulos(), coluna, true, [this] { AposInstrucao(); });
}

// Pages 1, 5 and 9 share B_InstrucaoClick, so their buttons are all set here, whichever page is
// showing. An instruction already handled closes the way back on pages 1 and 9.
void TF_DevolucaoMercadoriaAssistente::AposInstrucao() {
    Voltar[9]->SetEnabled(false);
    Avancar[9]->SetEnabled(true);
    Voltar[1]->SetEnabled(false);
    Avancar[1]->SetEnabled(true);
    Avancar[5]->SetEnabled(true);
}

// The instruction of page 2 differs from B_InstrucaoClick in two ways: it takes the returned order
// directly, without looking for a grouped or rebate order, and it leaves the extra filters of the
// form usable. Only pages 2's own buttons change afterwards.
void TF_DevolucaoMercadoriaAssistente::SpeedButton6Click() {
    const int k = K(), e = E();
    const char* coluna = (k == 0 || k == 1) ? (e == 0 ? "CODIGO_INSTRUCAO_PARCIAL" : "CODIGO_INSTRUCAO_INTEGRAL") : nullptr;
    AbreInstrucao(Devolucao().pedido_devolvido, coluna, false, [this] {
        Voltar[2]->SetEnabled(false);
        Avancar[2]->SetEnabled(true);
    });
}

// Prepares the instruction form for the titles of one order and shows it modally. Coluna names the
// field of Q_Parametros with the suggested code, or is null for none. Depois runs once when the
// form has been freed, whether the step ended normally or by an exception.
void TF_DevolucaoMercadoriaAssistente::AbreInstrucao(double Pedido, const char* Coluna, bool TravaFiltros,
                                                     const std::function<void()>& Depois) {
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    TF_Instrucao_Titulo* tela = &ui::Application().CreateForm<TF_Instrucao_Titulo>("F_Instrucao_Titulo");
    // released, and the pages' buttons set, also when the step fails
    struct Fim {
        TF_Instrucao_Titulo* t;
        // Held by reference without a copy: the callers pass a lambda, and the temporary made from
        // it lives until AbreInstrucao has returned, which is after this destructor.
        const std::function<void()>& depois;
        ~Fim() {
            t->devolucao = false;
            ui::Application().FreeComponent(*t);
            depois();
        }
    } fim{tela, Depois};
    F_Instrucao_Titulo = tela;
    tela->devolucao = true;
    db::TQuery& q = *tela->Q_Titulo;
    q.Close();
    // The form's own query text is replaced by that of the return screen, which selects by
    // SEQUENCIAL_PEDIDO. It has to be closed before the text changes, and the parameter exists
    // only once the new text is set.
    q.SQL().SetText(d.Q_InstrucaoTitulo.SQL().Text());
    q.ParamByName("SEQUENCIAL_PEDIDO").SetValue(Variant(Pedido));
    q.Open();
    std::vector<ui::TControl*> fora{tela->ComboBox1, tela->ComboBox2, tela->B_Pesquisa};
    if (TravaFiltros) fora.insert(fora.end(), {tela->CheckBox1, tela->DBLookupComboBox1, tela->b_seleciona});
    for (ui::TControl* c : fora) c->SetEnabled(false);
    // The suggestion needs an open parameter query with at least one row; otherwise the fields
    // stay as the form made them. A null code clears the field, and a code such as 12 is written
    // as "12", without decimals.
    if (Coluna && d.Q_Parametros.Active() && !d.Q_Parametros.IsEmpty()) {
        const Variant codigo = d.Q_Parametros.FieldByName(Coluna).Value();
        tela->Edit_Instrucao->SetText(codigo.IsNull() ? "" : rtl::FormatFloat("0", codigo.AsFloat()));
        const Variant descricao =
            BuscaValorCampo("KORVA_FIN.INSTRUCAO_COBRANCA", "DESCRICAO", "CODIGO_INSTRUCAO_COBRANCA", "", codigo);
        tela->Lb_Instrucao->SetCaption(descricao.IsNull() ? "" : descricao.AsString());
    }
    tela->ShowModal();
}

// Opens the settlement form already filtered by the client of the return, with the filters locked.
// When it ends, also by an exception, the destructor below frees the form and opens the finish
// button of page 3, while the way back is closed.
void TF_DevolucaoMercadoriaAssistente::B_BaixaTituloClick() {
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    TF_Recebimento_Titulo* tela = &ui::Application().CreateForm<TF_Recebimento_Titulo>("F_Recebimento_Titulo");
    struct Fim {
        TF_DevolucaoMercadoriaAssistente& a;
        TF_Recebimento_Titulo* t;
        ~Fim() {
            t->devolucao = false;
            ui::Application().FreeComponent(*t);
            a.Voltar[3]->SetEnabled(false);
            a.Avancar[3]->SetEnabled(true);
        }
    } fim{*this, tela};
    tela->devolucao = true;
    tela->devolucao_integral = E() == 1 && (K() == 0 || K() == 1);
    tela->Q_Local->Close();
    tela->Q_Local->SQL().SetText(tela->Q_Empresa->SQL().Text());
    tela->Q_Local->Open();
    tela->DBLookupComboBox1->SetKeyValue(Variant(0));
    tela->DBLookupComboBox3->SetKeyValue(Variant(0));
    tela->DataBase->SetDate(rtl::Date());
    tela->ComboBox1->SetItemIndex(2);
    // The change handler is called by hand after the index is set, and before the client is filled
    // in below.
    tela->ComboBox1Change();
    const std::string cliente = rtl::FormatFloat("0", d.cliente_devolucao);
    tela->Edit2->SetText(cliente);
    const Variant nome = BuscaValorCampo("KORVA_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", "", Variant(cliente));
    tela->Label2->SetCaption(nome.IsNull() ? "" : nome.AsString());
    // The casts give the braced list a single element type; with pointers to different control
    // classes the loop could not deduce one.
    for (ui::TControl* c : {static_cast<ui::TControl*>(tela->DBLookupComboBox1),
                            static_cast<ui::TControl*>(tela->DBLookupComboBox3), static_cast<ui::TControl*>(tela->DataBase),
                            static_cast<ui::TControl*>(tela->ComboBox1), static_cast<ui::TControl*>(tela->Edit2),
                            static_cast<ui::TControl*>(tela->Edit_Mes), static_cast<ui::TControl*>(tela->b_cliente)})
        c->SetEnabled(false);
    tela->ShowModal();
}

// Opens the payable title editor for the value of the return and, if a title was really saved,
// links it to the return. The page number p only decides which buttons are set at the end: 0, 9 or
// 11. It needs the id that B_GerarPedidoClick left in the return screen.
void TF_DevolucaoMercadoriaAssistente::TituloPagar(int p) {
    if (p == 9) SpeedButton33->SetEnabled(false);
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    gerou_titulo = 0;
    {
        TF_Titulo_Pagar* lista = &ui::Application().CreateForm<TF_Titulo_Pagar>("F_Titulo_Pagar");
        Liberacao<TF_Titulo_Pagar> libera{lista};
        lista->Q_Empresa->Open();
        lista->Q_TituloPagar->Close();
        lista->Q_TituloPagar->ParamByName("empresa").SetValue(lista->Q_Empresa->FieldByName("CODIGO_EMPRESA").Value());
        lista->Q_TituloPagar->ParamByName("Chave").SetValue(Variant(0));
        lista->Q_TituloPagar->Open();
        lista->utiliza_devolucao = 1;
        // No company selected in the return screen is passed on as 0.
        lista->v_EmpresaDevolucao = Devolucao().DBLookupComboBox1.KeyValue.IsNull()
                                        ? 0
                                        : Devolucao().DBLookupComboBox1.KeyValue.AsFloat();
        lista->v_ClienteDevolucao = d.fornecedor_devolucao;
        lista->v_ValorDevolucao = d.valor_devolucao;
        TF_Titulo_Pagar_Detalhe& editor = *lista->F_Titulo_Pagar_Detalhe;
        editor.AtivaOuDesativa = true;
        editor.b_parcela->SetEnabled(false);
        // The title posted in this step, not whatever row the list stands on
        // after an unsaved close (that would link another title to the return).
        db::TDataSet& t = *lista->Q_TituloPagar;
        // The original handler is kept to be called first on every post and to be put back at the
        // end, so the behaviour of the list does not change.
        const db::TDataSetNotifyEvent aposGravar = t.AfterPost;
        Variant gravado = Variant::Null();
        t.AfterPost = [&](db::TDataSet& d) {
            if (aposGravar) aposGravar(d);
            gravado = d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
        };
        // The temporary handler captures locals by reference, so it must be gone before they are.
        // Being declared last, this guard runs first on leaving the block, also on an exception:
        // it restores the event while the list still exists, and only then does libera free the
        // form.
        struct Restaura {
            db::TDataSet& t;
            const db::TDataSetNotifyEvent& evento;
            ~Restaura() { t.AfterPost = evento; }
        } restaura{t, aposGravar};
        // The title must be posted during this call, because gravado is examined right after it. A
        // null there means that nothing was posted.
        editor.NovoRegistro(*lista->Q_TituloPagar);
        // only a title the save committed counts
        if (!gravado.IsNullOrEmpty() &&
            !BuscaValorCampo("KORVA_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", "", gravado)
                 .IsNull())
            gerou_titulo = gravado.AsFloat();
    }
    const bool criado = gerou_titulo != 0;
    if (criado) {
        auto q = Query("Q_DevolucaoPagar",
                       "INSERT /*PRG #5123*/ INTO KORVA_VEN.DEVOLUCAO_PEDIDO_PAGAR (ID_DEVOLUCAO_PEDIDO_PAGAR, "
                       "ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_TITULO_PAGAR) VALUES (KORVA_VEN.SQ_DEVOLUCAO_PEDIDO_PAGAR.NEXTVAL, "
                       ":id_devolucao_pedido, :sequencial_titulo_pagar)");
        q->ParamByName("id_devolucao_pedido").SetValue(Variant(d.id_devolucao));
        q->ParamByName("sequencial_titulo_pagar").SetValue(Variant(gerou_titulo));
        q->ExecSQL();
    }
    // Each page reacts to whether a title was created. On pages 0 and 11 the caption turns to
    // finish and the way back closes; without a title the step stays open and can be repeated.
    if (p == 0) {
        Avancar[0]->SetCaption(criado ? kConcluir : "&Avançar");
        Avancar[0]->SetEnabled(true);
        for (ui::TSpeedButton* b : {Voltar[0], Cancelar[0], B_GerarPedido}) b->SetEnabled(!criado);
    } else if (p == 11) {
        Avancar[11]->SetCaption(criado ? kConcluir : "&Avançar");
        Avancar[11]->SetEnabled(true);
        Voltar[11]->SetEnabled(!criado);
        Cancelar[11]->SetEnabled(true);
    } else if (p == 9) {
        Voltar[9]->SetEnabled(!criado);
        Avancar[9]->SetEnabled(true);
        if (!criado) Avancar[9]->SetEnabled(true);
        Cancelar[0]->SetEnabled(!criado);
        B_GerarPedido->SetEnabled(!criado);
    }
}

// Moves the shipped products from the returned order to the new one. With K() and E() both equal
// to 1 it asks once and runs the whole export with no further input; in the other cases it opens
// the export form with both orders filled in and leaves the work to the user.
void TF_DevolucaoMercadoriaAssistente::SpeedButton22Click() {
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    if (K() == 1 && E() == 1) {
        if (ui::MessageDlg("Deseja exportar todas as caixas do pedido origem (" + rtl::FloatToStr(d.pedido_devolvido) +
                               ") para o pedido destino (" + rtl::FloatToStr(pedido) + ") gerado?",
                           ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            return;
        auto* t = &ui::Application().CreateForm<TF_ExportacaoProdutosExpedidos>("F_ExportacaoProdutosExpedidos");
        Liberacao<TF_ExportacaoProdutosExpedidos> libera{t};
        t->executandoDevolucao = true;
        t->nedtPedOrigem->SetValue(d.pedido_devolvido);
        // The exit handlers are called by hand because the values are set in code, and the origin
        // is completed before the destination. The order of all the calls down to the final click
        // mirrors what a user would do in the form.
        t->nedtPedOrigemExit();
        t->nedtPedDestino->SetValue(pedido);
        t->nedtPedDestinoExit();
        t->Show();  // its show handler runs
        t->Hide();
        t->Edt_ItemOrigem->SetText("0");
        t->Edt_ItemOrigemExit();
        t->btnOrigemDestinoTodos->Click();
        return;
    }
    auto* t = &ui::Application().CreateForm<TF_ExportacaoProdutosExpedidos>("F_ExportacaoProdutosExpedidos");
    Liberacao<TF_ExportacaoProdutosExpedidos> libera{t};
    t->executandoDevolucao = true;
    t->nedtPedOrigem->SetValue(d.pedido_devolvido);
    t->nedtPedDestino->SetValue(pedido);
    t->ShowModal();
}

// Opens the receivable titles list only as a carrier for its editor: the list is never shown, and
// a click on its new-title button starts the entry. The forward button of page 7 opens once that
// click returns; an exception leaves it as it was.
void TF_DevolucaoMercadoriaAssistente::SpeedButton20Click() {
    TF_Titulo_Receber_Novo* lista = &ui::Application().CreateForm<TF_Titulo_Receber_Novo>("F_Titulo_Receber_Novo");
    Liberacao<TF_Titulo_Receber_Novo> libera{lista};
    lista->Q_Empresa->Open();
    db::TQuery& q = *lista->Q_Titulo_Receber;
    q.Close();
    q.ParamByName("empresa").SetValue(lista->Q_Empresa->FieldByName("CODIGO_EMPRESA").Value());
    q.ParamByName("Chave").SetValue(Variant(0));
    for (const char* p : {"aberto", "liquidado", "vencido"}) q.ParamByName(p).SetValue(Variant("S"));
    q.Open();
    titulo_devolucao = true;
    // the editor of this list is the one that works inside the return
    lista->F_Titulo_Receber_Novo_Detalhe->titulo_devolucao = true;
    lista->B_Novo->Click();
    Avancar[7]->SetEnabled(true);
}

// ---- page 10: the order that takes the rebate

double TF_DevolucaoMercadoriaAssistente::RepresentanteDoPedido() const {
    const Variant r = BuscaValorCampo("korva_ven.pedido", "codigo_representante", "sequencial_pedido", "",
                                      Variant(Devolucao().pedido_devolvido));
    return r.IsNullOrEmpty() ? 0 : r.AsFloat();
}

// Searches the orders that can take the rebate: those of the same client and agent with a title
// still open. A null result keeps the present order; a chosen one goes through CurrencyEdit2Exit,
// which is called by hand since it is what records the order and opens the way forward.
void TF_DevolucaoMercadoriaAssistente::SpeedButton38Click() {
    if (CurrencyEdit2->CanFocus()) CurrencyEdit2->SetFocus();
    hostscreens::TF_DevolucaoMercadoria& d = Devolucao();
    // client and agent are numbers read from the database, written as numbers
    const std::string sql =
        "SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.CODIGO_EMPRESA \"Empresa\", P.SEQUENCIAL_ROMANEIO \"Romaneio\", "
        "P.DATA_PEDIDO \"Emissão\"\n"
        "  FROM KORVA_VEN.PEDIDO P\n"
        " WHERE P.CODIGO_CLIENTE = " + rtl::FormatFloat("0", d.cliente_devolucao) +
        "\n   AND P.CODIGO_REPRESENTANTE = " + rtl::FormatFloat("0", RepresentanteDoPedido()) +
        "\n   AND EXISTS (SELECT 1 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
        "                 JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "                WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND T.DATA_BAIXA IS NULL)";
    const Variant v = F_PesquisaGlobal2->Open(sql, 1, 1, 1, pgWordSearch);
    if (v.IsNull()) return;
    CurrencyEdit2->SetValue(v.AsFloat());
    CurrencyEdit2Exit();
}

void TF_DevolucaoMercadoriaAssistente::CurrencyEdit2Exit() {
    const double v = CurrencyEdit2->Value();
    // An empty or negative number is ignored, and neither the recorded order nor the button
    // changes.
    if (v <= 0) return;
    // an order without agent has no rebate order to offer
    Q_ValidaPedido->Close();
    Q_ValidaPedido->ParamByName("codigo_cliente").SetValue(Variant(Devolucao().cliente_devolucao));
    Q_ValidaPedido->ParamByName("codigo_representante").SetValue(Variant(RepresentanteDoPedido()));
    Q_ValidaPedido->ParamByName("sequencial_pedido").SetValue(Variant(v));
    Q_ValidaPedido->Open();
    if (!Q_ValidaPedido->IsEmpty()) {
        // The order is recorded only once the query has confirmed it. From here it goes to both
        // procedures as the rebate order and, for type "O", decides whose titles the instruction
        // form shows.
        sequencial_pedido_abatimento = v;
        Avancar[10]->SetEnabled(true);
    } else {
        Avancar[10]->SetEnabled(false);
    }
}
