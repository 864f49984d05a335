#pragma once

#include "platform/scene/scene.h"
#include "scene/scene_data.h"

/// The templates the pool makes objects from, with the values set in the scene.
namespace templates {

/// A numbered cube: 1 kg box of edge 1 at scale 1.15, its number on all six faces, an
/// aiming line and a trail.
platform::Template NumberedCube(const std::string& name);
/// A walled board: ground and walls as static bodies, one renderer with two materials
/// (element 0 the walls, element 1 the ground), its lose line (`platformType` 0 on the main
/// board, 1 on the alternate one) and its speed wall. Its side walls stand just clear of a
/// throwing cube dragged to `dragLimit`.
platform::Template Board(const std::string& name, const Theme& look, int platformType,
                         float dragLimit);
/// The floating "+N" over a merge.
platform::Template ScoreToAdd();
/// A bomb or a color cube: the numbered cube's body at scale 0.596 with a look of its own.
platform::Template BuffCube(const std::string& name, bool isBomb, bool isAltMode);
/// A burst of particles: the buff cubes' explosions and a removed cube's puff.
platform::Template Blast(const std::string& name, glm::vec4 color, bool multicolor, int count);
platform::Template Confetti();
platform::Template LevelUp();

}  // namespace templates
