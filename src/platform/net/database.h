#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"

namespace platform::net {

/// A node's value as read: absent (null) when the node does not exist.
class DataSnapshot {
  public:
    DataSnapshot() = default;
    DataSnapshot(std::string key, nlohmann::json value)
        : key_(std::move(key)), value_(std::move(value)) {}

    bool Exists() const { return !value_.is_null(); }
    const std::string& Key() const { return key_; }
    const nlohmann::json& Value() const { return value_; }
    /// The value as text: a text itself, a number's digits, JSON for the rest; "" when absent.
    std::string ValueText() const;
    DataSnapshot Child(const std::string& key) const;

  private:
    std::string key_;
    nlohmann::json value_;
};

/// A read on its way. Main thread only: it completes during a Pump, and its continuations run
/// there.
class DbTask {
  public:
    bool IsCompleted() const { return completed_; }
    bool IsFaulted() const { return faulted_; }
    /// The snapshot read; an absent one when the task faulted.
    const DataSnapshot& Result() const { return result_; }
    HttpOutcome Outcome() const { return outcome_; }

    /// Runs fn once the task has completed (faulted or not); at once when it already has.
    void ContinueWith(std::function<void(const DbTask&)> fn);

    void Complete(HttpOutcome outcome, DataSnapshot result);

  private:
    bool completed_ = false;
    bool faulted_ = false;
    HttpOutcome outcome_ = HttpOutcome::ConnectionError;
    DataSnapshot result_;
    std::vector<std::function<void(const DbTask&)>> continuations_;
};
using DbTaskPtr = std::shared_ptr<DbTask>;

class DatabaseClient;

/// A path in the record tree. Writes are fire-and-forget: they join the client's write queue
/// and reach the service in the order they were made.
class DatabaseReference {
  public:
    /// The child at path below this one ("a/b" goes two levels down).
    DatabaseReference Child(const std::string& path) const;
    std::string Key() const { return path_.empty() ? std::string() : path_.back(); }
    std::string PathText() const;

    void SetInt32(int32_t value) const;
    void SetInt64(int64_t value) const;
    void SetString(const std::string& value) const;
    /// Replaces the node with the JSON in text; text that is not JSON is logged and dropped.
    void SetRawJson(const std::string& text) const;
    void SetValue(const nlohmann::json& value) const;
    /// Puts the whole node ahead of every waiting write, which it replaces where they lie at or
    /// below it (a new record made from what the device holds). Only while writes are held;
    /// otherwise the same as SetValue.
    void SetValueFirst(const nlohmann::json& value) const;
    DbTaskPtr GetValue() const;

  private:
    friend class DatabaseClient;
    DatabaseReference(std::weak_ptr<void> client, std::vector<std::string> path)
        : client_(std::move(client)), path_(std::move(path)) {}
    std::weak_ptr<void> client_;
    std::vector<std::string> path_;
};

/// The game's client of the record tree of cube-toss-server: signs the device in (it makes a
/// secret of its own, keeps it in the data directory, and registers the user id with it until
/// the service has answered; an id held by another secret makes the device a new player),
/// sends every write through a persistent queue, one at a time and in order, and reads nodes as
/// tasks. A write the service refuses outright is logged and dropped; one that meets no service
/// or a transient refusal waits and is sent again with a growing pause (at most 60 s), and at
/// once when the service answers again; never before the pause a busy service asked for is
/// over (the HttpClient holds it back).
class DatabaseClient {
  public:
    struct Options {
        std::string service;  ///< base address: "http://127.0.0.1:8790"
        std::string dataDir;  ///< the secret and the write queue live here; empty: memory only
        std::string userId;
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds maxRetry{60000};
        /// Waiting writes are sent only after ReleaseWrites: a write of one field to a record
        /// the service lacks would make a record of that field alone.
        bool holdWrites = false;
        /// Told the new user id when the device had to become a new player.
        std::function<void(const std::string&)> onNewIdentity = {};
        /// Told when the service had forgotten the device and it signed in again: its record
        /// may be gone too (writes are held again when holdWrites is set).
        std::function<void()> onSignedInAfresh = {};
    };
    enum class SignIn { Pending, SignedIn, Offline, Refused };

    DatabaseClient(HttpClient& http, Options options);
    ~DatabaseClient();
    DatabaseClient(const DatabaseClient&) = delete;
    DatabaseClient& operator=(const DatabaseClient&) = delete;

    DatabaseReference Root() const;
    SignIn State() const;
    size_t PendingWrites() const;
    /// Tries the sign-in and the waiting writes again now.
    void Retry();
    /// The record is known (read, or put first): the waiting writes may go.
    void ReleaseWrites();
    bool WritesHeld() const;
    /// The user id signed in with: the one given, or the new one of a device that had to
    /// become a new player.
    const std::string& UserId() const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform::net
