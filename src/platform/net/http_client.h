#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/reachability.h"

namespace platform::net {

/// How a web request ended, as the game names the outcomes.
enum class HttpOutcome {
    Success,              ///< a 2xx answer with its whole body
    ConnectionError,      ///< no answer: refused, unreachable, TLS failure, timed out
    ProtocolError,        ///< an answer with an HTTP error status (or a redirect, never followed)
    DataProcessingError,  ///< an answer whose body could not be taken (too large, bad encoding)
};
const char* OutcomeName(HttpOutcome outcome);

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::ConnectionError;
    long status = 0;  ///< the HTTP status; 0 when no answer came
    std::string body;
    std::string etag;
    std::string error;  ///< why, for the log, when the outcome is not Success
    /// The pause a 429 or 503 asked for in Retry-After; 0 when it asked for none the game uses.
    std::chrono::seconds retryAfter{0};
};

/// One request as the main thread sees it: not done until a Pump has delivered its answer.
class HttpCall {
  public:
    bool Done() const { return done_; }
    const HttpResponse& Response() const { return response_; }

  private:
    friend class HttpClient;
    bool done_ = false;
    std::string origin_;  ///< scheme, host and port of the request's address
    HttpResponse response_;
    std::function<void(const HttpResponse&)> then_;
};

/// Web requests on libcurl's multi interface, run by one worker thread. Nothing here blocks the
/// caller: Send only queues, and every answer waits until the main thread calls Pump (once at
/// the start of every frame), which marks the call done and runs its continuation there.
/// Connect limit 3 s, whole request 10 s; https always verifies the peer and host name; only
/// http and https, no redirects. Destroying the client drops the answers not yet pumped.
/// A service that answers 429 or 503 with a Retry-After of whole seconds gets no request from
/// this client until that pause (at most ten minutes) has passed: the requests made meanwhile
/// wait, in order, and go once it is over. Destroying the client drops them too.
class HttpClient {
  public:
    struct Options {
        std::chrono::milliseconds connectTimeout{3000};
        std::chrono::milliseconds totalTimeout{10000};
        size_t maxBodyBytes = 1 << 20;
        std::string
            caFile;  ///< extra trust anchors (a private service's CA); verification stays on
        /// The clock a service's asked-for pause is measured on; empty: the steady clock.
        std::function<std::chrono::steady_clock::time_point()> now = {};
    };
    HttpClient();
    explicit HttpClient(Options options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<HttpCall> Send(HttpRequest request,
                                   std::function<void(const HttpResponse&)> then = {});
    /// Runs fn on the main thread at the first Pump after delay.
    void After(std::chrono::milliseconds delay, std::function<void()> fn);
    /// Delivers every answer and due timer on the calling (main) thread, and sends the
    /// requests whose service's pause is over.
    void Pump();

    /// Known from the outcome of the last answer and from probes.
    Reachability& Reach() { return reach_; }

  private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
    Reachability reach_;
};

/// Pumps every live HttpClient: the one call the game makes at the start of a frame.
void Pump();

}  // namespace platform::net
