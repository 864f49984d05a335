/*
 * Ties the remote configuration to the game's own web client. Awake creates the client and gives
 * RemoteConfig a transport, which sends a GET and passes either parsed values or an error text to
 * `done`. OnDestroy takes the transport back.
 */
#include "online/online_services.h"

#include "platform/log/log.h"
#include "platform/services/remote_config.h"

using platform::RemoteConfig;
using platform::net::HttpOutcome;
using platform::net::HttpResponse;

void OnlineServices::Awake() {
    if (!RegisterInstance(this)) return;
    http_ = std::make_unique<platform::net::HttpClient>();
    if (!fetchRemoteConfig) return;
    RemoteConfig::SetTransport([this](auto done) {
        http_->Send({"GET", config.remoteConfig, {}, {}}, [done](const HttpResponse& r) {
            if (r.outcome != HttpOutcome::Success) {
                done(std::nullopt, std::string(platform::net::OutcomeName(r.outcome)) +
                                       (r.error.empty() ? "" : ": " + r.error));
                return;
            }
            std::string error;
            std::optional<RemoteConfig::Values> values = RemoteConfig::ParseValues(r.body, error);
            if (!values) platform::Log::Error("Remote config reply refused: " + error);
            done(values, error);
        });
    });
}

void OnlineServices::OnDestroy() {
    // The transport captures `this`, so it must not outlive this object. A duplicate that failed
    // to register leaves the registered instance's transport alone.
    if (Instance != this || !fetchRemoteConfig) return;
    RemoteConfig::SetTransport(nullptr);
}
