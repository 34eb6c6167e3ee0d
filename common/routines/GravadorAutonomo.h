#pragma once
// Writes that must commit on their own, as an autonomous transaction of the
// server does: the statement runs on a second connection to the same
// database file, in a worker thread, so that it neither commits nor rolls
// back with the caller's open transaction. While that transaction holds the
// database's write lock, the worker waits for it to end and then writes.
// A child made by fork starts with an empty writer of its own: the queue and
// the worker are the parent's, which writes them.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <ostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Variant.h"

class TGravadorAutonomo {
public:
    static TGravadorAutonomo& Instancia();
    ~TGravadorAutonomo();

    // Queues one statement for the file at `path`, run as `user`.
    void Grava(const std::string& path, const std::string& user, const std::string& sql,
               std::vector<rtl::Variant> params);
    // Blocks until every queued statement ran or was given up; false when
    // some failed since the last call. Never call it from inside the very
    // transaction the writer waits for.
    bool Aguarda();
    // For the module going away: waits up to `limite` for the queued
    // statements, then gives up the rest. Every statement not written since
    // the last call (given up or failed) is reported on `erros`, one line
    // each; returns how many.
    int Encerra(std::chrono::milliseconds limite, std::ostream& erros);

private:
    struct Job {
        std::string path, user, sql;
        std::vector<rtl::Variant> params;
    };
    TGravadorAutonomo();
    void Worker();
    static void AntesDoFork();
    static void DepoisDoForkNoPai();
    static void DepoisDoForkNoFilho();
    bool Run(const Job& job, std::string& motivo);
    static std::string Descreve(const Job& job, const std::string& motivo);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    bool failed_ = false;
    std::vector<std::string> naoGravados_;  // one line per statement not written
    std::thread thread_;
    static TGravadorAutonomo* vivo_;  // the instance, while it exists (for the fork handlers)
};
