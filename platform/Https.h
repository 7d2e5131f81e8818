#pragma once
// HTTPS requests to the program's two servers (the update server and the preset server)
// over libcurl. Certificates and host names are always verified; the system's trusted
// certificates are used, and one more certificate file may be named to trust besides them.
// Only the fixed requests below are sent: a caller chooses the kind and may add a query,
// never the host or the path. Each call keeps no state and may run on any thread.

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {

// The request kinds: below kHttpsPresetKinds they go to the update server, from there to
// the preset server.
constexpr uint8_t kHttpsUpdateCheck = 2;
constexpr uint8_t kHttpsPresetKinds = 100;
constexpr uint8_t kHttpsGetPresets = 100;
constexpr uint8_t kHttpsUploadPresets = 101;

// An answer longer than this is refused.
constexpr int64_t kHttpsMaxAnswerBytes = int64_t{64} << 20;

struct HttpsSettings {
    // "name" or "name:port" (port 443 when none); empty: no server, every request fails.
    std::string updateHost;
    std::string presetHost;
    // A PEM file of certificates trusted besides the system's; empty for none.
    std::string extraCaFile;
    // For the connection alone, and for the whole request from its start to the last
    // byte of the answer.
    int32_t connectTimeoutMs = 10000;
    int32_t requestTimeoutMs = 60000;
};

// What the requests from now on use. Safe from any thread; a request under way keeps
// what it started with.
void SetHttpsSettings(const HttpsSettings& settings);
HttpsSettings GetHttpsSettings();

// How an answer's bytes are kept.
enum class HttpsAnswer : uint8_t {
    kBinary,  // every byte
    kText,    // each received piece up to its first zero byte
};

// Sends the request of the kind: GET, or POST with the body (Content-Type
// application/octet-stream). A query is appended after a question mark; it must consist of
// the characters a URL's query may hold as they are (letters, digits, "-._~!$&'()*+,;=:@/?"
// and "%" before two hexadecimal digits), else nothing is sent. The answer replaces out.
// 0 when a 2xx answer arrived whole; -1 for an unknown kind, no server, a refused query, a
// connection or certificate failure, a time-out, another status, an answer over
// kHttpsMaxAnswerBytes, or when cancel became true (checked while the request waits,
// several times a second).
int32_t HttpsTransfer(uint8_t kind, const std::string* body, const char* query, HttpsAnswer mode,
                      std::string& out, const std::atomic<bool>* cancel = nullptr);

// Whether the query may be sent as it is.
bool IsHttpsQuerySafe(const char* query);

}  // namespace platform
