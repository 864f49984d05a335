#pragma once

#include <string>

/// The flag images: index 0 to 182 for the countries in the order of their English names,
/// 183 for the default flag shown when no country is known.
inline constexpr int kFlagCount = 184;
inline constexpr int kDefaultFlag = 183;

/// The sprite of flag `index`; an index outside the list shows the default flag.
std::string FlagSprite(int index);
