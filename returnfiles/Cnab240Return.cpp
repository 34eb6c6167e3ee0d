/*
 * Reads a CNAB 240 return file and lists on the screen the payments and transfers it answers. One
 * routine serves the whole family, and a Cnab240Member supplies the positions, queries and rules
 * that differ by bank. The header line settles the starting mode; each detail line then goes
 * through segment match, occurrence codes, item look-up and row filling, and a line whose item is
 * not found adds no row. What the lines reveal gathers in two flags, which settle the final mode,
 * caption or process button for some banks. Positions count from 1 and spans include both ends.
 */
#include "returnfiles/Cnab240Return.h"

#include <algorithm>
#include <array>

#include "common/routines/Rotinas.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "returnfiles/ReturnCodes.h"
#include "returnfiles/ReturnRun.h"

namespace {

const ReturnFileShape kCnab240{"CNAB 240", 240, 240};

// A span the segment lacks gives an empty string, so callers can read optional fields such as the
// branch digit without testing for them first.
std::string Take(const ReturnRecord& rec, FieldSpan s) {
    return s.Present() ? rec.Span(s.first, s.last) : std::string();
}

// Result of matching one line to what was sent. A transfer fills transferKey and leaves item at
// its defaults, a payment does the reverse, and numeroPagamento is the key as text for the row.
struct Lookup {
    bool found = false;
    bool transfer = false;
    SentItem item;
    int64_t transferKey = 0;
    std::string numeroPagamento;
};

}  // namespace

// The braces follow the field order of Cnab240Segment, from item to payDate, and {} marks a field
// the segment does not carry. All four segments read the document and paid amounts from the same
// positions, and N also shares one date for due and payment.
std::vector<Cnab240Segment> GenericCnab240Segments() {
    using T = Cnab240Segment::Total;
    Cnab240Segment a{'A', {74, 93}, {44, 73}, {21, 23}, {24, 28}, {29, 29}, {30, 41}, {42, 42},
                     {163, 177}, {163, 177}, {94, 101}, {155, 162}, T::Account, 0};
    Cnab240Segment j{'J', {183, 202}, {62, 91}, {18, 20}, {}, {}, {}, {},
                     {153, 167}, {153, 167}, {92, 99}, {145, 152}, T::BankName, 0};
    // The last value, 356, is the only bank for which an O line is given in account form; for
    // other banks its total is bank "/" name.
    Cnab240Segment o{'O', {123, 142}, {62, 91}, {18, 20}, {38, 41}, {}, {42, 48}, {},
                     {108, 122}, {108, 122}, {92, 99}, {100, 107}, T::AccountForBank, 356};
    Cnab240Segment n{'N', {18, 37}, {58, 87}, {1, 3}, {}, {}, {}, {},
                     {96, 110}, {96, 110}, {88, 95}, {88, 95}, T::Account, 0};
    return {a, j, o, n};
}

// Finds the segment or appends an empty one, so a bank can adjust or extend the generic list. An
// append may move the vector's elements, so a reference from an earlier call must not be used
// after a later call that adds. A new segment needs both amount spans filled, because they are
// read without a Present test.
Cnab240Segment& SegmentOf(std::vector<Cnab240Segment>& segments, char code) {
    for (auto& s : segments)
        if (s.code == code) return s;
    Cnab240Segment& added = segments.emplace_back();
    added.code = code;
    return added;
}

void ProcessarRetornoCnab240Member(ReturnScreen& tela, const Cnab240Member& m) {
    RunReturnRoutine(tela, kCnab240, [&](ReturnRun& run) {
        const ReturnRecord header = run.Line(0);
        if (header.At(8) != '0')
            throw rtl::Exception("O arquivo não é um retorno CNAB 240: a primeira linha não é um header de arquivo.");
        if (!m.bank.empty()) run.RequireBank(m.bank);
        // Position 143 tells a remittance ("1") from a return ("2") in every CNAB 240 bank's header.
        if (header.At(143) == '1') {
            run.RefuseRemittance();
            return;
        }

        switch (m.kind) {
            case Cnab240Kind::Santander:
                // Santander and Itau start in mode 1, as unconfirmed; a "00" among a line's codes
                // switches to mode 0, and the end of the run settles the mode and caption.
                run.SetMode(1);
                break;
            case Cnab240Kind::Itau:
                run.SetMode(1);
                break;
            case Cnab240Kind::Hsbc: {
                // Here the header itself gives the mode as one digit. The range test must precede
                // the subtraction below, which would turn any other character into a meaningless
                // mode.
                const char c = header.At(181);
                if (c < '0' || c > '9')
                    throw rtl::EConvertError("Linha 1 do arquivo de retorno: \"" + std::string(1, c) +
                                             "\" na posição 181 não é um modo de retorno válido");
                run.SetMode(c - '0');
                run.SetCaption(c == '1' ? kCaptionConsistencia : kCaptionPagamentos);
                break;
            }
            default:
                run.SetMode(0);
                run.SetCaption(kCaptionPagamentos);
                break;
        }

        std::string formaPagamento;
        std::string serviceType;
        int count = 0;
        // Both flags only ever go from false to true, so one line is enough to decide for the
        // whole file whatever the order of the lines.
        bool confirmed = false;
        bool rejected = false;
        std::string lastA;  // item field of the lote's last segment A

        run.EachLine(0, run.LineCount(), [&](const ReturnRecord& rec) {
            const char type = rec.At(8);
            if (type == '1') {
                // A new lote forgets the last segment A, so that a J is paired only with an A of
                // its own lote.
                lastA.clear();
                formaPagamento = rec.Span(12, 13);
                serviceType = rec.Span(10, 11);
                return;
            }
            if (type == '0' || type == '5' || type == '9') return;
            const std::string segCode = rec.Span(14, 14);
            // The size test comes first because the code may be empty, and segCode[0] would then
            // name no segment.
            const auto seg = std::find_if(m.segments.begin(), m.segments.end(),
                                          [&](const Cnab240Segment& s) { return segCode.size() == 1 && s.code == segCode[0]; });
            if (type != '3' || seg == m.segments.end()) {
                run.Ignore();
                return;
            }
            // The generic J keeps the bank in positions 18 to 20, so an ordinary J of a bank
            // numbered 520 to 529 also shows "52" here. BlankAt15And52 tells the two apart by the
            // blank at 15; Only52 drops both.
            if (seg->code == 'J' && rec.Raw(18, 2) == "52" &&
                (m.j52 == J52Rule::Only52 || (m.j52 == J52Rule::BlankAt15And52 && rec.At(15) == ' '))) {
                run.Ignore();
                return;
            }

            // A Pix QR payment is a segment A followed by a J without bar code for
            // the same item: one payment, listed once.
            if (seg->code == 'A') lastA = Take(rec, seg->item);
            else if (seg->code == 'J' && !lastA.empty() && rec.Raw(18, 44) == std::string(44, '0') &&
                     Take(rec, seg->item) == lastA)
                return;

            // A J merged with its A has already returned, so it takes no ID and its codes cannot
            // change the confirmed flag.
            OccurrenceCodes occ;
            const int codeCount = m.kind == Cnab240Kind::Hsbc ? 1 : 5;
            // Five codes of two characters start at 231, 233, 235, 237 and 239 and fill the line
            // up to 240. For Hsbc only the one at 231 is read.
            for (int k = 0; k < codeCount; ++k) occ.codes[k] = rec.Field(231 + 2 * k, 2);
            const auto anyCode = [&](const char* c) { return occ.Has(c); };
            const auto& codes = occ.codes;

            int mode = run.Mode();
            if (m.kind == Cnab240Kind::Itau) {
                // Itau is judged line by line: "00" in any of the five codes gives mode 0,
                // anything else mode 1. The local copy is what the later tests of this line use.
                mode = anyCode("00") ? 0 : 1;
                confirmed = confirmed || mode == 0;
                run.SetMode(mode);
            } else if (m.kind == Cnab240Kind::Santander && anyCode("00")) {
                confirmed = true;
                run.SetMode(0);
                run.SetCaption(kCaptionPagamentos);
            }

            // Counted before the look-up, so a line whose item is not found still uses up a
            // number. If the second of three lines is not found, the rows have IDs 1 and 3.
            ++count;
            const int id = count;

            // Find the item the bank echoes. A key with the transfer marker
            // "T" is a transfer's, never a payment item's with the same digits.
            Lookup look;
            const std::string field = Take(rec, seg->item);
            // For Hsbc, lines in a lote of service type "50" take their transfer key from
            // positions 74 to 89, not from the segment's item field. The "T" marker is tested
            // first and wins over this.
            const bool transferBatch = m.kind == Cnab240Kind::Hsbc && serviceType == "50";
            const bool markedTransfer = !field.empty() && field[0] == 'T';
            if (markedTransfer) {
                const std::string digits = SomenteNumeros(field);
                if (auto key = WholeNumber(digits); key && run.Items().TransferItem(*key, m.transferSql)) {
                    look = {true, true, {}, *key, digits};
                }
            } else if (transferBatch) {
                if (auto key = WholeNumber(rec.Span(74, 89)); key && run.Items().TransferItem(*key, m.transferSql)) {
                    look = {true, true, {}, *key, field};
                }
            } else {
                // A field "000123" gives key 123 under both digit rules, but Digits shows "000123"
                // and DigitsNumber shows "123". With no digits at all, Digits makes no look-up
                // while DigitsNumber looks up 0.
                std::optional<int64_t> key;
                std::string shown;
                switch (m.key) {
                    case ItemKey::Digits:
                        shown = SomenteNumeros(field);
                        key = WholeNumber(shown);
                        break;
                    case ItemKey::DigitsNumber:
                        key = NumberFromDigits(field);
                        shown = std::to_string(*key);
                        break;
                    case ItemKey::Whole:
                        key = WholeNumber(field);
                        shown = field;
                        break;
                }
                if (key) {
                    if (auto item = run.Items().PaymentItem(*key, m.itemSql)) look = {true, false, *item, 0, shown};
                }
            }
            if (!look.found) return;

            ReturnRow& row = run.AddRow();
            row.SetNumber(RetCol::ID, id);
            row.SetText(RetCol::FORNECEDOR, Take(rec, seg->name));
            row.SetNumberText(RetCol::BANCO, Take(rec, seg->bank));
            // Reads the bank back from the row, so BANCO must be set before this test.
            const bool accountParts = seg->total == Cnab240Segment::Total::Account ||
                                      (seg->total == Cnab240Segment::Total::AccountForBank &&
                                       row.AsText(RetCol::BANCO) == std::to_string(seg->accountBank));
            if (accountParts) {
                row.SetText(RetCol::AGENCIA, Take(rec, seg->agency));
                row.SetText(RetCol::DIGITO_AGENCIA, Take(rec, seg->agencyDigit));
                row.SetNumberText(RetCol::CONTA_CORRENTE, Take(rec, seg->account));
                row.SetText(RetCol::DIGITO_CONTA_CORRENTE, Take(rec, seg->accountDigit));
                // AccountTotal gets only the row, so the bank, branch and account cells have to be
                // filled first.
                row.SetText(RetCol::CAMPO_TOTAL, AccountTotal(row));
            } else {
                row.SetText(RetCol::CAMPO_TOTAL, row.AsText(RetCol::BANCO) + "/" + row.AsText(RetCol::FORNECEDOR));
            }
            row.SetText(RetCol::NUMERO_PAGAMENTO, look.numeroPagamento);
            row.SetText(RetCol::TIPO, look.transfer ? "T" : "D");
            // Raw takes a start and a length, unlike Span: 163 to 177 becomes 177 - 163 + 1 = 15
            // characters.
            row.SetNumber(RetCol::VALOR_DOCUMENTO, CentsToAmount(rec.Raw(seg->docAmount.first, seg->docAmount.last - seg->docAmount.first + 1)));
            row.SetNumber(RetCol::VALOR_PAGAMENTO, CentsToAmount(rec.Raw(seg->paidAmount.first, seg->paidAmount.last - seg->paidAmount.first + 1)));
            row.SetNumberText(RetCol::TIPO_DOCUMENTO, m.kind == Cnab240Kind::Hsbc ? serviceType : "00");
            row.SetNumberText(RetCol::FORMA_PAGAMENTO, formaPagamento);
            occ.WriteTo(row);
            // A transfer has no payable title, so its own key goes in this column and the modality
            // below is 0.
            row.SetText(RetCol::NUMERO_TITULO, std::to_string(look.transfer ? look.transferKey : look.item.tituloPagar));
            row.SetNumber(RetCol::ID_TITULO_PAGAR_MODALIDADE, look.transfer ? 0 : static_cast<double>(look.item.modalidade));
            row.SetDate(RetCol::DATA_VENCIMENTO, ReadDate(Take(rec, seg->dueDate), DateOrder::DDMMYYYY));

            const std::string payText = Take(rec, seg->payDate);
            // Without a payment date the row keeps no SITUACAO, and the line cannot count as
            // rejected.
            if (!IsNoDate(payText)) {
                bool ok = false;
                bool scheduled = false;
                switch (m.kind) {
                    case Cnab240Kind::Generic:
                    // Only the first code counts here: "00" is paid, "BD" is accepted but
                    // scheduled, and both give OK.
                    case Cnab240Kind::Real:
                        ok = codes[0] == "00" || codes[0] == "BD";
                        scheduled = codes[0] == "BD";
                        break;
                    case Cnab240Kind::Itau:
                        ok = mode == 0 || anyCode("BD");
                        break;
                    case Cnab240Kind::Santander:
                        ok = anyCode("00");
                        break;
                    case Cnab240Kind::Hsbc:
                        // The header's mode selects the expected code: "BD" in mode 1, "00" in the
                        // others.
                        ok = codes[0] == (run.Mode() == 1 ? "BD" : "00");
                        break;
                }
                if (!ok && (m.kind == Cnab240Kind::Itau || m.kind == Cnab240Kind::Hsbc) && mode == 1) rejected = true;
                row.SetText(RetCol::SITUACAO, ok ? "OK" : "REJEITADO");
                if (ok) row.SetDate(RetCol::DATA_PAGAMENTO, StrictDate(payText, DateOrder::DDMMYYYY));
                if (m.setsAgendamento) row.SetNumber(RetCol::AGENDAMENTO, scheduled ? 1 : 0);
            }
            row.SetNumberText(RetCol::CODIGO_BANCO, std::string(rec.Raw(1, 3)));
        });

        switch (m.kind) {
            case Cnab240Kind::Itau:
                // The last line may have left its own mode behind, so the flag decides again. With
                // "00" on one line and "BD" on the next, the mode ends at 0. A file with only "BD"
                // lines ends in mode 1 with the button off, since nothing was confirmed or
                // rejected.
                run.SetMode(confirmed ? 0 : 1);
                run.SetProcessEnabled(confirmed || rejected);
                // The caption tells the mode the file ends in, not the last line's.
                run.SetCaption(confirmed ? kCaptionPagamentos : kCaptionAgendamento);
                break;
            case Cnab240Kind::Santander:
                run.SetMode(confirmed ? 0 : 1);
                run.SetProcessEnabled(confirmed);
                run.SetCaption(confirmed ? kCaptionPagamentos : kCaptionAgendamento);
                break;
            case Cnab240Kind::Hsbc:
                // In mode 1 there is something to process only when a line was rejected; in the
                // other modes the button is on.
                run.SetProcessEnabled(run.Mode() != 1 || rejected);
                break;
            default:
                run.SetMode(0);
                run.SetProcessEnabled(true);
                break;
        }
    });
}
