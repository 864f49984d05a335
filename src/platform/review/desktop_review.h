#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/review/review_service.h"
#include "platform/scene/component.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace platform::review {

/// The desktop's review service: our own small rating dialog on the game's canvas, five stars
/// and "Not now". Four or five stars open the store link; fewer thank the player. Like the
/// stores' services it shows at most once per 30 days, however often it is asked: a launch
/// inside that time answers success without showing anything. The time of the last showing
/// is kept in "review_prompt.json" in the data directory (in memory without one).
///
/// Its texts are translation keys ("ReviewTitle"...), in the current language whenever the
/// dialog shows; the game's own relabelling keeps them current while it is open.
///
/// A scene component: it installs itself as the review service when created and uninstalls
/// when destroyed. Set `canvas`, `storeLink` and `dataDir` before the scene starts.
class DesktopReviewService : public Component, public ReviewService {
  public:
    static constexpr std::int64_t kQuotaSeconds = 30LL * 24 * 3600;

    Canvas* canvas = nullptr;
    std::string storeLink;
    std::string dataDir;
    /// Seconds since the epoch; tests set it to move through the quota.
    std::function<std::int64_t()> clock;
    /// Gives a keyed label of the dialog its text and font in the current language (the game's
    /// font lists are the game's); unset, the text alone is translated.
    std::function<void(Label&)> localizeLabel;

    std::shared_ptr<RequestFlowOperation> RequestReviewFlow() override;
    std::shared_ptr<LaunchFlowOperation> LaunchReviewFlow(const ReviewInfo& info) override;
    nlohmann::json Describe() const override;

    /// The player's answers (the dialog's buttons call these).
    void Rate(int stars);
    void NotNow();
    void CloseThanks();

    /// The dialog's widgets once built, for tests; null before the first showing.
    Panel* dialog = nullptr;
    Panel* ratingCard = nullptr;
    Panel* thanksCard = nullptr;
    Button* starButtons[5] = {};
    Button* notNowButton = nullptr;
    Button* thanksOkButton = nullptr;

    void Awake() override;
    void OnDestroy() override;

  private:
    std::int64_t Now() const;
    std::optional<std::int64_t> LastShown() const;
    void RememberShown(std::int64_t when);
    void BuildDialog();
    void Relabel(Widget& widget) const;
    void Finish();

    std::uint64_t nextToken_ = 1;
    std::uint64_t issuedToken_ = 0;  ///< the token handed out and not yet launched
    std::shared_ptr<LaunchFlowOperation> pending_;
    std::optional<std::int64_t> lastShownInMemory_;
    int lastRating_ = 0;
};

}  // namespace platform::review
