/*
 * Runs a two-step review flow on the game's own canvas. A request hands out a one-use token; a
 * launch spends it, compares the stored time of the last showing with the clock and then opens the
 * dialog or answers at once. While the dialog is open pending_ holds the operation the caller is
 * polling, and the button handlers do nothing without it. Finish hides the dialog and completes
 * that operation. The widgets are built at the first showing and reused by later ones.
 */
#include "platform/review/desktop_review.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/device/device.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"

namespace platform::review {

namespace {

constexpr glm::vec4 kDim{0.02f, 0.03f, 0.08f, 0.72f};
constexpr glm::vec4 kCardColor{0.13f, 0.16f, 0.28f, 0.97f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kSoftWhite{1.0f, 1.0f, 1.0f, 0.8f};
constexpr glm::vec4 kStarColor{1.0f, 0.78f, 0.2f, 1.0f};
constexpr glm::vec4 kButtonColor{1.0f, 1.0f, 1.0f, 0.16f};
constexpr glm::vec4 kShadow{0.0f, 0.0f, 0.0f, 0.35f};
constexpr const char* kQuotaFile = "review_prompt.json";

void Place(Widget& w, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    platform::Place(w, anchor, {0.5f, 0.5f}, pos, size);
}

Label& AddGlyph(Widget& parent, const std::string& name, const std::string& text, float size,
                glm::vec4 color) {
    Label& l = AddTextLabel(parent, name, text, size, color);
    l.outlineColor = kShadow;
    return l;
}

// Every text of the dialog that the player reads is a translation key.
Label& AddText(Widget& parent, const std::string& name, const std::string& key, float size,
               glm::vec4 color = kWhite) {
    Label& l = AddGlyph(parent, name, Localization::Translate(key), size, color);
    // Relabel skips labels with an empty key, so storing the key is what lets this text follow a
    // language change. The stars go through AddGlyph directly and keep their symbol.
    l.localizationKey = key;
    return l;
}

Button& AddButton(Widget& parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
                  std::function<void()> onClick, const std::string& handler) {
    Button& b = parent.AddChild<Button>(name);
    Place(b, {0.5f, 0.5f}, pos, size);
    b.color = kButtonColor;
    b.cornerRadius = 28;
    b.onClick = std::move(onClick);
    b.handlerName = handler;
    return b;
}

Panel& AddCard(Widget& parent, const std::string& name) {
    Panel& card = parent.AddChild<Panel>(name);
    Place(card, {0.5f, 0.5f}, {0, 0}, {900, 620});
    card.color = kCardColor;
    card.cornerRadius = 48;
    return card;
}

}  // namespace

void DesktopReviewService::Awake() {
    ReviewService::Install(this);
}

void DesktopReviewService::OnDestroy() {
    // Another service may have been installed since; it must stay, so the slot is cleared only
    // while it still points here.
    if (ReviewService::Installed() == this) ReviewService::Install(nullptr);
}

std::int64_t DesktopReviewService::Now() const {
    if (clock) return clock();
    // Wall-clock time keeps its meaning across runs, which the stored value needs. It can also be
    // set back, a case LaunchReviewFlow allows for.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<std::int64_t> DesktopReviewService::LastShown() const {
    if (dataDir.empty()) return lastShownInMemory_;
    const std::filesystem::path path = std::filesystem::path(dataDir) / kQuotaFile;
    std::ifstream in(path);
    // A file that cannot be opened counts as never shown and is not logged, since that is the
    // normal state before the first showing.
    if (!in) return std::nullopt;
    // The false turns exceptions off: malformed text gives a discarded value, which is no object
    // and so ends at the error below.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    // contains has to come before the lookup, because indexing a const json object with a missing
    // key is undefined.
    if (j.is_object() && j.contains("lastShown") && j["lastShown"].is_number_integer())
        return j["lastShown"].get<std::int64_t>();
    Log::Error(std::string("Review: ") + kQuotaFile + " is damaged; taken as never shown");
    return std::nullopt;
}

void DesktopReviewService::RememberShown(std::int64_t when) {
    lastShownInMemory_ = when;
    if (dataDir.empty()) return;
    const std::filesystem::path path = std::filesystem::path(dataDir) / kQuotaFile;
    std::ofstream out(path, std::ios::trunc);
    out << nlohmann::json{{"lastShown", when}}.dump() << "\n";
    // A failed open is reported here too, since writing to an unopened stream leaves it failed.
    // The error is only logged and the dialog still shows.
    if (!out) Log::Error("Review: could not write " + path.string());
}

std::shared_ptr<RequestFlowOperation> DesktopReviewService::RequestReviewFlow() {
    auto op = std::make_shared<RequestFlowOperation>();
    op->isDone = true;
    if (!canvas) {
        op->error = ReviewErrorCode::ServiceUnavailable;
        return op;
    }
    // Only the newest token is valid: after two requests that return 1 and 2, launching with 1 is
    // an InvalidRequest. Counting starts at 1 because 0 means that no token is outstanding.
    issuedToken_ = nextToken_++;
    op->result = ReviewInfo{issuedToken_};
    return op;
}

std::shared_ptr<LaunchFlowOperation> DesktopReviewService::LaunchReviewFlow(
    const ReviewInfo& info) {
    auto op = std::make_shared<LaunchFlowOperation>();
    // Tested before the token, so a launch refused because a dialog is open does not use its token
    // up.
    if (pending_) {
        op->isDone = true;
        op->error = ReviewErrorCode::FlowInProgress;
        return op;
    }
    // The test for 0 is needed because issuedToken_ is 0 once spent; a default ReviewInfo would
    // otherwise match it.
    if (info.id == 0 || info.id != issuedToken_) {
        op->isDone = true;
        op->error = ReviewErrorCode::InvalidRequest;
        return op;
    }
    // Spent even when the quota below suppresses the dialog, so each launch needs a fresh request.
    issuedToken_ = 0;
    const std::int64_t now = Now();
    const std::optional<std::int64_t> last = LastShown();
    // The quota is 2,592,000 seconds. With a last showing at 1,000,000, a launch at 3,591,999 is
    // suppressed and one at 3,592,000 shows. A stored time in the future, after the clock was set
    // back, does not block the dialog.
    if (last && now - *last < kQuotaSeconds && now >= *last) {
        // shown recently: like a store, answer success without showing anything
        Log::Info("Review: shown less than 30 days ago; not shown again");
        op->isDone = true;
        return op;
    }
    if (!dialog) BuildDialog();
    Relabel(*dialog);    // the language may have changed since it was built
    RememberShown(now);  // counted at once: a quit while it is open does not re-arm it
    lastRating_ = 0;
    // The previous showing may have ended on the thanks card, so both cards are put back to their
    // starting state.
    ratingCard->SetActive(true);
    thanksCard->SetActive(false);
    dialog->SetActive(true);
    pending_ = op;
    return op;
}

void DesktopReviewService::Rate(int stars) {
    // Once the thanks card has replaced the rating card, a further star changes nothing: the first
    // rating stands.
    if (!pending_ || !ratingCard->ActiveSelf()) return;
    lastRating_ = stars;
    Log::Info("Review: rated " + std::to_string(stars) + " stars");
    if (stars >= 4) {
        Device::OpenUrl(storeLink);
        Finish();
        return;
    }
    // With 3 stars or fewer the operation stays pending until CloseThanks; with 4 or 5 it has
    // already finished above.
    ratingCard->SetActive(false);
    thanksCard->SetActive(true);
}

void DesktopReviewService::NotNow() {
    if (!pending_) return;
    Log::Info("Review: not now");
    Finish();
}

void DesktopReviewService::CloseThanks() {
    if (pending_) Finish();
}

// Callers check pending_ first, as it is dereferenced here. isDone is set before the reset, which
// drops only the service's share: the caller's pointer still sees the result, with error left at
// NoError.
void DesktopReviewService::Finish() {
    dialog->SetActive(false);
    pending_->isDone = true;
    pending_.reset();
}

// Needs a canvas and runs once, since a second call would add another dialog beside the first. The
// widgets belong to the canvas tree; the members only point into it.
void DesktopReviewService::BuildDialog() {
    dialog = &canvas->Root().AddChild<Panel>("reviewDialog");
    Stretch(*dialog);
    dialog->color = kDim;

    ratingCard = &AddCard(*dialog, "reviewRatingCard");
    Label& title = AddText(*ratingCard, "reviewTitle", "ReviewTitle", 60);
    Place(title, {0.5f, 1.0f}, {0, -90}, {820, 90});
    Label& ask = AddText(*ratingCard, "reviewText", "ReviewText", 40, kSoftWhite);
    Place(ask, {0.5f, 1.0f}, {0, -180}, {820, 60});
    for (int i = 0; i < 5; ++i) {
        const int stars = i + 1;
        // The x offsets are -300, -150, 0, 150 and 300, so buttons 130 wide stand 20 apart. Each
        // handler captures its own copy of stars, 1 to 5.
        Button& star = AddButton(
            *ratingCard, "reviewStar" + std::to_string(stars), {float(i - 2) * 150, 10}, {130, 130},
            [this, stars] { Rate(stars); }, "Review.Rate");
        star.color = {1, 1, 1, 0.08f};
        Label& glyph = AddGlyph(star, star.name + "Label", "\u2605", 96, kStarColor);
        glyph.face = FontFace::Japanese;  // the CJK face carries the star
        Stretch(glyph);
        starButtons[i] = &star;
    }
    notNowButton = &AddButton(
        *ratingCard, "reviewNotNowButton", {0, -200}, {360, 110}, [this] { NotNow(); },
        "Review.NotNow");
    Stretch(AddText(*notNowButton, "reviewNotNowButtonLabel", "ReviewNotNow", 40));

    thanksCard = &AddCard(*dialog, "reviewThanksCard");
    Label& thanks = AddText(*thanksCard, "reviewThanksTitle", "ReviewThanksTitle", 64);
    Place(thanks, {0.5f, 1.0f}, {0, -110}, {820, 90});
    Label& note = AddText(*thanksCard, "reviewThanksText", "ReviewThanksText", 40, kSoftWhite);
    note.wrap = true;
    Place(note, {0.5f, 0.5f}, {0, 20}, {780, 160});
    thanksOkButton = &AddButton(
        *thanksCard, "reviewThanksOkButton", {0, -200}, {300, 110}, [this] { CloseThanks(); },
        "Review.CloseThanks");
    Stretch(AddText(*thanksOkButton, "reviewThanksOkButtonLabel", "ReviewThanksOk", 40));
}

void DesktopReviewService::Relabel(Widget& widget) const {
    if (auto* label = dynamic_cast<Label*>(&widget); label && !label->localizationKey.empty()) {
        if (localizeLabel)
            localizeLabel(*label);
        else
            label->text = Localization::Translate(label->localizationKey);
    }
    // The walk does not ask whether a widget is active, so the hidden thanks card is translated
    // before it is needed.
    for (const auto& child : widget.Children()) Relabel(*child);
}

nlohmann::json DesktopReviewService::Describe() const {
    std::string shown = "hidden";
    if (dialog && dialog->ActiveSelf()) shown = ratingCard->ActiveSelf() ? "rating" : "thanks";
    // With a data directory set this reads the file on each call, so a dump reports the stored
    // time and not a cached one.
    const std::optional<std::int64_t> last = LastShown();
    return {{"dialog", shown},
            {"launchPending", pending_ != nullptr},
            {"lastRating", lastRating_},
            {"lastShown", last ? nlohmann::json(*last) : nlohmann::json(nullptr)}};
}

}  // namespace platform::review
