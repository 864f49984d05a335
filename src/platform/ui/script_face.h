#pragma once

#include <string_view>

#include "platform/render/render_frame.h"

namespace platform {

/// The face that can draw `text`: `wanted`, unless the text holds a script that face lacks.
/// Players' own texts (nicknames) come in any script whatever the interface language: a Korean
/// name on an English screen is drawn in the Korean face rather than as empty boxes. The CJK
/// faces also hold Latin letters, so a mixed name is drawn whole in one face.
FontFace FaceForText(std::string_view text, FontFace wanted);

}  // namespace platform
