/*
 * Connects a remittance run to the host's payment and password screens and to the database.
 * ExecutaRemessaTelas builds the environment object, hands it to ExecutaRemessa, and copies the
 * outcome onto the password screen when there is one. The object keeps the payment row, the
 * parameter row, the items of the last whole walk and the settled titles once read, so later
 * questions are answered from memory. Item reads share the screen's single Q_Arquivo, so a flag
 * stops a second read from starting inside a walk. Sending is a transaction spread over methods:
 * ReservaPagamento opens it, then ConfirmaRemessa commits it or DesfazRemessa rolls it back.
 */
#include "paymentfiles/AmbienteTelasRemessa.h"

#include <algorithm>

#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/U_Relatorio_Log_Remessa_Pagfor.h"

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

// Maps each upper-cased field name to its position. The position is the map's size before the
// insertion, so with distinct names the first field gets 0, the second 1, the same order in which
// Linha collects the values.
std::shared_ptr<const LinhaDados::Colunas> ColunasDe(const db::TDataSet& dataSet, bool somenteEstas = false) {
    auto colunas = std::make_shared<LinhaDados::Colunas>();
    for (const auto& campo : dataSet.Fields()) colunas->emplace(remessa::MaiusculasAZ(campo->FieldName()), colunas->size());
    colunas->SomenteEstas = somenteEstas;
    return colunas;
}

// The column map must come from this same dataset, because values are found by position alone. It
// is shared by pointer, so a long list of rows carries one map and not a copy per row.
LinhaDados Linha(const db::TDataSet& dataSet, const std::shared_ptr<const LinhaDados::Colunas>& colunas) {
    std::vector<rtl::Variant> valores;
    valores.reserve(colunas->size());
    for (const auto& campo : dataSet.Fields()) valores.push_back(campo->Value());
    return LinhaDados(colunas, std::move(valores));
}

// Builds the column map once for the whole list. It rewinds first, so the result does not depend
// on where the dataset stood, and it leaves the dataset open at its end.
std::vector<LinhaDados> Linhas(db::TDataSet& dataSet) {
    const auto colunas = ColunasDe(dataSet);
    std::vector<LinhaDados> linhas;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) linhas.push_back(Linha(dataSet, colunas));
    return linhas;
}

}  // namespace

// Builds a new column map on each call, which suits a single row; loops here call Linha with one
// shared map instead.
LinhaDados LinhaAtual(const db::TDataSet& dataSet) { return Linha(dataSet, ColunasDe(dataSet)); }

namespace {

// A statement of the run on "Data_Base", its text carrying the program mark
// right after its first word.
std::unique_ptr<db::TQuery> Comando(const std::string& programa, const std::string& primeira,
                                    const std::string& resto) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(primeira + " " + programa + resto);
    return q;
}

}  // namespace

// Both screens are borrowed and must outlive this object. The password screen may be null, which
// is why it is tested before each use.
AmbienteTelasRemessa::AmbienteTelasRemessa(hostscreens::TF_Enviar_Pagamento_Banco& tela,
                                           hostscreens::TF_Enviar_Pagamento_Banco_Senha* senha, std::string programa)
    : tela_(tela), senha_(senha), programa_(std::move(programa)) {}

AmbienteTelasRemessa::~AmbienteTelasRemessa() = default;

// The row is copied at the first successful call and kept, so moving the screen's query afterwards
// does not change which payment the run works on. When it throws, nothing is kept and the next
// call looks at the screen again. The reference points into this object.
const LinhaDados& AmbienteTelasRemessa::Pagamento() {
    if (!pagamento_) {
        if (!tela_.Q_Pagamento.Active() || tela_.Q_Pagamento.IsEmpty())
            throw rtl::Exception("Nenhum pagamento eletrônico selecionado para envio.");
        pagamento_ = LinhaAtual(tela_.Q_Pagamento);
    }
    return *pagamento_;
}

// Two levels of optional tell "not asked yet" (outer one empty) from "asked, and there is no row"
// (inner one empty). The absence is thus remembered as well, and callers get null for it.
const LinhaDados* AmbienteTelasRemessa::Parametro() {
    if (!parametro_) {
        if (tela_.Q_Parametro.Active() && !tela_.Q_Parametro.IsEmpty())
            parametro_ = std::optional<LinhaDados>(LinhaAtual(tela_.Q_Parametro));
        else
            parametro_ = std::optional<LinhaDados>();
    }
    return *parametro_ ? &**parametro_ : nullptr;
}

void AmbienteTelasRemessa::AbreItens() {
    // Opening closes Q_Arquivo first, which would pull the rows from under a walk still reading
    // them.
    if (percorrendo_) throw rtl::Exception("Os itens do pagamento já estão sendo lidos.");
    db::TQuery& q = tela_.Q_Arquivo;
    q.Close();
    q.SQL().Clear();
    // The form's own query gives the columns asked for alone; a text changed
    // since is read whole.
    restrito_ = !colunasItens_.empty() && tela_.SQLArquivo == hostscreens::SQLArquivoPagamentoEletronico();
    q.SQL().SetText(restrito_ ? hostscreens::SQLArquivoPagamentoEletronico(colunasItens_) : tela_.SQLArquivo);
    // A batch of any size: only the item being read is held.
    q.SetUniDirectional(true);
    const LinhaDados& pagamento = Pagamento();
    // Parameters are bound only now because they belong to the text just set.
    q.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(pagamento.Numero("SEQUENCIAL_PAGAMENTO"));
    // Only some columns use the payment date.
    if (db::TParam* data = q.Params().FindParam("DATA_PAGAMENTO")) data->SetAsDateTime(pagamento.Data("DATA_PAGAMENTO"));
    q.Open();
}

// No value means "cannot be compared". ItensJaLidos then finds it different from the stored number
// and does not reuse the kept items.
std::optional<uint64_t> AmbienteTelasRemessa::VersaoDosDados() const {
    // Outside a transaction the version may lag behind what others committed.
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    if (!base || !base->Connected() || !base->InTransaction()) return std::nullopt;
    return base->Engine().DataVersion();
}

// Visits the items from memory when ItensJaLidos still vouches for them, otherwise from the query,
// keeping them on the way. A visitor that starts another walk, or calls PrimeiroItem during a walk
// over the query, gets an exception.
void AmbienteTelasRemessa::ParaCadaItem(const VisitaItem& visita) {
    if (percorrendo_) throw rtl::Exception("Os itens do pagamento já estão sendo lidos.");
    // Clears the flag on leaving the scope, also when the visitor throws. Without it one failed
    // visit would make this object refuse all later walks.
    struct Percorrendo {
        bool& percorrendo;
        ~Percorrendo() { percorrendo = false; }
    };
    if (const auto lidos = ItensJaLidos()) {
        // The assignment yields the member itself, so this sets the flag and binds the guard to it
        // in one step. The local pointer keeps the list alive even if the visitor calls
        // ColunasDosItens, which drops the member's copy.
        Percorrendo marca{percorrendo_ = true};
        lidos->ParaCada(visita);
        return;
    }
    // Dropped before the new read, so a walk that fails halfway leaves no older list behind.
    guardados_.reset();
    // Has to come before the flag is set, since AbreItens itself refuses to run while the flag is
    // on.
    AbreItens();
    db::TQuery& q = tela_.Q_Arquivo;
    // Closed however the walk ends, so that no read outlives it.
    struct Fecha {
        db::TQuery& q;
        ~Fecha() { q.Close(); }
    } fecha{q};
    Percorrendo marca{percorrendo_ = true};
    // Read while the query's read is open, when it is current.
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    const uint64_t versao = base ? base->Engine().DataVersion() : 0;
    auto guardados = std::make_shared<ItensGuardados>();
    // AbreItens has just set restrito_, so the map records whether these rows hold only the
    // requested columns.
    const auto colunas = ColunasDe(q, restrito_);
    for (; !q.Eof(); q.Next()) {
        const LinhaDados item = Linha(q, colunas);
        // Collected in a local list: if the visitor throws, the partial list disappears with it
        // and guardados_ stays empty.
        guardados->Guarda(item);
        visita(item);
    }
    // Only a whole walk is kept.
    guardados_ = std::move(guardados);
    // Stored together with the list it belongs to; ItensJaLidos relies on the pair matching.
    versaoGuardados_ = versao;
}

// Null means the items have to be queried. That is the answer when nothing is kept, when the
// version has moved on, and outside a transaction, because an empty optional never equals a
// number.
std::shared_ptr<const ItensGuardados> AmbienteTelasRemessa::ItensJaLidos() {
    // Nothing committed since the items were read: the same query would give the same rows.
    if (guardados_ && VersaoDosDados() == versaoGuardados_) return guardados_;
    return nullptr;
}

// Takes effect at the next opening of the item query. The comparison includes order: {A, B}
// followed by {B, A} counts as a change and discards the kept items, while repeating the same list
// keeps them.
void AmbienteTelasRemessa::ColunasDosItens(const std::vector<std::string>& colunas) {
    if (colunas == colunasItens_) return;
    colunasItens_ = colunas;
    guardados_.reset();
}

// Queries anew even when items are kept, and leaves the kept list as it was. The row is copied out
// before the query closes; a batch without items gives an empty result.
std::optional<LinhaDados> AmbienteTelasRemessa::PrimeiroItem() {
    AbreItens();
    db::TQuery& q = tela_.Q_Arquivo;
    std::optional<LinhaDados> primeiro;
    if (!q.Eof()) primeiro = Linha(q, ColunasDe(q, restrito_));
    q.Close();
    return primeiro;
}

std::vector<LinhaDados> AmbienteTelasRemessa::Lotes() {
    db::TQuery& q = tela_.Q_Lote;
    q.Close();
    // The query is closed before the key is bound, so that Open runs it again for this payment and
    // does not keep rows the screen had loaded earlier.
    q.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(Pagamento().Numero("SEQUENCIAL_PAGAMENTO"));
    q.Open();
    return Linhas(q);
}

// Gives the title's key and supplier if it is settled, and nothing otherwise. The list is loaded
// once per object, so all answers come from the state at the first question.
std::optional<AmbienteRemessa::TituloLiquidado> AmbienteTelasRemessa::ConsultaTituloLiquidado(double sequencial) {
    // One query for the whole pass: a query per item cost as much as the
    // item's own validation. Only settled titles are kept, normally none.
    if (!liquidados_) {
        auto q = Comando(programa_, "SELECT",
                         " T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_FORNECEDOR \n"
                         "  FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I \n"
                         "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR \n"
                         " WHERE I.SEQUENCIAL_PAGAMENTO = :pagamento \n"
                         "   AND T.DATA_BAIXA IS NOT NULL");
        q->ParamByName("pagamento").SetAsFloat(Pagamento().Numero("SEQUENCIAL_PAGAMENTO"));
        q->Open();
        // Created only after the query has opened, so a query that fails to open is tried again at
        // the next question. An empty map still counts as loaded: a batch with no settled titles
        // is not queried again. A title that occurs in several items gives repeated rows, of which
        // emplace keeps the first.
        liquidados_.emplace();
        for (; !q->Eof(); q->Next())
            liquidados_->emplace(q->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(),
                                 q->FieldByName("CODIGO_FORNECEDOR").AsFloat());
    }
    const auto it = liquidados_->find(sequencial);
    if (it == liquidados_->end()) return std::nullopt;
    return TituloLiquidado{it->first, it->second};
}

// An empty string means the number is accepted or the check is switched off; otherwise the text is
// the message to report. The switch is read from the database on each call.
std::string AmbienteTelasRemessa::ConfereCnpjCpfFornecedor(const LinhaDados& item) {
    auto config = Comando(programa_, "SELECT", " VALIDAR_CNPJ_CPF FROM KORVA.CONFIG_KORVA");
    config->Open();
    // No configuration row, or a null value, counts as not switched on.
    if (config->IsEmpty() || config->FieldByName("VALIDAR_CNPJ_CPF").IsNull() ||
        config->FieldByName("VALIDAR_CNPJ_CPF").AsFloat() != 1)
        return {};
    const std::string cgc = item.Texto("CGC_FORNECEDOR");
    // The item row carries the supplier's person type; a missing supplier counts as a company.
    if (item.Texto("TIPO_PESSOA") == "F") {
        // The password screen's own checker is used when there is one, and keeps the number in its
        // Text; the local one serves runs without that screen.
        hostscreens::TCheckCPF local;
        hostscreens::TCheckCPF& cpf = senha_ ? senha_->CheckCPF1 : local;
        cpf.Text = cgc;
        return cpf.Valid() ? std::string() : "CPF " + cgc + " está inválido!";
    }
    hostscreens::TCheckCGC local;
    hostscreens::TCheckCGC& cnpj = senha_ ? senha_->CheckCGC1 : local;
    cnpj.Text = cgc;
    return cnpj.Valid() ? std::string() : "CNPJ " + cgc + " está inválido!";
}

// The COMMIT inside the block ends the session's whole open transaction, not just this insert.
// Calls therefore belong before ReservaPagamento: one made between it and ConfirmaRemessa would
// make the reservation permanent.
void AmbienteTelasRemessa::GravaLogRemessa(const std::string& mensagem, double sequencial, double fornecedor) {
    // The block commits each row itself, so the log survives whatever the run does next.
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "Begin \n"
        "INSERT INTO KORVA_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO, "
        "SEQUENCIAL_PAGAMENTO) \n"
        " VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM, :PAGAMENTO); \n"
        " COMMIT; \n"
        "End; ");
    q.ParamByName("sequencial").SetAsFloat(sequencial);
    q.ParamByName("codigo").SetAsFloat(fornecedor);
    q.ParamByName("mensagem").SetAsString(mensagem);
    q.ParamByName("pagamento").SetAsFloat(Pagamento().Numero("SEQUENCIAL_PAGAMENTO"));
    q.ExecSQL();
}

// Each run empties and reads only its own batch's rows: other workstations
// validate other batches in the same table at the same time.
void AmbienteTelasRemessa::EsvaziaLogRemessa() {
    auto q = Comando(programa_, "DELETE", " KORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO = :PAGAMENTO");
    q->ParamByName("PAGAMENTO").SetAsFloat(Pagamento().Numero("SEQUENCIAL_PAGAMENTO"));
    q->ExecSQL();
}

// Only the presence of a row matters, so the result is not walked.
bool AmbienteTelasRemessa::LogRemessaTemLinhas() {
    auto q = Comando(programa_, "Select", " * from korva_fin.log_remessa_pagfor where sequencial_pagamento = :pagamento");
    q->ParamByName("pagamento").SetAsFloat(Pagamento().Numero("SEQUENCIAL_PAGAMENTO"));
    q->Open();
    return !q->IsEmpty();
}

void AmbienteTelasRemessa::MostraRelatorioLog() {
    // A handler set in MostraLog replaces the report entirely; the form below is then not even
    // created.
    if (MostraLog) {
        MostraLog(*this);
        return;
    }
    TF_Relatorio_Log_Remessa_Pagfor relatorio;
    const LinhaDados& pagamento = Pagamento();
    relatorio.QRLabel2.Caption = "Empresa: " + pagamento.Texto("RAZAO_SOCIAL_EMPRESA");
    relatorio.QRLabel3.Caption = "Data Pagamento: " + rtl::FormatDateTime("dd/mm/yyyy", pagamento.Data("DATA_PAGAMENTO"));
    relatorio.QRLabel11.Caption = "Número Pagamento: " + pagamento.Texto("SEQUENCIAL_PAGAMENTO");
    relatorio.SequencialPagamento = pagamento.Numero("SEQUENCIAL_PAGAMENTO");
    relatorio.Preview();
}

// On true the transaction stays open and the caller must end it; on false it has already been
// rolled back. The condition on the old state decides between rivals: if two workstations reserve
// the same batch, the second update waits for the first, then finds 'E' instead of 'A', changes 0
// rows and returns false.
bool AmbienteTelasRemessa::ReservaPagamento(double sequencialPagamento) {
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    if (!base) throw rtl::EDatabaseError("Banco de dados \"Data_Base\" não encontrado.");
    base->StartTransaction();
    try {
        auto reserva = Comando(programa_, "UPDATE",
                               " KORVA_FIN.PAGAMENTO_ELETRONICO \n"
                               "   SET SITUACAO = 'E' \n"
                               " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento \n"
                               "   AND SITUACAO = 'A'");
        reserva->ParamByName("sequencial_pagamento").SetAsFloat(sequencialPagamento);
        reserva->ExecSQL();
        if (reserva->RowsAffected() == 1) return true;
    } catch (...) {
        // Rolled back before passing the error on, so that a failed reservation leaves no
        // transaction open.
        base->Rollback();
        throw;
    }
    base->Rollback();
    return false;
}

// Lists the batch's titles whose items add up to more than is still open for them; an empty list
// means none was found over. The batch itself is excluded from the other batches' claims, so the
// answer is the same whether or not it has been reserved already.
std::vector<AmbienteRemessa::ItemAcimaDoAberto> AmbienteTelasRemessa::ItensAcimaDoAberto(double sequencialPagamento) {
    // The batch's items and the titles' open values, both in title order,
    // walked side by side; what other sent batches still claim of its titles
    // (normally nothing) read before. Nothing is grouped or probed per title;
    // only the titles found over their open value are looked up.
    auto itens = Comando(programa_, "SELECT",
                         " I.SEQUENCIAL_TITULO_PAGAR, NVL(I.VALOR_PAGAMENTO, M.VALOR) VALOR \n"
                         "  FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I \n"
                         "  LEFT JOIN KORVA_FIN.TITULO_PAGAR_MODALIDADE M \n"
                         "    ON M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE \n"
                         " WHERE I.SEQUENCIAL_PAGAMENTO = :sequencial_pagamento \n"
                         "   AND I.SEQUENCIAL_TITULO_PAGAR IS NOT NULL \n"
                         " ORDER BY I.SEQUENCIAL_TITULO_PAGAR");
    // From the other sent batches' items ("+ 0": never one probe per title of this batch).
    auto outros = Comando(programa_, "SELECT",
                          " O.SEQUENCIAL_TITULO_PAGAR, NVL(O.VALOR_PAGAMENTO, OM.VALOR) VALOR \n"
                          "  FROM KORVA_FIN.PAGAMENTO_ELETRONICO OP \n"
                          "  JOIN KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO O ON O.SEQUENCIAL_PAGAMENTO = OP.SEQUENCIAL_PAGAMENTO \n"
                          "  LEFT JOIN KORVA_FIN.TITULO_PAGAR_MODALIDADE OM \n"
                          "    ON OM.ID_TITULO_PAGAR_MODALIDADE = O.ID_TITULO_PAGAR_MODALIDADE \n"
                          " WHERE OP.SITUACAO = 'E' AND OP.SEQUENCIAL_PAGAMENTO <> :sequencial_pagamento \n"
                          "   AND O.RETORNO IS NULL \n"
                          "   AND O.SEQUENCIAL_TITULO_PAGAR + 0 IN (SELECT I.SEQUENCIAL_TITULO_PAGAR \n"
                          "                                           FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I \n"
                          "                                          WHERE I.SEQUENCIAL_PAGAMENTO = :sequencial_pagamento)");
    // The merge below needs these rows in ascending title order. The statement does not sort them,
    // so the loop checks the order as it reads.
    auto abertos = Comando(programa_, "SELECT",
                           " SEQUENCIAL_TITULO_PAGAR, VALOR_ABERTO \n"
                           "  FROM TABLE(KORVA_FIN.PKG_TITULO_PAGAR.VALORES_ABERTOS_PAGAMENTO(:sequencial_pagamento, NULL))");
    // Each read holds only its current row, whatever the batch's size.
    for (db::TQuery* q : {itens.get(), outros.get(), abertos.get()}) {
        // All three texts use the same parameter name, so one loop can bind them. Both settings
        // have to be made before the queries open.
        q->ParamByName("sequencial_pagamento").SetAsFloat(sequencialPagamento);
        q->SetUniDirectional(true);
    }
    // Sums are kept as whole cents because adding fractional doubles drifts, and a difference of a
    // fraction of a cent would tip the comparison below.
    std::unordered_map<double, int64_t> outrosLotes;  // cents by title
    // Read to the end and closed before the side-by-side walk starts, since the walk needs the
    // complete claims of each title.
    outros->Open();
    for (; !outros->Eof(); outros->Next())
        if (!outros->FieldByName("VALOR").IsNull())
            outrosLotes[outros->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat()] +=
                rtl::AmountToCents(outros->FieldByName("VALOR").AsFloat());
    outros->Close();
    itens->Open();
    abertos->Open();
    // These references follow the current row of their query, which saves a lookup by name per
    // row. A value needed after Next has to be copied first, as is done with the title.
    const db::TField& itemTitulo = itens->FieldByName("SEQUENCIAL_TITULO_PAGAR");
    const db::TField& itemValor = itens->FieldByName("VALOR");
    const db::TField& abertoTitulo = abertos->FieldByName("SEQUENCIAL_TITULO_PAGAR");
    const db::TField& abertoValor = abertos->FieldByName("VALOR_ABERTO");
    std::vector<ItemAcimaDoAberto> acima;
    // Lets the first row pass the order check for any key from -1 up.
    double anterior = -1;
    while (!itens->Eof()) {
        const double titulo = itemTitulo.AsFloat();
        // The title's items, summed in cents.
        int64_t valor = 0;
        // This inner loop is what advances the outer one. It stops on the first item of the next
        // title; items with a null value add nothing.
        for (; !itens->Eof() && itemTitulo.AsFloat() == titulo; itens->Next())
            if (!itemValor.IsNull()) valor += rtl::AmountToCents(itemValor.AsFloat());
        // Stays 0 when the title has no open-value row, so any positive sum is then over the
        // limit.
        int64_t valorAberto = 0;
        // Stops on the first row at or past the title without consuming it. With item titles 7 and
        // 9 and open rows 5 and 9, title 7 skips 5, stops at 9 and gets 0; title 9 then reads that
        // same row again and takes its value. This is why the order check accepts an equal key.
        for (; !abertos->Eof(); abertos->Next()) {
            const double de = abertoTitulo.AsFloat();
            // Out of order, a title's row could already have been skipped, and the title would
            // wrongly appear to have nothing open.
            if (de < anterior) throw rtl::Exception("Os valores em aberto do pagamento não vieram na ordem dos títulos.");
            anterior = de;
            if (de < titulo) continue;
            if (de == titulo) valorAberto = rtl::AmountToCents(abertoValor.AsFloat());
            break;
        }
        const auto outro = outrosLotes.find(titulo);
        // With 150.00 open and 50.00 claimed by other batches, 10000 cents remain; items of 60.00
        // and 50.00 make 11000, so the title is reported with 110.00 against 100.00. The floor at
        // 0 covers claims above the open value: 30.00 open and 45.00 claimed leave 0, not -15.00.
        const int64_t aberto = std::max<int64_t>(valorAberto - (outro == outrosLotes.end() ? 0 : outro->second), 0);
        if (valor <= aberto) continue;
        auto dono = Comando(programa_, "SELECT",
                            " CODIGO_FORNECEDOR, NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR \n"
                            " WHERE SEQUENCIAL_TITULO_PAGAR = :titulo");
        dono->ParamByName("titulo").SetAsFloat(titulo);
        dono->Open();
        // Items whose title is not in the table were never checked against one.
        if (dono->IsEmpty()) continue;
        acima.push_back({titulo, dono->FieldByName("CODIGO_FORNECEDOR").AsFloat(),
                         dono->FieldByName("NUMERO_TITULO").AsString(), static_cast<double>(valor) / 100,
                         static_cast<double>(aberto) / 100});
    }
    return acima;
}

int64_t AmbienteTelasRemessa::NumeroArquivoDoDia(rtl::TDateTime dataPagamento) {
    db::TQuery& q = tela_.Q_Remessa;
    // Closed first so that Open runs the query for this date, even if the screen had left it open
    // for another one.
    q.Close();
    q.ParamByName("data").SetAsDateTime(dataPagamento);
    q.Open();
    const int64_t numero = q.FieldByName("REMESSA").AsLargeInt();
    q.Close();
    return numero;
}

// Must run inside the transaction opened by ReservaPagamento. The account's counter and the
// batch's file data are committed together or not at all: on an exception the transaction is still
// open, and DesfazRemessa has to end it.
void AmbienteTelasRemessa::ConfirmaRemessa(const AtualizacaoRemessa& a) {
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    if (!base || !base->InTransaction()) throw rtl::EDatabaseError("O pagamento não foi reservado antes de ser confirmado.");
    // NVL makes an account that has no number yet start at 1; one at 7 goes to 8.
    auto conta = Comando(programa_, "UPDATE",
                         " KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO \n"
                         "   SET SEQUENCIAL_PAGA_ELETRONICO = NVL(SEQUENCIAL_PAGA_ELETRONICO,0) + 1 \n"
                         " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL");
    conta->ParamByName("SEQUENCIAL").SetAsFloat(a.SequencialContaCorrente);
    conta->ExecSQL();
    // The temporary file's name goes in with the same commit. If the run stops after that,
    // PublicacoesPendentes still finds the batch and both paths.
    auto nome = Comando(programa_, "UPDATE",
                        " KORVA_FIN.PAGAMENTO_ELETRONICO \n"
                        "   SET NOME_ARQUIVO = :nome_arquivo_puro, CAMINHO_ARQUIVO = :caminho, \n"
                        "       ARQUIVO_TEMPORARIO = :temporario \n"
                        "WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento \n"
                        "  AND SITUACAO = 'E'");
    nome->ParamByName("nome_arquivo_puro").SetAsString(a.NomeArquivo);
    nome->ParamByName("caminho").SetAsString(a.CaminhoArquivo);
    nome->ParamByName("temporario").SetAsString(a.ArquivoTemporario);
    nome->ParamByName("sequencial_pagamento").SetAsFloat(a.SequencialPagamento);
    nome->ExecSQL();
    // Zero rows means the batch is no longer in state 'E'. Throwing here, before the commit, also
    // keeps the counter's increase from becoming permanent.
    if (nome->RowsAffected() != 1) throw rtl::EDatabaseError("O pagamento não está reservado para envio.");
    base->Commit();
}

// Does nothing when no transaction is open, so it can be called after a refused reservation or a
// finished confirmation. Otherwise the batch returns to its earlier state along with the counter
// and file data.
void AmbienteTelasRemessa::DesfazRemessa() {
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    if (base && base->InTransaction()) base->Rollback();
}

// Covers all batches, not just the one on the screen, so a publication interrupted in an earlier
// run turns up here too.
std::vector<PublicacaoPendente> AmbienteTelasRemessa::PublicacoesPendentes() {
    auto q = Comando(programa_, "SELECT",
                     " SEQUENCIAL_PAGAMENTO, ARQUIVO_TEMPORARIO, CAMINHO_ARQUIVO \n"
                     "  FROM KORVA_FIN.PAGAMENTO_ELETRONICO \n"
                     " WHERE SITUACAO = 'E' AND ARQUIVO_TEMPORARIO IS NOT NULL");
    q->Open();
    std::vector<PublicacaoPendente> pendentes;
    for (; !q->Eof(); q->Next())
        pendentes.push_back({q->FieldByName("SEQUENCIAL_PAGAMENTO").AsFloat(),
                             q->FieldByName("ARQUIVO_TEMPORARIO").AsString(),
                             q->FieldByName("CAMINHO_ARQUIVO").AsString()});
    return pendentes;
}

// Leaves out the given batch, so a batch does not find itself as the owner. If several others
// match, the sort order makes the lowest batch number the answer; no match gives an empty result.
std::optional<double> AmbienteTelasRemessa::PagamentoDonoDoArquivo(const std::string& caminho,
                                                                    double sequencialPagamento) {
    // Accounts may spell one folder differently (a link, "/./", "//"): the
    // paths are compared as files, not as texts.
    auto q = Comando(programa_, "SELECT",
                     " SEQUENCIAL_PAGAMENTO, CAMINHO_ARQUIVO \n"
                     "  FROM KORVA_FIN.PAGAMENTO_ELETRONICO \n"
                     " WHERE CAMINHO_ARQUIVO IS NOT NULL \n"
                     "   AND SEQUENCIAL_PAGAMENTO <> :sequencial_pagamento \n"
                     " ORDER BY SEQUENCIAL_PAGAMENTO");
    q->ParamByName("sequencial_pagamento").SetAsFloat(sequencialPagamento);
    q->Open();
    for (; !q->Eof(); q->Next())
        if (MesmoArquivo(caminho, q->FieldByName("CAMINHO_ARQUIVO").AsString()))
            return q->FieldByName("SEQUENCIAL_PAGAMENTO").AsFloat();
    return std::nullopt;
}

// Call it only once the file is in its final place: clearing the name removes the batch from
// PublicacoesPendentes, and with it the record of where the temporary file is. Repeating the call
// changes nothing.
void AmbienteTelasRemessa::PublicacaoConcluida(double sequencialPagamento) {
    auto q = Comando(programa_, "UPDATE",
                     " KORVA_FIN.PAGAMENTO_ELETRONICO SET ARQUIVO_TEMPORARIO = NULL \n"
                     " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento");
    q->ParamByName("sequencial_pagamento").SetAsFloat(sequencialPagamento);
    q->ExecSQL();
}

void AmbienteTelasRemessa::Mensagem(const std::string& texto, TipoMensagem tipo) {
    // Holds for each kind other than Aviso and Erro.
    unsigned icone = ui::MB_ICONINFORMATION;
    if (tipo == TipoMensagem::Aviso) icone = ui::MB_ICONWARNING;
    if (tipo == TipoMensagem::Erro) icone = ui::MB_ICONHAND;
    ui::MessageBox(texto, "Atenção", ui::MB_OK | icone);
}

// A screen already told to replace files answers without asking. With no password screen, or when
// the dialog is cancelled, the default answer is returned; a choice in the dialog comes back as
// another path.
RespostaArquivoExistente AmbienteTelasRemessa::ArquivoExistente(const std::string& caminho) {
    if (senha_ && senha_->SubstituiArquivoExistente) return {RespostaArquivoExistente::Substituir, caminho};
    if (!senha_) return {};
    senha_->OpenDialog1.FileName = caminho;
    if (!senha_->OpenDialog1.Execute()) return {};
    return {RespostaArquivoExistente::OutroCaminho, senha_->OpenDialog1.FileName};
}

rtl::TDateTime AmbienteTelasRemessa::Agora() { return rtl::Now(); }

ResultadoRemessa ExecutaRemessaTelas(hostscreens::TF_Enviar_Pagamento_Banco& tela,
                                     hostscreens::TF_Enviar_Pagamento_Banco_Senha* senha,
                                     const LeiauteRemessa& leiaute, GeradorRemessa& gerador) {
    AmbienteTelasRemessa ambiente(tela, senha, leiaute.Programa);
    if (senha) {
        // Cleared before the run so that the screen cannot show an earlier run's failure or file
        // as this one's.
        senha->ErroRemessa = 0;
        senha->ArquivoRemessa.clear();
        senha->MensagemErro.clear();
    }
    ResultadoRemessa r;
    try {
        r = ExecutaRemessa(ambiente, leiaute, gerador);
    } catch (const std::exception& e) {
        if (senha) {
            // The failure is noted on the screen and then passed on, so the caller still sees the
            // exception. The totals below are not copied in that case and keep their previous
            // values.
            senha->ErroRemessa = 1;
            senha->MensagemErro = e.what();
        }
        throw;
    }
    if (senha) {
        senha->SomaValorPagamento = r.controle.SomaValorPagamento;
        senha->ValorTotalPagar = r.controle.ValorTotalPagar;
        senha->QtdeRegistros = static_cast<double>(r.controle.QtdeRegistros);
        senha->QtdeRegistrosControle = static_cast<double>(r.controle.QtdeRegistrosControle);
        senha->QtdeTitulos = static_cast<double>(r.controle.QtdeTitulos);
        // Anything but a sent batch raises the flag, including a cancelled run. A cancellation
        // thus shows as flag 1 with no file and an empty error message, whereas an exception
        // leaves its text there.
        senha->ErroRemessa = r.situacao == ResultadoRemessa::Enviada ? 0 : 1;
        senha->ArquivoRemessa = r.situacao == ResultadoRemessa::Cancelada ? "" : r.caminho;
    }
    return r;
}
