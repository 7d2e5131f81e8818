// The HTTPS requests against the tests' local server: what counts as an answer, what is
// refused, and what is sent.

#include "platform/Https.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/HttpsTestServer.h"
#include "tests/support/WaitUntil.h"

using namespace platform;

namespace {

class HttpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.Start()) GTEST_SKIP() << "python3 or openssl missing: no HTTPS test server";
        Use(server_.Host());
    }
    void TearDown() override { SetHttpsSettings(HttpsSettings()); }

    // A request that works never waits for its time-out: long enough that no busy
    // machine reaches it.
    void Use(const std::string& host, int32_t requestTimeoutMs = 60000) {
        HttpsSettings settings = server_.Settings(requestTimeoutMs);
        settings.presetHost = host;
        settings.updateHost = host;
        SetHttpsSettings(settings);
    }

    int32_t Get(std::string& out, uint8_t kind = kHttpsGetPresets, const char* query = nullptr) {
        return HttpsTransfer(kind, nullptr, query, HttpsAnswer::kBinary, out);
    }

    HttpsTestServer server_;
};

TEST_F(HttpsTest, AnAnswerReplacesTheOutputWithEveryByte) {
    const std::string body("001A\0\x01\x02 bytes", 13);
    server_.AnswerWith(body);
    std::string out = "old";
    ASSERT_EQ(Get(out), 0);
    EXPECT_EQ(out, body);
    HttpsTestServer::Request request;
    ASSERT_TRUE(server_.RequestAt(1, request));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/getpresets.php");
    EXPECT_EQ(request.query, "");
    EXPECT_EQ(request.headers["user-agent"], "WinHTTP Example/1.0");
}

TEST_F(HttpsTest, EachKindHasItsVerbAndPathAndTheQueryFollowsAQuestionMark) {
    server_.AnswerWith("1.5.4");
    std::string out;
    ASSERT_EQ(Get(out, kHttpsUpdateCheck, "v=340"), 0);
    HttpsTestServer::Request request;
    ASSERT_TRUE(server_.RequestAt(1, request));
    EXPECT_EQ(request.path, "/vorlupdatewin.php");
    EXPECT_EQ(request.query, "v=340");
    EXPECT_EQ(Get(out, 7), -1) << "no such kind";
    EXPECT_EQ(server_.CountRequests(), 1);
}

TEST_F(HttpsTest, APostSendsItsBodyAsOctetsWithItsLength) {
    server_.AnswerWith("ok");
    const std::string body("00\0B payload", 11);
    std::string out;
    ASSERT_EQ(HttpsTransfer(kHttpsUploadPresets, &body, "id=1&nm=A", HttpsAnswer::kBinary, out), 0);
    HttpsTestServer::Request request;
    ASSERT_TRUE(server_.RequestAt(1, request));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/upload.php");
    EXPECT_EQ(request.query, "id=1&nm=A");
    EXPECT_EQ(request.headers["content-type"], "application/octet-stream");
    EXPECT_EQ(request.headers["content-length"], "11");
    EXPECT_EQ(request.body, body);
}

TEST_F(HttpsTest, TextAnswersAreCutAtTheirFirstZeroByte) {
    server_.AnswerWith(std::string("1.5.4\0tail", 10));
    std::string out;
    ASSERT_EQ(HttpsTransfer(kHttpsUpdateCheck, nullptr, nullptr, HttpsAnswer::kText, out), 0);
    EXPECT_EQ(out, "1.5.4");
}

// Everything but a whole 2xx answer fails, and the output stays as it was.
TEST_F(HttpsTest, ErrorStatusesFail) {
    for (int32_t status : {404, 500, 301}) {
        server_.AnswerWith("error page", status);
        std::string out = "kept";
        EXPECT_EQ(Get(out), -1) << status;
        EXPECT_EQ(out, "kept") << status;
    }
    server_.AnswerWith("", 204);
    std::string out = "old";
    EXPECT_EQ(Get(out), 0);
    EXPECT_EQ(out, "");
}

// A request ends at its time-out: an answer stalled far past it never arrives, while one
// that comes within it does. Nothing is timed here: the stall is longer than any machine
// could hold the request up by (and shorter than the test server lives), so a failure
// can come only from the time-out; without one the answer would arrive.
TEST_F(HttpsTest, AStalledAnswerFailsAtTheTimeOut) {
    struct Case {
        int32_t timeout_ms;
        double stall_seconds;
        int32_t result;
    };
    const Case cases[] = {
        {700, 30.0, -1},
        {60000, 0.7, 0},
    };
    for (const Case& c : cases) {
        Use(server_.Host(), c.timeout_ms);
        server_.AnswerWith("late", 200, c.stall_seconds);
        std::string out;
        EXPECT_EQ(Get(out), c.result) << c.timeout_ms << " ms";
        EXPECT_EQ(out, c.result == 0 ? "late" : "") << c.timeout_ms << " ms";
    }
}

TEST_F(HttpsTest, AServerThatIsGoneFails) {
    server_.Stop();
    std::string out;
    EXPECT_EQ(Get(out), -1);
}

TEST_F(HttpsTest, AnAnswerOverTheLimitIsRefusedOneAtItIsTaken) {
    server_.AnswerWithFill(kHttpsMaxAnswerBytes + 1);
    std::string out;
    EXPECT_EQ(Get(out), -1);
    server_.AnswerWithFill(kHttpsMaxAnswerBytes);
    ASSERT_EQ(Get(out), 0);
    EXPECT_EQ(static_cast<int64_t>(out.size()), kHttpsMaxAnswerBytes);
}

// The server's certificate must be trusted and name the host asked for.
TEST_F(HttpsTest, CertificatesAndHostNamesAreVerified) {
    server_.AnswerWith("ok");
    std::string out;
    HttpsSettings settings = GetHttpsSettings();
    settings.extraCaFile.clear();
    SetHttpsSettings(settings);
    EXPECT_EQ(Get(out), -1) << "a certificate nobody trusts";
    Use("localhost:" + std::to_string(server_.Port()));
    EXPECT_EQ(Get(out), -1) << "the certificate names 127.0.0.1 only";
    Use(server_.Host());
    EXPECT_EQ(Get(out), 0);
}

// Only the query comes from the caller: nothing in it reaches the host or the path, and
// nothing is sent for a query that would need encoding or a host that is more than one.
TEST_F(HttpsTest, QueriesAndHostsThatCouldChangeTheRequestAreRefused) {
    server_.AnswerWith("ok");
    std::string out;
    for (const char* query : {"a#b", "a b", "a\r\nHost: x", "%zz", "a\\b", "\xC3\xA9"}) {
        EXPECT_FALSE(IsHttpsQuerySafe(query)) << query;
        EXPECT_EQ(Get(out, kHttpsGetPresets, query), -1) << query;
    }
    EXPECT_EQ(server_.CountRequests(), 0);
    ASSERT_EQ(Get(out, kHttpsGetPresets, "x=/../upload.php?@evil:1&y=%2F"), 0);
    HttpsTestServer::Request request;
    ASSERT_TRUE(server_.RequestAt(1, request));
    EXPECT_EQ(request.path, "/getpresets.php");
    EXPECT_EQ(request.query, "x=/../upload.php?@evil:1&y=%2F");
    for (const char* host : {"", "user@127.0.0.1", "127.0.0.1/x", "127.0.0.1?q", "a b"}) {
        Use(host);
        EXPECT_EQ(Get(out), -1) << host;
    }
    EXPECT_EQ(server_.CountRequests(), 1);
}

// Cancelled once the server holds the request, it ends with no answer: without the
// cancel, the answer would arrive (well within the time-out and the test server's life).
TEST_F(HttpsTest, ACancelledRequestEndsEarly) {
    Use(server_.Host(), 240000);
    server_.AnswerWith("late", 200, 30.0);
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        WaitUntil([&] { return server_.CountRequests() >= 1; }, std::chrono::seconds(60));
        cancel.store(true);
    });
    std::string out;
    EXPECT_EQ(HttpsTransfer(kHttpsGetPresets, nullptr, nullptr, HttpsAnswer::kBinary, out, &cancel),
              -1);
    canceller.join();
    EXPECT_TRUE(cancel.load());
    EXPECT_EQ(out, "");
    EXPECT_EQ(server_.CountRequests(), 1);
    EXPECT_FALSE(server_.Answered(1));
}

}  // namespace
