/*
 * Sends one HTTP POST through libcurl's multi socket interface, driven by Asio, and suspends the
 * calling coroutine until the transfer ends. post() sets up an Exchange and starts it on its own
 * strand; libcurl then asks for timers and socket waits through on_timer and on_socket, and when
 * these fire, act() lets libcurl go on. Body bytes reach the caller's sink from inside that call,
 * and the sink's answer renews the idle limit, leaves it running or stops the transfer. Every end
 * goes through finish(), which takes libcurl down and posts the result to the caller's executor.
 * Handlers keep the Exchange alive through shared pointers, and the strand stands in for locks.
 */
#include "ai/http.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <curl/curl.h>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "net/curl.hpp"
#include "net/curl_policy.hpp"

#include "util.hpp"

namespace kelmora::ai::http {

namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;
using Result = std::expected<Outcome, std::string>;
using Handler = std::move_only_function<void(Result)>;
using Strand = asio::strand<asio::io_context::executor_type>;

struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

// A socket libcurl asked us to watch. We watch a duplicate of our own: libcurl may close its
// descriptor before it says so (the resolver's wake-up pair does), and the number may then
// come back as another socket, which a registration under the same number would confuse.
struct Watch {
    // own is the duplicate, which descriptor owns and closes. socket keeps libcurl's number, the
    // one that must be named when reporting readiness back.
    Watch(const Strand& strand, int own, curl_socket_t curl_socket, const struct stat& identity)
        : descriptor(strand, own),
          socket(curl_socket),
          inode(identity.st_ino),
          device(identity.st_dev) {}
    asio::posix::stream_descriptor descriptor;
    curl_socket_t socket;
    // Inode and device together tell whether a descriptor number still means the socket it meant
    // when the watch was made.
    ino_t inode;
    dev_t device;
    int wanted = 0;  // CURL_POLL_IN, CURL_POLL_OUT or both
    bool reading = false;
    bool writing = false;
    // An extra look at the socket is queued on the strand; at most one at a time.
    bool posted = false;
    // Set by forget(). A handler already queued with success still runs after the close, and finds
    // out here.
    bool gone = false;
};

// 30000 ms gives "30 seconds" and 1500 ms gives "1500 ms", so the division never drops a
// remainder.
std::string seconds_text(std::chrono::milliseconds limit) {
    auto ms = limit.count();
    return ms % 1000 == 0 ? cat(ms / 1000, " seconds") : cat(ms, " ms");
}

// One transfer: its own multi handle, driven on its own strand of the run time.
class Exchange : public std::enable_shared_from_this<Exchange> {
  public:
    Exchange(asio::io_context& io, const Limits& limits, const BodySink& sink)
        : strand_(asio::make_strand(io)),
          curl_timer_(strand_),
          idle_timer_(strand_),
          limits_(limits),
          sink_(sink) {}

    // finished_ also keeps on_timer and on_socket from calling shared_from_this(), which throws
    // once the object is being destroyed.
    ~Exchange() {
        // The run time stopped with the transfer under way: libcurl's calls back find it over.
        finished_ = true;
        if (added_)
            curl_multi_remove_handle(multi_.get(), easy_.get());
        // Cleaned up here and not with the members, because libcurl may still call on_socket and
        // on_timer, which use the watches and timers.
        multi_.reset();
    }

    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // The error text, when the transfer cannot be set up.
    std::optional<std::string> set_up(const std::string& url,
                                      const std::vector<std::string>& headers,
                                      const std::string& body) {
        url_.reset(curl_url());
        if (!url_)
            return std::string("out of memory");
        // No scheme is guessed: an address without one is no address.
        if (auto rc = curl_url_set(url_.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
            return cat("invalid address: ", curl_url_strerror(rc));
        easy_.reset(curl_easy_init());
        multi_.reset(curl_multi_init());
        if (!easy_ || !multi_)
            return std::string("cannot start a transfer");
        headers_ = net::header_list(headers);
        // libcurl's empty list is a null pointer, so null means failure only if there were headers
        // to add.
        if (!headers_ && !headers.empty())
            return std::string("out of memory");
        CURL* h = easy_.get();
        CURLM* m = multi_.get();
        // libcurl copies neither the body, the header list nor the address handle. The last two
        // are members; the body is the caller's string and must stay alive until the result
        // arrives. Its size is given explicitly, so a zero byte does not end it.
        bool ok =
            curl_easy_setopt(h, CURLOPT_CURLU, url_.get()) == CURLE_OK &&
            net::apply_transport_policy(h, net::Protocols::HttpOrHttps) &&
            curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(limits_.connect_timeout.count())) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                             static_cast<long>(limits_.transfer_timeout.count())) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body.size())) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get()) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_WRITEDATA, this) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text_) == CURLE_OK &&
            curl_multi_setopt(m, CURLMOPT_SOCKETFUNCTION, &on_socket) == CURLM_OK &&
            curl_multi_setopt(m, CURLMOPT_SOCKETDATA, this) == CURLM_OK &&
            curl_multi_setopt(m, CURLMOPT_TIMERFUNCTION, &on_timer) == CURLM_OK &&
            curl_multi_setopt(m, CURLMOPT_TIMERDATA, this) == CURLM_OK;
        if (!ok)
            return std::string("cannot set up the transfer");
        return std::nullopt;
    }

    // The handler and executor are stored before the post, so begin() and all that follows on the
    // strand can rely on them.
    void start(Handler handler, asio::any_io_executor resume) {
        handler_ = std::move(handler);
        resume_ = std::move(resume);
        asio::post(strand_, [self = shared_from_this()] { self->begin(); });
    }

  private:
    void begin() {
        // The idle limit counts from here, not from construction, so time spent waiting for the
        // strand is not charged to the server.
        last_progress_ = Clock::now();
        watch_idle();
        // Adding the handle makes libcurl ask for a timeout through on_timer, and that timer
        // brings the first act(). added_ is set only on success, so finish() does not remove a
        // handle that was never added.
        if (curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
            finish(std::unexpected(std::string("cannot start a transfer")));
            return;
        }
        added_ = true;
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
        auto* x = static_cast<Exchange*>(user);
        std::size_t n = size * count;
        if (!x->head_read_)
            x->read_head();
        // Filler leaves last_progress_ alone, so a server that sends nothing but keep-alive data
        // still runs into the idle limit. filler_since_ changes only the wording of that error.
        switch (x->sink_(x->head_, std::string_view(data, n))) {
            case Taken::Progress:
                x->last_progress_ = Clock::now();
                x->filler_since_ = false;
                break;
            case Taken::Filler:
                x->filler_since_ = true;
                break;
            case Taken::Stop:
                // Taking 0 bytes makes libcurl end with CURLE_WRITE_ERROR; this flag lets
                // complete() tell a wanted stop from a failure.
                x->stopped_ = true;
                return 0;
        }
        return n;
    }

    void read_head() {
        head_read_ = true;
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &head_.status);
        char* type = nullptr;
        // libcurl answers CURLE_OK with a null pointer when the reply has no content type, so both
        // are checked.
        if (curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            head_.content_type = type;
    }

    static int on_timer(CURLM*, long timeout_ms, void* user) {
        auto* x = static_cast<Exchange*>(user);
        // A negative timeout is libcurl's request to delete the timer.
        if (x->finished_ || timeout_ms < 0) {
            x->curl_timer_.cancel();
            return 0;
        }
        // Setting a new expiry cancels the wait before it, whose handler then sees an error and
        // does nothing. Even a timeout of 0 goes through the timer, since libcurl must not be
        // entered again from its own callback.
        x->curl_timer_.expires_after(std::chrono::milliseconds(timeout_ms));
        x->curl_timer_.async_wait([self = x->shared_from_this()](boost::system::error_code ec) {
            if (!ec)
                self->act(CURL_SOCKET_TIMEOUT, 0);
        });
        return 0;
    }

    static int on_socket(CURL*, curl_socket_t s, int what, void* user, void*) {
        auto* x = static_cast<Exchange*>(user);
        // Handled before the finished_ test, so that removals announced during the final clean-up
        // still drop their watches.
        if (what == CURL_POLL_REMOVE) {
            x->forget(s);
            return 0;
        }
        if (x->finished_)
            return 0;
        auto watch = x->watch_for(s);
        if (!watch)
            return -1;
        // what is the whole present interest, not an addition, so it replaces the old value.
        // CURL_POLL_INOUT has both bits set, which is why arm() can test them one by one.
        watch->wanted = what;
        x->arm(watch);
        return 0;
    }

    std::shared_ptr<Watch> watch_for(curl_socket_t s) {
        struct stat identity {};
        if (fstat(s, &identity) != 0)
            return nullptr;
        // If libcurl closed socket 9 and a new one got the number 9, the identity differs: the old
        // watch is dropped and a fresh duplicate is made.
        if (auto found = watches_.find(s); found != watches_.end()) {
            if (found->second->inode == identity.st_ino && found->second->device == identity.st_dev)
                return found->second;
            forget(s);  // the number now names another socket
        }
        int own = fcntl(s, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return nullptr;
        std::shared_ptr<Watch> watch;
        // The descriptor owns the duplicate only once it is constructed; if registering it throws,
        // the number has to be closed by hand.
        try {
            watch = std::make_shared<Watch>(strand_, own, s, identity);
        } catch (const boost::system::system_error&) {
            ::close(own);
            return nullptr;
        }
        watches_[s] = watch;
        return watch;
    }

    // Closes our duplicate only; libcurl's socket is untouched. An unknown number is ignored, and
    // handlers still holding the watch keep its memory valid after the erase.
    void forget(curl_socket_t s) {
        auto found = watches_.find(s);
        if (found == watches_.end())
            return;
        found->second->gone = true;
        boost::system::error_code ignored;
        found->second->descriptor.close(ignored);  // ends its waits
        watches_.erase(found);
    }

    // One wait of the socket for reading or writing; `pending` marks it under way.
    void wait(const std::shared_ptr<Watch>& watch, asio::posix::descriptor_base::wait_type type,
              bool Watch::*pending, int select) {
        watch.get()->*pending = true;
        watch->descriptor.async_wait(type, [self = shared_from_this(), watch, pending,
                                            select](boost::system::error_code ec) {
            // Cleared before anything else so that the arm() below can queue the next wait. act()
            // may end the transfer or drop this watch, and arm() checks for both.
            watch.get()->*pending = false;
            if (ec || watch->gone)
                return;
            self->act(watch->socket, select);
            self->arm(watch);
        });
    }

    void arm(const std::shared_ptr<Watch>& watch) {
        if (finished_ || watch->gone)
            return;
        // One wait per direction at most: a repeated on_socket call for the same interest adds
        // none.
        if ((watch->wanted & CURL_POLL_IN) && !watch->reading)
            wait(watch, asio::posix::descriptor_base::wait_read, &Watch::reading, CURL_CSELECT_IN);
        if ((watch->wanted & CURL_POLL_OUT) && !watch->writing)
            wait(watch, asio::posix::descriptor_base::wait_write, &Watch::writing,
                 CURL_CSELECT_OUT);
        // The reactor reports a change of readiness once; one that came before the wait was
        // queued (data libcurl left unread) would never be reported again, so look now.
        if (watch->posted)
            return;
        pollfd p{};
        p.fd = watch->descriptor.native_handle();
        p.events = static_cast<short>(((watch->wanted & CURL_POLL_IN) ? POLLIN : 0) |
                                      ((watch->wanted & CURL_POLL_OUT) ? POLLOUT : 0));
        // A zero timeout makes this a glance that does not block the strand.
        if (::poll(&p, 1, 0) <= 0 || p.revents == 0)
            return;
        int mask = 0;
        // A hang-up counts as readable, so that libcurl reads and meets the end of the stream
        // itself.
        if (p.revents & (POLLIN | POLLHUP))
            mask |= CURL_CSELECT_IN;
        if (p.revents & POLLOUT)
            mask |= CURL_CSELECT_OUT;
        if (p.revents & POLLERR)
            mask |= CURL_CSELECT_ERR;
        watch->posted = true;
        // Posted and not called directly, because arm() may be running inside on_socket, where
        // libcurl must not be entered again.
        asio::post(strand_, [self = shared_from_this(), watch, mask] {
            watch->posted = false;
            if (watch->gone)
                return;
            self->act(watch->socket, mask);
            self->arm(watch);
        });
    }

    void act(curl_socket_t s, int mask) {
        if (finished_)
            return;
        int running = 0;
        // An error here concerns the multi handle as a whole; a failed transfer is reported
        // through the messages below.
        if (CURLMcode rc = curl_multi_socket_action(multi_.get(), s, mask, &running);
            rc != CURLM_OK) {
            finish(std::unexpected(std::string(curl_multi_strerror(rc))));
            return;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
            if (message->msg == CURLMSG_DONE) {
                // complete() destroys the multi handle that owns the message, so the loop must not
                // go round again.
                complete(message->data.result);
                return;
            }
        }
    }

    // Only what the sink calls of use keeps the transfer going.
    void watch_idle() {
        // The timer is not reset at each piece; on_body only notes the time. With a limit of 60 s
        // and progress at 50 s, it fires at 60 s, finds 10 s of silence and is set again for 110
        // s.
        idle_timer_.expires_at(last_progress_ + limits_.idle_timeout);
        idle_timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
            if (ec || self->finished_)
                return;
            if (Clock::now() - self->last_progress_ < self->limits_.idle_timeout) {
                self->watch_idle();
                return;
            }
            self->finish(std::unexpected(
                cat("operation timed out: ",
                    self->filler_since_ ? "nothing but keep-alive data" : "nothing received",
                    " for ", seconds_text(self->limits_.idle_timeout))));
        });
    }

    void complete(CURLcode rc) {
        if (rc == CURLE_WRITE_ERROR && stopped_) {
            finish(Outcome{head_, true});
            return;
        }
        // The error buffer holds more detail than the code's general text but may be empty. The
        // HTTP status is not judged here; it goes to the caller in the head.
        if (rc != CURLE_OK) {
            finish(std::unexpected(
                std::string(error_text_[0] ? error_text_ : curl_easy_strerror(rc))));
            return;
        }
        // A reply without a body: the caller still learns its status.
        if (!head_read_)
            read_head();
        finish(Outcome{head_, false});
    }

    // Must not be called from a libcurl callback, as it destroys the multi handle; act() calls it
    // after libcurl has returned. finished_ comes first so that callbacks made during the removal
    // start no new waits.
    void finish(Result result) {
        finished_ = true;
        if (added_) {
            // Ends a transfer still running and closes its connection.
            curl_multi_remove_handle(multi_.get(), easy_.get());
            added_ = false;
        }
        multi_.reset();  // closes what the transfer left open, while its calls back still find us
        while (!watches_.empty()) forget(watches_.begin()->first);
        curl_timer_.cancel();
        idle_timer_.cancel();
        // Straight to the caller's executor: the result waits for nobody else's transfer.
        asio::post(resume_, [handler = std::move(handler_), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
        });
    }

    // Declared before the timers, which are constructed from it.
    Strand strand_;
    asio::steady_timer curl_timer_;
    asio::steady_timer idle_timer_;
    const Limits limits_;
    // A reference to the caller's sink, which must outlive the transfer; limits_ is a copy.
    const BodySink& sink_;
    net::Url url_;
    net::HeaderList headers_;
    // Declared after the address and header list, so it is destroyed before them: the handle
    // points to both.
    net::Easy easy_;
    Multi multi_;
    bool added_ = false;
    // Keyed by libcurl's socket number, not by that of our duplicate.
    std::map<curl_socket_t, std::shared_ptr<Watch>> watches_;
    Handler handler_;
    asio::any_io_executor resume_;
    char error_text_[CURL_ERROR_SIZE] = {};
    Head head_;
    bool head_read_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    Clock::time_point last_progress_ = Clock::now();
    bool filler_since_ = false;  // bytes arrived since the last progress, none of use
};

}  // namespace

// The parameters are references and the coroutine starts only when awaited, so the arguments must
// live until it has finished.
asio::awaitable<std::expected<Outcome, std::string>> post(
    asio::io_context& io, const std::string& url, const std::vector<std::string>& headers,
    const std::string& body, const Limits& limits, const BodySink& sink) {
    net::init_curl_once();
    auto exchange = std::make_shared<Exchange>(io, limits, sink);
    // A failed set-up returns its error before anything has been queued.
    if (auto failed = exchange->set_up(url, headers, body))
        co_return std::unexpected(std::move(*failed));
    auto initiate = [exchange, &io](auto handler) {
        // The waiting coroutine's own executor, or that of io if the handler names none, so the
        // caller does not resume on the exchange's strand.
        asio::any_io_executor resume = asio::get_associated_executor(handler, io.get_executor());
        Handler erased = [handler = std::move(handler)](Result result) mutable {
            std::move(handler)(std::move(result));
        };
        exchange->start(std::move(erased), std::move(resume));
    };
    // Named, not written inside the co_await: see "Coroutines" in docs/architecture.md.
    auto wait = asio::async_initiate<const asio::use_awaitable_t<>&, void(Result)>(
        std::move(initiate), asio::use_awaitable);
    // The initiation function holds its own reference, so this one need not last through the wait.
    exchange.reset();
    co_return co_await std::move(wait);
}

}  // namespace kelmora::ai::http
