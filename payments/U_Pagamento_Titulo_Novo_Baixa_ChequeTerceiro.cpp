// The payment dialog's cheques of third persons (kind "T"): the chosen
// cheques (KORVA.CLAUSULA_IN key 9), "Adicionar" and "Exclui", the check and
// the settlement at OK (path B, KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ); and
// the CMC-7 reader, which for the other kinds picks the bank account an own
// cheque is drawn on.
#include "common/routines/LinhaCMC7.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro.h"
#include "platform/devices/ComPort.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

namespace {

using pagamento::Aviso;
using pagamento::Num;

// Used for the footer and the messages, and also to compare the two totals in
// ValidaChequesTerceiro. Its two decimals decide how exact that comparison is.
const char* const kFormato = "#,###,###,##0.00";
const char* const kAdvertencia = ".:: Advertência ::.";

// Runs one statement with a query made just for it. The parameters are bound by liga after the
// text is set, since they come from that text. It commits nothing itself: the settlement blocks
// below carry their own COMMIT.
void Executa(const std::string& bloco, const std::function<void(db::TQuery&)>& liga) {
    db::TQuery q("Q_ChequeTerceiro");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(bloco);
    liga(q);
    q.ExecSQL();
}

}  // namespace

// Builds the panel of chosen cheques, its query and the reader. It has to run before the other
// methods here, which use the query, the panel's grid and Leitor without creating them.
void TF_Pagamento_Titulo_Novo_Baixa::CriaChequesTerceiro() {
    ui::TPanel* p = Pn_ChequesSelecionados;
    ui::CreateControl<ui::TLabel>(*this, "Label_ChequesSelecionados", p).SetCaption("Cheques Selecionados");
    Grid_ChequesSelecionados = &ui::CreateControl<ui::TcxGrid>(*this, "Grid_ChequesSelecionados", p);
    View_ChequesSelecionados = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "View_ChequesSelecionados",
                                                                          Grid_ChequesSelecionados);
    Grid_ChequesSelecionados->Levels().Add(*View_ChequesSelecionados);
    ui::TcxGridDBTableView& g = *View_ChequesSelecionados;
    // The grid only shows the choice. Changes go through the add and remove actions, which rewrite
    // key 9 and reload.
    g.SetReadOnly(true);
    g.SetTabStop(true);
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_EMPRESA", "Empresa"},       {"SEQUENCIAL_CHEQUE_PRE", "Chave"}, {"CODIGO_BANCO", "Banco"},
             {"CODIGO_AGENCIA", "Agência"},       {"NUMERO_CONTA", "Conta"},          {"NUMERO_CHEQUE", "Cheque"},
             {"DATA_VENCIMENTO", "Vencimento"},   {"RAZAO_SOCIAL_CLIENTE", "Sacado"}, {"VALOR", "Valor"},
             {"VALOR_ABERTO", "Valor Aberto"},    {"VALOR_ATUALIZADO", "Valor Atualizado"}})
        g.AddColumn(campo, titulo);
    g.ShowFooter = true;
    g.FooterSummaryItems.push_back({"VALOR_ATUALIZADO", ui::TcxSummaryKind::skSum, kFormato});
    g.FooterSummaryItems.push_back({"SEQUENCIAL_CHEQUE_PRE", ui::TcxSummaryKind::skCount, "0"});
    // Double click, button and the Enter shortcut all lead to the same method, as the button and
    // Ctrl+Delete do for removal.
    g.OnDblClick = [this](ui::TObject*) { btn_AdicionaChequeClick(); };
    btn_AdicionaCheque = &ui::CreateControl<ui::TSpeedButton>(*this, "btn_AdicionaCheque", p);
    btn_AdicionaCheque->SetCaption("Adicionar");
    btn_AdicionaCheque->OnClick = [this](ui::TObject*) { btn_AdicionaChequeClick(); };
    btn_ExcluiCheque = &ui::CreateControl<ui::TSpeedButton>(*this, "btn_ExcluiCheque", p);
    btn_ExcluiCheque->SetCaption("Exclui");
    btn_ExcluiCheque->OnClick = [this](ui::TObject*) { btn_ExcluiChequeClick(); };
    PopupCheques = &ui::Create<ui::TPopupMenu>(*this, "PopupCheques");
    PopupCheques->AddItem(*this, "Adcionar1", "&Adcionar", ui::ShortCut(ui::VK_RETURN, 0)).OnClick =
        [this](ui::TObject*) { btn_AdicionaChequeClick(); };
    PopupCheques->AddItem(*this, "ExcluiCheque1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl)).OnClick =
        [this](ui::TObject*) { btn_ExcluiChequeClick(); };
    g.SetPopupMenu(PopupCheques);

    // Reads the choice back from key 9, so the list is correct whoever changed the key. The sum
    // with OVER () puts the total on each row: cheques of 100.00 and 250.00 both carry TOTAL_VALOR
    // 350.00, and the total can be read from whichever row is current. The LEFT JOIN keeps cheques
    // whose client is not found.
    Q_ChequesSelecionados = pagamento::Consulta(
        "Q_ChequesSelecionados",
        "SELECT /*PRG# 3740*/ C.CODIGO_EMPRESA, C.SEQUENCIAL_CHEQUE_PRE, C.CODIGO_BANCO, C.CODIGO_AGENCIA,\n"
        "       C.NUMERO_CONTA, C.NUMERO_CHEQUE, C.VENCIMENTO DATA_VENCIMENTO, C.CODIGO_CLIENTE,\n"
        "       CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.VALOR,\n"
        "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) VALOR_ABERTO,\n"
        "       KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)) VALOR_ATUALIZADO,\n"
        "       SUM(KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(C.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE))) OVER () TOTAL_VALOR\n"
        "  FROM KORVA_FIN.CHEQUE_PRE C\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
        " WHERE C.SEQUENCIAL_CHEQUE_PRE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9 AND NUMERO IS NOT NULL)\n"
        "   AND C.DATA_BAIXA IS NULL\n"
        "   AND KORVA.PERMISSAO_EMPRESA(C.CODIGO_EMPRESA) = 1\n"
        "   AND (:CODIGO_EMPRESA = 0 OR C.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
        "   AND C.CODIGO_EMPRESA_LOCAL = :CODIGO_EMPRESA_LOCAL\n"
        " ORDER BY C.SEQUENCIAL_CHEQUE_PRE, C.CODIGO_BANCO");
    // Binds the companies at each opening, so a reload follows the company now chosen on the
    // payment screen and callers need not set them.
    Q_ChequesSelecionados->BeforeOpen = [this](db::TDataSet&) {
        Q_ChequesSelecionados->ParamByName("CODIGO_EMPRESA").SetAsInteger(Tela().EmpresaEscolhida());
        Q_ChequesSelecionados->ParamByName("CODIGO_EMPRESA_LOCAL").SetAsInteger(Tela().LocalEscolhido());
    };
    Q_ChequesSelecionados->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    };
    DS_ChequesSelecionados = std::make_unique<db::TDataSource>(Q_ChequesSelecionados.get());
    g.SetDataSource(DS_ChequesSelecionados.get());

    B_Porta->OnClick = [this](ui::TObject*) { B_PortaClick(); };
    b_CodBarManual->OnClick = [this](ui::TObject*) { b_CodBarManualClick(); };
    Leitor = std::make_unique<TLeitorChequeCMC7>();
    Leitor->ComDataPacket1.OnPacket = [this](const std::string& p) { ComDataPacket1Packet(p); };
    TimerLeitor = &ui::Create<ui::TTimer>(*this, "TimerLeitor");
    TimerLeitor->SetInterval(100);
    // Asks the reader for data every 100 ms. Complete packets come back through
    // ComDataPacket1Packet.
    TimerLeitor->OnTimer = [this](ui::TObject*) {
        ui::Application().Guard(this, [this] { Leitor->Processa(0); });
    };
}

const std::string& TF_Pagamento_Titulo_Novo_Baixa::ComLed1Hint() const { return Leitor->ComLedHint; }

void TF_Pagamento_Titulo_Novo_Baixa::MostraLeitor() {
    // Kind "T" pays with cheques already received, so there is no own account to look up and the
    // reader's controls stay hidden even where a reader is configured.
    const bool comLeitor = utiliza_leitor_cheque == 1 && Tipo() != "T";
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{B_Porta, b_CodBarManual, ComLed1})
        c->SetVisible(comLeitor);
    if (!comLeitor) return;
    try {
        ConfiguraLeitor();
    } catch (const std::exception&) {
        // the dialog works by hand without its reader
    }
}

void TF_Pagamento_Titulo_Novo_Baixa::MostraChequesSelecionados() {
    if (Tipo() != "T") {
        // For the other kinds the panel is folded to height 0, and the list is not opened.
        Pn_ChequesSelecionados->SetHeight(0);
        return;
    }
    PanelAdiantamento->SetVisible(false);
    // The panel takes the place below the entry fields: starting at 265 with a height of 278, it
    // ends at 543.
    Pn_ChequesSelecionados->SetBounds(0, 265, 950, 278);
    Pn_ChequesSelecionados->SetVisible(true);
    AbreChequesSelecionados();
}

// Closing first forces a new read of key 9. The search dialog also calls this from its OK, right
// after adding cheques.
void TF_Pagamento_Titulo_Novo_Baixa::AbreChequesSelecionados() {
    Q_ChequesSelecionados->Close();
    Q_ChequesSelecionados->Open();
}

void TF_Pagamento_Titulo_Novo_Baixa::btn_AdicionaChequeClick() {
    auto busca = ui::MakeOwned<TF_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro>(
        "F_Pagamento_Titulo_Novo_Baixa_ChequePagamentoTerceiro");
    // The companies go in before ShowModal, because the searches of the dialog bind them. Its
    // result is not examined: on OK it writes key 9 and reloads this list itself, and on cancel
    // nothing has changed.
    busca->codigo_empresa = Tela().EmpresaEscolhida();
    busca->codigo_empresa_local = Tela().LocalEscolhido();
    busca->ShowModal();
}

void TF_Pagamento_Titulo_Novo_Baixa::btn_ExcluiChequeClick() {
    db::TQuery& q = *Q_ChequesSelecionados;
    if (!q.Active() || q.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    // The current key is read before the loop, which moves the cursor through the whole list.
    const int64_t atual = q.FieldByName("SEQUENCIAL_CHEQUE_PRE").AsInteger();
    // Removal rewrites the choice: the cheques that stay are noted, the cheque rows of key 9 are
    // deleted, and the noted ones are inserted again. With 11, 12 and 13 listed and 12 current, 11
    // and 13 go back.
    std::vector<int64_t> ficam;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("SEQUENCIAL_CHEQUE_PRE").AsInteger() != atual)
            ficam.push_back(q.FieldByName("SEQUENCIAL_CHEQUE_PRE").AsInteger());
    // key 9 also holds the suppliers' CNPJs as text: only the cheques go
    Executa("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9 AND NUMERO IS NOT NULL", [](db::TQuery&) {});
    // A double holds whole numbers exactly up to 2 to the 53rd, so cheque keys below that come
    // through the conversion unchanged.
    for (int64_t c : ficam) InsereClausulaIn(9, rtl::Variant(static_cast<double>(c)));
    AbreChequesSelecionados();
}

// ------------------------------------------------------------ OK, path B

void TF_Pagamento_Titulo_Novo_Baixa::ValidaChequesTerceiro(double TotalLiquido) {
    db::TQuery& q = *Q_ChequesSelecionados;
    if (!q.Active() || q.IsEmpty())
        Aviso("ATENÇÃO! Nenhum Cheque foi informado. Por favor verifique.", ui::TMsgDlgType::mtWarning);
    // The totals are compared as formatted text, which means to the cent. Sums that differ only by
    // floating point noise, such as 0.1 + 0.2 against 0.3, both give 0.30 and count as equal,
    // while a difference of one cent does not. The same texts are then shown in the message.
    const std::string cheques = rtl::FormatFloat(kFormato, Num(q.FieldByName("TOTAL_VALOR")));
    const std::string total = rtl::FormatFloat(kFormato, TotalLiquido);
    if (cheques != total)
        Aviso("Operação não permitida! O valor líquido total do(s) título(s) R$" + total + " não confere com o valor total R$ " +
                  cheques + " do(s) cheque(s).",
              ui::TMsgDlgType::mtError);
}

// First step of the cheque settlement: creates the transaction under a number the caller has
// already drawn. The block commits by itself, so a rollback afterwards does not undo it and
// cancel_transacaoliquidacao_chq is needed.
void TF_Pagamento_Titulo_Novo_Baixa::gera_transacao_liquidacao_chq(double P_id_transacao_liquidacao) {
    try {
        Executa("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.gera_transacao_liquidacao_chq(:id_transacao_liquidacao_cheque, "
                ":codigo_empresa, :codigo_empresa_local, :data_base); COMMIT; END;",
                [&](db::TQuery& q) {
                    q.ParamByName("id_transacao_liquidacao_cheque").SetAsFloat(P_id_transacao_liquidacao);
                    q.ParamByName("codigo_empresa").SetAsInteger(Tela().EmpresaEscolhida());
                    q.ParamByName("codigo_empresa_local").SetAsInteger(Tela().LocalEscolhido());
                    // Takes the date from the server, without the time, so a wrong clock on the
                    // workstation has no effect.
                    q.ParamByName("data_base").SetAsDateTime(rtl::DateOf(DataHoraServidor()));
                });
    } catch (...) {
        // The transaction was not created, so its number is forgotten. The error handler of
        // LiquidaChequesTerceiro then passes 0 to the cancel procedure instead of the failed
        // number.
        v_id_transacao_liquidacao = 0;
        throw;
    }
}

// Second step: records the settlement type with the full value of the cheques. It reads the type
// from the current line of Linhas() and the value from the current row of the cheque list, so both
// must stand on a row when it is called.
void TF_Pagamento_Titulo_Novo_Baixa::gera_transacao_tipo_baixa_chq(double P_id_transacao_liquidacao) {
    db::TQuery& l = Linhas();
    const double tipo = l.FieldByName("CODIGO_TIPO_BAIXA").AsFloat();
    const double total = Num(Q_ChequesSelecionados->FieldByName("TOTAL_VALOR"));
    const double id = ProximoSequencial("korva_fin.sq_transacao_tipo_baixa_cheque");
    Executa("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.gera_transacao_tipo_baixa_chq(:id_transacao_tipo_baixa, "
            ":id_transacao_liquidacao, :codigo_tipo_baixa, :valor, :valor_troco_cheque); COMMIT; END;",
            [&](db::TQuery& q) {
                q.ParamByName("id_transacao_tipo_baixa").SetAsFloat(id);
                q.ParamByName("id_transacao_liquidacao").SetAsFloat(P_id_transacao_liquidacao);
                q.ParamByName("codigo_tipo_baixa").SetAsFloat(tipo);
                q.ParamByName("valor").SetAsFloat(total);
                // The change is passed as 0, which fits the check in ValidaChequesTerceiro that
                // cheques and titles add up to the same amount.
                q.ParamByName("valor_troco_cheque").SetAsFloat(0);
            });
}

// Last step: settles the cheques of the transaction. Only its number is passed; the caller has
// listed the cheques under key 2 and run the two steps above first.
void TF_Pagamento_Titulo_Novo_Baixa::liquidacao_Cheques(double P_id_transacao_liquidacao) {
    Executa("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.liquidacao_Cheques(:id_transacao_liquidacao); COMMIT; END;",
            [&](db::TQuery& q) { q.ParamByName("id_transacao_liquidacao").SetAsFloat(P_id_transacao_liquidacao); });
}

void TF_Pagamento_Titulo_Novo_Baixa::cancel_transacaoliquidacao_chq(double) {
    // the dialog's own transaction, whatever the caller passes
    Executa("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.cancel_transacaoliquidacao_chq(:id_transacao_liquidacao); "
            "COMMIT; END;",
            [&](db::TQuery& q) { q.ParamByName("id_transacao_liquidacao").SetAsFloat(v_id_transacao_liquidacao); });
    // Drops the list of cheques that LiquidaChequesTerceiro put there for the settlement.
    LimpaClausulaIn(2);
}

// Writes the payment lines first and the cheque settlement after them. Because each part commits
// on its own, an error cannot simply be rolled back: the handler at the end deletes what was
// already committed, finding it by the payment transaction's number.
void TF_Pagamento_Titulo_Novo_Baixa::LiquidaChequesTerceiro(ui::TObject* Sender) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& tr = Transacao();
    db::TQuery& l = Linhas();
    db::TQuery& f = *t.Q_Transacao;
    db::TDatabase& banco = *tr.Database();
    // Read once at the start, because the error handler needs the same number after the datasets
    // may have moved or been cancelled.
    const rtl::Variant id(tr.FieldByName("ID_TRANSACAO_PAGAMENTO").AsFloat());
    // Clears the number left by an earlier attempt. If a payment line fails before B.3, the cancel
    // call must not reach an older settlement.
    v_id_transacao_liquidacao = 0;
    try {
        // B.1 a final line and its payment per line, each committed
        for (l.First(); !l.Eof(); l.Next()) {
            if (!banco.InTransaction()) banco.StartTransaction();
            // Reopened for each line, so the append and the cached update concern this line alone.
            f.Close();
            f.Open();
            f.Append();
            // Copied by name from the dialog's line to the final one, so each column must exist in
            // both datasets. A new column that should be kept has to be added here, and in the
            // block below if the payment needs it too.
            for (const char* c : {"ID_TRANSACAO_TITULO_PAGAR", "ID_TRANSACAO_PAGAMENTO", "SEQUENCIAL_TITULO_PAGAR",
                                  "CONTA_ACRESCIMO1", "CODIGO_TIPO_BAIXA", "VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1",
                                  "ACRESCIMO2", "DESCONTO1", "DESCONTO2", "DATA", "CONTA_ACRESCIMO2", "CONTA_DESCONTO1",
                                  "CONTA_DESCONTO2", "MOEDA_PAGAMENTO", "VALOR_COTACAO", "VALOR_ABERTO", "VALOR_BRUTO2",
                                  "NUMERO_RECIBO", "OBSERVACAO"})
                f.FieldByName(c).SetValue(l.FieldByName(c).Value());
            f.Post();
            // The final line is sent to the database before the block runs, inside the transaction
            // started above. The COMMIT within the block therefore makes the line, its payment and
            // the link between them permanent together.
            f.ApplyUpdates();
            f.CommitUpdates();
            // Both inserts share one block because the payment's number is drawn inside it and the
            // second insert needs it. TRANSACAO_PAGAR_EFETUADA ties payment, title and final line
            // to the transaction, and the cleanup relies on that link to find the payment again.
            // The bank movement is NULL, as none is made here.
            Executa(
                "DECLARE v_pagamento NUMBER; v_efetuada NUMBER;\n"
                "BEGIN\n"
                "  KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.VERIFICA_PAGAMENTO_ELETRONICO(:titulo3);\n"
                "  SELECT KORVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL INTO v_pagamento FROM DUAL;\n"
                "  INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, CONTA_ACRESCIMO1,\n"
                "    CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2,\n"
                "    DATA_PAGAMENTO, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, NUMERO_RECIBO, OBSERVACAO, USUARIO,\n"
                "    DATA_CRIACAO)\n"
                "  VALUES (v_pagamento, :titulo, :ca1, :tipo, :bruto, :liquido, :a1, :a2, :d1, :d2, :data, :ca2, :cd1, :cd2,\n"
                "    :recibo, :obs, USER, SYSDATE);\n"
                "  SELECT KORVA_FIN.SQ_TRANSACAO_PAGAR_EFETUADA.NEXTVAL INTO v_efetuada FROM DUAL;\n"
                "  INSERT INTO KORVA_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_TRANSACAO_PAGAMENTO,\n"
                "    SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_TITULO_PAGAR, ID_PAGAMENTO_FATURA)\n"
                "  VALUES (v_efetuada, :transacao, NULL, :titulo2, :linha, v_pagamento);\n"
                "  COMMIT;\n"
                "END;",
                [&](db::TQuery& q) {
                    // Pairs each parameter of the block with the field that feeds it. The title's
                    // number goes to three parameters, one for each place where the block uses it.
                    const std::pair<const char*, const char*> campos[] = {
                        {"titulo", "SEQUENCIAL_TITULO_PAGAR"}, {"ca1", "CONTA_ACRESCIMO1"}, {"tipo", "CODIGO_TIPO_BAIXA"},
                        {"bruto", "VALOR_BRUTO"},       {"liquido", "VALOR_LIQUIDO"},    {"a1", "ACRESCIMO1"},
                        {"a2", "ACRESCIMO2"},          {"d1", "DESCONTO1"},             {"d2", "DESCONTO2"},
                        {"data", "DATA"},              {"ca2", "CONTA_ACRESCIMO2"},     {"cd1", "CONTA_DESCONTO1"},
                        {"cd2", "CONTA_DESCONTO2"},    {"recibo", "NUMERO_RECIBO"},     {"obs", "OBSERVACAO"},
                        {"titulo2", "SEQUENCIAL_TITULO_PAGAR"}, {"titulo3", "SEQUENCIAL_TITULO_PAGAR"},
                        {"linha", "ID_TRANSACAO_TITULO_PAGAR"}};
                    for (auto [p, c] : campos) q.ParamByName(p).SetValue(l.FieldByName(c).Value());
                    // Comes from the payment screen, not from the line. It must be the same
                    // transaction as id above, since the cleanup deletes by id.
                    q.ParamByName("transacao").SetAsFloat(t.seqTransacaoPag);
                });
            // The block has already committed in the database. This closes the transaction on the
            // side of the connection, so the next line can start a new one.
            if (banco.InTransaction()) banco.Commit();
        }
        // B.2
        LimpaClausulaIn(10);
        // The payment's number goes under key 10 and its cheques under key 2. Both keys are
        // emptied beforehand, so nothing from an earlier attempt is settled along with them.
        InsereClausulaIn(10, id);
        LimpaClausulaIn(2);
        db::TQuery& c = *Q_ChequesSelecionados;
        // Copies the rows of the open list, not key 9 itself, so what gets settled is what the
        // user saw and what the total was checked against.
        for (c.First(); !c.Eof(); c.Next())
            InsereClausulaIn(2, rtl::Variant(c.FieldByName("SEQUENCIAL_CHEQUE_PRE").AsFloat()));
        // B.3
        v_id_transacao_liquidacao = ProximoSequencial("korva_fin.sq_transacao_liquidacao_cheque");
        // The order matters: the transaction must exist before its settlement type is recorded,
        // and the cheques are settled last. The number is kept in the member so that the error
        // handler can cancel whichever step was reached.
        gera_transacao_liquidacao_chq(v_id_transacao_liquidacao);
        // The loop above ran to the end of the list. This puts it back on a row, because the next
        // call reads TOTAL_VALOR from the current one.
        c.First();
        gera_transacao_tipo_baixa_chq(v_id_transacao_liquidacao);
        liquidacao_Cheques(v_id_transacao_liquidacao);
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // B.4 nothing of the payment stays: its payments, its final lines
        // (committed line by line above) and the cheque settlement
        if (banco.InTransaction()) banco.Rollback();
        f.CancelUpdates();
        if (Q_ComprovanteRetencao->State() == db::dsEdit) Q_ComprovanteRetencao->Cancel();
        l.First();
        // The payments go first, because they are found through TRANSACAO_PAGAR_EFETUADA. If those
        // link rows were deleted before them, the subquery would return nothing and the payments
        // would remain.
        Executa("BEGIN\n"
                "  DELETE FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ID_PAGAMENTO_FATURA IN (SELECT E.ID_PAGAMENTO_FATURA FROM\n"
                "    KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E WHERE E.ID_TRANSACAO_PAGAMENTO = :id);\n"
                "  DELETE FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA WHERE ID_TRANSACAO_PAGAMENTO = :id;\n"
                "  DELETE FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :id;\n"
                "  COMMIT;\n"
                "END;",
                [&](db::TQuery& q) { q.ParamByName("id").SetValue(id); });
        cancel_transacaoliquidacao_chq(v_id_transacao_liquidacao);
        LimpaClausulaIn(2);
        LimpaClausulaIn(10);
        ui::MessageBox(e.what(), kAdvertencia, ui::MB_OK | ui::MB_ICONERROR);
        // Puts the payment back into editing, so the user can correct it and press OK again. Abort
        // then skips the closing steps below, and the dialog stays open.
        if (tr.State() != db::dsEdit) tr.Edit();
        rtl::Abort();
    }
    // closing steps: no payment receipt is offered after path B
    if (tr.State() == db::dsEdit) tr.Cancel();
    // Reached only when every step succeeded, since both handlers above leave by throwing.
    fechado_ = true;
    TFilter::B_OKClick(Sender);
    OfereceComprovanteRetencao();
}

// ------------------------------------------------------------ the reader

void TF_Pagamento_Titulo_Novo_Baixa::ConfiguraLeitor() {
    std::string erro;
    Leitor->OnErro = [&erro](const std::string& m) { erro = m; };
    const rtl::Variant empresa = EmpresaAtual();
    // A missing company is passed as 0. Unlike the search dialog, this one keeps the reader's own
    // error text and throws it as the message.
    Leitor->ConfiguraLeitor(empresa.IsNullOrEmpty() ? 0 : static_cast<int>(empresa.AsFloat()), NomeEstacao());
    Leitor->OnErro = nullptr;
    if (!erro.empty()) throw rtl::Exception(erro);
}

void TF_Pagamento_Titulo_Novo_Baixa::FechaLeitor() {
    try {
        // The reader exists only once CriaChequesTerceiro has run, so closing has to allow for
        // there being none.
        if (Leitor) Leitor->ComPort.Close();
    } catch (const std::exception&) {
        // a port that fails to close is of no further use here
    }
}

void TF_Pagamento_Titulo_Novo_Baixa::B_PortaClick() { Leitor->ConfiguraPorta(); }

void TF_Pagamento_Titulo_Novo_Baixa::b_CodBarManualClick() {
    const std::string texto = ui::InputBox("Código de Barras - Manual", "Código de Barras", "");
    // An empty answer, which is also what the default text gives, does nothing. Any other text
    // takes the same way as a packet from the reader, so a typed line must pass the check digits
    // too.
    if (rtl::Trim(texto).empty()) return;
    ComDataPacket1Packet(texto);
}

void TF_Pagamento_Titulo_Novo_Baixa::ComDataPacket1Packet(const std::string& Pacote) {
    // a read that arrives while another window is active is dropped
    if (ui::Screen().ActiveForm() != this) return;
    const auto erro = [] { ui::MessageDlg("Erro na leitura do cheque!", ui::TMsgDlgType::mtError, ui::mbOK); };
    // the line's check digits first: a damaged read fills nothing
    const auto linha = DivideCMC7(Pacote);
    if (!linha) {
        erro();
        return;
    }
    try {
        db::TQuery q("Q_ContaLeitor");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT C.NUMERO_CONTA FROM KORVA_FIN.CONTA_CORRENTE C\n"
                        "  JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
                        " WHERE A.CODIGO_BANCO = :CODIGO_BANCO AND A.CODIGO_AGENCIA = :CODIGO_AGENCIA");
        // The bank is compared as a number, so "001" from the line becomes 1, while the agency
        // stays text and keeps its leading zeros. Text that is not a number makes stoi throw, and
        // the handler below reports it as a read error.
        q.ParamByName("CODIGO_BANCO").SetAsInteger(std::stoi(linha->Banco));
        q.ParamByName("CODIGO_AGENCIA").SetAsString(linha->Agencia);
        q.Open();
        if (q.IsEmpty()) {
            ui::MessageBox("Conta Corrente não encontrada.", kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
            // Leaves the payment untouched: it is put into editing only after an account has been
            // found.
            return;
        }
        db::TQuery& tr = Transacao();
        // A field can be written only while its row is being edited or inserted; a payment already
        // in one of these states is left as it is.
        if (tr.State() != db::dsEdit && tr.State() != db::dsInsert) tr.Edit();
        tr.FieldByName("NUMERO_CONTA").SetValue(q.FieldByName("NUMERO_CONTA").Value());
        // Setting the field from code does not leave the control, so its exit handler is called by
        // hand to do what follows when an account is typed.
        dbNumeroContaExit(dbNumeroConta);
    } catch (const std::exception&) {
        erro();
    }
}
