#include "app/replay_watcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/log/log.h"

extern char** environ;

bool WatchReplayInWindow(const std::string& path) {
    std::string program = "/proc/self/exe", flag = "--replay", file = path;
    std::vector<char*> argv = {program.data(), flag.data(), file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        platform::Log::Warning("Replay: the watching window could not be started");
        return false;
    }
    // the window ends when its player closes it; nobody waits on it but this
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
