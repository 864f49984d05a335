#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "platform/log/log.h"
#include "platform/render/internal/backdrop_pass.h"
#include "platform/render/internal/box_pass.h"
#include "platform/render/internal/covered_bands.h"
#include "platform/render/internal/effect_pass.h"
#include "platform/render/internal/font_library.h"
#include "platform/render/internal/frame_target.h"
#include "platform/render/internal/gl_objects.h"
#include "platform/render/internal/mipmap_maker.h"
#include "platform/render/internal/pass_timer.h"
#include "platform/render/internal/quad_batch.h"
#include "platform/render/internal/shadow_map_pass.h"
#include "platform/render/internal/sprite_cache.h"
#include "platform/render/internal/text_texture_cache.h"
#include "platform/render/internal/ui_pass.h"
#include "platform/render/internal/warn_once.h"

namespace platform {
namespace {

const glm::vec3 kDefaultLightDirection(-0.4f, -1.0f, 0.5f);

// Turns the direction the light travels into a unit vector pointing back at it: (0, -2, 0) becomes
// (0, 1, 0).
glm::vec3 TowardsLight(glm::vec3 lightDirection) {
    float length = glm::length(lightDirection);
    // Written as a negation so that NaN fails too; normalizing a zero vector would divide by zero.
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        WarnOnce("Renderer: light direction is zero or not a number; using the default");
        lightDirection = kDefaultLightDirection;
    }
    return -glm::normalize(lightDirection);
}

// What the passes need of a camera and its light, for one frame.
SceneView ViewFrom(const RenderCamera& camera, glm::vec3 lightDirection, uint64_t frame) {
    SceneView view;
    view.view = camera.view;
    view.viewProjection = camera.projection * camera.view;
    view.cameraPosition = camera.position;
    view.toLight = TowardsLight(lightDirection);
    view.frame = frame;
    return view;
}

}  // namespace

struct Renderer::Impl {
    GlObjects objects;
    FontLibrary fonts;
    MipmapMaker mipmaps;
    // Declared after `objects` and `fonts`, which they use, so they are destroyed first.
    TextTextureCache texts{fonts, objects};
    SpriteCache sprites{objects};
    FrameTarget target;
    BackdropPass backdrop;
    BoxPass boxes;
    ShadowMapPass shadowMap;
    EffectPass effects;
    QuadBatch quads;
    UiPass ui{fonts, texts, sprites};
    PassTimer passes;
    RenderQuality quality;
    std::string driver;
    // Fences after the last two frames: the older one tells whether the driver is behind.
    GLsync fences[2] = {nullptr, nullptr};
    unsigned blankTexture = 0;
    unsigned windowFramebuffer = 0;
    float uiScale = 1;
    glm::ivec2 requestedSize{0};  // from a Resize before Init
    uint64_t frame = 0;
    bool ready = false;
    bool failed = false;  // a failed Init is not retried: it would only fail the same way
    bool drawn = false;
    bool anisotropyRefused = false;  // said once
    bool warm = false;               // the programs have drawn once with this quality
    bool warmInSteps = false;        // the next warm-up runs a step a frame
    int warmStep = -1;               // the step the next frame draws; -1: none under way

    ~Impl() {
        for (GLsync fence : fences)
            if (fence) glDeleteSync(fence);
        GlObjects::DeleteTexture(blankTexture);
    }

    bool Init();
    // `chosen`: set by SetQuality (said in the log, warmed up), not Init's default.
    void ApplyQuality(bool chosen);
    void WarmUp();
    void WarmUpStep();
    void FenceFrame();
    bool Busy() const;
    void Draw(const RenderFrame& frame);
    void DrawScene(const RenderFrame& frame, const SceneView& view);
    void DrawOverlay(const OverlayDraw& overlay);
};

bool Renderer::Impl::Init() {
    if (ready || failed) return ready;
    failed = true;
    int version = epoxy_gl_version();
    if (version == 0) {
        Log::Error("Renderer: no current OpenGL context (open the Window first)");
        return false;
    }
    if (version < 33) {
        Log::Error("Renderer: needs OpenGL 3.3, the context offers " +
                   std::to_string(version / 10) + "." + std::to_string(version % 10));
        return false;
    }
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    windowFramebuffer = unsigned(bound);

    // Solid quads sample this, so they share the textured quad shader.
    blankTexture = objects.NewTexture();
    const unsigned char white[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, blankTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (!boxes.Init(objects, blankTexture, quality.boxHighlights) || !effects.Init(objects) ||
        !quads.Init(objects) || !backdrop.Init(objects) || !shadowMap.Init(boxes.CubeArray())) {
        Log::Error("Renderer: shaders failed to build; nothing will be drawn");
        return false;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glm::ivec2 size = requestedSize.x > 0 ? requestedSize : glm::ivec2(viewport[2], viewport[3]);
    if (!target.Resize(objects, size.x, size.y, quality.msaaSamples)) return false;
    const GLubyte* name = glGetString(GL_RENDERER);
    driver = name ? reinterpret_cast<const char*>(name) : "";
    Log::Info("Renderer: " + driver);
    // a CPU driver compiles its own mipmap code anew at every start, at a frame's cost
    if (IsSoftwareRenderer(driver) && mipmaps.Init(objects)) {
        texts.UseMipmapMaker(&mipmaps);
        sprites.UseMipmapMaker(&mipmaps);
    }
    ready = true;
    failed = false;
    ApplyQuality(false);
    target.Prime(windowFramebuffer);
    return true;
}

void Renderer::Impl::DrawScene(const RenderFrame& frame, const SceneView& frameView) {
    SceneView view = frameView;
    if (frame.backdrop) {
        view.envSky = frame.backdrop->skyTop;
        view.envHorizon = frame.backdrop->horizon;
        view.envFloor = frame.backdrop->floor;
    }
    // The sun's shadow map first, timed with the boxes that read it.
    if (shadowMap.Draw(frame.boxes, view.toLight)) {
        view.shadowMap = shadowMap.Texture();
        view.shadowMatrix = shadowMap.LightMatrix();
    }
    // Under the interface's opaque bars the scene is never seen: a CPU rasteriser would
    // shade it there for nothing.
    const CoveredBands covered =
        FindCoveredBands(frame.ui, uiScale, target.Width(), target.Height());
    const bool scissored = covered.top > 0 || covered.bottom > 0;
    if (scissored) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, covered.bottom, target.Width(),
                  target.Height() - covered.top - covered.bottom);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    boxes.DrawOpaque(frame.boxes, view, texts);
    passes.EndPass(RenderPass::Boxes);
    // Only where no box stands: behind the depth the boxes left, at the far plane.
    backdrop.Draw(frame, view, quality.backdropDetail);
    passes.EndPass(RenderPass::Backdrop);

    // Everything see-through: blended, tested against the boxes' depth, not writing it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Shadows and the aiming line lie on the board: pull them towards the camera so they
    // do not flicker through it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    boxes.DrawShadows(frame, view);
    glDisable(GL_POLYGON_OFFSET_FILL);
    passes.EndPass(RenderPass::Shadows);

    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    boxes.DrawTransparent(frame, view, texts);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    passes.EndPass(RenderPass::SeeThrough);

    glEnable(GL_POLYGON_OFFSET_FILL);
    effects.DrawRibbons(frame, view);
    glDisable(GL_POLYGON_OFFSET_FILL);
    passes.EndPass(RenderPass::Ribbons);
    effects.DrawParticles(frame, view);
    passes.EndPass(RenderPass::Particles);
    effects.DrawTexts(frame, view, texts, quads);
    passes.EndPass(RenderPass::WorldText);
    if (scissored) glDisable(GL_SCISSOR_TEST);
}

// Over the interface, on a depth cleared for it; the blending state is left as the interface
// had it.
void Renderer::Impl::DrawOverlay(const OverlayDraw& overlay) {
    const SceneView view = ViewFrom(overlay.camera, overlay.lightDirection, frame);
    glDepthMask(GL_TRUE);  // the mask applies to the clear too
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    boxes.DrawOpaque(overlay.boxes, view, texts);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::Impl::Draw(const RenderFrame& f) {
    if (!ready) {
        WarnOnce("Renderer: Draw called before a successful Init; nothing drawn");
        return;
    }
    if (!target.Ready()) return;
    if (warmStep >= 0)
        WarmUpStep();
    else if (!warm)
        WarmUp();
    ++frame;
    passes.BeginFrame();
    target.Begin();
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const SceneView view = ViewFrom(f.camera, f.lightDirection, frame);
    passes.EndPass(RenderPass::Clear);
    DrawScene(f, view);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui.Draw(f.ui, {target.Width(), target.Height(), uiScale, frame, blankTexture}, quads);
    if (!f.overlay.boxes.empty()) DrawOverlay(f.overlay);
    passes.EndPass(RenderPass::Ui);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    target.Finish(windowFramebuffer);
    passes.EndPass(RenderPass::Present);
    passes.EndFrame();
    FenceFrame();
    texts.Evict(frame);
    sprites.Evict(frame);
    drawn = true;
}

void Renderer::Impl::ApplyQuality(bool chosen) {
    if (!ready) return;  // Init applies it
    if (!boxes.SetHighlights(quality.boxHighlights))
        Log::Error("Renderer: the box shader failed to build for the new quality");
    // Only the glossy shader reads the map.
    const int shadowMapSize = quality.glossyBoxes ? quality.shadowMapSize : 0;
    if (!shadowMap.Resize(objects, shadowMapSize))
        Log::Error("Renderer: no shadow map of " + std::to_string(shadowMapSize) +
                   " texels on this driver; blob shadows only");
    if (!boxes.SetLighting(quality.glossyBoxes, shadowMap.Enabled()))
        Log::Error("Renderer: the glossy box shader failed to build; boxes without gloss");
    target.Resize(objects, target.Width(), target.Height(), quality.msaaSamples);
    effects.SetParticleBudget(quality.maxParticles);
    // llvmpipe's anisotropic sampling can keep one frame busy for minutes (seen with 30
    // labelled cubes at full quality); on a CPU it is not worth its cost anyway.
    const bool software = IsSoftwareRenderer(driver);
    if (chosen && software && quality.anisotropy > 1 && !anisotropyRefused) {
        anisotropyRefused = true;
        Log::Info("Renderer: no anisotropic filtering on " + driver + ", which draws on the CPU");
    }
    texts.SetAnisotropy(software ? 1.0f : quality.anisotropy);
    warm = false;
    if (!chosen) return;
    if (!warmInSteps) {
        WarmUp();
        return;
    }
    // what the first frames would make of the held kinds waits for their mipmap steps
    warm = true;
    warmStep = 0;
    sprites.Hold(true);
    texts.HoldMipmapped(true);
}

namespace {

// A frame with one of everything: each program, each kind of box and each pass.
RenderFrame WarmUpFrame() {
    RenderFrame f;
    f.camera.view = glm::mat4(1);
    f.camera.projection = glm::mat4(0.1f);
    f.camera.projection[3][3] = 1;
    f.boxes.push_back({glm::mat4(1), glm::vec4(1), "2", glm::vec4(1), true});
    f.boxes.push_back({glm::mat4(1), glm::vec4(0.5f), "", glm::vec4(1), false});
    f.boxes.push_back({glm::mat4(1), glm::vec4(1, 1, 1, 0.5f), "4", glm::vec4(1), true});
    f.lines.push_back({glm::vec3(0), glm::vec3(0, 0, 1), 0.1f, glm::vec4(1)});
    f.trails.push_back(
        {{glm::vec3(0), glm::vec3(0.5f, 0, 0), glm::vec3(1, 0, 0)}, 0.5f, glm::vec4(1)});
    f.particles.push_back({glm::vec3(0), 0.5f, glm::vec4(1)});
    f.texts.push_back({glm::mat4(1), "+2", glm::vec4(1), 0.5f});
    f.ui.push_back({UiQuadDraw{{0, 0, 8, 8}, glm::vec4(1), 2}});
    UiTextDraw text;
    text.rect = {0, 0, 8, 8};
    text.text = "0";
    text.outlineColor = glm::vec4(1);
    f.ui.push_back({text});
    f.backdrop = BackdropDraw{};
    return f;
}

// The warm-up frame's pieces, drawn one a frame by a warm-up in steps: each of them holds
// about one of the driver's compiles.
std::vector<RenderFrame> WarmUpPieces() {
    const RenderFrame whole = WarmUpFrame();
    auto empty = [&whole] {
        RenderFrame f;
        f.camera = whole.camera;
        return f;
    };
    std::vector<RenderFrame> pieces;
    for (size_t i = 0; i < whole.boxes.size(); ++i) {  // opaque, plain, see-through
        pieces.push_back(empty());
        pieces.back().boxes.push_back(whole.boxes[i]);
    }
    pieces.push_back(empty());
    pieces.back().backdrop = whole.backdrop;
    pieces.push_back(empty());
    pieces.back().lines = whole.lines;
    pieces.back().trails = whole.trails;
    pieces.push_back(empty());
    pieces.back().particles = whole.particles;
    pieces.back().texts = whole.texts;
    pieces.push_back(empty());
    pieces.back().ui = whole.ui;
    pieces.push_back(whole);  // the passes together, should any state be missing
    return pieces;
}

// The steps before the pieces: frames left alone, then the mipmaps of the images whole-power-
// of-two sized and not, and a frame to make what was held.
constexpr int kFreeSteps = 2;
constexpr int kMipmapSteps = 3;

}  // namespace

// Drawn once whenever the programs or the target change: a CPU driver compiles its code for
// each program and state when first drawn, which would otherwise make the first frames of
// play take a tenth of a second or more.
void Renderer::Impl::WarmUp() {
    warm = true;
    Draw(WarmUpFrame());
    drawn = false;
}

// One step of a warm-up in steps, before the frame's own drawing.
void Renderer::Impl::WarmUpStep() {
    const int step = warmStep++;
    // The first two frames draw themselves alone, as little as they can (a window's first
    // frame, its loading screen's first). Then the images' mipmaps (which the mipmapped texts
    // share), and a step with nothing else, in which the images and texts held so far are made.
    if (step < kFreeSteps) return;
    if (step < kFreeSteps + kMipmapSteps) {
        const int mipmaps = step - kFreeSteps;
        if (mipmaps < 2) sprites.WarmUp(mipmaps == 0);
        sprites.Hold(mipmaps < 2);
        texts.HoldMipmapped(mipmaps < 2);
        return;
    }
    const std::vector<RenderFrame> pieces = WarmUpPieces();
    const size_t piece = size_t(step - kFreeSteps - kMipmapSteps);
    const bool last = piece + 1 >= pieces.size();
    if (last) warmInSteps = false;  // later warm-ups (a change of tier) run all at once
    warmStep = -1;                  // the piece draws as a frame of its own
    Draw(pieces[piece]);
    warmStep = last ? -1 : step + 1;
    drawn = false;
}

void Renderer::Impl::FenceFrame() {
    if (fences[0]) glDeleteSync(fences[0]);
    fences[0] = fences[1];
    fences[1] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool Renderer::Impl::Busy() const {
    if (!ready || !fences[0]) return false;
    GLint status = GL_SIGNALED;
    glGetSynciv(fences[0], GL_SYNC_STATUS, 1, nullptr, &status);
    return status != GL_SIGNALED;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init() {
    return impl_->Init();
}

void Renderer::Resize(int drawableWidth, int drawableHeight) {
    if (drawableWidth <= 0 || drawableHeight <= 0) return;  // minimised: keep the old target
    impl_->requestedSize = {drawableWidth, drawableHeight};
    if (!impl_->ready) return;  // Init picks the size up
    impl_->target.Resize(impl_->objects, drawableWidth, drawableHeight, impl_->quality.msaaSamples);
    impl_->drawn = false;
}

void Renderer::SetUiScale(float drawablePixelsPerWindowPixel) {
    if (!(drawablePixelsPerWindowPixel > 0) || !std::isfinite(drawablePixelsPerWindowPixel)) {
        Log::Warning("Renderer: UI scale must be a positive number; keeping " +
                     std::to_string(impl_->uiScale));
        return;
    }
    impl_->uiScale = drawablePixelsPerWindowPixel;
}

void Renderer::WarmUpInSteps(bool inSteps) {
    impl_->warmInSteps = inSteps;
}

bool Renderer::WarmingUp() const {
    return impl_->warmStep >= 0;
}

void Renderer::SetQuality(const RenderQuality& quality) {
    impl_->quality = quality;
    impl_->ApplyQuality(true);
}

const RenderQuality& Renderer::Quality() const {
    return impl_->quality;
}

std::string Renderer::DriverName() const {
    return impl_->driver;
}

void Renderer::Draw(const RenderFrame& frame) {
    impl_->Draw(frame);
}

bool Renderer::Busy() const {
    return impl_->Busy();
}

void Renderer::WaitUntilDrawn() {
    if (impl_->ready) glFinish();
}

void Renderer::SetPassTiming(PassTiming timing) {
    if (impl_->ready) impl_->passes.SetTiming(timing);
}

PassTimes Renderer::TakePassTimes() {
    return impl_->passes.Take();
}

std::vector<uint8_t> Renderer::ReadPixels(int& width, int& height) const {
    // Cleared first so that an empty result comes with a size of zero.
    width = height = 0;
    if (!impl_->ready || !impl_->drawn) return {};
    return impl_->target.Read(width, height);
}

bool Renderer::SavePng(const std::string& path) const {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = ReadPixels(width, height);
    if (pixels.empty()) {
        Log::Warning("Renderer: no frame drawn yet, nothing to save to " + path);
        return false;
    }
    // Four bytes per pixel and no padding, so a row is width * 4 bytes.
    if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
        Log::Error("Renderer: cannot write " + path);
        return false;
    }
    return true;
}

glm::vec2 Renderer::MeasureText(const std::string& text, float pixelSize, FontFace face,
                                bool bold) {
    if (text.empty()) return glm::vec2(0);
    if (!(pixelSize > 0) || !std::isfinite(pixelSize)) {
        WarnOnce("Renderer: text size must be a positive number; measuring at 32");
        pixelSize = 32;
    }
    float scale = impl_->uiScale;
    // Measures at the rounded drawable size, then divides back: size 15 at scale 1.5 is measured
    // at 23, and a width of 230 is returned as about 153.3.
    int size = std::max(1, int(std::lround(pixelSize * scale)));
    return impl_->fonts.Measure(text, size, face, bold) / scale;
}

RenderStats Renderer::Stats() const {
    // Starts from the creation counters; the fields below are then filled from the caches, the
    // target and the frame number.
    RenderStats stats = impl_->objects.Created();
    stats.cachedTextTextures = impl_->texts.Size();
    stats.cachedSprites = impl_->sprites.Size();
    stats.msaaSamples = impl_->target.Samples();
    stats.framesDrawn = impl_->frame;
    return stats;
}

}  // namespace platform
