/*
 * Reads and writes JSON values at slash-separated paths of an online service, for a device that
 * signs in with an id and a secret. Writes enter a queue whose front is sent alone and stays there
 * until it is accepted or refused for good; reads are sent directly, or wait in memory while a
 * sign-in is pending. Both depend on one sign-in state, and a failed sign-in or write shares one
 * retry timer with a growing pause. Callbacks hold the client weakly, so a late answer cannot
 * touch a client that is gone.
 */
#include "platform/net/database.h"

#include "platform/device/device_id.h"
#include "platform/log/log.h"
#include "platform/net/device_credentials.h"
#include "platform/net/url_text.h"
#include "platform/net/write_queue.h"

namespace platform::net {

using nlohmann::json;

// A string comes back without JSON quotes, other values as JSON text. Null gives an empty text, so
// it looks the same as an empty string here.
std::string DataSnapshot::ValueText() const {
    if (value_.is_null()) return {};
    if (value_.is_string()) return value_.get<std::string>();
    return value_.dump();
}

// A missing key, or a value that is not an object, gives a null snapshot, so lookups can be
// chained without a check at each step.
DataSnapshot DataSnapshot::Child(const std::string& key) const {
    if (!value_.is_object()) return DataSnapshot(key, nullptr);
    const auto it = value_.find(key);
    return DataSnapshot(key, it == value_.end() ? json(nullptr) : *it);
}

// On a completed task `fn` runs at once, inside this call; otherwise it waits for Complete, which
// runs the continuations in the order they were added.
void DbTask::ContinueWith(std::function<void(const DbTask&)> fn) {
    if (completed_)
        fn(*this);
    else
        continuations_.push_back(std::move(fn));
}

// The first completion wins and later ones are ignored. All results are set before the
// continuations run, and the list is moved out first, so a continuation that calls ContinueWith
// again runs its function at once and does not alter the list being walked.
void DbTask::Complete(HttpOutcome outcome, DataSnapshot result) {
    if (completed_) return;
    completed_ = true;
    outcome_ = outcome;
    faulted_ = outcome != HttpOutcome::Success;
    result_ = std::move(result);
    auto continuations = std::move(continuations_);
    for (auto& fn : continuations) fn(*this);
}

namespace {

// Decides whether a failed write stays queued. A 503 or a lost connection keeps it for another
// try; a 400 does not, as the same request would likely be refused again.
bool Transient(const HttpResponse& r) {
    if (r.outcome == HttpOutcome::ConnectionError || r.outcome == HttpOutcome::DataProcessingError)
        return true;
    return r.status == 408 || r.status == 429 || r.status >= 500;
}

// Empty parts are skipped, so "/a//b/" gives "a" and "b", and an empty path gives no keys, which
// stands for the root.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> keys;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) keys.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return keys;
}

std::string JoinPath(const std::vector<std::string>& keys) {
    std::string text;
    for (const auto& k : keys) text += (text.empty() ? "" : "/") + k;
    return text;
}

/// The server's {"error": ...} text, for the log.
std::string ErrorText(const HttpResponse& r) {
    // Parsing without exceptions turns a body that is not JSON into a discarded value, which is no
    // object, so the transport's own error text is used.
    const auto j = json::parse(r.body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"];
    return r.error;
}

}  // namespace

struct DatabaseClient::Impl : std::enable_shared_from_this<DatabaseClient::Impl> {
    Impl(HttpClient& h, Options o)
        : http(h),
          options(std::move(o)),
          queue(options.dataDir.empty() ? std::string() : options.dataDir + "/net-queue.sqlite"),
          userId(options.userId),
          writesHeld(options.holdWrites),
          pause(options.firstRetry) {}

    HttpClient& http;
    // Must stay declared before `queue`, `userId`, `writesHeld` and `pause`: members are
    // initialised in declaration order, and those take their values from it.
    Options options;
    WriteQueue queue;
    std::string userId;
    std::string secret;
    bool registered = false;  ///< the service has confirmed the secret
    SignIn state = SignIn::Pending;
    bool registering = false;
    bool sending = false;
    bool writesHeld = false;
    bool forgotten = false;    ///< the service answered 401: it no longer knows the device
    bool newIdentity = false;  ///< this run already made a new identity
    bool waitingToRetry = false;
    // Number of the current retry; a timer carrying an older number does nothing when it fires.
    uint64_t retryRound = 0;
    std::chrono::milliseconds pause;
    std::vector<std::pair<std::vector<std::string>, DbTaskPtr>> waitingReads;

    std::weak_ptr<Impl> Weak() { return weak_from_this(); }

    // Keys are encoded one by one, so the slashes between them remain separators. Keys "users" and
    // "x" give the service address plus "/users/x.json"; no keys give "/.json".
    std::string Url(const std::vector<std::string>& keys) const {
        std::string url = options.service;
        for (const auto& k : keys) url.append("/").append(PercentEncode(k));
        return url + (keys.empty() ? "/.json" : ".json");
    }
    std::vector<std::pair<std::string, std::string>> AuthHeaders() const {
        return {{"Authorization", DeviceCredentials::Authorization(userId, secret)},
                {"Content-Type", "application/json"}};
    }

    // Stores the secret together with `registered`, so it has to be called after either changes.
    // Without a data directory the failure is expected and not logged.
    void KeepSecret() {
        if (!DeviceCredentials::Store(options.dataDir, userId, {secret, registered}) &&
            !options.dataDir.empty())
            Log::Warning("The device secret could not be stored; it lasts this run");
    }

    void Start() {
        if (auto stored = DeviceCredentials::Load(options.dataDir, userId)) {
            secret = std::move(stored->secret);
            registered = stored->registered;
        } else {
            // Kept before it is first sent: an answer lost on the way costs nothing.
            secret = DeviceCredentials::NewSecret();
            KeepSecret();
        }
        std::weak_ptr<Impl> weak = Weak();
        // A connection that comes back triggers a try at once instead of waiting out the pause.
        http.Reach().OnChange([weak](Reachability::State s) {
            if (auto self = weak.lock(); self && s == Reachability::State::Reachable)
                self->RetryNow();
        });
        // A secret stored as registered needs no request: the device counts as signed in until the
        // service answers 401.
        if (registered) {
            state = SignIn::SignedIn;
            Flush();
        } else {
            Register();
        }
    }

    // The same id and secret may be sent any number of times: the service answers a repeat as
    // it answered the first.
    void Register() {
        if (registering || userId.empty()) return;
        registering = true;
        // While the state is Pending, new reads wait for the answer and Flush sends no writes.
        state = SignIn::Pending;
        std::weak_ptr<Impl> weak = Weak();
        http.Send(
            {"POST", options.service + "/register/" + PercentEncode(userId), AuthHeaders(), {}},
            [weak](const HttpResponse& r) {
                if (auto self = weak.lock()) self->OnRegistered(r);
            });
    }

    void OnRegistered(const HttpResponse& r) {
        registering = false;
        if (r.outcome == HttpOutcome::Success) {
            registered = true;
            KeepSecret();
            Log::Info("Signed in to the online service");
            // Set before ReleaseReads, because Read would put the reads back on the waiting list
            // while the state is still Pending.
            state = SignIn::SignedIn;
            pause = options.firstRetry;
            ReleaseReads();
            if (forgotten) {
                // The service had lost the device, and so perhaps its record too: the writes
                // wait until the caller has looked again.
                forgotten = false;
                // The hold is set before the callback, so a callback that calls ReleaseWrites is
                // not overruled afterwards.
                if (options.holdWrites) writesHeld = true;
                if (options.onSignedInAfresh) options.onSignedInAfresh();
            }
            Flush();
            return;
        }
        // The first 403 of a run leads to a new identity. A second one ends in Refused, so the
        // device cannot go on making identities without end.
        if (r.outcome == HttpOutcome::ProtocolError && r.status == 403 && !newIdentity) {
            // These reads were asked for under the old id; left waiting, they would be sent with
            // the new id's credentials.
            FaultReads(r.outcome);
            return StartNewIdentity();
        }
        if (r.outcome == HttpOutcome::ProtocolError && r.status == 403) {
            Log::Error("The online service refused the sign-in: " + ErrorText(r) +
                       "; online saving is off for this device");
            state = SignIn::Refused;
        } else {
            Log::Warning(std::string("Sign-in to the online service failed (") +
                         OutcomeName(r.outcome) + "); trying again later");
            state = SignIn::Offline;
            RetryLater();
        }
        FaultReads(r.outcome == HttpOutcome::Success ? HttpOutcome::DataProcessingError
                                                     : r.outcome);
    }

    // The id is registered with a secret this device no longer has (its data directory was
    // wiped or restored from elsewhere): the old record cannot be proven ours, so the device
    // goes on as a new player, and the caller builds the new record from what it holds.
    void StartNewIdentity() {
        Log::Warning(
            "This device's user id is held by a secret it no longer has; going on with a new "
            "user id and a new record");
        newIdentity = true;
        userId = NewDeviceIdentifier(options.dataDir);
        secret = DeviceCredentials::NewSecret();
        registered = false;
        KeepSecret();
        if (queue.Size() > 0)
            Log::Info("Writes waiting for the old user id are dropped: " +
                      std::to_string(queue.Size()));
        // AuthHeaders uses the id and secret current at sending time, so writes left here would go
        // out in the new id's name.
        queue.Clear();
        if (options.holdWrites) writesHeld = true;
        Register();  // first: reads the caller makes for the new id wait for it
        if (options.onNewIdentity) options.onNewIdentity(userId);
    }

    // The unconfirmed state is stored too, so a restart before the answer registers again instead
    // of assuming it is signed in. A write that met the 401 stays at the front of the queue and
    // can go out after the new sign-in.
    void Forgotten() {
        Log::Warning("The online service no longer knows this device's secret; signing in again");
        registered = false;
        forgotten = true;
        KeepSecret();
        Register();
    }

    void ReleaseReads() {
        // Moved out first, because reading again, here or from a task's continuation in
        // FaultReads, may add to `waitingReads` during the loop.
        auto reads = std::move(waitingReads);
        for (auto& [keys, task] : reads) Read(keys, task);
    }
    void FaultReads(HttpOutcome outcome) {
        auto reads = std::move(waitingReads);
        for (auto& [keys, task] : reads)
            task->Complete(outcome, DataSnapshot(JoinPath(keys), nullptr));
    }

    // ReplaceBelow is used while writes are held and none is in flight; otherwise this is an
    // ordinary PUT through the queue. No Flush follows it, since held writes cannot be sent before
    // ReleaseWrites.
    void WriteFirst(const std::vector<std::string>& keys, const std::string& body) {
        if (!writesHeld || sending) return Write("PUT", keys, body);
        queue.ReplaceBelow(JoinPath(keys), body);
    }

    // Except after a refusal, a write is queued whatever the sign-in state, so writes made offline
    // wait for the service.
    void Write(const std::string& method, const std::vector<std::string>& keys,
               const std::string& body) {
        if (state == SignIn::Refused) {
            Log::Warning("Online saving is off for this device; a write to " + JoinPath(keys) +
                         " is dropped");
            return;
        }
        queue.Push(method, JoinPath(keys), body, sending);
        Flush();
    }

    // Sends the front write if nothing stands in the way. One request at a time keeps the writes
    // in queue order. Code that lifts one of these conditions must call Flush again, as OnWritten,
    // RetryNow and ReleaseWrites do, or the queue stands still.
    void Flush() {
        if (state != SignIn::SignedIn || sending || waitingToRetry || writesHeld) return;
        const QueuedWrite* w = queue.Front();
        if (!w) return;
        sending = true;
        // The callback gets the number and not the pointer, as the queue may change before the
        // answer arrives.
        const int64_t seq = w->seq;
        std::weak_ptr<Impl> weak = Weak();
        http.Send({w->method, Url(SplitPath(w->path)), AuthHeaders(), w->body},
                  [weak, seq](const HttpResponse& r) {
                      if (auto self = weak.lock()) self->OnWritten(seq, r);
                  });
    }

    void OnWritten(int64_t seq, const HttpResponse& r) {
        sending = false;
        const QueuedWrite* w = queue.Front();
        // The queue may have been cleared for a new identity while the request was out; its answer
        // must not remove a different write.
        if (!w || w->seq != seq) return Flush();
        if (r.outcome == HttpOutcome::Success) {
            queue.PopFront();
            pause = options.firstRetry;
            return Flush();
        }
        // Tested before the refusal below, which would drop the write: a 401 concerns the device
        // and not this write.
        if (r.status == 401) return Forgotten();
        if (Transient(r)) {
            Log::Info(std::string("A database write waits for the service (") +
                      OutcomeName(r.outcome) + ")");
            return RetryLater();
        }
        Log::Warning("The online service refused a write to " + w->path + " (" +
                     std::to_string(r.status) + "): " + ErrorText(r));
        // A refused write is removed so that it does not block those behind it.
        queue.PopFront();
        Flush();
    }

    // Starts one timer at a time and doubles the pause for the next, up to the maximum: with a
    // first pause of 1 s and a maximum of 5 s, the waits are 1, 2, 4, 5 and 5 s. A successful
    // sign-in or write sets it back.
    void RetryLater() {
        if (waitingToRetry) return;
        waitingToRetry = true;
        const uint64_t round = ++retryRound;
        std::weak_ptr<Impl> weak = Weak();
        http.After(pause, [weak, round] {
            if (auto self = weak.lock(); self && self->retryRound == round) self->RetryNow();
        });
        pause = std::min(pause * 2, options.maxRetry);
    }

    // Tries at once and drops the current wait. It may be called at any time: Flush and Register
    // return by themselves when a request of theirs is already out.
    void RetryNow() {
        waitingToRetry = false;
        ++retryRound;  // a retry still on its way is stale now
        if (state == SignIn::SignedIn)
            Flush();
        else if (state != SignIn::Refused)
            Register();
    }

    void Read(const std::vector<std::string>& keys, const DbTaskPtr& task) {
        // With an empty user id Register sends nothing, so a waiting read would never be answered;
        // it fails below instead.
        if (state == SignIn::Pending && !userId.empty()) {
            waitingReads.emplace_back(keys, task);
            return;
        }
        const std::string key = keys.empty() ? std::string() : keys.back();
        if (state != SignIn::SignedIn) {
            // Completed at the next pump, never inside the caller.
            http.After(std::chrono::milliseconds(0), [task, key] {
                task->Complete(HttpOutcome::ConnectionError, DataSnapshot(key, nullptr));
            });
            // This read still fails, but it starts a new sign-in, for which later reads then wait.
            if (state == SignIn::Offline) RetryNow();
            return;
        }
        std::weak_ptr<Impl> weak = Weak();
        // The callback owns the task, so the task completes even when the client is gone by then.
        http.Send({"GET", Url(keys), AuthHeaders(), {}}, [weak, task, key](const HttpResponse& r) {
            if (r.outcome != HttpOutcome::Success) {
                // Signing in again starts before the task completes, so a continuation that
                // repeats the read finds the state Pending and waits for the sign-in. The failed
                // read itself is not repeated.
                if (auto self = weak.lock(); self && r.status == 401) self->Forgotten();
                return task->Complete(r.outcome, DataSnapshot(key, nullptr));
            }
            auto value = json::parse(r.body, nullptr, false);
            if (value.is_discarded()) {
                Log::Warning("The online service answered a read with something that is not JSON");
                return task->Complete(HttpOutcome::DataProcessingError, DataSnapshot(key, nullptr));
            }
            task->Complete(HttpOutcome::Success, DataSnapshot(key, std::move(value)));
        });
    }
};

DatabaseClient::DatabaseClient(HttpClient& http, Options options)
    : impl_(std::make_shared<Impl>(http, std::move(options))) {
    // Start needs an object already owned by a shared_ptr: inside Impl's constructor
    // weak_from_this would be empty, and the callbacks would never find the client.
    impl_->Start();
}

DatabaseClient::~DatabaseClient() = default;

DatabaseReference DatabaseClient::Root() const {
    return DatabaseReference(impl_, {});
}
DatabaseClient::SignIn DatabaseClient::State() const {
    return impl_->state;
}
size_t DatabaseClient::PendingWrites() const {
    return impl_->queue.Size();
}
void DatabaseClient::Retry() {
    impl_->RetryNow();
}
void DatabaseClient::ReleaseWrites() {
    // Cleared first, because Flush sends nothing while it is set.
    impl_->writesHeld = false;
    impl_->Flush();
}
bool DatabaseClient::WritesHeld() const {
    return impl_->writesHeld;
}
const std::string& DatabaseClient::UserId() const {
    return impl_->userId;
}

// The path may hold several keys: "a/b" goes two levels down, and an empty path gives the same
// place.
DatabaseReference DatabaseReference::Child(const std::string& path) const {
    auto keys = path_;
    for (auto& k : SplitPath(path)) keys.push_back(std::move(k));
    return DatabaseReference(client_, std::move(keys));
}

std::string DatabaseReference::PathText() const {
    return JoinPath(path_);
}

void DatabaseReference::SetInt32(int32_t value) const {
    SetValue(value);
}
void DatabaseReference::SetInt64(int64_t value) const {
    SetValue(value);
}
void DatabaseReference::SetString(const std::string& value) const {
    SetValue(value);
}

void DatabaseReference::SetRawJson(const std::string& text) const {
    auto value = json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        Log::Warning("A database write to " + PathText() + " is not JSON; dropped");
        return;
    }
    // The text "null" is valid JSON and so becomes a DELETE in SetValue.
    SetValue(value);
}

void DatabaseReference::SetValue(const json& value) const {
    auto impl = std::static_pointer_cast<DatabaseClient::Impl>(client_.lock());
    // A reference does not keep its client alive; once the client is gone, the write is dropped
    // without a log line.
    if (!impl) return;
    // A text that is not UTF-8 (a damaged stored name) is sent with U+FFFD, never thrown over.
    impl->Write(value.is_null() ? "DELETE" : "PUT", path_,
                value.is_null() ? std::string()
                                : value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Unlike SetValue, a null is not turned into a DELETE here: it is passed on as the JSON text
// "null".
void DatabaseReference::SetValueFirst(const json& value) const {
    auto impl = std::static_pointer_cast<DatabaseClient::Impl>(client_.lock());
    if (!impl) return;
    impl->WriteFirst(path_, value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The caller gets a task in every case. With the client gone it is already completed as a
// connection error, so ContinueWith runs its function at once.
DbTaskPtr DatabaseReference::GetValue() const {
    auto task = std::make_shared<DbTask>();
    auto impl = std::static_pointer_cast<DatabaseClient::Impl>(client_.lock());
    if (!impl) {
        task->Complete(HttpOutcome::ConnectionError, DataSnapshot(Key(), nullptr));
        return task;
    }
    impl->Read(path_, task);
    return task;
}

}  // namespace platform::net
