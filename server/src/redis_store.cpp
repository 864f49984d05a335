#include "redis_store.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string_view>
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

const std::string kTop = "ct:top";        // the top ten's rows joined by commas
const std::string kFormat = "ct:format";  // "2": every rank member carries its row
// The rank rule (RankRule()) this Redis's writes follow, set by the last server to start, and
// the one every member has been made under, set once all of them were.
const std::string kRule = "ct:rankrule";
const std::string kRanked = "ct:ranked";

// A rank member is the encoded rank key, a \1 and the leaderboard row's JSON text: it sorts by
// the key (no id holds a control character, so the \1 ends the id below every id character)
// and a range of the sorted set is the rows themselves.
std::string Member(const std::string& id, const json& record) {
    return RankKey::Of(id, RankFieldsOf(record)).Encoded() + '\1' + LeaderboardRowText(id, record);
}

// Rank and the eleven rows ending at the player, with the top ten's text, in one step and as
// ready text: the top ten's text is kept by the writes that reach it.
constexpr const char* kLeaderboardScript = R"lua(
local top = redis.call('GET', KEYS[3]) or ''
local member = redis.call('HGET', KEYS[2], ARGV[1])
if not member then return {-1, top, {}} end
local index = redis.call('ZRANK', KEYS[1], member) + 1
if index <= 10 then return {index, top, {}} end
return {index, top, redis.call('ZRANGE', KEYS[1], index - 11, index - 1)}
)lua";

// A record's change after its WATCH: the record, its rank member (the old one found by the
// id, as stored) and, when the change reaches the top ten, the top ten's text. KEYS: rank set,
// rank members by id, top, the record, the rank rule. ARGV: id ('' to change nothing, only
// build a missing top ten), the new member and the record ('' to remove the record), the rank
// rule the member was made under. A server started under another rule than the one this Redis
// now ranks by changes nothing: its members would rank by the wrong score.
constexpr const char* kWriteScript = R"lua(
local rank, members, top = KEYS[1], KEYS[2], KEYS[3]
local id, new = ARGV[1], ARGV[2]
local rule = redis.call('GET', KEYS[5])
if rule and rule ~= ARGV[4] then
  return redis.error_reply('this Redis ranks by rule ' .. rule .. ', this server by ' .. ARGV[4])
end
local reachesTop = redis.call('EXISTS', top) == 0
if id ~= '' then
  local old = redis.call('HGET', members, id)
  if old then
    local r = redis.call('ZRANK', rank, old)
    if r and r < 10 then reachesTop = true end
    redis.call('ZREM', rank, old)
  end
end
if new ~= '' then
  redis.call('SET', KEYS[4], ARGV[3])
  redis.call('ZADD', rank, 0, new)
  redis.call('HSET', members, id, new)
  if redis.call('ZRANK', rank, new) < 10 then reachesTop = true end
elseif id ~= '' then
  redis.call('DEL', KEYS[4])
  redis.call('HDEL', members, id)
end
if reachesTop then
  local rows = {}
  for _, m in ipairs(redis.call('ZRANGE', rank, 0, 9)) do
    local at = string.find(m, '\1', 33, true)
    if at then rows[#rows + 1] = string.sub(m, at + 1) end
  end
  redis.call('SET', top, table.concat(rows, ','))
end
return 1
)lua";

// Puts a member worked out again in place of the stored one, unless the record changed since
// it was read (a write then put a member of its own). KEYS: rank set, rank members by id, the
// record. ARGV: id, the record's text as read ('' for none), the new member ('' for none).
constexpr const char* kRerankScript = R"lua(
if (redis.call('GET', KEYS[3]) or '') ~= ARGV[2] then return 0 end
local old = redis.call('HGET', KEYS[2], ARGV[1])
if old then redis.call('ZREM', KEYS[1], old) end
if ARGV[3] == '' then
  redis.call('HDEL', KEYS[2], ARGV[1])
else
  redis.call('ZADD', KEYS[1], 0, ARGV[3])
  redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
end
return 1
)lua";

}  // namespace

struct RedisStore::Impl {
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kRestAfterFailure{1};

    std::string host;
    int port;
    std::chrono::milliseconds timeout;
    std::string leaderboardSha, writeSha, rerankSha;  // the scripts' SHA-1, as EVALSHA names them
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

    /// One command; a Redis error comes back as the reply.
    Reply RawCommand(redisContext* c, const std::vector<std::string>& args) {
        ThrowIfResting();
        Append(c, args);
        return TakeReply(c);
    }
    /// One command; a Redis error throws.
    Reply Command(redisContext* c, const std::vector<std::string>& args) {
        Reply r = RawCommand(c, args);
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

    /// Runs a script by its hash, sending its text only when Redis does not hold it yet.
    Reply Script(redisContext* c, const char* script, const std::string& sha,
                 std::vector<std::string> args) {
        args.insert(args.begin(), {"EVALSHA", sha});
        Reply r = RawCommand(c, args);
        if (r->type == REDIS_REPLY_ERROR &&
            std::string_view(r->str, r->len).starts_with("NOSCRIPT")) {
            args[0] = "EVAL";
            args[1] = script;
            r = RawCommand(c, args);
        }
        if (r->type == REDIS_REPLY_ERROR)
            throw std::runtime_error(std::string("Redis: ") + std::string(r->str, r->len));
        return r;
    }

    /// The rows carried by rank members, joined by commas.
    static std::string Rows(const redisReply* members) {
        std::string rows;
        for (size_t i = 0; i < members->elements; ++i) {
            const redisReply* m = members->element[i];
            if (m->type != REDIS_REPLY_STRING) continue;
            const std::string_view member(m->str, m->len);
            const size_t at = member.find('\1', 32);
            if (at == std::string_view::npos) continue;  // not a member this server writes
            if (!rows.empty()) rows += ',';
            rows.append(member.substr(at + 1));
        }
        return rows;
    }

    /// Makes every rank member carry its row and rank by this server's rule, rewriting them
    /// when the Redis was written before members carried rows or under the other rule: a
    /// one-time step, done by the first server to start so; then makes sure the top ten's text
    /// is there. Writes of servers still running under the old rule are refused from its
    /// start; those under this rule may go on meanwhile.
    void UpgradeMembers(redisContext* c) {
        const std::string rule = std::to_string(RankRule());
        auto text = [](const Reply& r) {
            return r->type == REDIS_REPLY_STRING ? std::string(r->str, r->len) : std::string();
        };
        if (text(Command(c, {"GET", kFormat})) != "2" || text(Command(c, {"GET", kRule})) != rule ||
            text(Command(c, {"GET", kRanked})) != rule) {
            Command(c, {"SET", kRule, rule});
            const size_t rewritten = Rerank(c);
            Command(c, {"DEL", kTop});
            Command(c, {"SET", kFormat, "2"});
            Command(c, {"SET", kRanked, rule});
            if (rewritten)
                LogLine("store", "rank members of " + std::to_string(rewritten) +
                                     " records written again, with their rows, under rank rule " +
                                     rule);
        }
        Script(c, kWriteScript, writeSha,
               {"5", kRank, kRankKey, kTop, kRecord, kRule, "", "", "", rule});
    }

    /// Works out every ranked record's member again, a page of records at a time: one MGET of
    /// the records, then their new members pipelined. The number of records.
    size_t Rerank(redisContext* c) {
        size_t count = 0;
        std::string cursor = "0";
        do {
            const Reply page = Command(c, {"HSCAN", kRankKey, cursor, "COUNT", "1000"});
            cursor.assign(page->element[0]->str, page->element[0]->len);
            const redisReply* pairs = page->element[1];
            std::vector<std::string> ids, get = {"MGET"};
            for (size_t i = 0; i + 1 < pairs->elements; i += 2) {
                ids.emplace_back(pairs->element[i]->str, pairs->element[i]->len);
                get.push_back(kRecord + ids.back());
            }
            if (ids.empty()) continue;
            const Reply docs = Command(c, get);
            for (size_t i = 0; i < ids.size(); ++i) {
                const redisReply* d = docs->element[i];
                std::string doc, member;
                if (d->type == REDIS_REPLY_STRING) {
                    doc.assign(d->str, d->len);
                    if (const auto record = ParseRecord(ids[i], d->str, d->len))
                        member = Member(ids[i], *record);
                }
                Append(c, {"EVALSHA", rerankSha, "3", kRank, kRankKey, kRecord + ids[i], ids[i],
                           doc, member});
            }
            for (size_t i = 0; i < ids.size(); ++i) {
                const Reply r = TakeReply(c);
                if (r->type == REDIS_REPLY_ERROR)
                    throw std::runtime_error(std::string("Redis: ") + std::string(r->str, r->len));
            }
            count += ids.size();
        } while (cursor != "0");
        return count;
    }

    /// The next answer on c's connection (a blocking one: it waits for it).
    Reply TakeReply(redisContext* c) {
        void* reply = nullptr;
        if (redisGetReply(c, &reply) != REDIS_OK || !reply) {
            Rest();  // a timeout or a lost connection: the next calls need not wait for it too
            throw std::runtime_error(std::string("Redis: ") + c->errstr);
        }
        return Reply(static_cast<redisReply*>(reply));
    }

    /// Queues a command on c's pipeline; TakeReply takes its answer.
    static void Append(redisContext* c, const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        redisAppendCommandArgv(c, static_cast<int>(args.size()), argv.data(), lengths.data());
    }
};

RedisStore::RedisStore(const std::string& host, int port, std::chrono::milliseconds timeout)
    : impl_(new Impl{host, port, timeout, {}, {}, {}, {}, {}, {}}) {
    Impl::Lease lease(*impl_);
    redisContext* c = lease.get();
    impl_->Command(c, {"PING"});
    const Reply leaderboard = impl_->Command(c, {"SCRIPT", "LOAD", kLeaderboardScript});
    const Reply write = impl_->Command(c, {"SCRIPT", "LOAD", kWriteScript});
    const Reply rerank = impl_->Command(c, {"SCRIPT", "LOAD", kRerankScript});
    impl_->leaderboardSha.assign(leaderboard->str, leaderboard->len);
    impl_->writeSha.assign(write->str, write->len);
    impl_->rerankSha.assign(rerank->str, rerank->len);
    impl_->UpgradeMembers(c);
}

// Frees idle connections only, so no operation may still be running.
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
        std::string member, doc;
        if (result.record) {
            member = Member(id, *result.record);
            doc = result.record->dump();
        }
        impl_->Command(c, {"MULTI"});
        impl_->Command(c, {"EVALSHA", impl_->writeSha, "5", kRank, kRankKey, kTop, key, kRule, id,
                           member, doc, std::to_string(RankRule())});
        const Reply done = impl_->Command(c, {"EXEC"});
        if (done->type != REDIS_REPLY_ARRAY) continue;  // the record changed meanwhile
        const redisReply* applied = done->elements == 1 ? done->element[0] : nullptr;
        if (applied && applied->type == REDIS_REPLY_ERROR &&
            std::string_view(applied->str, applied->len).starts_with("NOSCRIPT")) {
            // Redis lost its scripts (a restart or SCRIPT FLUSH): load it and work it out again.
            impl_->Command(c, {"SCRIPT", "LOAD", kWriteScript});
            continue;
        }
        if (!applied) throw std::runtime_error("Redis: a record's change failed");
        if (applied->type == REDIS_REPLY_ERROR)
            throw std::runtime_error("Redis: a record's change failed: " +
                                     std::string(applied->str, applied->len));
        return result;
    }
    return {std::nullopt, 503, "the record is changing too often; try again"};
}

Standing RedisStore::Leaderboard(const std::string& id) {
    Impl::Lease lease(*impl_);
    const Reply r = impl_->Script(lease.get(), kLeaderboardScript, impl_->leaderboardSha,
                                  {"3", kRank, kRankKey, kTop, id});
    Standing s;
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 3 ||
        r->element[1]->type != REDIS_REPLY_STRING || r->element[2]->type != REDIS_REPLY_ARRAY) {
        LogLine("store", "Redis answered the leaderboard script oddly; served as empty");
        return s;
    }
    s.index = r->element[0]->integer;
    s.top = std::make_shared<const std::string>(r->element[1]->str, r->element[1]->len);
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
        Impl::Append(c, args);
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
        const std::string member = Member(id, doc);
        append({"SET", kDevice + id, secretHash});
        append({"SET", kRecord + id, doc.dump()});
        append({"ZADD", kRank, "0", member});
        append({"HSET", kRankKey, id, member});
        if (pending > 4000) drain();
    }
    append({"DEL", kTop});
    append({"EVALSHA", impl_->writeSha, "5", kRank, kRankKey, kTop, kRecord, kRule, "", "", "",
            std::to_string(RankRule())});
    drain();
}

}  // namespace server
