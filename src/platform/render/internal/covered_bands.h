#pragma once

#include <vector>

#include "platform/render/render_frame.h"

namespace platform {

/// The rows at the top and the bottom of the window that the interface hides edge to edge
/// under opaque solid panels (a top bar, a banner's strip), in window pixels. The scene
/// drawn before the interface is never seen there, so it need not be drawn there.
struct CoveredBands {
    int top = 0;
    int bottom = 0;
};

/// The bands of a `width` x `height` window that `ui`, laid out at `scale` pixels a UI unit,
/// covers; only whole opaque rectangles count (a solid colour with alpha 1, square corners,
/// completely filled, not clipped), and a band never takes the whole window.
CoveredBands FindCoveredBands(const std::vector<UiDraw>& ui, float scale, int width, int height);

}  // namespace platform
