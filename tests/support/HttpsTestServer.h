#pragma once
// The tests' local HTTPS server (tests/support/https_test_server.py) on 127.0.0.1: started
// with a certificate of its own made at start, told what to answer, and asked what it was
// sent. Start() is false when python3 or openssl is missing or the server did not come up;
// a server is started once (a stopped one stays stopped).

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/Https.h"
#include "tests/support/TestFolder.h"

class HttpsTestServer {
public:
    HttpsTestServer() = default;
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // Also clears the proxy variables: a proxy of the machine would stand between the
    // requests and this server.
    bool Start();
    // Ends the server; its port then refuses connections.
    void Stop();

    // "127.0.0.1:port"
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    int32_t Port() const { return port_; }
    // The certificate to trust.
    std::string CertificateFile() const { return folder_.File("cert.pem"); }
    // Settings that send both servers' requests here, trusting its certificate. The
    // connection's time-out is longer than any busy machine takes to connect.
    platform::HttpsSettings Settings(int32_t requestTimeoutMs = 60000) const;

    // What the next requests are answered with.
    void AnswerWith(const std::string& body, int32_t status = 200, double stallSeconds = 0);
    void AnswerWithFill(int64_t bytes, int32_t status = 200);

    struct Request {
        std::string method;
        std::string path;
        std::string query;
        std::map<std::string, std::string> headers;  // lower-case names
        std::string body;
    };
    int32_t CountRequests() const;
    // Request n (from 1); false when it has not arrived.
    bool RequestAt(int32_t n, Request& out) const;
    // Whether the answer to request n has begun to go out (its stall is over).
    bool Answered(int32_t n) const;

private:
    void WriteAnswer(const std::string& json);

    TestFolder folder_;
    pid_t pid_ = -1;
    int32_t port_ = 0;
    int32_t answers_ = 0;
};
