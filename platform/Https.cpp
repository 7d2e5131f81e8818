/*
 * Makes one blocking HTTPS request per call through libcurl and hands over the answer only if the
 * whole exchange succeeded. HttpsTransfer turns the kind into a verb and path, checks the query
 * and host, builds the URL and runs curl, which calls back into Receive for arriving bytes and
 * Progress for cancelling. Both callbacks share a Transfer on the stack of HttpsTransfer. The
 * settings are process-wide and locked; a request works on its own copy, so a change reaches only
 * requests that have not yet taken theirs.
 */
#include "platform/Https.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace platform {

namespace {

constexpr const char* kUserAgent = "WinHTTP Example/1.0";

// Held just long enough to copy the settings, not during a transfer, so changing them does not
// wait for the network.
std::mutex gSettingsLock;
HttpsSettings gSettings;

// Several threads may make the first request at once: one initialises curl and the others wait
// until that is done.
std::once_flag gCurlStarted;

struct Request {
    const char* verb;
    const char* path;
};

// False for a kind not listed here, which ends HttpsTransfer before it touches the network.
bool RequestOf(uint8_t kind, Request& request) {
    switch (kind) {
        case kHttpsUpdateCheck:
            request = {"GET", "/vorlupdatewin.php"};
            return true;
        case kHttpsGetPresets:
            request = {"GET", "/getpresets.php"};
            return true;
        case kHttpsUploadPresets:
            request = {"POST", "/upload.php"};
            return true;
        default:
            return false;
    }
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Compared by range, so the answer does not depend on the locale, and bytes outside ASCII are
// refused even where char is signed.
bool IsAlphaNumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A host name or address with an optional port: nothing that could carry a user, a path,
// a query or a second URL.
bool IsHostSafe(const std::string& host) {
    if (host.empty()) return false;
    for (char c : host) {
        if (!IsAlphaNumeric(c) && std::strchr(".-:[]", c) == nullptr) return false;
    }
    return true;
}

// What the curl callbacks work on. It owns neither out nor cancel, so both must outlive the
// transfer.
struct Transfer {
    std::string* out;
    HttpsAnswer mode;
    int64_t received = 0;
    bool tooLong = false;
    const std::atomic<bool>* cancel;
};

size_t Receive(char* data, size_t size, size_t count, void* argument) {
    auto* transfer = static_cast<Transfer*>(argument);
    size_t bytes = size * count;
    // Counts what arrived, including bytes that text mode drops below, so the limit bounds the
    // traffic and not just the kept text.
    transfer->received += static_cast<int64_t>(bytes);
    // The size option set on the handle can refuse an announced length up front; this check also
    // stops an answer that grows past the limit without announcing one.
    if (transfer->received > kHttpsMaxAnswerBytes) {
        transfer->tooLong = true;
        return 0;  // ends the transfer with an error
    }
    size_t kept = bytes;
    if (transfer->mode == HttpsAnswer::kText) {
        const void* zero = std::memchr(data, 0, bytes);
        if (zero != nullptr) kept = static_cast<size_t>(static_cast<const char*>(zero) - data);
    }
    transfer->out->append(data, kept);
    // Dropped bytes are reported as taken too, because curl ends the transfer with an error when
    // the count differs from what it delivered.
    return bytes;
}

int Progress(void* argument, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(argument);
    // A non-zero result makes curl abort, and HttpsTransfer then returns -1 as for any other
    // failure. The flag is read whenever curl calls here, so cancelling takes effect with a short
    // delay.
    return transfer->cancel != nullptr && transfer->cancel->load() ? 1 : 0;
}

// The request's URL from its parts, each set on its own, so that no part can reach into
// another.
CURLU* MakeUrl(const std::string& host, const char* path, const char* query) {
    // The caller owns the returned handle and frees it with curl_url_cleanup; on failure it is
    // freed here and null returned.
    CURLU* url = curl_url();
    if (url == nullptr) return nullptr;
    std::string base = "https://" + host + "/";
    bool made = curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
                curl_url_set(url, CURLUPART_PATH, path, 0) == CURLUE_OK &&
                (query == nullptr || curl_url_set(url, CURLUPART_QUERY, query, 0) == CURLUE_OK);
    char* scheme = nullptr;
    // The scheme is read back from the parsed URL, so the check covers what curl understood and
    // not just the text that was put together.
    if (made && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        made = std::strcmp(scheme, "https") == 0;
    } else {
        made = false;
    }
    curl_free(scheme);
    if (!made) {
        curl_url_cleanup(url);
        return nullptr;
    }
    return url;
}

}  // namespace

void SetHttpsSettings(const HttpsSettings& settings) {
    std::lock_guard<std::mutex> hold(gSettingsLock);
    gSettings = settings;
}

HttpsSettings GetHttpsSettings() {
    std::lock_guard<std::mutex> hold(gSettingsLock);
    return gSettings;
}

// Null means no query and passes. Characters outside the list are refused, among them '#', which
// would begin a fragment, as well as spaces and line breaks.
bool IsHttpsQuerySafe(const char* query) {
    if (query == nullptr) return true;
    for (const char* at = query; *at != 0; ++at) {
        char c = *at;
        if (c == '%') {
            // "%2F" passes and "%2" fails, since the terminating zero is no hex digit. The test
            // stops at the first mismatch and so does not read past the end of the string.
            if (!IsHexDigit(at[1]) || !IsHexDigit(at[2])) return false;
            at += 2;
        } else if (!IsAlphaNumeric(c) && std::strchr("-._~!$&'()*+,;=:@/?", c) == nullptr) {
            return false;
        }
    }
    return true;
}

// Returns 0 and replaces out when the server answers with a 2xx status; otherwise returns -1 and
// leaves out as it was. A POST needs a body, which may be empty but not null; for a GET the body
// is ignored.
int32_t HttpsTransfer(uint8_t kind, const std::string* body, const char* query, HttpsAnswer mode,
                      std::string& out, const std::atomic<bool>* cancel) {
    Request request{};
    if (!RequestOf(kind, request)) return -1;
    bool post = std::strcmp(request.verb, "POST") == 0;
    if (post && body == nullptr) return -1;
    if (!IsHttpsQuerySafe(query)) return -1;
    // Timeouts of zero or less in this copy are raised to 1 ms below, because curl takes 0 as its
    // default connect timeout or as no request limit at all.
    const HttpsSettings settings = GetHttpsSettings();
    const std::string& host = kind < kHttpsPresetKinds ? settings.updateHost : settings.presetHost;
    if (!IsHostSafe(host)) return -1;

    std::call_once(gCurlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURLU* url = MakeUrl(host, request.path, query);
    if (url == nullptr) return -1;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        curl_url_cleanup(url);
        return -1;
    }

    // Collected apart from out, so that an answer that breaks off midway does not reach the
    // caller.
    std::string answer;
    Transfer transfer{&answer, mode, 0, false, cancel};
    curl_slist* headers = nullptr;
    bool ready = true;
    // Remembers whether any option was refused: the request is not sent unless every one,
    // certificate checks included, was accepted.
    auto set = [&ready](CURLcode code) { ready = ready && code == CURLE_OK; };
    // The URL as built, so that the query goes out as given (the parts' setter would
    // rewrite its percent-encodings).
    char* text = nullptr;
    if (curl_url_get(url, CURLUPART_URL, &text, 0) != CURLUE_OK) ready = false;
    std::string urlText = text != nullptr ? text : "";
    curl_free(text);
    if (query != nullptr) {
        // Everything from the first '?' on gives way to the query as passed in. If there is none,
        // ready turns false and the text built here is not used.
        size_t mark = urlText.find('?');
        if (mark == std::string::npos) ready = false;
        urlText = urlText.substr(0, mark) + "?" + query;
    }
    set(curl_easy_setopt(curl, CURLOPT_URL, urlText.c_str()));
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent));
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    // Never turned off: an answer from anyone but the named server is no answer.
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    // The file joins the system's certificate folder, which stays trusted.
    if (!settings.extraCaFile.empty()) {
        set(curl_easy_setopt(curl, CURLOPT_CAINFO, settings.extraCaFile.c_str()));
    }
    set(curl_easy_setopt(
        curl, CURLOPT_CONNECTTIMEOUT_MS,
        static_cast<long>(settings.connectTimeoutMs > 0 ? settings.connectTimeoutMs : 1)));
    set(curl_easy_setopt(
        curl, CURLOPT_TIMEOUT_MS,
        static_cast<long>(settings.requestTimeoutMs > 0 ? settings.requestTimeoutMs : 1)));
    set(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(kHttpsMaxAnswerBytes)));
    set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Receive));
    set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer));
    set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
    // Curl keeps pointers to the header list and the body without copying them, so both must stay
    // unchanged until the transfer ends. The size is given explicitly because the body may contain
    // zero bytes.
    if (post) {
        headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
        // The body goes at once, without waiting for the server's leave.
        if (headers != nullptr) headers = curl_slist_append(headers, "Expect:");
        ready = ready && headers != nullptr;
        set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers));
        set(curl_easy_setopt(curl, CURLOPT_POST, 1L));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data()));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body->size())));
    }

    int32_t result = -1;
    if (ready && curl_easy_perform(curl) == CURLE_OK && !transfer.tooLong) {
        long status = 0;
        // Redirects are not followed, as curl does so only on request; a 302 is therefore a
        // failure just like a 404.
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 200 &&
            status < 300) {
            out = std::move(answer);
            result = 0;
        }
    }
    // The easy handle goes first, since it still refers to the header list freed after it.
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    curl_url_cleanup(url);
    return result;
}

}  // namespace platform
