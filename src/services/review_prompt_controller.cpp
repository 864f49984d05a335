/*
 * Two entry points lead to one request coroutine: the delayed one first waits and checks the
 * opening count, the direct one starts it at once. The request polls the service frame by frame
 * through its two steps, so the game keeps running meanwhile. Progress shows in phase_, and a
 * failed step leaves its name in lastError_.
 */
#include "services/review_prompt_controller.h"

#include "platform/log/log.h"
#include "platform/services/analytics.h"

using platform::Log;
using platform::review::ErrorCodeName;
using platform::review::ReviewErrorCode;

void ReviewPromptController::Awake() {
    RegisterInstance(this);
}

const char* ReviewPromptController::PhaseName(Phase phase) {
    switch (phase) {
        case Phase::Idle:
            return "idle";
        case Phase::Waiting:
            return "waiting";
        case Phase::Requesting:
            return "requesting";
        case Phase::Launching:
            return "launching";
    }
    return "idle";
}

void ReviewPromptController::RequestReviewAfterOpening() {
    StartCoroutine(RequestReviewWithDelay());
}

void ReviewPromptController::RequestStoreReview() {
    StartCoroutine(RequestReview());
}

platform::Task ReviewPromptController::RequestReviewWithDelay() {
    phase_ = Phase::Waiting;
    co_await platform::WaitSecondsRealtime(1.0);
    phase_ = Phase::Idle;
    const int openings = scene().Prefs().GetInt("Opening_Count", 1);
    Log::Info("Opening Count2: " + std::to_string(openings));
    // Openings 3, 6 and 9 pass, while 4 % 3 is 1 and stops here. Zero needs its own test because 0
    // % 3 is also 0.
    if (openings <= 0 || openings % 3 != 0) co_return;
    platform::Analytics::LogEvent("Rate_Popup_Show");
    StartCoroutine(RequestReview());
}

platform::Task ReviewPromptController::RequestReview() {
    _reviewManager = std::make_unique<platform::review::ReviewManager>();
    phase_ = Phase::Requesting;
    const auto request = _reviewManager->RequestReviewFlow();
    while (!request->isDone) co_await platform::NextFrame();
    // The token is tested as well as the error, because it is dereferenced for the launch below.
    if (request->error != ReviewErrorCode::NoError || !request->result) {
        lastError_ = ErrorCodeName(request->error);
        Log::Error(lastError_);
        phase_ = Phase::Idle;
        co_return;
    }
    _reviewInfo = request->result;
    phase_ = Phase::Launching;
    const auto launch = _reviewManager->LaunchReviewFlow(*_reviewInfo);
    while (!launch->isDone) co_await platform::NextFrame();
    // The token is dropped whether or not the launch succeeded; the next request gets its own.
    _reviewInfo.reset();
    phase_ = Phase::Idle;
    if (launch->error != ReviewErrorCode::NoError) {
        lastError_ = ErrorCodeName(launch->error);
        Log::Error(lastError_);
    }
}
