#pragma once

// Internal to the preference store: a look at the store's write-ahead log before SQLite reads
// it. SQLite stops reading the log at its first frame that does not check out and says
// nothing: the commits after it are gone without a word. This finds that.

#include <string>

namespace platform {

/// The bytes of the file at path as they stand; empty when there is none. The checks below
/// read the log from these, so that it is read once, before SQLite opens it.
std::string ReadFileBytes(const std::string& path);

/// Why the log `wal` (the bytes of the log at walPath) lost commits: fewer of its frames read than
/// the index beside it says its writer had committed (the log was cut or damaged), or, with no
/// index, a frame of the log's own generation that fails its checksum with more frames after it.
/// Empty when the log is sound, absent or empty. Frames past the last commit (a failed write, a
/// kill during a commit) and frames of an earlier generation of the log are no damage.
std::string WalDamage(const std::string& wal, const std::string& walPath);

/// The file's pages as the commits of the log `wal` left them, the commits after a damaged frame
/// too: every frame is checked on its own (against the checksum its predecessor holds), and each
/// commit whose frames all check out is laid over the file's bytes. A commit with a damaged
/// frame is left out whole.
std::string PagesWithCommitsOf(const std::string& fileBytes, const std::string& wal);

}  // namespace platform
