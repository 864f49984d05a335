/*
 * Passes input to the scene and the interface and, when a recorder is set, writes each accepted
 * step down before carrying it out. A replay that makes the same calls in the same order therefore
 * meets the same steps. Input that is dropped early, for want of a canvas or because nothing
 * changed, is not written. Widgets are recorded as paths of child indexes, which PathOf makes and
 * WidgetAt resolves, because pointers mean nothing in another run.
 */
#include "app/play_input.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "app/pointer_routing.h"
#include "app/replay_recorder.h"
#include "ui/interface_canvas.h"

using platform::ads::AdFormat;

namespace {

platform::Canvas* Canvas() {
    return InterfaceCanvas::CurrentCanvas();
}

}  // namespace

void PlayInput::Frame(float realSeconds) {
    if (rec_) {
        const float scale = scene_.time.timeScale;
        // The first frame has no earlier scale and so writes one. Comparing bits rather than
        // values keeps an unchanged NaN from being written each frame and tells 0 from -0. The
        // scale goes before the frame that runs under it.
        if (!timeScale_ ||
            std::bit_cast<std::uint32_t>(*timeScale_) != std::bit_cast<std::uint32_t>(scale))
            rec_->Writer().TimeScale(scale);
        timeScale_ = scale;
        rec_->Writer().Frame(realSeconds);
    }
    scene_.Frame(realSeconds);
    // Comes after the scene's frame, so that the recorder sees the state the frame produced.
    if (rec_) rec_->AfterFrame(scene_);
}

void PlayInput::Pointer(platform::Input::EventType type, glm::vec2 screen) {
    if (rec_) rec_->Writer().Pointer(std::uint8_t(type), screen.x, screen.y);
    RoutePointer(scene_, type, screen);
}

bool PlayInput::Click(platform::Widget& widget) {
    platform::Canvas* canvas = Canvas();
    if (!canvas) return false;
    // The path is taken before the click acts, while the tree still has the shape a replay will
    // find at this point. A click that an ad then blocks is recorded too.
    if (rec_) rec_->Writer().Click(PathOf(widget));
    canvas->Layout(scene_.screen.width, scene_.screen.height);
    // a full-screen ad covers the whole interface: a player cannot reach it
    const auto* ads = platform::ads::TestAdNetwork::Instance;
    return !(ads && ads->FullScreenAdShowing()) && canvas->Click(widget);
}

bool PlayInput::Choose(platform::Dropdown& dropdown, int option) {
    platform::Canvas* canvas = Canvas();
    if (!canvas) return false;
    if (rec_) rec_->Writer().Choose(PathOf(dropdown), option);
    canvas->Layout(scene_.screen.width, scene_.screen.height);
    return canvas->ChooseOption(dropdown, option);
}

void PlayInput::Key(replay::KeyPress key) {
    platform::Canvas* canvas = Canvas();
    if (!canvas) return;
    if (rec_) rec_->Writer().Key(key);
    if (key == replay::KeyPress::Backspace)
        canvas->Backspace();
    else
        canvas->Submit();
}

void PlayInput::Type(const std::string& text) {
    platform::Canvas* canvas = Canvas();
    // Text with no focused field is neither typed nor recorded.
    if (!canvas || !canvas->FocusedField()) return;
    if (rec_) rec_->Writer().Text(text);
    canvas->TypeText(text);
}

void PlayInput::App(replay::AppEvent event) {
    using replay::AppEvent;
    // Written first, so that a quit is in the recording before the scene reacts to it.
    if (rec_) rec_->Writer().App(event);
    switch (event) {
        case AppEvent::FocusLost:
            scene_.NotifyFocus(false);
            break;
        case AppEvent::FocusGained:
            scene_.NotifyFocus(true);
            break;
        case AppEvent::Pause:
            scene_.NotifyPause(true);
            break;
        case AppEvent::Resume:
            scene_.NotifyPause(false);
            break;
        case AppEvent::Quit:
            scene_.NotifyQuit();
            break;
    }
}

// Returns false without a test ad network. The three forced failures report true once they are
// set, while Close and Click pass on the network's own answer.
bool PlayInput::Ads(replay::AdsForce what, std::optional<AdFormat> format, int count) {
    using replay::AdsForce;
    platform::ads::TestAdNetwork* ads = platform::ads::TestAdNetwork::Instance;
    if (!ads) return false;
    // 255 stands for no format given. The count is written for Close and Click as well, though
    // they do not use it.
    if (rec_) rec_->Writer().Ads(what, format ? std::uint8_t(*format) : 255, std::uint64_t(count));
    switch (what) {
        case AdsForce::FailLoads:
            ads->FailNextLoads(format, count);
            return true;
        case AdsForce::FailDisplays:
            ads->FailNextDisplays(format, count);
            return true;
        case AdsForce::Throw:
            ads->ThrowOnNextCalls(count);
            return true;
        case AdsForce::Close:
            return ads->CloseAd();
        case AdsForce::Click:
            return ads->ClickAd();
    }
    return false;
}

void PlayInput::Resize(int width, int height) {
    // A side of 0 becomes 1, so the scene never gets an empty screen from here. The clamping comes
    // before the comparison, so repeated sizes of 0 by 0 count as one change.
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == scene_.screen.width && height == scene_.screen.height) return;
    if (rec_) rec_->Writer().Resize(width, height);
    scene_.screen.width = width;
    scene_.screen.height = height;
}

void PlayInput::Throw() {
    // a full-screen ad covers the game: a key pressed under it reaches nothing
    const auto* ads = platform::ads::TestAdNetwork::Instance;
    if (ads && ads->FullScreenAdShowing()) return;
    if (rec_) rec_->Writer().Throw();
    // Only queued here: the throw is not carried out within this call.
    scene_.input.Queue(platform::Input::EventType::Throw);
}

void PlayInput::Aim(float axis) {
    // Cleaned before the comparison, so NaN and infinity are stored, recorded and passed on as 0.
    if (!std::isfinite(axis)) axis = 0;
    // held keys repeat their events: only a change is written down
    if (std::bit_cast<std::uint32_t>(axis) == std::bit_cast<std::uint32_t>(aim_)) return;
    aim_ = axis;
    if (rec_) rec_->Writer().Aim(axis);
    scene_.input.SetAim(axis);
}

bool PlayInput::Scroll(glm::vec2 screen, float notches) {
    platform::Canvas* canvas = Canvas();
    if (!canvas || !std::isfinite(notches)) return false;
    if (rec_) rec_->Writer().Scroll(screen.x, screen.y, notches);
    canvas->Layout(scene_.screen.width, scene_.screen.height);
    return canvas->Scroll(screen, notches);
}

// Walks up from the widget, noting its place among its siblings at each level, then reverses the
// list to run from the root down. For the third child of the root's first child the walk gives 2,
// 0 and the path is 0, 2. The root itself has an empty path.
std::vector<std::uint32_t> PlayInput::PathOf(const platform::Widget& widget) {
    std::vector<std::uint32_t> path;
    for (const platform::Widget* at = &widget; at->Parent(); at = at->Parent()) {
        const auto& siblings = at->Parent()->Children();
        const auto it = std::find_if(siblings.begin(), siblings.end(),
                                     [at](const auto& c) { return c.get() == at; });
        path.push_back(std::uint32_t(it - siblings.begin()));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The inverse of PathOf, valid only while the tree has the same children in the same order. An
// empty path gives the root; a step past the last child, or no canvas, gives null, so callers must
// check.
platform::Widget* PlayInput::WidgetAt(const std::vector<std::uint32_t>& path) {
    platform::Canvas* canvas = Canvas();
    platform::Widget* at = canvas ? &canvas->Root() : nullptr;
    for (std::uint32_t step : path) {
        if (!at || step >= at->Children().size()) return nullptr;
        at = at->Children()[step].get();
    }
    return at;
}
