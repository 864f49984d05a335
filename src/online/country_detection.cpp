// The first start's country: the public address from the IP echo, its country from the
// geolocation service, and the desktop's region whenever either cannot tell.

#include "core/game_controller.h"
#include "online/flag_decider.h"
#include "online/ip_api_data.h"
#include "online/online_db_manager.h"
#include "platform/localization/system_locale.h"
#include "platform/log/log.h"
#include "platform/net/url_text.h"
#include "platform/scene/scene.h"
#include "platform/services/crash_log.h"

using platform::CrashLog;
using platform::Log;
using platform::net::HttpCall;
using platform::net::HttpOutcome;
using platform::net::HttpResponse;

namespace {

// The request's outcome when it failed, for the crash log; empty when it succeeded.
std::string FailureOf(const HttpResponse& r) {
    return r.outcome == HttpOutcome::Success ? "" : platform::net::OutcomeName(r.outcome);
}

}  // namespace

bool FlagDecider::InternetReachable() const {
    return online && http && http->Reach().IsReachable();
}

std::string FlagDecider::RegionFallback() const {
    return platform::RegionCodeOf(systemLocale);
}

// The waits capture plain pointers: the named calls keep the requests alive, and a co_await
// whose operand holds an owning temporary is where compilers have erred.
platform::Task FlagDecider::FindCountry() {
    detecting_ = true;
    // Whether the service answers is known from the first probe, at once when it refuses.
    if (online && http) {
        http->Reach().Probe(*http, config.health);
        co_await platform::WaitUntil([this] {
            return http->Reach().Current() != platform::net::Reachability::State::Unknown;
        });
    }
    std::string code;
    if (!InternetReachable()) {
        code = RegionFallback();
    } else {
        const std::shared_ptr<HttpCall> echo = http->Send({"GET", config.ipEcho, {}, {}});
        co_await platform::WaitUntil([call = echo.get()] { return call->Done(); });
        const std::optional<std::string> ip =
            echo->Response().outcome == HttpOutcome::Success
                ? platform::net::EchoedIpAddress(echo->Response().body)
                : std::nullopt;
        if (const std::string failure = FailureOf(echo->Response()); !failure.empty()) {
            CrashLog::Append(failure);
            code = RegionFallback();
        } else if (!ip) {
            // a captive portal's sign-in page, say: it must not become part of an address
            Log::Warning("IP echo answered no address; the region decides");
            CrashLog::Append("IP echo answered no address");
            code = RegionFallback();
        } else {
            Log::Info(*ip);
            const std::string uri = config.geolocation + *ip + "/json/";
            Log::Info("uri: " + uri);
            const std::shared_ptr<HttpCall> geo = http->Send({"GET", uri, {}, {}});
            co_await platform::WaitUntil([call = geo.get()] { return call->Done(); });
            if (const std::string failure = FailureOf(geo->Response()); !failure.empty()) {
                CrashLog::Append(failure);
                code = RegionFallback();
            } else {
                const std::optional<IpApiData> data =
                    IpApiData::CreateFromJSON(geo->Response().body);
                code = data ? data->country_code : "";
                Log::Info(code);
                if (code.empty()) {
                    Log::Warning("Geolocation answered no country code; the region decides");
                    code = RegionFallback();
                }
            }
        }
    }
    const std::int32_t found = SetCountry(code);
    Log::Info("Flag Number: " + std::to_string(found));
    Log::Info("Country Code: " + code);
    platform::PreferenceStore& prefs = scene().Prefs();
    prefs.SetString("Country_Code", code);
    GameController::countryCode = code;
    detecting_ = false;
    if (decidedWhileDetecting_) {
        // the record or the player named a country meanwhile: that one stays
        Log::Info("Flag already decided: " + std::to_string(FlagNumber));
        co_return;
    }
    FlagNumber = found;
    prefs.SetInt("PLAYER_FLAG", FlagNumber);
    ChangeFlag();
    // A record created while the detection ran holds the default flag; without this upload the
    // next start would read that back and lose the country.
    if (!DbManager) co_return;
    co_await platform::WaitUntil([this] { return DbManager->HasRecord(); });
    DbManager->SetFlag(FlagNumber);
}
