// Server routines of the slip run: the title's our-number drawn from its
// bank's or account's counter, the slip's fine, the instalment of a title
// number, the printed assignor code, and the complementary title made from
// a title whose slip was issued (and undone while its slip is not).
#include <algorithm>
#include <cmath>
#include <vector>

#include "database/Database.h"
#include "database/routines/RotinaServidor.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

std::string Texto(const Variant& v) { return v.IsNull() ? std::string() : rtl::Trim(v.AsString()); }

std::string Digitos(const std::string& s) {
    std::string d;
    for (char ch : s)
        if (ch >= '0' && ch <= '9') d += ch;
    return d;
}

// The number 1 + the counter, written without decimals.
std::string NumeroInteiro(double v) { return rtl::FloatToStr(std::floor(v)); }

// The bank refuses an our-number outside the range agreed for the account:
// a counter still below the range starts at its first number, one past its
// end is refused by name and nothing is used up (the caller rolls back).
double DentroDaFaixa(RoutineCall& c, const std::string& tipo, const Variant& banco, const Variant& conta,
                     double numero) {
    if (conta.IsNull()) return numero;
    auto f = c.connection.Prepare(
        "SELECT CC.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_FIM, CC.NUMERO_CONTA || '-' || CC.DIGITO_CONTA || ' (' || CC.NOME "
        "|| ')', B.NOME FROM KORVA_FIN.CONTA_CORRENTE CC LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = :banco "
        "WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :conta");
    f->Bind(0, banco);
    f->Bind(1, conta);
    if (!f->Step()) return numero;
    const double inicio = f->Column(0).IsNull() ? 0 : f->Column(0).AsFloat();
    if (inicio > numero) {
        numero = inicio;
        const std::string contador =
            tipo == "B" ? "UPDATE KORVA_FIN.BANCO SET NUMERO_BOLETO = :n WHERE CODIGO_BANCO = :k"
                        : "UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :n WHERE SEQUENCIAL_CONTA_CORRENTE = :k";
        if (c.connection.Execute(contador, {Variant(numero), tipo == "B" ? banco : conta}) != 1)
            throw rtl::Exception("GERANOSSONUMERO: contador não levado ao início da faixa");
    }
    if (!f->Column(1).IsNull() && numero > f->Column(1).AsFloat())
        servidor::Recusa("A faixa de nosso-número da conta corrente " + Texto(f->Column(2)) + " acabou! Faixa: " +
               NumeroInteiro(inicio) + " a " + NumeroInteiro(f->Column(1).AsFloat()) + "; próximo número livre: " +
               NumeroInteiro(numero) + ". Entre em contato com o Banco " + Texto(f->Column(3)) +
               ", para obter uma nova faixa.");
    return numero;
}

// Keeps an our-number already given (anything but "."); otherwise takes the
// next number of the bank's counter ('B', or no kind) or of the account's
// ('C') and writes prefix + number on the title. The caller holds the write
// transaction: the counter and the title change together or not at all.
Variant GeraNossoNumero(RoutineCall& c) {
    const Variant chave = c.args.at(0);
    auto st = c.connection.Prepare(
        "SELECT T.NUMERO_TITULO_BANCO, NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO), "
        "       CASE WHEN T.BANCO_CORRESPONDENTE IS NOT NULL THEN T.SEQ_CONTA_CORRESPONDENTE "
        "            ELSE NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) END "
        "  FROM KORVA_FIN.TITULO_RECEBER T LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO "
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :chave");
    st->Bind(0, chave);
    if (!st->Step()) throw rtl::Exception("GERANOSSONUMERO: título a receber " + Texto(chave) + " não encontrado");
    const std::string atual = Texto(st->Column(0));
    if (!atual.empty() && atual != ".") return Variant::Null();
    const Variant banco = st->Column(1);
    const Variant conta = st->Column(2);
    if (banco.IsNull()) throw rtl::Exception("GERANOSSONUMERO: título " + Texto(chave) + " sem banco");

    auto b = c.connection.Prepare(
        "SELECT NVL(TIPO_NUMERACAO_BOLETO, 'B'), PREFIXO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :banco");
    b->Bind(0, banco);
    if (!b->Step()) throw rtl::Exception("GERANOSSONUMERO: banco " + Texto(banco) + " não cadastrado");
    const std::string tipo = rtl::UpperCase(Texto(b->Column(0)));
    std::string prefixo = Texto(b->Column(1));
    double numero = 0;
    if (tipo == "B") {
        if (c.connection.Execute("UPDATE KORVA_FIN.BANCO SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 "
                                 "WHERE CODIGO_BANCO = :banco", {banco}) != 1)
            throw rtl::Exception("GERANOSSONUMERO: contador do banco " + Texto(banco) + " não atualizado");
        auto n = c.connection.Prepare("SELECT NUMERO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :banco");
        n->Bind(0, banco);
        n->Step();
        numero = n->Column(0).AsFloat();
        if (!conta.IsNull()) {
            auto p = c.connection.Prepare(
                "SELECT PREFIXO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
            p->Bind(0, conta);
            if (p->Step() && !Texto(p->Column(0)).empty()) prefixo = Texto(p->Column(0));
        }
    } else if (tipo == "C") {
        if (conta.IsNull())
            throw rtl::Exception("GERANOSSONUMERO: título " + Texto(chave) + " sem conta corrente");
        if (c.connection.Execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 "
                                 "WHERE SEQUENCIAL_CONTA_CORRENTE = :conta", {conta}) != 1)
            throw rtl::Exception("GERANOSSONUMERO: contador da conta " + Texto(conta) + " não atualizado");
        auto n = c.connection.Prepare(
            "SELECT NUMERO_BOLETO, PREFIXO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
        n->Bind(0, conta);
        n->Step();
        numero = n->Column(0).AsFloat();
        if (!Texto(n->Column(1)).empty()) prefixo = Texto(n->Column(1));
    } else {
        throw rtl::Exception("GERANOSSONUMERO: tipo de numeração '" + tipo + "' do banco " + Texto(banco) +
                             " inválido");
    }
    numero = DentroDaFaixa(c, tipo, banco, conta, numero);
    // A prefix (bank 001's 7-digit agreement, bank 104's "14") and the number
    // make the 17 digits of those banks' our-numbers.
    std::string nosso = NumeroInteiro(numero);
    if (!prefixo.empty() && prefixo.size() + nosso.size() < 17)
        nosso = prefixo + std::string(17 - prefixo.size() - nosso.size(), '0') + nosso;
    else
        nosso = prefixo + nosso;
    if (c.connection.Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :nosso "
                             "WHERE SEQUENCIAL_TITULO_RECEBER = :chave "
                             "AND (NUMERO_TITULO_BANCO IS NULL OR TRIM(NUMERO_TITULO_BANCO) = '.')",
                             {Variant(nosso), chave}) != 1)
        throw rtl::Exception("GERANOSSONUMERO: nosso número do título " + Texto(chave) + " já atribuído");
    return Variant::Null();
}

// The fine the slip announces: the value rule's fine on the whole value as
// if the title were late (before the due date the dated fine is still 0).
Variant ValorMultaBoleto(RoutineCall& c) {
    auto t = LeTituloReceberValores(c.connection, c.args.at(0));
    if (!t) return Variant::Null();
    t->vencimento = 0;
    t->moraDiaria = t->desconto = 0;
    t->abatimento = 0;
    const SaldoTituloReceber s = CalculaSaldoTituloReceber(*t, 0, 1);
    return Variant(CentavosParaValor(s.multa));
}

// The instalment of a title number: the digits after its first separator
// ("/", "-" or the company's), '1' when there are none.
Variant Parcela(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT T.NUMERO_TITULO, P.SEPARADOR_SUFIXO_PARCELA FROM KORVA_FIN.TITULO_RECEBER T "
        "LEFT JOIN KORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA "
        "WHERE T.SEQUENCIAL_TITULO_RECEBER = :chave");
    st->Bind(0, c.args.at(0));
    if (!st->Step()) return Variant::Null();
    const std::string numero = Texto(st->Column(0));
    const std::string separador = Texto(st->Column(1));
    size_t pos = std::string::npos;
    for (size_t i = 0; i < numero.size() && pos == std::string::npos; ++i)
        if (numero[i] == '/' || numero[i] == '-' || (!separador.empty() && numero[i] == separador[0])) pos = i;
    std::string parcela;
    if (pos != std::string::npos) {
        size_t fim = pos + 1;
        while (fim < numero.size() && numero[fim] >= '0' && numero[fim] <= '9') ++fim;
        parcela = numero.substr(pos + 1, fim - pos - 1);
    }
    parcela = rtl::Trim(parcela);
    while (parcela.size() > 1 && parcela[0] == '0') parcela.erase(0, 1);
    return Variant(parcela.empty() ? std::string("1") : parcela);
}

// The assignor code as the slips print it: its digits, the last one after a hyphen.
Variant FormataCodigoCedente(RoutineCall& c) {
    const std::string d = Digitos(Texto(c.args.at(1)));
    if (d.size() < 2) return d.empty() ? Variant::Null() : Variant(d);
    return Variant(d.substr(0, d.size() - 1) + "-" + d.substr(d.size() - 1));
}

double ProximaChave(RoutineCall& c, const std::string& sql) {
    auto st = c.connection.Prepare(sql);
    st->Step();
    return st->Column(0).AsFloat();
}

// A substitute ('S') takes the place of the title it was made from: that
// title is settled by conversion for its open value, the substitute's value
// as net (the updated value's charges as the addition), as a settlement by
// conversion would; a complementary slip ('C') leaves it open.
void LiquidaSubstituido(RoutineCall& c, const Variant& origem, double conversao, double valor, const Variant& novo) {
    auto tipo = c.connection.Prepare(
        "SELECT MIN(CODIGO_TIPO_BAIXA) FROM KORVA_FIN.TIPO_BAIXA WHERE TIPO = 'V' AND NVL(RECEBER, 1) = 1");
    tipo->Step();
    if (tipo->Column(0).IsNull())
        throw rtl::Exception("Não existe Tipo de Baixa de Conversão para liquidar o Título substituído!");
    auto aberto = c.connection.Prepare(
        "SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:chave, TRUNC(SYSDATE)) FROM DUAL");
    aberto->Bind(0, origem);
    aberto->Step();
    const int64_t bruto = rtl::AmountToCents(aberto->Column(0).AsFloat());
    const int64_t liquido = rtl::AmountToCents(valor);
    const auto reais = [](int64_t centavos) { return Variant(static_cast<double>(centavos) / 100.0); };
    auto numero = c.connection.Prepare(
        "SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t");
    numero->Bind(0, novo);
    numero->Step();
    c.connection.Execute(
        "INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
        " CODIGO_TIPO_BAIXA, DATA, DATA_RECEBIMENTO, VALOR_BRUTO, ACRESCIMO1, DESCONTO1, VALOR_LIQUIDO, VALOR, "
        " OBSERVACAO, SEQUENCIAL_CONVERSAO) "
        "VALUES (KORVA_FIN.SQ_RECEBIMENTO_FATURA.NEXTVAL, :titulo, :tipo, TRUNC(SYSDATE), TRUNC(SYSDATE), :bruto, "
        " :acrescimo, :desconto, :liquido, :valor, :observacao, :conversao)",
        {origem, tipo->Column(0), reais(bruto), reais(std::max<int64_t>(liquido - bruto, 0)),
         reais(std::max<int64_t>(bruto - liquido, 0)), reais(liquido), reais(liquido),
         Variant("Substituído pelo título " + Texto(numero->Column(0))), Variant(conversao)});
    c.connection.Execute("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:t); END;", {origem});
}

// A new title from the current one: the number, ledger account, collection
// species, bank, account and due date given, the open ("VA") or updated
// ("VT") value of today, no our-number and no settlement; recorded as a
// conversion of the current title.
Variant GeraTituloComplementar(RoutineCall& c) {
    const std::vector<Variant>& a = c.args;
    const Variant origem = a.at(0);
    const std::string tipoValor = rtl::UpperCase(Texto(a.at(8)));
    auto v = c.connection.Prepare(std::string("SELECT KORVA_FIN.PKG_TITULO_RECEBER.") +
                                  (tipoValor == "VA" ? "VALOR_ABERTO" : "VALOR_ATUALIZADO") +
                                  "(:chave, TRUNC(SYSDATE)) FROM DUAL");
    v->Bind(0, origem);
    if (!v->Step() || v->Column(0).IsNull())
        throw rtl::Exception("GERA_TITULO_COMPLEMENTAR: título " + Texto(origem) + " não encontrado");
    const double valor = v->Column(0).AsFloat();
    if (valor <= 0) throw rtl::Exception("GERA_TITULO_COMPLEMENTAR: título " + Texto(origem) + " sem valor em aberto");
    const double novo = ProximaChave(c, "SELECT KORVA_FIN.SQ_TITULO_RECEBER.NEXTVAL FROM DUAL");
    const int64_t n = c.connection.Execute(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        " NUMERO_TITULO, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_CLIENTE, CODIGO_CEDENTE, "
        " CODIGO_REPRESENTANTE, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
        " SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, "
        " VALOR_RECEBIDO, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, ORIGEM, MANUAL, SITUACAO_APROVACAO, "
        " OBSERVACAO, USUARIO_CRIACAO, DATA_CRIACAO, SEQUENCIAL_TITULO_ANTERIOR) "
        "SELECT :novo, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, :numero, '.', T.SEQUENCIAL_ESPECIE_TITULO, "
        " T.CODIGO_CLIENTE, T.CODIGO_CEDENTE, T.CODIGO_REPRESENTANTE, :empenho, T.CODIGO_OBJETO_CUSTO, :especie, "
        " :banco, :conta, T.CODIGO_INDICE, TRUNC(SYSDATE), :vencimento, :vencimento2, :valor, 0, T.MULTA, "
        " T.MORA_DIARIA, 0, 0, 'M', 1, 'A', T.OBSERVACAO, USER, SYSDATE, T.SEQUENCIAL_TITULO_RECEBER "
        "FROM KORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :origem",
        {Variant(novo), Variant(Texto(a.at(1))), a.at(2), a.at(3), a.at(4),
         a.at(5).IsNull() || a.at(5).AsFloat() == 0 ? Variant::Null() : a.at(5), a.at(6), a.at(6), Variant(valor),
         origem});
    if (n != 1) throw rtl::Exception("GERA_TITULO_COMPLEMENTAR: título " + Texto(origem) + " não gerado");
    // The register's own sequence when the database has it; else the next key
    // (safe: the caller holds the write transaction).
    double conversao = 0;
    try {
        conversao = ProximaChave(c, "SELECT KORVA_FIN.SQ_CONVERSAO_RECEBER.NEXTVAL FROM DUAL");
    } catch (const std::exception&) {
        conversao = ProximaChave(c, "SELECT NVL(MAX(SEQUENCIAL_CONVERSAO), 0) + 1 FROM KORVA_FIN.CONVERSAO_RECEBER");
    }
    c.connection.Execute("INSERT INTO KORVA_FIN.CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, USUARIO, "
                         "ORIGEM_PROCESSO) VALUES (:c, SYSDATE, USER, :o)",
                         {Variant(conversao), Variant(Texto(a.at(7)))});
    c.connection.Execute("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, "
                         "SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO) VALUES (:c, :o, :d)",
                         {Variant(conversao), origem, Variant(novo)});
    if (rtl::UpperCase(Texto(a.at(7))) == "S") LiquidaSubstituido(c, origem, conversao, valor, Variant(novo));
    return Variant::Null();
}

// Removes the titles made from the given one, with their conversions; a
// title whose slip was issued stays, and then nothing is removed.
Variant ExcluiTituloComplementar(RoutineCall& c) {
    const Variant origem = c.args.at(0);
    // Only the conversions this screen makes ('C' complementary, 'S' substitute).
    const std::string conversoesDoTitulo =
        "SELECT DISTINCT I.SEQUENCIAL_CONVERSAO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER I, KORVA_FIN.CONVERSAO_RECEBER C "
        "WHERE I.SEQUENCIAL_TITULO_ORIGEM = :o AND C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO "
        "AND C.ORIGEM_PROCESSO IN ('C', 'S')";
    std::vector<Variant> conversoes, titulos;
    auto q = c.connection.Prepare(conversoesDoTitulo);
    q->Bind(0, origem);
    while (q->Step()) conversoes.push_back(q->Column(0));
    for (const Variant& k : conversoes) {
        auto d = c.connection.Prepare("SELECT SEQUENCIAL_TITULO_DESTINO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER "
                                      "WHERE SEQUENCIAL_CONVERSAO = :k AND SEQUENCIAL_TITULO_DESTINO IS NOT NULL");
        d->Bind(0, k);
        while (d->Step()) titulos.push_back(d->Column(0));
    }
    for (const Variant& t : titulos) {
        auto impresso = c.connection.Prepare(
            "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :t");
        impresso->Bind(0, t);
        impresso->Step();
        if (impresso->Column(0).AsInt64() > 0) throw rtl::Exception("Operação não permitida o boleto já foi impresso!");
    }
    // The receipts a substitute wrote go with it, and the title is open again;
    // items before their conversions, conversions before the titles they point at.
    for (const Variant& k : conversoes)
        c.connection.Execute("DELETE FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_CONVERSAO = :k", {k});
    if (!conversoes.empty())
        c.connection.Execute("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:t); END;", {origem});
    for (const Variant& k : conversoes)
        c.connection.Execute("DELETE FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :k", {k});
    for (const Variant& k : conversoes)
        c.connection.Execute("DELETE FROM KORVA_FIN.CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :k", {k});
    for (const Variant& t : titulos)
        c.connection.Execute("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t", {t});
    return Variant::Null();
}

}  // namespace

void RegisterBoletoRoutines(db::RoutineRegistry& r) {
    const std::vector<ParamMode> um{ParamMode::In};
    const std::string p = "KORVA_FIN.PKG_TITULO_RECEBER.";
    r.Add({p + "GERANOSSONUMERO", um, false, GeraNossoNumero});
    r.Add({p + "VALOR_MULTA_BOLETO", um, true, ValorMultaBoleto});
    r.Add({p + "GERA_TITULO_COMPLEMENTAR", std::vector<ParamMode>(9, ParamMode::In), false, GeraTituloComplementar});
    r.Add({p + "EXCLUI_TITULO_COMPLEMENTAR", um, false, ExcluiTituloComplementar});
    r.Add({"KORVA_FIN.PARCELA", um, true, Parcela});
    r.Add({"KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE", {ParamMode::In, ParamMode::In}, true, FormataCodigoCedente});
}

}  // namespace database
