#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

/// A class-wide notification carrying one on/off value. Each subscription is a handler with
/// the object that made it; handlers are called in the order they subscribed. Subscribing
/// twice makes two subscriptions, and Unsubscribe removes one, so a component that pairs them
/// in its enable and disable hooks holds exactly one while it is enabled.
class SettingEvent {
  public:
    using Handler = std::function<void(bool)>;

    void Subscribe(const void* owner, Handler handler) {
        subscriptions_.push_back({owner, std::move(handler)});
    }
    /// Removes the newest subscription of `owner`; nothing when it has none.
    void Unsubscribe(const void* owner) {
        for (auto it = subscriptions_.rbegin(); it != subscriptions_.rend(); ++it) {
            if (it->owner == owner) {
                subscriptions_.erase(std::next(it).base());
                return;
            }
        }
    }
    void Notify(bool value) const {
        // A handler may subscribe or unsubscribe while it runs: call the list as it was.
        const std::vector<Subscription> now = subscriptions_;
        for (const Subscription& s : now) s.handler(value);
    }
    size_t Count() const { return subscriptions_.size(); }
    size_t CountOf(const void* owner) const {
        size_t n = 0;
        for (const Subscription& s : subscriptions_) n += s.owner == owner;
        return n;
    }

  private:
    struct Subscription {
        const void* owner;
        Handler handler;
    };
    std::vector<Subscription> subscriptions_;
};
