#include "platform/render/internal/ui_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/internal/text_fit.h"
#include "platform/render/internal/warn_once.h"

namespace platform {
namespace {

// Text shrinks to fit its rectangle down to this share of its size (and never below
// kMinTextPixels); past that it is clipped, as smaller would not be readable anyway.
constexpr float kMinShrink = 0.35f;
constexpr int kMinTextPixels = 6;
constexpr int kMaxTextPixels = 512;
// Outlines grow with the text: about 8 % of its size, at least a pixel.
constexpr float kOutlineShare = 0.08f;

bool Finite(const UiRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

UiRect Scaled(const UiRect& r, float s) {
    return {r.x * s, r.y * s, r.w * s, r.h * s};
}

}  // namespace

void UiPass::Draw(const std::vector<UiDraw>& items, const UiContext& context, QuadBatch& quads) {
    quads.Clear();
    for (const UiDraw& item : items) {
        if (const auto* q = std::get_if<UiQuadDraw>(&item.item)) AddQuad(*q, context, quads);
        if (const auto* t = std::get_if<UiTextDraw>(&item.item)) AddText(*t, context, quads);
    }
    glm::mat4 pixels =
        glm::ortho(0.0f, float(context.width), float(context.height), 0.0f, -1.0f, 1.0f);
    quads.Flush(pixels);
}

void UiPass::AddQuad(const UiQuadDraw& q, const UiContext& context, QuadBatch& quads) {
    if (!Finite(q.rect)) {
        WarnOnce("Renderer: UI quad with a broken rectangle skipped");
        return;
    }
    if (std::isnan(q.fill)) WarnOnce("Renderer: UI quad fill is not a number; drawing it full");
    UiRect rect = Scaled(q.rect, context.scale);
    geometry_.clear();
    AppendUiQuadGeometry(rect, q.fill, q.radialFill, geometry_);
    if (geometry_.empty()) return;
    unsigned texture = context.blankTexture;
    if (!q.sprite.empty()) {
        if (const SpriteTexture* s = sprites_.Get(q.sprite, context.frame)) texture = s->texture;
    }
    float radius = std::isfinite(q.cornerRadius) ? q.cornerRadius * context.scale : 0.0f;
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(rect.w, rect.h));
    quads.Begin(texture, q.color, {rect.w, rect.h}, radius);
    for (const UiVertex& v : geometry_)
        quads.Vertices().push_back({glm::vec3(v.position, 0), v.local});
}

void UiPass::AddImage(const TextTexture& tex, glm::vec2 topLeft, glm::vec4 color,
                      std::optional<ScissorBox> clip, QuadBatch& quads) {
    glm::vec2 tl = glm::round(topLeft);  // whole pixels keep small text crisp
    glm::vec2 br = tl + glm::vec2(tex.width, tex.height);
    QuadVertex a{{tl.x, tl.y, 0}, {0, 0}}, b{{br.x, tl.y, 0}, {1, 0}};
    QuadVertex c{{br.x, br.y, 0}, {1, 1}}, d{{tl.x, br.y, 0}, {0, 1}};
    quads.Begin(tex.texture, color, glm::vec2(tex.width, tex.height), 0, clip);
    quads.Vertices().insert(quads.Vertices().end(), {a, b, c, a, c, d});
}

std::vector<std::string> UiPass::WrapLines(const UiTextDraw& t, int size, float maxWidth) {
    // Greedy: as many words on a line as fit; a word wider than the line stands alone.
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start <= t.text.size()) {
        size_t end = t.text.find(' ', start);
        if (end == std::string::npos) end = t.text.size();
        const std::string word = t.text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && fonts_.Measure(longer, size, t.face, t.bold).x > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void UiPass::AddText(const UiTextDraw& t, const UiContext& context, QuadBatch& quads) {
    if (t.text.empty()) return;
    if (!Finite(t.rect) || !std::isfinite(t.pixelSize)) {
        WarnOnce("Renderer: UI text with a broken rectangle or size skipped: \"" + t.text + "\"");
        return;
    }
    UiRect rect = Scaled(t.rect, context.scale);
    int requested = std::clamp(int(std::lround(t.pixelSize * context.scale)), 1, kMaxTextPixels);
    int smallest = std::max(kMinTextPixels, int(std::lround(requested * kMinShrink)));
    auto width = [&](int size) { return fonts_.Measure(t.text, size, t.face, t.bold).x; };

    if (t.wrap && width(requested) > rect.w) {
        // The largest size whose lines all fit the rectangle, line heights included.
        for (int size = requested; size >= std::min(smallest, requested); --size) {
            const std::vector<std::string> lines = WrapLines(t, size, rect.w);
            const float lineHeight = fonts_.Metrics(size, t.face, t.bold).lineHeight;
            const float height = lineHeight * float(lines.size());
            if (height > rect.h && size > std::min(smallest, requested)) continue;
            float top = rect.y + 0.5f * (rect.h - height);
            for (const std::string& line : lines) {
                AddLine(t, line, size, {rect.x, top, rect.w, lineHeight}, context, quads);
                top += lineHeight;
            }
            return;
        }
    }
    AddLine(t, t.text, FitPixelSize(width, requested, rect.w, std::min(smallest, requested)), rect,
            context, quads);
}

void UiPass::AddLine(const UiTextDraw& t, const std::string& line, int size, UiRect rect,
                     const UiContext& context, QuadBatch& quads) {
    const TextTexture* text = texts_.Get({t.face, t.bold, size, 0, false, line}, context.frame);
    if (!text) return;
    std::optional<ScissorBox> clip;
    if (text->width > rect.w + 0.5f) {
        // Still too wide at the smallest readable size: cut it to its rectangle.
        clip =
            ScissorBox{int(std::floor(rect.x)), int(std::floor(context.height - rect.y - rect.h)),
                       int(std::ceil(rect.w)), int(std::ceil(rect.h))};
    }
    const FontMetrics& m = text->metrics;
    float x = rect.x + 0.5f * (rect.w - text->width);
    if (t.align == TextAlign::Left) x = rect.x;
    if (t.align == TextAlign::Right) x = rect.x + rect.w - text->width;
    // Centre capitals and digits, not the whole line box, which has room for accents above.
    float y = rect.y + 0.5f * rect.h - (m.ascent - 0.5f * m.capHeight);

    if (t.outlineColor.a > 0) {
        int outline = std::max(1, int(std::lround(size * kOutlineShare)));
        if (const TextTexture* o =
                texts_.Get({t.face, t.bold, size, outline, false, line}, context.frame)) {
            AddImage(*o, {x - outline, y - outline}, t.outlineColor, clip, quads);
        }
    }
    AddImage(*text, {x, y}, t.color, clip, quads);
}

}  // namespace platform
