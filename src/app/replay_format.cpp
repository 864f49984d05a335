/*
 * Turns a session's records into the bytes of a replay and reads them back. Writer appends tagged
 * records to one buffer, folding a run of equal frames into a pending count that the next
 * different record, or a request for the bytes, writes out first. Parse checks the fixed prefix
 * and the JSON header, then walks the records with a Cursor whose failure sticks, so one check
 * after a record's fields is enough. Writer and ReadFields must agree field by field, because a
 * record carries no length. Encode feeds parsed records through a new Writer.
 */
#include "app/replay_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace replay {
namespace {

// Far more than any session: a length past it is damage, not data.
constexpr std::uint64_t kLongestText = 1u << 20;
// Bounds the loop in Cursor::Path, so a damaged length cannot make it gather steps without end.
constexpr std::size_t kDeepestPath = 64;

void PutU8(std::string& out, std::uint8_t v) {
    out.push_back(char(v));
}
// Shifts the low byte out first, so the layout does not depend on the machine: 300 in two bytes is
// 2C 01. Bits above `bytes` bytes are dropped.
void PutFixed(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
// Copies the bit pattern, not a decimal text, so that a frame length comes back exactly as the
// game used it.
void PutF32(std::string& out, float v) {
    PutFixed(out, std::bit_cast<std::uint32_t>(v), 4);
}
// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
// Zero still takes one byte, and 64 bits take at most ten.
void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}
// Interleaves the signs so that small negatives stay short as varints: 0, -1, 1, -2 become 0, 1,
// 2, 3. The signed shift gives all ones for a negative and zero otherwise.
std::uint64_t ZigZag(std::int64_t v) {
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}
// The low bit holds the sign: 3 gives 1 ^ -1, which is -2.
std::int64_t UnZigZag(std::uint64_t v) {
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
}
void PutPath(std::string& out, const std::vector<std::uint32_t>& path) {
    PutVarint(out, path.size());
    for (std::uint32_t step : path) PutVarint(out, step);
}
void PutText(std::string& out, const std::string& text) {
    PutVarint(out, text.size());
    out += text;
}

// Reads fields off the bytes; the first read past the end (or of a damaged length) marks the
// reader failed and every later read gives zero.
class Cursor {
  public:
    // Keeps a reference, so the string must outlive the cursor. Parse uses `at` to start a second
    // cursor behind the header.
    explicit Cursor(const std::string& bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}
    bool Failed() const { return failed_; }
    bool AtEnd() const { return at_ >= bytes_.size(); }
    std::size_t At() const { return at_; }

    // Takes all n bytes or none: a short buffer leaves the position alone and gives 0. The result
    // holds at most eight bytes.
    std::uint64_t Fixed(int n) {
        if (!Have(std::size_t(n))) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= std::uint64_t(std::uint8_t(bytes_[at_ + i])) << (8 * i);
        at_ += std::size_t(n);
        return v;
    }
    std::uint8_t U8() { return std::uint8_t(Fixed(1)); }
    float F32() { return std::bit_cast<float>(std::uint32_t(Fixed(4))); }
    // Undoes PutVarint: AC 02 gives 0x2C + (2 << 7) = 300. The shift bound ends the loop after ten
    // bytes even if each one says that more follow.
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Have(1)) return 0;
            const auto byte = std::uint8_t(bytes_[at_++]);
            v |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return v;
        }
        failed_ = true;  // more than ten bytes: not a number we wrote
        return 0;
    }
    std::string Text() {
        const std::uint64_t n = Varint();
        // The limit is tested before the bytes are taken. When the length itself could not be
        // read, n is 0 but Have still refuses, so the failure holds.
        if (n > kLongestText || !Have(n)) {
            failed_ = true;
            return {};
        }
        std::string s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }
    std::vector<std::uint32_t> Path() {
        const std::uint64_t n = Varint();
        std::vector<std::uint32_t> path;
        if (n > kDeepestPath) {
            failed_ = true;
            return path;
        }
        // Stops at the first step that fails; what was gathered by then is returned, and the
        // caller must look at Failed().
        for (std::uint64_t i = 0; i < n && !failed_; ++i) path.push_back(std::uint32_t(Varint()));
        return path;
    }

  private:
    // Compares n with what is left instead of adding it to the position, since a huge n could
    // overflow that sum. The test of at_ against the size rejects a difference that wrapped
    // because the position lay past the end.
    bool Have(std::size_t n) {
        if (!failed_ && bytes_.size() - at_ >= n && at_ <= bytes_.size()) return true;
        failed_ = true;
        return false;
    }
    const std::string& bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The fields of a record after its tag; false for a tag this version does not know.
bool ReadFields(Cursor& in, Record& r) {
    // True means only that the tag is known; fields cut short come back as zeros, and the caller
    // finds that out from Failed(). An unknown tag has to end the reading, since nothing tells
    // where the next record would start.
    switch (r.tag) {
        case Tag::Frame:
        case Tag::TimeScale:
        case Tag::Aim:
            r.a = in.F32();
            return true;
        case Tag::Throw:
            return true;
        case Tag::Scroll:
            r.a = in.F32();
            r.b = in.F32();
            r.c = in.F32();
            return true;
        case Tag::Repeat:
            r.count = in.Varint();
            return true;
        case Tag::Pointer:
            r.kind = in.U8();
            r.a = in.F32();
            r.b = in.F32();
            return true;
        case Tag::Click:
            r.path = in.Path();
            return true;
        case Tag::Choose:
            r.path = in.Path();
            r.number = UnZigZag(in.Varint());
            return true;
        case Tag::Key:
        case Tag::App:
            r.kind = in.U8();
            return true;
        case Tag::Text:
        case Tag::Remote:
            r.text = in.Text();
            return true;
        case Tag::Ads:
            r.kind = in.U8();
            r.format = in.U8();
            r.count = in.Varint();
            return true;
        case Tag::Resize:
            r.count = in.Varint();
            r.height = in.Varint();
            return true;
        case Tag::Check:
            r.checksum = in.Fixed(8);
            return true;
        case Tag::GameOver:
            r.number = UnZigZag(in.Varint());
            r.count = in.Varint();
            return true;
        case Tag::End:
            r.frames = in.Varint();
            r.number = UnZigZag(in.Varint());
            r.count = in.Varint();
            r.checksum = in.Fixed(8);
            r.hash = in.Fixed(8);
            return true;
    }
    return false;
}

}  // namespace

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";

// Knows just the lower-case digits that ToHex writes; an upper-case A counts as 0 like any other
// stray character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}
}  // namespace

// std::stoll reads a leading number and ignores what follows, so "12x" gives 12. It throws when
// there are no digits or the value does not fit, and both become 0.
std::int64_t StoredInteger(const std::string& text) {
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

std::int64_t StoredNumber(const nlohmann::json& prefs, const char* key) {
    const auto it = prefs.find(key);
    // Only text counts: a number stored under the key as a JSON integer gives 0 as well.
    if (it == prefs.end() || !it->is_string()) return 0;
    return StoredInteger(it->get<std::string>());
}

std::string ToHex(const std::string& bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The unsigned type matters: a plain char may be negative from 0x80 on, and the shift would
    // then index before the digits.
    for (unsigned char c : bytes) {
        hex.push_back(kHexDigits[c >> 4]);
        hex.push_back(kHexDigits[c & 15]);
    }
    return hex;
}

std::string ToHex(std::uint64_t value) {
    std::string hex(16, '0');
    // Fills from the last digit backwards, which keeps the leading zeros: 255 gives fourteen zeros
    // and then ff.
    for (int i = 15; i >= 0; --i, value >>= 4) hex[std::size_t(i)] = kHexDigits[value & 15];
    return hex;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
    return bytes;
}

// Passing an earlier result as the seed continues that hash over more data; with size 0 the seed
// comes back unchanged.
std::uint64_t Fnv1a(const void* data, std::size_t size, std::uint64_t seed) {
    std::uint64_t h = seed;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The mark, the version and the length make the ten bytes that Parse demands before anything else.
// dump() throws on text that is not UTF-8, so such text must be put into hex before it gets here.
Writer::Writer(const nlohmann::json& header) {
    bytes_.append(kMagic, sizeof kMagic);
    PutFixed(bytes_, kVersion, 2);
    const std::string text = header.dump();
    PutFixed(bytes_, text.size(), 4);
    bytes_ += text;
}

// Must run before any other record is put: the count refers to frames that came earlier, and
// written later it would move them behind that record.
void Writer::FlushRepeat() {
    if (repeat_ == 0) return;
    Put(Tag::Repeat);
    PutVarint(bytes_, repeat_);
    repeat_ = 0;
}

// Three equal frames become one Frame record and a Repeat of 2. Comparing bits rather than values
// keeps 0.0 and -0.0 apart and lets a NaN equal itself. frames_ counts the folded frames too.
void Writer::Frame(float realSeconds) {
    ++frames_;
    // most frames of a steady rate are as long as the one before: a count instead
    if (lastFrame_ &&
        std::bit_cast<std::uint32_t>(*lastFrame_) == std::bit_cast<std::uint32_t>(realSeconds)) {
        ++repeat_;
        return;
    }
    FlushRepeat();
    Put(Tag::Frame);
    PutF32(bytes_, realSeconds);
    // Other records leave this length alone, so equal frames after a click go on as a new Repeat
    // without another Frame record; a reader must likewise remember the length across records.
    lastFrame_ = realSeconds;
}

void Writer::TimeScale(float scale) {
    FlushRepeat();
    Put(Tag::TimeScale);
    PutF32(bytes_, scale);
}

void Writer::Pointer(std::uint8_t action, float x, float y) {
    FlushRepeat();
    Put(Tag::Pointer);
    PutU8(bytes_, action);
    PutF32(bytes_, x);
    PutF32(bytes_, y);
}

void Writer::Click(const std::vector<std::uint32_t>& path) {
    FlushRepeat();
    Put(Tag::Click);
    PutPath(bytes_, path);
}

void Writer::Choose(const std::vector<std::uint32_t>& path, std::int64_t option) {
    FlushRepeat();
    Put(Tag::Choose);
    PutPath(bytes_, path);
    // Zigzag keeps an option of -1 to a single byte.
    PutVarint(bytes_, ZigZag(option));
}

void Writer::Key(KeyPress key) {
    FlushRepeat();
    Put(Tag::Key);
    PutU8(bytes_, std::uint8_t(key));
}

void Writer::Text(const std::string& text) {
    FlushRepeat();
    Put(Tag::Text);
    PutText(bytes_, text);
}

void Writer::App(AppEvent event) {
    FlushRepeat();
    Put(Tag::App);
    PutU8(bytes_, std::uint8_t(event));
}

void Writer::Ads(AdsForce what, std::uint8_t format, std::uint64_t count) {
    FlushRepeat();
    Put(Tag::Ads);
    PutU8(bytes_, std::uint8_t(what));
    PutU8(bytes_, format);
    PutVarint(bytes_, count);
}

void Writer::Remote(const std::string& json) {
    FlushRepeat();
    Put(Tag::Remote);
    PutText(bytes_, json);
}

void Writer::Resize(int width, int height) {
    FlushRepeat();
    Put(Tag::Resize);
    // A varint is unsigned, so a negative size is stored as 0 instead of turning into a huge
    // number.
    PutVarint(bytes_, std::uint64_t(std::max(0, width)));
    PutVarint(bytes_, std::uint64_t(std::max(0, height)));
}

void Writer::Throw() {
    FlushRepeat();
    Put(Tag::Throw);
}

void Writer::Aim(float axis) {
    FlushRepeat();
    Put(Tag::Aim);
    PutF32(bytes_, axis);
}

void Writer::Scroll(float x, float y, float notches) {
    FlushRepeat();
    Put(Tag::Scroll);
    PutF32(bytes_, x);
    PutF32(bytes_, y);
    PutF32(bytes_, notches);
}

void Writer::Check(std::uint64_t checksum) {
    // A check speaks of the frame just before it, so the pending frames have to stand in front of
    // it.
    FlushRepeat();
    Put(Tag::Check);
    PutFixed(bytes_, checksum, 8);
}

void Writer::GameOver(std::int64_t score, std::uint64_t throws) {
    FlushRepeat();
    Put(Tag::GameOver);
    PutVarint(bytes_, ZigZag(score));
    PutVarint(bytes_, throws);
}

// Not a plain getter: it closes the pending run, so equal frames that follow start a second
// Repeat. The reference is to the live buffer, which later records change.
const std::string& Writer::Bytes() {
    FlushRepeat();
    return bytes_;
}

std::string Writer::Finished(std::int64_t score, std::uint64_t throws, std::uint64_t checksum) {
    // Works on a copy: the Writer's own buffer gets no end record, and recording can go on
    // afterwards.
    std::string out = Bytes();
    out.push_back(char(Tag::End));
    PutVarint(out, std::uint64_t(frames_));
    PutVarint(out, ZigZag(score));
    PutVarint(out, throws);
    PutFixed(out, checksum, 8);
    // The hash is computed before its own bytes are appended, so it covers everything from the
    // mark to the checksum, the same range that Parse checks.
    PutFixed(out, Fnv1a(out.data(), out.size()), 8);  // the claim included
    return out;
}

std::string Encode(const Replay& replay) {
    Writer w(replay.header);
    std::optional<float> last;
    for (const Record& r : replay.records) {
        switch (r.tag) {
            case Tag::Frame:
                w.Frame(r.a);
                last = r.a;
                break;
            case Tag::Repeat:
                // Runs are expanded and folded again by the Writer, which also counts the frames
                // anew. A Repeat with no frame before it writes nothing.
                for (std::uint64_t i = 0; i < r.count && last; ++i) w.Frame(*last);
                break;
            case Tag::TimeScale:
                w.TimeScale(r.a);
                break;
            case Tag::Pointer:
                w.Pointer(r.kind, r.a, r.b);
                break;
            case Tag::Click:
                w.Click(r.path);
                break;
            case Tag::Choose:
                w.Choose(r.path, r.number);
                break;
            case Tag::Key:
                w.Key(KeyPress(r.kind));
                break;
            case Tag::Text:
                w.Text(r.text);
                break;
            case Tag::App:
                w.App(AppEvent(r.kind));
                break;
            case Tag::Ads:
                w.Ads(AdsForce(r.kind), r.format, r.count);
                break;
            case Tag::Remote:
                w.Remote(r.text);
                break;
            case Tag::Resize:
                w.Resize(int(r.count), int(r.height));
                break;
            case Tag::Throw:
                w.Throw();
                break;
            case Tag::Aim:
                w.Aim(r.a);
                break;
            case Tag::Scroll:
                w.Scroll(r.a, r.b, r.c);
                break;
            case Tag::Check:
                w.Check(r.checksum);
                break;
            case Tag::GameOver:
                w.GameOver(r.number, r.count);
                break;
            case Tag::End:
                break;
        }
    }
    // Only the claimed score, throws and checksum are taken from the old end record; its frame
    // count and hash are made afresh.
    if (replay.end) return w.Finished(replay.end->number, replay.end->count, replay.end->checksum);
    return w.Bytes();
}

Replay Parse(const std::string& bytes) {
    Replay replay;
    Cursor in(bytes);
    // Ten bytes are the mark, the version and the header length, so the fixed reads below cannot
    // run short, nor can memcmp read past the end.
    if (bytes.size() < 10 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        replay.problem = "not a replay (no CTRP mark at its start)";
        return replay;
    }
    in.Fixed(4);
    replay.version = std::uint16_t(in.Fixed(2));
    if (replay.version != kVersion) {
        replay.problem = "replay format version " + std::to_string(replay.version) +
                         " is not the version " + std::to_string(kVersion) + " this build reads";
        return replay;
    }
    const std::uint64_t headerSize = in.Fixed(4);
    if (headerSize > kLongestText || bytes.size() - in.At() < headerSize) {
        replay.problem = "the header is cut short";
        return replay;
    }
    // With exceptions off, bad JSON gives a discarded value, which fails the object test below.
    replay.header = nlohmann::json::parse(bytes.substr(in.At(), headerSize), nullptr, false);
    if (!replay.header.is_object()) {
        replay.problem = "the header is not a JSON object";
        return replay;
    }
    Cursor body(bytes, in.At() + headerSize);
    while (!body.AtEnd()) {
        // Remembered before the tag is read, so that messages name the byte where the record
        // starts, counted from the start of the file.
        const std::size_t at = body.At();
        Record r;
        r.tag = Tag(body.U8());
        if (!ReadFields(body, r)) {
            replay.problem =
                "unknown record " + std::to_string(int(r.tag)) + " at byte " + std::to_string(at);
            return replay;
        }
        // Tested before the record is kept, so a half-read one never joins the list.
        if (body.Failed()) {
            replay.problem = "cut short at byte " + std::to_string(at);
            return replay;
        }
        if (r.tag == Tag::End) {
            // The cursor now stands behind the hash, whose own eight bytes are left out of the
            // range.
            if (r.hash != Fnv1a(bytes.data(), body.At() - 8)) {
                replay.problem = "the end record does not match the bytes before it";
                return replay;
            }
            // The hash says nothing about bytes behind it, so they need a test of their own.
            if (!body.AtEnd()) {
                replay.problem = "bytes after the end record";
                return replay;
            }
            replay.end = r;
            return replay;
        }
        replay.records.push_back(std::move(r));
    }
    // Reached when the bytes end exactly between two records: every record read is kept, yet the
    // replay does not count as whole.
    replay.problem = "no end record: the replay stops at byte " + std::to_string(bytes.size()) +
                     " (a game still being played, or a file cut short)";
    return replay;
}

}  // namespace replay
