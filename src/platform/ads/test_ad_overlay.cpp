/*
 * Draws the test ads as widgets on a canvas of their own and turns pointer events into ad
 * callbacks. The constructor builds the whole widget tree once, hidden; after that Refresh only
 * copies view values into it, so whether an ad is showing is decided by the caller. Pointer
 * handling and drawing both lay the canvas out for the given screen first, so hits are tested
 * against the same geometry that is drawn. Clicks leave through the public callbacks and change
 * nothing here.
 */
#include "platform/ads/test_ad_overlay.h"

#include <cmath>
#include <string>

namespace platform::ads {
namespace {

// Besides being the canvas's design size, its ratio (1080 / 1920 = 0.5625) is the limit at which
// Layout switches from fitting by width to fitting by height.
constexpr glm::vec2 kReference{1080, 1920};
constexpr glm::vec4 kBadge{0.98f, 0.74f, 0.12f, 1};
constexpr glm::vec4 kInk{0.10f, 0.11f, 0.16f, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kSoft{1, 1, 1, 0.72f};
constexpr glm::vec4 kCover{0.05f, 0.06f, 0.10f, 1};
constexpr glm::vec4 kInterstitialArt{0.16f, 0.42f, 0.86f, 1};
constexpr glm::vec4 kRewardedArt{0.52f, 0.26f, 0.82f, 1};

// The yellow "TEST AD" badge every test ad carries.
void AddBadge(Widget& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot,
              glm::vec2 pos, glm::vec2 size, float fontSize) {
    Panel& badge = parent.AddChild<Panel>(name);
    Place(badge, anchor, pivot, pos, size);
    badge.color = kBadge;
    badge.cornerRadius = 12;
    // Not a raycast target, so a tap on the badge reaches the widget it lies on.
    badge.raycastTarget = false;
    Stretch(AddTextLabel(badge, name + "Text", "TEST AD", fontSize, kInk));
}

// Rounds up, so 4.2 reads "5" and the text reaches "0" only at the end. The small subtraction
// absorbs floating-point residue: 3.0000001 still reads "3" instead of jumping to "4". Negative
// times count as 0.
std::string WholeSeconds(double seconds) {
    return std::to_string(int(std::ceil(std::max(0.0, seconds) - 1e-6)));
}

}  // namespace

// Both builders must run here, because Refresh and Describe use the widget pointers without a null
// check. The click handlers capture this, so an overlay has to stay at the address where it was
// built.
TestAdOverlay::TestAdOverlay() {
    canvas_.scaler.referenceResolution = kReference;
    BuildBanner();
    BuildFullScreen();
}

void TestAdOverlay::BuildBanner() {
    Panel& strip = canvas_.Root().AddChild<Panel>("adBanner");
    strip.SetActive(false);
    banner = &strip;
    Button& art = strip.AddChild<Button>("adBannerCreative");
    Place(art, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {960, 126});
    art.color = {0.97f, 0.95f, 0.87f, 1};
    art.cornerRadius = 10;
    // The callback is looked up at click time, so it may be assigned after construction; the test
    // matters because calling an empty std::function throws.
    art.onClick = [this] {
        if (onClickBanner) onClickBanner();
    };
    bannerCreative = &art;
    AddBadge(art, "adBannerBadge", {0, 0.5f}, {0, 0.5f}, {14, 0}, {200, 80}, 38);
    // Moved 110 right of centre to clear the badge: the text spans 240 to 940 of the creative's
    // 960 units, and the badge ends at 214.
    Label& text = AddTextLabel(art, "adBannerText", "Test banner of the desktop build", 40, kInk);
    Place(text, {0.5f, 0.5f}, {0.5f, 0.5f}, {110, 0}, {700, 100});
}

void TestAdOverlay::BuildFullScreen() {
    Panel& cover = canvas_.Root().AddChild<Panel>("adFullScreen");
    Stretch(cover);
    cover.color = kCover;
    cover.SetActive(false);
    fullScreen = &cover;

    AddBadge(cover, "adBadge", {0, 1}, {0, 1}, {40, -60}, {280, 100}, 54);
    title = &AddTextLabel(cover, "adTitle", "", 76, kWhite);
    Place(*title, {0.5f, 1}, {0.5f, 1}, {0, -250}, {1000, 120});
    Label& note = AddTextLabel(
        cover, "adNote", "A test ad of the desktop build: no ad network, no money", 38, kSoft);
    Place(note, {0.5f, 1}, {0.5f, 1}, {0, -370}, {1000, 70});

    Button& art = cover.AddChild<Button>("adCreative");
    Place(art, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {820, 760});
    art.cornerRadius = 40;
    art.onClick = [this] {
        if (onClickAd) onClickAd();
    };
    creative = &art;
    Label& big = AddTextLabel(art, "adCreativeText", "TEST AD", 150, kWhite);
    Place(big, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {780, 200});
    Label& hint =
        AddTextLabel(art, "adCreativeHint", "A tap here only counts as a click", 38, kSoft);
    Place(hint, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {780, 70});

    countdown = &AddTextLabel(cover, "adCountdown", "", 130, kWhite);
    Place(*countdown, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -460}, {600, 160});
    Panel& track = cover.AddChild<Panel>("adProgressTrack");
    Place(track, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -580}, {820, 34});
    track.color = {1, 1, 1, 0.18f};
    track.cornerRadius = 17;
    track.raycastTarget = false;
    progressTrack_ = &track;
    progress = &track.AddChild<Image>("adProgress");
    Stretch(*progress);
    progress->color = kBadge;
    progress->fillMethod = Image::FillMethod::Horizontal;
    progress->raycastTarget = false;
    status = &AddTextLabel(cover, "adStatus", "", 46, kWhite);
    Place(*status, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -680}, {1000, 80});

    Button& close = cover.AddChild<Button>("adCloseButton");
    Place(close, {1, 1}, {1, 1}, {-40, -60}, {150, 150});
    close.color = {1, 1, 1, 0.92f};
    // Half of the 150-unit side, which makes the button a circle.
    close.cornerRadius = 75;
    close.onClick = [this] {
        if (onClose) onClose();
    };
    Stretch(AddTextLabel(close, "adCloseButtonText", "X", 80, kInk));
    closeButton = &close;
}

// Expected again whenever the ad state changes, since the widgets keep the last values they were
// given.
void TestAdOverlay::Refresh(const BannerView& b, const std::optional<FullScreenView>& f) {
    banner->SetActive(b.shown);
    banner->color = b.background;
    bannerCreative->SetActive(b.filled);
    const bool top = b.position == BannerPosition::TopCenter;
    // Equal vertical anchors pin the strip to one screen edge, while the horizontal ones span 0 to
    // 1. The zero width in sizeDelta therefore means full screen width, and the pivot on the same
    // edge makes the strip grow inwards.
    banner->anchorMin = {0, top ? 1.0f : 0.0f};
    banner->anchorMax = {1, top ? 1.0f : 0.0f};
    banner->pivot = {0.5f, top ? 1.0f : 0.0f};
    banner->anchoredPosition = {0, 0};
    banner->sizeDelta = {0, TestAdOverlay::kBannerHeight};

    fullScreen->SetActive(f.has_value());
    // Without a full-screen ad the widgets under the hidden cover keep the previous ad's texts and
    // colours.
    if (!f) return;
    title->text = f->rewarded ? "Test rewarded video" : "Test interstitial";
    creative->color = f->rewarded ? kRewardedArt : kInterstitialArt;
    countdown->SetActive(f->rewarded);
    countdown->text = WholeSeconds(f->secondsLeft);
    // The bar is a child of the track, so hiding the track for an interstitial hides both.
    progressTrack_->SetActive(f->rewarded);
    progress->fillAmount = float(std::clamp(f->progress, 0.0, 1.0));
    if (f->rewarded)
        status->text = f->rewardEarned ? "Reward earned: close the video"
                                       : "Reward in " + WholeSeconds(f->secondsLeft) + " s";
    else
        status->text = f->closable
                           ? "Close the ad with X"
                           : "You can close this ad in " + WholeSeconds(f->secondsLeft) + " s";
    closeButton->SetActive(f->closable);
}

void TestAdOverlay::Layout(int screenWidth, int screenHeight) {
    // a screen wider than the reference fits by height, as the interface does
    const bool wide =
        screenHeight > 0 && float(screenWidth) / float(screenHeight) > kReference.x / kReference.y;
    // 1 fits by height, 0 by width: 1920 x 1080 (ratio 1.78) gives 1, 1080 x 2400 (0.45) gives 0.
    // A zero height skips the division and fits by width.
    canvas_.scaler.matchWidthOrHeight = wide ? 1.0f : 0.0f;
    canvas_.Layout(screenWidth, screenHeight);
}

bool TestAdOverlay::TakePointer(Input::EventType type, glm::vec2 screen, int screenWidth,
                                int screenHeight) {
    using Type = Input::EventType;
    // The back key has no position to test, so it is left to the caller.
    if (type == Type::Back) return false;
    Layout(screenWidth, screenHeight);
    if (type == Type::Press) {
        // The decision made at the press holds for the whole gesture: later moves and the release
        // follow it even if the ad appears or disappears in between.
        pressTaken_ = fullScreen->Shown() || canvas_.IsPointerOverRaycastTarget(screen);
        if (pressTaken_) canvas_.PointerDown(screen);
        return pressTaken_;
    }
    // A gesture that began on the game stays with the game, even when the pointer slides over a
    // banner.
    if (!pressTaken_) return false;
    if (type == Type::Move) canvas_.PointerMove(screen);
    if (type == Type::Release) {
        // Ends the gesture; moves after this return false until another press is taken.
        pressTaken_ = false;
        canvas_.PointerUp(screen);
    }
    return true;
}

void TestAdOverlay::AppendDraws(std::vector<UiDraw>& out, int screenWidth, int screenHeight) {
    Layout(screenWidth, screenHeight);
    canvas_.AppendDraws(out, screenWidth, screenHeight);
}

nlohmann::json TestAdOverlay::Describe() const {
    nlohmann::json out = {{"banner", banner->Shown()},
                          {"bannerAd", bannerCreative->Shown()},
                          {"fullScreen", fullScreen->Shown()}};
    // The texts are reported only while the cover shows, as they would otherwise be left over from
    // the last ad. An interstitial reports a null countdown, because its label is filled but
    // hidden.
    if (fullScreen->Shown())
        out.update({{"title", title->text},
                    {"countdown", countdown->Shown() ? nlohmann::json(countdown->text) : nullptr},
                    {"status", status->text},
                    {"closeButton", closeButton->Shown()}});
    return out;
}

}  // namespace platform::ads
