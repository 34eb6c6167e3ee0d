/*
 * Lists the payments of a PAGFOR return file that match an item sent earlier. The header is read
 * first, since it tells a remittance from a return and gives the mode by which each line's
 * occurrence codes are judged later. Each detail line is then looked up by transfer key, item key
 * or tracking code, and gets a row only when found. The outcome gathered over the lines sets the
 * process button at the end.
 */
#include "returnfiles/U_ProcessarRetornoBradesco.h"

#include "returnfiles/HostReturnScreen.h"

#include "platform/rtl/SysUtils.h"
#include "returnfiles/ReturnCodes.h"
#include "returnfiles/ReturnQueries.h"
#include "returnfiles/ReturnRun.h"

namespace {

const ReturnFileShape kPagfor{"PAGFOR 500", 500, 500};

const std::string kItemSql = ItemQuery("/*PRG# 7327*/");
const std::string kTransferSql = TransferQuery("/*PRG# 7327*/");
// A line of modality 30 carries a tracking code in place of an item key, so it is matched to the
// modality first and its item is looked up from there.
const std::string kTrackingSql =
    "Select /*PRG# 7327*/ id_titulo_pagar_modalidade from korva_fin.titulo_pagar_modalidade\n"
    " where codigo_rastreamento = :codigo";

}  // namespace

void ProcessarRetornoBradesco(ReturnScreen& tela) {
    RunReturnRoutine(tela, kPagfor, [](ReturnRun& run) {
        const ReturnRecord header = run.Line(0);
        if (header.At(106) == '0') {
            run.RefuseRemittance();
            return;
        }
        const char kind = header.At(68);
        // The mode is the digit's distance from '0', so any other character has to be stopped
        // here: a blank would give -16.
        if (kind < '0' || kind > '9')
            throw rtl::EConvertError("Linha 1 do arquivo de retorno: \"" + std::string(1, kind) +
                                     "\" na posição 68 não é um tipo de retorno válido");
        const int mode = kind - '0';
        run.SetMode(mode);
        run.SetCaption(mode == 1 ? kCaptionAgendamento : kCaptionPagamentos);

        // Kept outside the line body because one rejected line anywhere in the file decides the
        // button after the last line.
        bool rejectedScheduling = false;
        int index = 0;
        // Lines between the header and the trailer; the trailer is never read.
        run.EachLine(1, run.LineCount() - 1, [&](const ReturnRecord& rec) {
            // Counted before the look-up, so lines that are not listed use up a number too: the
            // file's second line is always 1.
            const int id = ++index;
            const char marker = rec.At(120);
            const std::string modality = rec.Span(264, 265);
            // With a D or T at 120 the number is the 15 characters after it; otherwise 120 is its
            // first character and it has 16. "D000000000012345" gives "000000000012345".
            const std::string number = marker == 'D' || marker == 'T' ? rec.Span(121, 135) : rec.Span(120, 135);

            bool found = false;
            int64_t modalidade = 0;
            if (marker == 'T') {
                // Text that is not a whole number leaves `found` false, so the line is passed over
                // without stopping the run. A transfer also keeps modalidade at 0.
                if (auto key = WholeNumber(number)) found = run.Items().TransferItem(*key, kTransferSql);
            } else if (modality != "30") {
                if (auto key = WholeNumber(number)) {
                    if (auto item = run.Items().PaymentItem(*key, kItemSql)) {
                        found = true;
                        modalidade = item->modalidade;
                    }
                }
            } else if (auto id2 = run.Items().ModalityByTrackingCode(number, kTrackingSql)) {
                found = true;
                modalidade = *id2;
            }
            if (!found) return;

            ReturnRow& row = run.AddRow();
            row.SetNumber(RetCol::ID, id);
            row.SetText(RetCol::CGC, rec.Span(3, 17));
            row.SetText(RetCol::FORNECEDOR, rec.Span(18, 47));
            row.SetNumberText(RetCol::BANCO, rec.Span(96, 98));
            row.SetText(RetCol::AGENCIA, rec.Span(99, 103));
            row.SetText(RetCol::DIGITO_AGENCIA, rec.Span(104, 104));
            row.SetNumberText(RetCol::CONTA_CORRENTE, rec.Span(105, 117));
            row.SetText(RetCol::DIGITO_CONTA_CORRENTE, rec.Span(118, 119));
            // Built from the row, so the bank, agency and account fields must be set before it.
            row.SetText(RetCol::CAMPO_TOTAL, AccountTotal(row));
            if (modality == "30") {
                // The number in the file is the tracking code here, so the item's own number is
                // shown instead, or "0" when the modality has no item.
                const auto item = run.Items().ItemOfModality(modalidade);
                row.SetText(RetCol::NUMERO_PAGAMENTO, item ? std::to_string(*item) : "0");
            } else {
                row.SetText(RetCol::NUMERO_PAGAMENTO, number);
            }
            row.SetText(RetCol::TIPO, marker == 'D' || marker == 'T' ? std::string(1, marker) : "X");
            row.SetNumber(RetCol::VALOR_DOCUMENTO, CentsToAmount(rec.Raw(195, 10)));
            row.SetNumber(RetCol::VALOR_PAGAMENTO, CentsToAmount(rec.Raw(205, 15)));
            row.SetNumberText(RetCol::TIPO_DOCUMENTO, rec.Span(250, 251));
            row.SetNumberText(RetCol::FORMA_PAGAMENTO, modality);
            OccurrenceCodes occ;
            // Five codes of two characters side by side, at 279, 281, 283, 285 and 287.
            for (int k = 0; k < 5; ++k) occ.codes[k] = rec.Field(279 + 2 * k, 2);
            occ.WriteTo(row);
            row.SetText(RetCol::NUMERO_TITULO, rec.Span(416, 450));
            row.SetNumber(RetCol::ID_TITULO_PAGAR_MODALIDADE, static_cast<double>(modalidade));
            row.SetDate(RetCol::DATA_VENCIMENTO, ReadDate(rec.Span(166, 173), DateOrder::YYYYMMDD));

            const std::string payText = rec.Span(266, 273);
            // Only the situation and the payment date remain to be set, so the row stays listed
            // without either.
            if (IsNoDate(payText)) return;
            bool ok;
            // HF is accepted in every mode. Otherwise mode 1 needs BD or HA, and the other modes
            // need BW: a line with only BD reads "OK" in mode 1 but "REJEITADO" in mode 2.
            if (mode != 1 || occ.Has("HF")) {
                ok = occ.Has("BW") || occ.Has("HF");
            } else {
                ok = occ.Has("BD") || occ.Has("HA");
                if (!ok) rejectedScheduling = true;
            }
            row.SetText(RetCol::SITUACAO, ok ? "OK" : "REJEITADO");
            if (ok) row.SetDate(RetCol::DATA_PAGAMENTO, StrictDate(payText, DateOrder::YYYYMMDD));
        });
        // A scheduling confirmation whose lines were all accepted leaves nothing to process.
        run.SetProcessEnabled(!(mode == 1 && !rejectedScheduling));
    });
}

void ProcessarRetornoBradesco(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoBradesco));
}
