// The text-edit session with a recording host instead of a window: what the host hears and
// in which order, edit numbers, and edits that start while another is being finished or
// between a key's edit and its report: nothing meant for one edit reaches the next.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui/TypingTest.h"
#include "ui/core/input/UIKeyCodes.h"
#include "ui/core/window/UITextEditSession.h"

namespace {

// Runs a UITextEditSession against a host that writes down what it is told, so that tests can
// compare whole sequences. The host writes to the fixture's own record, while the callbacks of an
// edit write to the record passed to the fixture's Begin; keeping these apart shows which edit a
// report reached. Two one-shot hooks in the host let a test end or start an edit in the middle of
// a session call. The session owns the host, and the fixture keeps a plain pointer to it for
// setting the hooks and the refusal.
struct Told {
    std::vector<std::string> host;
    std::vector<std::pair<std::string, bool>> done;
    std::vector<std::string> changes;
};

class RecordingHost : public UITextEditHost {
public:
    explicit RecordingHost(Told& told) : told_(told) {}
    bool AcceptsEdits() override { return accepts; }
    void EditEnding(bool accept) override {
        // Recorded before the hook runs, so whatever the hook causes comes later in the list.
        told_.host.push_back(accept ? "ending accepted" : "ending");
        Once(onEnding);
    }
    void FieldShown(const PRect&) override { told_.host.push_back("shown"); }
    void FieldChanged(const PRect&) override {
        told_.host.push_back("changed");
        Once(onChanged);
    }
    void FieldGone(const PRect&) override { told_.host.push_back("gone"); }

    bool accepts = true;
    // Run once, from inside the call, as another thread's work would slip in there.
    std::function<void()> onEnding, onChanged;

private:
    static void Once(std::function<void()>& f) {
        // The hook is emptied before it runs, so an edit ended or started inside it cannot set it
        // off again. The local copy keeps the function alive while it runs.
        if (auto run = std::exchange(f, nullptr)) run();
    }
    Told& told_;
};

class TextEditSessionTest : public TypingTest {
protected:
    TextEditSessionTest() {
        auto recording = std::make_unique<RecordingHost>(told);
        // Taken before ownership moves into the session; the pointer is good for as long as the
        // session lives.
        host = recording.get();
        session = std::make_unique<UITextEditSession>(std::move(recording));
    }
    // The callbacks keep a reference to the record, so it must outlive the edit. Tests therefore
    // end or abort an edit before its record goes out of scope.
    uint64_t Begin(const char* text, Told& to) {
        return session->Begin(
            PRect(10, 30, 210, 52), text,
            [&to](const PString& t, bool accepted) { to.done.emplace_back(t.String(), accepted); },
            [&to](const PString& t, char) { to.changes.emplace_back(t.String()); }, nullptr, false,
            0x1);
    }

    // Declared before the session: members are destroyed in reverse order, so the record outlives
    // the host that refers to it.
    Told told;
    RecordingHost* host = nullptr;
    std::unique_ptr<UITextEditSession> session;
};

TEST_F(TextEditSessionTest, TheHostHearsEachEndInOrderAndTheCallerOnce) {
    struct Case {
        const char* what;
        std::function<void(UITextEditSession&)> end;
        std::vector<std::string> host;
        std::vector<std::pair<std::string, bool>> done;
    };
    // Typing "b" gives the first "changed" in each list. Enter and Escape add a second one, since
    // the key reports the field before it ends the edit. The press at (1, 1) lies outside the
    // field, commits the text and returns false. Abort reports the field gone but tells neither
    // the host of an ending nor the caller of a result.
    const std::vector<Case> cases = {
        {"ended accepted",
         [](UITextEditSession& s) { s.End(true); },
         {"shown", "changed", "ending accepted", "gone"},
         {{"b", true}}},
        {"ended",
         [](UITextEditSession& s) { s.End(false); },
         {"shown", "changed", "ending", "gone"},
         {{"b", false}}},
        {"Enter",
         [](UITextEditSession& s) { EXPECT_TRUE(s.KeyDown(UI_KEY_RETURN, 0)); },
         {"shown", "changed", "changed", "ending accepted", "gone"},
         {{"b", true}}},
        {"Escape",
         [](UITextEditSession& s) { EXPECT_TRUE(s.KeyDown(UI_KEY_ESCAPE, 0)); },
         {"shown", "changed", "changed", "ending", "gone"},
         {{"b", false}}},
        {"a press outside",
         [](UITextEditSession& s) { EXPECT_FALSE(s.Press(PPoint(1, 1), 1, 0)); },
         {"shown", "changed", "ending accepted", "gone"},
         {{"b", true}}},
        {"aborted", [](UITextEditSession& s) { s.Abort(); }, {"shown", "changed", "gone"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One session and host serve all the cases, so the host's record has to start empty each
        // time.
        told = Told{};
        Told caller;
        const uint64_t number = Begin("a", caller);
        ASSERT_NE(number, 0u);
        EXPECT_EQ(session->EditNumber(), number);
        EXPECT_TRUE(session->Input("b"));  // replaces the text, all selected at the start
        c.end(*session);
        EXPECT_EQ(told.host, c.host);
        EXPECT_EQ(caller.done, c.done);
        EXPECT_FALSE(session->Running());
        EXPECT_EQ(session->EditNumber(), 0u);
        session->End(true);
        session->Abort();
        EXPECT_EQ(caller.done, c.done) << "ending again tells nobody";
        EXPECT_FALSE(session->Input("c")) << "no edit runs";
    }
}

TEST_F(TextEditSessionTest, EveryEditHasItsOwnNumberAndARefusingHostStartsNone) {
    Told a, b;
    const uint64_t first = Begin("a", a);
    // Starting an edit while one runs ends the running one as accepted, and its caller gets its
    // own text.
    const uint64_t second = Begin("b", b);
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_EQ(a.done, (std::vector<std::pair<std::string, bool>>{{"a", true}}))
        << "the second commits the first";
    session->Abort();

    host->accepts = false;
    told = Told{};
    // A refused Begin returns 0, which is also what EditNumber gives while no edit runs. The host
    // hears nothing, not even that a field was shown.
    EXPECT_EQ(Begin("c", a), 0u);
    EXPECT_FALSE(session->Running());
    EXPECT_TRUE(told.host.empty());
}

TEST_F(TextEditSessionTest, AnEditStartedWhileTheLastOneIsFinishingKeepsItsOwnField) {
    // The platform, told that the first edit ends, starts the next one on the same thread.
    Told first, second;
    Begin("first", first);
    // The hook runs inside End, after the host hears of the ending and before End returns. End
    // must therefore hold on to the first edit's text and callback: reading the session's current
    // edit afterwards would report "second" to the first caller or close the new field.
    host->onEnding = [&] { Begin("second", second); };
    session->End(true);
    EXPECT_EQ(first.done, (std::vector<std::pair<std::string, bool>>{{"first", true}}));
    ASSERT_TRUE(session->Running());
    EXPECT_EQ(session->Text(), PString("second"));
    EXPECT_TRUE(second.done.empty());
    // Escape now has to reach the second caller, which shows that the new edit kept its own
    // callback as well as its text.
    session->KeyDown(UI_KEY_ESCAPE, 0);
    EXPECT_EQ(second.done, (std::vector<std::pair<std::string, bool>>{{"second", false}}));
}

TEST_F(TextEditSessionTest, WhatAKeyDidStaysWithItsEdit) {
    // Between a key's edit of the field and its report or commit, another thread ends the
    // edit and starts the next.
    struct Case {
        const char* what;
        std::function<void(UITextEditSession&)> input;
    };
    const Case cases[] = {
        {"typed text is not reported to the next edit", [](UITextEditSession& s) { s.Input("x"); }},
        {"a key is not reported to the next edit", [](UITextEditSession& s) { s.KeyDown('x', 0); }},
        {"Enter does not commit the next edit",
         [](UITextEditSession& s) { s.KeyDown(UI_KEY_RETURN, 0); }},
        {"Escape does not cancel the next edit",
         [](UITextEditSession& s) { s.KeyDown(UI_KEY_ESCAPE, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Told first, next;
        Begin("a", first);
        // Runs from FieldChanged, when the input has altered the field of "a" but has not yet
        // finished its own work. When control returns to the input call, the running edit is "b".
        host->onChanged = [&] {
            session->End(true);
            Begin("b", next);
        };
        c.input(*session);
        EXPECT_TRUE(session->Running());
        EXPECT_EQ(session->Text(), PString("b"));
        EXPECT_TRUE(next.changes.empty());
        EXPECT_TRUE(next.done.empty());
        // The one result comes from End in the hook; Enter and Escape must not add another for an
        // edit that is already over.
        EXPECT_EQ(first.done.size(), 1u);
        // Ends "b" while its record still exists, and leaves the session idle for the next case.
        session->Abort();
    }
}

}  // namespace
