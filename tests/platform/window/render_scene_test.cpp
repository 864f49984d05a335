#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>

#include "check_scene.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// UI rectangles and sample points below are given in these pixels, which holds only while the
// drawable has the same size as the window.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Channels from 0 to 255, widened to int so that sums and differences between them may leave the
// byte range.
struct Pixel {
    int r, g, b, a;
};

// Rows run from the top, four bytes per pixel and no padding: in a 540 wide frame (270, 480)
// starts at byte (480 * 540 + 270) * 4 = 1037880. Nothing checks the range, so callers first make
// sure that pixels were read and stay inside the frame.
Pixel At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// One offscreen window and renderer for the whole suite: making a GL context is slow.
class RenderSceneTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Log::SetEcho(false);
        // SDL chooses its driver when video starts, so this has to come before Window::Open. The 1
        // replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = Window::Open("render test", kWidth, kHeight).release();
        // A failed assertion here would not name a test, so the null pointer is left for SetUp,
        // which checks the window before it touches the renderer.
        if (!window_) return;
        renderer_ = new Renderer;
        glm::ivec2 drawable = window_->DrawableSize();
        if (renderer_->Init()) renderer_->Resize(drawable.x, drawable.y);
    }
    static void TearDownTestSuite() {
        delete renderer_;  // its GL objects need the window's context
        delete window_;
        // If the suite is set up again in the same process and Open fails, renderer_ is not
        // assigned, and a stale pointer would be deleted twice.
        renderer_ = nullptr;
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window_, nullptr) << "no offscreen window";
        // Runs before each test although the suite set-up called it already, so Init must also
        // return true on a renderer that is ready.
        ASSERT_TRUE(renderer_->Init());
    }

    // Width and height are outputs, filled in by ReadPixels. Callers assert on them or on an empty
    // result before they index the pixels.
    std::vector<uint8_t> DrawAndRead(const RenderFrame& frame, int& width, int& height) {
        renderer_->Draw(frame);
        return renderer_->ReadPixels(width, height);
    }

    static Window* window_;
    static Renderer* renderer_;
};

Window* RenderSceneTest::window_ = nullptr;
Renderer* RenderSceneTest::renderer_ = nullptr;

TEST_F(RenderSceneTest, FrameShowsTheBoardTheRedCubeAndTheUi) {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = DrawAndRead(testing::CheckScene(kWidth, kHeight), width, height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    ASSERT_EQ(pixels.size(), size_t(width) * height * 4);

    std::set<int> colours;  // quantised, so lighting gradients do not count as many
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Keeps the top three bits of each channel, giving at most 512 buckets: (255, 128, 0)
        // becomes 7, 4, 0 and so 448 + 32 + 0 = 480.
        colours.insert((pixels[i] >> 5) << 6 | (pixels[i + 1] >> 5) << 3 | (pixels[i + 2] >> 5));
        EXPECT_EQ(pixels[i + 3], 255) << "the frame must be opaque";
        // One report is enough; a fully transparent frame would otherwise fail 518400 times.
        if (pixels[i + 3] != 255) break;
    }
    EXPECT_GE(colours.size(), 12u);

    Pixel centre = At(pixels, width, width / 2, height / 2);
    EXPECT_GT(centre.r, 120);
    // Brightness alone would let a white or grey pixel pass, so red must also lead both other
    // channels by more than 60.
    EXPECT_GT(centre.r, centre.g + 60);
    EXPECT_GT(centre.r, centre.b + 60);

    const UiRect& q = testing::kCheckQuadRect;
    // A point inside the quad clear of its rounded corners and of the text drawn over it.
    Pixel inQuad = At(pixels, width, int(q.x + 8), int(q.y + q.h / 2));
    // The colour is stored as 0 to 1 and read back as a byte; the tolerance of 2 absorbs rounding
    // on the way.
    EXPECT_NEAR(inQuad.r, std::lround(testing::kCheckQuadColor.r * 255), 2);
    EXPECT_NEAR(inQuad.g, std::lround(testing::kCheckQuadColor.g * 255), 2);
    EXPECT_NEAR(inQuad.b, std::lround(testing::kCheckQuadColor.b * 255), 2);
    // The rounded corner itself shows the scene behind.
    Pixel corner = At(pixels, width, int(q.x), int(q.y));
    EXPECT_GT(std::abs(corner.g - inQuad.g) + std::abs(corner.r - inQuad.r), 40);
}

TEST_F(RenderSceneTest, LabelIsPrintedOnTheCube) {
    // Seen straight on, the label's white digits show in the middle of the red face.
    RenderFrame frame;
    frame.camera.position = {0, 0, 3};
    frame.camera.view = glm::lookAt(frame.camera.position, glm::vec3(0), glm::vec3(0, 1, 0));
    frame.camera.projection =
        glm::perspective(glm::radians(40.0f), float(kWidth) / kHeight, 0.1f, 10.0f);
    // From above the camera: light from straight behind it would make the whole glossy face
    // one highlight.
    frame.lightDirection = {0, -0.5f, -1};
    BoxDraw box;
    box.color = {0.9f, 0.1f, 0.1f, 1};
    box.label = "8";
    frame.boxes.push_back(box);
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = DrawAndRead(frame, width, height);
    ASSERT_FALSE(pixels.empty());
    int white = 0, red = 0;
    for (int y = height / 2 - 60; y < height / 2 + 60; ++y) {
        for (int x = width / 2 - 60; x < width / 2 + 60; ++x) {
            Pixel p = At(pixels, width, x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
            if (p.r > 150 && p.g < 80 && p.b < 80) ++red;
        }
    }
    EXPECT_GT(white, 400) << "digits";
    EXPECT_GT(red, 400) << "face around them";

    frame.boxes[0].label.clear();
    pixels = DrawAndRead(frame, width, height);
    Pixel middle = At(pixels, width, width / 2, height / 2);
    EXPECT_LT(middle.g, 80) << "without a label the face is plain red";
}

// The horizontal extent of pixels that differ from the background inside a band of rows.
std::pair<int, int> InkColumns(const std::vector<uint8_t>& pixels, int width, int top, int bottom,
                               Pixel background) {
    // These start values survive when no pixel differs, giving right < left, which callers test
    // for before using the extent. Otherwise both ends are inclusive.
    int left = width, right = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < width; ++x) {
            Pixel p = At(pixels, width, x, y);
            // The three differences are summed, so faint smoothing is ignored: on black, (20, 20,
            // 20) gives 60 and does not count, while (21, 21, 21) gives 63 and does.
            if (std::abs(p.r - background.r) + std::abs(p.g - background.g) +
                    std::abs(p.b - background.b) >
                60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST_F(RenderSceneTest, UiTextIsAsWideAsMeasuredAndShrinksIntoItsRect) {
    RenderFrame frame;
    frame.clearColor = {0, 0, 0, 1};
    UiTextDraw wide;
    wide.rect = {50, 100, 440, 60};
    wide.text = "Measure me";
    wide.pixelSize = 40;
    wide.align = TextAlign::Left;
    // Copied so that size and alignment are equal and only the rectangle and the text differ.
    UiTextDraw squeezed = wide;
    squeezed.rect = {50, 300, 120, 60};
    squeezed.text = "A rather long caption";
    frame.ui = {UiDraw{wide}, UiDraw{squeezed}};
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = DrawAndRead(frame, width, height);
    ASSERT_FALSE(pixels.empty());

    glm::vec2 measured = renderer_->MeasureText(wide.text, 40, FontFace::Latin, true);
    // Rows 100 to 160 are the first text's rectangle; the second lies in rows 300 to 360, so
    // neither scan sees the other's ink.
    auto [left, right] = InkColumns(pixels, width, 100, 160, {0, 0, 0, 255});
    ASSERT_GE(right, left) << "text drawn";
    // Glyph side bearings leave a few pixels between the ink and the measured box.
    EXPECT_NEAR(right - left + 1, measured.x, 6);
    EXPECT_NEAR(left, 50, 4);

    // Establishes that the caption needs more than 240 pixels at full size, so fitting into 120
    // can only come from shrinking or cutting it.
    EXPECT_GT(renderer_->MeasureText(squeezed.text, 40, FontFace::Latin, true).x,
              2 * squeezed.rect.w);
    auto [sLeft, sRight] = InkColumns(pixels, width, 300, 360, {0, 0, 0, 255});
    ASSERT_GE(sRight, sLeft) << "shrunk, not dropped";
    EXPECT_GE(sLeft, 50);
    // The right edge of the rectangle, 50 + 120.
    EXPECT_LE(sRight, 170);
}

// The pixels of two RGBA pictures whose colour differs by more than `by` in some channel.
size_t PixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int by) {
    size_t count = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > by) {
                ++count;
                break;
            }
    return count;
}

// A 2x2 opaque orange PNG in `dir`; empty when it cannot be written.
std::string OrangeSprite(const TempDir& dir) {
    const std::string path = dir.File("orange.png");
    const uint8_t orange[4 * 4] = {255, 128, 0, 255, 255, 128, 0, 255,
                                   255, 128, 0, 255, 255, 128, 0, 255};
    return dir.Made() && stbi_write_png(path.c_str(), 2, 2, 4, orange, 8) ? path : "";
}

TEST_F(RenderSceneTest, SpriteIsDrawnTintedByTheQuadColour) {
    TempDir dir;
    const std::string path = OrangeSprite(dir);
    ASSERT_FALSE(path.empty());
    RenderFrame frame;
    frame.clearColor = {0, 0, 0, 1};
    UiQuadDraw plain, tinted;
    plain.rect = {10, 10, 100, 100};
    plain.sprite = path;
    tinted.rect = {200, 10, 100, 100};
    tinted.sprite = path;
    tinted.color = {0, 1, 1, 1};  // keeps green and blue only
    frame.ui = {UiDraw{plain}, UiDraw{tinted}};
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = DrawAndRead(frame, width, height);
    ASSERT_FALSE(pixels.empty());
    Pixel a = At(pixels, width, 60, 60), b = At(pixels, width, 250, 60);
    EXPECT_NEAR(a.r, 255, 2);
    EXPECT_NEAR(a.g, 128, 2);
    EXPECT_NEAR(a.b, 0, 2);
    EXPECT_NEAR(b.r, 0, 2);
    EXPECT_NEAR(b.g, 128, 2);
}

TEST_F(RenderSceneTest, SavedPngReadsBackAsTheFrame) {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = DrawAndRead(testing::CheckScene(kWidth, kHeight), width, height);
    TempDir dir;
    ASSERT_TRUE(dir.Made());
    const std::string path = dir.File("render_check.png");
    ASSERT_TRUE(renderer_->SavePng(path));

    int w = 0, h = 0, channels = 0;
    stbi_uc* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    bool same = w == width && h == height &&
                std::equal(pixels.begin(), pixels.end(), png, png + size_t(w) * h * 4);
    stbi_image_free(png);
    EXPECT_TRUE(same) << "the PNG holds the frame, top row first";
}

TEST_F(RenderSceneTest, RepeatedFrameCreatesNoGlObjects) {
    RenderFrame frame = testing::CheckScene(kWidth, kHeight);
    renderer_->Draw(frame);
    // The counters run on across the tests that share the renderer, so only differences between
    // two snapshots mean anything.
    RenderStats first = renderer_->Stats();
    renderer_->Draw(frame);
    RenderStats second = renderer_->Stats();
    EXPECT_EQ(second.framesDrawn, first.framesDrawn + 1);
    EXPECT_EQ(second.texturesCreated, first.texturesCreated);
    EXPECT_EQ(second.buffersCreated, first.buffersCreated);
    EXPECT_EQ(second.vertexArraysCreated, first.vertexArraysCreated);
    EXPECT_EQ(second.framebuffersCreated, first.framebuffersCreated);

    // A new score is a new texture, so the counter does see creations.
    frame.boxes[3].label = "4096";
    renderer_->Draw(frame);
    EXPECT_EQ(renderer_->Stats().texturesCreated, second.texturesCreated + 1);
}

TEST_F(RenderSceneTest, BothTiersDrawTheSamePicture) {
    const RenderFrame frame = testing::CheckScene(kWidth, kHeight);
    // The full tier, the full tier without its gloss and shadow map, the software tier.
    RenderQuality plainFull = RenderQuality::Of(QualityTier::Full);
    plainFull.glossyBoxes = false;
    plainFull.shadowMapSize = 0;
    const RenderQuality qualities[3] = {RenderQuality::Of(QualityTier::Full), plainFull,
                                        RenderQuality::Of(QualityTier::Software)};
    std::vector<uint8_t> pictures[3];
    for (int i = 0; i < 3; ++i) {
        renderer_->SetQuality(qualities[i]);
        int width = 0, height = 0;
        pictures[i] = DrawAndRead(frame, width, height);
        ASSERT_EQ(pictures[i].size(), size_t(kWidth) * kHeight * 4) << i;
        Pixel centre = At(pictures[i], width, width / 2, height / 2);
        EXPECT_GT(centre.r, centre.g + 60) << "the red cube in picture " << i;
    }
    EXPECT_EQ(renderer_->Stats().msaaSamples, 0) << "the software tier draws single-sampled";
    renderer_->SetQuality(RenderQuality::Of(QualityTier::Full));
    EXPECT_GT(renderer_->Stats().msaaSamples, 0);

    // The share of pixels that change by more than a little.
    auto changed = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return double(PixelsDiffering(a, b, 40)) / double(kWidth * kHeight);
    };
    // The software tier's cheaper shaders: only edges and highlights differ.
    EXPECT_LT(changed(pictures[1], pictures[2]), 0.03);
    // The full tier's light moves the shadows and adds gloss; the picture stays the same.
    const double light = changed(pictures[0], pictures[2]);
    EXPECT_GT(light, changed(pictures[1], pictures[2])) << "the gloss and the shadow map show";
    EXPECT_LT(light, 0.1);
}

// The window's start-up warms the driver up a piece a frame, leaving out at first what its
// loading screen covers: once done, nothing may still be missing or drawn otherwise.
TEST_F(RenderSceneTest, AWarmUpInStepsEndsOnThePictureOfOneAllAtOnce) {
    TempDir dir;
    const std::string path = OrangeSprite(dir);
    ASSERT_FALSE(path.empty());
    RenderFrame frame = testing::CheckScene(kWidth, kHeight);  // labelled cubes
    UiQuadDraw image;
    image.rect = {10, 10, 100, 100};
    image.sprite = path;
    frame.ui.push_back({image});
    const RenderQuality software = RenderQuality::Of(QualityTier::Software);
    renderer_->SetQuality(software);
    int width = 0, height = 0;
    const std::vector<uint8_t> whole = DrawAndRead(frame, width, height);
    ASSERT_FALSE(whole.empty());

    Renderer stepped;  // on the same window, with textures of its own
    ASSERT_TRUE(stepped.Init());
    stepped.Resize(width, height);
    stepped.WarmUpInSteps(true);
    stepped.SetQuality(software);
    EXPECT_TRUE(stepped.WarmingUp());
    stepped.Draw(frame);
    EXPECT_TRUE(stepped.ReadPixels(width, height) != whole)
        << "the first frame leaves the labels and the image out";
    int frames = 1;
    for (; stepped.WarmingUp() && frames < 60; ++frames) stepped.Draw(frame);
    EXPECT_FALSE(stepped.WarmingUp()) << "still warming up after " << frames << " frames";
    stepped.Draw(frame);
    EXPECT_TRUE(stepped.ReadPixels(width, height) == whole)
        << "after the steps the frame is drawn as after a warm-up all at once";
    stepped.SetQuality(RenderQuality::Of(QualityTier::Full));
    EXPECT_FALSE(stepped.WarmingUp()) << "a later change of tier warms up at once";
}

TEST_F(RenderSceneTest, FullTierShadowsCatchUpWithTheirCubes) {
    // A moving cube's shadow is read from the map the frame before drew: a frame behind it,
    // then where the cube is. A cube that jumps, or another scene, has its own shadow at once.
    renderer_->SetQuality(RenderQuality::Of(QualityTier::Full));
    const RenderFrame still = testing::CheckScene(kWidth, kHeight);
    auto movedBy = [&](float x) {
        RenderFrame f = still;
        f.boxes[4].model[3].x += x;  // the blue cube, left of the red one
        return f;
    };
    auto differ = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return PixelsDiffering(a, b, 24);
    };
    int width = 0, height = 0;
    DrawAndRead(still, width, height);
    DrawAndRead(still, width, height);
    const RenderFrame moved = movedBy(0.4f);
    const std::vector<uint8_t> behind = DrawAndRead(moved, width, height);
    const std::vector<uint8_t> caughtUp = DrawAndRead(moved, width, height);
    EXPECT_GT(differ(behind, caughtUp), 100u) << "the first frame shows the shadow left behind";
    EXPECT_EQ(differ(caughtUp, DrawAndRead(moved, width, height)), 0u) << "still";

    // Away and back, each a jump: every first frame is as its settled one.
    const RenderFrame away = movedBy(3.0f);
    const std::vector<uint8_t> jumped = DrawAndRead(away, width, height);
    EXPECT_EQ(differ(jumped, DrawAndRead(away, width, height)), 0u);
    EXPECT_EQ(differ(DrawAndRead(moved, width, height), caughtUp), 0u);
}

TEST_F(RenderSceneTest, PassTimesAreReadWithoutWaitingOrByWaiting) {
    const RenderFrame frame = testing::CheckScene(kWidth, kHeight);
    renderer_->Draw(frame);  // the first frame also warms the programs up
    renderer_->SetPassTiming(PassTiming::Waiting);
    for (int i = 0; i < 3; ++i) renderer_->Draw(frame);
    PassTimes waited = renderer_->TakePassTimes();
    EXPECT_EQ(waited.frames, 3);
    EXPECT_GT(waited.ms[size_t(RenderPass::Boxes)], 0.0);

    renderer_->SetPassTiming(PassTiming::Queries);
    renderer_->Draw(frame);
    window_->SwapBuffers();
    renderer_->WaitUntilDrawn();  // the stamps are back now
    renderer_->Draw(frame);       // and this frame collects them
    PassTimes queried = renderer_->TakePassTimes();
    renderer_->SetPassTiming(PassTiming::Off);
    EXPECT_GE(queried.frames, 1);
    EXPECT_GT(queried.TotalMs(), 0.0);
    for (double ms : queried.ms) EXPECT_GE(ms, 0.0);
    EXPECT_EQ(queried.Describe().rfind("Render passes (timer queries, ", 0), 0u)
        << queried.Describe();
}

TEST_F(RenderSceneTest, UnusedTextTexturesAreEvicted) {
    RenderFrame frame;
    frame.ui.push_back({UiTextDraw{.rect = {0, 0, 200, 40}, .text = "gone soon", .pixelSize = 24}});
    renderer_->Draw(frame);
    size_t withText = renderer_->Stats().cachedTextTextures;
    // Earlier tests may have left cached texts too, hence at least one rather than exactly one.
    ASSERT_GE(withText, 1u);
    frame.ui.clear();
    renderer_->Resize(64, 64);  // the frames in between only need to pass, not to be big
    // Eviction happens as frames are drawn without the text. Zero at the end means that entries
    // left by earlier tests have aged out as well.
    for (int i = 0; i < 400; ++i) renderer_->Draw(frame);
    EXPECT_EQ(renderer_->Stats().cachedTextTextures, 0u);
    renderer_->Resize(kWidth, kHeight);
}

TEST_F(RenderSceneTest, DamagedFrameDrawsWhatItCanAndLogs) {
    RenderFrame frame = testing::CheckScene(kWidth, kHeight);
    const float nan = std::nanf("");
    BoxDraw broken;
    // glm fills the diagonal with the value, so the transform yields no usable position.
    broken.model = glm::mat4(nan);
    frame.boxes.push_back(broken);
    BoxDraw flat;
    // Scaling by zero collapses the box to a point and leaves a matrix without an inverse.
    flat.model = glm::scale(glm::mat4(1), glm::vec3(0));
    flat.label = "0";
    frame.boxes.push_back(flat);
    frame.lines.push_back({.from = {0, 0, 0}, .to = {0, 0, 0}});
    frame.trails.push_back({.points = {{nan, 0, 0}, {1, 0, 0}}});
    frame.particles.push_back({.position = {0, 0, 0}, .size = nan});
    frame.texts.push_back({.text = "+1", .height = -1});
    // A zero vector cannot be normalised; dividing by its length would spread NaN into the
    // lighting of every box.
    frame.lightDirection = glm::vec3(0);
    UiQuadDraw misplaced, missingSprite;
    misplaced.rect = {nan, 0, 10, 10};
    missingSprite.rect = {0, 0, 50, 50};
    missingSprite.sprite = "/nonexistent/sprite.png";
    UiTextDraw noRoom;
    noRoom.rect = {0, 0, -5, 10};
    noRoom.text = "no room";
    noRoom.pixelSize = nan;
    frame.ui.insert(frame.ui.end(), {UiDraw{misplaced}, UiDraw{missingSprite}, UiDraw{noRoom}});
    // Empties the log so that the search below finds only lines written while this frame is drawn.
    Log::TakeRecent();
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = DrawAndRead(frame, width, height);
    EXPECT_EQ(width, kWidth);
    Pixel centre = At(pixels, width, width / 2, height / 2);
    EXPECT_GT(centre.r, centre.g + 60) << "the healthy part of the scene is still drawn";
    std::vector<std::string> lines = Log::TakeRecent();
    auto logged = [&](const std::string& part) {
        for (const std::string& l : lines) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(logged("sprite.png"));
    EXPECT_TRUE(logged("light direction"));
}

}  // namespace
}  // namespace platform
