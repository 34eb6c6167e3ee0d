/*
 * Lists the payments of a Safra return file that match an item sent earlier. Lines are read in
 * file order, and that order matters: a line without a look-up of its own takes over the result of
 * the line before it. The kind at 108 then decides where the account, amounts and payment date
 * stand, while the occurrence at 109 alone decides whether the payment was rejected.
 */
#include "returnfiles/U_ProcessarRetornoSafra.h"

#include "returnfiles/HostReturnScreen.h"

#include "platform/rtl/Strings.h"
#include "returnfiles/ReturnCodes.h"
#include "returnfiles/ReturnQueries.h"
#include "returnfiles/ReturnRun.h"

namespace {

const ReturnFileShape kSafra{"Safra 400", 400, 400};

const std::string kItemSql = ItemQuery("/*PRG# 7327*/");
const std::string kTransferSql = TransferQuery("/*PRG# 7327*/");

// Occurrences with which Safra rejects a payment.
bool IsRejection(const std::string& occurrence) {
    static const char* const kCodes[] = {"11", "12", "13", "14", "15", "16", "19", "20", "21"};
    for (const char* c : kCodes)
        if (occurrence == c) return true;
    return false;
}

double SafraAmount(const ReturnRecord& rec, int pos) {
    const std::string text = rec.Field(pos, 13);
    // An empty field counts as zero instead of going to the conversion; "0000000012345" gives
    // 123.45.
    return CentsToAmount(text.empty() ? "0" : text);
}

}  // namespace

void ProcessarRetornoSafra(ReturnScreen& tela) {
    RunReturnRoutine(tela, kSafra, [](ReturnRun& run) {
        if (run.Line(0).At(2) == '1') {
            run.RefuseRemittance();
            return;
        }
        // Lines the bank sends without a payment of their own (kind "A", a
        // refused bar code) belong to the payment before them: they are
        // listed when that one was.
        bool found = false;
        int index = 0;
        run.EachLine(1, run.LineCount() - 1, [&](const ReturnRecord& rec) {
            // Counts every detail line, listed or not, so the numbers shown can have gaps.
            const int id = ++index;
            const char marker = rec.At(38);
            const char kind = rec.At(108);
            const std::string occurrence(rec.Raw(109, 2));
            // A number that is missing or unreadable becomes 0, which the test below takes as a
            // line without a payment of its own.
            const int64_t payNumber = WholeNumber(rec.Field(39, 24)).value_or(0);
            int64_t modalidade = 0;
            if (marker == 'T') {
                const auto key = WholeNumber(rec.Field(121, 15));
                // Assigned on both outcomes, so a transfer that is not found also keeps the
                // dependent lines after it off the list.
                found = key && run.Items().TransferItem(*key, kTransferSql);
            } else if (payNumber > 0 && kind != 'A' && !(kind == 'K' && occurrence == "11")) {
                // Reached only by lines that name their own payment. The others skip both
                // look-ups, keep the earlier `found` and have modalidade 0.
                const auto item = run.Items().PaymentItem(payNumber, kItemSql);
                found = item.has_value();
                if (item) modalidade = item->modalidade;
            }
            if (!found) return;

            ReturnRow& row = run.AddRow();
            row.SetNumber(RetCol::ID, id);
            row.SetText(RetCol::CGC, rec.Field(63, 14));
            row.SetText(RetCol::FORNECEDOR, rec.Field(296, 30));
            double docAmount = 0, paidAmount = 0;
            // Kind C and kinds the switch does not know keep these zeros, so they get a situation
            // only if IsNoDate does not take them as "no date".
            std::string payText = "000000";
            switch (kind) {
                case 'C':
                case 'L': {
                    const bool c = kind == 'C';
                    row.SetNumberText(RetCol::BANCO, c ? rec.Field(127, 3) : rec.Field(247, 3));
                    row.SetText(RetCol::AGENCIA, c ? rec.Field(346, 7) : rec.Field(250, 7));
                    row.SetNumberText(RetCol::CONTA_CORRENTE, c ? rec.Field(353, 10) : rec.Field(260, 10));
                    // Put together from the row's own text, so the three fields above must be set
                    // first.
                    row.SetText(RetCol::CAMPO_TOTAL, row.AsText(RetCol::BANCO) + "/" + row.AsText(RetCol::AGENCIA) +
                                                         "/" + row.AsText(RetCol::CONTA_CORRENTE));
                    docAmount = SafraAmount(rec, 153);
                    // Kind C has one amount, used for both columns; kind L has its paid amount at
                    // 218.
                    paidAmount = c ? docAmount : SafraAmount(rec, 218);
                    if (!c) payText = rec.Field(385, 6);
                    break;
                }
                case 'K':
                    // Kind K sets no bank or account, so only the supplier's name follows the
                    // slash.
                    row.SetText(RetCol::CAMPO_TOTAL, std::string("/").append(row.AsText(RetCol::FORNECEDOR)));
                    docAmount = paidAmount = SafraAmount(rec, 358);
                    payText = rec.Field(371, 6);
                    break;
                default:
                    break;
            }
            row.SetText(RetCol::NUMERO_PAGAMENTO, PlainNumber(static_cast<double>(payNumber)));
            row.SetText(RetCol::TIPO, modalidade > 0 ? rtl::Trim(std::string(1, marker)) : "X");
            row.SetNumber(RetCol::VALOR_DOCUMENTO, docAmount);
            row.SetNumber(RetCol::VALOR_PAGAMENTO, paidAmount);
            row.SetNumberText(RetCol::TIPO_DOCUMENTO, "00");
            row.SetNumberText(RetCol::FORMA_PAGAMENTO, "00");

            // A rejection shows the codes the line carries; a code it does not
            // carry, and every code of an accepted line, reads "00". The line
            // is rejected by its occurrence, however short its code list: a
            // refused payment never reads "OK".
            const bool rejected = IsRejection(occurrence);
            OccurrenceCodes occ;
            occ.codes = {"00", "00", "00", "00", "00"};
            if (rejected) {
                const std::string list = rtl::Trim(rec.Raw(169, 105));
                // The first code is the two-character occurrence itself and the second stands at
                // 166; the remaining three are cut from the list at 169, three characters each.
                occ.codes[0] = occurrence;
                occ.codes[1] = rec.Field(166, 3);
                if (!list.empty()) occ.codes[2] = list.substr(0, 3);
                // The length is tested before each cut because substr throws when it starts past
                // the end, and only a full code is taken: "012034" fills the third and fourth
                // codes and leaves the fifth at "00".
                if (list.size() >= 6) occ.codes[3] = list.substr(3, 3);
                if (list.size() >= 9) occ.codes[4] = list.substr(6, 3);
            }
            for (auto& code : occ.codes) code = rtl::Trim(code);
            occ.WriteTo(row);
            row.SetText(RetCol::NUMERO_TITULO, rec.Field(80, 10));
            row.SetNumber(RetCol::ID_TITULO_PAGAR_MODALIDADE, static_cast<double>(modalidade));
            row.SetDate(RetCol::DATA_VENCIMENTO, ReadDate(rec.Field(147, 6), DateOrder::DDMMYY));
            if (!IsNoDate(payText)) {
                // The situation is set only on lines with a payment date, and the date itself only
                // on accepted ones.
                row.SetText(RetCol::SITUACAO, rejected ? "REJEITADO" : "OK");
                if (!rejected) row.SetDate(RetCol::DATA_PAGAMENTO, StrictDate(payText, DateOrder::DDMMYY));
            }
        });
        // This routine sets no mode of its own, so the mode already on the screen decides; mode 1
        // leaves the button disabled.
        run.SetProcessEnabled(run.Screen().Mode() != 1);
    });
}

void ProcessarRetornoSafra(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoSafra));
}
