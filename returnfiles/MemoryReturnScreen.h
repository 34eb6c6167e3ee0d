#pragma once
// A return screen held in memory: the result table as a vector of rows. The
// command-line runner and the tests use it; the host's own screen is
// TF_Processar_Retorno.
#include <map>
#include <string>
#include <vector>

#include "returnfiles/ReturnScreen.h"

class MemoryReturnScreen : public ReturnScreen {
public:
    explicit MemoryReturnScreen(SentItems& items, std::string fileName = {})
        : items_(items), fileName_(std::move(fileName)) {}

    std::string FileName() const override { return fileName_; }
    void SetFileName(std::string name) { fileName_ = std::move(name); }
    void ClearResults() override { rows_.clear(); }
    void AppendResult(ReturnRow row) override { rows_.push_back(std::move(row)); }
    void AppendResults(std::vector<ReturnRow>&& rows) override {
        if (rows_.empty()) rows_.swap(rows);
        else ReturnScreen::AppendResults(std::move(rows));
    }
    void FirstResult() override {}
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    int Mode() const override { return mode_; }
    void SetMode(int mode) override { mode_ = mode; }
    bool ProcessEnabled() const override { return process_; }
    void SetProcessEnabled(bool enabled) override { process_ = enabled; }
    void Warning(const std::string& text) override { warnings_.push_back(text); }
    void SetIgnoredLines(int count) override { ignored_ = count; }
    SentItems& Items() override { return items_; }

    const std::vector<ReturnRow>& Rows() const { return rows_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }
    int IgnoredLines() const { return ignored_; }

private:
    SentItems& items_;
    std::string fileName_;
    std::vector<ReturnRow> rows_;
    std::vector<std::string> warnings_;
    // The host's form definition: the design caption, mode 0, button disabled.
    std::string caption_ = kCaptionAgendamento;
    int mode_ = 0;
    bool process_ = false;
    int ignored_ = 0;
};

// Sent items held in memory, for tests and tools that bring their own.
class MemorySentItems : public SentItems {
public:
    std::map<int64_t, SentItem> items;          // by SEQUENCIAL_ITEM_PAGAMENTO
    std::map<int64_t, bool> transfers;          // by ID_ITEM_PAGAMENTO_TRANSF
    std::map<std::string, int64_t> tracking;    // CODIGO_RASTREAMENTO -> modality
    std::map<int64_t, int64_t> itemOfModality;  // modality -> item
    int lookups = 0;                            // queries run
    std::string lastQuery;                      // text of the last one
    bool failing = false;                       // every look-up raises a database error

    std::optional<SentItem> PaymentItem(int64_t key, const std::string& sql) override;
    bool TransferItem(int64_t key, const std::string& sql) override;
    std::optional<int64_t> ModalityByTrackingCode(const std::string& code, const std::string& sql) override;
    std::optional<int64_t> ItemOfModality(int64_t idTituloPagarModalidade) override;
};
