/*
 * Builds one JSON object by walking the controller singletons, the scene's objects, the interface
 * widgets and the stored keys, with small helpers that turn each kind of object into JSON. A
 * controller without an instance usually leaves its key out, while the lists of cubes and boards
 * stay in place even when empty. Positions and colours pass through one rounding helper, and
 * references to cubes are written as ids that can be looked up in the cube list. The log is
 * drained as it is read, so taking a dump changes what the next one shows.
 */
#include "app/state_dump.h"

#include <cmath>

#include "app/json_line.h"
#include "app/state_dump_flags.h"
#include "app/state_dump_online.h"
#include "audio/audio_dump.h"
#include "core/game_controller.h"
#include "core/save_controller.h"
#include "cubes/cube_controller.h"
#include "cubes/gameplay.h"
#include "cubes/lose_trigger.h"
#include "platform/ads/test_ad_network.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/review/review_service.h"
#include "platform/scene/camera.h"
#include "platform/services/analytics.h"
#include "platform/services/crash_log.h"
#include "services/ad_controller.h"
#include "services/notification_dump.h"
#include "services/review_prompt_controller.h"
#include "ui/interface_canvas.h"
#include "ui/settings.h"
#include "ui/ui_controller.h"

using nlohmann::json;

namespace {

// Three decimals keep the dump readable and stable across tiny float differences.
double Round(double v, double scale = 1000.0) {
    // With the default scale 1.23456 becomes 1234.56, then 1235, then 1.235. Adding 0.0 turns a
    // negative zero into a plain one: -0.0002 rounds to -0.0 and would otherwise be printed with
    // its sign, making two equal states differ in a diff.
    return std::round(v * scale) / scale + 0.0;
}
json Vec(glm::vec3 v) {
    return json::array({Round(v.x), Round(v.y), Round(v.z)});
}

// The id is the one DumpCube writes under "id", so a reference found elsewhere in the dump can be
// matched to its entry in "cubes". A null pointer becomes JSON null.
json CubeId(const CubeController* c) {
    return c ? json(c->gameObject().Id()) : json(nullptr);
}

json CubeList(const std::vector<CubeController*>& list) {
    // Starting from an explicit array makes an empty list come out as []; a default json value
    // would be null. Order is kept, and a null pointer in the list keeps its slot as null.
    json out = json::array();
    for (const CubeController* c : list) out.push_back(CubeId(c));
    return out;
}

json DumpGameController(const GameController& gc) {
    // The JSON library reads a braced list as an object when each element is a pair whose first
    // item is a string. An entry that breaks this pattern would turn the whole result into an
    // array, so new fields must keep the {"name", value} form.
    return {{"TimeScale", gc.TimeScale},
            {"PlayerScore", gc.PlayerScore},
            {"PlayerBestScore", gc.PlayerBestScore},
            {"PlayerAltModScore", gc.PlayerAltModScore},
            {"PlayerAltModTargetScore", gc.PlayerAltModTargetScore},
            {"PlayerScoreStr", gc.PlayerScoreStr()},
            {"PlayerBestScoreStr", gc.PlayerBestScoreStr()},
            {"PlayerAltModScoreStr", gc.PlayerAltModScoreStr()},
            {"PlayerAltModTargetScoreStr", gc.PlayerAltModTargetScoreStr()},
            {"isPlacingStartScenario", gc.isPlacingStartScenario},
            {"countryCode", GameController::countryCode},
            {"activeCubesList", CubeList(gc.activeCubesList)},
            {"altModeActiveCubesList", CubeList(gc.altModeActiveCubesList)},
            {"cubeMaterialsCount", gc.cubeMaterialsList.size()},
            {"isNewCubePanelOn", gc.isNewCubePanelOn},
            {"isSettingsPanelOn", gc.isSettingsPanelOn},
            {"isRescueAdShowing", gc.isRescueAdShowing},
            {"aspectRatio", Round(gc.AspectRatio())},
            {"isTablet", gc.IsTablet()},
            {"playIncreaseSoundOnce", gc.playIncreaseSoundOnce},
            {"openInfoPopup", gc.openInfoPopup},
            {"gameOverCount", gc.gameOverCount},
            {"throwCount", gc.throwCount},
            {"throwsThisGame", gc.throwsThisGame},
            {"lastGameScore", gc.lastGameScore},
            {"lastGameThrows", gc.lastGameThrows},
            {"recentScenariosList", gc.recentScenariosList}};
}

json DumpGameplay(const Gameplay& gp) {
    // The platform and cube pointers may be null between games or modes, so each is tested before
    // use. A missing current platform gives null for both its name and its position, which keeps
    // the set of keys the same from dump to dump.
    return {
        {"currentPlatform", gp.currentPlatform ? json(gp.currentPlatform->name) : json(nullptr)},
        {"currentPlatformPosition",
         gp.currentPlatform ? Vec(gp.currentPlatform->transform().Position()) : json(nullptr)},
        {"altModeCurrentPlatform",
         gp.altModeCurrentPlatform ? json(gp.altModeCurrentPlatform->name) : json(nullptr)},
        {"currentPhase", gp.currentPhase},
        {"altModeCurrentPhase", gp.altModeCurrentPhase},
        {"TotalFreeRescueDone", gp.TotalFreeRescueDone},
        {"currentCube", CubeId(gp.currentCube)},
        {"altModeCurrentCube", CubeId(gp.altModeCurrentCube)},
        {"lastCubeThrownPos", Round(gp.lastCubeThrownPos)},
        {"lastSpawnedCubePhase", gp.LastSpawnedCubePhase()},
        {"willNewCubePanelShow", gp.WillNewCubePanelShow()},
        {"timeRemaining", Round(gp.TimeRemaining())},
        {"isGameOver", gp.isGameOver},
        {"isAlternateMode", gp.isAlternateMode},
        {"isModChanging", gp.isModChanging},
        {"countdownStarted", gp.countdownStarted},
        {"spawningNewCube", gp.spawningNewCube},
        {"alreadyMergedCubes", CubeList(gp.alreadyMergedCubes)},
        {"tempPhase", gp.TempPhase()},
        {"popupCounter", gp.PopupCounter()},
        {"highestPhaseIsChanging", gp.HighestPhaseIsChanging()},
        {"altModeHighestPhaseIsChanging", gp.AltModeHighestPhaseIsChanging()},
        {"startScenarioDropping", gp.StartScenarioDropping()},
        {"altModeRestorePending", gp.AltModeRestorePending()}};
}

// Every board object the pool made, where it lies, and whether its lose line is armed.
json DumpBoards(const platform::Scene& scene) {
    json boards = json::array();
    for (const auto& o : scene.Objects()) {
        // Only existence is asked for here, not activity, so a board that is switched off is
        // listed too, with "active" false.
        if (!o->Exists()) continue;
        const auto* line = o->GetComponent<LoseTrigger>();
        if (!line) continue;
        // The LoseTrigger sits on a child object, and the name, activity and position reported are
        // those of its direct parent. A trigger without a parent belongs to no board and is passed
        // over.
        const platform::Transform* board = o->transform().Parent();
        if (!board) continue;
        boards.push_back(
            {{"name", board->Owner().name},
             {"active", board->Owner().ActiveInHierarchy()},
             {"position", Vec(board->Owner().transform().Position())},
             {"loseLine", {{"platformType", line->platformType}, {"armed", line->Armed()}}}});
    }
    return boards;
}

json DumpEvents() {
    json out = json::array();
    for (const platform::ServiceEvent& e : platform::Analytics::TakeRecent()) {
        // There are two labels: whatever is not Analytics is written as "attribution", so a
        // further EventService value would need its own case here.
        json event = {{"service", e.service == platform::EventService::Analytics ? "analytics"
                                                                                 : "attribution"},
                      {"name", e.name},
                      {"parameters", e.parameters}};
        // the object lists its members alphabetically; this is the order they were sent in
        if (!e.parameterOrder.empty()) event["parameterOrder"] = e.parameterOrder;
        out.push_back(event);
    }
    return out;
}

// The controller's fields, and when the reload that waits after a failed load comes (game
// seconds from now; null when none waits). The ad unit ids and the key are left out.
json DumpAdController(const AdController& ads) {
    // The controller gives a negative time when no reload waits. Zero is not negative, so it stays
    // a number: -1 gives null, 0 gives 0.0 and 2.5 gives 2.5.
    auto reloadIn = [](double s) { return s < 0 ? json(nullptr) : json(Round(s)); };
    return {{"interRetryAttempt", ads.interRetryAttempt},
            {"rewardedRetryAttempt", ads.rewardedRetryAttempt},
            {"timeRemaining2", Round(ads.timeRemaining2)},
            {"isInterTimeOver", ads.isInterTimeOver},
            {"startInterCooldown", ads.startInterCooldown},
            {"NoAds", ads.NoAds},
            {"interReloadIn", reloadIn(ads.InterstitialReloadIn())},
            {"rewardedReloadIn", reloadIn(ads.RewardedReloadIn())}};
}

json DumpCube(const CubeController& c) {
    const platform::GameObject& o = c.gameObject();
    json labels = json::array();
    // Each entry is dereferenced without a test, so numberTexts must not hold null pointers.
    for (const platform::TextMesh* t : c.numberTexts) labels.push_back(t->text);
    // The body and the trail are optional. Without them the entries below fall back to zero
    // velocity, zero drag and false, so a cube has the same keys whatever components it carries.
    const auto* rb = o.GetComponent<platform::Rigidbody>();
    const auto* trail = o.GetComponent<platform::TrailRenderer>();
    return {{"id", CubeId(&c)},
            {"name", o.name},
            {"active", o.ActiveInHierarchy()},
            {"phase", c.phase},
            {"tag", o.tag},
            {"position", Vec(o.transform().Position())},
            {"rotation", Vec(o.transform().EulerAngles())},
            {"scale", Round(o.transform().LocalScale().x)},
            {"velocity", Vec(rb ? rb->Velocity() : glm::vec3(0.0f))},
            {"isKinematic", rb ? rb->IsKinematic() : false},
            {"freezeRotation", rb ? rb->FreezeRotation() : false},
            {"drag", rb ? Round(rb->Drag()) : 0.0},
            {"trail", trail ? trail->emitting : false},
            {"targetLine", c.targetLine ? c.targetLine->ActiveSelf() : false},
            {"isThrowing", c.isThrowing},
            {"isHolding", c.isHolding},
            {"isAltMode", c.isAltMode},
            {"isBombCube", c.isBombCube},
            {"isColorCube", c.isColorCube},
            {"labels", labels}};
}

json Color(glm::vec4 c) {
    return json::array({Round(c.r), Round(c.g), Round(c.b), Round(c.a)});
}

json DumpWidget(const platform::Widget& w) {
    json out = {{"shown", w.Shown()}, {"scale", Round(w.localScale.x)}, {"color", Color(w.color)}};
    // The casts are independent tests, not an else chain, so a widget whose class derives from
    // several of these types collects the keys of each. A plain widget keeps just the three common
    // keys.
    if (const auto* l = dynamic_cast<const platform::Label*>(&w)) {
        out["text"] = l->text;
        out["font"] = l->font;
    }
    if (const auto* d = dynamic_cast<const platform::Dropdown*>(&w)) {
        out["value"] = d->value;
        out["options"] = d->options;
    }
    if (const auto* b = dynamic_cast<const platform::Selectable*>(&w))
        out["interactable"] = b->interactable;
    if (const auto* b = dynamic_cast<const platform::Button*>(&w)) out["handler"] = b->handlerName;
    if (const auto* i = dynamic_cast<const platform::Image*>(&w))
        out["fillAmount"] = Round(i->fillAmount);
    return out;
}

json DumpUi(const UIController& ui) {
    json out = json::object();
    // The key is the field name the controller gives, not a name taken from the widget. A field
    // that is not set is left out instead of being written as null.
    for (const auto& [name, widget] : ui.WidgetFields())
        if (widget) out[name] = DumpWidget(*widget);
    return out;
}

json DumpUIController(const UIController& ui) {
    return {{"pressedBuffButtonType", ui.PressedBuffButtonType()},
            {"prizeGivenAlready", ui.PrizeGivenAlready()},
            {"prizeCounter", ui.PrizeCounter()},
            {"newCubeCooldownTime", Round(ui.newCubeCooldownTime)},
            {"isCooldownOver", ui.isCooldownOver},
            {"startNewCubeCooldown", ui.startNewCubeCooldown},
            {"bgColorsCount", ui.bgColors.size()},
            {"canvasMatchWidthOrHeight", ui.canvas ? ui.canvas->scaler.matchWidthOrHeight : 0.0f}};
}

json Shown(const platform::Widget* w) {
    // Three answers are possible: true or false for a widget that is there, null for one that is
    // not. Comparing the result with false alone would therefore miss the absent case.
    return w ? json(w->ActiveSelf()) : json(nullptr);
}

// The settings screen's state: its sub-screens (null: not there), the admin count and ticks.
json DumpSettings(const Settings& s) {
    json ticks = json::array();
    for (const platform::Widget* t : s.adminPanelTicks) ticks.push_back(Shown(t));
    return {{"adminClickCount", s.AdminClickCount()},
            {"adminUnlockCount", s.adminUnlockCount},
            {"fpsDropdown", s.fpsDropdown ? json(s.fpsDropdown->value) : json(nullptr)},
            {"SelectLanguageScreen", Shown(s.SelectLanguageScreen)},
            {"otherGamesScreen", Shown(s.otherGamesScreen)},
            {"adminPanel", Shown(s.adminPanel)},
            {"changeNameScreen", Shown(s.changeNameScreen)},
            {"changeFlagScreen", Shown(s.changeFlagScreen)},
            {"adminPanelTicks", ticks},
            {"storeDetailsLink", s.storeDetailsLink},
            {"packageId", s.packageId},
            {"otherGamesLinks", s.otherGamesLinks}};
}

// A stored text that is not UTF-8 (the file was written by something else) cannot be a JSON
// string: the dump marks it damaged instead of failing.
json StoredText(const std::string& text) {
    // The JSON library throws when it serializes a string with invalid UTF-8, so a single bad
    // value would otherwise lose the whole dump. The marker is an object, which sets it apart from
    // a stored string with the same words.
    if (FirstInvalidUtf8Byte(text)) return {{"damaged", "not UTF-8"}};
    return text;
}

json DumpPrefs(platform::PreferenceStore& prefs) {
    json out = json::object();
    for (const auto& [key, value] : prefs.All()) {
        // A stored value is taken to be an int or a string. The else branch uses std::get, which
        // throws for anything else, so a new type in the store needs a branch of its own first.
        if (const int* i = std::get_if<int>(&value))
            out[key] = *i;
        else
            out[key] = StoredText(std::get<std::string>(value));
    }
    return out;
}

}  // namespace

json DumpState(platform::Scene& scene) {
    // Both clocks are rounded here, while SimulationChecksum hashes their exact bytes. Two dumps
    // can thus show the same time, 12.3451 and 12.3454 both giving 12.345, and still belong to
    // different checksums.
    json state = {{"time", Round(scene.time.time)},
                  {"realTime", Round(scene.time.unscaledTime)},
                  {"timeScale", scene.time.timeScale},
                  {"targetFrameRate", scene.time.targetFrameRate},
                  {"frame", scene.time.frameCount},
                  {"screen",
                   {{"width", scene.screen.width},
                    {"height", scene.screen.height},
                    {"dpi", scene.screen.dpi}}}};
    // Each singleton is tested first because a scene may run without it. Readers of the dump have
    // to treat these keys as optional.
    if (GameController::Instance)
        state["GameController"] = DumpGameController(*GameController::Instance);
    if (Gameplay::Instance) state["Gameplay"] = DumpGameplay(*Gameplay::Instance);
    if (SaveController::Instance)
        state["SaveController"] = {{"saveInProgress", SaveController::Instance->saveInProgress}};

    json cubes = json::array();
    // Inactive cubes waiting in the pool are listed as well, so "active" must be checked before an
    // entry is counted as on the board.
    for (const auto& o : scene.Objects())
        if (o->Exists())
            if (const auto* c = o->GetComponent<CubeController>()) cubes.push_back(DumpCube(*c));
    state["cubes"] = cubes;
    // Unlike "UIController" below, "ui" is present even without a controller, as an empty object,
    // so a lookup of a widget simply finds nothing.
    state["ui"] = UIController::Instance ? DumpUi(*UIController::Instance) : json::object();
    if (UIController::Instance) state["UIController"] = DumpUIController(*UIController::Instance);
    state["boards"] = DumpBoards(scene);
    if (scene.mainCamera)
        state["camera"] = {{"position", Vec(scene.mainCamera->transform().Position())}};
    if (AdController::Instance) state["AdController"] = DumpAdController(*AdController::Instance);
    if (platform::ads::TestAdNetwork::Instance)
        state["ads"] = platform::ads::TestAdNetwork::Instance->Describe();
    // The prompt's controller and the review service are found separately, so either part can
    // appear without the other; with neither, "review" is an empty object.
    json review = json::object();
    if (const ReviewPromptController* rp = ReviewPromptController::Instance) {
        review["phase"] = ReviewPromptController::PhaseName(rp->phase());
        review["lastError"] = rp->lastError();
    }
    if (const platform::review::ReviewService* service =
            platform::review::ReviewService::Installed())
        review["service"] = service->Describe();
    state["review"] = review;
    state["notifications"] = DumpNotifications();
    if (Settings::Instance) state["Settings"] = DumpSettings(*Settings::Instance);
    state["FlagDecider"] = DumpFlags();
    state["Localization"] = {{"currentLanguage", platform::Localization::CurrentLanguage()}};
    // The default of 1 is reported when the key has not been stored. In that case "buffs" shows 1
    // while "prefs", which lists stored keys, has no entry for it.
    state["buffs"] = {{"ColorCubeCount", scene.Prefs().GetInt("ColorCubeCount", 1)},
                      {"BombCubeCount", scene.Prefs().GetInt("BombCubeCount", 1)}};
    state["events"] = DumpEvents();
    // update() merges keys at the top level and replaces one that already exists, so the audio and
    // online parts must not reuse a name set above, or that section would be lost.
    state.update(DumpAudio(scene));
    state.update(DumpOnline(scene));
    state["prefs"] = DumpPrefs(scene.Prefs());
    state["crashLog"] = platform::CrashLog::TakeRecent();
    // Taken last, so lines logged while the other sections were being built land in this dump and
    // not in the next.
    state["log"] = platform::Log::TakeRecent();
    return state;
}
