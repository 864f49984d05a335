#pragma once

#include <optional>
#include <string>

#include "platform/render/render_frame.h"

namespace platform {

/// What a named font asset draws with: one of the renderer's faces, regular or bold.
struct FontAsset {
    FontFace face = FontFace::Latin;
    bool bold = false;
};

/// The font assets labels may name (Label::font), by name. Registered by the scene; the
/// names are the game's own ("NotoSans-Bold1"). Process-wide, like the renderer's fonts.
class FontRegistry {
  public:
    /// Adds or replaces a font asset.
    static void Register(const std::string& name, FontAsset asset);
    static std::optional<FontAsset> Find(const std::string& name);
    static void Clear();
};

}  // namespace platform
