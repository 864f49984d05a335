// The online service failing in every way a player meets must never hold up a frame: the
// whole game scene starts against a service that is down, refuses everything, answers only after
// 20 s, or answers garbage, and plays 25 s of real time at 60 frames a second. Reported: the
// longest frame and the 99th percentile, against a frame budget of 16.7 ms. The sign-in, the
// record, the leaderboard download, the remote configuration and the country detection all
// meet the failure in those 25 s.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/support/fake_web_service.h"
#include "../tests/support/loopback.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"
#include "scene/game_scene.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPlaySeconds = 25.0;
constexpr float kFrame = platform::kFrameSeconds;

enum class Failure { Down, Refuses, AnswersAfter20s, Garbage };

std::unique_ptr<FakeWebService> ServiceFor(Failure failure) {
    switch (failure) {
        case Failure::Refuses:
            return std::make_unique<FakeWebService>(
                [](const std::string&) { return std::make_pair(503, std::string("busy")); });
        case Failure::AnswersAfter20s:
            return std::make_unique<FakeWebService>([](const std::string&) {
                std::this_thread::sleep_for(std::chrono::seconds(20));
                return std::make_pair(200, std::string("{}"));
            });
        case Failure::Garbage:
            return std::make_unique<FakeWebService>([](const std::string&) {
                return std::make_pair(200, std::string("\x01<html>{\"index\":[\xff"));
            });
        case Failure::Down:
            return nullptr;
    }
    return nullptr;
}

void BM_LongestFrameWhileTheServiceFails(benchmark::State& state) {
    const auto failure = static_cast<Failure>(state.range(0));
    platform::Log::SetEcho(false);
    platform::Random::Seed(42);
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("cube-outage-" + std::to_string(::getpid())))
            .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::unique_ptr<FakeWebService> service = ServiceFor(failure);
    const std::string url =
        service ? service->Url() : "http://127.0.0.1:" + std::to_string(loopback::ClosedPort());
    std::ofstream(dir + "/services.json") << "{\"service\":\"" << url << "\"}";

    for (auto _ : state) {
        auto prefs = std::make_unique<platform::PreferenceStore>(dir + "/prefs.sqlite");
        auto scene = std::make_unique<platform::Scene>(std::move(prefs));
        scene->screen.width = 1080;
        scene->screen.height = 1920;
        GameSceneOptions options;
        options.saveDir = dir;
        options.start = GameSceneOptions::Start::LoadingScreen;
        options.onlineService = true;
        options.systemLocale = "de_DE.UTF-8";
        BuildGameScene(*scene, options);
        platform::Log::TakeRecent();

        std::vector<double> frameMs;
        const auto start = Clock::now();
        auto next = start;
        while (std::chrono::duration<double>(Clock::now() - start).count() < kPlaySeconds) {
            const auto before = Clock::now();
            scene->Frame(kFrame);
            const auto after = Clock::now();
            frameMs.push_back(std::chrono::duration<double, std::milli>(after - before).count());
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        scene.reset();
        // What the game made of the failures: each line that reports one counts, so a run in
        // which the requests never met the failure shows 0 here.
        int failureLines = 0;
        for (const std::string& line : platform::Log::TakeRecent())
            for (const char* mark : {"failed", "Couldn't", "not valid", "no country", "refused"})
                if (line.find(mark) != std::string::npos) {
                    ++failureLines;
                    break;
                }
        state.counters["failure_lines"] = failureLines;
        // The first frames load every asset and lay out the interface, under the loading
        // screen; the rest is play.
        constexpr size_t kFirstFrames = 5;
        std::vector<double> played(frameMs.begin() + kFirstFrames, frameMs.end());
        std::sort(played.begin(), played.end());
        state.counters["frames"] = double(frameMs.size());
        state.counters["longest_ms"] = played.back();
        state.counters["p99_ms"] = played[played.size() * 99 / 100];
        state.counters["first_frames_ms"] =
            *std::max_element(frameMs.begin(), frameMs.begin() + kFirstFrames);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LongestFrameWhileTheServiceFails)
    ->ArgName("failure")
    ->DenseRange(0, 3)  // down, refuses, answers after 20 s, garbage
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
