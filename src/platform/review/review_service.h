#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace platform::review {

/// What a step of the review flow answers. NoError is success; every other value names the
/// failure.
enum class ReviewErrorCode {
    NoError,
    /// No review service on this machine, or it has nowhere to show its dialog.
    ServiceUnavailable,
    /// The launch was given a token this service did not hand out, or one already used.
    InvalidRequest,
    /// A review dialog is already open.
    FlowInProgress,
};
const char* ErrorCodeName(ReviewErrorCode code);

/// The token of a requested flow, to be handed to the launch.
struct ReviewInfo {
    std::uint64_t id = 0;
};

/// The first step in progress: done once the service has answered, with a token on success.
struct RequestFlowOperation {
    bool isDone = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::optional<ReviewInfo> result;
};

/// The launch in progress: done when the service has finished with its dialog (or decided not
/// to show one). Success says nothing about what the player chose.
struct LaunchFlowOperation {
    bool isDone = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
};

/// A store's in-app review service. Answers come on the main thread; the game polls isDone.
class ReviewService {
  public:
    virtual ~ReviewService() = default;
    virtual std::shared_ptr<RequestFlowOperation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<LaunchFlowOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
    /// The service's state for the headless state dump.
    virtual nlohmann::json Describe() const { return nlohmann::json::object(); }

    /// The service the game's clients reach; null uninstalls. Not owned.
    static void Install(ReviewService* service);
    static ReviewService* Installed();
};

/// The client the game creates for each request. It reaches the service installed when it
/// was created; with none, both steps answer ServiceUnavailable at once.
class ReviewManager {
  public:
    ReviewManager();
    std::shared_ptr<RequestFlowOperation> RequestReviewFlow();
    std::shared_ptr<LaunchFlowOperation> LaunchReviewFlow(const ReviewInfo& info);

  private:
    ReviewService* service_;
};

}  // namespace platform::review
