#include "platform/net/reachability.h"

#include "platform/net/http_client.h"

namespace platform::net {

void Reachability::Probe(HttpClient& client, const std::string& url) {
    if (probing_) return;
    probing_ = true;
    // The answer reaches Observe like any other; only the flag is this probe's own.
    client.Send({"GET", url, {}, {}}, [this](const HttpResponse&) { probing_ = false; });
}

void Reachability::Observe(bool answered) {
    const State next = answered ? State::Reachable : State::NotReachable;
    if (next == state_) return;
    state_ = next;
    for (auto& listener : listeners_) listener(state_);
}

}  // namespace platform::net
