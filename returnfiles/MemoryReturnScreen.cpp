#include "returnfiles/MemoryReturnScreen.h"

#include "platform/rtl/SysUtils.h"

namespace {
void Fail(bool failing) {
    if (failing) throw rtl::EDatabaseError("ORA-03113: end-of-file on communication channel");
}
}  // namespace

std::optional<SentItem> MemorySentItems::PaymentItem(int64_t key, const std::string& sql) {
    ++lookups;
    lastQuery = sql;
    Fail(failing);
    const auto it = items.find(key);
    return it == items.end() ? std::nullopt : std::optional<SentItem>(it->second);
}

bool MemorySentItems::TransferItem(int64_t key, const std::string& sql) {
    ++lookups;
    lastQuery = sql;
    Fail(failing);
    return transfers.count(key) != 0;
}

std::optional<int64_t> MemorySentItems::ModalityByTrackingCode(const std::string& code, const std::string& sql) {
    ++lookups;
    lastQuery = sql;
    Fail(failing);
    const auto it = tracking.find(code);
    return it == tracking.end() ? std::nullopt : std::optional<int64_t>(it->second);
}

std::optional<int64_t> MemorySentItems::ItemOfModality(int64_t id) {
    Fail(failing);
    const auto it = itemOfModality.find(id);
    return it == itemOfModality.end() ? std::nullopt : std::optional<int64_t>(it->second);
}
