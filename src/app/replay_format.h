#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// A replay: everything that reached the game's simulation in one session, with the frame it
/// arrived in, so that the same build plays the session again bit for bit.
///
/// File layout (little-endian), version 1:
///   "CTRP", u16 version, u32 header length, header JSON (build, arch, seeds, screen, the
///   preference store as the scene found it, the remote values in force at the start);
///   then records, each a tag byte and its fields. A record that reaches the simulation comes
///   before the frame it arrived in, in the order it arrived. See docs/replay-format.md.
namespace replay {

inline constexpr char kMagic[4] = {'C', 'T', 'R', 'P'};
inline constexpr std::uint16_t kVersion = 1;
/// A check record follows every this many frames: where a replay stops agreeing with itself.
inline constexpr long kCheckEveryFrames = 60;

enum class Tag : std::uint8_t {
    Frame = 0x01,      ///< f32 real seconds of this frame (the bits the game used)
    Repeat = 0x02,     ///< varint n: n more frames as long as the previous one
    TimeScale = 0x03,  ///< f32: the time scale the next frame runs at (game step = real * it)
    Pointer = 0x10,    ///< u8 action (press, move, release, back), f32 x, f32 y (screen pixels)
    Click = 0x11,      ///< widget path: a widget clicked by name (a script, the bot)
    Choose = 0x12,     ///< widget path, zigzag varint option
    Key = 0x13,        ///< u8: backspace or return
    Text = 0x14,       ///< varint length, UTF-8 typed into the edited field
    App = 0x15,        ///< u8: focus lost, focus gained, pause, resume, quit
    Ads = 0x16,        ///< u8 what, u8 format (255 any), varint count: a test ad outcome forced
    Remote = 0x17,     ///< varint length, JSON: the remote values that took effect
    Resize = 0x18,     ///< varint width, varint height
    Throw = 0x19,      ///< the throw key or a controller's throw button went down
    Aim = 0x1A,        ///< f32: the keys' or stick's aim from now on, -1 (left) to 1 (right)
    Scroll = 0x1B,     ///< f32 x, f32 y (screen pixels), f32 notches: the wheel over a list
    Check = 0x20,      ///< u64: the simulation's checksum after the frame before it
    GameOver = 0x30,   ///< zigzag score, varint throws: a game ended in the frame before it
    End = 0x7E,        ///< the claim: varint frames, zigzag score, varint throws, u64 checksum,
                       ///< u64 hash of every byte before the hash
};

enum class AppEvent : std::uint8_t { FocusLost, FocusGained, Pause, Resume, Quit };
enum class KeyPress : std::uint8_t { Backspace, Return };
enum class AdsForce : std::uint8_t { FailLoads, FailDisplays, Throw, Close, Click };

/// One record as read back.
struct Record {
    Tag tag{};
    float a = 0, b = 0, c = 0;        // Frame, TimeScale, Aim: a; Pointer: x, y; Scroll: x, y, c
    std::uint8_t kind = 0;            // Pointer action, Key, App, Ads what
    std::uint8_t format = 255;        // Ads
    std::uint64_t count = 0;          // Repeat, Ads count, Resize width, GameOver/End throws
    std::uint64_t height = 0;         // Resize
    std::int64_t number = 0;          // Choose option, GameOver/End score
    std::uint64_t frames = 0;         // End
    std::uint64_t checksum = 0;       // Check, End
    std::uint64_t hash = 0;           // End
    std::vector<std::uint32_t> path;  // Click, Choose
    std::string text;                 // Text, Remote
};

/// Appends records to a byte buffer; the caller writes the bytes out.
class Writer {
  public:
    /// Starts a replay with its header.
    explicit Writer(const nlohmann::json& header);
    void Frame(float realSeconds);
    void TimeScale(float scale);
    void Pointer(std::uint8_t action, float x, float y);
    void Click(const std::vector<std::uint32_t>& path);
    void Choose(const std::vector<std::uint32_t>& path, std::int64_t option);
    void Key(KeyPress key);
    void Text(const std::string& text);
    void App(AppEvent event);
    void Ads(AdsForce what, std::uint8_t format, std::uint64_t count);
    void Remote(const std::string& json);
    void Resize(int width, int height);
    void Throw();
    void Aim(float axis);
    void Scroll(float x, float y, float notches);
    void Check(std::uint64_t checksum);
    void GameOver(std::int64_t score, std::uint64_t throws);
    /// The bytes so far, with a run of equal frames still pending written out.
    const std::string& Bytes();
    /// The bytes so far followed by an end record claiming this result: a finished replay.
    std::string Finished(std::int64_t score, std::uint64_t throws, std::uint64_t checksum);
    long Frames() const { return frames_; }

  private:
    void FlushRepeat();
    void Put(Tag tag) { bytes_.push_back(char(tag)); }

    std::string bytes_;
    long frames_ = 0;
    std::optional<float> lastFrame_;
    std::uint64_t repeat_ = 0;
};

/// A replay read back: its header and records, and what is wrong with it, if anything.
struct Replay {
    std::uint16_t version = 0;
    nlohmann::json header;
    std::vector<Record> records;
    /// The file's end record, when the file is whole (its hash matches the bytes before it).
    std::optional<Record> end;
    /// Empty when the file reads to its end record; else why not ("cut short at byte 812").
    std::string problem;
};

/// Reads a replay from its bytes; never throws: a damaged file comes back with `problem` set
/// and the records read before the damage.
Replay Parse(const std::string& bytes);
/// The bytes of `replay` written out again (its end record, when it has one, with a fresh
/// hash): for tools and tests that edit a replay.
std::string Encode(const Replay& replay);
/// Bytes as lower-case hex, two digits a byte: how the header keeps a stored text that is not
/// UTF-8, byte for byte.
std::string ToHex(const std::string& bytes);
/// A 64-bit value as 16 lower-case hex digits: how checksums are shown.
std::string ToHex(std::uint64_t value);
/// The bytes of such hex. A digit that is not one counts as 0 (then the replay disagrees with
/// itself and says so); an odd last digit is left out.
std::string FromHex(const std::string& hex);
/// A stored number's text as the game's store keeps it (the best, the score), 0 when it is no
/// number: the game itself logs a damaged value when it reads it.
std::int64_t StoredInteger(const std::string& text);
/// The stored number `key` of a header's "prefs" (kept as text), 0 when missing or no number.
std::int64_t StoredNumber(const nlohmann::json& prefs, const char* key);

/// FNV-1a, 64 bits: the hash of the end record and of the simulation checksum.
std::uint64_t Fnv1a(const void* data, std::size_t size,
                    std::uint64_t seed = 14695981039346656037ull);

}  // namespace replay
