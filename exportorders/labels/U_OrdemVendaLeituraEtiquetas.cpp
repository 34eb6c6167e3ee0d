/*
 * Reads box and pallet codes, from a serial reader or typed, and moves what they name from one
 * export order to another. The caller sets OrdemVendaOrigem, OrdemVendaDestino and Produto before
 * showing the form. Both inputs meet in RecebeCodigo, which sends the code to ProcessaPallet or
 * ProcessaCaixa; these check it and call TransferePallet or TransfereCaixa, which write to the
 * database at once and add to the total. The steps pass data through members: the code in
 * DadosEntrada, the box id in idLote_ and the pallet as the current row of Q_BuscaPallet.
 */
#include "exportorders/labels/U_OrdemVendaLeituraEtiquetas.h"

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/labels/U_ImpressaoEtiquetasMensagem.h"
#include "platform/db/Database.h"
#include "platform/rtl/SysUtils.h"
#include "platform//rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Keys.h"

// Set by the transfer dialog while the reading screen is open and put back to null before the form
// is freed.
TF_OrdemVendaLeituraEtiquetas* F_OrdemVendaLeituraEtiquetas = nullptr;

namespace {

using rtl::Variant;

// A null field reads as empty text, so that the comparisons below need no null test.
std::string Texto(const db::TDataSet& d, const char* campo) {
    const db::TField& f = d.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

// Null reads as 0. The box check relies on this: order 0 there means that the box belongs to no
// order.
double Numero(const db::TField& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// Creates the query with its text but does not open it. The unique_ptr owns it; the returned
// pointer is only for use while that lives.
db::TQuery* Consulta(std::unique_ptr<db::TQuery>& q, const char* nome, const std::string& sql) {
    q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q.get();
}

}  // namespace

TF_OrdemVendaLeituraEtiquetas::TF_OrdemVendaLeituraEtiquetas() {
    SetCaption("Leitura de Etiquetas paraTransferência entre Ordens de Venda");
    // New and save have no place here, since each reading is written when it is accepted.
    B_Novo->SetVisible(false);
    B_Grava->SetVisible(false);
    auto rotulo = [&](const char* nome, const char* texto) {
        auto& l = ui::CreateControl<ui::TLabel>(*this, nome, this);
        l.SetCaption(texto);
        return &l;
    };
    rotulo("lblOrigemTitulo", "Ordem de Venda Origem");
    lblOrigem = rotulo("lblOrigem", "");
    rotulo("lblDestinoTitulo", "Ordem de Venda Destino");
    lblDestino = rotulo("lblDestino", "");
    rotulo("lblProdutoTitulo", "Produto");
    lblProduto = rotulo("lblProduto", "");
    rotulo("lblCodigo", "Código ");
    EdtCodBar = &ui::CreateControl<ui::TEdit>(*this, "EdtCodBar", this);
    // Typing is off until "Manual" is ticked; checkManualClick switches both the state and the
    // colour.
    EdtCodBar->SetEnabled(false);
    EdtCodBar->SetColor(ui::clBtnFace);
    EdtCodBar->SetTabStop(true);
    EdtCodBar->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState) {
        if (k != ui::VK_RETURN) return;
        // Clearing the key keeps Enter from being handled again after the code has been taken.
        k = 0;
        EdtCodBarEntra(s);
    };
    // Leaving the field also enters the code. After Enter the field is already empty, so the exit
    // that follows does nothing.
    EdtCodBar->OnExit = [this](ui::TObject* s) { EdtCodBarEntra(s); };
    checkManual = &ui::CreateControl<ui::TCheckBox>(*this, "checkManual", this);
    checkManual->SetCaption("Manual");
    checkManual->OnClick = [this](ui::TObject* s) { checkManualClick(s); };
    Label4 = rotulo("Label4", "Total de Caixas transferidas: 0");
    B_Configurar = &ui::CreateControl<ui::TButton>(*this, "B_Configurar", this);
    B_Configurar->SetCaption("&Configurar");
    B_Configurar->OnClick = [this](ui::TObject* s) { B_ConfigurarClick(s); };

    ComPortLeitor = std::make_unique<devices::TComPort>();
    // the component's design values; the workstation's settings change them
    ComPortLeitor->Port = "COM1";
    ComPortLeitor->BaudRate = 9600;
    ComPortLeitor->DataBits = 8;
    ComPortLeitor->Parity = devices::TParityBits::prNone;
    ComPortLeitor->StopBits = devices::TStopBits::sbOneStopBit;
    ComPortLeitor->FlowControl = devices::TFlowControl::fcHardware;
    // The packet reader is built on the port and holds on to it, so the port has to exist first
    // and, in the destructor, go last.
    ComDataPacketLeitor = std::make_unique<devices::TComDataPacket>(*ComPortLeitor);
    ComDataPacketLeitor->OnPacket = [this](const std::string& p) { RecebeCodigo(p); };

    // Closes an open message for an operator who has no hand free for the keyboard. It turns
    // itself off first, so it fires once for each time Erro arms it, and it tests Visible because
    // the user may have closed the message already.
    Timer2 = &ui::Create<ui::TTimer>(*this, "Timer2");
    Timer2->SetInterval(3000);
    Timer2->OnTimer = [this](ui::TObject*) {
        Timer2->SetEnabled(false);
        TF_ImpressaoEtiquetasMensagem& m = MensagemEtiquetas();
        if (m.Visible()) m.btnOK->Click();
    };
    // The port is polled from this timer every 50 ms with no waiting, so complete packets reach
    // RecebeCodigo through the form's own events.
    TimerLeitor = &ui::Create<ui::TTimer>(*this, "TimerLeitor");
    TimerLeitor->SetInterval(50);
    TimerLeitor->OnTimer = [this](ui::TObject*) { LeLeitor(0); };

    Consulta(Q_ParametroLeitor, "Q_ParametroLeitor",
             "SELECT /*PRG #7842*/ * FROM KORVA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = :estacao AND CODIGO_EMPRESA = "
             ":codigo_empresa");
    Consulta(Q_Parametros, "Q_Parametros",
             "SELECT /*PRG# 6312*/ MENSAGEM_AUTOMATICA, IMP_ETIQUETA_MONTAGEM_PALLET FROM KORVA_PCP.PARAMETROS\n"
             " WHERE CODIGO_EMPRESA = :codigo_empresa");
    // CAMPO_CHAVE is matched with the length of the code, so a layout is chosen by length. A null
    // column parameter turns the column condition off and returns all items of the layout.
    Consulta(Q_ParametroCodigoBarras, "Q_ParametroCodigoBarras",
             "SELECT I.* FROM KORVA_PCP.PARAMETRO_CODIGO_BARRAS P\n"
             "  JOIN KORVA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I ON I.ID_PARAMETRO_CODIGO_BARRAS = P.ID_PARAMETRO_CODIGO_BARRAS\n"
             " WHERE P.CAMPO_CHAVE = :campo_chave AND (I.COLUNA_RELACIONADA = :coluna_relacionada OR :coluna_relacionada IS NULL)\n"
             " ORDER BY I.ID_ITEM_PARAMETRO_CODIGO_BARRAS");
    // the origin's box that can still move comes first, then any other row of that number
    Consulta(Q_LoteEntrada, "Q_LoteEntrada",
             "SELECT /*PRG# */ L.NUMERO_CAIXA, L.DATA_PRODUCAO, LPAD(TRIM(P.CODIGO_PRODUTO), 8, '0') CODIGO_PRODUTO,\n"
             "       TRIM(P.CODIGO_PRODUTO) COD_PRODUTO, P.DESCRICAO, P.SEQUENCIAL_PRODUTO, L.ID_LOTE_ENTRADA, L.ID_PALLET,\n"
             "       L.ID_ORDEM_VENDA, NVL(L.CANCELADO, 0) CANCELADO, L.LIBERADO, L.ID_ITEM_PEDIDO_LOTE,\n"
             "       NVL(L.EXPEDIDO, 0) EXPEDIDO\n"
             "  FROM KORVA_PCP.LOTE_ENTRADA L\n"
             "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
             "  LEFT JOIN KORVA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP\n"
             " WHERE L.NUMERO_CAIXA = :numero_caixa AND L.ID_ITEM_PEDIDO_LOTE IS NULL\n"
             " ORDER BY CASE WHEN L.ID_ORDEM_VENDA = :origem AND NVL(L.EXPEDIDO, 0) = 0 AND NVL(L.CANCELADO, 0) = 0\n"
             "          THEN 0 ELSE 1 END,\n"
             "       L.ID_ITEM_PEDIDO_LOTE DESC /*NÃO REMOVER ESSA ORDENAÇÃO POIS DEVE TRAZER CAIXAS EXPEDIDAS POR "
             "ULTIMO*/, L.ID_LOTE_ENTRADA");
    // Boxes are counted only for pallets of type "N"; other types give 0. A pallet with a
    // warehouse address is left out by the last condition, so the screens treat it as not found.
    Consulta(Q_BuscaPallet, "Q_BuscaPallet",
             "SELECT /*PRG# 6312*/ PL.ID_PALLET,\n"
             "       CASE WHEN PL.TIPO_PALLET = 'N' THEN (SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA L\n"
             "                                           WHERE L.ID_PALLET = PL.ID_PALLET) ELSE 0 END QUANTIDADE_CAIXAS,\n"
             "       CASE WHEN PL.TIPO_PALLET = 'N' THEN NVL(P.QUANTIDADE_CAIXA_PALLET, 0) ELSE 0 END QUANTIDADE_MINIMA,\n"
             "       CASE WHEN PL.CODIGO_CLIENTE IS NULL AND PL.TIPO_PALLET = 'N'\n"
             "            THEN NVL(P.QUANTIDADE_CAIXA_PALLET, 0) - (SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA L\n"
             "                                                      WHERE L.ID_PALLET = PL.ID_PALLET)\n"
             "            ELSE 0 END RESTANTE,\n"
             "       PL.SEQUENCIAL_PRODUTO, TRIM(P.CODIGO_PRODUTO) CODIGO_PRODUTO, PL.CODIGO_CLIENTE, PL.ID_ORDEM_VENDA,\n"
             "       PL.SITUACAO, PL.ID_CAMARA, PL.TIPO_PALLET\n"
             "  FROM KORVA_PCP.PALLET PL\n"
             "  LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PL.SEQUENCIAL_PRODUTO\n"
             "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = PL.CODIGO_CLIENTE\n"
             " WHERE PL.ID_PALLET = :id_pallet AND PL.ID_ENDERECO_ALMOXARIFADO IS NULL");
}

// The packet reader goes first because it works on the port; only then is the port closed.
TF_OrdemVendaLeituraEtiquetas::~TF_OrdemVendaLeituraEtiquetas() {
    ComDataPacketLeitor.reset();
    if (ComPortLeitor) ComPortLeitor->Close();
}

// Opens the parameter queries for this workstation and company before ConfiguraLeitor, which reads
// the reader's settings from them. Without a current company 0 is used. The order descriptions are
// read here, not in the constructor, because the caller fills in the orders after creating the
// form.
void TF_OrdemVendaLeituraEtiquetas::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    const Variant empresa = EmpresaAtual();
    Q_ParametroLeitor->Close();
    Q_ParametroLeitor->ParamByName("estacao").SetAsString(rtl::UpperCase(NomeEstacao()));
    Q_ParametroLeitor->ParamByName("codigo_empresa").SetValue(empresa.IsNullOrEmpty() ? Variant(0) : empresa);
    Q_ParametroLeitor->Open();
    Q_Parametros->Close();
    Q_Parametros->ParamByName("codigo_empresa").SetValue(empresa.IsNullOrEmpty() ? Variant(0) : empresa);
    Q_Parametros->Open();
    tot_caixas = 0;
    // Adding 0 just rewrites the label with the total that was reset.
    AcumulaCaixas(0);
    MensagemEtiquetas();
    ConfiguraLeitor();
    auto descricao = [](double id) {
        // An order without a description still shows its number, for example "123-".
        const Variant d = BuscaValorCampo("KORVA_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA", "", Variant(id));
        return rtl::FormatFloat("0", id) + "-" + (d.IsNullOrEmpty() ? std::string() : d.AsString());
    };
    lblOrigem->SetCaption(descricao(OrdemVendaOrigem));
    lblDestino->SetCaption(descricao(OrdemVendaDestino));
    lblProduto->SetCaption(Produto);
}

void TF_OrdemVendaLeituraEtiquetas::FormClose(ui::TObject*, ui::TCloseAction&) {
    // nothing to save: the moves were written one by one
    ComPortLeitor->Close();
}

// Opens the reader's port with the workstation's settings. A port already connected is left alone;
// a missing row or blank port name gives a notice and leaves the port closed.
void TF_OrdemVendaLeituraEtiquetas::ConfiguraLeitor() {
    if (ComPortLeitor->Connected()) return;
    const db::TDataSet& p = *Q_ParametroLeitor;
    if (p.IsEmpty() || rtl::Trim(Texto(p, "PORTA_LEITOR")).empty()) {
        MensagemEtiquetas().Aviso("É necessário configurar a porta do Leitor\rnos \"Parâmetros de Produção\"!");
        return;
    }
    try {
        devices::AplicaParametros(*ComPortLeitor, Texto(p, "PORTA_LEITOR"), Texto(p, "BITS_SEGUNDOS_LEITOR"),
                                  Texto(p, "BITS_DADOS_LEITOR"), Texto(p, "BITS_PARADA_LEITOR"),
                                  Texto(p, "PARIDADE_LEITOR"), Texto(p, "CONTROLE_FLUXO_LEITOR"));
        // With no start mark and CR LF as the end mark, everything up to the line end is one code.
        // The marks are set before the port is opened so that the first code is already cut
        // correctly.
        ComDataPacketLeitor->StartString.clear();
        ComDataPacketLeitor->StopString = "\r\n";
        ComPortLeitor->Open();
        // Drops what was waiting in the port before the screen was ready, so that an old reading
        // is not taken as a new one.
        ComPortLeitor->ClearBuffer(true, true);
    } catch (const std::exception&) {
        // the screen stays usable by typing
    }
}

// The port is closed while its settings are edited and opened again with them. The settings stay
// in the port object; this method writes nothing to the parameter table.
void TF_OrdemVendaLeituraEtiquetas::B_ConfigurarClick(ui::TObject*) {
    ComPortLeitor->Close();
    devices::SetupDialog(*ComPortLeitor);
    try {
        ComPortLeitor->Open();
        ComPortLeitor->ClearBuffer(true, true);
    } catch (const std::exception&) {
        // as when the screen opens: typing still works
    }
}

// Does nothing while the port is closed, so the timer can run from the start even when no reader
// is configured.
void TF_OrdemVendaLeituraEtiquetas::LeLeitor(int TimeoutMs) {
    if (ComPortLeitor->Connected()) ComPortLeitor->ProcessInput(TimeoutMs);
}

// Empties the port after a code has been handled, so that labels read while a question or error
// was on screen are not processed afterwards without the operator noticing.
void TF_OrdemVendaLeituraEtiquetas::LiberaLeitor() {
    if (ComPortLeitor->Connected()) ComPortLeitor->ClearBuffer(true, true);
}

void TF_OrdemVendaLeituraEtiquetas::AcumulaCaixas(double Caixas) {
    tot_caixas += Caixas;
    Label4->SetCaption("Total de Caixas transferidas: " + rtl::FormatFloat(",0", tot_caixas));
}

// The timer is started before the message is shown, because the call that shows it may not return
// until it is closed. With MENSAGEM_AUTOMATICA other than 1 the message waits for the user.
void TF_OrdemVendaLeituraEtiquetas::Erro(const std::string& Texto) {
    TF_ImpressaoEtiquetasMensagem& m = MensagemEtiquetas();
    if (!Q_Parametros->IsEmpty() && Numero(Q_Parametros->FieldByName("MENSAGEM_AUTOMATICA")) == 1)
        Timer2->SetEnabled(true);
    m.Erro(Texto);
}

// Leaves the item found as the current row of Q_ParametroCodigoBarras, where the caller reads its
// position and digits. The next call replaces that row, so the values must be taken before asking
// for another column.
bool TF_OrdemVendaLeituraEtiquetas::BuscaParametroCodigoBarras(int Tamanho, const std::string& Coluna) {
    Q_ParametroCodigoBarras->Close();
    Q_ParametroCodigoBarras->ParamByName("campo_chave").SetValue(Variant(Tamanho));
    Q_ParametroCodigoBarras->ParamByName("coluna_relacionada")
        .SetValue(Coluna.empty() ? Variant::Null() : Variant(Coluna));
    Q_ParametroCodigoBarras->Open();
    return !Q_ParametroCodigoBarras->IsEmpty();
}

// Takes the code from a text such as "1234-Name", which gives "1234". Without a hyphen the whole
// text is the code.
std::string TF_OrdemVendaLeituraEtiquetas::CodigoProduto() const {
    const size_t traco = Produto.find('-');
    return rtl::Trim(traco == std::string::npos ? Produto : Produto.substr(0, traco));
}

// Two numeric codes are compared by value, so "00001234" equals "1234". If either is not a number,
// the trimmed texts must be identical.
bool TF_OrdemVendaLeituraEtiquetas::MesmoProduto(const std::string& Codigo) const {
    double a = 0, b = 0;
    const std::string lido = rtl::Trim(Codigo), dado = CodigoProduto();
    if (rtl::TryStrToFloat(lido, a) && rtl::TryStrToFloat(dado, b)) return a == b;
    return lido == dado;
}

// Single entry for codes from the reader and from the field. It clears the pallet and box numbers
// of the previous reading first, so that nothing of it is carried over. Blank input is ignored.
void TF_OrdemVendaLeituraEtiquetas::RecebeCodigo(const std::string& Codigo) {
    DadosEntrada = rtl::Trim(Codigo);
    numero_pallet.clear();
    numero_caixa.clear();
    if (DadosEntrada.empty()) return;
    const bool layout = BuscaParametroCodigoBarras(static_cast<int>(rtl::Length(DadosEntrada)), "");
    // Shows the operator a code from the reader in the field while in manual mode; text already
    // there is not overwritten.
    if (checkManual->Checked() && EdtCodBar->Text().empty()) EdtCodBar->SetText(DadosEntrada);
    try {
        // The leading "P" is tested before the layout, so a pallet code works even if no layout
        // has its length. Other codes need a layout for theirs.
        if (rtl::UpperCase(rtl::Copy(DadosEntrada, 1, 1)) == "P") ProcessaPallet();
        else if (layout) ProcessaCaixa();
        else {
            Erro("Código de Barras não parametrizado!");
            DadosEntrada.clear();
            return;
        }
    } catch (...) {
        // The port and the stored code are cleared on failure as well, then the exception goes on
        // to the caller.
        LiberaLeitor();
        DadosEntrada.clear();
        throw;
    }
    LiberaLeitor();
    DadosEntrada.clear();
}

// Cuts the box number out of the code, finds the box and checks product, order, shipping and
// cancelling, stopping at the first error. A box on a pallet leads to moving the whole pallet, a
// loose one is moved alone.
void TF_OrdemVendaLeituraEtiquetas::ProcessaCaixa() {
    const int tamanho = static_cast<int>(rtl::Length(DadosEntrada));
    int n = 0, p = 0;
    if (BuscaParametroCodigoBarras(tamanho, "NUMERO_CAIXA")) {
        n = static_cast<int>(Numero(Q_ParametroCodigoBarras->FieldByName("QTD_DIGITOS")));
        p = static_cast<int>(Numero(Q_ParametroCodigoBarras->FieldByName("POSICAO")));
    }
    // When the company's code is printed as part of the label number, its digits are added to the
    // length. A box number of 8 digits and a company code of 3 make 11 characters read from the
    // same starting position.
    if (BuscaParametroCodigoBarras(tamanho, "CODIGO_FABRICA")) {
        const Variant imprime = BuscaValorCampo("KORVA_PCP.PARAMETRO_NUMERO_ETIQUETA", "IMPRIME_EMPRESA",
                                                "CODIGO_EMPRESA", "", EmpresaAtual());
        if (!imprime.IsNullOrEmpty() && imprime.AsFloat() == 1)
            n += static_cast<int>(Numero(Q_ParametroCodigoBarras->FieldByName("QTD_DIGITOS")));
    }
    try {
        numero_caixa = rtl::Copy(DadosEntrada, p, n);
    } catch (const std::exception&) {
        Erro("Código de barra inválido !");
        return;
    }
    // a code too short for its box number is a partial read: ignored
    if (static_cast<int>(rtl::Length(numero_caixa)) < n) return;
    Q_LoteEntrada->Close();
    Q_LoteEntrada->ParamByName("numero_caixa").SetAsString(numero_caixa);
    Q_LoteEntrada->ParamByName("origem").SetValue(Variant(OrdemVendaOrigem));
    Q_LoteEntrada->Open();
    const db::TDataSet& caixa = *Q_LoteEntrada;
    // The query puts a box of the source order that can still move first. An error about order,
    // shipping or cancelling below therefore means that no such box exists with that number, not
    // just that another one was found.
    if (caixa.IsEmpty()) return Erro("Etiqueta não localizada!");
    if (!MesmoProduto(Texto(caixa, "COD_PRODUTO"))) return Erro("O Produto informado não pertence a caixa lida!");
    // Kept for TransfereCaixa, which updates by this id and not by the box number, since several
    // rows may share a number.
    idLote_ = Numero(caixa.FieldByName("ID_LOTE_ENTRADA"));
    bool noPallet = false;
    double caixasPallet = 0;
    if (!caixa.FieldByName("ID_PALLET").IsNull()) {
        Q_BuscaPallet->Close();
        Q_BuscaPallet->ParamByName("id_pallet").SetValue(caixa.FieldByName("ID_PALLET").AsVariant());
        Q_BuscaPallet->Open();
        if (Q_BuscaPallet->IsEmpty()) return Erro("Esta caixa pertence a um Pallet não localizado!");
        // For a box on a pallet it is the pallet's order that counts, and the box's own order is
        // not compared.
        if (Numero(Q_BuscaPallet->FieldByName("ID_ORDEM_VENDA")) != OrdemVendaOrigem)
            return Erro("Este Pallet não pertence a Ordem de Venda Origem !");
        numero_pallet = Texto(*Q_BuscaPallet, "ID_PALLET");
        caixasPallet = Numero(Q_BuscaPallet->FieldByName("QUANTIDADE_CAIXAS"));
        noPallet = true;
    }
    if (!noPallet) {
        const double ordem = Numero(caixa.FieldByName("ID_ORDEM_VENDA"));
        // Order 0 stands for a null order and has its own message, to tell a box without an order
        // from one of another order.
        if (ordem == 0) return Erro("Esta caixa não pertence a nenhuma Ordem de Venda !");
        if (ordem != OrdemVendaOrigem) return Erro("Esta caixa não pertence a Ordem de Venda Origem !");
    }
    if (Numero(caixa.FieldByName("EXPEDIDO")) == 1) return Erro("Esta caixa está expedida no sistema !");
    if (Numero(caixa.FieldByName("CANCELADO")) == 1) return Erro("Esta caixa está cancelada no sistema !");
    if (noPallet) {
        // Boxes of a pallet are not split between orders: the answer is all or nothing, and a
        // refusal leaves everything unchanged.
        if (MensagemEtiquetas().Pergunta("Esta caixa pertence a um pallet que possui " + rtl::FloatToStr(caixasPallet) +
                                         " caixas." + "\r" + "Somente será possível transferir todas as caixas do pallet." +
                                         "\r" + "Deseja transferir todas as caixas?"))
            TransferePallet();
        return;
    }
    TransfereCaixa();
}

void TF_OrdemVendaLeituraEtiquetas::ProcessaPallet() {
    // Skips the "P" and takes up to 14 characters: "P00000000000123" gives pallet 123. Text that
    // is not a number is reported as not found without a query.
    numero_pallet = rtl::Copy(DadosEntrada, 2, 14);
    double id = 0;
    bool achou = rtl::TryStrToFloat(rtl::Trim(numero_pallet), id);
    if (achou) {
        Q_BuscaPallet->Close();
        Q_BuscaPallet->ParamByName("id_pallet").SetValue(Variant(id));
        Q_BuscaPallet->Open();
        achou = !Q_BuscaPallet->IsEmpty();
    }
    if (!achou) return Erro("Pallet não encontrado !");
    const db::TDataSet& pallet = *Q_BuscaPallet;
    // The same product and source order rules as for a box, here on the pallet's own row, and a
    // pallet in situation "E" is refused. The question comes last, so the user is asked only about
    // a pallet that passed.
    if (!MesmoProduto(Texto(pallet, "CODIGO_PRODUTO"))) return Erro("O Produto informado não pertence ao Pallet Lido!");
    if (Numero(pallet.FieldByName("ID_ORDEM_VENDA")) != OrdemVendaOrigem)
        return Erro("Este Pallet não pertence a Ordem de Venda Origem !");
    if (Texto(pallet, "SITUACAO") == "E") return Erro("Pallet encerrado! ");
    numero_pallet = Texto(pallet, "ID_PALLET");
    if (MensagemEtiquetas().Pergunta("Este Pallet possui: " + rtl::FloatToStr(Numero(pallet.FieldByName("QUANTIDADE_CAIXAS"))) +
                                     " caixas. " + "\r" + "Deseja transferir todas as caixas deste pallet?"))
        TransferePallet();
}

// Moves the box in idLote_. The update repeats the conditions checked on reading, so if the box
// was shipped, cancelled or given to another order in the meantime, no row is changed and the move
// is reported as failed. An exception gives the same message.
void TF_OrdemVendaLeituraEtiquetas::TransfereCaixa() {
    bool movida = false;
    try {
        db::TQuery q("Q_TransfereCaixa");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ORDEM_VENDA = :destino\n"
            " WHERE ID_LOTE_ENTRADA = :id_lote_entrada AND ID_ORDEM_VENDA = :origem\n"
            "   AND NVL(EXPEDIDO, 0) = 0 AND NVL(CANCELADO, 0) = 0");
        q.ParamByName("destino").SetValue(Variant(OrdemVendaDestino));
        q.ParamByName("id_lote_entrada").SetValue(Variant(idLote_));
        q.ParamByName("origem").SetValue(Variant(OrdemVendaOrigem));
        q.ExecSQL();
        movida = q.RowsAffected() == 1;
    } catch (const std::exception&) {
        movida = false;
    }
    if (!movida) return Erro("Erro na transferência da caixa para a nova ordem de venda !");
    AcumulaCaixas(1);
}

// Moves every box of the pallet and then the pallet itself. It needs Q_BuscaPallet open on that
// pallet, as both callers leave it; the count and id are taken from there before anything is
// written.
void TF_OrdemVendaLeituraEtiquetas::TransferePallet() {
    const double caixas = Numero(Q_BuscaPallet->FieldByName("QUANTIDADE_CAIXAS"));
    const Variant pallet = Q_BuscaPallet->FieldByName("ID_PALLET").AsVariant();
    db::TQuery caixasPallet("Q_TransferePalletCaixas");
    caixasPallet.SetDatabaseName("Data_Base");
    try {
        // the boxes and their pallet move together or not at all, also inside a caller's transaction
        db::TSavepoint unidade(*caixasPallet.Database());
        caixasPallet.SQL().SetText("UPDATE KORVA_PCP.LOTE_ENTRADA SET ID_ORDEM_VENDA = :destino WHERE ID_PALLET = :id_pallet");
        caixasPallet.ParamByName("destino").SetValue(Variant(OrdemVendaDestino));
        caixasPallet.ParamByName("id_pallet").SetValue(pallet);
        caixasPallet.ExecSQL();
        db::TQuery q("Q_TransferePallet");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("UPDATE KORVA_PCP.PALLET SET ID_ORDEM_VENDA = :destino WHERE ID_PALLET = :id_pallet");
        q.ParamByName("destino").SetValue(Variant(OrdemVendaDestino));
        q.ParamByName("id_pallet").SetValue(pallet);
        q.ExecSQL();
        // The pallet row must be changed exactly once. Otherwise this exception leaves the block
        // before Release, so the boxes already updated do not stay moved without their pallet.
        if (q.RowsAffected() != 1) throw rtl::Exception("pallet " + pallet.AsString() + " não atualizado");
        unidade.Release();
    } catch (const std::exception&) {
        return Erro("Erro na transferência do pallet para a nova ordem de venda !");
    }
    // Placed after the block so that only a completed move reaches the total.
    AcumulaCaixas(caixas);
}

// The box only governs typing; codes from the reader are accepted whether it is ticked or not.
void TF_OrdemVendaLeituraEtiquetas::checkManualClick(ui::TObject*) {
    const bool manual = checkManual->Checked();
    EdtCodBar->SetEnabled(manual);
    EdtCodBar->SetColor(manual ? ui::clWindow : ui::clBtnFace);
}

void TF_OrdemVendaLeituraEtiquetas::EdtCodBarEntra(ui::TObject*) {
    const std::string codigo = rtl::Trim(EdtCodBar->Text());
    if (codigo.empty()) return;
    EdtCodBar->SetText("");
    RecebeCodigo(codigo);
    // In manual mode RecebeCodigo writes the code back into the empty field. Without this second
    // clearing, leaving the field would process the same code again.
    EdtCodBar->SetText("");
    // Returns the cursor to the field so that the next code can be typed at once.
    if (EdtCodBar->CanFocus()) EdtCodBar->SetFocus();
}
