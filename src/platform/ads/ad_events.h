#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::ads {

/// What an ad network tells about one ad.
struct AdInfo {
    std::string networkName;
    std::string adUnitIdentifier;
    std::string adFormat;
    double revenue = 0.0;  ///< US dollars
};
struct ErrorInfo {
    int code = 0;
    std::string message;
};
struct Reward {
    std::string label;
    int amount = 0;
};

/// One event channel with several subscribers, each added and removed by its subscriber.
/// Raised on the main thread only; a handler may unsubscribe itself or others while it runs.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = unsigned;

    Id Subscribe(Handler h) {
        handlers_.push_back({++lastId_, std::move(h)});
        return lastId_;
    }
    void Unsubscribe(Id id) {
        for (auto& e : handlers_)
            if (e.id == id) e.handler = nullptr;
    }
    void Raise(Args... args) {
        // copied: a handler may change the list
        const std::vector<Entry> now = handlers_;
        for (const Entry& e : now)
            if (e.handler && Live(e.id)) e.handler(args...);
        std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
    }
    size_t Subscribers() const {
        size_t n = 0;
        for (const Entry& e : handlers_) n += e.handler ? 1 : 0;
        return n;
    }

  private:
    struct Entry {
        Id id;
        Handler handler;
    };
    bool Live(Id id) const {
        for (const Entry& e : handlers_)
            if (e.id == id) return bool(e.handler);
        return false;
    }
    std::vector<Entry> handlers_;
    Id lastId_ = 0;
};

/// The rewarded-video channels; every event carries the ad unit id first.
struct RewardedEvents {
    Event<const std::string&, const AdInfo&> loaded;
    Event<const std::string&, const ErrorInfo&> loadFailed;
    Event<const std::string&, const AdInfo&> displayed;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> displayFailed;
    Event<const std::string&, const AdInfo&> clicked;
    Event<const std::string&, const AdInfo&> hidden;
    Event<const std::string&, const AdInfo&> revenuePaid;
    Event<const std::string&, const Reward&, const AdInfo&> rewardReceived;
};

/// The rewarded channels of the ad layer (one per process; the ad layer raises them).
RewardedEvents& Rewarded();

}  // namespace platform::ads
