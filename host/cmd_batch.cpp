// erphost approve and erphost batch: stand-ins for the host's approval and
// payment-batch screens. approve records an approval (or a visa) of payable
// titles; batch gathers, for one company account and payment date, the
// modality rows paid through that account's bank into one approved batch
// that erphost remittance can send, each title for no more than it has open.
// Each runs in one write transaction and writes nothing when any title is
// refused.
#include <algorithm>
#include <optional>
#include <ostream>
#include <regex>

#include "database/routines/ValorTituloPagar.h"
#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/HostSession.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

// Takes one to ten digits only, so an empty text, a sign or a space is a usage error and
// std::stoll cannot overflow: the largest text accepted, 9999999999, fits an int64_t. Leading
// zeros are harmless, as "0012" gives 12.
int64_t Key(const std::string& text, const char* what) {
    static const std::regex digits("[0-9]{1,10}");
    if (!std::regex_match(text, digits)) throw UsageError{std::string(what) + " '" + text + "' is not a number"};
    return std::stoll(text);
}

// Binds the parameters by position, from 0, and returns the first column of the first row. Null
// comes back both for no row and for a NULL column, so a caller that must tell the two apart wraps
// the column in NVL.
rtl::Variant First(db::Connection& c, const std::string& sql, const std::vector<rtl::Variant>& params) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : rtl::Variant::Null();
}

// A payable title by the name the clerk knows it.
std::string Title(db::Connection& c, int64_t key) {
    // A key with no row, or a title with no number, still gets a name: TitleName then receives an
    // empty text and the key, so refusals can also be worded for titles that do not exist.
    const rtl::Variant number =
        First(c, "SELECT TRIM(NUMERO_TITULO) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1",
              {rtl::Variant(key)});
    return TitleName(number.IsNull() ? std::string() : number.AsString(), key);
}

// The payable title's company and number, for RefuseOtherCompanies.
const char* const kTitleCompany =
    "SELECT CODIGO_EMPRESA, NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1";

// Runs body in one write transaction; any failure undoes all of it.
template <class F>
void InTransaction(db::Connection& c, F body) {
    // Only an exception rolls back. A body that merely returns is committed, so the callers' early
    // return on a refusal has to come before their first write.
    c.StartTransaction();
    try {
        body();
        // Commit stands inside the try so that a failing commit is rolled back too.
        c.Commit();
    } catch (...) {
        c.Rollback();
        throw;
    }
}

// What the title's rows through the bank are batched for: each row's value,
// no more in all than the title's open value (the one open-value rule) less
// what its items waiting in other batches carry; a bar code's amount is fixed,
// so a row that would carry less is refused. The refusal's text, "" when the
// rows were added to items.
template <class Item>
std::string BatchedValues(db::Connection& c, int64_t title, const std::string& rows, const rtl::Variant& bank,
                          std::vector<Item>& items) {
    const std::string name = Title(c, title) + ": ";
    const std::optional<database::SaldoTituloPagar> balance =
        database::SaldoTituloPagarNaData(c, rtl::Variant(title), std::nullopt);
    // Amounts are whole cents from here on. No balance counts as nothing open, which ends in the
    // refusal below.
    int64_t left = balance ? balance->aberto : 0;
    // Takes off what is already promised: items with no return yet, in batches whose SITUACAO is A
    // or E. With 1000.00 open and 300.00 waiting, left goes from 100000 to 70000.
    left -= rtl::AmountToCents(
        First(c, "SELECT NVL(SUM(I.VALOR_PAGAMENTO), 0) FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I "
                 "JOIN KORVA_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = I.SEQUENCIAL_PAGAMENTO "
                 "WHERE I.SEQUENCIAL_TITULO_PAGAR = :1 AND I.RETORNO IS NULL AND P.SITUACAO IN ('A', 'E')",
              {rtl::Variant(title)})
            .AsFloat());
    if (left <= 0) return name + "nada em aberto a pagar.\n";
    // The third column is 1 when the row has a document value, a bar code or a typed line, which
    // means its amount may not be cut. The caller's rows text supplies FROM and WHERE, and the
    // ORDER BY settles which rows draw on the balance first.
    auto st = c.Prepare("SELECT M.ID_TITULO_PAGAR_MODALIDADE, NVL(M.VALOR, 0), "
                        "CASE WHEN NVL(M.VALOR_DOCUMENTO, 0) <> 0 OR TRIM(M.CODIGO_BARRA_BOLETO) IS NOT NULL "
                        "OR TRIM(M.LINHA_DIGITAVEL_BOLETO) IS NOT NULL THEN 1 ELSE 0 END" + rows +
                        " ORDER BY M.ID_TITULO_PAGAR_MODALIDADE");
    st->Bind("1", rtl::Variant(title));
    st->Bind("2", bank);
    std::vector<Item> added;
    // Hands the balance out in row order until it is gone. With 700.00 left and plain rows of
    // 500.00, 400.00 and 300.00, the items carry 500.00 and 200.00, and the third row gets none.
    while (st->Step() && left > 0) {
        const int64_t value = rtl::AmountToCents(st->Column(1).AsFloat());
        const int64_t cents = std::min(value, left);
        // Since left is above zero here, this skips just the rows whose own value is zero or
        // negative.
        if (cents <= 0) continue;
        // In the example above, a second row with a bar code would need 400.00 with 200.00 left,
        // so the whole title is refused instead of cutting the row.
        if (cents < value && st->Column(2).AsInteger() == 1)
            return name + "o código de barras é de " + rtl::FormatFloat("#,##0.00", value / 100.0) + ", mas só " +
                   rtl::FormatFloat("#,##0.00", left / 100.0) + " está em aberto; corrija antes a modalidade.\n";
        // Collected apart from items, so a refusal on a later row leaves the caller's list
        // untouched.
        added.push_back({title, st->Column(0), cents});
        left -= cents;
    }
    if (added.empty()) return name + "nada em aberto a pagar.\n";
    items.insert(items.end(), added.begin(), added.end());
    return {};
}

}  // namespace

// Works in two passes inside one transaction: the first checks every title and gathers all the
// refusals, the second writes only if there were none. The clerk thus sees every problem at once.
int RunApprove(CommandContext& context) {
    Arguments args(context.args);
    const bool visa = args.Flag("--visa");
    std::vector<int64_t> titles;
    for (const std::string& a : context.args)
        if (a != "--visa") {
            if (a.rfind("--", 0) == 0) throw UsageError{"unknown option '" + a + "'"};
            titles.push_back(Key(a, "TITLE"));
        }
    if (titles.empty()) throw UsageError{"no TITLE given"};
    HostSession session;
    auto c = OpenSession(context.options, &session);
    RequireRight(*c, session, "F_TITULO_PAGAR", "NO_UPDATE", visa ? "vistar títulos a pagar" : "aprovar títulos a pagar");
    RefuseOtherCompanies(*c, session, "o título", kTitleCompany, titles);
    // The same letter goes to the approval record and to the title. When the configuration demands
    // approval, RunBatch accepts only A, so a title left at V is refused there.
    const std::string kind = visa ? "V" : "A";
    std::string refused;
    InTransaction(*c, [&] {
        for (int64_t t : titles) {
            // NVL turns an unsettled title into '-', so Null can only mean that the title does not
            // exist.
            const rtl::Variant settled =
                First(*c, "SELECT NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), '-') FROM KORVA_FIN.TITULO_PAGAR "
                          "WHERE SEQUENCIAL_TITULO_PAGAR = :1",
                      {rtl::Variant(t)});
            if (settled.IsNull()) refused += Title(*c, t) + ": não existe.\n";
            else if (settled.AsString() != "-") refused += Title(*c, t) + ": já liquidado em " + settled.AsString() + ".\n";
        }
        if (!refused.empty()) return;
        for (int64_t t : titles) {
            c->Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, "
                       "TIPO, USUARIO, DATA) VALUES (KORVA_FIN.SQ_TITULO_PAGAR_APROVACAO.NEXTVAL, :1, :2, USER, SYSDATE)",
                       {rtl::Variant(t), rtl::Variant(kind)});
            // Exactly one row must change. Any other count throws, which also undoes the approval
            // records already inserted for earlier titles.
            if (c->Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = :1 WHERE SEQUENCIAL_TITULO_PAGAR = :2",
                           {rtl::Variant(kind), rtl::Variant(t)}) != 1)
                throw rtl::Exception(Title(*c, t) +
                                     " foi alterado por outra estação durante a aprovação. Nada foi gravado.");
        }
    });
    if (!refused.empty()) {
        context.err << "Nada foi gravado:\n" << refused;
        return 1;
    }
    for (int64_t t : titles) context.out << Title(*c, t) << (visa ? " vistado.\n" : " aprovado.\n");
    return 0;
}

int RunBatch(CommandContext& context) {
    std::string account, date;
    std::vector<int64_t> titles;
    for (size_t i = 0; i < context.args.size(); ++i) {
        const std::string& a = context.args[i];
        if (a == "--account" || a == "--date") {
            // The option consumes the next argument whatever it is, and when an option is repeated
            // the last value wins.
            if (i + 1 >= context.args.size()) throw UsageError{a + " needs a value"};
            (a == "--account" ? account : date) = context.args[++i];
        } else if (a.rfind("--", 0) == 0) {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            titles.push_back(Key(a, "TITLE"));
        }
    }
    if (account.empty() || date.empty()) throw UsageError{"--account and --date are required"};
    const int64_t accountKey = Key(account, "account");
    static const std::regex day("[0-9]{2}/[0-9]{2}/[0-9]{4}");
    // The pattern guarantees digits at fixed places for the substr and stoi calls below. It checks
    // the shape only: 31/02/2030 passes here and is refused by TryEncodeDate.
    if (!std::regex_match(date, day)) throw UsageError{"--date '" + date + "' is not DD/MM/YYYY"};
    rtl::TDateTime paymentDay = 0;
    if (!rtl::TryEncodeDate(std::stoi(date.substr(6, 4)), std::stoi(date.substr(3, 2)), std::stoi(date.substr(0, 2)),
                            paymentDay))
        throw rtl::Exception("A data do pagamento " + date + " não existe. Nada foi gravado.");
    if (titles.empty()) throw UsageError{"no TITLE given"};
    HostSession session;
    auto c = OpenSession(context.options, &session);
    // The second column words the account for the message. NVL2 adds the hyphen only when there is
    // a check digit, giving for example "1234-5 do banco 99".
    RefuseOtherCompanies(*c, session, "a conta",
                         "SELECT CODIGO_EMPRESA, NUMERO_CONTA || NVL2(DIGITO_CONTA, '-', '') || DIGITO_CONTA || "
                         "' do banco ' || CODIGO_BANCO FROM KORVA_FIN.CONTA_CORRENTE "
                         "WHERE SEQUENCIAL_CONTA_CORRENTE = :1",
                         {accountKey});
    // These are declared outside the transaction body because the messages after it need them.
    std::string refused;
    rtl::Variant batch;
    int paid = 0;  // titles in the batch
    int64_t cents = 0;
    InTransaction(*c, [&] {
        auto st = c->Prepare("SELECT C.CODIGO_EMPRESA, C.CODIGO_BANCO FROM KORVA_FIN.CONTA_CORRENTE C "
                             "WHERE C.SEQUENCIAL_CONTA_CORRENTE = :1");
        st->Bind(0, rtl::Variant(accountKey));
        if (!st->Step()) throw rtl::Exception("A conta de chave " + account + " não existe. Nada foi gravado.");
        const rtl::Variant company = st->Column(0), bank = st->Column(1);
        const rtl::Variant approval = First(*c, "SELECT NVL(APROVACAO_PAGAMENTO, 0) FROM KORVA.CONFIG_KORVA", {});
        // A missing configuration row or any value other than 1 means approval is not demanded.
        const bool needsApproval = !approval.IsNull() && approval.AsInteger() == 1;
        // Rows paid through the account's bank with no item but rejected ones.
        const std::string rows =
            " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.SEQUENCIAL_TITULO_PAGAR = :1"
            " AND M.CODIGO_BANCO_MODALIDADE = :2 AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I"
            " WHERE I.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE AND NVL(I.RETORNO, '-') <> 'R')";
        // In the text above, NVL makes an item with no return yet count as taken. A bare NULL <>
        // 'R' would not be true, and a row waiting in another batch would be picked again. Item's
        // cents is the amount granted, which can be below the row's value.
        struct Item {
            int64_t title;
            rtl::Variant row;
            int64_t cents;
        };
        std::vector<Item> items;
        for (int64_t t : titles) {
            auto q = c->Prepare("SELECT CODIGO_EMPRESA, NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), '-'), "
                                "NVL(SITUACAO_APROVACAO, 'N') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1");
            q->Bind(0, rtl::Variant(t));
            const std::string name = Title(*c, t) + ": ";
            if (!q->Step()) {
                refused += name + "não existe.\n";
                continue;
            }
            // The first test that matches gives the title's only refusal. Counting the rows before
            // BatchedValues separates "no row through this bank" from "nothing open".
            if (q->Column(1).AsString() != "-") refused += name + "já liquidado em " + q->Column(1).AsString() + ".\n";
            else if (needsApproval && q->Column(2).AsString() != "A") refused += name + "não aprovado.\n";
            else if (q->Column(0).IsNull() || q->Column(0).AsFloat() != company.AsFloat())
                refused += name + "é de outra empresa que a da conta.\n";
            else if (First(*c, "SELECT COUNT(*)" + rows, {rtl::Variant(t), bank}).AsInteger() == 0)
                refused += name + "nenhuma modalidade de pagamento pelo banco " + bank.AsString() + " a pagar.\n";
            else
                refused += BatchedValues(*c, t, rows, bank, items);
        }
        // Past this point each title has put at least one item in the list, so the batch cannot be
        // empty.
        if (!refused.empty()) return;
        batch = First(*c, "SELECT KORVA_FIN.SQ_PAGAMENTO_ELETRONICO.NEXTVAL FROM DUAL", {});
        // NUMERO_PAGAMENTO runs per company and starts at 1, unlike the key drawn from the
        // sequence. SITUACAO A makes BatchedValues count this batch's waiting items against the
        // open value in later runs.
        c->Execute("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, CODIGO_EMPRESA, "
                   "SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, SITUACAO, TIPO) "
                   "VALUES (:1, (SELECT NVL(MAX(NUMERO_PAGAMENTO), 0) + 1 FROM KORVA_FIN.PAGAMENTO_ELETRONICO "
                   "WHERE CODIGO_EMPRESA = :2), :2, :3, TO_DATE(:4, 'DD/MM/YYYY'), 'A', 'E')",
                   {batch, company, rtl::Variant(accountKey), rtl::Variant(date)});
        std::vector<int64_t> distinct;
        // The total is summed in whole cents to avoid rounding drift. A title paid through three
        // rows counts once in paid.
        for (const Item& item : items) {
            cents += item.cents;
            if (std::find(distinct.begin(), distinct.end(), item.title) == distinct.end()) distinct.push_back(item.title);
        }
        paid = static_cast<int>(distinct.size());
        for (const Item& item : items)
            c->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                       "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, TIPO, "
                       "VALOR_PAGAMENTO) VALUES (KORVA_FIN.SQ_ITEM_PAGAMENTO_ELETRONICO.NEXTVAL, :1, :2, :3, 'D', :4)",
                       {batch, rtl::Variant(item.title), item.row,
                        rtl::Variant(static_cast<double>(item.cents) / 100.0)});
    });
    // On a refusal batch is still Null, so this return must come before the success message.
    if (!refused.empty()) {
        context.err << "Nada foi gravado:\n" << refused;
        return 1;
    }
    context.out << "Lote " << batch.AsString() << " criado com " << Count(paid, "título", "títulos") << ", "
                << rtl::FormatFloat("#,##0.00", static_cast<double>(cents) / 100.0) << " a pagar em " << date
                << "; envie-o em \"Remessa de Pagamento Eletrônico\".\n";
    return 0;
}

}  // namespace erphost
