/*
 * Runs a Python HTTPS server as a child process and talks to it through files in a shared folder.
 * Start spawns it and waits for the file that gives its port; the answer functions then write what
 * it should reply, and the request functions read what it has recorded. Stop ends and reaps the
 * child, and the destructor calls it as well.
 */
#include "tests/support/HttpsTestServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/SourceDir.h"
#include "tests/support/WaitUntil.h"

extern char** environ;

namespace {

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// The text of a JSON string that starts at text[at] (after its opening quote); at moves
// past the closing quote. The server writes plain ASCII with few escapes.
std::string JsonString(const std::string& text, size_t& at) {
    std::string out;
    while (at < text.size() && text[at] != '"') {
        char c = text[at++];
        if (c == '\\' && at < text.size()) {
            char e = text[at++];
            if (e == 'u' && at + 4 <= text.size()) {
                out += static_cast<char>(std::stoi(text.substr(at, 4), nullptr, 16));
                at += 4;
            } else {
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
        } else {
            out += c;
        }
    }
    // If the text ended without a closing quote, at is now one past its size; the callers'
    // searches and bounds checks then stop.
    ++at;
    return out;
}

// The string value of a key of the flat object the server writes, searched from from.
std::string JsonValue(const std::string& text, const std::string& key, size_t from = 0) {
    size_t at = text.find("\"" + key + "\": \"", from);
    if (at == std::string::npos) return std::string();
    // Skips the key and the five characters around it (a quote before, then quote, colon, space,
    // quote): 9 for "path".
    at += key.size() + 5;
    return JsonString(text, at);
}

}  // namespace

HttpsTestServer::~HttpsTestServer() {
    Stop();
}

bool HttpsTestServer::Start() {
    // One server per folder: a second start would find the first one's files.
    if (folder_.Path().empty() || port_ != 0) return false;
    // Requests to the local server must not go through a proxy. This changes the test process's
    // own environment, which the child inherits, and nothing restores it.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    std::string script = (SourceDir() / "tests/support/https_test_server.py").string();
    std::vector<std::string> words = {"python3", script, folder_.Path()};
    std::vector<char*> argv;
    // The pointers lead into words, which must stay unchanged until the spawn; the list ends with
    // a null.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        return false;
    }
    const std::string portFile = folder_.File("port");
    // The wait ends early if the child exits before it gives a port. That also returns true, so
    // the pid of -1 is what tells failure from success.
    bool up = WaitUntil(
        [&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            return Exists(portFile);
        },
        std::chrono::seconds(20));
    // After a timeout the child still runs and Stop ends it; after an early exit Stop has nothing
    // to do.
    if (!up || pid_ < 0) {
        Stop();
        return false;
    }
    port_ = std::stoi(ReadText(portFile));
    return port_ > 0;
}

platform::HttpsSettings HttpsTestServer::Settings(int32_t requestTimeoutMs) const {
    platform::HttpsSettings settings;
    // Both hosts lead to this one server, whose certificate is handed over as an extra authority.
    settings.presetHost = Host();
    settings.updateHost = Host();
    settings.extraCaFile = CertificateFile();
    settings.connectTimeoutMs = 60000;
    settings.requestTimeoutMs = requestTimeoutMs;
    return settings;
}

void HttpsTestServer::Stop() {
    // kill with 0 or -1 would signal a whole group of processes, not one child. The check also
    // lets Stop be called repeatedly.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // port_ keeps its value, so Start refuses to run again after a successful start.
    pid_ = -1;
}

void HttpsTestServer::WriteAnswer(const std::string& json) {
    // Renamed into place, so that a request never reads half of it.
    std::string part = folder_.File("answer.json.part");
    // The temporary stream closes at the end of this statement, so the text is complete before the
    // rename.
    std::ofstream(part, std::ios::binary) << json;
    std::rename(part.c_str(), folder_.File("answer.json").c_str());
}

void HttpsTestServer::AnswerWith(const std::string& body, int32_t status, double stallSeconds) {
    // Each answer gets a body file of its own, written before the JSON that names it, so a new
    // answer does not overwrite an earlier body.
    std::string name = "answer-" + std::to_string(++answers_) + ".bin";
    std::ofstream(folder_.File(name), std::ios::binary) << body;
    WriteAnswer("{\"status\": " + std::to_string(status) + ", \"body\": \"" + name +
                "\", \"stall\": " + std::to_string(stallSeconds) + "}");
}

void HttpsTestServer::AnswerWithFill(int64_t bytes, int32_t status) {
    // Just the length is passed on; no body file is written, however large the size.
    WriteAnswer("{\"status\": " + std::to_string(status) + ", \"fill\": " + std::to_string(bytes) +
                "}");
}

int32_t HttpsTestServer::CountRequests() const {
    // Requests are numbered from 1 and the count stops at the first gap: files 1, 2 and 4 give 2.
    int32_t n = 0;
    while (Exists(folder_.File("request-" + std::to_string(n + 1) + ".json"))) ++n;
    return n;
}

bool HttpsTestServer::Answered(int32_t n) const {
    return Exists(folder_.File("request-" + std::to_string(n) + ".answered"));
}

bool HttpsTestServer::RequestAt(int32_t n, Request& out) const {
    std::string base = folder_.File("request-" + std::to_string(n));
    // For a request not recorded yet, out stays as it was.
    if (!Exists(base + ".json")) return false;
    std::string json = ReadText(base + ".json");
    out.method = JsonValue(json, "method");
    out.path = JsonValue(json, "path");
    out.query = JsonValue(json, "query");
    // A Request used before would otherwise keep its old headers.
    out.headers.clear();
    size_t headers = json.find("\"headers\": {");
    if (headers != std::string::npos) {
        // The searched text is 12 characters long, so at starts just after the brace.
        size_t at = headers + 12;
        // Each round reads a name and its value. JsonString consumes the quoted text whole, so a
        // brace inside a value does not end the loop.
        while (at < json.size() && json[at] != '}') {
            size_t open = json.find('"', at);
            if (open == std::string::npos) break;
            at = open + 1;
            std::string name = JsonString(json, at);
            size_t valueOpen = json.find('"', at);
            if (valueOpen == std::string::npos) break;
            at = valueOpen + 1;
            out.headers[name] = JsonString(json, at);
            while (at < json.size() && (json[at] == ',' || json[at] == ' ')) ++at;
        }
    }
    // Empty when there is no body file.
    out.body = ReadText(base + ".body");
    return true;
}
