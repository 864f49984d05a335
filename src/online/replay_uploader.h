#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"
#include "platform/scene/task.h"

/// Sends the replay of each new best to the online service, which plays it again before the
/// best may rank. A replay that cannot go at once (offline, not signed in yet, no answer)
/// waits in the data directory (replays/best.unsent marks it) and goes at the next start. A
/// service that is busy and says for how long (Retry-After) gets it again once that is over.
class ReplayUploader : public platform::Component, public platform::SingleInstance<ReplayUploader> {
  public:
    /// Sends `bytes`, the finished replay of the game that set the new best (kept by the
    /// recorder as replays/best.ctr).
    void Send(const std::string& bytes);

    void Awake() override { RegisterInstance(this); }
    void Start() override;

  private:
    platform::Task SendUnsentOnceSignedIn();
    std::string UnsentMark() const;

    uint64_t sends_ = 0;  ///< a busy service is sent a best again only when no newer one went
};
