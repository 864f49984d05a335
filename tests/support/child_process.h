#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

/// What a finished child process left behind.
struct ChildResult {
    bool started = false;
    bool timedOut = false;  ///< it had to be killed because it did not end in time
    int exitCode = -1;      ///< -1 when it did not exit normally
    std::string out, err;
};

/// How to start a child process.
struct ChildLaunch {
    std::string program;
    std::vector<std::string> args;
    std::filesystem::path workDir;  ///< its standard output and error go to files here
    /// Its standard input; empty: a pipe the test writes with Child::Write.
    std::string inputFile;
    std::vector<std::string> unsetEnv;  ///< variables it does not inherit
    std::vector<std::string> setEnv;    ///< "NAME=value" on top of the inherited ones
};

/// A child process, killed when the object goes if it is still running.
class Child {
  public:
    explicit Child(const ChildLaunch& launch)
        : outFile_((launch.workDir / "child.out").string()),
          errFile_((launch.workDir / "child.err").string()) {
        int pipeFds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (launch.inputFile.empty()) {
            if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
            posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, launch.inputFile.c_str(), O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {launch.program};
        args.insert(args.end(), launch.args.begin(), launch.args.end());
        std::vector<std::string> env = Environment(launch);
        const int rc = posix_spawn(&pid_, launch.program.c_str(), &actions, nullptr,
                                   Pointers(args).data(), Pointers(env).data());
        posix_spawn_file_actions_destroy(&actions);
        if (pipeFds[0] >= 0) ::close(pipeFds[0]);
        input_ = pipeFds[1];
        if (rc != 0) pid_ = 0;
    }
    ~Child() {
        CloseInput();
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }
    /// Writes to its standard input (when it reads a pipe).
    void Write(std::string_view text) {
        if (input_ >= 0) (void)!::write(input_, text.data(), text.size());
    }
    void CloseInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }
    void Signal(int signal) {
        if (pid_ > 0 && !done_) ::kill(pid_, signal);
    }
    /// What it has written to standard error so far.
    std::string ErrSoFar() const { return Slurp(errFile_); }
    /// Waits until `text` appears on its standard error; false when it ends or `timeout`
    /// passes first.
    bool WaitForErr(std::string_view text, std::chrono::milliseconds timeout) {
        for (auto end = std::chrono::steady_clock::now() + timeout;
             std::chrono::steady_clock::now() < end;) {
            if (ErrSoFar().find(text) != std::string::npos) return true;
            if (Ended()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    /// Waits until it has written `lines` lines to standard output; false when it ends or
    /// `timeout` passes first.
    bool WaitForOut(size_t lines, std::chrono::milliseconds timeout) {
        for (auto end = std::chrono::steady_clock::now() + timeout;
             std::chrono::steady_clock::now() < end;) {
            const std::string out = Slurp(outFile_);
            if (size_t(std::count(out.begin(), out.end(), '\n')) >= lines) return true;
            if (Ended()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    /// Waits for it to end; kills it when it has not ended after `timeout`.
    ChildResult Wait(std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
        ChildResult result;
        result.started = Started();
        if (!result.started) return result;
        for (auto end = std::chrono::steady_clock::now() + timeout; !Ended();) {
            if (std::chrono::steady_clock::now() >= end) {
                result.timedOut = true;
                ::kill(pid_, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (WIFEXITED(status_)) result.exitCode = WEXITSTATUS(status_);
        result.out = Slurp(outFile_);
        result.err = Slurp(errFile_);
        return result;
    }

  private:
    bool Ended() {
        if (!done_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
        return done_;
    }
    static std::vector<std::string> Environment(const ChildLaunch& launch) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            bool dropped = false;
            for (const std::string& name : launch.unsetEnv)
                dropped |= entry.starts_with(name + "=");
            for (const std::string& set : launch.setEnv)
                dropped |= entry.starts_with(set.substr(0, set.find('=') + 1));
            if (!dropped) env.emplace_back(entry);
        }
        env.insert(env.end(), launch.setEnv.begin(), launch.setEnv.end());
        return env;
    }
    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> out;
        for (std::string& t : texts) out.push_back(t.data());
        out.push_back(nullptr);
        return out;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string outFile_, errFile_;
    pid_t pid_ = 0;
    int input_ = -1;
    int status_ = 0;
    bool done_ = false;
};

/// Runs `program` with `args`, its standard input read from `inputFile` and its output
/// captured through files in `workDir`; waits for it to end.
inline ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                            const std::string& inputFile, const std::filesystem::path& workDir) {
    return Child({program, args, workDir, inputFile, {}, {}}).Wait();
}

/// The game binary built beside this test program: <build>/src/cube-toss when the test is
/// <build>/tests/<name>.
inline std::filesystem::path GameBinary() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path().parent_path() / "src" / "cube-toss";
}
