// The remote configuration from the real online service: a fetch that answers within the
// loading screen's five seconds counts at once, a later one from the next start.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/live_server.h"
#include "platform/services/remote_config.h"
#include "support/game_scene_fixture.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

namespace {

using platform::RemoteConfig;

/// A proxy on 127.0.0.1 that holds every request for `delay` before passing it to the server:
/// a slow network between the game and its service.
class SlowProxy {
  public:
    SlowProxy(int serverPort, std::chrono::milliseconds delay)
        : server_(serverPort), delay_(delay) {
        listen_ = loopback::Listen(port_, 4);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SlowProxy() {
        stop_ = true;
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    void Serve() {
        while (!stop_) {
            const int client = accept(listen_, nullptr, nullptr);
            if (client < 0) return;
            std::string request = loopback::ReadRequestHead(client);
            char buf[4096];
            // one request a connection, so the answer ends where the server closes
            const size_t end = request.find("\r\n");
            if (end != std::string::npos) request.insert(end + 2, "Connection: close\r\n");
            std::this_thread::sleep_for(delay_);
            const int up = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(server_));
            if (connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                write(up, request.data(), request.size()) == ssize_t(request.size())) {
                for (ssize_t n; (n = read(up, buf, sizeof buf)) > 0;)
                    if (write(client, buf, size_t(n)) != n) break;
            }
            close(up);
            close(client);
        }
    }
    int server_;
    std::chrono::milliseconds delay_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class RemoteConfigServiceTest : public GameSceneFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Made());
        start = GameSceneOptions::Start::LoadingScreen;
        saveDir = dir.Path().string();
        onlineService = true;
        std::ofstream(dir.File("server.json")) << R"({"newCubeCooldown": 0, "minVersion": 10})";
        server = std::make_unique<platform::test_support::LiveServer>(
            dir.File("server-data"), 0,
            std::vector<std::string>{"--config", dir.File("server.json")});
    }
    void UseService(const std::string& url) {
        std::ofstream(dir.File("services.json")) << R"({"service": ")" << url << R"("})";
    }
    /// Frames of the game, letting real time pass for the network between them.
    void FramesWithNetwork(int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool GameStarted() const { return Gameplay::Instance->currentCube != nullptr; }

    TempDir dir;
    std::unique_ptr<platform::test_support::LiveServer> server;
};

TEST_F(RemoteConfigServiceTest, AnAnswerWithinTheLoadingScreenCountsForThisStart) {
    UseService(server->Url());
    Build();
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 2.0) << "the default first";
    for (int i = 0; i < 240 && RemoteConfig::GetDouble("newCubeCooldown") != 0.0; ++i)
        FramesWithNetwork(1);
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 0.0);
    EXPECT_LT(scene->time.unscaledTime, 5.0) << "within the loading screen's five seconds";
    EXPECT_FALSE(GameStarted());
    Seconds(5.0);
    EXPECT_TRUE(GameStarted());
}

TEST_F(RemoteConfigServiceTest, ALateAnswerIsKeptForTheNextStart) {
    SlowProxy slow(server->Port(), std::chrono::milliseconds(1500));
    UseService(slow.Url());
    Build();
    Seconds(5.1);  // the virtual clock runs the whole bar before the answer comes
    ASSERT_TRUE(GameStarted());
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 2.0) << "this start decided on defaults";
    for (int i = 0;
         i < 1500 && RemoteConfig::LastFetchStatus() != RemoteConfig::FetchStatus::Success; ++i)
        FramesWithNetwork(1);
    ASSERT_EQ(RemoteConfig::LastFetchStatus(), RemoteConfig::FetchStatus::Success);

    UseService("http://127.0.0.1:9");  // the next start is offline
    Build();
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 0.0) << "kept from the late answer";
}

TEST_F(RemoteConfigServiceTest, NoServiceMeansTheDefaultsAtOnce) {
    UseService("http://127.0.0.1:9");
    Build();
    FramesWithNetwork(60);
    EXPECT_EQ(RemoteConfig::LastFetchStatus(), RemoteConfig::FetchStatus::Failure);
    EXPECT_EQ(RemoteConfig::GetDouble("newCubeCooldown"), 2.0);
    Seconds(4.5);
    EXPECT_TRUE(GameStarted());
}

}  // namespace
