// The cost of one rank query at 10k, 100k and 1M players: the order-statistic tree that serves
// the SQLite store, and the Redis store's whole leaderboard answer (rank, top ten and eleven
// neighbours in one script) through a real redis-server on loopback.
#include <benchmark/benchmark.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "bench_support.h"
#include "device_auth.h"
#include "rank_index.h"
#include "redis_store.h"
#include "sqlite_store.h"

namespace {

std::vector<server::RankKey> Keys(int64_t n) {
    std::vector<server::RankKey> keys;
    for (auto& [id, record] : bench::Players(n))
        keys.push_back(server::RankKey::Of(id, server::RankFieldsOf(record)));
    return keys;
}

void BM_TreeRankOf(benchmark::State& state) {
    const auto keys = Keys(state.range(0));
    server::RankIndex index;
    for (const auto& k : keys) index.Insert(k);
    std::mt19937_64 random(2);
    for (auto _ : state) benchmark::DoNotOptimize(index.RankOf(keys[random() % keys.size()]));
    state.SetLabel(std::to_string(index.Size()) + " players");
}
BENCHMARK(BM_TreeRankOf)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// The same tree with a comparator that counts: key comparisons per rank query, which is what
// grows like log n (the time above also grows with cache misses once the tree outgrows L3).
uint64_t comparisons = 0;
struct CountingLess {
    bool operator()(const server::RankKey& a, const server::RankKey& b) const {
        ++comparisons;
        return a < b;
    }
};

void BM_TreeRankComparisons(benchmark::State& state) {
    const auto keys = Keys(state.range(0));
    __gnu_pbds::tree<server::RankKey, __gnu_pbds::null_type, CountingLess, __gnu_pbds::rb_tree_tag,
                     __gnu_pbds::tree_order_statistics_node_update>
        tree;
    for (const auto& k : keys) tree.insert(k);
    std::mt19937_64 random(2);
    comparisons = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tree.order_of_key(keys[random() % keys.size()]));
    state.counters["comparisons"] = double(comparisons) / double(state.iterations());
    state.counters["log2_n"] = std::log2(double(keys.size()));
}
BENCHMARK(BM_TreeRankComparisons)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// What a rank costs without the tree: counting the better records one by one.
void BM_LinearScanRank(benchmark::State& state) {
    const auto keys = Keys(state.range(0));
    std::mt19937_64 random(2);
    for (auto _ : state) {
        const auto& k = keys[random() % keys.size()];
        benchmark::DoNotOptimize(
            std::count_if(keys.begin(), keys.end(), [&](const auto& o) { return o < k; }));
    }
}
BENCHMARK(BM_LinearScanRank)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

void BM_SqliteStoreLeaderboard(benchmark::State& state) {
    const server_test::TempDir dir;
    server::SqliteStore store(dir.Path() + "/records.sqlite", server::SyncMode::Normal);
    store.BulkLoad(bench::Players(state.range(0)), server::HashSecret(bench::kSeedSecret));
    std::mt19937_64 random(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            store.Leaderboard(bench::PlayerId(static_cast<int64_t>(random() % state.range(0)))));
}
BENCHMARK(BM_SqliteStoreLeaderboard)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

void BM_RedisStoreLeaderboard(benchmark::State& state) {
    const server_test::RedisProcess redis(0, true);
    server::RedisStore store("127.0.0.1", redis.Port());
    store.BulkLoad(bench::Players(state.range(0)), server::HashSecret(bench::kSeedSecret));
    std::mt19937_64 random(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            store.Leaderboard(bench::PlayerId(static_cast<int64_t>(random() % state.range(0)))));
    // The round trip hides the sorted set's own cost; Redis counts that per command.
    redisContext* c = redisConnect("127.0.0.1", redis.Port());
    auto* info = static_cast<redisReply*>(redisCommand(c, "INFO commandstats"));
    const std::string text = info && info->type == REDIS_REPLY_STRING
                                 ? std::string(info->str, info->len)
                                 : std::string();
    const size_t at = text.find("cmdstat_zrank:");
    const size_t per = text.find("usec_per_call=", at);
    if (at != std::string::npos && per != std::string::npos)
        state.counters["zrank_us"] = std::stod(text.substr(per + 14));
    freeReplyObject(info);
    redisFree(c);
}
BENCHMARK(BM_RedisStoreLeaderboard)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
