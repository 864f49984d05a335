#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

/// One cube of a start scenario: x and y in world units, z from the board offset, and a turn
/// about the vertical axis.
struct ScenarioCube {
    int phase = 1;
    glm::vec3 position{0.0f};
    float turn = 0.0f;  ///< degrees
};

/// A layout dropped onto a new game's board, one step at a time.
struct StartScenario {
    float settleTime = 1.5f;    ///< after this each cube counts as an ordinary board cube
    float stepInterval = 0.2f;  ///< the wait after every step but the last
    std::vector<std::vector<ScenarioCube>> steps;

    int CubeCount() const;
    /// How long the placement holds the throw: the steps' intervals and 0.6 s after the last.
    float PlacementTime() const;
};

/// A start-scenario table that cannot be read; the message names the file and the line.
class ScenarioTableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Reads the table text (data/start_scenarios.txt): scenarios numbered 0, 1, 2... in order,
/// each with at least one step of one to three cubes. Throws ScenarioTableError naming
/// `source` and the line of the first fault.
std::vector<StartScenario> ParseStartScenarios(const std::string& text, const std::string& source);
/// The table of a data directory; a missing file is a ScenarioTableError too.
std::vector<StartScenario> LoadStartScenarios(const std::string& dataDir);
