/*
 * Accepts loopback connections on one thread and gives each its own thread, which reads a request,
 * records it and lets the handler answer. The accept loop, the connection threads and the test
 * share the request list under one mutex, and an atomic flag tells them to stop. The destructor
 * sets that flag, wakes the accept loop and joins every thread, so a handler that runs long has to
 * watch stopping() or it holds up the end of the test.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 with a port of the system's choosing, for tests of the
// backend's HTTP clients. Every connection gets its own thread and one response, and is closed.
#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace kelmora::testing {

class LocalHttpServer {
  public:
    struct Request {
        std::string method;
        std::string target;  // "/path?query"
        std::string head;    // the request line and headers as received
        // Names keep the letter case they came in; values lose their leading spaces. A header sent
        // twice has two entries here.
        std::vector<std::pair<std::string, std::string>> headers;  // in the order received
        std::string body;                                          // by its Content-Length
        // The value of the first header of that name (any letter case), or "" when none.
        std::string header(std::string_view name) const {
            for (const auto& [k, v] : headers)
                if (same_name(k, name))
                    return v;
            return {};
        }
        bool has_header(std::string_view name) const {
            for (const auto& [k, v] : headers)
                if (same_name(k, name))
                    return true;
            return false;
        }
    };

    // The open connection a handler answers on.
    class Connection {
      public:
        // false once the client has gone.
        bool send(std::string_view bytes) {
            boost::system::error_code ec;
            // Blocks until all the bytes are written or an error occurs, so a reply sent in pieces
            // goes out in order.
            boost::asio::write(socket_, boost::asio::buffer(bytes.data(), bytes.size()), ec);
            return !ec;
        }
        bool stopping() const { return stop_; }

      private:
        friend class LocalHttpServer;
        // Holds references to the socket and the server's flag, so a handler must not keep the
        // connection after it returns.
        Connection(boost::asio::ip::tcp::socket& s, const std::atomic<bool>& stop)
            : socket_(s), stop_(stop) {}
        boost::asio::ip::tcp::socket& socket_;
        const std::atomic<bool>& stop_;
    };

    using Handler = std::function<void(const Request&, Connection&)>;

    // Port 0 lets the system pick a free port, which is then read back from the acceptor. It is
    // already listening when the constructor returns, so a client may connect at once.
    explicit LocalHttpServer(Handler handler)
        : handler_(std::move(handler)),
          acceptor_(io_, {boost::asio::ip::address_v4::loopback(), 0}),
          port_(acceptor_.local_endpoint().port()),
          accepting_([this] { accept_loop(); }) {}

    ~LocalHttpServer() {
        // Set before the wake-up connection: otherwise the loop would serve that connection as a
        // client and block in accept again.
        stop_ = true;
        // Wakes the blocking accept.
        boost::system::error_code ec;
        boost::asio::ip::tcp::socket waker(io_);
        waker.connect({boost::asio::ip::address_v4::loopback(), port_}, ec);
        // Joined first, so that no connection thread can be added after the list is taken below.
        accepting_.join();
        std::vector<std::thread> connections;
        {
            // The threads are joined outside the lock, because serve() needs the mutex to record
            // its request and would deadlock with a join that held it.
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
        }
        for (auto& t : connections) t.join();
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    unsigned short port() const { return port_; }
    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // A whole response with its length, closing the connection.
    static std::string response(std::string_view status, std::string_view headers,
                                std::string_view body) {
        // `headers` is empty or ends each of its lines with CRLF, since the next header follows it
        // directly. With status "200 OK", no headers and body "hi", the length sent is 2.
        std::string out = "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers);
        out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        out += body;
        return out;
    }

  private:
    static bool same_name(std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        // The casts matter: std::tolower is undefined for the negative values a plain char can
        // have.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }

    void accept_loop() {
        while (!stop_) {
            // Shared with the thread's lambda, which keeps the socket alive after this round of
            // the loop ends.
            auto socket = std::make_shared<boost::asio::ip::tcp::socket>(io_);
            boost::system::error_code ec;
            acceptor_.accept(*socket, ec);
            if (ec || stop_)
                break;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, socket] { serve(*socket); });
        }
    }

    void serve(boost::asio::ip::tcp::socket& socket) {
        boost::asio::streambuf buffer;
        boost::system::error_code ec;
        // May read past the blank line, so the buffer can already hold the start of the body,
        // which is split off below.
        boost::asio::read_until(socket, buffer, "\r\n\r\n", ec);
        if (ec)
            return;
        Request request;
        std::string received(boost::asio::buffers_begin(buffer.data()),
                             boost::asio::buffers_end(buffer.data()));
        auto head_end = received.find("\r\n\r\n") + 4;
        request.head = received.substr(0, head_end);
        request.body = received.substr(head_end);
        auto first_space = request.head.find(' ');
        auto second_space = request.head.find(' ', first_space + 1);
        request.method = request.head.substr(0, first_space);
        request.target = request.head.substr(first_space + 1, second_space - first_space - 1);
        // Starts after the request line and stops at the blank line. For "GET / HTTP/1.1", "A: b"
        // and the blank line, head_end is 24; `at` goes from 16 to 22, where 22 + 2 is no longer
        // below 24.
        for (auto at = request.head.find("\r\n") + 2; at + 2 < head_end;) {
            auto end = request.head.find("\r\n", at);
            std::string line = request.head.substr(at, end - at);
            auto colon = line.find(':');
            std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            request.headers.emplace_back(line.substr(0, colon), value);
            at = end + 2;
        }
        std::size_t length = 0;
        if (auto text = request.header("Content-Length"); !text.empty())
            length = std::stoul(text);
        // Only the missing part is read: with a length of 10 and 4 bytes already here, 6 more. A
        // client that closes early is dropped without being recorded or answered.
        if (request.body.size() < length) {
            std::string rest(length - request.body.size(), '\0');
            boost::asio::read(socket, boost::asio::buffer(rest), ec);
            if (ec)
                return;
            request.body += rest;
        }
        {
            // Recorded before the handler runs, so a test that has its response finds the request
            // in requests().
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        Connection connection(socket, stop_);
        handler_(request, connection);
        // Errors are ignored here, as the client may have closed the connection first.
        socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
        socket.close(ec);
    }

    Handler handler_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    unsigned short port_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<std::thread> connections_;
    // Declared last, so that the flag, the mutex and the lists exist before the thread starts to
    // use them.
    std::thread accepting_;
};

}  // namespace kelmora::testing
