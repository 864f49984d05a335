#include "redis_store.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <hiredis/hiredis.h>

#include "rank_index.h"
#include "server_log.h"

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

const std::string kRows = "ct:row";  // hash: id -> the leaderboard row's JSON text
const std::string kTop = "ct:top";   // the top ten's rows joined by commas

// Rank, top ten and the eleven rows ending at the player, in one step and as ready text: the
// rows are written with their records and the top ten's text is kept by the writes that reach
// it, so an answer reads one hash field per neighbour and one string.
constexpr const char* kLeaderboardScript = R"lua(
local member = redis.call('HGET', KEYS[2], ARGV[1])
local index = -1
local near = {}
if member then
  index = redis.call('ZRANK', KEYS[1], member) + 1
  if index > 10 then
    local ids = redis.call('ZRANGE', KEYS[1], index - 11, index - 1)
    for i, m in ipairs(ids) do ids[i] = string.sub(m, 33) end
    near = redis.call('HMGET', KEYS[3], unpack(ids))
  end
end
return {index, redis.call('GET', KEYS[4]) or '', near}
)lua";

// A record's change after its WATCH: the record, its rank member, its row and, when the change
// reaches the top ten, the top ten's text. KEYS: rank set, rank keys, rows, top, the record.
// ARGV: id ('' to change nothing, only build a missing top ten), the old member ('' for none),
// the new member, record and row ('' to remove the record).
constexpr const char* kWriteScript = R"lua(
local rank, rankKeys, rows, top = KEYS[1], KEYS[2], KEYS[3], KEYS[4]
local id, old, new = ARGV[1], ARGV[2], ARGV[3]
local reachesTop = redis.call('EXISTS', top) == 0
if old ~= '' then
  local r = redis.call('ZRANK', rank, old)
  if r and r < 10 then reachesTop = true end
  redis.call('ZREM', rank, old)
end
if new ~= '' then
  redis.call('SET', KEYS[5], ARGV[4])
  redis.call('ZADD', rank, 0, new)
  redis.call('HSET', rankKeys, id, new)
  redis.call('HSET', rows, id, ARGV[5])
  if redis.call('ZRANK', rank, new) < 10 then reachesTop = true end
elseif id ~= '' then
  redis.call('DEL', KEYS[5])
  redis.call('HDEL', rankKeys, id)
  redis.call('HDEL', rows, id)
end
if reachesTop then
  local ids = redis.call('ZRANGE', rank, 0, 9)
  for i, m in ipairs(ids) do ids[i] = string.sub(m, 33) end
  local text = {}
  if #ids > 0 then
    for _, row in ipairs(redis.call('HMGET', rows, unpack(ids))) do
      if row then text[#text + 1] = row end
    end
  end
  redis.call('SET', top, table.concat(text, ','))
end
return 1
)lua";

}  // namespace

struct RedisStore::Impl {
    std::string host;
    int port;
    std::string leaderboardSha, writeSha;  // the scripts' SHA-1, as EVALSHA names them
    std::mutex poolMutex;
    std::vector<redisContext*> idle;

    redisContext* Connect() {
        timeval timeout{2, 0};
        redisContext* c = redisConnectWithTimeout(host.c_str(), port, timeout);
        if (!c || c->err) {
            const std::string why = c ? c->errstr : "out of memory";
            if (c) redisFree(c);
            throw std::runtime_error("cannot reach Redis at " + host + ":" + std::to_string(port) +
                                     ": " + why);
        }
        redisSetTimeout(c, timeout);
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
    static Reply RawCommand(redisContext* c, const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        Reply r(static_cast<redisReply*>(
            redisCommandArgv(c, static_cast<int>(args.size()), argv.data(), lengths.data())));
        if (!r) throw std::runtime_error(std::string("Redis: ") + c->errstr);
        return r;
    }
    /// One command; a Redis error throws.
    static Reply Command(redisContext* c, const std::vector<std::string>& args) {
        Reply r = RawCommand(c, args);
        if (r->type == REDIS_REPLY_ERROR)
            throw std::runtime_error(std::string("Redis: ") + std::string(r->str, r->len));
        return r;
    }

    static std::optional<json> ParseRecord(const std::string& id, const char* text, size_t n) {
        json doc = json::parse(std::string_view(text, n), nullptr, false);
        if (doc.is_discarded() || RecordProblem(doc, id)) {
            LogLine("store", "the record of a device is damaged in Redis; served as absent");
            return std::nullopt;
        }
        return doc;
    }

    /// Runs a script by its hash, sending its text only when Redis does not hold it yet.
    static Reply Script(redisContext* c, const char* script, const std::string& sha,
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

    /// Rows from the script's answer, joined by commas; one a writer has not filled is left out.
    static std::string Rows(const redisReply* list) {
        std::string rows;
        for (size_t i = 0; i < list->elements; ++i) {
            const redisReply* row = list->element[i];
            if (row->type != REDIS_REPLY_STRING) continue;
            if (!rows.empty()) rows += ',';
            rows.append(row->str, row->len);
        }
        return rows;
    }

    /// Gives every ranked record its row, for a Redis written before rows were kept: a row is
    /// only added where none is (a writer's newer row always wins), then the top ten's text is
    /// built. Skipped when every record has its row.
    void FillMissingRows(redisContext* c) {
        const Reply ranked = Command(c, {"HLEN", kRankKey});
        const Reply filled = Command(c, {"HLEN", kRows});
        const Reply top = Command(c, {"EXISTS", kTop});
        if (ranked->integer == filled->integer && top->integer == 1) return;
        LogLine("store", "filling in the leaderboard rows of " +
                             std::to_string(ranked->integer - filled->integer) +
                             " records written without them");
        std::string cursor = "0";
        do {
            const Reply page = Command(c, {"HSCAN", kRankKey, cursor, "COUNT", "1000"});
            cursor.assign(page->element[0]->str, page->element[0]->len);
            const redisReply* pairs = page->element[1];
            for (size_t i = 0; i + 1 < pairs->elements; i += 2) {
                const std::string id(pairs->element[i]->str, pairs->element[i]->len);
                const Reply got = Command(c, {"GET", kRecord + id});
                if (got->type != REDIS_REPLY_STRING) continue;
                if (const auto doc = ParseRecord(id, got->str, got->len))
                    Command(c, {"HSETNX", kRows, id, LeaderboardRowText(id, *doc)});
            }
        } while (cursor != "0");
        Command(c, {"DEL", kTop});
        Script(c, kWriteScript, writeSha,
               {"5", kRank, kRankKey, kRows, kTop, kRecord, "", "", "", "", ""});
    }
};

RedisStore::RedisStore(const std::string& host, int port)
    : impl_(new Impl{host, port, {}, {}, {}, {}}) {
    Impl::Lease lease(*impl_);
    redisContext* c = lease.get();
    Impl::Command(c, {"PING"});
    const Reply leaderboard = Impl::Command(c, {"SCRIPT", "LOAD", kLeaderboardScript});
    const Reply write = Impl::Command(c, {"SCRIPT", "LOAD", kWriteScript});
    impl_->leaderboardSha.assign(leaderboard->str, leaderboard->len);
    impl_->writeSha.assign(write->str, write->len);
    impl_->FillMissingRows(c);
}

RedisStore::~RedisStore() {
    for (auto* c : impl_->idle) redisFree(c);
}

bool RedisStore::Register(const std::string& id, const std::string& secretHash) {
    Impl::Lease lease(*impl_);
    const Reply r = Impl::Command(lease.get(), {"SET", kDevice + id, secretHash, "NX"});
    return r->type == REDIS_REPLY_STATUS;
}

std::optional<std::string> RedisStore::SecretHash(const std::string& id) {
    Impl::Lease lease(*impl_);
    const Reply r = Impl::Command(lease.get(), {"GET", kDevice + id});
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    return std::string(r->str, r->len);
}

std::optional<json> RedisStore::Record(const std::string& id) {
    Impl::Lease lease(*impl_);
    const Reply r = Impl::Command(lease.get(), {"GET", kRecord + id});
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
        Impl::Command(c, {"WATCH", key});
        const Reply got = Impl::Command(c, {"GET", key});
        std::optional<json> current;
        if (got->type == REDIS_REPLY_STRING) current = Impl::ParseRecord(id, got->str, got->len);
        WriteResult result = change(current);
        if (result.errorStatus) {
            Impl::Command(c, {"UNWATCH"});
            return result;
        }
        const std::string old =
            current ? RankKey::Of(id, RankFieldsOf(*current)).Encoded() : std::string();
        std::string member, doc, row;
        if (result.record) {
            member = RankKey::Of(id, RankFieldsOf(*result.record)).Encoded();
            doc = result.record->dump();
            row = LeaderboardRowText(id, *result.record);
        }
        Impl::Command(c, {"MULTI"});
        Impl::Command(c, {"EVALSHA", impl_->writeSha, "5", kRank, kRankKey, kRows, kTop, key, id,
                          old, member, doc, row});
        const Reply done = Impl::Command(c, {"EXEC"});
        if (done->type != REDIS_REPLY_ARRAY) continue;  // the record changed meanwhile
        const redisReply* applied = done->elements == 1 ? done->element[0] : nullptr;
        if (applied && applied->type == REDIS_REPLY_ERROR &&
            std::string_view(applied->str, applied->len).starts_with("NOSCRIPT")) {
            // Redis lost its scripts (a restart or SCRIPT FLUSH): load it and work it out again.
            Impl::Command(c, {"SCRIPT", "LOAD", kWriteScript});
            continue;
        }
        if (!applied || applied->type == REDIS_REPLY_ERROR)
            throw std::runtime_error("Redis: a record's change failed");
        return result;
    }
    return {std::nullopt, 503, "the record is changing too often; try again"};
}

Standing RedisStore::Leaderboard(const std::string& id) {
    Impl::Lease lease(*impl_);
    const Reply r = Impl::Script(lease.get(), kLeaderboardScript, impl_->leaderboardSha,
                                 {"4", kRank, kRankKey, kRows, kTop, id});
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
        Impl::Command(lease.get(), {"PING"});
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
        append({"HSET", kRows, id, LeaderboardRowText(id, doc)});
        if (pending > 4000) drain();
    }
    append({"DEL", kTop});
    append({"EVALSHA", impl_->writeSha, "5", kRank, kRankKey, kRows, kTop, kRecord, "", "", "", "",
            ""});
    drain();
}

}  // namespace server
