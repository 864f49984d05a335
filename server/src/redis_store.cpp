#include "redis_store.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <hiredis/hiredis.h>

#include "rank_index.h"
#include "server_log.h"
#include "verified_score.h"

namespace server {

using nlohmann::json;

namespace {

constexpr const char* kRank = "ct:rank";
constexpr const char* kRankKey = "ct:rankkey";
const std::string kDevice = "ct:dev:";
const std::string kRecord = "ct:rec:";

struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// Rank, top ten and the eleven rows ending at the player, with their records, in one step.
constexpr const char* kLeaderboardScript = R"lua(
local member = redis.call('HGET', KEYS[2], ARGV[1])
local index = -1
local near = {}
if member then
  index = redis.call('ZRANK', KEYS[1], member) + 1
  if index > 10 then near = redis.call('ZRANGE', KEYS[1], index - 11, index - 1) end
end
local top = redis.call('ZRANGE', KEYS[1], 0, 9)
local function withRecords(members)
  local out = {}
  for _, m in ipairs(members) do
    local id = string.sub(m, 33)
    out[#out + 1] = id
    out[#out + 1] = redis.call('GET', ARGV[2] .. id) or ''
  end
  return out
end
return {index, withRecords(top), withRecords(near)}
)lua";

}  // namespace

struct RedisStore::Impl {
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kRestAfterFailure{1};

    std::string host;
    int port;
    std::chrono::milliseconds timeout;
    std::mutex poolMutex;
    std::vector<redisContext*> idle;
    /// Until when calls fail at once, in steady-clock ticks: Redis did not answer in time.
    std::atomic<Clock::rep> restUntil{0};

    timeval Timeval() const {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
        return timeval{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
    }

    void ThrowIfResting() const {
        if (Clock::now().time_since_epoch().count() < restUntil.load())
            throw std::runtime_error("Redis did not answer a moment ago; not waiting for it now");
    }
    void Rest() { restUntil = (Clock::now() + kRestAfterFailure).time_since_epoch().count(); }

    redisContext* Connect() {
        ThrowIfResting();
        redisContext* c = redisConnectWithTimeout(host.c_str(), port, Timeval());
        if (!c || c->err) {
            const std::string why = c ? c->errstr : "out of memory";
            if (c) redisFree(c);
            Rest();
            throw std::runtime_error("cannot reach Redis at " + host + ":" + std::to_string(port) +
                                     ": " + why);
        }
        redisSetTimeout(c, Timeval());
        return c;
    }

    /// A connection for one operation. One that broke, or whose operation threw (it may be
    /// left inside a transaction), is closed instead of going back to the pool.
    class Lease {
      public:
        explicit Lease(Impl& impl) : impl_(impl), exceptions_(std::uncaught_exceptions()) {
            std::lock_guard lock(impl_.poolMutex);
            if (!impl_.idle.empty()) {
                c_ = impl_.idle.back();
                impl_.idle.pop_back();
            }
        }
        ~Lease() {
            if (!c_) return;
            if (c_->err || std::uncaught_exceptions() > exceptions_) {
                redisFree(c_);
                return;
            }
            std::lock_guard lock(impl_.poolMutex);
            impl_.idle.push_back(c_);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        redisContext* get() {
            impl_.ThrowIfResting();
            // Connects outside the pool's lock: a slow Redis must not hold every thread.
            if (!c_) c_ = impl_.Connect();
            return c_;
        }

      private:
        Impl& impl_;
        int exceptions_;
        redisContext* c_ = nullptr;
    };

    Reply Command(redisContext* c, const std::vector<std::string>& args) {
        ThrowIfResting();
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        Reply r(static_cast<redisReply*>(
            redisCommandArgv(c, static_cast<int>(args.size()), argv.data(), lengths.data())));
        if (!r) {
            Rest();  // a timeout or a lost connection: the next calls need not wait for it too
            throw std::runtime_error(std::string("Redis: ") + c->errstr);
        }
        if (r->type == REDIS_REPLY_ERROR)
            throw std::runtime_error(std::string("Redis: ") + std::string(r->str, r->len));
        return r;
    }

    static std::optional<json> ParseRecord(const std::string& id, const char* text, size_t n) {
        json doc = json::parse(std::string_view(text, n), nullptr, false);
        if (doc.is_discarded() || StoredRecordProblem(doc, id)) {
            LogLine("store", "the record of a device is damaged in Redis; served as absent");
            return std::nullopt;
        }
        return doc;
    }

    static std::vector<Standing::Row> Rows(const redisReply* list) {
        std::vector<Standing::Row> rows;
        for (size_t i = 0; i + 1 < list->elements; i += 2) {
            std::string id(list->element[i]->str, list->element[i]->len);
            auto doc = ParseRecord(id, list->element[i + 1]->str, list->element[i + 1]->len);
            if (doc) rows.emplace_back(std::move(id), std::move(*doc));
        }
        return rows;
    }
};

RedisStore::RedisStore(const std::string& host, int port, std::chrono::milliseconds timeout)
    : impl_(new Impl{host, port, timeout, {}, {}, {}}) {
    Impl::Lease lease(*impl_);
    impl_->Command(lease.get(), {"PING"});
}

RedisStore::~RedisStore() {
    for (auto* c : impl_->idle) redisFree(c);
}

bool RedisStore::Register(const std::string& id, const std::string& secretHash) {
    Impl::Lease lease(*impl_);
    const Reply r = impl_->Command(lease.get(), {"SET", kDevice + id, secretHash, "NX"});
    return r->type == REDIS_REPLY_STATUS;
}

std::optional<std::string> RedisStore::SecretHash(const std::string& id) {
    Impl::Lease lease(*impl_);
    const Reply r = impl_->Command(lease.get(), {"GET", kDevice + id});
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    return std::string(r->str, r->len);
}

std::optional<json> RedisStore::Record(const std::string& id) {
    Impl::Lease lease(*impl_);
    const Reply r = impl_->Command(lease.get(), {"GET", kRecord + id});
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    return Impl::ParseRecord(id, r->str, r->len);
}

WriteResult RedisStore::Update(const std::string& id, const Change& change) {
    Impl::Lease lease(*impl_);
    redisContext* c = lease.get();
    const std::string key = kRecord + id;
    // Optimistic: another process's write to the same record between WATCH and EXEC makes
    // EXEC fail, and the change is worked out again from the new record.
    for (int attempt = 0; attempt < 20; ++attempt) {
        impl_->Command(c, {"WATCH", key});
        const Reply got = impl_->Command(c, {"GET", key});
        std::optional<json> current;
        if (got->type == REDIS_REPLY_STRING) current = Impl::ParseRecord(id, got->str, got->len);
        WriteResult result = change(current);
        if (result.errorStatus) {
            impl_->Command(c, {"UNWATCH"});
            return result;
        }
        impl_->Command(c, {"MULTI"});
        if (current)
            impl_->Command(c, {"ZREM", kRank, RankKey::Of(id, RankFieldsOf(*current)).Encoded()});
        if (result.record) {
            const std::string member = RankKey::Of(id, RankFieldsOf(*result.record)).Encoded();
            impl_->Command(c, {"SET", key, result.record->dump()});
            impl_->Command(c, {"ZADD", kRank, "0", member});
            impl_->Command(c, {"HSET", kRankKey, id, member});
        } else {
            impl_->Command(c, {"DEL", key});
            impl_->Command(c, {"HDEL", kRankKey, id});
        }
        const Reply done = impl_->Command(c, {"EXEC"});
        if (done->type == REDIS_REPLY_ARRAY) return result;
    }
    return {std::nullopt, 503, "the record is changing too often; try again"};
}

Standing RedisStore::Leaderboard(const std::string& id) {
    Impl::Lease lease(*impl_);
    const Reply r = impl_->Command(lease.get(),
                                   {"EVAL", kLeaderboardScript, "2", kRank, kRankKey, id, kRecord});
    Standing s;
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 3) return s;
    s.index = r->element[0]->integer;
    s.top = Impl::Rows(r->element[1]);
    s.near = Impl::Rows(r->element[2]);
    return s;
}

bool RedisStore::Healthy() {
    try {
        Impl::Lease lease(*impl_);
        impl_->Command(lease.get(), {"PING"});
        return true;
    } catch (const std::exception& e) {
        LogLine("store", e.what());
        return false;
    }
}

void RedisStore::BulkLoad(const std::vector<std::pair<std::string, json>>& records,
                          const std::string& secretHash) {
    Impl::Lease lease(*impl_);
    redisContext* c = lease.get();
    size_t pending = 0;
    auto append = [&](const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        redisAppendCommandArgv(c, static_cast<int>(args.size()), argv.data(), lengths.data());
        ++pending;
    };
    auto drain = [&] {
        for (; pending > 0; --pending) {
            void* reply = nullptr;
            if (redisGetReply(c, &reply) != REDIS_OK) throw std::runtime_error("Redis: bulk load");
            freeReplyObject(reply);
        }
    };
    for (const auto& [id, doc] : records) {
        const std::string member = RankKey::Of(id, RankFieldsOf(doc)).Encoded();
        append({"SET", kDevice + id, secretHash});
        append({"SET", kRecord + id, doc.dump()});
        append({"ZADD", kRank, "0", member});
        append({"HSET", kRankKey, id, member});
        if (pending > 4000) drain();
    }
    drain();
}

}  // namespace server
