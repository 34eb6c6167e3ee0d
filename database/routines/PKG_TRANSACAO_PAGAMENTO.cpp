// Payment of payable titles on the database side: the payment transaction's
// header and its cancellation, the days a title is late, what an advance
// has already covered or got back, and a title's IVA withholding.
#include <algorithm>
#include <cmath>

#include "database/Database.h"
#include "database/routines/EncargosTitulo.h"
#include "database/routines/RotinaServidor.h"
#include "database/routines/ValorTituloPagar.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Decimal.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;
using servidor::Centavos;
using servidor::Primeiro;
using servidor::Recusa;
using servidor::Valor;

double Numero(const Variant& v) { return v.IsNullOrEmpty() ? 0.0 : v.AsFloat(); }

// id, company, local company, base date, settlement type: the header of a new payment.
Variant GeraTransacaoPagamento(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "INSERT INTO KORVA_FIN.TRANSACAO_PAGAMENTO (ID_TRANSACAO_PAGAMENTO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "DATA, DATA_BAIXA, CODIGO_TIPO_BAIXA, USUARIO) VALUES (:1, :2, :3, TRUNC(:4), TRUNC(:5), :6, :7)");
    st->Bind(0, c.args.at(0));
    st->Bind(1, c.args.at(1));
    st->Bind(2, c.args.at(2));
    st->Bind(3, c.args.at(3));
    st->Bind(4, c.args.at(3));
    st->Bind(5, c.args.at(4));
    st->Bind(6, Variant(rtl::UpperCase(rtl::Trim(c.session.user))));
    st->Step();
    return Variant::Null();
}

Variant Proximo(db::Connection& c, const char* sequencia) {
    return Primeiro(c, std::string("SELECT ") + sequencia + ".NEXTVAL FROM DUAL", {});
}

// Removes what a transaction left that was not paid: its work lines always;
// its final lines and its header unless a payment was effected under it.
Variant CancelaTransacaoPagamento(RoutineCall& c) {
    const Variant id = c.args.at(0);
    c.connection.Execute("DELETE FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1", {id});
    const Variant feita = Primeiro(
        c.connection, "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA WHERE ID_TRANSACAO_PAGAMENTO = :1", {id});
    if (Numero(feita) > 0) return Variant::Null();
    c.connection.Execute("DELETE FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1", {id});
    c.connection.Execute("DELETE FROM KORVA_FIN.TRANSACAO_PAGAMENTO WHERE ID_TRANSACAO_PAGAMENTO = :1", {id});
    return Variant::Null();
}

// The advances chosen for the payment go with it (the list is the connection's own).
Variant CancelaTransacaoPagamentoAdiantamento(RoutineCall& c) {
    c.connection.Execute("DELETE FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS");
    return CancelaTransacaoPagamento(c);
}

struct Linha {
    Variant id, titulo, tipo, bruto, liquido, a1, a2, d1, d2, ca1, ca2, cd1, cd2, moeda, cotacao, aberto, recibo, obs;
};

// The transaction's header: account, date, history, species, document,
// payee, due date, company, the species' short code.
std::vector<Variant> Cabecalho(db::Connection& k, const Variant& id) {
    auto h = k.Prepare(
        "SELECT SEQUENCIAL_CONTA_CORRENTE, DATA_BAIXA, CODIGO_HISTORICO_BANCARIO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, "
        "NOMINAL, DATA_VENCIMENTO, CODIGO_EMPRESA, "
        "(SELECT NVL(E.SIGLA, TO_CHAR(E.CODIGO_ESPECIE_MOVIMENTO)) FROM KORVA_FIN.ESPECIE_MOVIMENTO E "
        "  WHERE E.CODIGO_ESPECIE_MOVIMENTO = T.CODIGO_ESPECIE_MOVIMENTO) "
        "FROM KORVA_FIN.TRANSACAO_PAGAMENTO T WHERE ID_TRANSACAO_PAGAMENTO = :1");
    h->Bind(0, id);
    if (!h->Step()) Recusa("Transação de pagamento " + id.AsString() + " inexistente!");
    std::vector<Variant> cab;
    for (int i = 0; i < 9; ++i) cab.push_back(h->Column(i));
    if (cab[1].IsNull()) cab[1] = Variant::FromDate(rtl::Date());
    return cab;
}

std::vector<Linha> LinhasFinais(db::Connection& k, const Variant& id) {
    std::vector<Linha> linhas;
    auto l = k.Prepare(
        "SELECT ID_TRANSACAO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, "
        "ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, "
        "CONTA_DESCONTO2, MOEDA_PAGAMENTO, VALOR_COTACAO, VALOR_ABERTO, NUMERO_RECIBO, OBSERVACAO "
        "FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1 ORDER BY ID_TRANSACAO_TITULO_PAGAR");
    l->Bind(0, id);
    while (l->Step()) {
        Linha x;
        x.id = l->Column(0), x.titulo = l->Column(1), x.tipo = l->Column(2), x.bruto = l->Column(3);
        x.liquido = l->Column(4), x.a1 = l->Column(5), x.a2 = l->Column(6), x.d1 = l->Column(7), x.d2 = l->Column(8);
        x.ca1 = l->Column(9), x.ca2 = l->Column(10), x.cd1 = l->Column(11), x.cd2 = l->Column(12);
        x.moeda = l->Column(13), x.cotacao = l->Column(14), x.aberto = l->Column(15), x.recibo = l->Column(16);
        x.obs = l->Column(17);
        linhas.push_back(std::move(x));
    }
    if (linhas.empty()) Recusa("Não há títulos a liquidar nesta transação de pagamento!");
    return linhas;
}

// One movement of the transaction's account.
Variant NovoMovimento(db::Connection& k, const std::vector<Variant>& cab, int64_t valor, const Variant& documento,
                      const Variant& nominal, const Variant& vencimento) {
    const Variant movimento = Proximo(k, "KORVA_FIN.SQ_MOVIMENTO_BANCARIO");
    k.Execute("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, "
              "DATA_MOVIMENTO, CODIGO_HISTORICO, ESPECIE, DOCUMENTO, NOMINAL, VALOR, ORIGEM, CODIGO_EMPRESA, "
              "DATA_VENCIMENTO, SITUACAO) VALUES (:1, :2, TRUNC(:3), :4, :5, :6, :7, :8, 'P', :9, TRUNC(:10), 'N')",
              {movimento, cab[0], cab[1], cab[2], cab[8], documento.IsNullOrEmpty() ? Variant("-") : documento, nominal,
               Valor(valor), cab[7], vencimento});
    return movimento;
}

std::string NumeroTitulo(db::Connection& k, const Variant& titulo) {
    return Primeiro(k, "SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {titulo})
        .AsString();
}

// With the new settlement row written: the principal settled may not pass the
// title's value, whatever other workstations paid meanwhile. Each conversion
// between two currencies may round by up to half a unit of the payment
// currency, which is let through. What stays open.
int64_t RecusaAcimaDoAberto(db::Connection& k, const Variant& titulo, int64_t abertoAntes) {
    const int64_t valor =
        Centavos(Primeiro(k, "SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {titulo}));
    const std::vector<BaixaTituloPagar> baixas = LeBaixasTituloPagar(k, titulo, std::nullopt);
    int64_t folga = 0;
    for (const BaixaTituloPagar& b : baixas)
        if (b.fator > 0 && b.fator != 1) folga += static_cast<int64_t>(std::ceil(0.5 / b.fator + 0.5));
    const SaldoTituloPagar saldo = CalculaSaldoTituloPagar(valor, baixas);
    if (saldo.principal <= valor + folga) return saldo.aberto;
    Recusa("O Valor da Baixa do Título " + NumeroTitulo(k, titulo) +
           " ultrapassa o Valor Aberto! O Saldo disponível é R$ " +
           rtl::FormatFloat("##,###,##0.00", Valor(abertoAntes).AsFloat()));
}

// A line (or the piece of one) paid under a movement: its settlement row and
// effected-payment row. `liquida` on the line's last piece: the title is
// settled when the line's gross covers what is open.
void PagaLinha(db::Connection& k, const Variant& id, const Linha& x, const Variant& movimento, const Variant& data,
               const Variant& usuario, int64_t brutoLinha, bool liquida) {
    const Variant liquidado =
        Primeiro(k, "SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {x.titulo});
    if (!liquidado.IsNull()) Recusa("O título " + NumeroTitulo(k, x.titulo) + " já está liquidado!");
    RecusaTituloPagarEmLoteEletronico(k, x.titulo);
    // Read again inside the write transaction: another workstation may have
    // paid part of the title since this one's screen checked the line.
    const std::optional<SaldoTituloPagar> antes = SaldoTituloPagarNaData(k, x.titulo, std::nullopt);
    const Variant pagamento = Proximo(k, "KORVA_FIN.SQ_PAGAMENTO_TITULO");
    k.Execute("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
              "SEQUENCIAL_MOVIMENTO, DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, "
              "ACRESCIMO2, DESCONTO1, DESCONTO2, CODIGO_INDICE, VALOR_COTACAO, USUARIO, DATA_CRIACAO, OBSERVACAO, "
              "CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, NUMERO_RECIBO) VALUES "
              "(:1, :2, :3, TRUNC(:4), :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, SYSDATE, :15, :16, :17, :18, "
              ":19, :20)",
              {pagamento, x.titulo, movimento, data, x.tipo, x.bruto, x.liquido, x.a1, x.a2, x.d1, x.d2, x.moeda,
               x.cotacao, usuario, x.obs, x.ca1, x.ca2, x.cd1, x.cd2, x.recibo});
    k.Execute("INSERT INTO KORVA_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_TRANSACAO_PAGAMENTO, "
              "SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_TITULO_PAGAR, "
              "ID_PAGAMENTO_TITULO) VALUES (KORVA_FIN.SQ_TRANSACAO_PAGAR_EFETUADA.NEXTVAL, :1, :2, :3, :4, :5)",
              {id, movimento, x.titulo, x.id, pagamento});
    const int64_t resta = RecusaAcimaDoAberto(k, x.titulo, antes ? antes->aberto : 0);
    // what the line's gross leaves open, in the payment's currency, or
    // nothing left once other workstations' parts are counted
    if (liquida && (brutoLinha >= Centavos(x.aberto) || resta == 0)) {
        const int64_t n = k.Execute(
            "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TRUNC(:1), USUARIO_BAIXA = :2, CODIGO_TIPO_BAIXA = :3 "
            "WHERE SEQUENCIAL_TITULO_PAGAR = :4 AND DATA_BAIXA IS NULL",
            {data, usuario, x.tipo, x.titulo});
        if (n != 1) Recusa("O título " + x.titulo.AsString() + " já está liquidado!");
    }
    // the paid value in the title's currency, whatever the payment's
    SomaValorPagoTituloPagar(k, x.titulo, antes ? antes->liquido : 0);
}

Variant Usuario(RoutineCall& c) { return Variant(rtl::UpperCase(rtl::Trim(c.session.user))); }

// The payment of a transaction from a bank account: one movement of the
// account for the net sum of the final lines, per final line a settlement
// row and an effected-payment row; a title with nothing left open is
// settled. It runs inside the caller's write transaction; a title settled
// meanwhile by another workstation refuses the whole payment.
Variant LiquidacaoTitulos(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant id = c.args.at(0);
    const std::vector<Variant> cab = Cabecalho(k, id);
    const std::vector<Linha> linhas = LinhasFinais(k, id);
    int64_t total = 0;
    for (const Linha& x : linhas) total += Centavos(x.liquido);
    Variant movimento = Variant::Null();
    if (!cab[0].IsNullOrEmpty() && total > 0) movimento = NovoMovimento(k, cab, total, cab[4], cab[5], cab[6]);
    const Variant usuario = Usuario(c);
    for (const Linha& x : linhas) PagaLinha(k, id, x, movimento, cab[1], usuario, Centavos(x.bruto), true);
    k.Execute("DELETE FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1", {id});
    return Variant::Null();
}

// The payment by the own cheques of TEMP_PAG_CHEQUES: one movement per
// cheque, the lines spread over the cheques in their order. A line that
// crosses into the next cheque gets a settlement row per cheque: the first
// part with its additions and discounts, the rest without. The cheques must
// add up to the lines.
Variant LiquidacaoTitulosCheques(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant id = c.args.at(0);
    const std::vector<Variant> cab = Cabecalho(k, id);
    if (cab[0].IsNullOrEmpty()) Recusa("Conta corrente não informada na transação de pagamento!");
    std::vector<Linha> linhas = LinhasFinais(k, id);
    struct Cheque {
        int64_t valor;
        Variant documento, nominal, vencimento;
    };
    std::vector<Cheque> cheques;
    int64_t totalCheques = 0, totalLinhas = 0;
    {
        auto q = k.Prepare("SELECT VALOR, DOCUMENTO, NOMINAL, DATA_VENCIMENTO FROM KORVA_FIN.TEMP_PAG_CHEQUES "
                           "ORDER BY ID_TEMP_PAG_CHEQUES");
        while (q->Step()) {
            Cheque ch{Centavos(q->Column(0)), q->Column(1), q->Column(2), q->Column(3)};
            if (ch.valor <= 0) Recusa("Atenção! Informe o valor do cheque!");
            totalCheques += ch.valor;
            cheques.push_back(std::move(ch));
        }
    }
    for (const Linha& x : linhas) totalLinhas += Centavos(x.liquido);
    if (cheques.empty()) Recusa("Nenhum cheque informado para a liquidação!");
    if (totalCheques != totalLinhas)
        Recusa("A somatória dos cheques " + Valor(totalCheques).AsString() +
               " deve ser igual ao valor total do pagamento " + Valor(totalLinhas).AsString() + "!");

    const Variant usuario = Usuario(c);
    size_t i = 0;
    int64_t restoCheque = cheques[0].valor;
    Variant movimento = NovoMovimento(k, cab, cheques[0].valor, cheques[0].documento, cheques[0].nominal,
                                      cheques[0].vencimento);
    for (Linha& x : linhas) {
        const int64_t liquido = Centavos(x.liquido), bruto = Centavos(x.bruto);
        int64_t resto = liquido;
        bool primeira = true;
        while (resto > 0) {
            if (restoCheque == 0) {
                ++i;
                restoCheque = cheques[i].valor;
                movimento = NovoMovimento(k, cab, cheques[i].valor, cheques[i].documento, cheques[i].nominal,
                                          cheques[i].vencimento);
            }
            const int64_t parte = std::min(resto, restoCheque);
            Linha p = x;
            if (parte < liquido) {
                // the first part keeps the line's charges: its gross shrinks by what moves on
                p.liquido = Valor(parte);
                p.bruto = primeira ? Valor(bruto - (liquido - parte)) : Valor(parte);
                if (!primeira) p.a1 = p.a2 = p.d1 = p.d2 = Variant(0.0);
            }
            resto -= parte;
            restoCheque -= parte;
            PagaLinha(k, id, p, movimento, cab[1], usuario, bruto, resto == 0);
            primeira = false;
        }
    }
    k.Execute("DELETE FROM KORVA_FIN.TEMP_PAG_CHEQUES");
    k.Execute("DELETE FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1", {id});
    return Variant::Null();
}

// The cheque list goes with a cancelled payment (the list is the connection's own).
Variant CancelaTransacaoPagamentoCheques(RoutineCall& c) {
    c.connection.Execute("DELETE FROM KORVA_FIN.TEMP_PAG_CHEQUES");
    return CancelaTransacaoPagamento(c);
}

// The payment by the advances of TEMP_PAG_ADIANTAMENTOS: per final line a
// payment without bank movement and an effected-payment row; the advances
// are spread over the lines in their order, each part recorded against its
// advance title (what ValorCompensacaoAdiantamento counts). The advances
// must add up to the lines; the list is emptied after.
Variant LiquidacaoTituloAdiantamento(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant id = c.args.at(0);
    const std::vector<Variant> cab = Cabecalho(k, id);
    const std::vector<Linha> linhas = LinhasFinais(k, id);
    struct Adiantamento {
        Variant titulo;
        int64_t valor;
    };
    std::vector<Adiantamento> adiantamentos;
    int64_t totalAdiantamentos = 0, totalLinhas = 0;
    {
        auto q = k.Prepare("SELECT SEQUENCIAL_TITULO_ADIANTAMENTO, VALOR, VALOR_ABERTO_ADIANTAMENTO "
                           "FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS ORDER BY ID_TEMP_PAG_ADIANTAMENTOS");
        // the advances keep what was typed: whole cents, an exact half to the even cent, as the dialog
        const auto centavosPar = [](const Variant& v) -> int64_t {
            if (v.IsNullOrEmpty()) return 0;
            const std::string t = rtl::FixedDecimalHalfEven(v.AsFloat(), 2);
            const bool negativo = !t.empty() && t[0] == '-';
            const std::string digitos = rtl::StringReplace(negativo ? t.substr(1) : t, ".", "");
            return (negativo ? -1 : 1) * std::stoll(digitos);
        };
        while (q->Step()) {
            const int64_t valor = centavosPar(q->Column(1));
            if (valor <= 0) continue;
            // what is open now: another workstation may have used the advance since it was chosen
            const Variant agora = Primeiro(
                k,
                "SELECT T.VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA VN "
                "WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0) - "
                "KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(T.SEQUENCIAL_TITULO_PAGAR) - "
                "KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(T.ID_ADIANTAMENTO_FORNECEDOR) "
                "FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :1",
                {q->Column(0)});
            if (valor > centavosPar(q->Column(2)) || valor > centavosPar(agora))
                Recusa("O valor do adiantamento ultrapassa o seu valor em aberto!");
            totalAdiantamentos += valor;
            adiantamentos.push_back({q->Column(0), valor});
        }
    }
    for (const Linha& x : linhas) totalLinhas += Centavos(x.liquido);
    if (adiantamentos.empty()) Recusa("ATENÇÃO! Não existem adiantamentos lançados!");
    if (totalAdiantamentos != totalLinhas)
        Recusa("ATENÇÃO! O Valor Total dos Adiantamentos é diferente do Valor Total dos Títulos. Por favor verifique.");
    const Variant usuario = Usuario(c);
    size_t i = 0;
    int64_t restoAdiantamento = adiantamentos[0].valor;
    for (const Linha& x : linhas) {
        const Variant liquidado =
            Primeiro(k, "SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {x.titulo});
        if (!liquidado.IsNull()) Recusa("O título " + x.titulo.AsString() + " já está liquidado!");
        RecusaTituloPagarEmLoteEletronico(k, x.titulo);
        const int64_t pagoAntes = LiquidoPagoTituloPagar(k, x.titulo);
        const Variant fatura = Proximo(k, "KORVA_FIN.SQ_PAGAMENTO_FATURA");
        k.Execute("INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
                  "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, "
                  "CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, ORIGEM_LANCAMENTO, USUARIO, "
                  "DATA_CRIACAO, OBSERVACAO, NUMERO_RECIBO, ID_TRANSACAO_PAGAMENTO) VALUES (:1, :2, TRUNC(:3), :4, :5, "
                  ":6, :7, :8, :9, :10, :11, :12, :13, :14, 'ADT', :15, SYSDATE, :16, :17, :18)",
                  {fatura, x.titulo, cab[1], x.tipo, x.bruto, x.liquido, x.a1, x.a2, x.d1, x.d2, x.ca1, x.ca2, x.cd1,
                   x.cd2, usuario, x.obs, x.recibo, id});
        k.Execute("INSERT INTO KORVA_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_TRANSACAO_PAGAMENTO, "
                  "SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_TITULO_PAGAR, ID_PAGAMENTO_FATURA) VALUES "
                  "(KORVA_FIN.SQ_TRANSACAO_PAGAR_EFETUADA.NEXTVAL, :1, :2, :3, :4)",
                  {id, x.titulo, x.id, fatura});
        int64_t resto = Centavos(x.liquido);
        while (resto > 0) {
            if (restoAdiantamento == 0) restoAdiantamento = adiantamentos[++i].valor;
            const int64_t parte = std::min(resto, restoAdiantamento);
            k.Execute("INSERT INTO KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (ID_PAGAMENTO_TIT_ADIANTAMENTO, "
                      "SEQUENCIAL_TITULO_ADIANTAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_BAIXA, VALOR_PAGO, "
                      "ID_TRANSACAO_PAGAMENTO, ID_PAGAMENTO_FATURA) VALUES "
                      "(KORVA_FIN.SQ_PAGAMENTO_TIT_ADIANTAMENTO.NEXTVAL, :1, :2, TRUNC(:3), :4, :5, :6)",
                      {adiantamentos[i].titulo, x.titulo, cab[1], Valor(parte), id, fatura});
            resto -= parte;
            restoAdiantamento -= parte;
        }
        if (Centavos(x.bruto) >= Centavos(x.aberto)) {
            const int64_t n = k.Execute(
                "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TRUNC(:1), USUARIO_BAIXA = :2, CODIGO_TIPO_BAIXA = :3 "
                "WHERE SEQUENCIAL_TITULO_PAGAR = :4 AND DATA_BAIXA IS NULL",
                {cab[1], usuario, x.tipo, x.titulo});
            if (n != 1) Recusa("O título " + x.titulo.AsString() + " já está liquidado!");
        }
        SomaValorPagoTituloPagar(k, x.titulo, pagoAntes);
    }
    k.Execute("DELETE FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS");
    k.Execute("DELETE FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1", {id});
    return Variant::Null();
}

}  // namespace

void RegisterTransacaoPagamentoRoutines(db::RoutineRegistry& r) {
    const std::string p = "KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.";
    r.Add({p + "GERA_TRANSACAO_PAGAMENTO", std::vector<ParamMode>(5, ParamMode::In), false, GeraTransacaoPagamento});
    r.Add({p + "CANCELA_TRANSACAO_PAGAMENTO", {ParamMode::In}, false, CancelaTransacaoPagamento});
    r.Add({p + "CANCELA_TRANSACAO_PAGAMENTO_CH", {ParamMode::In}, false, CancelaTransacaoPagamentoCheques});
    // The offset variant keeps nothing of its own here yet.
    r.Add({p + "CANCELA_TRANSACAO_PAG_COMP", {ParamMode::In}, false, CancelaTransacaoPagamento});
    r.Add({p + "CANCELA_TRANSACAO_PAGTO_ADTO", {ParamMode::In}, false, CancelaTransacaoPagamentoAdiantamento});
    r.Add({p + "LIQUIDACAO_TITULOS", {ParamMode::In}, false, LiquidacaoTitulos});
    // (id) or (id, receipt, keep the cheques' values): with a receipt, its link first
    r.Add({p + "LIQUIDACAO_TITULOS_CHEQUES", std::vector<ParamMode>(3, ParamMode::In), false, [](RoutineCall& c) {
               if (!c.args.at(1).IsNullOrEmpty() && c.args[1].AsFloat() != 0)
                   c.connection.Execute("INSERT INTO KORVA_FIS.RELACIONAMENTO_COMPROVANTE (ID_RELACIONAMENTO, "
                                        "ID_COMPROVANTE_RETENCAO, ID_TRANSACAO_PAGAMENTO) VALUES "
                                        "(KORVA_FIS.SQ_RELACIONAMENTO_COMPROVANTE.NEXTVAL, :1, :2)",
                                        {c.args[1], c.args.at(0)});
               return LiquidacaoTitulosCheques(c);
           }});
    r.Add({p + "LIQUIDACAO_TITULO_ADIANTAMENTO", {ParamMode::In}, false, LiquidacaoTituloAdiantamento});
    // (title): the refusal of a payment of a title an electronic payment batch holds, for the screens' blocks.
    r.Add({p + "VERIFICA_PAGAMENTO_ELETRONICO", {ParamMode::In}, false, [](RoutineCall& c) {
               RecusaTituloPagarEmLoteEletronico(c.connection, c.args.at(0));
               return Variant::Null();
           }});
    // Days from the original due date to the day (the payment screens' one rule); 0 without a date.
    r.Add({"KORVA_FIN.DIAS_ATRASO", {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args[0].IsNullOrEmpty()) return Variant(0);
               const double dia = c.args[1].IsNullOrEmpty() ? rtl::Date() : c.args[1].AsDateTime();
               return Variant(DiasAtraso(c.args[0].AsDateTime(), dia));
           }});
    // What other titles were paid with the advance title.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO", {ParamMode::In}, true, [](RoutineCall& c) {
               return Variant(Numero(Primeiro(c.connection,
                                              "SELECT SUM(VALOR_PAGO) FROM KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO "
                                              "WHERE SEQUENCIAL_TITULO_ADIANTAMENTO = :1",
                                              {c.args.at(0)})));
           }});
    // What the supplier gave back of the advance: the receivable titles that reimburse it.
    r.Add({"KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO", {ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args.at(0).IsNullOrEmpty()) return Variant(0.0);
               return Variant(Numero(Primeiro(c.connection,
                                              "SELECT SUM(T.VALOR) FROM KORVA_FIN.ADIANTAMENTO_RESARCIMENTO R "
                                              "JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = "
                                              "R.SEQUENCIAL_TITULO_RECEBER WHERE R.ID_ADIANTAMENTO_FORNECEDOR = :1",
                                              {c.args.at(0)})));
           }});
    // The title's IVA withholding (a column of the title).
    r.Add({"KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.VALOR_RETENCAO_TITULO", {ParamMode::In}, true, [](RoutineCall& c) {
               return Variant(Numero(Primeiro(c.connection,
                                              "SELECT VALOR_RETENCAO FROM KORVA_FIN.TITULO_PAGAR WHERE "
                                              "SEQUENCIAL_TITULO_PAGAR = :1",
                                              {c.args.at(0)})));
           }});
}

}  // namespace database
