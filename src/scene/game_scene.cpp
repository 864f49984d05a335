#include "scene/game_scene.h"

#include "audio/background_music.h"
#include "core/game_controller.h"
#include "core/save_controller.h"
#include "core/start_scenarios.h"
#include "cubes/gameplay.h"
#include "cubes/object_pool_manager.h"
#include "flow/rescue.h"
#include "online/online_db_manager.h"
#include "online/online_services.h"
#include "online/replay_uploader.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/test_ad_network.h"
#include "platform/localization/localization.h"
#include "platform/localization/system_locale.h"
#include "platform/paths/game_files.h"
#include "platform/review/desktop_review.h"
#include "platform/scene/camera.h"
#include "platform/services/remote_config.h"
#include "scene/audio_builder.h"
#include "scene/flag_screen_builder.h"
#include "scene/game_fonts.h"
#include "scene/game_starter.h"
#include "scene/hud_builder.h"
#include "scene/leaderboard_builder.h"
#include "scene/press_animation.h"
#include "scene/profile_builder.h"
#include "scene/scene_data.h"
#include "scene/settings_builder.h"
#include "scene/templates.h"
#include "services/ad_controller.h"
#include "services/notification_manager.h"
#include "services/review_prompt_controller.h"
#include "startup/loading_manager.h"
#include "ui/how_to_hand.h"
#include "ui/interface_canvas.h"
#include "ui/language_startup.h"
#include "ui/localized_text.h"

namespace {

// Camera: behind and above the near end, looking down the board. With a 60 degree vertical
// field of view, pitched 53 degrees down from 12.6 m up and 2.2 m behind the board offset, the
// plane 11 m in front of the camera shows world y from about 0 at the bottom edge to 7.64
// at the top in a 9:16 window: y = 1 sits just above the buff buttons and y = 6.68 just under
// the top bar, which is where the throwing input's bounds expect them.
constexpr glm::vec3 kCameraOffset{0.0f, 12.6f, -2.2f};
constexpr float kCameraPitch = 53.0f;
constexpr float kCameraFov = 60.0f;

void BuildCamera(platform::Scene& scene) {
    platform::GameObject& obj = scene.CreateObject("Main Camera");
    obj.transform().SetPosition(kCameraOffset);
    obj.transform().SetEulerAngles({kCameraPitch, 0.0f, 0.0f});
    auto& camera = obj.AddComponent<platform::Camera>();
    camera.fieldOfView = kCameraFov;
    // A window narrower than 9:16 sees as wide as a 9:16 one, so both walls stay in view.
    camera.narrowestAspect = 9.0f / 16.0f;
}

// The ad SDK (on this machine the network of test ads) and the controller, with the ids and
// the key of the ad configuration. The SDK wakes first: the controller starts it in Awake.
void BuildAds(platform::Scene& scene, const platform::ads::AdConfig& config) {
    auto& network = scene.CreateObject("AdNetwork").AddComponent<platform::ads::TestAdNetwork>();
    network.settings = config.test;
    network.sdkKey = config.sdkKey;
    auto& ads = scene.CreateObject("AdController").AddComponent<AdController>();
    AdController::AdSdkKey = config.sdkKey;
    ads.androidBannerAdUnitId = config.android.banner;
    ads.androidInterstitialAdUnitId = config.android.interstitial;
    ads.androidRewardedAdUnitId = config.android.rewarded;
    ads.iosBannerAdUnitId = config.ios.banner;
    ads.iosInterstitialAdUnitId = config.ios.interstitial;
    ads.iosRewardedAdUnitId = config.ios.rewarded;
    ads.adPlatformName = config.platformName;
}

}  // namespace

void BuildGameScene(platform::Scene& scene, const GameSceneOptions& options) {
    const std::vector<Theme> themes = LoadThemes(options.dataDir);
    platform::Scene::Construction wiring(scene);
    const BuildConfig build = LoadBuildConfig(options.dataDir, options.saveDir);

    // first of all: its Update hands the network's answers to the game at the start of a frame
    auto& online = scene.CreateObject("OnlineServices").AddComponent<OnlineServices>();
    online.config = platform::net::LoadServiceConfig(options.saveDir, options.dataDir);
    online.fetchRemoteConfig = options.onlineService;
    auto& records = scene.CreateObject("OnlineDbManager").AddComponent<OnlineDbManager>();
    records.online = options.onlineService;
    records.config = online.config;
    records.dataDir = options.saveDir;
    records.bundleVersionCode = build.bundleVersionCode;
    // the replay of every new best goes up to the service, which verifies it before it ranks
    records.gameObject().AddComponent<ReplayUploader>();
    BuildCamera(scene);
    scene.CreateObject("ObjectPoolManager").AddComponent<ObjectPoolManager>();

    // The language comes first: the game's own texts read it as soon as they are built.
    platform::Localization::Reset();
    auto& language = scene.CreateObject("LanguageStartup").AddComponent<LanguageStartup>();
    language.tablesPath = options.dataDir + "/localization.json";
    const std::string systemLocale =
        options.systemLocale ? *options.systemLocale : platform::SystemLocale();
    language.systemLocale = systemLocale;

    auto& gc = scene.CreateObject("GameController").AddComponent<GameController>();
    gc.TimeScale = 1.0f;
    gc.PlayerAltModTargetScore = 1000;
    gc.startScenarios = LoadStartScenarios(options.dataDir);
    // the remote configuration's defaults, until a fetch replaces them
    platform::RemoteConfig::Reset();
    if (!options.saveDir.empty())
        platform::RemoteConfig::SetStorePath(options.saveDir + "/remote_config.json");
    platform::RemoteConfig::SetDefaults({{"otherGamesButton", true},
                                         {"forceUpdate", true},
                                         {"minVersion", 10.0},
                                         {"newCubeCooldown", 2.0}});
    for (const NamedColor& m : LoadCubeMaterials(options.dataDir))
        gc.cubeMaterialsList.push_back(
            std::make_shared<platform::Material>(platform::Material{m.name, m.color}));

    auto& gp = scene.CreateObject("Gameplay").AddComponent<Gameplay>();
    gp.platformTemplate = templates::Board("Platform", themes.front(), 0, kMainBoardDragLimit);
    gp.altModePlatformTemplate =
        templates::Board("AltModePlatform", themes.back(), 1, kAltBoardDragLimit);
    gp.cubeTemplate = templates::NumberedCube("Cube");
    gp.altModeCubeTemplate = templates::NumberedCube("AltModeCube");
    gp.bombCubeTemplate = templates::BuffCube("BombCube", true, false);
    gp.colorCubeTemplate = templates::BuffCube("ColorCube", false, false);
    gp.altModeBombCubeTemplate = templates::BuffCube("AltModeBombCube", true, true);
    gp.altModeColorCubeTemplate = templates::BuffCube("AltModeColorCube", false, true);
    gp.bombExplosionFX = templates::Blast("BombExplosion", {1.0f, 0.55f, 0.15f, 1.0f}, false, 48);
    gp.colorExplosionFX = templates::Blast("ColorExplosion", {0.9f, 0.4f, 0.9f, 1.0f}, true, 48);
    gp.cubeDestroyFX = templates::Blast("CubeDestroy", glm::vec4(1.0f), false, 24);
    gp.scoreToAddTemplate = templates::ScoreToAdd();
    gp.confettiFX = templates::Confetti();
    gp.levelUpFX = templates::LevelUp();

    auto& canvas = scene.CreateObject("Canvas").AddComponent<InterfaceCanvas>();
    // Portrait phones fit the interface by width; GameController switches wide screens to height.
    canvas.canvas.scaler.matchWidthOrHeight = 0.0f;
    gc.canvasMatchWidthOrHeight = &canvas.canvas.scaler.matchWidthOrHeight;
    auto& ui = scene.CreateObject("UIController").AddComponent<UIController>();
    BuildHud(ui, canvas.canvas, canvas.background, themes);
    hud::AnimatePresses(canvas.canvas, scene.Tweens());
    auto& howTo = scene.CreateObject("HowToHand").AddComponent<HowToHand>();
    howTo.screen = ui.infoPopupScreen;
    howTo.hand = ui.infoPopupScreen->Find("infoHand");
    howTo.cube = ui.infoPopupScreen->Find("infoHandCube");
    ui.prizeSprites = {platform::GameAssetsDir() + "/sprites/prize_color.png",
                       platform::GameAssetsDir() + "/sprites/prize_bomb.png"};

    auto& rescue = scene.CreateObject("Rescue").AddComponent<Rescue>();
    rescue.rescueCountdownFillImage = ui.rescueCountdownFillImage;
    rescue.rescueCountdownText = ui.rescueCountdownText;
    rescue.rescueReviveButton = ui.rescueReviveButton;
    rescue.rescueNoThanksButton = ui.rescueNoThanksButton;
    rescue.rescueParticleFx = ui.rescueParticleFx;
    auto& countdownSound = rescue.gameObject().AddComponent<platform::AudioSource>();
    countdownSound.clip = platform::LoadAudioClip(
        "rescue_countdown", platform::GameAssetsDir() + "/audio/sfx/rescue_countdown.ogg",
        platform::ClipKind::Effect);
    rescue.rescueAudioSource = &countdownSound;
    ui.rescueReviveButton->onClick = [&rescue] { rescue.OnRescueUsingWatchVideo(); };
    ui.rescueNoThanksButton->onClick = [&rescue] { rescue.OnCloseButtonPressed(); };
    rescue.SetEnabled(false);  // listens only while the offer is open

    scene.CreateObject("SaveController").AddComponent<SaveController>();
    BuildAds(scene, platform::ads::LoadAdConfig(options.dataDir));
    BuildAudio(scene, ui.settingsScreen ? ui.settingsScreen->Find("settingsScreenCard") : nullptr);
    Settings& settings =
        CreateSettings(scene, ui, {build.storeDetailsLink, build.packageId, build.otherGamesLinks});
    BuildNameScreen(ui);
    CreateProfile(scene, ui, settings, records, options.saveDir);
    CreateLeaderboard(scene, ui, records);
    BuildFlagScreen(scene, ui, settings,
                    {options.dataDir, systemLocale, online.config, options.onlineService});
    if (BackgroundMusic* music = scene.Find("BackgroundMusic")->GetComponent<BackgroundMusic>())
        music->gameTimeScale = gc.TimeScale;
    auto& review =
        scene.CreateObject("ReviewService").AddComponent<platform::review::DesktopReviewService>();
    review.canvas = &canvas.canvas;
    review.storeLink = build.storeLink;
    review.dataDir = options.saveDir;
    // the dialog is built when first shown: its labels then take the language's font at once
    review.localizeLabel = [&ui](platform::Label& label) {
        GiveLabelsTheirFonts(label, ui);
        LocalizedText::Localize(label);
    };
    scene.CreateObject("ReviewPromptController").AddComponent<ReviewPromptController>();
    // the reminders are scheduled as the scene starts, whatever the loading screen shows
    scene.CreateObject("NotificationManager").AddComponent<NotificationManager>();
    if (options.start == GameSceneOptions::Start::AtOnce)
        scene.CreateObject("GameStarter").AddComponent<GameStarter>();
    if (options.start == GameSceneOptions::Start::LoadingScreen) {
        auto& loading = scene.CreateObject("LoadingManager").AddComponent<LoadingManager>();
        loading.loadingScreen = ui.loadingScreen;
        loading.loadingSliderForeground = ui.loadingSliderForeground;
        loading.forceUpdateScreen = ui.forceUpdateScreen;
        loading.bundleVersionCode = build.bundleVersionCode;
        loading.storeLink = build.storeLink;
        ui.updateButton->onClick = [&loading] { loading.UpdateButtonPressed(); };
        ui.loadingScreen->SetActive(true);
    }
    // Last, when every screen is built: each label starts in the Latin variant of its
    // weight, and from the first frame on follows the language.
    GiveLabelsTheirFonts(canvas.canvas.Root(), ui);
    canvas.gameObject().AddComponent<LocalizedText>().canvas = &canvas.canvas;
}
