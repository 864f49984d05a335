/*
 * Keeps one process-wide pointer to the installed review service and forwards the game's requests
 * to it. ReviewManager copies that pointer when constructed, and without a service it answers both
 * steps itself with finished, failed operations.
 */
#include "platform/review/review_service.h"

namespace platform::review {

namespace {
ReviewService* installed = nullptr;
}  // namespace

const char* ErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::ServiceUnavailable:
            return "ServiceUnavailable";
        case ReviewErrorCode::InvalidRequest:
            return "InvalidRequest";
        case ReviewErrorCode::FlowInProgress:
            return "FlowInProgress";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "UnknownError";
}

void ReviewService::Install(ReviewService* service) {
    installed = service;
}

ReviewService* ReviewService::Installed() {
    return installed;
}

// A manager built before a service is installed keeps its null pointer; installing one later does
// not reach it.
ReviewManager::ReviewManager() : service_(installed) {}

std::shared_ptr<RequestFlowOperation> ReviewManager::RequestReviewFlow() {
    if (service_) return service_->RequestReviewFlow();
    auto op = std::make_shared<RequestFlowOperation>();
    op->isDone = true;
    op->error = ReviewErrorCode::ServiceUnavailable;
    return op;
}

std::shared_ptr<LaunchFlowOperation> ReviewManager::LaunchReviewFlow(const ReviewInfo& info) {
    if (service_) return service_->LaunchReviewFlow(info);
    auto op = std::make_shared<LaunchFlowOperation>();
    op->isDone = true;
    op->error = ReviewErrorCode::ServiceUnavailable;
    return op;
}

}  // namespace platform::review
