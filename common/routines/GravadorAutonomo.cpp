#include "common/routines/GravadorAutonomo.h"

#include <pthread.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <new>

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

TGravadorAutonomo* TGravadorAutonomo::vivo_ = nullptr;

TGravadorAutonomo::TGravadorAutonomo() {
    vivo_ = this;
    ::pthread_atfork(&AntesDoFork, &DepoisDoForkNoPai, &DepoisDoForkNoFilho);
}

TGravadorAutonomo::~TGravadorAutonomo() {
    // The process ends without the module's unload: the queue gets a moment,
    // the worker goes before the queue, the lock and the condition it waits
    // on do, and what was not written is still named, never dropped in silence.
    Encerra(std::chrono::seconds(1), std::cerr);
    std::lock_guard<std::mutex> lock(mutex_);
    vivo_ = nullptr;
}

// The writer is whole across a fork: the thread that forks holds its lock
// meanwhile, so the child never inherits it half changed.
void TGravadorAutonomo::AntesDoFork() {
    if (vivo_) vivo_->mutex_.lock();
}

void TGravadorAutonomo::DepoisDoForkNoPai() {
    if (vivo_) vivo_->mutex_.unlock();
}

void TGravadorAutonomo::DepoisDoForkNoFilho() {
    TGravadorAutonomo* g = vivo_;
    if (!g) return;
    // The child has only the thread that forked. The worker, the statements
    // it was handed and those still queued are the parent's, which writes
    // them; written here too they would be written twice. The copied
    // condition still counts the parent's waiters, and destroying it at the
    // child's exit would wait for them for ever; the copied thread handle
    // names a thread the child does not have. Both are replaced in place,
    // without their destructors.
    g->jobs_.clear();
    g->naoGravados_.clear();
    g->busy_ = false;
    g->stop_ = false;
    g->failed_ = false;
    new (&g->changed_) std::condition_variable;
    new (&g->thread_) std::thread;
    g->mutex_.unlock();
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

int TGravadorAutonomo::Encerra(std::chrono::milliseconds limite, std::ostream& erros) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, limite, [this] { return jobs_.empty() && !busy_; });
    // What is still queued is given up; the statement running gives up at
    // its next wait for the lock.
    stop_ = true;
    changed_.notify_all();
    while (!jobs_.empty()) {
        naoGravados_.push_back(Descreve(jobs_.front(), "the database stayed locked"));
        jobs_.pop_front();
    }
    std::thread worker = std::move(thread_);
    lock.unlock();
    if (worker.joinable()) worker.join();
    lock.lock();
    stop_ = false;
    failed_ = false;
    std::vector<std::string> perdidos = std::move(naoGravados_);
    naoGravados_.clear();
    lock.unlock();
    for (const std::string& linha : perdidos) erros << linha << '\n';
    erros.flush();
    return static_cast<int>(perdidos.size());
}

std::string TGravadorAutonomo::Descreve(const Job& job, const std::string& motivo) {
    std::string linha = "Not written (" + motivo + "): " + job.sql + " [";
    for (size_t i = 0; i < job.params.size(); ++i) {
        if (i) linha += ", ";
        linha += job.params[i].IsNull() ? std::string("NULL") : job.params[i].AsString();
    }
    return linha + "]";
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
        std::string motivo;
        const bool ok = Run(job, motivo);
        lock.lock();
        busy_ = false;
        if (!ok) {
            failed_ = true;
            naoGravados_.push_back(Descreve(job, motivo));
        }
        changed_.notify_all();
    }
}

bool TGravadorAutonomo::Run(const Job& job, std::string& motivo) {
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
            motivo = e.what();
            if (!IsLockWait(e)) return false;
        }
        // The caller's transaction still holds the write lock: try again
        // unless the module is going away.
        std::unique_lock<std::mutex> lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; })) return false;
    }
}
