#pragma once

// Runs a piece of a test in a child process: as another user, under a file-size limit, or to
// be killed.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace platform {

/// The user a child runs as: as root, the unprivileged `nobody`, for whom file permissions
/// hold (they do not for root); otherwise this user.
inline uid_t ChildUser() {
    return ::geteuid() == 0 ? uid_t(65534) : ::geteuid();
}
inline gid_t ChildGroup() {
    return ::geteuid() == 0 ? gid_t(65534) : ::getegid();
}

/// Gives path to the child's user, so that it may write it if its mode allows.
inline void GiveToChild(const std::string& path) {
    if (::geteuid() == 0) (void)!::chown(path.c_str(), ChildUser(), ChildGroup());
}

/// Runs body in a forked child as ChildUser() and returns the lines it returned, or one line
/// saying how the child ended when it did not return. Log lines of the child are not echoed.
inline std::vector<std::string> InChild(const std::function<std::vector<std::string>()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {"no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        Log::SetEcho(false);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 ||
                                 ::setresgid(ChildGroup(), ChildGroup(), ChildGroup()) ||
                                 ::setresuid(ChildUser(), ChildUser(), ChildUser()) != 0))
            ::_exit(3);
        std::string out;
        for (const std::string& line : body()) out += line + "\n";
        for (size_t at = 0; at < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        lines.push_back("the child ended with status " + std::to_string(status));
    return lines;
}

}  // namespace platform
