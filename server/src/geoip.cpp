/*
 * Loads address ranges with country codes from two text files into sorted vectors and finds the
 * range that holds a given address. The constructor filters and sorts the lines; Lookup parses an
 * address, picks the IPv4 or IPv6 vector and leaves the search to Find. Nothing changes the
 * vectors after construction, so concurrent lookups need no lock.
 */
#include "geoip.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include <boost/asio/ip/address.hpp>

#include "server_log.h"

namespace server {

namespace {

using U128 = unsigned __int128;

// The bytes come most significant first, so the numbers sort in the same order as the addresses;
// ::1 becomes 1.
U128 ToU128(const boost::asio::ip::address_v6::bytes_type& bytes) {
    U128 v = 0;
    for (const unsigned char b : bytes) v = (v << 8) | b;
    return v;
}

bool ValidCode(std::string_view code) {
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

/// Splits "a,b,CC" into its three fields.
bool SplitLine(std::string_view line, std::string_view& a, std::string_view& b,
               std::string_view& code) {
    // Whatever follows the second comma lands in code, less trailing spaces and carriage returns:
    // "1,5,DE\r" gives "1", "5" and "DE". A fourth field therefore makes the code too long for
    // ValidCode.
    const size_t c1 = line.find(',');
    if (c1 == std::string_view::npos) return false;
    const size_t c2 = line.find(',', c1 + 1);
    if (c2 == std::string_view::npos) return false;
    a = line.substr(0, c1);
    b = line.substr(c1 + 1, c2 - c1 - 1);
    code = line.substr(c2 + 1);
    while (!code.empty() && (code.back() == '\r' || code.back() == ' ')) code.remove_suffix(1);
    return true;
}

}  // namespace

// An empty path skips its family without a log line, while a file that cannot be opened is logged
// and the constructor carries on. In both cases lookups in that family find nothing.
GeoIp::GeoIp(const std::string& v4Path, const std::string& v6Path) {
    std::string line;
    if (!v4Path.empty()) {
        std::ifstream in(v4Path);
        if (!in) LogLine("geo", "cannot read " + v4Path + "; IPv4 lookups answer unknown");
        while (std::getline(in, line)) {
            std::string_view a, b, code;
            if (line.empty() || line[0] == '#' || !SplitLine(line, a, b, code) || !ValidCode(code))
                continue;
            uint32_t first = 0, last = 0;
            if (std::from_chars(a.data(), a.data() + a.size(), first).ec != std::errc() ||
                std::from_chars(b.data(), b.data() + b.size(), last).ec != std::errc() ||
                last < first)
                continue;
            v4_.push_back({first, last, {code[0], code[1]}});
        }
    }
    if (!v6Path.empty()) {
        std::ifstream in(v6Path);
        if (!in) LogLine("geo", "cannot read " + v6Path + "; IPv6 lookups answer unknown");
        while (std::getline(in, line)) {
            std::string_view a, b, code;
            if (line.empty() || line[0] == '#' || !SplitLine(line, a, b, code) || !ValidCode(code))
                continue;
            boost::system::error_code e1, e2;
            const auto first = boost::asio::ip::make_address_v6(std::string(a), e1);
            const auto last = boost::asio::ip::make_address_v6(std::string(b), e2);
            if (e1 || e2) continue;
            const U128 lo = ToU128(first.to_bytes()), hi = ToU128(last.to_bytes());
            // A range that ends before it starts could hold no address, so it is dropped.
            if (hi < lo) continue;
            v6_.push_back({lo, hi, {code[0], code[1]}});
        }
    }
    // Find's binary search depends on this order; the files themselves may come unsorted.
    auto byFirst = [](const auto& x, const auto& y) { return x.first < y.first; };
    std::sort(v4_.begin(), v4_.end(), byFirst);
    std::sort(v6_.begin(), v6_.end(), byFirst);
}

// Only the nearest range start at or below the address is tried, which is enough as long as ranges
// do not overlap. With 10-19 and 30-39, address 35 falls in the second, 25 selects the first but
// lies past its end, and 5 comes before them all; the last two give nullptr.
template <typename T>
const GeoIp::Range<T>* GeoIp::Find(const std::vector<Range<T>>& ranges, T address) {
    // The last range starting at or before the address, if it reaches that far.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), address,
                               [](T a, const Range<T>& r) { return a < r.first; });
    if (it == ranges.begin()) return nullptr;
    --it;
    return address <= it->last ? &*it : nullptr;
}

GeoIp::Answer GeoIp::Lookup(std::string_view text) const {
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(std::string(text), error);
    // make_address accepts a zone suffix as in "fe80::1%1", so the percent sign is checked
    // separately and counts as malformed.
    if (error || text.find('%') != std::string_view::npos) return {Status::Malformed, {}};
    const void* found = nullptr;
    const char* code = nullptr;
    if (address.is_v4() || (address.is_v6() && address.to_v6().is_v4_mapped())) {
        const auto v4 = address.is_v4() ? address.to_v4()
                                        : boost::asio::ip::make_address_v4(
                                              boost::asio::ip::v4_mapped, address.to_v6());
        if (const auto* r = Find(v4_, v4.to_uint())) found = r, code = r->code;
    } else if (const auto* r = Find(v6_, ToU128(address.to_v6().to_bytes()))) {
        found = r, code = r->code;
    }
    if (!found) return {Status::Unknown, {}};
    // The code is two characters without a terminating zero, so the length has to be given.
    return {Status::Found, std::string(code, 2)};
}

}  // namespace server
