/*
 * Creates a throwaway authority and server certificate with the openssl command, then runs a
 * blocking HTTPS server on the loopback address with them. The files are made once, on the first
 * call for them, and every server constructor makes that call. One thread accepts connections and
 * starts a further thread for each, which does the handshake, parses a single request, records it
 * and passes it to the handler. The mutex covers the recorded requests and the list of threads.
 * Destruction stops the accepting thread first and only then joins the connection threads.
 */
#include "support/test_tls.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

extern char** environ;

namespace kelmora::testing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Runs one openssl subcommand to its end with its output discarded, and throws unless it exits
// with 0. The argv pointers refer to the strings in `args`, so `args` must not change once they
// are collected.
void run_openssl(std::vector<std::string> args) {
    args.insert(args.begin(), "openssl");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order of the tests matters: after a failed spawn there is no child to wait for, and the
    // exit code means something only when WIFEXITED holds. args[1] is the subcommand, since
    // "openssl" was inserted at index 0.
    if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("openssl " + args[1] + " failed");
}

TestCertificates make_certificates() {
    char templ[] = "/tmp/kelmora-test-ca-XXXXXX";
    if (!mkdtemp(templ))
        throw std::runtime_error("mkdtemp failed");
    std::filesystem::path dir = templ;
    TestCertificates c{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
    auto ca_key = (dir / "ca.key").string(), csr = (dir / "server.csr").string();
    auto ext = dir / "server.ext";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // openssl reads it below. The subjectAltName entry is what lets a client match the certificate
    // to an IP address.
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                          "extendedKeyUsage=serverAuth\n";
    run_openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                 "-nodes", "-keyout", ca_key, "-out", c.ca.string(), "-days", "2", "-subj",
                 "/CN=Kelmora throwaway test CA"});
    run_openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", c.server_key.string(), "-out", csr, "-subj", "/CN=127.0.0.1"});
    // Signs the request with the authority's key. This needs the files of both earlier runs, so
    // the three commands cannot be reordered.
    run_openssl({"x509", "-req", "-in", csr, "-CA", c.ca.string(), "-CAkey", ca_key,
                 "-CAcreateserial", "-out", c.server_cert.string(), "-days", "2", "-extfile",
                 ext.string()});
    return c;
}

struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

const TestCertificates& test_certificates() {
    static const TestCertificates certificates = make_certificates();
    // Declared after `certificates`, so it is built from a finished folder and destroyed first at
    // program exit, removing the folder with the keys in it.
    static const Cleanup cleanup{certificates.ca.parent_path()};
    return certificates;
}

struct LocalHttpsServer::Impl {
    Handler handler;
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    // Port 0 lets the system pick a free port, so several servers can run at once. `port` below
    // reads the choice back and must stay declared after the acceptor.
    tcp::acceptor acceptor{io, {asio::ip::address_v4::loopback(), 0}};
    unsigned short port = acceptor.local_endpoint().port();
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::vector<std::thread> connections;
    std::thread accepting;

    // Lets the handler write to the TLS stream without seeing it. It only refers to the stream in
    // serve(), so a handler must not keep it after returning. A failed write gives false instead
    // of an exception.
    class TlsConnection : public Connection {
      public:
        explicit TlsConnection(asio::ssl::stream<tcp::socket>& s) : stream_(s) {}
        bool send(std::string_view bytes) override {
            boost::system::error_code ec;
            asio::write(stream_, asio::buffer(bytes.data(), bytes.size()), ec);
            return !ec;
        }

      private:
        asio::ssl::stream<tcp::socket>& stream_;
    };

    void accept_loop() {
        while (!stop) {
            auto socket = std::make_shared<tcp::socket>(io);
            boost::system::error_code ec;
            acceptor.accept(*socket, ec);
            // The destructor's own connection ends the blocking accept, and `stop` is set by then,
            // so that socket is dropped here and not served.
            if (ec || stop)
                break;
            std::lock_guard lock(mutex);
            connections.emplace_back([this, socket] { serve(std::move(*socket)); });
        }
    }

    void serve(tcp::socket socket) {
        asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
        boost::system::error_code ec;
        stream.handshake(asio::ssl::stream_base::server, ec);
        if (ec)
            return;
        asio::streambuf buffer;
        // read_until may take in more than the head. Whatever follows the blank line stays in the
        // buffer after consume() and is the start of the body.
        auto head_size = asio::read_until(stream, buffer, "\r\n\r\n", ec);
        if (ec)
            return;
        std::string head(asio::buffers_begin(buffer.data()),
                         asio::buffers_begin(buffer.data()) + head_size);
        buffer.consume(head_size);
        Request request;
        auto line_end = head.find("\r\n");
        auto first = head.find(' ');
        auto second = head.find(' ', first + 1);
        request.method = head.substr(0, first);
        // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // index 4, "/x".
        request.target = head.substr(first + 1, second - first - 1);
        for (auto at = line_end + 2; at < head.size();) {
            auto end = head.find("\r\n", at);
            auto line = head.substr(at, end - at);
            at = end + 2;
            auto colon = line.find(':');
            // The blank line that ends the head has no colon and is skipped here too. When a
            // header name is repeated, the last value wins.
            if (colon == std::string::npos)
                continue;
            auto name = line.substr(0, colon);
            for (char& ch : name) ch = static_cast<char>(std::tolower(ch));
            auto value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[name] = value;
        }
        if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
            std::size_t length = std::stoul(it->second);
            std::string body(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
            // With a length of 10 and 4 bytes already buffered, only the remaining 6 are read.
            // Asking for all 10 would wait for bytes the client never sends.
            if (body.size() < length) {
                std::string rest(length - body.size(), '\0');
                asio::read(stream, asio::buffer(rest), ec);
                if (ec)
                    return;
                body += rest;
            }
            request.body = body.substr(0, length);
        }
        {
            // Recorded before the handler runs, so a client that has its answer finds the request
            // in requests().
            std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        TlsConnection connection(stream);
        handler(request, connection);
        stream.shutdown(ec);
        stream.lowest_layer().close(ec);
    }
};

LocalHttpsServer::LocalHttpsServer(Handler handler) : impl_(std::make_unique<Impl>()) {
    const auto& certs = test_certificates();
    impl_->handler = std::move(handler);
    impl_->tls.use_certificate_chain_file(certs.server_cert.string());
    impl_->tls.use_private_key_file(certs.server_key.string(), asio::ssl::context::pem);
    // Started last, because a connection may be served at once and needs the handler and the
    // certificates in place.
    impl_->accepting = std::thread([this] { impl_->accept_loop(); });
}

LocalHttpsServer::~LocalHttpsServer() {
    impl_->stop = true;
    boost::system::error_code ec;
    tcp::socket waker(impl_->io);
    waker.connect({asio::ip::address_v4::loopback(), impl_->port}, ec);
    impl_->accepting.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(impl_->mutex);
        connections.swap(impl_->connections);
    }
    // Joined without the lock, since a connection thread may still need it to record its request.
    // No thread can be added any more, as the accepting one has ended.
    for (auto& t : connections) t.join();
}

std::string LocalHttpsServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

std::vector<LocalHttpsServer::Request> LocalHttpsServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

// `headers` goes in directly before Content-Length, so each line in it must end with its own
// "\r\n". A body of "hi" gives "Content-Length: 2".
std::string LocalHttpsServer::response(std::string_view status, std::string_view body,
                                       std::string_view headers) {
    std::string out = "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers);
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

}  // namespace kelmora::testing
