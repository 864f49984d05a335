#pragma once

#include <string>
#include <vector>

namespace platform::notifications::internal {

/// Runs `argv` (looked up on PATH) and waits for it; its exit status, or -1 when it could not
/// be started or did not exit normally.
int RunAndWait(const std::vector<std::string>& argv);
/// Starts `argv` and leaves it running on its own (its output goes where ours goes).
bool StartDetached(const std::vector<std::string>& argv);

}  // namespace platform::notifications::internal
