/*
 * Lists the payments of a Unibanco return file that match an item sent earlier. The header must
 * show a return of bank 409 before any detail is read. Each detail record then picks one of four
 * tables of positions, and a single body fills the row from the chosen table, so a difference
 * between record kinds belongs in the tables and not in the body. Occurrence codes and the status
 * at 376 together settle what the row says about the payment.
 */
#include "returnfiles/U_ProcessarRetornoUnibanco.h"

#include "returnfiles/HostReturnScreen.h"

#include <cstring>

#include "returnfiles/ReturnCodes.h"
#include "returnfiles/ReturnQueries.h"
#include "returnfiles/ReturnRun.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Records may differ in length here, up to 500 characters, so a short record is not refused for
// its length.
const ReturnFileShape kUnibanco{"Unibanco", 0, 500};

const std::string kItemSql = ItemQuery("/*PRG #7973*/");

// Where a record keeps its fields, by record type and kind of payment.
struct UnibancoLayout {
    // Positions count from 1, which leaves 0 free to mean that the record has no such field. The
    // tables below are filled in member order, so a new member must be added to all four at the
    // same place.
    int key, keyLen;
    int name, bank, bankLen;   // bank 0: the fixed 409
    int agency, agencyLen, agencyDigit, account, accountLen, accountDigit;
    enum class Total { TypeOne, Account, BankName, Tax } total;
    int docAmount, paidAmount;
    // Values at 376 that mark the row for processing; a layout with a single value repeats it.
    const char* processStatus[2];
    // Listed one by one because the codes are not evenly spaced: the slip's second ends at 381 and
    // its third starts at 383.
    int codes[5];              // 0: no codes
    int dueDate;
    DateOrder dueOrder;
    int payDate;               // 0: the due date is the payment date
};

const UnibancoLayout kTypeOne{273, 10, 165, 215, 3, 195, 4, 0, 199, 6, 205, UnibancoLayout::Total::TypeOne,
                              405, 488, {"17", "22"}, {0, 0, 0, 0, 0}, 399, DateOrder::DDMMYYw, 378};
const UnibancoLayout kCredit{79, 15, 106, 44, 4, 48, 4, 324, 52, 10, 325, UnibancoLayout::Total::Account,
                             66, 66, {"52", "52"}, {384, 386, 388, 400, 402}, 253, DateOrder::DDMMYYw, 351};
const UnibancoLayout kSlip{231, 15, 106, 44, 4, 0, 0, 0, 0, 0, 0, UnibancoLayout::Total::BankName,
                           66, 66, {"52", "52"}, {378, 380, 383, 385, 387}, 253, DateOrder::DDMMYYw, 100};
const UnibancoLayout kTax{357, 11, 13, 0, 0, 2, 4, 0, 6, 6, 12, UnibancoLayout::Total::Tax,
                          66, 66, {"52", "52"}, {384, 386, 388, 400, 402}, 351, DateOrder::YYMMDD, 0};

// Record type 1 has one layout whatever its kind; for other records the kind at 65 decides. A kind
// without a layout, such as '5', gives null, which the caller must test.
const UnibancoLayout* LayoutOf(const ReturnRecord& rec) {
    if (rec.At(1) == '1') return &kTypeOne;
    const char kind = rec.At(65);
    // strchr also finds the closing zero of its string, so without the first test a '\0' would
    // count as a credit.
    if (kind != '\0' && std::strchr("0123478", kind)) return &kCredit;
    if (kind == '9') return &kSlip;
    if (kind == '6') return &kTax;
    return nullptr;
}

}  // namespace

void ProcessarRetornoUnibanco(ReturnScreen& tela) {
    RunReturnRoutine(tela, kUnibanco, [](ReturnRun& run) {
        // The header says what the file is: "02" a return, "01" a remittance, and the bank at 67-69.
        const ReturnRecord header = run.Line(0);
        // Tested before the bank, so a remittance ends with the warning and not with the message
        // about another bank.
        if (header.At(2) == '1') {
            run.RefuseRemittance();
            return;
        }
        const std::string bank(header.Raw(67, 3));
        if (header.Raw(1, 2) != "02" || bank != "409")
            throw rtl::Exception("Arquivo de retorno de outro banco: o arquivo não é um retorno do Unibanco (banco " +
                                 bank + ").");
        int index = 0;
        const int last = run.LineCount() - 1;
        // The first line is the header and is not looked at.
        run.EachLine(1, run.LineCount(), [&](const ReturnRecord& rec) {
            const char type = rec.At(1);
            if (type != '1' && type != '2') {
                // Number() counts from 1 and `last` from 0: in a file of 10 lines the trailer has
                // number 10 and `last` is 9, so it is not counted as ignored.
                if (rec.Number() - 1 != last) run.Ignore();
                return;
            }
            // Taken before the layout is known, so records that are ignored or not found still use
            // up a number.
            const int id = ++index;
            const UnibancoLayout* lay = LayoutOf(rec);
            if (!lay) {
                run.Ignore();
                return;
            }
            const std::string number = rec.Field(lay->key, lay->keyLen);
            const auto key = WholeNumber(number);
            // A record without a usable key, or whose item is not found below, is dropped without
            // being counted as ignored.
            if (!key) return;
            const auto item = run.Items().PaymentItem(*key, kItemSql);
            if (!item) return;

            ReturnRow& row = run.AddRow();
            row.SetNumber(RetCol::ID, id);
            row.SetText(RetCol::FORNECEDOR, rec.Field(lay->name, 30));
            row.SetNumberText(RetCol::BANCO, lay->bank ? rec.Field(lay->bank, lay->bankLen) : "409");
            // Fields at position 0 are skipped and stay unset in the row, as the slip's agency and
            // account do.
            if (lay->agency) row.SetText(RetCol::AGENCIA, rec.Field(lay->agency, lay->agencyLen));
            if (lay->agencyDigit) row.SetText(RetCol::DIGITO_AGENCIA, rec.Field(lay->agencyDigit, 1));
            if (lay->account) row.SetNumberText(RetCol::CONTA_CORRENTE, rec.Field(lay->account, lay->accountLen));
            if (lay->accountDigit) row.SetText(RetCol::DIGITO_CONTA_CORRENTE, rec.Field(lay->accountDigit, 1));
            const std::string bank = row.AsText(RetCol::BANCO);
            const std::string name = row.AsText(RetCol::FORNECEDOR);
            switch (lay->total) {
                case UnibancoLayout::Total::TypeOne:
                    row.SetText(RetCol::CAMPO_TOTAL, bank + "/" + row.AsText(RetCol::AGENCIA) + "/" +
                                                         row.AsText(RetCol::CONTA_CORRENTE) + "-" +
                                                         row.AsText(RetCol::DIGITO_CONTA_CORRENTE) + "/" + name);
                    break;
                case UnibancoLayout::Total::Account:
                    row.SetText(RetCol::CAMPO_TOTAL, AccountTotal(row));
                    break;
                case UnibancoLayout::Total::BankName:
                    row.SetText(RetCol::CAMPO_TOTAL, bank + "/" + name);
                    break;
                case UnibancoLayout::Total::Tax:
                    // Position 334 tells the two kinds of tax apart; with any other character the
                    // total stays unset.
                    if (rec.At(334) == '1') row.SetText(RetCol::CAMPO_TOTAL, bank + "/DARF/" + name);
                    if (rec.At(334) == '2') row.SetText(RetCol::CAMPO_TOTAL, bank + "/GPS/" + name);
                    break;
            }
            row.SetText(RetCol::NUMERO_PAGAMENTO, number);
            row.SetNumber(RetCol::VALOR_DOCUMENTO, CentsToAmount(rec.Raw(lay->docAmount, 13)));
            row.SetNumber(RetCol::VALOR_PAGAMENTO, CentsToAmount(rec.Raw(lay->paidAmount, 13)));
            const std::string status = rec.Field(376, 2);
            // For type 1 records "17" or "22" gives 1, for the others only "52"; the situation
            // below reads this value back.
            row.SetNumber(RetCol::PROCESSAR, status == lay->processStatus[0] || status == lay->processStatus[1] ? 1 : 0);
            OccurrenceCodes occ;
            for (int k = 0; k < 5; ++k)
                if (lay->codes[k]) occ.codes[k] = rec.Field(lay->codes[k], 2);
            occ.WriteTo(row);
            const std::string dueText = rec.Field(lay->dueDate, 6);
            const auto due = ReadDate(dueText, lay->dueOrder);
            row.SetDate(RetCol::DATA_VENCIMENTO, due);
            row.SetText(RetCol::TIPO, "D");
            row.SetNumberText(RetCol::TIPO_DOCUMENTO, "00");
            // The title number comes from the item found in the database, not from the record.
            row.SetText(RetCol::NUMERO_TITULO, std::to_string(item->tituloPagar));
            row.SetNumber(RetCol::ID_TITULO_PAGAR_MODALIDADE, static_cast<double>(item->modalidade));

            // Tax records carry no payment date: their due date stands for it.
            const std::string payText = lay->payDate ? rec.Field(lay->payDate, 6) : dueText;
            if (!IsNoDate(payText)) {
                // A first code outweighs the status: a record with a code is rejected even when
                // its status is "52". Type 1 records have no codes, so they are never shown as
                // rejected; without a matching status their situation stays unset.
                if (!occ.codes[0].empty()) {
                    row.SetText(RetCol::SITUACAO, "REJEITADO");
                } else if (row.AsText(RetCol::PROCESSAR) == "1") {
                    row.SetText(RetCol::SITUACAO, "OK");
                    row.SetDate(RetCol::DATA_PAGAMENTO, StrictDate(dueText, lay->dueOrder));
                }
            }
            row.SetNumber(RetCol::CODIGO_BANCO, 409);
        });
        // The button is enabled whatever the mode and whatever the lines held; a refused
        // remittance has returned before this.
        run.SetProcessEnabled(true);
    });
}

void ProcessarRetornoUnibanco(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoUnibanco));
}
