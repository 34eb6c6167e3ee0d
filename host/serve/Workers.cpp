/*
 * Starts child processes and talks to them over pipes. Spawn sets up the descriptors for both
 * uses: a Worker, which lives across many exchanges of lines, and RunToEnd, which gathers one
 * program's output until it closes. A Worker's pid_ stays positive until Reap has collected the
 * process; after that the pipes are closed, Exchange returns false and Kill does nothing. ended_
 * keeps the first reason recorded, so a timeout's message is not replaced by the exit status that
 * follows it.
 */
#include "host/serve/Workers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/rtl/SysUtils.h"

extern char** environ;

namespace erphost {

namespace {

// A pipe holding the secret, its reading end returned (above the standard
// descriptors and 3, so that moving it to 3 never lands on itself).
int SecretPipe(const std::string& secret) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw rtl::Exception("Cannot create the worker's pipes");
    // A pipe holds 64 KiB: the log-in caps a password far below that.
    const bool written = ::write(fds[1], secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    ::close(fds[1]);
    // The secret is already in the pipe and the writing end closed, so the reader gets it and then
    // end of file. A reading end of 7, say, is duplicated to the lowest free descriptor from 10 up
    // and 7 is closed.
    int reading = fds[0];
    if (reading < 10) {
        reading = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 10);
        ::close(fds[0]);
    }
    // reading is negative here when the duplication failed; the original descriptor is closed by
    // then.
    if (!written || reading < 0) {
        if (reading >= 0) ::close(reading);
        throw rtl::Exception("Cannot hand the password to the worker");
    }
    return reading;
}

// Starts program in folder with descriptors 0, 1 and 2 as given (err < 0:
// errPath opened for appending) and the secret on descriptor 3; nothing else
// of the server (its sockets, other workers' pipes) reaches it.
pid_t Spawn(const std::string& program, std::vector<std::string> args, const std::string& folder, int in, int out,
            int err, const std::string& errPath, const std::string& secret) {
    const int secretFd = secret.empty() ? -1 : SecretPipe(secret);
    // args is a copy, so the caller's list does not gain the flag.
    if (secretFd >= 0) args.insert(args.end(), {"--password-fd", "3"});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // dup2 clears close-on-exec on the new descriptor, so 3 stays open in the program although the
    // pipe was made with O_CLOEXEC.
    if (secretFd >= 0) posix_spawn_file_actions_adddup2(&actions, secretFd, 3);
    // The actions run in the order they were added: errPath is opened before the folder changes,
    // so a relative one is taken from the server's directory, while a relative program path is
    // taken from folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Must come last, since the actions above still need the higher descriptors; it starts at 4
    // when 3 carries the secret, else at 3.
    posix_spawn_file_actions_addclosefrom_np(&actions, secretFd >= 0 ? 4 : 3);
    // argv only points into program and args, so neither may change before posix_spawn returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (secretFd >= 0) ::close(secretFd);
    // posix_spawn returns the error number itself, so rc is read here and not errno.
    if (rc != 0) throw rtl::Exception("Cannot start the screen's worker: " + std::string(std::strerror(rc)));
    return pid;
}

void ClosePipe(int (&fds)[2]) {
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace

Worker::Worker(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
               const std::string& logFile, const std::string& secret) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw rtl::Exception("Cannot create the worker's pipes");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ClosePipe(in);
        throw rtl::Exception("Cannot create the worker's pipes");
    }
    try {
        pid_ = Spawn(program, args, folder, in[0], out[1], -1, logFile, secret);
    } catch (...) {
        // The destructor does not run when a constructor throws, so both pipes are closed by hand.
        ClosePipe(in);
        ClosePipe(out);
        throw;
    }
    ::close(in[0]);
    ::close(out[1]);
    // The child's two ends are closed just above: if the server kept out[1], reading would not
    // reach end of file when the worker ends.
    toChild_ = in[1];
    fromChild_ = out[0];
}

Worker::~Worker() { Kill(); }

// Collects the exit status, fills ended_ if it is still empty and closes the pipes. Without
// killFirst the worker gets 50 looks 20 ms apart, about a second, before SIGKILL.
void Worker::Reap(bool killFirst) {
    if (pid_ <= 0) return;
    if (killFirst) ::kill(pid_, SIGKILL);
    int status = 0;
    // A worker whose input closed ends by itself within moments; one that
    // does not is killed.
    for (int i = 0; i < 50; ++i) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        // A failed waitpid also ends the wait; status is then still 0, which reads as a normal end
        // below.
        if (r == pid_ || r < 0) break;
        if (i == 49) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended_.empty()) {
        if (WIFSIGNALED(status))
            ended_ = "A tela terminou de forma inesperada (sinal " + std::to_string(WTERMSIG(status)) + ").";
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            ended_ = "A tela terminou com erro (código " + std::to_string(WEXITSTATUS(status)) + ").";
        else
            ended_ = "A tela foi fechada.";
    }
    // Once collected, the number may be given to another process, so it must not be signalled
    // again.
    pid_ = -1;
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
    toChild_ = fromChild_ = -1;
}

void Worker::CloseInput() {
    if (toChild_ >= 0) {
        ::close(toChild_);
        toChild_ = -1;
    }
}

void Worker::Kill() {
    if (pid_ <= 0) return;
    // End of file on its input is what tells the worker to finish, so this has to come before the
    // wait in Reap.
    CloseInput();
    Reap(false);
}

bool Worker::Exchange(const std::string& line, int timeoutMs, std::string& state) {
    if (pid_ <= 0 || toChild_ < 0) return false;
    if (!line.empty()) {
        const std::string text = line + "\n";
        size_t done = 0;
        // A pipe may accept only part of a long line, so writing resumes at done until the whole
        // text has gone.
        while (done < text.size()) {
            const ssize_t n = ::write(toChild_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                Reap(true);
                return false;
            }
            done += static_cast<size_t>(n);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is looked at before the clock, so a state already read is returned even at
        // the deadline. Bytes after the newline stay for the next call: from "A\nB", state becomes
        // "A" and "B" is kept.
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            state = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // Set before Reap, which would otherwise report the SIGKILL as the reason.
            ended_ = "A tela não respondeu em " + std::to_string(timeoutMs / 1000) + " segundos e foi encerrada.";
            Reap(true);
            return false;
        }
        pollfd p{fromChild_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        // A timeout or an interrupted poll both go round again, where the deadline check decides.
        if (r <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of file means the worker closed its output, so it is given time to end by itself
            // and its own status becomes the reason.
            Reap(false);
            return false;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void EndWorkers(std::vector<std::unique_ptr<Worker>>& workers) {
    for (auto& w : workers)
        if (w) w->CloseInput();
    for (auto& w : workers)
        if (w) w->Kill();
    // The workers were collected above, so their destructors find nothing left to wait for.
    workers.clear();
}

int RunToEnd(const std::string& program, std::vector<std::string> args, const std::string& folder,
             const std::string& secret, int timeoutMs, std::string& output) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t pid = -1;
    try {
        // One pipe end serves as both output and error, so the two streams arrive in output in the
        // order they were written.
        pid = Spawn(program, std::move(args), folder, -1, fds[1], fds[1], {}, secret);
    } catch (const std::exception& e) {
        ClosePipe(fds);
        output = e.what();
        return -1;
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            // What was gathered before the deadline is kept, with the notice on a line of its own
            // after it.
            output += "\nA ação não terminou a tempo e foi encerrada.";
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[8192];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // End of file comes once each holder of the writing end has closed it, which is why the
        // server's own copy is closed before the loop.
        if (n <= 0) break;
        output.append(chunk, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal, the SIGKILL above included, has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace erphost
