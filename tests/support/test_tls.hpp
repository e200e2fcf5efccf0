#pragma once
// A throwaway certificate authority and a server certificate for 127.0.0.1, made with Debian's
// openssl tool once per test program, and an HTTPS server on 127.0.0.1 that uses them.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kelmora::testing {

struct TestCertificates {
    std::filesystem::path ca;           // the authority's certificate (PEM), for the client
    std::filesystem::path server_cert;  // signed by it, for IP 127.0.0.1
    std::filesystem::path server_key;
};

// Made on first use in a private temporary folder; fails the test program when openssl fails.
const TestCertificates& test_certificates();

class LocalHttpsServer {
  public:
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    // The connection a handler answers on; the server closes it after the handler returns.
    class Connection {
      public:
        virtual ~Connection() = default;
        virtual bool send(std::string_view bytes) = 0;
    };

    using Handler = std::function<void(const Request&, Connection&)>;

    explicit LocalHttpsServer(Handler handler);
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    std::string url(std::string_view path) const;
    std::vector<Request> requests() const;

    // A whole response with its length.
    static std::string response(std::string_view status, std::string_view body,
                                std::string_view headers = "");

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelmora::testing
