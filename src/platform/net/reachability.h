#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::net {

class HttpClient;

/// Whether the online service can be reached, known without ever waiting: from the outcome of
/// the last answer the client got, and from a cheap probe (GET of the service's health check)
/// that the game may start at any time. Main thread only.
class Reachability {
  public:
    enum class State { Unknown, NotReachable, Reachable };

    State Current() const { return state_; }
    /// True from the first answer of the service until a request fails to reach it; false while
    /// nothing has answered yet, so a start with no server running is offline at once.
    bool IsReachable() const { return state_ == State::Reachable; }

    /// Sends one probe to url unless one is already on its way.
    void Probe(HttpClient& client, const std::string& url);
    /// Called with the new state whenever it changes.
    void OnChange(std::function<void(State)> listener) {
        listeners_.push_back(std::move(listener));
    }

    /// The client reports every answer here.
    void Observe(bool answered);

  private:
    State state_ = State::Unknown;
    bool probing_ = false;
    std::vector<std::function<void(State)>> listeners_;
};

}  // namespace platform::net
