#pragma once
// What the return routines use of the host's return screen and of the
// database: the file name, the result table, the caption, the mode, the
// process button, the warning box and the look-ups of the items sent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "returnfiles/ReturnRow.h"

// A payment item sent in a remittance and not yet confirmed by a return.
struct SentItem {
    int64_t tituloPagar = 0;      // SEQUENCIAL_TITULO_PAGAR
    int64_t modalidade = 0;       // ID_TITULO_PAGAR_MODALIDADE
};

// Look-ups of the items the banks echo back. A database failure raises
// rtl::EDatabaseError; "not found" is only ever an empty answer.
class SentItems {
public:
    virtual ~SentItems() = default;
    // An item of KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO by its key, not yet
    // returned ('O'); `sql` is the calling routine's query text, with :sequencial.
    virtual std::optional<SentItem> PaymentItem(int64_t key, const std::string& sql) = 0;
    // A transfer item of KORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA, not yet returned.
    virtual bool TransferItem(int64_t key, const std::string& sql) = 0;
    // ID_TITULO_PAGAR_MODALIDADE of KORVA_FIN.TITULO_PAGAR_MODALIDADE by tracking code.
    virtual std::optional<int64_t> ModalityByTrackingCode(const std::string& code, const std::string& sql) = 0;
    // The screen's Q_LocalizaPagamento: the item sent for a title payment modality.
    virtual std::optional<int64_t> ItemOfModality(int64_t idTituloPagarModalidade) = 0;
    // Around the look-ups of one file (EndRun only when the file was read through).
    virtual void BeginRun() {}
    virtual void EndRun() {}
};

class ReturnScreen {
public:
    virtual ~ReturnScreen() = default;
    virtual std::string FileName() const = 0;              // Edit2
    virtual void ClearResults() = 0;                       // Q_Retorno emptied
    virtual void AppendResult(ReturnRow row) = 0;   // Q_Retorno: insert, fill, post
    // All the rows of a run, in order.
    virtual void AppendResults(std::vector<ReturnRow>&& rows) {
        for (ReturnRow& row : rows) AppendResult(std::move(row));
        rows.clear();
    }
    virtual void FirstResult() = 0;                        // Q_Retorno on its first row
    virtual std::string Caption() const = 0;               // Label8
    virtual void SetCaption(const std::string& caption) = 0;
    virtual int Mode() const = 0;                          // ModoRetorno
    virtual void SetMode(int mode) = 0;
    virtual bool ProcessEnabled() const = 0;               // b_processa
    virtual void SetProcessEnabled(bool enabled) = 0;
    virtual void Warning(const std::string& text) = 0;     // warning box, OK button
    virtual void Repaint() {}
    // Lines of the file the routine did not read as details (headers and
    // trailers apart); a routine tells the count at the end of a run.
    virtual void SetIgnoredLines(int count) { (void)count; }
    virtual SentItems& Items() = 0;
};

inline constexpr const char* kCaptionPagamentos = "Confirmação de Pagamentos";
inline constexpr const char* kCaptionAgendamento = "Confirmação de Agendamento";
inline constexpr const char* kCaptionConsistencia = "Consistência de Arquivo";
inline constexpr const char* kAvisoRemessa = "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!";
