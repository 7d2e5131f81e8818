// The online exchange against the tests' local HTTPS server: the download of everyone's
// shared presets into "Online Presets", and the upload of the user's shared presets when
// the store closes (tried again at the next close when it failed).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/context/presets/PresetDB.h"
#include "platform/Https.h"
#include "tests/editor/context/presets/PresetBankFiles.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/WaitUntil.h"

using namespace presettest;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kOnlineBit = 0x80000000ull;
constexpr uint64_t kOtherMachine = uint64_t{0x5} << 32;
constexpr uint64_t kOwnMachine = uint64_t{kMachine} << 32;

std::string Bytes(const PBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data),
                       static_cast<size_t>(buffer.position));
}

// Records of other users' presets, as the exchange hands them out.
PBuffer TwoRecords(uint64_t firstId = kOtherMachine | 1) {
    PBuffer payload;
    AppendRecord(
        payload,
        {Text("name", "Warm Pad"), ULongLong("id", firstId), Long("flgs", 8), Text("auth", "Zoe")},
        "pad sound");
    AppendRecord(payload,
                 {Text("name", "Bass One"), ULongLong("id", kOtherMachine | 2), Long("flgs", 0xB),
                  Text("auth", "Ann")},
                 "bass sound");
    return payload;
}

void WriteUserDb(const std::string& root,
                 std::initializer_list<std::pair<uint64_t, uint32_t>> entries) {
    PBuffer bytes;
    for (const auto& [id, flags] : entries) bytes.WriteUInt64(id).WriteUInt32(flags);
    WriteFile(root + "/User.db", bytes);
}

// The bank of a local user preset.
void WriteBank(const std::string& path, const char* name, uint64_t id, const char* author) {
    PBuffer payload;
    AppendRecord(payload, {Text("name", name), ULongLong("id", id), Text("auth", author)},
                 std::string("sound of ") + name);
    PBuffer bank;
    AppendContainer(bank, payload);
    WriteFile(path, bank);
}

SynthPreset* Listed(PresetDB& db, const char* name) {
    return const_cast<SynthPreset*>(Named(db, name));
}

class OnlineExchange : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.Start()) GTEST_SKIP() << "python3 or openssl missing: no HTTPS test server";
        root_ = PresetsRoot();
        // A request that works never waits for its time-out: long enough that no busy
        // machine reaches it.
        Use(60000);
    }
    void TearDown() override { platform::SetHttpsSettings(platform::HttpsSettings()); }

    void Use(int32_t requestTimeoutMs) {
        platform::SetHttpsSettings(server_.Settings(requestTimeoutMs));
    }

    // Starts the download and waits for its callback; its result.
    int32_t Download(PresetDB& db) {
        auto result = std::make_shared<std::atomic<int32_t>>(1);
        db.LoadSharedPresets([result](int32_t r) { result->store(r); });
        EXPECT_TRUE(WaitUntil([&] { return result->load() != 1; }, std::chrono::seconds(20)));
        return result->load();
    }

    std::string OnlinePath() const { return root_ + "/" + PresetDB::kOnlinePresetsFolder; }

    HttpsTestServer server_;
    std::string root_;
};

TEST_F(OnlineExchange, TwoRecordsBecomeOnlineFactoryPresets) {
    PBuffer bank;
    AppendContainer(bank, TwoRecords());
    server_.AnswerWith(Bytes(bank));
    PresetDB db(root_.c_str());
    ASSERT_EQ(Download(db), 0);
    ASSERT_EQ(Names(db), (std::vector<std::string>{"Bass One", "Warm Pad"}));
    for (const SynthPreset* preset : db.Presets()) {
        EXPECT_EQ(preset->flags, kPresetOnline | kPresetFactory) << preset->name.String();
        EXPECT_NE(preset->id & kOnlineBit, 0u);
        ASSERT_NE(preset->folder, nullptr);
        EXPECT_EQ(preset->folder->path, OnlinePath().c_str());
    }
    EXPECT_EQ(SoundText(Named(db, "Warm Pad")), "pad sound");
    EXPECT_EQ(Named(db, "Warm Pad")->id, kOtherMachine | 1 | kOnlineBit);
    // The authors list is sorted once the download is in.
    ASSERT_EQ(db.Authors().CountItems(), 2);
    EXPECT_EQ(*db.Authors().ItemAt(0), "Ann");
    HttpsTestServer::Request request;
    ASSERT_TRUE(server_.RequestAt(1, request));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/getpresets.php");
}

TEST_F(OnlineExchange, AnAnswerOfOneByteOrNoneAddsNothing) {
    for (const std::string& body : {std::string("x"), std::string()}) {
        server_.AnswerWith(body);
        PresetDB db(root_.c_str());
        EXPECT_EQ(Download(db), 0);
        EXPECT_TRUE(db.Presets().IsEmpty());
        EXPECT_NE(db.FindNode(PString(OnlinePath().c_str())), nullptr);
    }
}

TEST_F(OnlineExchange, ADamagedAnswerKeepsTheRecordsBeforeTheDamage) {
    PBuffer body = TwoRecords();
    AppendBytes(body, "JUNK and more");
    server_.AnswerWith(Bytes(body));
    PresetDB db(root_.c_str());
    EXPECT_EQ(Download(db), 0);
    EXPECT_EQ(Names(db), (std::vector<std::string>{"Bass One", "Warm Pad"}));
}

// No answer: the folder is listed under its error name and the callback hears -1. The
// stalled answer would come only after Download stopped waiting: its time-out ends it.
TEST_F(OnlineExchange, WithoutAnAnswerTheFolderShowsTheError) {
    struct Case {
        const char* what;
        int32_t status;
        double stall;
        bool gone;
    };
    for (const Case& c : {Case{"404", 404, 0, false}, Case{"500", 500, 0, false},
                          Case{"stalled", 200, 30.0, false}, Case{"gone", 200, 0, true}}) {
        PBuffer bank;
        AppendContainer(bank, TwoRecords());
        server_.AnswerWith(Bytes(bank), c.status, c.stall);
        Use(c.stall > 0 ? 600 : 60000);
        if (c.gone) server_.Stop();
        PresetDB db(root_.c_str());
        db.GetOrCreateNode(PString(OnlinePath().c_str()));
        EXPECT_EQ(Download(db), -1) << c.what;
        EXPECT_TRUE(db.Presets().IsEmpty()) << c.what;
        EXPECT_NE(db.FindNode(PString((root_ + "/" + PresetDB::kOnlineErrorFolder).c_str())),
                  nullptr)
            << c.what;
    }
}

TEST_F(OnlineExchange, AnAnswerOverSixtyFourMebibytesIsRefused) {
    server_.AnswerWithFill(platform::kHttpsMaxAnswerBytes + 1);
    PresetDB db(root_.c_str());
    EXPECT_EQ(Download(db), -1);
    EXPECT_TRUE(db.Presets().IsEmpty());
}

// "User.db" gives the online presets their marks once they are in; the local presets keep
// what the user changed while the download ran.
TEST_F(OnlineExchange, TheDownloadRestoresTheMarksOfOnlinePresetsOnly) {
    WriteBank(root_ + "/Local.vorl", "Local", kOwnMachine | 3, "Me");
    WriteUserDb(root_, {{kOtherMachine | 1 | kOnlineBit, kPresetFavourite},
                        {kOwnMachine | 3, kPresetFavourite}});
    PBuffer bank;
    AppendContainer(bank, TwoRecords());
    server_.AnswerWith(Bytes(bank));
    PresetDB db(root_.c_str());
    ASSERT_EQ(Named(db, "Local")->flags, kPresetUser | kPresetFavourite);
    Listed(db, "Local")->flags &= ~kPresetFavourite;
    ASSERT_EQ(Download(db), 0);
    EXPECT_EQ(Named(db, "Warm Pad")->flags, kPresetOnline | kPresetFactory | kPresetFavourite);
    EXPECT_EQ(Named(db, "Bass One")->flags, kPresetOnline | kPresetFactory);
    EXPECT_EQ(Named(db, "Local")->flags, kPresetUser);
}

// A start without the online presets must not forget which of them are favourites.
TEST_F(OnlineExchange, AFailedDownloadKeepsTheOnlineMarksInUserDb) {
    WriteUserDb(root_, {{kOtherMachine | 1 | kOnlineBit, kPresetFavourite}});
    server_.AnswerWith("", 500);
    {
        PresetDB db(root_.c_str());
        EXPECT_EQ(Download(db), -1);
    }
    PBuffer bank;
    AppendContainer(bank, TwoRecords());
    server_.AnswerWith(Bytes(bank));
    PresetDB db(root_.c_str());
    ASSERT_EQ(Download(db), 0);
    EXPECT_EQ(Named(db, "Warm Pad")->flags, kPresetOnline | kPresetFactory | kPresetFavourite);
}

TEST(OnlineExchangeQuery, TheUploaderNameIsEscaped) {
    struct Case {
        const char* name;
        const char* query;
    };
    for (const Case& c :
         {Case{"John Doe&Co", "John_Doe%26Co"}, Case{"a-b.c_d~e", "a-b.c_d~e"},
          Case{"x/y?z#=", "x%2Fy%3Fz%23%3D"}, Case{"Zoë", "Zo%C3%AB"}, Case{"", ""}}) {
        EXPECT_EQ(PresetDB::QueryName(PString(c.name)), c.query) << c.name;
    }
}

// The shared user presets go up when the store closes after the shared set changed.
TEST_F(OnlineExchange, AChangedSharedSetIsUploadedAtClose) {
    WriteBank(root_ + "/A.vorl", "A", kOwnMachine | 3, "John Doe&Co");
    WriteBank(root_ + "/B.vorl", "B", kOwnMachine | 4, "Other");
    WriteBank(root_ + "/C.vorl", "C", kOwnMachine | 5, "Third");
    server_.AnswerWith("ok");
    {
        PresetDB db(root_.c_str());
        Listed(db, "A")->flags |= kPresetShared;
        Listed(db, "C")->flags |= kPresetShared;
        Listed(db, "B")->flags |= kPresetFavourite;
    }
    ASSERT_EQ(server_.CountRequests(), 1);
    HttpsTestServer::Request request;
    ASSERT_TRUE(server_.RequestAt(1, request));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/upload.php");
    EXPECT_EQ(request.query, "id=1234567&nm=John_Doe%26Co");
    EXPECT_EQ(request.headers["content-type"], "application/octet-stream");
    EXPECT_EQ(request.headers["content-length"], std::to_string(request.body.size()));
    ASSERT_GE(request.body.size(), 12u);
    EXPECT_EQ(request.body.substr(0, 4), "001B");
    PBuffer sent;
    sent.Borrow(request.body.data(), static_cast<int32_t>(request.body.size()));
    PBuffer payload;
    ASSERT_EQ(payload.Uncompress(sent), 0);
    PresetDB reader{PString()};
    SynthPreset first, second, none;
    ASSERT_EQ(reader.ReadRecord(&first, payload, false), 0);
    ASSERT_EQ(reader.ReadRecord(&second, payload, false), 0);
    EXPECT_EQ(reader.ReadRecord(&none, payload, false), -1);
    EXPECT_EQ(first.name, "A");
    EXPECT_EQ(SoundText(&first), "sound of A");
    EXPECT_EQ(second.name, "C");
    // Nothing changed since: the next close sends nothing.
    { PresetDB db(root_.c_str()); }
    EXPECT_EQ(server_.CountRequests(), 1);
}

// While this computer's presets are online, withdrawing all of them sends an empty set.
TEST_F(OnlineExchange, WithdrawingEveryOwnPresetSendsAnEmptySet) {
    WriteBank(root_ + "/A.vorl", "A", kOwnMachine | 3, "Me");
    WriteUserDb(root_, {{kOwnMachine | 3, kPresetShared}});
    PBuffer bank;
    AppendContainer(bank, TwoRecords(kOwnMachine | 3));
    server_.AnswerWith(Bytes(bank));
    {
        PresetDB db(root_.c_str());
        ASSERT_EQ(Download(db), 0);
        server_.AnswerWith("ok");
        Listed(db, "A")->flags &= ~kPresetShared;
    }
    ASSERT_EQ(server_.CountRequests(), 2);
    HttpsTestServer::Request request;
    ASSERT_TRUE(server_.RequestAt(2, request));
    EXPECT_EQ(request.path, "/upload.php");
    EXPECT_EQ(request.query, "id=1234567&nm=");
    PBuffer sent;
    sent.Borrow(request.body.data(), static_cast<int32_t>(request.body.size()));
    PBuffer payload;
    ASSERT_EQ(payload.Uncompress(sent), 0);
    EXPECT_EQ(payload.size, 0);
    // Without own presets online an empty set is not sent.
    WriteUserDb(root_, {{kOwnMachine | 3, kPresetShared}});
    {
        PresetDB db(root_.c_str());
        Listed(db, "A")->flags &= ~kPresetShared;
    }
    EXPECT_EQ(server_.CountRequests(), 2);
}

// Nothing else remembers a changed set: a failed upload is tried at the next close again,
// and only until one goes through.
TEST_F(OnlineExchange, AFailedUploadIsTriedAgainAtTheNextClose) {
    WriteBank(root_ + "/A.vorl", "A", kOwnMachine | 3, "Me");
    server_.AnswerWith("", 500);
    {
        PresetDB db(root_.c_str());
        Listed(db, "A")->flags |= kPresetShared;
    }
    ASSERT_EQ(server_.CountRequests(), 1);
    EXPECT_TRUE(fs::exists(root_ + "/" + PresetDB::kUploadPendingName));
    server_.Stop();
    { PresetDB db(root_.c_str()); }
    EXPECT_TRUE(fs::exists(root_ + "/" + PresetDB::kUploadPendingName));
    HttpsTestServer back;
    ASSERT_TRUE(back.Start());
    platform::SetHttpsSettings(back.Settings());
    back.AnswerWith("ok");
    { PresetDB db(root_.c_str()); }
    ASSERT_EQ(back.CountRequests(), 1);
    HttpsTestServer::Request request;
    ASSERT_TRUE(back.RequestAt(1, request));
    EXPECT_EQ(request.path, "/upload.php");
    EXPECT_FALSE(fs::exists(root_ + "/" + PresetDB::kUploadPendingName));
    { PresetDB db(root_.c_str()); }
    EXPECT_EQ(back.CountRequests(), 1);
}

// The store closes while the server keeps the download waiting: the download stops, the
// callback is not called, and nothing of the store is touched after it is gone.
TEST_F(OnlineExchange, ClosingDuringADownloadStopsIt) {
    // The answer would come well within the time-out, and within the server's life.
    Use(50000);
    PBuffer bank;
    AppendContainer(bank, TwoRecords());
    server_.AnswerWith(Bytes(bank), 200, 40.0);
    auto called = std::make_shared<std::atomic<bool>>(false);
    {
        auto db = std::make_unique<PresetDB>(root_.c_str());
        db->LoadSharedPresets([called](int32_t) { called->store(true); });
        ASSERT_TRUE(
            WaitUntil([&] { return server_.CountRequests() == 1; }, std::chrono::seconds(10)));
        db.reset();
    }
    // The close did not wait for the answer.
    EXPECT_FALSE(server_.Answered(1));
    EXPECT_FALSE(called->load());
    // A store closed at once, before its download thread ran, waits for it all the same.
    server_.AnswerWith(Bytes(bank));
    for (int i = 0; i < 5; ++i) {
        PresetDB db(root_.c_str());
        db.LoadSharedPresets([](int32_t) {});
    }
}

}  // namespace
