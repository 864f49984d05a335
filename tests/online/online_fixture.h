#pragma once

#include <chrono>
#include <fstream>
#include <thread>

#include "online/online_db_manager.h"
#include "platform/net/live_server.h"
#include "platform/prefs/preference_store.h"
#include "support/game_scene_fixture.h"
#include "support/temp_dir.h"

/// The game scene against the real server on 127.0.0.1, with the player's data directory and
/// preference file in a temp folder, so that a second Build is the next start of the same
/// device.
class OnlineSceneFixture : public GameSceneFixture {
  protected:
    void SetUp() override {
        UseDevice("player");
        prefsFile = dir.File("prefs.sqlite");
        onlineService = true;
    }

    /// The next starts are those of another device: its own data directory (and so its own
    /// identifier) and preference file, against the same server.
    void UseDevice(const std::string& name) {
        saveDir = dir.File(name);
        std::filesystem::create_directories(saveDir);
        PointAt(server.Url());
        prefsFile = dir.File(name + "-prefs.sqlite");
    }

    /// Names the service the next start talks to.
    void PointAt(const std::string& url) {
        std::ofstream(saveDir + "/services.json") << R"({"service": ")" << url << R"("})";
    }
    /// The next start of this device: its preference file survives between starts.
    void Start() {
        scene.reset();  // the last start closes its store before the next one opens the file
        Build(std::make_unique<platform::PreferenceStore>(prefsFile));
    }
    /// A store to fill before a start, closed again so the start opens it.
    void WithPrefs(const std::function<void(platform::PreferenceStore&)>& fill) {
        platform::PreferenceStore prefs(prefsFile);
        fill(prefs);
    }
    platform::PreferenceStore& prefs() { return scene->Prefs(); }
    OnlineDbManager& online() { return *OnlineDbManager::Instance; }

    /// Frames on real time (the network needs it) until done holds or limit passes.
    bool FramesUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(8)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    /// The player's own node as the service holds it, once every write has gone out.
    nlohmann::json Node() {
        platform::net::DatabaseClient& db = *online().Database();
        EXPECT_TRUE(FramesUntil([&] { return db.PendingWrites() == 0; }));
        auto task = db.Root().Child("UsersV2/" + online().userId).GetValue();
        EXPECT_TRUE(FramesUntil([&] { return task->IsCompleted(); }));
        EXPECT_FALSE(task->IsFaulted());
        return task->Result().Value();
    }
    /// Waits for the login of this start to have read or created the record.
    bool Loaded() {
        return FramesUntil([&] { return online().LoggedIn() && online().JsonRequestDone(); });
    }
    /// Waits until this start knows the record's best score: the record has been created (and
    /// its creation handed to the database) or read back.
    bool RecordKnown() {
        return FramesUntil([&] { return online().KnownOnlineScore() >= 0; });
    }

    TempDir dir;
    std::string prefsFile;
    platform::test_support::LiveServer server{dir.File("store")};
};
