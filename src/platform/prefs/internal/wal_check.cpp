#include "platform/prefs/internal/wal_check.h"

#include <cstdint>
#include <fstream>
#include <iterator>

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

std::string WalDamage(const std::string& walPath) {
    std::ifstream in(walPath, std::ios::binary);
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    if (size == 0) return {};
    if (size < kHeader) return "its write-ahead log is cut inside its header";
    const uint32_t magic = BigEndian32(bytes);
    const uint32_t pageSize = BigEndian32(bytes + 8);
    const bool validPageSize =
        pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    uint32_t sum[2] = {0, 0};
    const bool bigEndian = magic == 0x377f0683;
    if (magic == 0x377f0682 || magic == 0x377f0683) Checksum(bytes, 24, bigEndian, sum);
    const bool headerSound = (magic == 0x377f0682 || magic == 0x377f0683) && validPageSize &&
                             sum[0] == BigEndian32(bytes + 24) && sum[1] == BigEndian32(bytes + 28);
    if (!headerSound)
        return size > kHeader
                   ? "its write-ahead log has a damaged header: every change in it is lost"
                   : "";
    const size_t frame = kFrameHeader + pageSize;
    int commits = 0;
    for (size_t at = kHeader; at < size; at += frame) {
        const unsigned char* f = bytes + at;
        if (size - at < frame) {
            // A kill between a frame's header and its page leaves the header alone.
            if (size - at == kFrameHeader) return {};
            if (size - at >= 16 && BigEndian32(f + 8) != BigEndian32(bytes + 16)) return {};
            return "its write-ahead log is cut inside a frame after " + std::to_string(commits) +
                   " whole commits: the changes after them are lost";
        }
        // A frame of an earlier generation of the log: the log ends before it.
        if (BigEndian32(f + 8) != BigEndian32(bytes + 16) ||
            BigEndian32(f + 12) != BigEndian32(bytes + 20))
            return {};
        Checksum(f, 8, bigEndian, sum);
        Checksum(f + kFrameHeader, pageSize, bigEndian, sum);
        if (sum[0] != BigEndian32(f + 16) || sum[1] != BigEndian32(f + 20))
            return "its write-ahead log is damaged after " + std::to_string(commits) +
                   " whole commits: the changes after them are lost";
        if (BigEndian32(f + 4) != 0) ++commits;
    }
    return {};
}

}  // namespace platform
