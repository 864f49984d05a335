#pragma once

#include "platform/ui/image.h"

/// Puts flag `index` on a row's image. Until the flag images are installed a row shows no flag:
/// the image hides, and the first missing file of the run is logged (once, not per row).
void ShowFlag(platform::Image& image, int index);
