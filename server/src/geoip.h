#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server {

/// Country codes of address ranges from Tor's geoip files (IPv4: "first,last,CC" as integers;
/// IPv6: "first,last,CC" as addresses), loaded once and searched by binary search.
class GeoIp {
  public:
    /// Loads both files; a missing or unreadable file leaves that family empty (logged).
    /// Lines that do not parse, and ranges with the unknown code "??", are skipped.
    GeoIp(const std::string& v4Path, const std::string& v6Path);

    enum class Status { Found, Unknown, Malformed };
    struct Answer {
        Status status;
        std::string country;  ///< two upper-case letters when found
    };
    /// The country of an address in text form (IPv4-mapped IPv6 addresses count as IPv4).
    Answer Lookup(std::string_view address) const;

    size_t RangeCount() const { return v4_.size() + v6_.size(); }

  private:
    using U128 = unsigned __int128;
    template <typename T>
    struct Range {
        T first, last;
        char code[2];
    };
    template <typename T>
    static const Range<T>* Find(const std::vector<Range<T>>& ranges, T address);

    std::vector<Range<uint32_t>> v4_;
    std::vector<Range<U128>> v6_;
};

}  // namespace server
