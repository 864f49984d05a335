#pragma once

#include <functional>

#include <glm/glm.hpp>

namespace platform {

/// The largest whole pixel size, not above `requested`, at which `measureWidth(size)` fits in
/// `maxWidth`. Never goes below `minSize`: when even that is too wide the caller clips.
/// Text does not grow exactly in proportion to its size (hinting), so a proportional first
/// guess is walked up or down to the size that fits while the next one up does not (which is
/// the largest that fits unless hinting made a size wider than the one above it).
int FitPixelSize(const std::function<float(int)>& measureWidth, int requested, float maxWidth,
                 int minSize);

/// How big a box label's text image is drawn on a face of `faceSize` (world units): wide words
/// take about 80 % of the face width, short ones grow until their digits are 55 % of the face tall.
/// `textAspect` is the text image's width over its height and `capShare` the part of that height
/// the digits cover. Returns the image's width and height on the face; zero for bad input.
glm::vec2 FitLabelToFace(float textAspect, float capShare, glm::vec2 faceSize);

}  // namespace platform
