#include "common/routines/GravadorAutonomo.h"

#include <chrono>
#include <exception>

#include "platform/db/engine/Connection.h"

namespace {

bool IsLockWait(const std::exception& e) {
    const std::string text = e.what();
    return text.find("locked") != std::string::npos || text.find("busy") != std::string::npos;
}

}  // namespace

TGravadorAutonomo& TGravadorAutonomo::Instancia() {
    static TGravadorAutonomo instance;
    return instance;
}

TGravadorAutonomo::~TGravadorAutonomo() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TGravadorAutonomo::Grava(const std::string& path, const std::string& user, const std::string& sql,
                              std::vector<rtl::Variant> params) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({path, user, sql, std::move(params)});
    if (!thread_.joinable()) thread_ = std::thread([this] { Worker(); });
    changed_.notify_all();
}

bool TGravadorAutonomo::Aguarda() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    const bool ok = !failed_;
    failed_ = false;
    return ok;
}

void TGravadorAutonomo::Worker() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        const bool ok = Run(job);
        lock.lock();
        busy_ = false;
        if (!ok) failed_ = true;
        changed_.notify_all();
    }
}

bool TGravadorAutonomo::Run(const Job& job) {
    for (;;) {
        try {
            db::OpenOptions options;
            options.user = job.user;
            options.busyTimeoutMs = 200;
            options.create = false;
            auto connection = db::Connection::Open(job.path, options);
            connection->Execute(job.sql, job.params);
            return true;
        } catch (const std::exception& e) {
            if (!IsLockWait(e)) return false;
        }
        // The caller's transaction still holds the write lock: try again
        // unless the module is going away.
        std::unique_lock<std::mutex> lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; })) return false;
    }
}
