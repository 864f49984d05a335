#pragma once

// Internal to the preference store: a look at the store's write-ahead log before SQLite reads
// it. SQLite stops reading the log at its first frame that does not check out and says
// nothing: the commits after it are gone without a word. This finds that.

#include <string>

namespace platform {

/// Why the log at walPath lost commits (a frame of the log's own generation that fails its
/// checksum, the log cut inside a frame, a damaged header over frames); empty when the log is
/// sound, absent or empty. Frames left from an earlier generation of the log, and one frame
/// whose page never followed its header (a write cut short by a kill), are not damage.
std::string WalDamage(const std::string& walPath);

}  // namespace platform
