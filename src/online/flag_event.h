#pragma once

#include <functional>
#include <string>
#include <vector>

/// One of the flag images: the sprite, and its name, an 8-character prefix followed by the
/// country's English name ("flag_058Germany").
struct FlagImage {
    std::string name;
    std::string sprite;
};

/// The flag event: the notification of a new current flag, with its image. Each subscription is a
/// handler with the object that made it, called in the order they subscribed.
class FlagDelegate {
  public:
    using Handler = std::function<void(const FlagImage&)>;

    void Subscribe(const void* owner, Handler handler) {
        subscriptions_.push_back({owner, std::move(handler)});
    }
    void Unsubscribe(const void* owner) {
        std::erase_if(subscriptions_, [owner](const Subscription& s) { return s.owner == owner; });
    }
    void Notify(const FlagImage& image) const {
        // a handler may subscribe or unsubscribe while it runs: call the list as it was
        const std::vector<Subscription> now = subscriptions_;
        for (const Subscription& s : now) s.handler(image);
    }
    bool HasSubscribers() const { return !subscriptions_.empty(); }
    size_t Count() const { return subscriptions_.size(); }

  private:
    struct Subscription {
        const void* owner;
        Handler handler;
    };
    std::vector<Subscription> subscriptions_;
};
