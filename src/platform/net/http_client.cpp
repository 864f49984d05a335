/*
 * Runs HTTP requests on one worker thread per client, over a curl multi handle, and hands the
 * answers back on the thread that pumps. A request travels as a Transfer: from Send into the
 * incoming queue, through curl, and out as a Delivery whose handler runs during Pump. When a
 * service asks for a pause, later requests to its origin are parked on the pumping side and join
 * the incoming queue once the pause is over. The queues between the threads share one mutex, while
 * the pause bookkeeping has no lock, so Send and Pump must be called from the same thread.
 */
#include "platform/net/http_client.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include <curl/curl.h>

#include "platform/log/log.h"
#include "platform/net/retry_after.h"

namespace platform::net {

const char* OutcomeName(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Success:
            return "Success";
        case HttpOutcome::ConnectionError:
            return "ConnectionError";
        case HttpOutcome::ProtocolError:
            return "ProtocolError";
        case HttpOutcome::DataProcessingError:
            return "DataProcessingError";
    }
    return "Unknown";
}

namespace {

using Clock = std::chrono::steady_clock;

// Guards Clients(). Both are function-local statics, so they exist by the time the first client
// registers, even one built during static initialisation.
std::mutex& ClientsMutex() {
    static std::mutex m;
    return m;
}
std::vector<HttpClient*>& Clients() {
    static std::vector<HttpClient*> clients;
    return clients;
}

// curl's global set-up has to precede its other calls and happen once, however many clients are
// made and on whichever threads.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// One request while the worker owns it.
struct Transfer {
    // curl holds raw pointers to this object and its strings, so it stays at one heap address,
    // owned by a unique_ptr, until its handle has left the multi handle.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    HttpResponse response;
    size_t maxBody = 0;
    bool tooLarge = false;
    std::string retryAfter;  ///< the Retry-After header as it came
    std::shared_ptr<HttpCall> call;

    // Both calls accept null, so a transfer dropped before Prepare ran is freed the same way.
    ~Transfer() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }
};

// Collects the body up to maxBody bytes inclusive: with a limit of 100 and 90 held, a chunk of 10
// is taken and one of 11 ends the transfer. The flag lets Classify tell this stop from other write
// errors.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->response.body.size() + n > t->maxBody) {
        t->tooLarge = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    t->response.body.append(data, n);
    return n;
}

/// The value of header `name` (lower case, with its colon) when line is that header.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
    // Only the line is lowered for the comparison, so a name with capitals would never match. For
    // "ETag: abc\r\n" and "etag:" the result is "abc"; it is a view into the line and must be
    // copied to outlive it.
    if (line.size() <= name.size()) return std::nullopt;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return std::nullopt;
    std::string_view value = line.substr(name.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
    return value;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (const auto etag = HeaderValue(line, "etag:"))
        t->response.etag = std::string(*etag);
    else if (const auto retryAfter = HeaderValue(line, "retry-after:"))
        t->retryAfter = std::string(*retryAfter);
    // Returning anything but the full length would make curl abort the transfer.
    return size * count;
}

/// "http://host:port" of an address, in lower case: requests to one origin share its pause.
std::string OriginOf(std::string_view url) {
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string origin(url.substr(0, end));
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return origin;
}

/// A 429 or 503 says in Retry-After how long the service wants to be left alone.
void ReadRetryAfter(Transfer& t) {
    HttpResponse& r = t.response;
    if (r.status != 429 && r.status != 503) return;
    const RetryAfter asked = ParseRetryAfter(t.retryAfter);
    r.retryAfter = asked.wait;
    if (!asked.problem.empty())
        Log::Warning("The answer " + std::to_string(r.status) + " from " + OriginOf(t.request.url) +
                     ": " + asked.problem +
                     (asked.wait.count() > 0 ? "" : "; the usual pause applies"));
}

// Turns curl's result and the HTTP status into one outcome. The status is fetched first because
// ReadRetryAfter and the branches below depend on it; it is 0 when no answer came.
void Classify(Transfer& t, CURLcode code) {
    HttpResponse& r = t.response;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    ReadRetryAfter(t);
    if (code == CURLE_OK) {
        if (r.status >= 200 && r.status < 300) {
            r.outcome = HttpOutcome::Success;
        } else {
            // Redirects land here too, since Prepare tells curl not to follow them. The body is
            // kept, so the caller can read what the service said.
            r.outcome = HttpOutcome::ProtocolError;
            r.error = "HTTP status " + std::to_string(r.status);
        }
        return;
    }
    if (r.status >= 300) {
        // An error status whose body could not be taken whole is still an error status.
        r.outcome = HttpOutcome::ProtocolError;
        r.error = "HTTP status " + std::to_string(r.status);
        r.body.clear();
        return;
    }
    // Reached with a status below 300: a 200 with too long a body is a data error, while a 404
    // with one was already settled above as a protocol error.
    if (t.tooLarge || code == CURLE_BAD_CONTENT_ENCODING) {
        r.outcome = HttpOutcome::DataProcessingError;
        r.error = t.tooLarge ? "the answer is larger than " + std::to_string(t.maxBody) + " bytes"
                             : curl_easy_strerror(code);
        r.body.clear();
        return;
    }
    // A 200 cut off midway ends here with its status still set, so callers have to judge by the
    // outcome and not by the status.
    r.outcome = HttpOutcome::ConnectionError;
    r.error = curl_easy_strerror(code);
    r.body.clear();
}

}  // namespace

struct HttpClient::Worker {
    Options options;
    CURLM* multi = nullptr;
    std::thread thread;
    // Atomic because the destructor sets it while Run reads it without the mutex.
    std::atomic<bool> stop{false};

    std::mutex mutex;  // guards the three queues below
    std::deque<std::unique_ptr<Transfer>> incoming;
    struct Timer {
        Clock::time_point due;
        std::function<void()> fn;
    };
    std::vector<Timer> timers;
    struct Delivery {
        std::shared_ptr<HttpCall> call;  // null for a timer
        HttpResponse response;
        std::function<void()> fn;
    };
    std::deque<Delivery> completed;

    // Main thread only: the services that asked for a pause, and the requests waiting for
    // theirs to end, oldest first.
    std::map<std::string, Clock::time_point> pausedUntil;
    // Transfers here have no curl handle yet; Prepare makes it on the worker thread after
    // SendWaiting has moved them on.
    std::deque<std::unique_ptr<Transfer>> waiting;

    // A clock given in the options governs pauses alone; the timers of After run on the real
    // steady clock.
    Clock::time_point Now() const { return options.now ? options.now() : Clock::now(); }

    bool Paused(const std::string& origin) const {
        const auto it = pausedUntil.find(origin);
        // The pause may have ended with SendWaiting not yet run; without the check that follows, a
        // new request would then overtake the older ones.
        if (it != pausedUntil.end() && it->second > Now()) return true;
        // an earlier request still waits: this one goes after it
        return std::any_of(waiting.begin(), waiting.end(),
                           [&](const auto& t) { return t->call->origin_ == origin; });
    }

    void Pause(const std::string& origin, std::chrono::seconds wait) {
        Clock::time_point& until = pausedUntil[origin];
        // A new entry starts at the clock's epoch, so the maximum picks the new end. A later,
        // shorter request never shortens a pause: with an end at 100 s, an answer at 50 s asking
        // for 20 s leaves it at 100.
        until = std::max(until, Now() + wait);
        Log::Info("The service at " + origin + " asked for a pause of " +
                  std::to_string(wait.count()) + " s; its requests wait until then");
    }

    /// Hands the worker every waiting request whose service's pause is over, in order.
    void SendWaiting() {
        if (waiting.empty()) return;
        const auto now = Now();
        auto due = [&](const std::unique_ptr<Transfer>& t) {
            const auto until = pausedUntil.find(t->call->origin_);
            return until == pausedUntil.end() || until->second <= now;
        };
        // every frame of a pause: nothing is made or freed until something is due
        if (std::none_of(waiting.begin(), waiting.end(), due)) return;
        {
            std::lock_guard lock(mutex);
            // Requests still paused keep their places, so order holds within each origin while
            // other origins go ahead.
            for (auto it = waiting.begin(); it != waiting.end();) {
                if (!due(*it)) {
                    ++it;
                    continue;
                }
                incoming.push_back(std::move(*it));
                it = waiting.erase(it);
            }
        }
        // Uses the same clock reading as the loop, so an origin forgotten here has no request left
        // waiting.
        std::erase_if(pausedUntil, [&](const auto& entry) { return entry.second <= now; });
        Wake();
    }

    // May be called from another thread than the one polling. A wake-up that comes before the poll
    // makes that poll return at once, so work queued just after Run emptied the queue is not left
    // until the time-out.
    void Wake() { curl_multi_wakeup(multi); }

    std::unique_ptr<Transfer> Prepare(std::unique_ptr<Transfer> t) {
        CURL* e = curl_easy_init();
        t->easy = e;
        t->maxBody = options.maxBodyBytes;
        curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
        // Keeps curl from using signals for its time-outs, which would not be thread-safe here.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(options.totalTimeout.count()));
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (t->request.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->request.method.c_str());
            // A DELETE without a body is sent with none; other methods, such as a PUT with empty
            // text, still send a body of length 0.
            if (!t->request.body.empty() || t->request.method != "DELETE") {
                // curl does not copy this data; the request inside the Transfer keeps it alive.
                // The size is passed on its own, so zero bytes in the body do not cut it short.
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                 curl_off_t(t->request.body.size()));
            }
        }
        t->headers = curl_slist_append(t->headers, "Expect:");  // no 100-continue round trip
        for (const auto& [name, value] : t->request.headers)
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        return t;
    }

    // The worker thread's loop: take new requests and due timers, let curl work, hand over what
    // finished, then sleep until there is more to do. It calls no handler itself; results and
    // timer functions go to the completed queue for Pump.
    void Run() {
        std::vector<std::unique_ptr<Transfer>> running;
        while (!stop) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            int waitMs = 1000;
            {
                std::lock_guard lock(mutex);
                fresh.swap(incoming);
                const auto now = Clock::now();
                for (auto it = timers.begin(); it != timers.end();) {
                    if (it->due <= now) {
                        completed.push_back({nullptr, {}, std::move(it->fn)});
                        it = timers.erase(it);
                    } else {
                        const auto left =
                            std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now);
                        // The division drops the fraction, so 1 ms is added: with 0.4 ms left the
                        // poll waits 1 ms instead of spinning on 0, and with 250.7 ms it waits
                        // 251.
                        waitMs = std::min<int>(waitMs, int(left.count()) + 1);
                        ++it;
                    }
                }
            }
            for (auto& t : fresh) {
                auto prepared = Prepare(std::move(t));
                curl_multi_add_handle(multi, prepared->easy);
                running.push_back(std::move(prepared));
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                // The message is valid only until its handle is removed, so its result is read
                // before that.
                Classify(*raw, msg->data.result);
                curl_multi_remove_handle(multi, raw->easy);
                auto it = std::find_if(running.begin(), running.end(),
                                       [raw](const auto& p) { return p.get() == raw; });
                std::lock_guard lock(mutex);
                completed.push_back({std::move(raw->call), std::move(raw->response), {}});
                // Frees the Transfer and its curl handle, which is why the handle leaves the multi
                // handle and the response is moved out first.
                running.erase(it);
            }
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
        // Requests cut off by the stop get no Delivery, so their handlers are not called. Their
        // handles must leave the multi handle before the Transfers are destroyed.
        for (auto& t : running) curl_multi_remove_handle(multi, t->easy);
    }
};

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : worker_(new Worker) {
    GlobalInit();
    worker_->options = std::move(options);
    worker_->multi = curl_multi_init();
    // The thread reads the options and the multi handle from its first step, so both are set
    // before it starts.
    worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
    std::lock_guard lock(ClientsMutex());
    Clients().push_back(this);
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(ClientsMutex());
        std::erase(Clients(), this);
    }
    worker_->stop = true;
    // Cuts the poll short; otherwise the join could wait up to a second.
    worker_->Wake();
    worker_->thread.join();
    // Run uses the multi handle until it returns, so this has to follow the join.
    curl_multi_cleanup(worker_->multi);
}

// The handler runs during a later Pump, not inside Send. The Transfer shares ownership of the
// call, so the caller may drop the returned pointer and still get its handler called.
std::shared_ptr<HttpCall> HttpClient::Send(HttpRequest request,
                                           std::function<void(const HttpResponse&)> then) {
    auto call = std::make_shared<HttpCall>();
    call->then_ = std::move(then);
    // Must come before the request is moved away below.
    call->origin_ = OriginOf(request.url);
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->call = call;
    if (worker_->Paused(call->origin_)) {
        worker_->waiting.push_back(std::move(t));
        return call;
    }
    {
        std::lock_guard lock(worker_->mutex);
        worker_->incoming.push_back(std::move(t));
    }
    worker_->Wake();
    return call;
}

void HttpClient::After(std::chrono::milliseconds delay, std::function<void()> fn) {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->timers.push_back({Clock::now() + delay, std::move(fn)});
    }
    // Lets the worker work out its sleep anew; a 20 ms timer could otherwise wait for a poll of up
    // to 1000 ms.
    worker_->Wake();
}

void HttpClient::Pump() {
    worker_->SendWaiting();
    // Most frames nothing has come back: leave before making (and freeing) an empty queue.
    std::unique_lock lock(worker_->mutex);
    if (worker_->completed.empty()) return;
    std::deque<Worker::Delivery> ready;
    // The batch is taken out and the mutex released before any handler runs, because a handler may
    // call Send or After, which lock the same mutex.
    ready.swap(worker_->completed);
    lock.unlock();
    for (auto& d : ready) {
        if (!d.call) {
            d.fn();
            continue;
        }
        d.call->response_ = std::move(d.response);
        d.call->done_ = true;
        // Set before the handler runs, so a request it sends at once to the same origin already
        // waits for the pause.
        if (d.call->response_.retryAfter.count() > 0)
            worker_->Pause(d.call->origin_, d.call->response_.retryAfter);
        // An error status or an oversized answer still shows that the service was reached.
        reach_.Observe(d.call->response_.outcome != HttpOutcome::ConnectionError);
        if (d.call->then_) {
            auto then = std::move(d.call->then_);
            then(d.call->response_);
        }
    }
}

void Pump() {
    // Called once a frame: the outermost call reuses one list, so a frame allocates nothing;
    // an answer's handler that pumps again gets a list of its own.
    static thread_local std::vector<HttpClient*> reused;
    static thread_local int depth = 0;
    std::vector<HttpClient*> nested;
    std::vector<HttpClient*>& clients = depth == 0 ? reused : nested;
    {
        std::lock_guard lock(ClientsMutex());
        // Works on a copy with the lock released, since a handler may create or destroy a client
        // and both take this mutex. A client created meanwhile is pumped from the next call on.
        clients.assign(Clients().begin(), Clients().end());
    }
    ++depth;
    for (auto* c : clients) c->Pump();
    --depth;
}

}  // namespace platform::net
