#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/review/review_service.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

/// Asks the store's in-app review service for its rating dialog on every third opening of the
/// app, one real second after the game has loaded. The request runs in the service's two
/// steps: a flow is requested, and only when that succeeded is it launched with the token it
/// gave. Whether a dialog shows, and what the player answers, is the service's business;
/// failures of either step are logged and the game goes on.
class ReviewPromptController : public platform::Component,
                               public platform::SingleInstance<ReviewPromptController> {
  public:
    /// Where the current request is, for the state dump.
    enum class Phase { Idle, Waiting, Requesting, Launching };

    /// Called once per start as the game has loaded.
    void RequestReviewAfterOpening();
    /// A request without the opening rule, for a button.
    void RequestStoreReview();

    Phase phase() const { return phase_; }
    static const char* PhaseName(Phase phase);
    /// The error of the last step that failed in this run, empty when none has.
    const std::string& lastError() const { return lastError_; }

    void Awake() override;

  private:
    platform::Task RequestReviewWithDelay();
    platform::Task RequestReview();

    std::unique_ptr<platform::review::ReviewManager> _reviewManager;
    std::optional<platform::review::ReviewInfo> _reviewInfo;
    Phase phase_ = Phase::Idle;
    std::string lastError_;
};
