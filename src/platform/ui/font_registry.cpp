/*
 * Keeps named font assets in one process-wide map. The map is built on first use, so even static
 * initialisers elsewhere can register fonts, and Find hands out copies.
 */
#include "platform/ui/font_registry.h"

#include <map>

namespace platform {
namespace {

std::map<std::string, FontAsset>& Fonts() {
    static std::map<std::string, FontAsset> fonts;
    return fonts;
}

}  // namespace

void FontRegistry::Register(const std::string& name, FontAsset asset) {
    Fonts()[name] = asset;
}

std::optional<FontAsset> FontRegistry::Find(const std::string& name) {
    const auto it = Fonts().find(name);
    if (it == Fonts().end()) return std::nullopt;
    return it->second;
}

void FontRegistry::Clear() {
    Fonts().clear();
}

}  // namespace platform
