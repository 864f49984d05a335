#include "platform/prefs/internal/wal_check.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace platform {
namespace {

constexpr size_t kHeader = 32;
constexpr size_t kFrameHeader = 24;

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

/// SQLite's log checksum over n bytes (a multiple of 8), carried on from s.
void Checksum(const unsigned char* p, size_t n, bool bigEndian, uint32_t s[2]) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint32_t a, b;
        if (bigEndian) {
            a = BigEndian32(p + i);
            b = BigEndian32(p + i + 4);
        } else {
            a = uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 |
                uint32_t(p[i + 3]) << 24;
            b = uint32_t(p[i + 4]) | uint32_t(p[i + 5]) << 8 | uint32_t(p[i + 6]) << 16 |
                uint32_t(p[i + 7]) << 24;
        }
        s[0] += a + s[1];
        s[1] += b + s[0];
    }
}

}  // namespace

namespace {

/// The number of frames the log's writer last knew to be committed, from the index beside the
/// log (SQLite's wal-index header: mxFrame at byte 16, the log's salts at byte 32, native
/// order); nothing when there is no index or it belongs to another generation of the log.
std::optional<uint32_t> FramesTheWriterKnew(const std::string& walPath,
                                            const unsigned char* walHeader) {
    std::ifstream in(walPath.substr(0, walPath.size() - 4) + "-shm", std::ios::binary);
    unsigned char header[48];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    uint32_t mxFrame, salt[2];
    std::memcpy(&mxFrame, header + 16, 4);
    std::memcpy(salt, header + 32, 8);
    uint32_t walSalt[2];
    std::memcpy(walSalt, walHeader + 16, 8);  // the same bytes as the log holds them
    if (header[12] != 1 || salt[0] != walSalt[0] || salt[1] != walSalt[1]) return std::nullopt;
    return mxFrame;
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WalDamage(const std::string& wal, const std::string& walPath) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(wal.data());
    const size_t size = wal.size();
    if (size < kHeader) return {};
    const uint32_t magic = BigEndian32(bytes);
    const uint32_t pageSize = BigEndian32(bytes + 8);
    const bool validPageSize =
        pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    uint32_t sum[2] = {0, 0};
    const bool bigEndian = magic == 0x377f0683;
    if (magic == 0x377f0682 || magic == 0x377f0683) Checksum(bytes, 24, bigEndian, sum);
    const bool headerSound = (magic == 0x377f0682 || magic == 0x377f0683) && validPageSize &&
                             sum[0] == BigEndian32(bytes + 24) && sum[1] == BigEndian32(bytes + 28);
    if (!headerSound) return {};  // a log SQLite has not begun, or one it will start afresh
    const size_t frame = kFrameHeader + pageSize;
    uint32_t framesRead = 0, committedFrames = 0;
    int commits = 0;
    bool badFrame = false, moreAfterBadFrame = false;
    for (size_t at = kHeader; at + frame <= size; at += frame) {
        const unsigned char* f = bytes + at;
        // a frame of an earlier generation of the log: the log ends before it
        if (BigEndian32(f + 8) != BigEndian32(bytes + 16) ||
            BigEndian32(f + 12) != BigEndian32(bytes + 20))
            break;
        if (badFrame) {
            moreAfterBadFrame = true;
            break;
        }
        Checksum(f, 8, bigEndian, sum);
        Checksum(f + kFrameHeader, pageSize, bigEndian, sum);
        if (sum[0] != BigEndian32(f + 16) || sum[1] != BigEndian32(f + 20)) {
            badFrame = true;
            continue;
        }
        ++framesRead;
        if (BigEndian32(f + 4) != 0) {
            ++commits;
            committedFrames = framesRead;
        }
    }
    const std::string lost =
        " after " + std::to_string(commits) + " whole commits: the changes after them are lost";
    // The index beside the log says how far its writer had committed: frames it knew that no
    // longer read were cut off or damaged. (A write that failed, a full disk, or a kill in the
    // middle of a commit leaves frames past that count, which are no loss.)
    if (const std::optional<uint32_t> known = FramesTheWriterKnew(walPath, bytes)) {
        if (committedFrames >= *known) return {};
        return (badFrame ? "its write-ahead log is damaged" : "its write-ahead log is cut") + lost;
    }
    if (badFrame && moreAfterBadFrame) return "its write-ahead log is damaged" + lost;
    return {};
}

std::string PagesWithCommitsOf(const std::string& fileBytes, const std::string& wal) {
    std::string image = fileBytes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(wal.data());
    if (wal.size() < kHeader) return image;
    const uint32_t magic = BigEndian32(bytes);
    const uint32_t pageSize = BigEndian32(bytes + 8);
    if ((magic != 0x377f0682 && magic != 0x377f0683) || pageSize < 512 || pageSize > 65536 ||
        (pageSize & (pageSize - 1)) != 0)
        return image;
    const bool bigEndian = magic == 0x377f0683;
    const size_t frame = kFrameHeader + pageSize;
    uint32_t before[2] = {BigEndian32(bytes + 24), BigEndian32(bytes + 28)};
    std::vector<size_t> pending;  // frames of the commit under way
    bool tainted = false;
    for (size_t at = kHeader; at + frame <= wal.size(); at += frame) {
        const unsigned char* f = bytes + at;
        if (BigEndian32(f + 8) != BigEndian32(bytes + 16) ||
            BigEndian32(f + 12) != BigEndian32(bytes + 20))
            break;  // an earlier generation of the log
        uint32_t sum[2] = {before[0], before[1]};
        Checksum(f, 8, bigEndian, sum);
        Checksum(f + kFrameHeader, pageSize, bigEndian, sum);
        before[0] = BigEndian32(f + 16);
        before[1] = BigEndian32(f + 20);
        if (sum[0] != before[0] || sum[1] != before[1]) tainted = true;
        pending.push_back(at);
        const uint32_t commitPages = BigEndian32(f + 4);
        if (commitPages == 0) continue;
        if (!tainted) {
            if (image.size() < size_t(commitPages) * pageSize)
                image.resize(size_t(commitPages) * pageSize, '\0');
            for (const size_t p : pending) {
                const uint32_t page = BigEndian32(bytes + p);
                if (page == 0 || page > commitPages) continue;
                image.replace(size_t(page - 1) * pageSize, pageSize, wal, p + kFrameHeader,
                              pageSize);
            }
        }
        pending.clear();
        tainted = false;
    }
    return image;
}

}  // namespace platform
