/*
 * Fetches URLs over HTTP for an owner's thread while one worker thread drives libcurl. Get and
 * Abort only record work in vectors guarded by a mutex and wake the worker. Each turn of Run takes
 * that work, resumes paused transfers, lets curl move bytes and collects the outcome as closures,
 * which Flush passes to the sink as one batch. A request stays in the owner's `live` table until
 * its final event runs or it is aborted, and its `ended` flag decides whether a queued event still
 * reaches the callbacks. The atomic `queuedBytes` count, raised by the worker and lowered by the
 * owner, holds back a transfer whose body is not being consumed.
 */
#include "backends/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumbera {

// What the owner's thread and the worker share about one request.
struct CurlHttpClient::Request {
    // Get increments `lastId` before using it, so the first request has id 1.
    HttpRequestId id = 0;
    std::string url;
    HttpRequestCallbacks callbacks;
    // Set on the owner's thread by Abort, by the destructor and by the final event: later events are dropped.
    std::atomic<bool> ended{false};
    // Body bytes posted to the sink and not yet handed to OnBody.
    std::atomic<size_t> queuedBytes{0};
};

// Named, not anonymous: CurlHttpClient::Worker holds transfers, and a member of an anonymous type would give
// the Worker internal linkage in part.
namespace curl_http_client_detail {

// Frees an easy handle. Drop and ~Worker first take the handle out of the multi handle, the order
// libcurl asks for.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// The worker's side of one request.
struct Transfer {
    // The curl callbacks are static and receive only the Transfer, so this is their way back to
    // the Worker.
    CurlHttpClient::Worker* owner = nullptr;
    std::shared_ptr<CurlHttpClient::Request> request;
    std::unique_ptr<CURL, EasyDeleter> easy;
    // Curl writes here while the transfer runs, so the buffer has to live at a fixed address as
    // long as the handle is in use.
    char errorText[CURL_ERROR_SIZE] = {};
    std::string statusMessage;
    std::string fragment;
    // Bytes already posted in fragments; what still sits in `fragment` is not counted.
    uint64_t received = 0;
    bool headSent = false;
    bool paused = false;
};

} // namespace curl_http_client_detail

namespace {

using curl_http_client_detail::Transfer;
using Table = std::unordered_map<HttpRequestId, std::shared_ptr<CurlHttpClient::Request>>;

// "HTTP/1.1 404 Not Found\r\n" -> "Not Found"; "HTTP/2 200\r\n" -> "".
std::string ReasonPhrase(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the phrase starts at 13. "HTTP/2
    // 200" has no second space and gives an empty phrase.
    const size_t versionEnd = line.find(' ');
    if (versionEnd == std::string_view::npos) return {};
    const size_t codeEnd = line.find(' ', versionEnd + 1);
    if (codeEnd == std::string_view::npos) return {};
    return std::string(line.substr(codeEnd + 1));
}

// Reads details from the easy handle, so it has to run before Drop frees the transfer; Finish
// keeps that order.
HttpError MakeError(CURLcode result, CURL* easy, const std::string& url, const char* errorText) {
    HttpError error;
    long osErrno = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        error.kind = HttpError::Kind::Socket;
        // The system's errno says more than curl's code when there is one: a refused connection on
        // Linux gives 111 (ECONNREFUSED) rather than 7 (CURLE_COULDNT_CONNECT).
        error.code = osErrno != 0 ? int(osErrno) : int(result);
        break;
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connectTime = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
        // Curl has one result code for the connect limit and the stall limit. A connect time of
        // zero means no connection was recorded, which tells the two apart.
        error.kind = connectTime == 0 ? HttpError::Kind::ConnectTimedOut : HttpError::Kind::TimedOut;
        error.code = int(result);
        break;
    }
    default:
        error.kind = HttpError::Kind::Other;
        error.code = int(result);
        break;
    }
    const char* why = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    error.message = "GET " + url + " failed: " + why;
    return error;
}

} // namespace

struct CurlHttpClient::Worker {
    Sink sink;
    CurlHttpClientOptions options;
    CURLM* multi = nullptr;
    // Owner's thread only; events hold it weakly to forget requests that ended.
    std::shared_ptr<Table> live = std::make_shared<Table>();
    HttpRequestId lastId = 0;

    // Guards `toAdd`, `toAbort` and `stop`, the fields both threads write or read while the worker
    // runs.
    std::mutex mutex;
    std::vector<std::shared_ptr<Request>> toAdd;
    std::vector<HttpRequestId> toAbort;
    bool stop = false;

    // Worker thread only.
    std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
    std::vector<std::function<void()>> batch;
    std::thread thread;

    Worker(Sink s, CurlHttpClientOptions o) : sink(std::move(s)), options(std::move(o)) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
        // Started last, because Run uses the multi handle and the options at once.
        thread = std::thread([this] { Run(); });
    }

    ~Worker() {
        // Events may still wait in the owner's queue after the Worker is gone. Marking the
        // requests first turns those events into no-ops.
        for (auto& [id, request] : *live) request->ended = true;
        live->clear();
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        curl_multi_wakeup(multi);
        // From here on the worker's own fields can be touched without a lock.
        thread.join();
        for (auto& [id, transfer] : transfers) curl_multi_remove_handle(multi, transfer->easy.get());
        transfers.clear();
        curl_multi_cleanup(multi);
        curl_global_cleanup();
    }

    // Runs `deliver` on the owner's thread unless the request ended by then; `final` ends it. Events wait in
    // `batch` until the end of the loop's turn: one wake-up of the owner per turn rather than one per event
    // (a small file's head, body, progress and end come in one turn).
    template <class Fn> void Post(const std::shared_ptr<Request>& request, bool final, Fn deliver) {
        // The event shares ownership of the request, so the callbacks outlive an Abort or the
        // client itself. It holds the table weakly: once the client is destroyed there is nothing
        // left to erase from.
        batch.push_back([request, final, deliver = std::move(deliver), table = std::weak_ptr<Table>(live)]() mutable {
            if (request->ended) return;
            if (final) {
                // Ended and forgotten before the callback runs, so an Abort of this id from inside
                // the callback finds no entry and returns.
                request->ended = true;
                if (auto t = table.lock()) t->erase(request->id);
            }
            deliver(*request);
        });
    }

    void Flush() {
        if (batch.empty()) return;
        sink([events = std::move(batch)]() mutable {
            // One event that raises must not cost the others theirs (a lost completion would leave its
            // request waiting for ever): the first error goes to the queue once all have run.
            std::exception_ptr first;
            for (auto& event : events) {
                try {
                    event();
                } catch (...) {
                    if (!first) first = std::current_exception();
                }
            }
            if (first) std::rethrow_exception(first);
        });
        // A moved-from vector has no guaranteed content; the assignment makes it empty for the
        // next turn.
        batch = {};
    }

    // Posts the status once per transfer, at the first body bytes or, for a response without a
    // body, from Finish. Waiting until then lets a redirect chain report its last response.
    void SendHead(Transfer& t) {
        if (t.headSent) return;
        t.headSent = true;
        long status = 0;
        curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        Post(t.request, false, [status = int(status), message = t.statusMessage](Request& r) {
            if (r.callbacks.onHead) r.callbacks.onHead(status, message);
        });
    }

    void SendFragment(Transfer& t) {
        if (t.fragment.empty()) return;
        const size_t size = t.fragment.size();
        t.received += size;
        // Raised before the event is posted, and lowered when the owner runs it. An ended
        // request's events skip the decrement, which does no harm since its transfer is being
        // dropped.
        t.request->queuedBytes += size;
        Post(t.request, false, [fragment = std::move(t.fragment)](Request& r) {
            r.queuedBytes -= fragment.size();
            if (r.callbacks.onBody) r.callbacks.onBody(fragment);
        });
        t.fragment = std::string();
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        std::optional<uint64_t> total;
        // Curl reports -1 for an unknown length, which leaves `total` empty.
        if (length >= 0) total = uint64_t(length);
        Post(t.request, false, [received = t.received, total](Request& r) {
            if (r.callbacks.onProgress) r.callbacks.onProgress(received, total);
        });
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::string_view line(data, size * count);
        // Each response of a redirect chain starts with its status line; the last one counts.
        if (line.substr(0, 5) == "HTTP/") t.statusMessage = ReasonPhrase(line);
        // Any other count would make curl fail the transfer.
        return size * count;
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        Worker& w = *t.owner;
        // Tested before any byte is taken, because curl delivers the same data again after a
        // pause. With the defaults, four unread fragments of 1 MiB reach the 4 MiB limit and the
        // next call pauses.
        if (t.request->queuedBytes >= w.options.maxQueuedBytes) {
            t.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        w.SendHead(t);
        std::string_view rest(data, size * count);
        while (!rest.empty()) {
            // `fragment` is shorter than `fragmentBytes` here, so the subtraction cannot wrap;
            // `fragmentBytes` must be above zero for the loop to advance. With 1,040,000 bytes
            // held and 16,384 arriving, 8,576 complete a 1 MiB fragment and 7,808 begin the next.
            const size_t take = std::min(rest.size(), w.options.fragmentBytes - t.fragment.size());
            t.fragment.append(rest.substr(0, take));
            rest.remove_prefix(take);
            if (t.fragment.size() >= w.options.fragmentBytes) w.SendFragment(t);
        }
        return size * count;
    }

    void Start(std::shared_ptr<Request> request) {
        auto t = std::make_unique<Transfer>();
        t->owner = this;
        t->request = std::move(request);
        t->easy.reset(curl_easy_init());
        CURL* easy = t->easy.get();
        if (!easy) {
            Post(t->request, true, [url = t->request->url](Request& r) {
                if (r.callbacks.onError)
                    r.callbacks.onError({HttpError::Kind::Other, int(CURLE_OUT_OF_MEMORY),
                                         "GET " + url + " failed: no transfer handle"});
            });
            return;
        }
        curl_easy_setopt(easy, CURLOPT_URL, t->request->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond);
        // Zero would switch curl's stall check off, so at least one second is passed.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max<int64_t>(1, options.stallTimeout.count())));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        // Curl must not use signals for timeouts in a process with several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Worker::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::OnWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        // Lets Run find the Transfer from a completion message. The raw pointers given to curl
        // stay valid because moving the unique_ptr into the map does not move the object.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
        curl_multi_add_handle(multi, easy);
        const HttpRequestId id = t->request->id;
        transfers[id] = std::move(t);
    }

    void Drop(HttpRequestId id) {
        auto it = transfers.find(id);
        // Normal when an abort arrives after the transfer finished.
        if (it == transfers.end()) return;
        curl_multi_remove_handle(multi, it->second->easy.get());
        transfers.erase(it);
    }

    void Finish(Transfer& t, CURLcode result) {
        if (result == CURLE_OK) {
            SendHead(t);
            SendFragment(t);
            Post(t.request, true, [](Request& r) {
                if (r.callbacks.onComplete) r.callbacks.onComplete();
            });
        } else {
            // Body bytes still in `fragment` are not delivered on failure, and a transfer that
            // failed before any body reports no head.
            Post(t.request, true, [error = MakeError(result, t.easy.get(), t.request->url, t.errorText)](Request& r) {
                if (r.callbacks.onError) r.callbacks.onError(error);
            });
        }
        // Destroys `t`, so it has to come last.
        Drop(t.request->id);
    }

    void Run() {
        for (;;) {
            std::vector<std::shared_ptr<Request>> adds;
            std::vector<HttpRequestId> aborts;
            {
                std::lock_guard lock(mutex);
                if (stop) return;
                adds.swap(toAdd);
                aborts.swap(toAbort);
            }
            for (auto& request : adds) Start(std::move(request));
            // After the adds: a Get and its Abort taken in the same turn start the transfer and
            // then drop it. The reverse order would leave it running.
            for (HttpRequestId id : aborts) Drop(id);
            for (auto& [id, t] : transfers) {
                if (t->paused && t->request->queuedBytes < options.maxQueuedBytes) {
                    // Cleared before the call, since curl may run OnWrite from inside
                    // curl_easy_pause and that may pause again.
                    t->paused = false;
                    curl_easy_pause(t->easy.get(), CURLPAUSE_CONT);
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
                // The result is passed by value because Finish removes the handle, after which the
                // message is no longer valid.
                if (t) Finish(*t, message->data.result);
            }
            Flush();
            // A paused transfer resumes once the owner has taken its queued body; look again soon. Asked after
            // the transfers ran, since most pauses start inside curl_multi_perform.
            const bool anyPaused =
                std::any_of(transfers.begin(), transfers.end(), [](const auto& entry) { return entry.second->paused; });
            // A wake-up sent before the poll begins still ends it, so work added since the swap is
            // not left waiting. The owner sends none when it consumes a body, hence the 10 ms wait
            // while something is paused.
            curl_multi_poll(multi, nullptr, 0, anyPaused ? 10 : 1000, nullptr);
        }
    }
};

CurlHttpClient::CurlHttpClient(Sink sink, CurlHttpClientOptions options)
    : worker_(std::make_unique<Worker>(std::move(sink), std::move(options))) {}

// Defined here because the unique_ptr needs the complete Worker type to delete it.
CurlHttpClient::~CurlHttpClient() = default;

HttpRequestId CurlHttpClient::Get(const std::string& url, HttpRequestCallbacks callbacks) {
    auto request = std::make_shared<Request>();
    request->id = ++worker_->lastId;
    request->url = url;
    request->callbacks = std::move(callbacks);
    (*worker_->live)[request->id] = request;
    {
        std::lock_guard lock(worker_->mutex);
        // The request is complete by now; the worker may start it as soon as the lock is released.
        worker_->toAdd.push_back(request);
    }
    curl_multi_wakeup(worker_->multi);
    return request->id;
}

void CurlHttpClient::Abort(HttpRequestId id) {
    auto it = worker_->live->find(id);
    if (it == worker_->live->end()) return;
    // Takes effect at once on the owner's thread, even for events already queued; the worker drops
    // the transfer later.
    it->second->ended = true;
    worker_->live->erase(it);
    {
        std::lock_guard lock(worker_->mutex);
        worker_->toAbort.push_back(id);
    }
    curl_multi_wakeup(worker_->multi);
}

} // namespace lumbera
