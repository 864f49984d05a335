/*
 * Turns the frame's UI items into textured triangles and solid fills in one batch. Draw empties
 * the batch, adds the items in list order and flushes once at the end. Quads get their triangles
 * through the scratch vector geometry_; texts are fitted into lines, and each line becomes one
 * image, or two with an outline. Rectangles arrive in window pixels and are multiplied by
 * context.scale, so the batch holds drawable pixels.
 */
#include "platform/render/internal/ui_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/internal/text_layout.h"
#include "platform/render/internal/warn_once.h"

namespace platform {
namespace {

// Outlines grow with the text: about 8 % of its size, at least a pixel.
constexpr float kOutlineShare = 0.08f;

bool Finite(const UiRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

UiRect Scaled(const UiRect& r, float s) {
    return {r.x * s, r.y * s, r.w * s, r.h * s};
}

// A window rectangle in pixels (top-left origin) as GL's scissor box (bottom-left origin).
ScissorBox ToScissor(const UiRect& r, const UiContext& context) {
    // Rounds outwards to keep partly covered pixels: x 10.4 with width 5.2 gives a box from 10 to
    // 16.
    const int x0 = int(std::floor(r.x)), x1 = int(std::ceil(r.x + r.w));
    // The y axis flips here: in a drawable 100 high, y 10 with height 20 becomes 70..90 from the
    // bottom.
    const int y0 = int(std::floor(context.height - r.y - r.h)),
              y1 = int(std::ceil(context.height - r.y));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Whether the rectangle's edges lie on whole pixels, so that shading it covers exactly the
// pixels of its box.
bool OnWholePixels(const UiRect& r) {
    auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
    return whole(r.x) && whole(r.y) && whole(r.x + r.w) && whole(r.y + r.h);
}

std::optional<ScissorBox> ClipOf(const std::optional<UiRect>& clip, const UiContext& context) {
    // A broken clip counts as none, so the item is drawn unclipped; this also keeps NaN and
    // infinity out of ToScissor's int conversions.
    if (!clip || !Finite(*clip)) return std::nullopt;
    return ToScissor(Scaled(*clip, context.scale), context);
}

std::optional<ScissorBox> Intersect(std::optional<ScissorBox> a, std::optional<ScissorBox> b) {
    if (!a) return b;
    if (!b) return a;
    const int x0 = std::max(a->x, b->x), y0 = std::max(a->y, b->y);
    const int x1 = std::min(a->x + a->w, b->x + b->w), y1 = std::min(a->y + a->h, b->y + b->h);
    // Boxes that do not overlap give a zero-sized box, not nullopt, which would mean no limit:
    // 0..5 with 8..9 gives width 0.
    return ScissorBox{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

void UiPass::Draw(const std::vector<UiDraw>& items, const UiContext& context, QuadBatch& quads) {
    // The renderer uses the same batch for world text earlier in the frame, so it must start empty
    // here.
    quads.Clear();
    for (const UiDraw& item : items) {
        if (const auto* q = std::get_if<UiQuadDraw>(&item.item)) AddQuad(*q, context, quads);
        if (const auto* t = std::get_if<UiTextDraw>(&item.item)) AddText(*t, context, quads);
    }
    // Passing the height as bottom and 0 as top makes y grow downwards, as in UiRect.
    glm::mat4 pixels =
        glm::ortho(0.0f, float(context.width), float(context.height), 0.0f, -1.0f, 1.0f);
    quads.Flush(pixels);
}

void UiPass::AddQuad(const UiQuadDraw& q, const UiContext& context, QuadBatch& quads) {
    if (!Finite(q.rect)) {
        WarnOnce("Renderer: UI quad with a broken rectangle skipped");
        return;
    }
    // NaN only warns; it also fails the fill >= 1 test below, so such a quad goes through the
    // triangles.
    if (std::isnan(q.fill)) WarnOnce("Renderer: UI quad fill is not a number; drawing it full");
    UiRect rect = Scaled(q.rect, context.scale);
    geometry_.clear();
    AppendUiQuadGeometry(rect, q.fill, q.radialFill, geometry_);
    if (geometry_.empty()) return;
    unsigned texture = context.blankTexture;
    if (!q.sprite.empty()) {
        // When the cache gives no sprite, the blank texture stays and the quad is drawn in its
        // plain colour.
        if (const SpriteTexture* s = sprites_.Get(q.sprite, context.frame)) texture = s->texture;
    }
    float radius = std::isfinite(q.cornerRadius) ? q.cornerRadius * context.scale : 0.0f;
    // Half the shorter side is the largest radius that fits: a 100 by 20 bar asking for 30 gets
    // 10.
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(rect.w, rect.h));
    // An opaque solid block (a top bar, a banner's strip) hides what is under it whole.
    if (texture == context.blankTexture && q.color.a >= 1.0f && radius <= 0.0f && !q.radialFill &&
        q.fill >= 1.0f && OnWholePixels(rect)) {
        // ToScissor returns a box in every case, so Intersect does too and value() cannot throw,
        // even without a clip.
        quads.Fill(Intersect(ToScissor(rect, context), ClipOf(q.clip, context)).value(), q.color);
        return;
    }
    quads.Begin(texture, q.color, {rect.w, rect.h}, radius, ClipOf(q.clip, context));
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

void UiPass::AddText(const UiTextDraw& t, const UiContext& context, QuadBatch& quads) {
    if (t.text.empty()) return;
    if (!Finite(t.rect) || !std::isfinite(t.pixelSize)) {
        WarnOnce("Renderer: UI text with a broken rectangle or size skipped: \"" + t.text + "\"");
        return;
    }
    const UiRect rect = Scaled(t.rect, context.scale);
    const TextFit fit = FitText(fonts_, t, context.scale);
    if (fit.lines.size() == 1) {
        AddLine(t, fit.lines.front(), fit.pixelSize, rect, context, quads);
        return;
    }
    // Centres the block of lines: 60 high in a rectangle of 100, it starts 20 below the top. A
    // taller block starts above the rectangle.
    float top = rect.y + 0.5f * (rect.h - fit.size.y);
    for (const std::string& line : fit.lines) {
        AddLine(t, line, fit.pixelSize, {rect.x, top, rect.w, fit.lineHeight}, context, quads);
        top += fit.lineHeight;
    }
}

void UiPass::AddLine(const UiTextDraw& t, const std::string& line, int size, UiRect rect,
                     const UiContext& context, QuadBatch& quads) {
    const TextTexture* text = texts_.Get({t.face, t.bold, size, 0, false, line}, context.frame);
    if (!text) return;
    std::optional<ScissorBox> clip = ClipOf(t.clip, context);
    if (text->width > rect.w + 0.5f) {
        // Still too wide at the smallest readable size: cut it to its rectangle.
        clip = Intersect(clip, ScissorBox{int(std::floor(rect.x)),
                                          int(std::floor(context.height - rect.y - rect.h)),
                                          int(std::ceil(rect.w)), int(std::ceil(rect.h))});
    }
    const FontMetrics& m = text->metrics;
    float x = rect.x + 0.5f * (rect.w - text->width);
    if (t.align == TextAlign::Left) x = rect.x;
    if (t.align == TextAlign::Right) x = rect.x + rect.w - text->width;
    // Centre capitals and digits, not the whole line box, which has room for accents above.
    float y = rect.y + 0.5f * rect.h - (m.ascent - 0.5f * m.capHeight);

    if (t.outlineColor.a > 0) {
        // At size 32 the share is 2.56, so the outline is 3 pixels; at size 5 it is 0.4, which
        // rounds to 0 and is raised to 1.
        int outline = std::max(1, int(std::lround(size * kOutlineShare)));
        if (const TextTexture* o =
                texts_.Get({t.face, t.bold, size, outline, false, line}, context.frame)) {
            // Added before the plain text, so that the glyphs lie over their outline.
            AddImage(*o, {x - outline, y - outline}, t.outlineColor, clip, quads);
        }
    }
    AddImage(*text, {x, y}, t.color, clip, quads);
}

}  // namespace platform
