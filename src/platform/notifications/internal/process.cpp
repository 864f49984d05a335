#include "platform/notifications/internal/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform::notifications::internal {

namespace {

pid_t Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunAndWait(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv);
    return pid < 0 ? -1 : Wait(pid);
}

bool StartDetached(const std::vector<std::string>& argv) {
    // A child that starts the program and exits at once: the program is then nobody's child
    // to wait for, and leaves no zombie behind.
    std::vector<std::string> shell = {"/bin/sh", "-c", "\"$@\" </dev/null & exit 0", "sh"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    return !argv.empty() && RunAndWait(shell) == 0;
}

}  // namespace platform::notifications::internal
