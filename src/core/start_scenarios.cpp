/*
 * Turns the start scenario table into layouts and refuses the whole table at its first fault.
 * Loading reads the file into one string; parsing takes it line by line, splits each line into
 * words and gives it a LineReader, which converts numbers and throws errors that carry the source
 * and line. A scenario line opens a new entry at the back of the table and the step lines after it
 * add to that entry, so the order of lines matters.
 */
#include "core/start_scenarios.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/phase_limits.h"

namespace {

constexpr float kLastStepWait = 0.6f;
constexpr size_t kMaxCubesPerStep = 3;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

class LineReader {
  public:
    LineReader(const std::string& source, int line) : source_(source), line_(line) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw ScenarioTableError(source_ + " line " + std::to_string(line_) + ": " + what);
    }
    float Number(const std::string& word) const {
        float value = 0.0f;
        const char* end = word.data() + word.size();
        auto [ptr, ec] = std::from_chars(word.data(), end, value);
        // from_chars stops at the first character it cannot use, so ptr must reach the end: "1.5x"
        // is refused, not read as 1.5. It also accepts "inf" and "nan", which isfinite turns away.
        if (ec != std::errc() || ptr != end || !std::isfinite(value))
            Fail("\"" + word + "\" is not a number");
        return value;
    }
    int Integer(const std::string& word) const {
        int value = 0;
        const char* end = word.data() + word.size();
        auto [ptr, ec] = std::from_chars(word.data(), end, value);
        if (ec != std::errc() || ptr != end) Fail("\"" + word + "\" is not a whole number");
        return value;
    }

  private:
    // A reference, so the reader must not outlive the source name.
    const std::string& source_;
    int line_;
};

// "phase x y z [turn D]"
ScenarioCube ReadCube(const std::vector<std::string>& w, const LineReader& r) {
    // The word count is settled first, since the lines below index w without checks.
    if (w.size() != 4 && !(w.size() == 6 && w[4] == "turn"))
        r.Fail("a cube is \"phase x y z\" or \"phase x y z turn D\"");
    ScenarioCube cube;
    cube.phase = r.Integer(w[0]);
    if (!IsPhase(cube.phase)) r.Fail("phase " + w[0] + " is not a phase");
    cube.position = {r.Number(w[1]), r.Number(w[2]), r.Number(w[3])};
    if (w.size() == 6) cube.turn = r.Number(w[5]);
    return cube;
}

std::vector<ScenarioCube> ReadStep(const std::string& rest, const LineReader& r) {
    std::vector<ScenarioCube> step;
    std::istringstream in(rest);
    for (std::string part; std::getline(in, part, '+');) step.push_back(ReadCube(Words(part), r));
    // A bare "step" leaves the list empty; an empty part between two plus signs has already failed
    // in ReadCube.
    if (step.empty() || step.size() > kMaxCubesPerStep) r.Fail("a step places one to three cubes");
    return step;
}

}  // namespace

int StartScenario::CubeCount() const {
    int n = 0;
    for (const auto& step : steps) n += int(step.size());
    return n;
}

float StartScenario::PlacementTime() const {
    // Three steps at 0.2 s take 2 * 0.2 + 0.6 = 1.0 s. The empty case is split off because size()
    // - 1 would wrap round.
    return steps.empty() ? 0.0f : float(steps.size() - 1) * stepInterval + kLastStepWait;
}

std::vector<StartScenario> ParseStartScenarios(const std::string& text, const std::string& source) {
    std::vector<StartScenario> table;
    std::istringstream in(text);
    int number = 0;
    // A scenario is known to lack steps only once it is over, so this runs at the next scenario
    // line and again after the last line. The error names the line where the scenario ended.
    auto finish = [&](const LineReader& r) {
        if (!table.empty() && table.back().steps.empty())
            r.Fail("scenario " + std::to_string(table.size() - 1) + " has no steps");
    };
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and comment lines are skipped, so errors give the true line of the
        // file.
        const LineReader r(source, ++number);
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0].starts_with('#')) continue;
        if (w[0] == "scenario") {
            finish(r);
            if (w.size() != 6 || w[2] != "settle" || w[4] != "interval")
                r.Fail("expected \"scenario N settle S interval I\"");
            // The number must equal the entries read so far, which makes it the scenario's index
            // in the table.
            if (r.Integer(w[1]) != int(table.size()))
                r.Fail("expected scenario " + std::to_string(table.size()));
            StartScenario s;
            s.settleTime = r.Number(w[3]);
            s.stepInterval = r.Number(w[5]);
            if (s.settleTime < 0.3f || s.stepInterval < 0.0f)
                r.Fail("settle time below 0.3 s or a negative interval");
            table.push_back(std::move(s));
        } else if (w[0] == "step") {
            if (table.empty()) r.Fail("a step before the first scenario");
            table.back().steps.push_back(ReadStep(line.substr(line.find("step") + 4), r));
        } else {
            r.Fail("unknown line \"" + w[0] + "\"");
        }
    }
    finish(LineReader(source, number));
    if (table.empty()) throw ScenarioTableError(source + ": no scenarios");
    return table;
}

std::vector<StartScenario> LoadStartScenarios(const std::string& dataDir) {
    const std::string path = dataDir + "/start_scenarios.txt";
    std::ifstream in(path);
    if (!in) throw ScenarioTableError(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseStartScenarios(text.str(), path);
}
