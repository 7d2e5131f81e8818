#include "base/strings/PURL.h"

#include <gtest/gtest.h>

#include <string>

#include "base/strings/XorWords.h"

TEST(PURL, TakesAFullUrlApart) {
    PURL url("ftp://anna:secret@files.example.org:2121/dir/file.txt");
    EXPECT_STREQ(url.Scheme(), "ftp");
    EXPECT_STREQ(url.User(), "anna");
    EXPECT_STREQ(url.Password(), "secret");
    EXPECT_STREQ(url.Host(), "files.example.org");
    EXPECT_STREQ(url.PortText(), "2121");
    EXPECT_EQ(url.Port(), 2121);
    EXPECT_STREQ(url.Path(), "/dir/file.txt");
    EXPECT_STREQ(url.PathComponent(0), "dir");
    EXPECT_STREQ(url.PathComponent(1), "file.txt");
    EXPECT_EQ(url.PathComponent(2), nullptr);
    EXPECT_EQ(url.PathComponent(-1), nullptr);
    EXPECT_STREQ(url.Prefix(0), "ftp://anna:secret@files.example.org:2121");
    EXPECT_STREQ(url.Prefix(1), "ftp://anna:secret@files.example.org:2121/dir");
    EXPECT_EQ(url.Prefix(2), nullptr);
    EXPECT_STREQ(url.PathFrom(1), "file.txt");
    EXPECT_STREQ(url.PathFrom(0), "dir/file.txt");
    EXPECT_EQ(url.PathFrom(-1), nullptr);
    EXPECT_TRUE(url.IsFTP());
    EXPECT_FALSE(url.IsHTTP());
}

TEST(PURL, DefaultsForMissingParts) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* user;
        const char* password;
        const char* host;
        int32_t port;
        const char* path;
    } cases[] = {
        {"ftp://files.example.org/dir/file.txt", "ftp", "", "", "files.example.org", 21,
         "/dir/file.txt"},
        {"https://example.org", "https", "", "", "example.org", 80, "/"},
        {"HTTP://example.org/", "HTTP", "", "", "example.org", 80, "/"},
        {"gopher://hole/x", "gopher", "", "", "hole", 3888, "/x"},
        {"file:///tmp/a", "file", "", "", "", 3888, "/tmp/a"},
        {"bob@host:99", "", "bob", "", "host", 99, "/"},
        {"http://user@host/a@b", "http", "user", "", "host", 80, "/a@b"},
        {"http://host/mail@box", "http", "", "", "host", 80, "/mail@box"},
        {"mailto:x@y", "", "mailto", "x", "y", 3888, "/"},
        {"", "", "", "", "", 3888, "/"},
    };
    for (const auto& c : cases) {
        PURL url(c.text);
        EXPECT_STREQ(url.Scheme(), c.scheme) << c.text;
        EXPECT_STREQ(url.User(), c.user) << c.text;
        EXPECT_STREQ(url.Password(), c.password) << c.text;
        EXPECT_STREQ(url.Host(), c.host) << c.text;
        EXPECT_EQ(url.Port(), c.port) << c.text;
        EXPECT_STREQ(url.Path(), c.path) << c.text;
    }
    EXPECT_TRUE(PURL("FILE://x").IsFile());
    EXPECT_FALSE(PURL("fil://x").IsFile());
    EXPECT_STREQ(PURL(nullptr).String(), "");
    EXPECT_EQ(PURL("http://h:99999999999").Port(), 2147483647);
}

TEST(PURL, BuildsAndAppends) {
    PURL url("x");
    EXPECT_STREQ(url.SetParts("http", "example.org", "docs", "index.html"),
                 "example.org/docs/index.html");
    EXPECT_STREQ(url.String(), "http://example.org/docs/index.html");
    url.SetParts("ftp", "h", nullptr, "f");
    EXPECT_STREQ(url.String(), "ftp://h/f");
    url.SetParts("ftp", "h", nullptr, nullptr);
    EXPECT_STREQ(url.String(), "ftp://h");

    url.SetTo("http://h/b");
    url.AppendPath("//a");
    EXPECT_STREQ(url.String(), "http://h/b/a");
    url.AppendPath("");
    url.AppendPath(nullptr);
    EXPECT_STREQ(url.String(), "http://h/b/a");
    url.SetTo("http://h/");
    url.AppendPath("c");
    EXPECT_STREQ(url.String(), "http://h//c");
    EXPECT_STREQ(url.Host(), "h");

    PURL copy(url);
    PURL other("a");
    other = copy;
    other = other;
    EXPECT_STREQ(other.String(), "http://h//c");
    other.SetTo(nullptr);
    EXPECT_STREQ(other.String(), "");
    EXPECT_STREQ(copy.String(), "http://h//c");
}

TEST(PURL, ScratchResultsLastUntilTheNextAccessor) {
    PURL url("http://someone@example.org:8080/a/b");
    const char* host = url.Host();
    EXPECT_STREQ(host, "example.org");
    url.Reserve(2);  // large enough already: kept
    EXPECT_STREQ(host, "example.org");
    url.Reserve(1000);
    EXPECT_STREQ(url.User(), "someone");
    EXPECT_EQ(PURL::InitNetwork(), 0);
    EXPECT_EQ(url.InitCheck(), 0);
    EXPECT_TRUE(url.IsValid());
    EXPECT_FALSE(url.IsCached());
}

TEST(XorWords, XorsEveryWordAndAnswersTheCount) {
    for (int32_t count : {0, 1, 15, 16, 17, 40}) {
        int32_t words[41];
        for (int32_t i = 0; i < 41; ++i) words[i] = i * 1000 - 7;
        EXPECT_EQ(XorWords(words, 0x80000001u, count), count);
        for (int32_t i = 0; i < 41; ++i) {
            int32_t expected =
                i < count ? static_cast<int32_t>(static_cast<uint32_t>(i * 1000 - 7) ^ 0x80000001u)
                          : i * 1000 - 7;
            EXPECT_EQ(words[i], expected) << count << " " << i;
        }
    }
    int32_t word = 5;
    EXPECT_EQ(XorWords(&word, 1, -3), 0);
    EXPECT_EQ(word, 5);
}
