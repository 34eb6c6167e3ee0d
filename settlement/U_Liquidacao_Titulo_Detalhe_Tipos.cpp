// The settlement editor's settlement-type lines: the list of types with the
// amount paid by each, posted through the transaction routine at once; the
// panel of the line under the cursor (bank receipt line, cheques, new
// titles, grain, retention voucher, payables to offset, cancellation note);
// the bank line's defaults, look-ups and checks; the receipt-currency change
// and the warehouse of a grain line. Amounts are compared in cents.
#include <cmath>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "settlement/Controles.h"
#include "settlement/U_Liquidacao_Titulo.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"
#include "settlement/U_AdicionarTituloPagar.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe_Adiantamento.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe_Cheque.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe_Conversao.h"

namespace {

using settlement::AbreFormatado;
using settlement::Consulta;
using settlement::Controle;
using settlement::Executa;
using settlement::Inteiro;
using settlement::Pesquisa;
using settlement::Query;
using rtl::Variant;

// The main settlement window is reached through a global pointer. When it is null this throws an
// exception carrying only the pointer's name, so callers can use the returned reference without
// testing it.
TF_Liquidacao_Titulo& Tela() {
    if (!F_Liquidacao_Titulo) throw rtl::Exception("F_Liquidacao_Titulo");
    return *F_Liquidacao_Titulo;
}

// Amounts are held as doubles in the fields, so equality, zero and sign tests go through whole
// cents: 10.10 is compared as 1010 and a fraction below a cent cannot make two equal amounts
// differ. A null amount counts as zero, which is what lets an untouched line and a line cleared to
// zero take the same path.
int64_t Centavos(const db::TField& f) { return f.IsNull() ? 0 : rtl::AmountToCents(f.AsFloat()); }
// A null key reads as 0, and throughout these methods 0 means that the line has no stored row yet.
double Chave(const db::TField& f) { return f.IsNull() ? 0 : f.AsFloat(); }
void Erro(const std::string& m) { ui::MessageDlg(m, ui::TMsgDlgType::mtError, ui::mbOK); }
// Error paths call this for controls that may sit on a hidden panel or be disabled at that moment.
// Testing CanFocus first keeps the focus request from failing in the middle of reporting another
// error.
void Foca(ui::TWinControl* c) {
    if (c && c->CanFocus()) c->SetFocus();
}
// An edit and its search button made writable and enabled, or read-only and greyed.
void Editavel(ui::TCustomEdit* e, ui::TSpeedButton* b, bool pode) {
    e->SetReadOnly(!pode);
    e->SetColor(pode ? ui::clWindow : ui::clBtnFace);
    // The document edit has no search button and passes null here.
    if (b) b->SetEnabled(pode);
}

// The account name, bank, agency, history description and account currency come from the joined
// tables and exist in the row for display. They may be set on the cached row, but the column list
// given to the update object leaves them out, so they are not written back. Left joins keep the
// line visible while its account or history is still empty.
const char* kRecebimentoBanco =
    "SELECT R.ID_TRANSACAO_RECEBIMENTO, R.ID_TRANSACAO_TIPO_BAIXA, R.SEQUENCIAL_CONTA_CORRENTE,\n"
    "       R.CODIGO_HISTORICO_BANCARIO, R.CODIGO_ESPECIE_MOVIMENTO, R.DOCUMENTO, R.SEQUENCIAL_MOVIMENTO_BANCARIO,\n"
    "       R.VALOR, R.VALOR_CREDITO_INDEFINIDO, C.NUMERO_CONTA, C.NOME NOME_CONTA, C.CODIGO_INDICE INDICE_CONTA,\n"
    "       C.AGENCIA || ' - ' || A.NOME AGENCIA, TO_CHAR(B.CODIGO_BANCO) || ' - ' || B.NOME BANCO,\n"
    "       H.DESCRICAO DESCRICAO_HISTORICO_BANCARIO\n"
    "  FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = C.CODIGO_BANCO AND A.CODIGO_AGENCIA = C.AGENCIA\n"
    "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.CODIGO_HISTORICO_BANCARIO = R.CODIGO_HISTORICO_BANCARIO\n"
    " WHERE R.ID_TRANSACAO_TIPO_BAIXA = :id_transacao_tipo_baixa";

// A cheque is one row of the same receipt table the bank line uses, read with other columns.
// CODIGO_ESPECIE belongs to the joined species table: the row works with that code, and the
// BeforePost handler turns it into the SEQUENCIAL_ESPECIE_TITULO that is stored.
const char* kCheques =
    "SELECT R.ID_TRANSACAO_RECEBIMENTO, R.ID_TRANSACAO_TIPO_BAIXA, R.CODIGO_BANCO, R.CODIGO_AGENCIA, R.NUMERO_CONTA,\n"
    "       R.CODIGO_HISTORICO_BANCARIO, R.VALOR, R.NUMERO_CHEQUE, R.DATA_VENCIMENTO_ORIGINAL, R.DATA_VENCIMENTO,\n"
    "       R.PORTADOR, R.SEQUENCIAL_ESPECIE_TITULO, R.CODIGO_BARRA, R.DATA_EMISSAO, R.SEQUENCIAL_AGENCIA,\n"
    "       R.CODIGO_CLIENTE_EMITENTE, R.CODIGO_OBJETO_CUSTO, B.NOME NOME_BANCO,\n"
    "       H.DESCRICAO DESCRICAO_HISTORICO_BANCARIO, E.CODIGO_ESPECIE, E.DESCRICAO DESCRICAO_ESPECIE,\n"
    "       CL.RAZAO_SOCIAL RAZAO_SOCIAL_EMITENTE, O.DESCRICAO DESCRICAO_OBJETO_CUSTO\n"
    "  FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = R.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.CODIGO_HISTORICO_BANCARIO = R.CODIGO_HISTORICO_BANCARIO\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = R.SEQUENCIAL_ESPECIE_TITULO\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = R.CODIGO_CLIENTE_EMITENTE\n"
    "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = R.CODIGO_OBJETO_CUSTO\n"
    " WHERE R.ID_TRANSACAO_TIPO_BAIXA = :id_transacao_tipo_baixa\n"
    " ORDER BY R.ID_TRANSACAO_RECEBIMENTO";

// New titles share the receipt table with cheques and bank lines as well. The TIPO of the
// settlement line decides which of the three queries is opened for its key, so a column added for
// one kind has to be added both to its query and to its update column list.
const char* kConversoes =
    "SELECT R.ID_TRANSACAO_RECEBIMENTO, R.ID_TRANSACAO_TIPO_BAIXA, R.SEQUENCIAL_TITULO_RECEBER,\n"
    "       R.SEQUENCIAL_ESPECIE_TITULO, R.CODIGO_EMPRESA, R.CODIGO_EMPRESA_LOCAL, R.CODIGO_EMPRESA_ORIGEM,\n"
    "       R.NUMERO_TITULO, R.CODIGO_REPRESENTANTE, R.CODIGO_EMPENHO, R.ID_ESPECIE_COBRANCA, R.CODIGO_BANCO,\n"
    "       R.DATA_EMISSAO, R.DATA_VENCIMENTO_ORIGINAL, R.DATA_VENCIMENTO, R.CODIGO_INDICE, R.VALOR, R.MULTA,\n"
    "       R.MORA_DIARIA, R.DESCONTO, R.DATA_DESCONTO, R.DESPESAS, R.OBSERVACAO, R.NUMERO_TITULO_BANCO, R.ORIGEM,\n"
    "       R.CODIGO_CLIENTE_EMITENTE, E.CODIGO_ESPECIE, E.DESCRICAO DESCRICAO_ESPECIE_TITULO,\n"
    "       EM.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EL.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_LOCAL,\n"
    "       RP.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE, EP.DESCRICAO DESCRICAO_EMPENHO,\n"
    "       EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA, B.NOME NOME_BANCO_PORTADOR, I.DESCRICAO DESCRICAO_INDICE,\n"
    "       CL.RAZAO_SOCIAL RAZAO_SOCIAL_EMITENTE\n"
    "  FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = R.SEQUENCIAL_ESPECIE_TITULO\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = R.CODIGO_EMPRESA_LOCAL\n"
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
    "  LEFT JOIN KORVA_GER.EMPENHO EP ON EP.CODIGO_EMPENHO = R.CODIGO_EMPENHO\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = R.ID_ESPECIE_COBRANCA\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = R.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = R.CODIGO_INDICE\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = R.CODIGO_CLIENTE_EMITENTE\n"
    " WHERE R.ID_TRANSACAO_TIPO_BAIXA = :id_transacao_tipo_baixa\n"
    " ORDER BY R.ID_TRANSACAO_RECEBIMENTO";

// The update statements of one shape of detail row: its columns in the insert's order.
void Atualizacao(db::TUpdateSQL& u, const std::vector<const char*>& colunas) {
    // The three lists are built in step so that names and parameters stay paired: for the columns
    // A and B they become "A, B", ":A, :B" and "A = :A, B = :B". The names are joined into the SQL
    // text, so they must be literal column names that also exist as fields of the dataset. The key
    // is in the SET list too, which is why the WHERE clause looks the row up by its old value.
    std::string nomes, valores, pares;
    for (const char* c : colunas) {
        if (!nomes.empty()) nomes += ", ", valores += ", ", pares += ", ";
        nomes += c;
        valores += std::string(":") + c;
        pares += std::string(c) + " = :" + c;
    }
    u.InsertSQL().SetText("INSERT INTO KORVA_FIN.TRANSACAO_RECEBIMENTO (" + nomes + ") VALUES (" + valores + ")");
    u.ModifySQL().SetText("UPDATE KORVA_FIN.TRANSACAO_RECEBIMENTO SET " + pares +
                          " WHERE ID_TRANSACAO_RECEBIMENTO = :OLD_ID_TRANSACAO_RECEBIMENTO");
    u.DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE ID_TRANSACAO_RECEBIMENTO = :OLD_ID_TRANSACAO_RECEBIMENTO");
}

// The local company and the companies of which it is a branch.
const char* kGrupoEmpresa =
    "(C.CODIGO_EMPRESA = :local OR C.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA_FIS.FILIAL WHERE "
    "CODIGO_EMPRESA_FILIAL = :local))";

// The dialog of one cheque or new-title command; the global names it meanwhile.
template <class Dialogo>
struct DialogoDoComando {
    // The editor owns the dialog as a component and is also the one asked to free it.
    TF_Liquidacao_Titulo_Detalhe& dono;
    Dialogo* dialogo;
    // A reference to the global pointer itself, not a copy of it, so that the constructor and
    // destructor can change what other code sees.
    Dialogo*& global;
    DialogoDoComando(TF_Liquidacao_Titulo_Detalhe& d, Dialogo*& g, const char* nome)
        : dono(d), dialogo(&ui::Create<Dialogo>(d, nome)), global(g) {
        global = dialogo;
    }
    ~DialogoDoComando() {
        // The global is cleared before the dialog is freed, so nothing can reach a destroyed
        // dialog through it. Since this is a destructor, it also runs when the command leaves by
        // an exception, such as the silent abort raised by a refused cheque.
        global = nullptr;
        dono.FreeComponent(*dialogo);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction

void TF_Liquidacao_Titulo_Detalhe::CriaPaineisTipos() {
    // The grids, the settlement-type query and its data source must exist before this runs,
    // because it attaches handlers and data-aware controls to them. For each kind of line the
    // order is query, update object, data source and then controls, as each one is bound to the
    // one before it.
    db::TQuery& tipos = *Q_Transacao_Tipo_Baixa;
    tipos.BeforePost = [this](db::TDataSet& d) { Q_Transacao_Tipo_BaixaBeforePost(d); };
    // The set of lines is given by the query, so rows are neither added nor removed by hand. A
    // type is used by giving its line an amount and dropped by setting the amount back to zero;
    // Abort refuses an insert or delete without showing a message.
    tipos.BeforeInsert = [](db::TDataSet&) { rtl::Abort(); };
    tipos.BeforeDelete = [](db::TDataSet&) { rtl::Abort(); };
    // The two scroll handlers work as a pair: the first saves a pending bank line while the cursor
    // is still on the line it belongs to, the second opens the panel of the line the cursor has
    // reached.
    tipos.BeforeScroll = [this](db::TDataSet& d) { Q_Transacao_Tipo_BaixaBeforeScroll(d); };
    tipos.AfterScroll = [this](db::TDataSet& d) { Q_Transacao_Tipo_BaixaAfterScroll(d); };
    tipos.AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_TROCO_CHEQUE"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat("##,###,##0.00");
    };
    DBGrid2->OnColExit = [this](ui::TObject*) { DBGrid2ColExit(); };
    // a key in the grid checks the amount the line holds, not the one being typed
    DBGrid2->OnKeyPress = [this](ui::TObject*, char32_t& k) {
        db::TQuery& t = *Q_Transacao_Tipo_Baixa;
        if (!t.Active() || t.IsEmpty()) return;
        const db::TField& valor = t.FieldByName("VALOR");
        // While the line is in edit the field already holds what is being typed, so the amount
        // from before the edit is read through OldValue. In any other state the current value is
        // the stored one.
        const Variant guardado = t.State() == db::dsEdit ? valor.OldValue() : valor.Value();
        // Setting the key to 0 swallows it. The check has by then shown its message and put the
        // amount back to zero.
        if (!MoedaTipoPermitida(t, guardado.IsNullOrEmpty() ? 0 : rtl::AmountToCents(guardado.AsFloat()))) k = 0;
    };
    DBGrid2->OnExit = [this](ui::TObject*) {
        // Leaving the grid posts a half-finished edit, because the amounts reach the database
        // through the BeforePost handler of this dataset. The currency controls are refreshed
        // after that, as the total may have moved to or away from zero.
        if (Q_Transacao_Tipo_Baixa->State() == db::dsEdit) Q_Transacao_Tipo_Baixa->Post();
        AtualizaMoedaHabilitada();
    };
    for (ui::TDBGrid* g : {DBGrid1, DBGrid2})
        g->OnTitleClick = [g](ui::TColumn& c) { AlternaOrdemGrid(*g, c); };

    // bank receipt line
    Q_Transacao_Recebimento_Titulo = Query("Q_Transacao_Recebimento_Titulo", kRecebimentoBanco);
    // Posting changes the cached row alone; ApplyUpdates then writes it through the update object.
    // This is needed because the query joins several tables while just the receipt table's own
    // columns are to be stored.
    Q_Transacao_Recebimento_Titulo->SetCachedUpdates(true);
    Upd_Recebimento_Titulo = std::make_unique<db::TUpdateSQL>("Upd_Recebimento_Titulo");
    Atualizacao(*Upd_Recebimento_Titulo,
                {"ID_TRANSACAO_RECEBIMENTO", "ID_TRANSACAO_TIPO_BAIXA", "SEQUENCIAL_CONTA_CORRENTE",
                 "CODIGO_HISTORICO_BANCARIO", "CODIGO_ESPECIE_MOVIMENTO", "DOCUMENTO", "SEQUENCIAL_MOVIMENTO_BANCARIO",
                 "VALOR", "VALOR_CREDITO_INDEFINIDO"});
    Q_Transacao_Recebimento_Titulo->SetUpdateObject(Upd_Recebimento_Titulo.get());
    Q_Transacao_Recebimento_Titulo->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_CREDITO_INDEFINIDO"}) d.FieldByName(c).SetDisplayFormat("##,###,##0.00");
    };
    // Each post of the bank line is sent to the database from here, so callers such as the
    // BeforeScroll handler need do no more than Post. The type of the current settlement line is
    // tested first, since the bank dataset can still be open from another line.
    Q_Transacao_Recebimento_Titulo->AfterPost = [this](db::TDataSet&) {
        if (Q_Transacao_Tipo_Baixa->FieldByName("TIPO").AsString() != "B") return;
        db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
        // inside a caller's transaction (the confirmation) the line is a part
        // of it: committed or rolled back with the rest, never on its own
        const bool propria = !banco.InTransaction();
        if (propria) banco.StartTransaction();
        try {
            Q_Transacao_Recebimento_Titulo->ApplyUpdates();
            if (propria) banco.Commit();
        } catch (...) {
            // On failure a transaction opened here is rolled back, but one belonging to the caller
            // is left for the caller to end. The cached change is dropped so it is not sent again
            // with the next post, and the exception is passed on so that the caller learns the
            // line was not saved.
            if (propria && banco.InTransaction()) banco.Rollback();
            Q_Transacao_Recebimento_Titulo->CancelUpdates();
            throw;
        }
        // The cache is marked as written only after the updates have succeeded; otherwise the same
        // change would still be pending at the next ApplyUpdates.
        Q_Transacao_Recebimento_Titulo->CommitUpdates();
    };
    DS_Transacao_Recebimento_Titulo = std::make_unique<db::TDataSource>(Q_Transacao_Recebimento_Titulo.get());

    Panel_Recebimento_Banco =
        &Controle<ui::TGroupBox>(*this, this, "Panel_Recebimento_Banco", " De&talhes Recebimento Banco ");
    // These controls edit the cached receipt row directly. The amount is a text and not an edit,
    // because it is copied from the settlement line and has to stay equal to it.
    ui::TGroupBox* pb = Panel_Recebimento_Banco;
    auto& rotuloConta = Controle<ui::TLabel>(*this, pb, "LabelContaBanco", "Conta");
    DBEdit2 = &Controle<ui::TDBEdit>(*this, pb, "DBEdit2");
    DBEdit2->SetDataField("NUMERO_CONTA");
    b_conta = &Controle<ui::TSpeedButton>(*this, pb, "b_conta");
    DBTextNomeContaBanco = &Controle<ui::TDBText>(*this, pb, "DBTextNomeContaBanco");
    DBTextNomeContaBanco->SetDataField("NOME_CONTA");
    DBTextBancoBanco = &Controle<ui::TDBText>(*this, pb, "DBTextBancoBanco");
    DBTextBancoBanco->SetDataField("BANCO");
    DBTextAgenciaBanco = &Controle<ui::TDBText>(*this, pb, "DBTextAgenciaBanco");
    DBTextAgenciaBanco->SetDataField("AGENCIA");
    auto& rotuloHistorico = Controle<ui::TLabel>(*this, pb, "LabelHistorico", "Histórico");
    DBEdit3 = &Controle<ui::TDBEdit>(*this, pb, "DBEdit3");
    DBEdit3->SetDataField("CODIGO_HISTORICO_BANCARIO");
    b_historico = &Controle<ui::TSpeedButton>(*this, pb, "b_historico");
    DBTextHistorico = &Controle<ui::TDBText>(*this, pb, "DBTextHistorico");
    DBTextHistorico->SetDataField("DESCRICAO_HISTORICO_BANCARIO");
    auto& rotuloEspecie = Controle<ui::TLabel>(*this, pb, "LabelEspecie", "Espécie");
    DBEdit4 = &Controle<ui::TDBEdit>(*this, pb, "DBEdit4");
    DBEdit4->SetDataField("CODIGO_ESPECIE_MOVIMENTO");
    b_especie = &Controle<ui::TSpeedButton>(*this, pb, "b_especie");
    auto& rotuloDocumento = Controle<ui::TLabel>(*this, pb, "LabelDocumento", "Documento");
    DBEdit5 = &Controle<ui::TDBEdit>(*this, pb, "DBEdit5");
    DBEdit5->SetDataField("DOCUMENTO");
    auto& rotuloValor = Controle<ui::TLabel>(*this, pb, "LabelValorBanco", "Valor");
    DBTextValorBanco = &Controle<ui::TDBText>(*this, pb, "DBTextValorBanco");
    DBTextValorBanco->SetDataField("VALOR");
    auto& rotuloCredito = Controle<ui::TLabel>(*this, pb, "LabelCreditoIndefinido", "Crédito Indefinido");
    DBEdit6 = &Controle<ui::TDBEdit>(*this, pb, "DBEdit6");
    DBEdit6->SetDataField("VALOR_CREDITO_INDEFINIDO");
    for (ui::TDBEdit* e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6}) {
        e->SetDataSource(DS_Transacao_Recebimento_Titulo.get());
        e->SetTabStop(true);
    }
    for (ui::TDBText* t : {DBTextNomeContaBanco, DBTextBancoBanco, DBTextAgenciaBanco, DBTextHistorico, DBTextValorBanco})
        t->SetDataSource(DS_Transacao_Recebimento_Titulo.get());
    ui::TFormLines banco(*this, *pb);
    banco.Line().Field(rotuloConta, *DBEdit2, {b_conta, DBTextNomeContaBanco});
    banco.Line().Caption("Banco", *DBTextBancoBanco).Caption("Agência", *DBTextAgenciaBanco);
    banco.Line().Field(rotuloHistorico, *DBEdit3, {b_historico, DBTextHistorico});
    banco.Line().Field(rotuloEspecie, *DBEdit4, {b_especie}).Field(rotuloDocumento, *DBEdit5);
    banco.Line().Put(rotuloValor, {DBTextValorBanco}).Field(rotuloCredito, *DBEdit6);
    DBEdit2->OnExit = [this](ui::TObject*) { DBEdit2Exit(); };
    DBEdit3->OnExit = [this](ui::TObject*) { DBEdit3Exit(); };
    DBEdit4->OnExit = [this](ui::TObject*) { ValidaEspecie(); };
    b_conta->OnClick = [this](ui::TObject*) { b_contaClick(); };
    b_historico->OnClick = [this](ui::TObject*) { b_historicoClick(); };
    b_especie->OnClick = [this](ui::TObject*) { b_especieClick(); };
    const std::pair<ui::TDBEdit*, ui::TSpeedButton*> buscas[] = {{DBEdit2, b_conta}, {DBEdit3, b_historico},
                                                                 {DBEdit4, b_especie}};
    // Key 114 is F3. The key works while the button is enabled, so an account, history or species
    // locked by the settings cannot be changed from the keyboard either. The button pointer is
    // captured by value because the handler outlives the loop variable.
    for (auto [e, b] : buscas)
        e->OnKeyDown = [b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == 114 && b->Enabled()) b->Click();
        };

    // cheques
    Q_Transacao_Recebimento_Cheque = Query("Q_Transacao_Recebimento_Cheque", kCheques);
    // No AfterPost handler is attached to the cheques, unlike the bank line, so posting a row does
    // not by itself send it to the database from here.
    Q_Transacao_Recebimento_Cheque->SetCachedUpdates(true);
    Upd_Transacao_Recebimento_Cheque = std::make_unique<db::TUpdateSQL>("Upd_Transacao_Recebimento_Cheque");
    Atualizacao(*Upd_Transacao_Recebimento_Cheque,
                {"ID_TRANSACAO_RECEBIMENTO", "ID_TRANSACAO_TIPO_BAIXA", "CODIGO_BANCO", "CODIGO_AGENCIA", "NUMERO_CONTA",
                 "CODIGO_HISTORICO_BANCARIO", "VALOR", "NUMERO_CHEQUE", "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO",
                 "PORTADOR", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_BARRA", "DATA_EMISSAO", "SEQUENCIAL_AGENCIA",
                 "CODIGO_CLIENTE_EMITENTE", "CODIGO_OBJETO_CUSTO"});
    Q_Transacao_Recebimento_Cheque->SetUpdateObject(Upd_Transacao_Recebimento_Cheque.get());
    // The query is reopened whenever the cursor reaches a cheque line, and the total shown below
    // the grid has to follow it to the new line.
    Q_Transacao_Recebimento_Cheque->AfterOpen = [this](db::TDataSet& d) {
        d.FieldByName("VALOR").SetDisplayFormat("##,###,##0.00");
        AtualizaTotalRecebimento();
    };
    Q_Transacao_Recebimento_Cheque->AfterInsert = [this](db::TDataSet& d) { Q_Transacao_Recebimento_ChequeAfterInsert(d); };
    Q_Transacao_Recebimento_Cheque->BeforePost = [this](db::TDataSet& d) { Q_Transacao_Recebimento_ChequeBeforePost(d); };
    DS_Transacao_Recebimento_Cheque = std::make_unique<db::TDataSource>(Q_Transacao_Recebimento_Cheque.get());

    // The total is read from the stored rows, not from the cached ones, and the change given back
    // is taken off: cheques of 60.00 and 50.00 with change of 10.00 make 100.00. NVL turns the
    // empty sum of a line without rows into 0, so the uncovered part can be computed before the
    // first cheque exists.
    Q_Total_Recebimento = Query("Q_Total_Recebimento",
                                "SELECT NVL(SUM(tr.valor), 0) - NVL(:valor_troco_cheque, 0) TOTAL\n"
                                "  FROM KORVA_FIN.TRANSACAO_RECEBIMENTO tr\n"
                                " WHERE tr.id_transacao_tipo_baixa = :id_transacao_tipo_baixa");
    Q_Total_Recebimento->AfterOpen = [](db::TDataSet& d) { d.FieldByName("TOTAL").SetDisplayFormat("##,###,##0.00"); };
    DS_Total_Recebimento = std::make_unique<db::TDataSource>(Q_Total_Recebimento.get());

    Panel_Recebimento_Cheque = &Controle<ui::TGroupBox>(*this, this, "Panel_Recebimento_Cheque", " C&heques ");
    ui::TGroupBox* pc = Panel_Recebimento_Cheque;
    DBGrid3 = &Controle<ui::TDBGrid>(*this, pc, "DBGrid3");
    // The grid only shows the rows; adding, changing and removing them goes through the cheque
    // dialog, where the insert defaults and the checks before posting apply.
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetDataSource(DS_Transacao_Recebimento_Cheque.get());
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_BANCO", "Banco"},
             {"CODIGO_AGENCIA", "Agência"},
             {"NUMERO_CONTA", "Conta"},
             {"NUMERO_CHEQUE", "Cheque"},
             {"VALOR", "Valor"}})
        DBGrid3->AddColumn(campo, titulo);
    b_novo_cheque = &Controle<ui::TSpeedButton>(*this, pc, "b_novo_cheque", "Adiciona");
    b_modifica_cheque = &Controle<ui::TSpeedButton>(*this, pc, "b_modifica_cheque", "Modifica");
    b_exclui_cheque = &Controle<ui::TSpeedButton>(*this, pc, "b_exclui_cheque", "Exclui");
    b_novo_cheque->OnClick = [this](ui::TObject*) { b_novo_chequeClick(); };
    b_modifica_cheque->OnClick = [this](ui::TObject*) { b_modifica_chequeClick(); };
    b_exclui_cheque->OnClick = [this](ui::TObject*) { b_exclui_chequeClick(); };
    DBGrid3->OnDblClick = [this](ui::TObject*) { b_modifica_chequeClick(); };
    // The menu items and the double click call the same handlers as the buttons. Those handlers
    // test whether the button is enabled, so locking the buttons closes these other ways in as
    // well.
    PopupCheques = &ui::Create<ui::TPopupMenu>(*this, "PopupCheques");
    PopupCheques->AddItem(*this, "Adiciona3", "Adiciona", ui::ShortCut(ui::VK_INSERT, 0)).OnClick =
        [this](ui::TObject*) { b_novo_chequeClick(); };
    PopupCheques->AddItem(*this, "Modifica3", "Modifica", ui::ShortCut(ui::VK_RETURN, 0)).OnClick =
        [this](ui::TObject*) { b_modifica_chequeClick(); };
    PopupCheques->AddItem(*this, "Exclui3", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl)).OnClick =
        [this](ui::TObject*) { b_exclui_chequeClick(); };
    DBGrid3->SetPopupMenu(PopupCheques);
    Controle<ui::TLabel>(*this, pc, "LabelTotalCheques", "Total");
    DBText9 = &Controle<ui::TDBText>(*this, pc, "DBText9");
    DBText9->SetDataField("TOTAL");
    DBText9->SetDataSource(DS_Total_Recebimento.get());
    Controle<ui::TLabel>(*this, pc, "LabelTroco", "Troco");
    DBEdit7 = &Controle<ui::TDBEdit>(*this, pc, "DBEdit7");
    DBEdit7->SetDataField("VALOR_TROCO_CHEQUE");
    // The change belongs to the settlement line and not to a cheque, which is why this edit is
    // bound to the type dataset although it sits on the cheque panel.
    DBEdit7->SetDataSource(DS_Transacao_Tipo_Baixa.get());
    DBEdit7->SetTabStop(true);
    DBEdit7->OnExit = [this](ui::TObject*) { DBEdit7Exit(); };

    // new titles of a conversion or promissory note
    Q_Transacao_Recebimento_Conversao = Query("Q_Transacao_Recebimento_Conversao", kConversoes);
    // The new titles follow the cheque pattern: cached rows, an update object for the receipt
    // table's own columns, defaults on insert and checks before posting.
    Q_Transacao_Recebimento_Conversao->SetCachedUpdates(true);
    Upd_Transacao_Recebimento_Conversao = std::make_unique<db::TUpdateSQL>("Upd_Transacao_Recebimento_Conversao");
    Atualizacao(*Upd_Transacao_Recebimento_Conversao,
                {"ID_TRANSACAO_RECEBIMENTO", "ID_TRANSACAO_TIPO_BAIXA", "SEQUENCIAL_TITULO_RECEBER",
                 "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "CODIGO_EMPRESA_ORIGEM",
                 "NUMERO_TITULO", "CODIGO_REPRESENTANTE", "CODIGO_EMPENHO", "ID_ESPECIE_COBRANCA", "CODIGO_BANCO",
                 "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO", "CODIGO_INDICE", "VALOR", "MULTA",
                 "MORA_DIARIA", "DESCONTO", "DATA_DESCONTO", "DESPESAS", "OBSERVACAO", "NUMERO_TITULO_BANCO", "ORIGEM",
                 "CODIGO_CLIENTE_EMITENTE"});
    Q_Transacao_Recebimento_Conversao->SetUpdateObject(Upd_Transacao_Recebimento_Conversao.get());
    // The daily interest is shown with four decimals, as an amount per day can be smaller than a
    // cent. The total is refreshed here for the same reason as with the cheques.
    Q_Transacao_Recebimento_Conversao->AfterOpen = [this](db::TDataSet& d) {
        for (const char* c : {"VALOR", "MULTA", "DESPESAS", "DESCONTO"}) d.FieldByName(c).SetDisplayFormat(",0.00");
        d.FieldByName("MORA_DIARIA").SetDisplayFormat(",0.0000");
        AtualizaTotalRecebimento();
    };
    Q_Transacao_Recebimento_Conversao->AfterInsert = [this](db::TDataSet& d) {
        Q_Transacao_Recebimento_ConversaoAfterInsert(d);
    };
    Q_Transacao_Recebimento_Conversao->BeforePost = [this](db::TDataSet& d) {
        Q_Transacao_Recebimento_ConversaoBeforePost(d);
    };
    DS_Transacao_Recebimento_Conversao = std::make_unique<db::TDataSource>(Q_Transacao_Recebimento_Conversao.get());

    Panel_Recebimento_Conversao = &Controle<ui::TGroupBox>(*this, this, "Panel_Recebimento_Conversao", " &Títulos ");
    ui::TGroupBox* pv = Panel_Recebimento_Conversao;
    DBGrid4 = &Controle<ui::TDBGrid>(*this, pv, "DBGrid4");
    DBGrid4->SetReadOnly(true);
    DBGrid4->SetDataSource(DS_Transacao_Recebimento_Conversao.get());
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_EMPRESA", "Emp."},
             {"NUMERO_TITULO", "Número Título"},
             {"CODIGO_ESPECIE", "Espécie"},
             {"DATA_VENCIMENTO", "Vencimento"},
             {"VALOR", "Valor"}})
        DBGrid4->AddColumn(campo, titulo);
    b_novo_conversao = &Controle<ui::TSpeedButton>(*this, pv, "b_novo_conversao", "&Adiciona");
    b_modifica_conversao = &Controle<ui::TSpeedButton>(*this, pv, "b_modifica_conversao", "&Modifica");
    b_exclui_conversao = &Controle<ui::TSpeedButton>(*this, pv, "b_exclui_conversao", "&Exclui");
    B_Imprime = &Controle<ui::TButton>(*this, pv, "B_Imprime", "Im&prime");
    B_Imprime->SetEnabled(false);
    b_novo_conversao->OnClick = [this](ui::TObject*) { b_novo_conversaoClick(); };
    b_modifica_conversao->OnClick = [this](ui::TObject*) { b_modifica_conversaoClick(); };
    b_exclui_conversao->OnClick = [this](ui::TObject*) { b_exclui_conversaoClick(); };
    DBGrid4->OnDblClick = [this](ui::TObject*) { b_modifica_conversaoClick(); };
    PopupConversao = &ui::Create<ui::TPopupMenu>(*this, "PopupConversao");
    PopupConversao->AddItem(*this, "Adiciona4", "Adiciona", ui::ShortCut(ui::VK_INSERT, 0)).OnClick =
        [this](ui::TObject*) { b_novo_conversaoClick(); };
    PopupConversao->AddItem(*this, "Modifica4", "Modifica", ui::ShortCut(ui::VK_RETURN, 0)).OnClick =
        [this](ui::TObject*) { b_modifica_conversaoClick(); };
    PopupConversao->AddItem(*this, "Exclui4", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl)).OnClick =
        [this](ui::TObject*) { b_exclui_conversaoClick(); };
    DBGrid4->SetPopupMenu(PopupConversao);
    Controle<ui::TLabel>(*this, pv, "LabelTotalConversao", "Total");
    DBText12 = &Controle<ui::TDBText>(*this, pv, "DBText12");
    DBText12->SetDataField("TOTAL");
    // Cheques and new titles share one total query. That works because at most one of the two
    // panels is visible at a time and the query is reopened for the line under the cursor.
    DBText12->SetDataSource(DS_Total_Recebimento.get());
    for (ui::TDBGrid* g : {DBGrid3, DBGrid4})
        g->OnTitleClick = [g](ui::TColumn& c) { AlternaOrdemGrid(*g, c); };

    // grain
    Q_Recebimento_Graos = Query("Q_Recebimento_Graos",
                                "SELECT L.ID_TRANSACAO_TIPO_BAIXA, L.ID_ARMAZEM, A.NOME, A.CIDADE, "
                                "A.CAPACIDADE_ARMAZENAMENTO, A.UNIDADE_MEDIDA,\n"
                                "       A.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL\n"
                                "  FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA L\n"
                                "  JOIN KORVA_MAT.ARMAZEM A ON A.ID_ARMAZEM = L.ID_ARMAZEM\n"
                                "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR\n"
                                " WHERE L.ID_TRANSACAO_TIPO_BAIXA = :ID_TRANSACAO_TIPO_BAIXA");
    // The warehouse table is joined with an inner join, so the query is empty until a warehouse
    // has been stored on the settlement line. The panel's display depends on this: an empty result
    // blanks its edits.
    Q_Recebimento_Graos->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName("CAPACIDADE_ARMAZENAMENTO").SetDisplayFormat("###,##0.000");
    };
    DS_Recebimento_Graos = std::make_unique<db::TDataSource>(Q_Recebimento_Graos.get());
    Panel_Recebimento_Graos =
        &Controle<ui::TGroupBox>(*this, this, "Panel_Recebimento_Graos", "Detalhes Recebimento de &Grãos");
    ui::TGroupBox* pg = Panel_Recebimento_Graos;
    Controle<ui::TLabel>(*this, pg, "LabelFornecedor", "Fornecedor");
    // The supplier edit is bound to no field. The supplier is not stored on the line; it narrows
    // the choice of warehouses and is read back from the stored warehouse's own row.
    e_Fornecedor = &Controle<ui::TEdit>(*this, pg, "e_Fornecedor");
    b_Fornecedor = &Controle<ui::TSpeedButton>(*this, pg, "b_Fornecedor");
    Label25 = &Controle<ui::TLabel>(*this, pg, "Label25");
    Controle<ui::TLabel>(*this, pg, "LabelArmazem", "Armazém");
    Edit1 = &Controle<ui::TEdit>(*this, pg, "Edit1");
    b_Armazem = &Controle<ui::TSpeedButton>(*this, pg, "b_Armazem");
    DBTextArmazem = &Controle<ui::TDBText>(*this, pg, "DBTextArmazem");
    DBTextArmazem->SetDataField("NOME");
    DBTextCidadeArmazem = &Controle<ui::TDBText>(*this, pg, "DBTextCidadeArmazem");
    DBTextCidadeArmazem->SetDataField("CIDADE");
    DBTextCapacidade = &Controle<ui::TDBText>(*this, pg, "DBTextCapacidade");
    DBTextCapacidade->SetDataField("CAPACIDADE_ARMAZENAMENTO");
    for (ui::TDBText* t : {DBTextArmazem, DBTextCidadeArmazem, DBTextCapacidade})
        t->SetDataSource(DS_Recebimento_Graos.get());
    for (ui::TEdit* e : {e_Fornecedor, Edit1}) e->SetTabStop(true);
    e_Fornecedor->OnExit = [this](ui::TObject*) { e_FornecedorExit(); };
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    b_Fornecedor->OnClick = [this](ui::TObject*) { b_FornecedorClick(); };
    b_Armazem->OnClick = [this](ui::TObject*) { b_ArmazemClick(); };
    // these two searches open on F3 whatever their buttons say
    e_Fornecedor->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_FornecedorClick();
    };
    Edit1->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_ArmazemClick();
    };

    // retention voucher
    Panel_Retencao = &Controle<ui::TGroupBox>(*this, this, "Panel_Retencao", "Compensação com Comprovante de Retenção");
    Controle<ui::TLabel>(*this, Panel_Retencao, "LabelComprovante", "Número Comprovante Retenção");
    // The voucher number, the invoice number and the payment date are fields of the settlement
    // line itself, so this panel needs no query of its own. The values travel to the transaction
    // routine when the line is posted.
    DBEdit10 = &Controle<ui::TDBEdit>(*this, Panel_Retencao, "DBEdit10");
    DBEdit10->SetDataField("NUMERO_COMPROVANTE_RETENCAO");
    Controle<ui::TLabel>(*this, Panel_Retencao, "LabelFatura", "Número da Fatura");
    DBEdit11 = &Controle<ui::TDBEdit>(*this, Panel_Retencao, "DBEdit11");
    DBEdit11->SetDataField("NUMERO_FATURA");
    Controle<ui::TLabel>(*this, Panel_Retencao, "LabelDataPagamento", "Data de Pagamento");
    DBDateEdit1 = &Controle<ui::TDBDateEdit>(*this, Panel_Retencao, "DBDateEdit1");
    DBDateEdit1->SetDataField("DATA_PAGAMENTO");
    for (ui::TDBEdit* e : {DBEdit10, DBEdit11}) {
        e->SetDataSource(DS_Transacao_Tipo_Baixa.get());
        e->SetTabStop(true);
    }
    DBDateEdit1->SetDataSource(DS_Transacao_Tipo_Baixa.get());
    DBDateEdit1->SetTabStop(true);

    // payables to offset
    Q_TitulosPagar_Selecionados = Query(
        "Q_TitulosPagar_Selecionados",
        "SELECT X.*, SUM(X.VALOR) OVER () TOTAL_TIT_PAGAR FROM (\n"
        "SELECT TP.SEQUENCIAL_ESPECIE_TITULO, TP.SEQUENCIAL_TITULO_PAGAR, TP.NUMERO_TITULO, TP.DATA_EMISSAO,\n"
        "       TP.DATA_VENCIMENTO, F.RAZAO_SOCIAL FAVORECIDO,\n"
        "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(TP.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE,\n"
        "           CASE WHEN K.MOEDA_ESTRANGEIRA1 IS NULL THEN 1 ELSE 0 END) VALOR,\n"
        "       (SELECT COUNT(*) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "         WHERE B.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA) NOTA_DEVOLUCAO\n"
        "  FROM KORVA_FIN.TITULO_PAGAR TP\n"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = TP.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1\n"
        " WHERE TP.SEQUENCIAL_TITULO_PAGAR IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 99)) X\n"
        " ORDER BY X.DATA_EMISSAO, X.SEQUENCIAL_TITULO_PAGAR");
    // The chosen payables are not rows of the settlement: they are the numbers listed under key 99
    // in CLAUSULA_IN, the same key the removal command deletes from. TOTAL_TIT_PAGAR is a window
    // sum repeated on every row, so the total can be read from whichever row is current.
    Q_TitulosPagar_Selecionados->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "TOTAL_TIT_PAGAR"}) d.FieldByName(c).SetDisplayFormat("#,0.00;-#,0.00");
    };
    DS_TitulosPagar_Selecionados = std::make_unique<db::TDataSource>(Q_TitulosPagar_Selecionados.get());
    Panel_TitulosPagar = &Controle<ui::TGroupBox>(*this, this, "Panel_TitulosPagar", "Títulos a Pagar selecionados");
    CXGRID_TituloPagar = &Controle<ui::TDBGrid>(*this, Panel_TitulosPagar, "CXGRID_TituloPagar");
    CXGRID_TituloPagar->SetReadOnly(true);
    CXGRID_TituloPagar->SetDataSource(DS_TitulosPagar_Selecionados.get());
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"SEQUENCIAL_ESPECIE_TITULO", "Espécie"},
             {"SEQUENCIAL_TITULO_PAGAR", "Chave"},
             {"NUMERO_TITULO", "Título"},
             {"FAVORECIDO", "Favorecido"},
             {"VALOR", "Valor Aberto"}})
        CXGRID_TituloPagar->AddColumn(campo, titulo);
    B_AdicionaTitulo = &Controle<ui::TButton>(*this, Panel_TitulosPagar, "B_AdicionaTitulo", "Adiciona");
    B_ExcluiTitulo = &Controle<ui::TButton>(*this, Panel_TitulosPagar, "B_ExcluiTitulo", "Exclui");
    B_AdicionaTitulo->OnClick = [this](ui::TObject*) { B_AdicionaTituloClick(); };
    B_ExcluiTitulo->OnClick = [this](ui::TObject*) {
        if (B_ExcluiTitulo->Enabled()) B_ExcluiTituloClick();
    };

    // cancellation note
    Panel_Cancelamento =
        &Controle<ui::TGroupBox>(*this, this, "Panel_Cancelamento", " Detalhes do Cancelamento - Observações");
    // The memo is not bound to the dataset. Its text is written by a separate update when the
    // focus leaves it, and the limit of 512 characters is enforced while typing.
    mmObservacao = &Controle<ui::TMemo>(*this, Panel_Cancelamento, "mmObservacao");
    mmObservacao->SetCharCase(ui::TEditCharCase::ecUpperCase);
    mmObservacao->SetMaxLength(512);
    mmObservacao->SetTabStop(true);
    mmObservacao->OnExit = [this](ui::TObject*) { mmObservacaoExit(); };

    // No panel is shown until the scroll handler has found the one that suits the current line.
    for (ui::TGroupBox* p : {Panel_Recebimento_Banco, Panel_Recebimento_Cheque, Panel_Recebimento_Conversao,
                             Panel_Recebimento_Graos, Panel_Retencao, Panel_TitulosPagar, Panel_Cancelamento})
        p->SetVisible(false);
}

// A setting that is missing or empty counts as off. The answer decides both the wording of the
// account check and whether the stricter chart-of-accounts test is applied to a new title.
bool TF_Liquidacao_Titulo_Detalhe::plano_contas_unificado() const {
    const Variant v = ValorConfiguracao("plano_contas_unificado");
    return !v.IsNullOrEmpty() && v.AsFloat() == 1;
}

// ---------------------------------------------------------------------------
// Posting a settlement-type line

bool TF_Liquidacao_Titulo_Detalhe::MoedaTipoPermitida(db::TDataSet& t, int64_t Valor) {
    // The rule covers lines of type N, V and P with a positive amount: the receipt currency must
    // be the currency of every title in the settlement. Other types, and amounts of zero or less,
    // pass before any query is run.
    const std::string tipo = rtl::Trim(t.FieldByName("TIPO").AsString());
    if ((tipo != "N" && tipo != "V" && tipo != "P") || Valor <= 0) return true;
    if (!Q_Moeda->Active()) Q_Moeda->Open();
    // Without a first foreign currency in the configuration there is nothing to compare, so the
    // title query is skipped.
    if (Inteiro(Q_Moeda->FieldByName("MOEDA_ESTRANGEIRA1").Value()) == 0) return true;
    const int nacional = Inteiro(Q_Moeda->FieldByName("MOEDA_NACIONAL").Value());
    // An empty currency stands for the national one on both sides. With national currency 1, a
    // title without a currency and a receipt in currency 1 therefore match, while a receipt in
    // currency 2 does not.
    auto moedaDe = [nacional](const Variant& v) { return v.IsNullOrEmpty() ? nacional : Inteiro(v); };
    const int recebimento = moedaDe(Q_Transacao_Liquidacao->FieldByName("CODIGO_INDICE").Value());
    auto q = Consulta(
        "SELECT T.CODIGO_INDICE FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER L JOIN KORVA_FIN.TITULO_RECEBER T ON "
        "T.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER WHERE L.ID_TRANSACAO_LIQUIDACAO = :id",
        {{"id", Variant(v_id_transacao_liquidacao)}});
    // One differing title is enough to refuse the line. A settlement without titles leaves the
    // flag true and passes.
    bool igual = true;
    for (; !q->Eof(); q->Next())
        if (moedaDe(q->Fields()[0].Value()) != recebimento) igual = false;
    if (igual) return true;
    Erro("Atenção! A moeda do cancelamento deve ser igual a moeda do(s) título(s) selecionado(s)!");
    // The amount is set back to zero as part of the refusal. The dataset has to be put in edit
    // first, because the key press handler can get here while the line is merely being browsed.
    // The focus then goes to the currency edit, if it can be used.
    forms::PoeEmEdicao(t);
    t.FieldByName("VALOR").SetAsFloat(0);
    if (DBEdit8->Enabled() && DBEdit8->Visible()) Foca(DBEdit8);
    return false;
}

// Posting a line is where the settlement is really written: the routine stores the line, and the
// dataset, totals and detail panel are then brought into step with it. A currency refusal aborts
// before a key is taken or anything is stored.
void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_Tipo_BaixaBeforePost(db::TDataSet& t) {
    if (!MoedaTipoPermitida(t, Centavos(t.FieldByName("VALOR")))) rtl::Abort();
    db::TField& chave = t.FieldByName("ID_TRANSACAO_TIPO_BAIXA");
    // Key and amount together tell what is happening. Typing 150.00 on an unused line gives no key
    // and an amount, so it is new; changing that to 200.00 gives both, so it is altered; setting
    // it to 0 gives a key without an amount, so it is cleared. With neither, none of the three
    // flags is set, yet the routine is still called with key 0.
    const bool temChave = Chave(chave) != 0;
    const bool temValor = Centavos(t.FieldByName("VALOR")) != 0;
    const bool novo = !temChave && temValor;
    const bool limpo = temChave && !temValor;
    const bool alterado = temChave && temValor;
    // The key is taken before the call because the routine receives it as a parameter, and because
    // the detail rows created further down refer to it.
    if (novo) chave.SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_TRANSACAO_TIPO_BAIXA"));
    const Variant data = t.FieldByName("DATA_PAGAMENTO").IsNull() ? Variant::Null()
                                                                  : t.FieldByName("DATA_PAGAMENTO").Value();
    // The block commits on its own, so the stored line lasts even if a later step of this handler
    // fails. The detail work below relies on this order, as its rows point at a settlement line
    // that must already exist.
    Executa(
        "BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.gera_transacao_tipo_baixa(:id_transacao_tipo_baixa, "
        ":id_transacao_liquidacao, :codigo_tipo_baixa, :valor, :valor_troco_cheque, :numero_comprovante_retencao, "
        ":data_pagamento, :numero_fatura); COMMIT; END;",
        {{"id_transacao_tipo_baixa", Variant(novo || temChave ? Chave(chave) : 0.0)},
         {"id_transacao_liquidacao", Variant(v_id_transacao_liquidacao)},
         {"codigo_tipo_baixa", t.FieldByName("CODIGO_TIPO_BAIXA").Value()},
         {"valor", Variant(t.FieldByName("VALOR").AsFloat())},
         {"valor_troco_cheque", Variant(t.FieldByName("VALOR_TROCO_CHEQUE").AsFloat())},
         {"numero_comprovante_retencao", t.FieldByName("NUMERO_COMPROVANTE_RETENCAO").Value()},
         {"data_pagamento", data},
         {"numero_fatura", t.FieldByName("NUMERO_FATURA").Value()}});
    AtualizaTotaisTipo();
    const std::string tipo = rtl::Trim(t.FieldByName("TIPO").AsString());
    if (novo || alterado) {
        if (tipo == "B") {
            if (novo) {
                NovaLinhaBanco();
            } else {
                // An altered line normally has its bank row and gets the new amount copied into
                // it. If the row is absent, a fresh one is made with the defaults instead of
                // leaving the amount without its bank details.
                if (!Q_Transacao_Recebimento_Titulo->Active() || Q_Transacao_Recebimento_Titulo->IsEmpty()) {
                    NovaLinhaBanco();
                } else {
                    forms::PoeEmEdicao(*Q_Transacao_Recebimento_Titulo);
                    Q_Transacao_Recebimento_Titulo->FieldByName("VALOR").SetAsFloat(t.FieldByName("VALOR").AsFloat());
                    AjustaEdicaoRecebimentoBanco();
                }
            }
        } else if (novo) {
            // A new line of another type has no detail rows yet, so its panel was locked; its
            // first amount opens the panel for input.
            if (ui::TGroupBox* p = PainelDoTipo(t)) LiberaControles(*p);
        }
        // The cursor has not moved, but both scroll handlers are run by hand to save and reload
        // the details. The order matters: the first posts a pending bank row, while the second
        // cancels whatever edit it finds before reopening the query, so swapping them would lose
        // the new row.
        Q_Transacao_Tipo_BaixaBeforeScroll(t);
        Q_Transacao_Tipo_BaixaAfterScroll(t);
    } else if (limpo) {
        // the routine took the line's cheques, titles or bank line with it
        chave.Clear();
        // With the key cleared the detail query is reopened for key 0 and the panel is shown
        // locked. An amount typed later counts as a new line and takes a new key.
        Q_Transacao_Tipo_BaixaAfterScroll(t);
    }
    VerificaAdiantamento();
}

// The bank row is created from the settlement line, whose key and amount must already be set. It
// leaves the row appended but not posted: the scroll handler posts it, and that post writes it to
// the database.
void TF_Liquidacao_Titulo_Detalhe::NovaLinhaBanco() {
    db::TDataSet& t = *Q_Transacao_Tipo_Baixa;
    db::TQuery& b = *Q_Transacao_Recebimento_Titulo;
    const double linha = Chave(t.FieldByName("ID_TRANSACAO_TIPO_BAIXA"));
    // A half-made bank row from before is dropped, so that closing the query cannot carry it
    // along.
    if (b.State() == db::dsInsert || b.State() == db::dsEdit) b.Cancel();
    b.Close();
    b.ParamByName("id_transacao_tipo_baixa").SetAsFloat(linha);
    AbreFormatado(b);
    b.Append();
    // The key is taken from the sequence right away, since the update statements use it to find
    // the row.
    b.FieldByName("ID_TRANSACAO_RECEBIMENTO").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_TRANSACAO_RECEBIMENTO"));
    b.FieldByName("ID_TRANSACAO_TIPO_BAIXA").SetAsFloat(linha);
    b.FieldByName("VALOR").SetAsFloat(t.FieldByName("VALOR").AsFloat());
    b.FieldByName("VALOR_CREDITO_INDEFINIDO").SetAsFloat(0);
    // With sequential bank documents switched on, one number serves as both document and bank
    // movement key, so the two can be matched later. Otherwise the document is the title's number
    // when the settlement holds exactly one title, and the fixed word when it holds none or
    // several.
    if (gera_doc_sequencial_bancario == 1) {
        const double movimento = ProximoSequencial("KORVA_FIN.SQ_MOVIMENTO_BANCARIO");
        b.FieldByName("DOCUMENTO").SetAsString(rtl::FormatFloat("0", movimento));
        b.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").SetAsFloat(movimento);
    } else if (Q_Transacao_Titulo_Receber->RecordCount() == 1) {
        Q_Transacao_Titulo_Receber->First();
        b.FieldByName("DOCUMENTO").SetAsString(Q_Transacao_Titulo_Receber->FieldByName("NUMERO_TITULO").AsString());
    } else {
        b.FieldByName("DOCUMENTO").SetAsString("DIVERSOS");
    }
    // The panel is freed before the defaults are looked up, because the two exit handlers called
    // below return at once when their search button is disabled.
    LiberaControles(*Panel_Recebimento_Banco);

    if (!Q_Moeda->Active()) Q_Moeda->Open();
    // An empty receipt currency means the national one, and accounts without a currency are
    // treated the same way in the query. Default accounts in any other currency are left out, as
    // the account check would refuse them.
    const Variant nacional = Q_Moeda->FieldByName("MOEDA_NACIONAL").Value();
    Variant indice = Q_Transacao_Liquidacao->FieldByName("CODIGO_INDICE").Value();
    if (indice.IsNullOrEmpty()) indice = nacional;
    auto padrao = Consulta(
        "SELECT C.NUMERO_CONTA, D.SEQUENCIAL_CONTA_CORRENTE, D.CODIGO_HISTORICO_BANCARIO\n"
        "  FROM KORVA_FIN.TIPO_BAIXA_CONTA_DEFAULT D\n"
        "  JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE\n"
        " WHERE D.CODIGO_TIPO_BAIXA = :tipo AND (D.CODIGO_EMPRESA = :local OR D.CODIGO_EMPRESA IS NULL)\n"
        "   AND C.ATIVA = 'S' AND NVL(C.CODIGO_INDICE, :nacional) = :indice\n"
        " ORDER BY CASE WHEN D.CODIGO_EMPRESA IS NULL THEN 1 ELSE 0 END",
        {{"tipo", t.FieldByName("CODIGO_TIPO_BAIXA").Value()},
         {"local", Variant(Local())},
         {"nacional", nacional},
         {"indice", indice}});
    // The rows are ordered with the local company's default ahead of the general one, which has no
    // company. Taking the first row therefore prefers the company's own setting and falls back to
    // the general one.
    if (!padrao->IsEmpty()) {
        b.FieldByName("NUMERO_CONTA").SetValue(padrao->Fields()[0].Value());
        b.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(padrao->Fields()[1].Value());
        b.FieldByName("CODIGO_HISTORICO_BANCARIO").SetValue(padrao->Fields()[2].Value());
    }
    // a refused default has been shown; the line waits for the user's account or history
    try {
        // Just the account number and keys are known from the default; this call checks the
        // account and fills in its name, bank and agency. Only the silent abort is swallowed, so a
        // database error still reaches the caller.
        DBEdit2Exit();
    } catch (const rtl::EAbort&) {
    }
    try {
        DBEdit3Exit();
    } catch (const rtl::EAbort&) {
    }
    // When no history came from the settlement type's default, the one configured for receipts of
    // the company is tried. A history that is already filled in is left alone.
    if (b.FieldByName("CODIGO_HISTORICO_BANCARIO").IsNull()) {
        const Variant h =
            BuscaValorCampo("KORVA_FIS.EMPRESA", "CODIGO_HISTORICO_RECEBIMENTO", "CODIGO_EMPRESA", "", Variant(Local()));
        if (!h.IsNullOrEmpty()) {
            b.FieldByName("CODIGO_HISTORICO_BANCARIO").SetValue(h);
            DBEdit3Exit();
        }
    }
    // The permissions are applied last: locking the account or history any earlier would make the
    // exit handlers above skip filling in the defaults.
    AjustaEdicaoRecebimentoBanco();
}

// A bank row being edited is posted before its settlement line is left, and its AfterPost handler
// writes it to the database. A line whose amount is zero is skipped, so a row is not stored for a
// line that is not in use.
void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_Tipo_BaixaBeforeScroll(db::TDataSet& t) {
    db::TQuery& b = *Q_Transacao_Recebimento_Titulo;
    if (!b.Active() || (b.State() != db::dsEdit && b.State() != db::dsInsert)) return;
    if (rtl::Trim(t.FieldByName("TIPO").AsString()) == "B" && Centavos(t.FieldByName("VALOR")) != 0) b.Post();
}

// Null means that the line has no details to show, either because there is no current line or
// because its type has no panel. Type D gets the grain panel solely when its grain flag is 1. The
// posting and scroll code both ask here, so a new type needs its panel added in one place for
// both.
ui::TGroupBox* TF_Liquidacao_Titulo_Detalhe::PainelDoTipo(db::TDataSet& t) const {
    if (!t.Active() || t.IsEmpty()) return nullptr;
    const std::string tipo = rtl::Trim(t.FieldByName("TIPO").AsString());
    if (tipo == "B") return Panel_Recebimento_Banco;
    if (tipo == "C") return Panel_Recebimento_Cheque;
    if (tipo == "N") return Panel_Cancelamento;
    if (tipo == "V" || tipo == "P") return Panel_Recebimento_Conversao;
    if (tipo == "D" && Inteiro(t.FieldByName("RECEBIMENTO_GRAOS").Value()) == 1) return Panel_Recebimento_Graos;
    if (tipo == "R") return Panel_Retencao;
    if (tipo == "CD") return Panel_TitulosPagar;
    return nullptr;
}

// The details on screen are rebuilt from the database for the line under the cursor. It is called
// after a real scroll and also by the posting code when the key of the same line has just changed,
// so it must not count on the cursor having moved.
void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_Tipo_BaixaAfterScroll(db::TDataSet& t) {
    ui::TGroupBox* painel = PainelDoTipo(t);
    // With a null panel the comparison fails for all seven, so every panel is hidden.
    for (ui::TGroupBox* p : {Panel_Recebimento_Banco, Panel_Recebimento_Cheque, Panel_Recebimento_Conversao,
                             Panel_Recebimento_Graos, Panel_Retencao, Panel_TitulosPagar, Panel_Cancelamento})
        p->SetVisible(p == painel);
    if (!painel) return;
    const double linha = Chave(t.FieldByName("ID_TRANSACAO_TIPO_BAIXA"));
    db::TQuery* q = nullptr;
    if (painel == Panel_Recebimento_Banco) q = Q_Transacao_Recebimento_Titulo.get();
    else if (painel == Panel_Recebimento_Cheque) q = Q_Transacao_Recebimento_Cheque.get();
    else if (painel == Panel_Recebimento_Conversao) q = Q_Transacao_Recebimento_Conversao.get();
    else if (painel == Panel_Recebimento_Graos) q = Q_Recebimento_Graos.get();
    if (q) {
        // An edit still open here is discarded, not saved. Whatever should be kept has to be
        // posted before this point, which is the work of the BeforeScroll handler.
        if (q->State() == db::dsEdit || q->State() == db::dsInsert) q->Cancel();
        q->Close();
        // A line without a stored row passes 0, which opens the query empty with its fields
        // available instead of leaving the previous line's rows on screen.
        q->ParamByName("id_transacao_tipo_baixa").SetAsFloat(linha);
        AbreFormatado(*q);
    }
    // The panel starts locked each time, because its controls keep the state left by the previous
    // line. It is unlocked further down if this line is in use.
    BloqueiaControles(*painel);
    if (painel == Panel_Recebimento_Graos) {
        // These edits are not bound to the query and would go on showing the previous line's
        // supplier and warehouse if they were not blanked when it is empty.
        e_Fornecedor->SetText(q->IsEmpty() ? "" : q->FieldByName("CODIGO_FORNECEDOR").AsString());
        Label25->SetCaption(q->IsEmpty() ? "" : q->FieldByName("RAZAO_SOCIAL").AsString());
        Edit1->SetText(q->IsEmpty() ? "" : q->FieldByName("ID_ARMAZEM").AsString());
    }
    if (painel == Panel_TitulosPagar) AbreTitulosPagar();
    // A line counts as in use when it has detail rows or an amount. On an unused line the details
    // stay locked until an amount has been posted.
    if ((q && !q->IsEmpty()) || Centavos(t.FieldByName("VALOR")) != 0) {
        LiberaControles(*painel);
        if (painel == Panel_Recebimento_Banco) {
            AjustaEdicaoRecebimentoBanco();
            // An existing bank row goes straight into edit, so that typing in the panel is picked
            // up and posted on the next scroll. A stored settlement line without its bank row gets
            // one; with key 0 nothing is created, since there is no line for the row to belong to.
            if (!q->IsEmpty()) q->Edit();
            else if (linha != 0) NovaLinhaBanco();
        }
    }
    B_Imprime->SetEnabled(false);
}

// ---------------------------------------------------------------------------
// The bank receipt line

void TF_Liquidacao_Titulo_Detalhe::AjustaEdicaoRecebimentoBanco() {
    // The settings of the settlement type decide whether account and history may be changed by the
    // user. As with the defaults, the local company's row is put ahead of the general one and the
    // first row is used; when there is no row the two edits keep their present state.
    auto q = Consulta(
        "SELECT permite_alterar_conta, permite_alterar_historico FROM KORVA_FIN.tipo_baixa_conta_default\n"
        " WHERE codigo_tipo_baixa = :tipo AND (codigo_empresa = :local OR codigo_empresa IS NULL)\n"
        " ORDER BY CASE WHEN codigo_empresa IS NULL THEN 1 ELSE 0 END",
        {{"tipo", Q_Transacao_Tipo_Baixa->FieldByName("CODIGO_TIPO_BAIXA").Value()}, {"local", Variant(Local())}});
    if (!q->IsEmpty()) {
        Editavel(DBEdit2, b_conta, Inteiro(q->Fields()[0].Value()) != 0);
        Editavel(DBEdit3, b_historico, Inteiro(q->Fields()[1].Value()) != 0);
    }
    // Whether the species may be changed is a setting of the history and not of the settlement
    // type, so it depends on the history now in the row. With the bank query closed a null history
    // is looked up.
    const Variant historico = Q_Transacao_Recebimento_Titulo->Active()
                                  ? Q_Transacao_Recebimento_Titulo->FieldByName("CODIGO_HISTORICO_BANCARIO").Value()
                                  : Variant::Null();
    const Variant especie = BuscaValorCampo("KORVA_FIN.historico_bancario", "permite_alterar_especie",
                                            "codigo_historico_bancario", "", historico);
    Editavel(DBEdit4, b_especie, Inteiro(especie) != 0);
    // The document can be typed whatever the settings of account, history and species.
    Editavel(DBEdit5, nullptr, true);
}

// A history is accepted when it exists, its species is of type C and it does not generate
// undefined credit. An empty code passes, so the user can leave the edit without filling it in.
bool TF_Liquidacao_Titulo_Detalhe::ValidaHistorico() {
    const std::string codigo = rtl::Trim(DBEdit3->Text());
    if (codigo.empty()) return true;
    auto q = Consulta(
        "SELECT H.GERA_CREDITO_INDEFINIDO, E.TIPO FROM KORVA_FIN.HISTORICO_BANCARIO H\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_MOVIMENTO E ON E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
        " WHERE H.CODIGO_HISTORICO_BANCARIO = :codigo",
        {{"codigo", Variant(codigo)}});
    const char* recusa = nullptr;
    // The species is joined with a left join, so a history without a species returns a row with an
    // empty type and is refused here in the same way as an unknown code.
    if (q->IsEmpty() || rtl::Trim(q->Fields()[1].AsString()) != "C")
        recusa = "ATENÇÃO: Apenas é permitido informar histórico bancário que possua espécie de tipo 'Crédito'. Por "
                 "favor verifique!";
    else if (Inteiro(q->Fields()[0].Value()) == 1)
        recusa = "ATENÇÃO: Não é permitido informar histórico bancário que gera crédito indefinido. Por favor "
                 "verifique!";
    if (!recusa) return true;
    Erro(recusa);
    Foca(DBEdit3);
    // Abort raises an exception, so a refusal leaves through it and also stops the caller; the
    // return after it serves the signature.
    rtl::Abort();
    return false;
}

// A typed species must exist and be of type C, the same condition the species search applies to
// its list. An empty code passes.
bool TF_Liquidacao_Titulo_Detalhe::ValidaEspecie() {
    const std::string codigo = rtl::Trim(DBEdit4->Text());
    if (codigo.empty()) return true;
    const Variant tipo = BuscaValorCampo("KORVA_FIN.ESPECIE_MOVIMENTO", "TIPO", "CODIGO_ESPECIE_MOVIMENTO", "",
                                         Variant(codigo));
    if (!tipo.IsNullOrEmpty() && rtl::Trim(tipo.AsString()) == "C") return true;
    Erro("ATENÇÃO: Apenas é permitido informar Espécie de tipo 'Crédito'. Por favor verifique!");
    Foca(DBEdit4);
    rtl::Abort();
    return false;
}

void TF_Liquidacao_Titulo_Detalhe::VerificaAdiantamento() {
    // read from the database: this runs while a type line is being posted
    auto q = Consulta(
        "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA L\n"
        "  JOIN KORVA_FIN.TIPO_BAIXA T ON T.CODIGO_TIPO_BAIXA = L.CODIGO_TIPO_BAIXA\n"
        " WHERE L.ID_TRANSACAO_LIQUIDACAO = :id AND T.EXIBIR_ALERTA_ADIANTAMENTO = 1",
        {{"id", Variant(v_id_transacao_liquidacao)}});
    // The advance panel needs three things at once: a stored line whose type asks for the alert,
    // the advance form, and that form reporting success when it loads this settlement. They are
    // tested in this order, so the form is not loaded when no line asks for it.
    const bool alerta = q->Fields()[0].AsInteger() > 0;
    GroupAdiantamento->SetVisible(alerta && F_Adiantamento && F_Adiantamento->Carrega(v_id_transacao_liquidacao));
}

// The note is written straight to the stored line, outside the dataset and its posting routine.
// Without a key there is no row to update, so the text is not saved until the line has been posted
// with an amount.
void TF_Liquidacao_Titulo_Detalhe::GravaObservacao() {
    const double linha = Chave(Q_Transacao_Tipo_Baixa->FieldByName("ID_TRANSACAO_TIPO_BAIXA"));
    if (linha == 0) return;
    Executa("UPDATE KORVA_FIN.TRANSACAO_TIPO_BAIXA SET OBSERVACAO = :observacao WHERE ID_TRANSACAO_TIPO_BAIXA = :id",
            {{"observacao", Variant(mmObservacao->Text())}, {"id", Variant(linha)}});
}

void TF_Liquidacao_Titulo_Detalhe::mmObservacaoExit() { GravaObservacao(); }

// ---------------------------------------------------------------------------
// Payables to offset

void TF_Liquidacao_Titulo_Detalhe::AbreTitulosPagar() {
    // The open value of a payable is worked out for a given day, and that day is the settlement
    // date. After a change of date the query must be reopened for the values to be right.
    db::TQuery& q = *Q_TitulosPagar_Selecionados;
    q.Close();
    q.ParamByName("DATA_BASE").SetValue(Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").Value());
    AbreFormatado(q);
    // The removal command reads the key of the current payable, so its button is enabled only
    // while the list has a row.
    B_ExcluiTitulo->SetEnabled(!q.IsEmpty());
}

void TF_Liquidacao_Titulo_Detalhe::B_AdicionaTituloClick() {
    // The picker is given one client, taken from the current title, so the settlement's titles
    // have to share a client before payables can be offset against them.
    if (!TitulosMesmoCliente()) {
        ui::MessageDlg("Não permitido os \"Títulos &Selecionados\" não são do mesmo Cliente",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    EscolheTitulosPagar();
}

// The picker starts from the current title's client, company and currency. Without titles those
// three are left as the picker set them itself, and just the date is passed.
void TF_Liquidacao_Titulo_Detalhe::EscolheTitulosPagar() {
    db::TQuery& l = *Q_Transacao_Titulo_Receber;
    auto picker = ui::MakeOwned<TF_AdicionarTituloPagar>("F_AdicionarTituloPagar");
    picker->SetCaption("Adicionar Títulos a Pagar");
    if (!l.IsEmpty()) {
        picker->CodigoCliente = l.FieldByName("CODIGO_CLIENTE").Value();
        picker->Empresa = Inteiro(l.FieldByName("CODIGO_EMPRESA").Value());
        picker->Moeda = Inteiro(l.FieldByName("CODIGO_INDICE").Value());
    }
    picker->dataBase = rtl::DateOf(Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").AsDateTime());
    picker->ShowModal();
    picker.reset();
    // The outcome of the dialog is not examined: the selection is read again from the database and
    // the offset amount recalculated in either case.
    AbreTitulosPagar();
    AtualizaCompensacao();
}

void TF_Liquidacao_Titulo_Detalhe::B_ExcluiTituloClick() {
    if (ui::MessageDlg("Confirmar Exclusão do Titulo Selecionado?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        rtl::Abort();
    // This takes the payable out of the selection list; the payable itself is not touched.
    Executa("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 99 AND NUMERO = :titulo",
            {{"titulo", Q_TitulosPagar_Selecionados->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value()}});
    AbreTitulosPagar();
    AtualizaCompensacao();
}

// The amount of the offset line is kept at what can really be offset, which is the smaller of the
// payables total and the titles total. It has to be called after each change to the selection.
void TF_Liquidacao_Titulo_Detalhe::AtualizaCompensacao() {
    db::TQuery& l = *Q_Transacao_Titulo_Receber;
    if (l.IsEmpty()) return;
    l.First();
    // The settlement type that receives the offset is read from the first title. With no titles,
    // no type configured, or no line of that type in the list, nothing is changed.
    const Variant tipo = l.FieldByName("TIPO_BAIXA_COMPEN_DEV_RECEBER").Value();
    if (tipo.IsNullOrEmpty()) return;
    db::TQuery& t = *Q_Transacao_Tipo_Baixa;
    // Locate moves the cursor to the offset line and leaves it there, so the user ends on that
    // line with its panel showing.
    if (!t.Locate("CODIGO_TIPO_BAIXA", tipo)) return;
    if (!Q_TitulosPagar_Selecionados->Active()) AbreTitulosPagar();
    const int64_t pagar = Q_TitulosPagar_Selecionados->IsEmpty()
                              ? 0
                              : Centavos(Q_TitulosPagar_Selecionados->FieldByName("TOTAL_TIT_PAGAR"));
    const int64_t titulos = Centavos(Q_Total_Transacao_Titulo_Receber->FieldByName("TOTAL"));
    t.Edit();
    // For titles of 500.00 and payables of 300.00 the line gets 300.00; with payables of 800.00 it
    // gets 500.00. The comparison is made in cents and converted back by dividing by 100.
    t.FieldByName("VALOR").SetAsFloat(static_cast<double>(titulos >= pagar ? pagar : titulos) / 100.0);
    // Posting runs the same BeforePost path as a typed amount, so the routine, totals and panel
    // follow. A selection that has become empty posts 0 and clears the line.
    t.Post();
}

// ---------------------------------------------------------------------------
// Look-ups of the bank line

void TF_Liquidacao_Titulo_Detalhe::DBEdit2Exit() {
    // A disabled search button means the account is locked for this settlement type, and then
    // leaving the edit must not look anything up.
    if (!b_conta->Enabled() || !Q_Transacao_Recebimento_Titulo->Active()) return;
    db::TDataSet& b = *Q_Transacao_Recebimento_Titulo;
    const std::string numero = rtl::Trim(b.FieldByName("NUMERO_CONTA").AsString());
    if (numero.empty()) return;
    std::string sql =
        "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NOME, TO_CHAR(B.CODIGO_BANCO) || ' - ' || B.NOME BANCO,\n"
        "       C.AGENCIA || ' - ' || A.NOME AGENCIA, C.CODIGO_INDICE\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = C.CODIGO_BANCO AND A.CODIGO_AGENCIA = C.AGENCIA\n"
        " WHERE C.NUMERO_CONTA = :numero AND C.ATIVA = 'S'\n"
        "   AND KORVA_FIN.PKG_TIPO_BAIXA.permissao_conta_corrente(:tipo, C.SEQUENCIAL_CONTA_CORRENTE) = 1";
    std::vector<std::pair<const char*, Variant>> binds{
        {"numero", Variant(numero)}, {"tipo", Q_Transacao_Tipo_Baixa->FieldByName("CODIGO_TIPO_BAIXA").Value()}};
    // With the local company setting on, the account must belong to the local company or to a
    // company of which it is a branch. The added condition refers to the account table as C and
    // needs its own bind, so the two are added together.
    if (utiliza_empresa_local == 1) {
        sql += std::string("\n   AND ") + kGrupoEmpresa;
        binds.emplace_back("local", Variant(Local()));
    }
    auto q = Consulta(sql, binds);
    // An empty result covers an unknown number, an inactive account, one not allowed for this
    // settlement type and one outside the company group; all of these get the same message.
    if (q->IsEmpty()) {
        Erro("A conta selecionada não está parametrizada para o Tipo de Baixa selecionado!");
        Foca(DBEdit2);
        rtl::Abort();
    }
    if (!Q_Moeda->Active()) Q_Moeda->Open();
    const int nacional = Inteiro(Q_Moeda->FieldByName("MOEDA_NACIONAL").Value());
    auto moedaDe = [nacional](const Variant& v) { return v.IsNullOrEmpty() ? nacional : Inteiro(v); };
    // Account and receipt are compared with an empty currency read as the national one on both
    // sides, so an account without a currency can take a receipt in national money.
    if (moedaDe(q->Fields()[4].Value()) != moedaDe(Q_Transacao_Liquidacao->FieldByName("CODIGO_INDICE").Value())) {
        Erro("A moeda do recebimento não pode ser diferente da moeda da conta selecionada!");
        Foca(DBEdit2);
        rtl::Abort();
    }
    forms::PoeEmEdicao(b);
    // This key is what ties the stored row to the account. The name, bank, agency and currency
    // below it are set on the cached row for display, since the joined columns are not read again
    // while the row is being edited.
    b.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q->Fields()[0].Value());
    b.FieldByName("NOME_CONTA").SetValue(q->Fields()[1].Value());
    b.FieldByName("BANCO").SetValue(q->Fields()[2].Value());
    b.FieldByName("AGENCIA").SetValue(q->Fields()[3].Value());
    b.FieldByName("INDICE_CONTA").SetValue(q->Fields()[4].Value());
}

void TF_Liquidacao_Titulo_Detalhe::DBEdit3Exit() {
    if (!b_historico->Enabled() || !Q_Transacao_Recebimento_Titulo->Active()) return;
    // A refused history aborts here, so the row keeps its former description and species.
    ValidaHistorico();
    db::TDataSet& b = *Q_Transacao_Recebimento_Titulo;
    if (b.FieldByName("CODIGO_HISTORICO_BANCARIO").IsNull()) return;
    auto q = Consulta(
        "SELECT DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, PERMITE_ALTERAR_ESPECIE FROM KORVA_FIN.HISTORICO_BANCARIO "
        "WHERE CODIGO_HISTORICO_BANCARIO = :codigo",
        {{"codigo", b.FieldByName("CODIGO_HISTORICO_BANCARIO").Value()}});
    if (q->IsEmpty()) return;
    forms::PoeEmEdicao(b);
    b.FieldByName("DESCRICAO_HISTORICO_BANCARIO").SetValue(q->Fields()[0].Value());
    // The history brings its own species, which replaces the one in the row each time this runs.
    // Whether the user may then choose another is taken from the same history in the next step.
    b.FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetValue(q->Fields()[1].Value());
    Editavel(DBEdit4, b_especie, Inteiro(q->Fields()[2].Value()) != 0);
}

void TF_Liquidacao_Titulo_Detalhe::b_contaClick() {
    if (!b_conta->Enabled()) return;
    std::string sql =
        "SELECT C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", C.CODIGO_EMPRESA \"Código da Empresa\", C.AGENCIA "
        "\"Agência\"\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C\n"
        " WHERE C.ATIVA = 'S' AND NVL(C.CODIGO_INDICE, :nacional) = :indice AND C.NOME LIKE :wordsearch\n"
        "   AND KORVA_FIN.PKG_TIPO_BAIXA.permissao_conta_corrente(:tipo, C.SEQUENCIAL_CONTA_CORRENTE) = 1";
    if (utiliza_empresa_local == 1) sql += std::string("\n   AND ") + kGrupoEmpresa;
    if (!Q_Moeda->Active()) Q_Moeda->Open();
    const Variant nacional = Q_Moeda->FieldByName("MOEDA_NACIONAL").Value();
    Variant indice = Q_Transacao_Liquidacao->FieldByName("CODIGO_INDICE").Value();
    if (indice.IsNullOrEmpty()) indice = nacional;
    // The search applies the same conditions as the check on leaving the edit: active account,
    // receipt currency, permission for the settlement type and, if switched on, the company group.
    // An account picked from the list should thus pass that check.
    const Variant v = Pesquisa(sql, 1, true,
                               {{"nacional", nacional},
                                {"indice", indice},
                                {"tipo", Q_Transacao_Tipo_Baixa->FieldByName("CODIGO_TIPO_BAIXA").Value()},
                                {"local", Variant(Local())}});
    if (v.IsNull()) return;
    forms::PoeEmEdicao(*Q_Transacao_Recebimento_Titulo);
    // The search returns just the number. The exit handler is then run as if it had been typed,
    // and it finds the account's key and fills the display fields.
    Q_Transacao_Recebimento_Titulo->FieldByName("NUMERO_CONTA").SetValue(v);
    DBEdit2Exit();
}

void TF_Liquidacao_Titulo_Detalhe::b_historicoClick() {
    if (!b_historico->Enabled()) return;
    // The conditions mirror the history check: a species of type C and no undefined credit, with
    // an empty flag counted as 0. They have to be changed together, or the list would offer codes
    // that are then refused.
    const Variant v = Pesquisa(
        "SELECT H.CODIGO_HISTORICO_BANCARIO \"Código\", H.DESCRICAO \"Descrição\" FROM KORVA_FIN.HISTORICO_BANCARIO H\n"
        "  JOIN KORVA_FIN.ESPECIE_MOVIMENTO E ON E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
        " WHERE E.TIPO = 'C' AND NVL(H.GERA_CREDITO_INDEFINIDO, 0) = 0 AND H.DESCRICAO LIKE :wordsearch",
        1, true);
    if (v.IsNull()) return;
    forms::PoeEmEdicao(*Q_Transacao_Recebimento_Titulo);
    Q_Transacao_Recebimento_Titulo->FieldByName("CODIGO_HISTORICO_BANCARIO").SetValue(v);
    DBEdit3Exit();
}

void TF_Liquidacao_Titulo_Detalhe::b_especieClick() {
    if (!b_especie->Enabled()) return;
    const Variant v = Pesquisa(
        "SELECT CODIGO_ESPECIE_MOVIMENTO \"Espécie\", TIPO \"Tipo\" FROM KORVA_FIN.ESPECIE_MOVIMENTO WHERE TIPO = 'C'",
        1, false);
    if (v.IsNull()) return;
    forms::PoeEmEdicao(*Q_Transacao_Recebimento_Titulo);
    // No check follows the choice, because the list already holds nothing but species of type C,
    // which is all the exit check asks for.
    Q_Transacao_Recebimento_Titulo->FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetValue(v);
}

// ---------------------------------------------------------------------------
// Receipt currency

void TF_Liquidacao_Titulo_Detalhe::AtualizaMoedaHabilitada() {
    if (!Q_Total_Transacao_Tipo_Baixa->Active()) return;
    // The receipt currency can be changed while nothing has been paid on the lines. Once the total
    // is above zero both the edit and its button are locked, and they are freed again when the
    // amounts go back to zero.
    const bool livre = Centavos(Q_Total_Transacao_Tipo_Baixa->FieldByName("TOTAL")) <= 0;
    DBEdit8->SetEnabled(livre);
    // an ESCO header stays locked whatever the amounts
    b_indice->SetEnabled(livre && v_ramo_atividade != "ESCO");
}

void TF_Liquidacao_Titulo_Detalhe::b_indiceClick() {
    if (!b_indice->Enabled()) return;
    std::string sql = "SELECT I.DESCRICAO \"Descricao\", I.CODIGO_INDICE \"Código\" FROM KORVA_FIN.INDICE I\n"
                      " WHERE I.DESCRICAO LIKE :wordsearch";
    // Without the international currency setting the list holds the national and the two foreign
    // currencies of the configuration, the same three that the check on leaving the edit accepts.
    if (v_conta_moeda_internacional != 1)
        sql += "\n   AND I.CODIGO_INDICE IN (SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA UNION SELECT "
               "MOEDA_ESTRANGEIRA1 FROM KORVA.CONFIG_KORVA UNION SELECT MOEDA_ESTRANGEIRA2 FROM KORVA.CONFIG_KORVA)";
    // The code is the second column of this search, unlike the other searches here, hence the 2.
    const Variant v = Pesquisa(sql, 2, true);
    if (v.IsNull()) return;
    forms::PoeEmEdicao(*Q_Transacao_Liquidacao);
    Q_Transacao_Liquidacao->FieldByName("CODIGO_INDICE").SetValue(v);
    DBEdit8Exit();
}

// A change of receipt currency is validated, given its exchange rate, stored and then applied to
// the whole settlement by the conversion routine. Nothing happens when the header is not being
// edited, so passing through the edit costs nothing.
void TF_Liquidacao_Titulo_Detalhe::DBEdit8Exit() {
    db::TQuery& h = *Q_Transacao_Liquidacao;
    if (h.State() != db::dsEdit && h.State() != db::dsInsert) return;
    // An empty currency gives a warning and a plain return, not an abort, so code that called this
    // method carries on.
    if (h.FieldByName("CODIGO_INDICE").IsNull() || rtl::Trim(h.FieldByName("CODIGO_INDICE").AsString()).empty()) {
        ui::MessageDlg("Moeda Inválida", ui::TMsgDlgType::mtWarning, ui::mbOK);
        Foca(DBEdit8);
        return;
    }
    db::TQuery& l = *Q_Transacao_Titulo_Receber;
    for (l.First(); !l.Eof(); l.Next())
        Tela().AtualizaMoeda(l.FieldByName("CODIGO_INDICE").Value(), l.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    forms::PoeEmEdicao(h);
    // One row brings together the chosen currency, the configured ones and the rate on the
    // settlement date. A foreign currency that is not configured comes back as 0, and no row at
    // all means that the chosen currency does not exist.
    auto q = Consulta(
        "SELECT I.CODIGO_INDICE, K.MOEDA_NACIONAL, NVL(K.MOEDA_ESTRANGEIRA1, 0), NVL(K.MOEDA_ESTRANGEIRA2, 0),\n"
        "       korva_fin.valor_indice(I.codigo_indice, :data) TAXA\n"
        "  FROM KORVA_FIN.INDICE I LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1\n"
        " WHERE I.CODIGO_INDICE = :indice",
        {{"data", h.FieldByName("DATA_BAIXA").Value()}, {"indice", h.FieldByName("CODIGO_INDICE").Value()}});
    if (q->IsEmpty()) {
        Erro("A moeda selecionada não existe !");
        Foca(DBEdit8);
        rtl::Abort();
    }
    const int moeda = Inteiro(q->Fields()[0].Value());
    const int N = Inteiro(q->Fields()[1].Value()), E1 = Inteiro(q->Fields()[2].Value()),
              E2 = Inteiro(q->Fields()[3].Value());
    // The tests against 0 keep an unconfigured foreign currency out of the comparison. With
    // national 1, first foreign 2 and second foreign 0, currencies 1 and 2 are accepted and 3 is
    // refused, unless the international setting allows every currency.
    if (moeda != N && (E1 == 0 || moeda != E1) && (E2 == 0 || moeda != E2) && v_conta_moeda_internacional != 1) {
        Erro("A moeda selecionada não pode ser utilizada para recebimento !");
        Foca(DBEdit8);
        rtl::Abort();
    }
    // The amounts already stand in this currency, so the conversion is not run a second time.
    if (moeda == MoedaRecebimentoAplicada) return;
    bool mostraTaxa = false;
    if (v_conta_moeda_internacional == 1) {
        // The currency of the title decides the rate below; without a title, or with an empty
        // currency, it counts as national.
        const int I = l.IsEmpty() ? N : (l.FieldByName("CODIGO_INDICE").IsNull() ? N : Inteiro(l.FieldByName("CODIGO_INDICE").Value()));
        const bool foraDasConfiguradas = I != N && (E1 == 0 || I != E1) && (E2 == 0 || I != E2);
        // The rate is taken from the list of open titles when the receipt is national and the
        // title's currency is outside the configured ones. With national 1, foreign 2 and 0, a
        // title in currency 5 qualifies and one in currency 2 does not. With no foreign currency
        // configured, a title in any currency other than 1 qualifies.
        const bool daLista = moeda == N && ((E1 == 0 && E2 == 0 && moeda != I) || ((E1 != 0 || E2 != 0) && foraDasConfiguradas));
        if (daLista) {
            // The rate comes from the main window's list of open titles; with that list closed the
            // rate is left null and the user sees an empty edit.
            h.FieldByName("TC_VALOR").SetValue(Tela().Q_Titulo_Aberto->Active()
                                                   ? Tela().Q_Titulo_Aberto->FieldByName("TC_VALOR").Value()
                                                   : Variant::Null());
            mostraTaxa = true;
        } else {
            h.FieldByName("TC_VALOR").SetAsFloat(1);
        }
    } else if (moeda == N) {
        // National money is proposed at a rate of 1 and the rate edit is hidden, as there is
        // nothing to convert.
        h.FieldByName("TC_VALOR").SetAsFloat(1);
    } else {
        h.FieldByName("TC_VALOR").SetValue(q->Fields()[4].Value());
        mostraTaxa = true;
    }
    LabelCambio->SetVisible(mostraTaxa);
    DBEdit9->SetVisible(mostraTaxa);
    const Variant data = h.FieldByName("DATA_BAIXA").Value();
    AplicaCabecalho();
    // The conversion changes the stored amounts in the database and commits them, so the datasets
    // on screen are out of date until they are read again below.
    Executa(
        "Begin   Korva_Fin.Pkg_Transacao_Liquidacao.Atualiza_Conversao_Valores(:Id_Transacao_Liquidacao,             "
        ":Indice_Conta, :Data_Base, :Empresa_Local);   Commit; End; ",
        {{"Id_Transacao_Liquidacao", Variant(v_id_transacao_liquidacao)},
         {"Indice_Conta", Variant(moeda)},
         {"Data_Base", data},
         {"Empresa_Local", Variant(Local())}});
    // Received in the national currency, the lines of a title in another one
    // stand at that currency's rate of the day, which the conversion stored:
    // the header takes it, or the confirmation would write the proposal (1)
    // back and the lines would no longer match their titles.
    if (moeda == N) {
        forms::PoeEmEdicao(h);
        h.FieldByName("TC_VALOR").SetValue(BuscaValorCampo("KORVA_FIN.TRANSACAO_LIQUIDACAO", "TC_VALOR",
                                                           "ID_TRANSACAO_LIQUIDACAO", "",
                                                           Variant(v_id_transacao_liquidacao)));
    }
    // The title lines still hold the amounts from before the conversion; reopening fetches the
    // converted ones before the totals are refreshed.
    l.Close();
    l.Open();
    // The currency is recorded as applied only at this point. If a check aborts or the routine
    // fails earlier, the old value remains and leaving the edit again repeats the conversion.
    MoedaRecebimentoAplicada = moeda;
    AtualizaTotais();
}

// ---------------------------------------------------------------------------
// Grain

void TF_Liquidacao_Titulo_Detalhe::e_FornecedorExit() {
    const std::string codigo = rtl::Trim(e_Fornecedor->Text());
    // Text that is not a number is turned into 0 by the default, so it is refused in the same way
    // as an empty code or a typed 0.
    if (codigo.empty() || rtl::StrToFloatDef(codigo, 0) == 0) {
        Erro("É Necessário Informar um Fornecedor !");
        Label25->SetCaption("");
        Foca(e_Fornecedor);
        rtl::Abort();
    }
    auto q = Consulta(
        "SELECT F.RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :codigo AND EXISTS (SELECT 1 "
        "FROM KORVA_MAT.ARMAZEM A WHERE A.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR)",
        {{"codigo", Variant(rtl::StrToFloatDef(codigo, 0))}});
    // The query asks for a supplier with at least one warehouse, because one without any could not
    // lead to a valid choice in the next edit.
    if (q->IsEmpty()) {
        Erro("Fornecedor Inexistente ou Fornecedor sem Armazém Cadastrado !");
        Label25->SetCaption("");
        Foca(e_Fornecedor);
        rtl::Abort();
    }
    Label25->SetCaption(q->Fields()[0].AsString());
}

void TF_Liquidacao_Titulo_Detalhe::Edit1Exit() {
    // A read-only edit means the panel is locked because the line is not in use, and then there is
    // no line on which to store a warehouse.
    if (Edit1->ReadOnly()) return;
    const std::string codigo = rtl::Trim(Edit1->Text());
    if (codigo.empty()) return;
    // Reopening the query for the current line brings the display back in step with the database,
    // both after a refusal and after a new warehouse has been stored.
    auto reabre = [this] {
        Q_Recebimento_Graos->Close();
        Q_Recebimento_Graos->ParamByName("ID_TRANSACAO_TIPO_BAIXA")
            .SetAsFloat(Chave(Q_Transacao_Tipo_Baixa->FieldByName("ID_TRANSACAO_TIPO_BAIXA")));
        AbreFormatado(*Q_Recebimento_Graos);
    };
    // The warehouse must belong to the supplier now in the other edit, so the same code can be
    // right for one supplier and refused for another.
    auto q = Consulta("SELECT 1 FROM KORVA_MAT.ARMAZEM WHERE ID_ARMAZEM = :ID_ARMAZEM AND CODIGO_FORNECEDOR = :fornecedor",
                      {{"ID_ARMAZEM", Variant(rtl::StrToFloatDef(codigo, 0))},
                       {"fornecedor", Variant(rtl::StrToFloatDef(rtl::Trim(e_Fornecedor->Text()), 0))}});
    if (q->IsEmpty()) {
        Erro("Armazem Inválido ou Não Cadastrado para o Fornecedor Selecionado !");
        // The typed code is removed, but the warehouse already stored on the line stays; reopening
        // the query shows its name, city and capacity again.
        Edit1->SetText("");
        Foca(Edit1);
        reabre();
        rtl::Abort();
    }
    // The choice is stored at once and directly on the line, without going through the posting
    // routine, whose parameters do not include the warehouse.
    Executa("UPDATE /*PRG #6025*/ KORVA_FIN.TRANSACAO_TIPO_BAIXA SET ID_ARMAZEM = :ID_ARMAZEM "
            "WHERE ID_TRANSACAO_TIPO_BAIXA = :ID_TRANSACAO_TIPO_BAIXA",
            {{"ID_ARMAZEM", Variant(rtl::StrToFloatDef(codigo, 0))},
             {"ID_TRANSACAO_TIPO_BAIXA", Variant(Chave(Q_Transacao_Tipo_Baixa->FieldByName("ID_TRANSACAO_TIPO_BAIXA")))}});
    reabre();
}

void TF_Liquidacao_Titulo_Detalhe::b_FornecedorClick() {
    // The join returns a supplier once for each of its warehouses, so DISTINCT is needed to list
    // it once. Suppliers without a warehouse do not appear, in keeping with the check made
    // afterwards.
    const Variant v = Pesquisa(
        "SELECT DISTINCT F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Nome\" FROM KORVA_MAT.FORNECEDOR F\n"
        "  JOIN KORVA_MAT.ARMAZEM A ON A.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
        " WHERE F.RAZAO_SOCIAL LIKE :wordsearch",
        1, true);
    if (v.IsNull()) return;
    // The "0" format writes the key as a whole number, without decimals, before it is checked like
    // a typed code.
    e_Fornecedor->SetText(rtl::FormatFloat("0", v.AsFloat()));
    e_FornecedorExit();
}

void TF_Liquidacao_Titulo_Detalhe::b_ArmazemClick() {
    // The list is narrowed to the supplier in the edit beside it. With no supplier entered the
    // filter becomes 0, so a supplier has to be chosen first for its warehouses to be listed.
    const Variant v = Pesquisa(
        "SELECT A.ID_ARMAZEM \"Código\", A.NOME \"Nome\" FROM KORVA_MAT.ARMAZEM A\n"
        " WHERE A.CODIGO_FORNECEDOR = :fornecedor AND A.NOME LIKE :wordsearch",
        1, true, {{"fornecedor", Variant(rtl::StrToFloatDef(rtl::Trim(e_Fornecedor->Text()), 0))}});
    if (v.IsNull()) return;
    Edit1->SetText(rtl::FormatFloat("0", v.AsFloat()));
    Edit1Exit();
}

// ---------------------------------------------------------------------------
// Cheques and new titles: the panel's commands and the total

void TF_Liquidacao_Titulo_Detalhe::AtualizaTotalRecebimento() {
    // The total has to be refreshed whenever the rows, the change or the current line changes,
    // because the amount proposed for the next cheque or title is calculated from it.
    db::TQuery& q = *Q_Total_Recebimento;
    q.Close();
    db::TDataSet& t = *Q_Transacao_Tipo_Baixa;
    // The detail queries can be opened when there is no settlement line to read, and then key 0
    // and change 0 give a total of zero.
    const bool linha = t.Active() && !t.IsEmpty();
    q.ParamByName("id_transacao_tipo_baixa").SetAsFloat(linha ? Chave(t.FieldByName("ID_TRANSACAO_TIPO_BAIXA")) : 0);
    q.ParamByName("valor_troco_cheque").SetAsFloat(linha ? t.FieldByName("VALOR_TROCO_CHEQUE").AsFloat() : 0);
    AbreFormatado(q);
    AtualizaMoedaHabilitada();
}

namespace {

enum class TComando { Novo, Altera, Exclui };

// One command of a panel over its rows, in the dialog created for it.
template <class Dialogo>
void ExecutaComando(TF_Liquidacao_Titulo_Detalhe& editor, Dialogo*& global, const char* nome, db::TQuery& linhas,
                    TComando comando) {
    // The dialog exists for the length of this one command: the local object frees it and clears
    // the global on return, and also when the command ends in an exception.
    DialogoDoComando<Dialogo> c(editor, global, nome);
    if (comando == TComando::Novo) c.dialogo->NovoRegistro(linhas);
    else if (comando == TComando::Altera) c.dialogo->AlteraRegistro(linhas);
    else c.dialogo->ExcluiRegistro(linhas);
}

}  // namespace

void TF_Liquidacao_Titulo_Detalhe::b_novo_chequeClick() {
    // The menu and the grid can also start this command, so the button's state is tested here and
    // serves as the lock for all of them.
    if (!b_novo_cheque->Enabled()) return;
    ExecutaComando(*this, F_Liquidacao_Titulo_Detalhe_Cheque, "F_Liquidacao_Titulo_Detalhe_Cheque",
                   *Q_Transacao_Recebimento_Cheque, TComando::Novo);
    // The command may have stored a row, and the total is read from the database, so it has to be
    // queried again.
    AtualizaTotalRecebimento();
}

void TF_Liquidacao_Titulo_Detalhe::b_modifica_chequeClick() {
    // Changing needs a current row as well as an enabled button. A double click on an empty grid
    // ends here.
    if (!b_modifica_cheque->Enabled() || Q_Transacao_Recebimento_Cheque->IsEmpty()) return;
    ExecutaComando(*this, F_Liquidacao_Titulo_Detalhe_Cheque, "F_Liquidacao_Titulo_Detalhe_Cheque",
                   *Q_Transacao_Recebimento_Cheque, TComando::Altera);
    AtualizaTotalRecebimento();
}

void TF_Liquidacao_Titulo_Detalhe::b_exclui_chequeClick() {
    if (!b_exclui_cheque->Enabled() || Q_Transacao_Recebimento_Cheque->IsEmpty()) return;
    ExecutaComando(*this, F_Liquidacao_Titulo_Detalhe_Cheque, "F_Liquidacao_Titulo_Detalhe_Cheque",
                   *Q_Transacao_Recebimento_Cheque, TComando::Exclui);
    AtualizaTotalRecebimento();
}

void TF_Liquidacao_Titulo_Detalhe::b_novo_conversaoClick() {
    // The title commands follow the cheque commands step by step, with their own dialog, rows and
    // buttons but the same shared total.
    if (!b_novo_conversao->Enabled()) return;
    ExecutaComando(*this, F_Liquidacao_Titulo_Detalhe_Conversao, "F_Liquidacao_Titulo_Detalhe_Conversao",
                   *Q_Transacao_Recebimento_Conversao, TComando::Novo);
    AtualizaTotalRecebimento();
}

void TF_Liquidacao_Titulo_Detalhe::b_modifica_conversaoClick() {
    if (!b_modifica_conversao->Enabled() || Q_Transacao_Recebimento_Conversao->IsEmpty()) return;
    ExecutaComando(*this, F_Liquidacao_Titulo_Detalhe_Conversao, "F_Liquidacao_Titulo_Detalhe_Conversao",
                   *Q_Transacao_Recebimento_Conversao, TComando::Altera);
    AtualizaTotalRecebimento();
}

void TF_Liquidacao_Titulo_Detalhe::b_exclui_conversaoClick() {
    if (!b_exclui_conversao->Enabled() || Q_Transacao_Recebimento_Conversao->IsEmpty()) return;
    ExecutaComando(*this, F_Liquidacao_Titulo_Detalhe_Conversao, "F_Liquidacao_Titulo_Detalhe_Conversao",
                   *Q_Transacao_Recebimento_Conversao, TComando::Exclui);
    AtualizaTotalRecebimento();
}

void TF_Liquidacao_Titulo_Detalhe::DBGrid2ColExit() {
    db::TDataSet& t = *Q_Transacao_Tipo_Baixa;
    // Posting comes first because it gives a new line its key and reloads the panel's query. The
    // tests below read the results of both.
    if (t.State() == db::dsEdit) t.Post();
    // A cheque line that has just received an amount and has no cheques yet goes straight to the
    // dialog for the first one. A line that already has cheques is left alone, so moving through
    // the grid does not open the dialog again.
    if (rtl::Trim(t.FieldByName("TIPO").AsString()) == "C" && Chave(t.FieldByName("ID_TRANSACAO_TIPO_BAIXA")) != 0 &&
        Q_Transacao_Recebimento_Cheque->Active() && Q_Transacao_Recebimento_Cheque->IsEmpty())
        b_novo_chequeClick();
}

void TF_Liquidacao_Titulo_Detalhe::DBEdit7Exit() {
    // The change is stored through the settlement line's posting routine, so the line is posted
    // before the total, from which the change is subtracted, is worked out again.
    if (Q_Transacao_Tipo_Baixa->State() == db::dsEdit) Q_Transacao_Tipo_Baixa->Post();
    AtualizaTotalRecebimento();
}

namespace {

// The part of the settlement-type line the stored rows do not cover yet.
double Descoberto(db::TDataSet& tipo, db::TDataSet& total) {
    // For a line of 500.00 with stored cheques of 320.00 and no change this is 180.00; with change
    // of 20.00 the total falls to 300.00 and 200.00 is left to cover. The subtraction is done in
    // whole cents, and the result is negative when the rows exceed the line.
    return static_cast<double>(Centavos(tipo.FieldByName("VALOR")) - Centavos(total.FieldByName("TOTAL"))) / 100.0;
}

// The species of a key in KORVA_FIN.PARAMETROS of the company, with its code and description.
std::unique_ptr<db::TQuery> EspecieParametro(const char* coluna, int empresa) {
    // A column name cannot be a bind parameter, so it is joined into the text and must be a
    // literal from the code, not input. The result is empty when the company has no parameter row
    // or the key leads to no species.
    return Consulta(std::string("SELECT E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO FROM "
                                "KORVA_FIN.PARAMETROS P JOIN KORVA_FIN.ESPECIE_TITULO E ON "
                                "E.SEQUENCIAL_ESPECIE_TITULO = P.") +
                        coluna + " WHERE P.CODIGO_EMPRESA = :empresa",
                    {{"empresa", Variant(empresa)}});
}

}  // namespace

void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_Recebimento_ChequeAfterInsert(db::TDataSet& c) {
    // The total is refreshed before the defaults are set, because the proposed amount is the part
    // of the line not yet covered by the stored rows.
    AtualizaTotalRecebimento();
    db::TDataSet& t = *Q_Transacao_Tipo_Baixa;
    c.FieldByName("ID_TRANSACAO_RECEBIMENTO").SetAsFloat(ProximoSequencial("korva_fin.sq_transacao_recebimento"));
    c.FieldByName("ID_TRANSACAO_TIPO_BAIXA").SetAsFloat(Chave(t.FieldByName("ID_TRANSACAO_TIPO_BAIXA")));
    c.FieldByName("VALOR").SetAsFloat(Descoberto(t, *Q_Total_Recebimento));
    // The cost object is proposed from the title currently selected in the settlement. When that
    // title has none, the row gets 0 and an empty description.
    auto custo = Consulta(
        "SELECT T.CODIGO_OBJETO_CUSTO, O.DESCRICAO FROM KORVA_FIN.TITULO_RECEBER T LEFT JOIN KORVA_GER.OBJETO_CUSTO O "
        "ON O.CODIGO_OBJETO_CUSTO = T.CODIGO_OBJETO_CUSTO WHERE T.sequencial_titulo_receber = :titulo",
        {{"titulo", Q_Transacao_Titulo_Receber->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value()}});
    const bool temCusto = !custo->IsEmpty() && !custo->Fields()[0].IsNull();
    c.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(temCusto ? custo->Fields()[0].Value() : Variant(0));
    c.FieldByName("DESCRICAO_OBJETO_CUSTO").SetValue(temCusto ? custo->Fields()[1].Value() : Variant(std::string()));
    const Variant data = Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").Value();
    c.FieldByName("DATA_EMISSAO").SetValue(data);
    c.FieldByName("DATA_VENCIMENTO_ORIGINAL").SetValue(data);
    auto especie = EspecieParametro("SEQUENCIAL_ESPECIE_CHEQUE", Local());
    if (!especie->IsEmpty()) {
        // The code and description are set here but not the species key. The key is looked up from
        // the code before posting, so a code changed by the user in the meantime is the one that
        // counts.
        c.FieldByName("CODIGO_ESPECIE").SetValue(especie->Fields()[1].Value());
        c.FieldByName("DESCRICAO_ESPECIE").SetValue(especie->Fields()[2].Value());
    }
}

void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_Recebimento_ChequeBeforePost(db::TDataSet& c) {
    auto agencia = Consulta(
        "SELECT SEQUENCIAL_AGENCIA FROM KORVA_FIN.AGENCIA WHERE codigo_agencia = :agencia AND CODIGO_BANCO = :banco",
        {{"agencia", Variant(rtl::Trim(c.FieldByName("CODIGO_AGENCIA").AsString()))},
         {"banco", c.FieldByName("CODIGO_BANCO").Value()}});
    // An agency that is not registered for the bank is not refused: its key is left null and the
    // typed code is stored as it stands.
    c.FieldByName("SEQUENCIAL_AGENCIA").SetValue(agencia->IsEmpty() ? Variant::Null() : agencia->Fields()[0].Value());
    c.FieldByName("SEQUENCIAL_ESPECIE_TITULO").SetValue(BuscaValorCampo(
        "KORVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "Codigo_especie", "", c.FieldByName("CODIGO_ESPECIE").Value()));
    // The test is made in cents, so a value that rounds to 0.00 is refused like a zero or a
    // negative one. This also stops a cheque proposed on a line that is already covered, where the
    // uncovered part is not above zero.
    if (Centavos(c.FieldByName("VALOR")) <= 0) {
        Erro("O valor do cheque tem que ser maior que zero!");
        rtl::Abort();
    }
    // For a company of the ESCO branch the issuer is required; elsewhere a cheque may be posted
    // without one.
    if (v_ramo_atividade == "ESCO" && Inteiro(c.FieldByName("CODIGO_CLIENTE_EMITENTE").Value()) == 0) {
        Erro("O emitente deve ser preenchido !");
        rtl::Abort();
    }
    // a cheque registered in the company, or another cheque of this settlement, with the same numbers
    const std::vector<std::pair<const char*, Variant>> binds{
        {"empresa", Variant(Local())},
        {"banco", c.FieldByName("CODIGO_BANCO").Value()},
        {"agencia", Variant(rtl::Trim(c.FieldByName("CODIGO_AGENCIA").AsString()))},
        {"conta", Variant(rtl::Trim(c.FieldByName("NUMERO_CONTA").AsString()))},
        {"cheque", Variant(rtl::Trim(c.FieldByName("NUMERO_CHEQUE").AsString()))},
        {"liquidacao", Variant(v_id_transacao_liquidacao)},
        {"linha", c.FieldByName("ID_TRANSACAO_RECEBIMENTO").Value()}};
    // Two counts are added: cheques registered in the company and cheques on any line of this
    // settlement. The row's own key is excluded from the second, so that changing a stored cheque
    // does not find the cheque itself. Both sides are trimmed, so padding in a stored number does
    // not hide a match.
    auto q = Consulta(
        "SELECT (SELECT COUNT(*) FROM KORVA_FIN.CHEQUE_PRE P WHERE P.CODIGO_EMPRESA = :empresa AND P.CODIGO_BANCO = "
        ":banco AND TRIM(P.CODIGO_AGENCIA) = :agencia AND TRIM(P.NUMERO_CONTA) = :conta AND TRIM(P.NUMERO_CHEQUE) = "
        ":cheque) +\n"
        "       (SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R JOIN KORVA_FIN.TRANSACAO_TIPO_BAIXA L ON "
        "L.ID_TRANSACAO_TIPO_BAIXA = R.ID_TRANSACAO_TIPO_BAIXA WHERE L.ID_TRANSACAO_LIQUIDACAO = :liquidacao AND "
        "R.ID_TRANSACAO_RECEBIMENTO <> :linha AND R.CODIGO_BANCO = :banco AND TRIM(R.CODIGO_AGENCIA) = :agencia AND "
        "TRIM(R.NUMERO_CONTA) = :conta AND TRIM(R.NUMERO_CHEQUE) = :cheque) FROM DUAL",
        binds);
    if (q->Fields()[0].AsInteger() > 0) {
        Erro("Atenção! Ja existe um Cheque cadastrado para este mesmo Banco, Agência, Conta e Número Cheque! Por "
             "favor, verifique.");
        rtl::Abort();
    }
}

void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_Recebimento_ConversaoAfterInsert(db::TDataSet& r) {
    // As with the cheques, the total must be current before the amount is proposed at the end.
    AtualizaTotalRecebimento();
    db::TDataSet& t = *Q_Transacao_Tipo_Baixa;
    db::TDataSet& l = *Q_Transacao_Titulo_Receber;
    r.FieldByName("ID_TRANSACAO_RECEBIMENTO").SetAsFloat(ProximoSequencial("korva_fin.sq_transacao_recebimento"));
    r.FieldByName("ID_TRANSACAO_TIPO_BAIXA").SetAsFloat(Chave(t.FieldByName("ID_TRANSACAO_TIPO_BAIXA")));
    // the new title's key is taken now: an abandoned row loses it
    const double titulo = ProximoSequencial("korva_fin.sq_titulo_receber");
    r.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(titulo);
    // The title number starts out equal to the new title's key, so it is filled in from the
    // beginning.
    r.FieldByName("NUMERO_TITULO").SetAsString(rtl::FormatFloat("0", titulo));
    // All three company fields are given the company of the current title, so the new title starts
    // out in the same company as the one it follows from.
    for (const char* c : {"CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "CODIGO_EMPRESA_ORIGEM"})
        r.FieldByName(c).SetValue(l.FieldByName("CODIGO_EMPRESA").Value());
    r.FieldByName("ORIGEM").SetAsString("D");
    r.FieldByName("CODIGO_INDICE").SetValue(l.FieldByName("CODIGO_INDICE").Value());
    // The new title is in the old title's currency, and the main window is told so under the key
    // just taken from the sequence.
    Tela().AtualizaMoeda(l.FieldByName("CODIGO_INDICE").Value(), Variant(titulo));
    r.FieldByName("DATA_EMISSAO").SetValue(Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").Value());
    for (const char* c : {"CODIGO_EMPENHO", "CODIGO_REPRESENTANTE", "ID_ESPECIE_COBRANCA"})
        r.FieldByName(c).SetValue(l.FieldByName(c).Value());
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESCONTO", "DESPESAS"}) r.FieldByName(c).SetAsFloat(0);
    r.FieldByName("NUMERO_TITULO_BANCO").SetAsString(".");
    // Type P uses the species configured for promissory notes and any other type the one for
    // conversions. As with the cheques, just the code and description are set, and the key is
    // derived before posting.
    auto especie = EspecieParametro(rtl::Trim(t.FieldByName("TIPO").AsString()) == "P" ? "especie_titulo_promissoria"
                                                                                         : "especie_titulo_conversao",
                                    Local());
    if (!especie->IsEmpty()) {
        r.FieldByName("CODIGO_ESPECIE").SetValue(especie->Fields()[1].Value());
        r.FieldByName("DESCRICAO_ESPECIE_TITULO").SetValue(especie->Fields()[2].Value());
    }
    // On a line of 1000.00 with one stored title of 400.00 the next one is proposed at 600.00, so
    // an amount can be split over several titles without working out the rest by hand.
    r.FieldByName("VALOR").SetAsFloat(Descoberto(t, *Q_Total_Recebimento));
}

void TF_Liquidacao_Titulo_Detalhe::Q_Transacao_Recebimento_ConversaoBeforePost(db::TDataSet& r) {
    // The key is derived again at each post, so that it follows the species code in the row
    // whether that came from the defaults or from the user.
    r.FieldByName("SEQUENCIAL_ESPECIE_TITULO").SetValue(BuscaValorCampo(
        "KORVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "codigo_especie", "", r.FieldByName("CODIGO_ESPECIE").Value()));
    const bool unificado = plano_contas_unificado();
    const Variant empenho = r.FieldByName("CODIGO_EMPENHO").Value();
    auto grupo = Consulta(
        "SELECT COUNT(*) FROM KORVA_GER.EMPENHO E JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = "
        "E.CODIGO_GRUPO_EMPENHO WHERE E.CODIGO_EMPENHO = :empenho AND G.TIPO IN ('R', 'I')",
        {{"empenho", empenho}});
    // The account must belong to a group of type R or I, with or without the unified chart; that
    // setting changes just the wording of the message. An empty account is refused as well.
    if (empenho.IsNullOrEmpty() || grupo->Fields()[0].AsInteger() == 0) {
        Erro(unificado ? "A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !"
                       : "O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !");
        rtl::Abort();
    }
    // The branch of activity is looked up for the new title's own company, which the user may have
    // changed, and not for the local company as in the cheque check.
    if (rtl::Trim(RamoAtividadeEmpresa(r.FieldByName("CODIGO_EMPRESA").AsFloat())) == "ESCO" &&
        Inteiro(r.FieldByName("CODIGO_CLIENTE_EMITENTE").Value()) == 0) {
        Erro("O emitente deve ser preenchido !");
        rtl::Abort();
    }
    // The remaining test concerns the chart of accounts and applies only when that chart is
    // unified with these codes.
    if (!unificado) return;
    // The code must be active, marked for financial use and present in the chart as an account
    // without sub-accounts. The company condition is shared with the bank account look-up: it
    // expects the table under the name C, and here its bind is the new title's company.
    auto conta = Consulta(
        "SELECT COUNT(*) FROM KORVA_GER.EMPENHO E WHERE E.CODIGO_EMPENHO = :empenho AND E.ATIVO = 1 AND "
        "E.TIPO_EMPENHO_FINANCEIRO = 1\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL C WHERE C.CONTA = E.CODIGO_EMPENHO\n"
        "               AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0\n"
        "               AND " +
            std::string(kGrupoEmpresa) + ")",
        {{"empenho", empenho}, {"local", r.FieldByName("CODIGO_EMPRESA").Value()}});
    if (conta->Fields()[0].AsInteger() == 0) {
        Erro("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário "
             "configurá-la no cadastro de Plano de Contas! ");
        rtl::Abort();
    }
}
