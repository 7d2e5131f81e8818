/*
 * Tests the tree of Context nodes and the settings that travel through it. A root works on a
 * PMessage, and the settings of its descendants end up in there as nested messages under the node
 * names. Values enter through bound members or through setters, move upward on SaveSettings or
 * when a child is destroyed, and return when nodes of the same names are built on that message
 * again. The remaining tests cover child order and ownership, and messages handled directly or on
 * a looper's thread.
 */
#include "base/attributes/Context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <vector>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "base/geometry/PRect.h"
#include "base/messaging/PLooper.h"
#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"

namespace {

// A settings node as the editor declares one: bound members read at construction.
class Prefs : public Context {
public:
    Prefs(Context* parent, const char* name, int32_t priority = kDefaultPriority)
        : Context(parent, name, false, priority) {
        // Must run in this body: the binders are members, so they exist only after the base
        // constructor has finished.
        ReadFromContext(this);
    }
    // The node owns the text behind path, whether it was restored by the binder or put there by a
    // test, and releases it with free.
    ~Prefs() override { std::free(path); }

    int32_t volume = 0;
    // The callback receives the value that was read, be it stored or default.
    AttributeBinder volumeBinder{
        this,     &volume, sizeof(volume),
        "volume", 100,     [this](int32_t value) { changes.push_back(value); }};
    int8_t small = 0;
    AttributeBinder smallBinder{this, &small, sizeof(small), "small", -2};
    uint8_t flags = 0;
    AttributeBinder flagsBinder{this, &flags, sizeof(flags), "flags", 0x80};
    int16_t detune = 0;
    AttributeBinder detuneBinder{this, &detune, sizeof(detune), "detune", -30};
    int64_t stamp = 0;
    AttributeBinder stampBinder{this, &stamp, sizeof(stamp), "stamp", 1};
    float gain = 0;
    AttributeBinder gainBinder{this, &gain, sizeof(gain), "gain", 0.5f};
    // One default serves the whole array; the element count follows from the size passed to the
    // binder.
    int16_t steps[4] = {};
    AttributeBinder stepsBinder{this, steps, sizeof(steps), "steps", 0};
    char label[6] = {};
    AttributeBinder labelBinder{this, label, sizeof(label), "label", "lbl"};
    // Here sizeof(path) is the size of a pointer, not of the text: the binder stores the address
    // of an allocated copy, whereas label holds its characters in place.
    char* path = nullptr;
    AttributeBinder pathBinder{this, &path, sizeof(path), "path", "/tmp"};
    PString user;
    AttributeBinder userBinder{this, &user, sizeof(user), "user", "nobody"};
    // Rectangles of an array are stored as separate fields with the index appended, frames_0 to
    // frames_2.
    PRect frames[3];
    AttributeBinder framesBinder{this, frames, sizeof(frames), "frames", PRect(0, 0, 10, 10)};
    double ratio = 0.25;
    AttributeBinder ratioBinder{this, &ratio, sizeof(ratio), "ratio", 9.0};

    // Declared after the binders that use it, yet constructed before the constructor body, so the
    // callback finds a live vector when ReadFromContext calls it. A binder that called back from
    // its own constructor would come too early.
    std::vector<int32_t> changes;
};

TEST(Context, ChildrenAreOrderedByPriorityKeepingInsertionOrder) {
    // Local nodes are destroyed in reverse order, so the children leave the tree before their
    // root. A root that went first would delete the children it owns, which is possible only for
    // nodes on the heap.
    Context root(nullptr, "root", false);
    Context first(&root, "first", false, 50);
    Context second(&root, "second", false, 60);
    Context third(&root, "third", false, 50);
    ASSERT_EQ(root.CountChildren(), 3);
    // The higher priority comes first: 60 before both nodes with 50, which keep the order of their
    // creation.
    EXPECT_EQ(root.ChildAt(0), &second);
    EXPECT_EQ(root.ChildAt(1), &first);
    EXPECT_EQ(root.ChildAt(2), &third);
    EXPECT_EQ(third.Root(), &root);

    Context grandchild(&first, "deep", false, 5);
    // The search descends below the direct children; "deep" is a child of first.
    EXPECT_EQ(root.FindChild("deep"), &grandchild);
    EXPECT_EQ(root.FindChild("missing"), nullptr);
    // A static lookup by name over the nodes of the process, which needs no root to start from.
    EXPECT_EQ(Context::FindContext("second"), &second);
}

TEST(Context, BoundVariablesTakeDefaultsAndStoreThem) {
    // Declared before the nodes so that it outlives them: they use it while alive, and a child
    // still writes its settings upward when destroyed.
    PMessage settings;
    Context app(&settings, "app", false, 50);
    Prefs prefs(&app, "Editor");
    EXPECT_EQ(prefs.volume, 100);
    // Applying a default calls the callback as well, and just once.
    EXPECT_EQ(prefs.changes, std::vector<int32_t>{100});
    EXPECT_EQ(prefs.small, -2);
    EXPECT_EQ(prefs.flags, 0x80);
    EXPECT_EQ(prefs.detune, -30);
    EXPECT_EQ(prefs.stamp, 1);
    EXPECT_EQ(prefs.gain, 0.5f);
    EXPECT_STREQ(prefs.label, "lbl");
    ASSERT_NE(prefs.path, nullptr);
    EXPECT_STREQ(prefs.path, "/tmp");
    EXPECT_TRUE(prefs.user == "nobody");
    EXPECT_EQ(prefs.frames[2], PRect(0, 0, 10, 10));
    EXPECT_EQ(prefs.ratio, 0.25);  // doubles are not restored

    // Defaults are stored as they are read.
    ASSERT_NE(prefs.Settings(), nullptr);
    EXPECT_EQ(prefs.Settings()->GetInt32("volume"), 100);
    EXPECT_EQ(prefs.Settings()->CountFieldsNamed("frames_0"), 1);
    EXPECT_EQ(prefs.Settings()->CountFieldsNamed("frames_2"), 1);
    EXPECT_EQ(prefs.Settings()->CountFieldsNamed("ratio"), 0);
}

TEST(Context, SettingsRoundTripThroughTheRootMessage) {
    // Lives outside the block, because the second half of the test builds a new tree from it after
    // the first is gone.
    PMessage saved;
    {
        PMessage settings;
        Context app(&settings, "app", false, 50);
        Prefs prefs(&app, "Editor");
        // Plain assignments that bypass the setters: SaveSettings has to collect the values from
        // the bound members itself.
        prefs.volume = 7;
        prefs.small = 3;
        prefs.flags = 1;
        prefs.detune = 12;
        prefs.stamp = 1LL << 40;
        prefs.gain = 2.5f;
        for (int i = 0; i < 4; ++i) prefs.steps[i] = static_cast<int16_t>(i * 10);
        // Five characters and the terminator fill label exactly.
        std::strcpy(prefs.label, "abcde");
        // The replacement has to come from malloc, because the destructor passes path to free. Six
        // bytes hold "/home" and its terminator.
        std::free(prefs.path);
        prefs.path = static_cast<char*>(std::malloc(6));
        std::strcpy(prefs.path, "/home");
        prefs.user = "someone";
        prefs.frames[1] = PRect(5, 6, 7, 8);
        // The last argument decides whether an item is saved: GenID turns up in the message below,
        // scratch does not.
        prefs.SetDataItem(new DataItem(int32_t{42}), "GenID", true);
        prefs.SetDataItem(new DataItem(int32_t{43}), "scratch", false);
        // Writes to another message than the one the tree works on; settings disappears with this
        // block.
        app.SaveSettings(&saved);
    }
    // The tree lives in the root's settings as nested messages.
    PMessage* editor = saved.GetMessage("Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetInt32("volume"), 7);
    EXPECT_EQ(editor->CountFieldsNamed("scratch"), 0);

    PBuffer record;
    ASSERT_EQ(editor->FindBuffer("GenID", &record), 0);
    // Unflatten reads from the current position, so the buffer has to be rewound first.
    record.position = 0;
    DataItem genId;
    EXPECT_EQ(genId.Unflatten(record), 0);
    EXPECT_EQ(genId.AsInt32(), 42);

    Context app(&saved, "app", false, 50);
    Prefs prefs(&app, "Editor");
    EXPECT_EQ(prefs.volume, 7);
    // The callback sees the stored 7 only; the default of 100 is not applied beforehand.
    EXPECT_EQ(prefs.changes, std::vector<int32_t>{7});
    EXPECT_EQ(prefs.small, 3);
    EXPECT_EQ(prefs.flags, 1);
    EXPECT_EQ(prefs.detune, 12);
    EXPECT_EQ(prefs.stamp, 1LL << 40);
    EXPECT_EQ(prefs.gain, 2.5f);
    EXPECT_EQ(prefs.steps[3], 30);
    EXPECT_STREQ(prefs.label, "abcde");
    EXPECT_STREQ(prefs.path, "/home");
    EXPECT_TRUE(prefs.user == "someone");
    EXPECT_EQ(prefs.frames[1], PRect(5, 6, 7, 8));
    // Never changed before saving, so the default that was stored returns.
    EXPECT_EQ(prefs.frames[0], PRect(0, 0, 10, 10));
}

// Binds a whole node as a single variable. inner has no parent and fills itself with its own
// defaults first; its saved state arrives only when Holder's constructor body reads innerBinder.
// inner is declared before the binder, which keeps its address.
class Holder : public Context {
public:
    Holder(Context* parent, const char* name) : Context(parent, name, false) {
        ReadFromContext(this);
    }
    Prefs inner{nullptr, "inner"};
    // The cast selects the binder constructor for objects, which needs no size or default.
    AttributeBinder innerBinder{this, static_cast<Object*>(&inner), "inner"};
};

TEST(Context, ObjectVariablesTravelAsTheirFlattenedRecord) {
    PMessage settings;
    {
        Context app(&settings, "app", false, 50);
        Holder holder(&app, "holder");
        holder.inner.volume = 55;
        holder.inner.user = "inside";
        // With a null target the values go into the settings the tree already works on, here the
        // message declared outside the block.
        app.SaveSettings(nullptr);
    }
    Context app(&settings, "app", false, 50);
    Holder holder(&app, "holder");
    EXPECT_EQ(holder.inner.volume, 55);
    EXPECT_TRUE(holder.inner.user == "inside");
}

TEST(Context, TransientChildrenAreNeverStoredUpward) {
    PMessage settings;
    Context app(&settings, "app", false, 50);
    {
        Prefs scratch(&app, "scratch");
        // Three routes upward are tried: saving from the root, saving from the node itself, and
        // destroying it at the end of the block. None may leave a "scratch" field.
        scratch.SetTransient(true);
        scratch.volume = 1;
        app.SaveSettings(nullptr);
        EXPECT_EQ(settings.CountFieldsNamed("scratch"), 0);
        scratch.SaveSettings(nullptr);
        EXPECT_EQ(settings.CountFieldsNamed("scratch"), 0);
    }
    EXPECT_EQ(settings.CountFieldsNamed("scratch"), 0);

    {
        Prefs kept(&app, "kept");
        // Goes straight into the node's settings, so it is there to be stored without a
        // SaveSettings call.
        kept.SetInt32("direct", 4);
    }
    // A destroyed child stores its settings (not its bound values) into the ancestor.
    ASSERT_NE(settings.GetMessage("kept"), nullptr);
    EXPECT_EQ(settings.GetMessage("kept")->GetInt32("direct"), 4);

    // Saving a root into its own settings message copies nothing.
    app.SetInt32("root", 9);
    app.SaveSettings(&settings);
    EXPECT_EQ(settings.GetInt32("root"), 9);
}

TEST(Context, ChildrenOfAncestorsWithoutSettingsStartWithout) {
    // A null parent makes a root without a message, and its child finds nothing to attach its
    // settings to.
    Context root(nullptr, "bare", false);
    Context child(&root, "child", false);
    EXPECT_EQ(child.Settings(), nullptr);
    child.SaveSettings(nullptr);  // nowhere to store: nothing happens
    EXPECT_EQ(root.Settings(), nullptr);
}

TEST(Context, DestroyingAParentDeletesOwnedChildrenAndDetachesOthers) {
    PMessage settings;
    // On the heap because the parent has to be destroyed while its children still exist.
    auto* app = new Context(&settings, "app", false, 50);
    auto* owned = new Prefs(app, "owned", 50);
    owned->volume = 3;
    owned->SetInt32("marker", 1);
    // Given priority 5 where the other child has 50. This node is only detached, so the test has
    // to delete it itself.
    auto* borrowed = new Context(app, "borrowed", false, 5);
    delete app;
    // The owned child stored its settings on the way out.
    ASSERT_NE(settings.GetMessage("owned"), nullptr);
    EXPECT_EQ(settings.GetMessage("owned")->GetInt32("marker"), 1);
    EXPECT_EQ(Context::FindContext("owned"), nullptr);
    // The detached child lives on and no longer reaches its deleted parent.
    EXPECT_EQ(Context::FindContext("borrowed"), borrowed);
    EXPECT_EQ(borrowed->Parent(), nullptr);
    delete borrowed;
}

TEST(Context, GettersStoreDefaultsAndSettersReplaceEveryField) {
    Context node(nullptr, "getters", false);
    // The node starts without settings; the first setter creates them.
    node.SetString("value", "text");
    // The stored field is a string, so the integer getter does not accept it. It returns the
    // default and stores that in place of the string, leaving one field of this name.
    EXPECT_EQ(node.GetInt32("value", 4), 4);
    EXPECT_EQ(node.Settings()->CountFieldsNamed("value"), 1);
    EXPECT_EQ(node.Settings()->GetInt32("value"), 4);

    // A null default is returned but not stored, unlike the text two lines below.
    EXPECT_EQ(node.GetString("absent", nullptr), nullptr);
    EXPECT_EQ(node.Settings()->CountFieldsNamed("absent"), 0);
    EXPECT_STREQ(node.GetString("absent", "dflt"), "dflt");
    // The first default was stored by the previous call, so this one is ignored.
    EXPECT_STREQ(node.GetString("absent", "other"), "dflt");

    EXPECT_EQ(node.GetFloat("f", 0.5f), 0.5f);
    EXPECT_EQ(node.GetInt64("wide", -1), -1);
    EXPECT_EQ(node.GetRect("r", PRect(1, 1, 2, 2)), PRect(1, 1, 2, 2));

    PBuffer buffer;
    buffer.WriteInt32(12345);
    // A missing name gives -1 and leaves the caller's buffer alone, with the position still behind
    // the four bytes written.
    EXPECT_EQ(node.GetBuffer("blob", buffer), -1);
    EXPECT_EQ(buffer.position, 4);  // untouched
    PBuffer stored;
    stored.WriteInt16(7);
    node.SetBuffer("blob", stored);
    ASSERT_EQ(node.GetBuffer("blob", buffer), 0);
    // The position is at the end, behind the two bytes of the 16-bit value, so a caller has to
    // reset it before reading.
    EXPECT_EQ(buffer.position, 2);
    EXPECT_EQ(buffer.size, 2);
    EXPECT_EQ(buffer.data[0], 7);

    PMessage nested(FourCC("nest"));
    nested.AddInt32("x", 1);
    node.SetMessage("m", &nested);
    PMessage out;
    out.AddInt32("old", 1);
    ASSERT_EQ(node.GetMessage("m", &out), 0);
    // Fetching replaces the content of out instead of adding to it.
    EXPECT_EQ(out.CountFieldsNamed("old"), 0);
    EXPECT_EQ(out.GetInt32("x"), 1);
    EXPECT_EQ(node.GetMessage("none", &out), -1);
}

TEST(Context, SettersTakeValuesTheSettingItselfHolds) {
    Context node(nullptr, "self", false);
    const char* text = "a text longer than what a field keeps inline";
    node.SetString("name", text);
    // The argument points into the very field that is being replaced, so the setter must take its
    // copy before it removes the old one. The text is too long to be kept inline, so its memory
    // would go with the field.
    node.SetString("name", node.GetString("name", nullptr));
    EXPECT_STREQ(node.GetString("name", nullptr), text);

    PMessage nested(FourCC("nest"));
    nested.AddString("inner", text);
    node.SetMessage("m", &nested);
    const message_field* field = node.Settings()->FindField("m", FourCC("MSGG"), 0);
    ASSERT_NE(field, nullptr);
    // The same case for a nested message: field->Message() belongs to the field that this call
    // replaces.
    node.SetMessage("m", field->Message());
    PMessage out;
    ASSERT_EQ(node.GetMessage("m", &out), 0);
    EXPECT_STREQ(out.GetString("inner"), text);
    EXPECT_EQ(node.Settings()->CountFieldsNamed("m"), 1);
}

TEST(Context, SharedSettingsLiveInTheParent) {
    PMessage settings;
    Context app(&settings, "app", false, 50);
    Context recent(&app, "recent", false);
    PMessage entries;
    entries.AddString("entry", "a.snth");
    // Stored in the parent's settings under the node's name with "_shared" appended, outside the
    // node's own message.
    recent.StoreSharedSettings(&entries);
    // A null message leaves the entries stored before in place.
    recent.StoreSharedSettings(nullptr);
    ASSERT_NE(settings.GetMessage("recent_shared"), nullptr);
    PMessage loaded;
    ASSERT_EQ(recent.LoadSharedSettings(&loaded), 0);
    EXPECT_STREQ(loaded.GetString("entry"), "a.snth");
    EXPECT_EQ(app.LoadSharedSettings(&loaded), -1);  // a root has no parent
}

TEST(Context, SynchronousAndAsynchronousSends) {
    Context node(nullptr, "sender-node", false);
    EXPECT_FALSE(node.SendWhat(FourCC("none"), false, 0));  // no handler

    std::promise<std::pair<uint32_t, uint32_t>> delivered;
    node.SetMessageHandler([&](Context*, PMessage* msg) {
        if (msg->what == FourCC("sync")) return true;
        if (msg->what == FourCC("late")) delivered.set_value({msg->what, CurrentThreadId()});
        return true;
    });
    EXPECT_TRUE(node.SendWhat(FourCC("sync"), false, 0));
    // A synchronous send without a looper runs the handler on the calling thread and does not
    // create one.
    EXPECT_EQ(node.Looper(), nullptr);

    PMessage msg(FourCC("late"));
    // The asynchronous send creates the looper. It returns false here although the handler answers
    // true, so the return value does not tell whether the message will be handled.
    EXPECT_FALSE(node.SendMessage(&msg, true, 2000));
    ASSERT_NE(node.Looper(), nullptr);
    EXPECT_EQ(msg.what, Context::kWhatSend);  // the caller's message keeps the changes
    EXPECT_EQ(msg.GetInt32("original_what"), static_cast<int32_t>(FourCC("late")));

    // May be fetched after the send: the promise keeps a value that was set earlier. The time
    // limit turns a lost message into a failure instead of a hang.
    auto future = delivered.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto [what, thread] = future.get();
    EXPECT_EQ(what, FourCC("late"));
    EXPECT_NE(thread, CurrentThreadId());
    // With a looper every send is posted.
    EXPECT_TRUE(node.SendWhat(FourCC("sync"), false, 0));
}

TEST(Context, LoopersHandMessagesToTheirTargetContext) {
    Context target(nullptr, "looper-target", false);
    std::promise<uint32_t> delivered;
    target.SetMessageHandler([&](Context* self, PMessage* msg) {
        EXPECT_EQ(self, &target);
        delivered.set_value(msg->what);
        return true;
    });
    // Allocated with new and not deleted here, because Quit does that.
    auto* looper = new PLooper("target-test");
    looper->Run();
    looper->PostMessage(FourCC("tgt!"), &target);
    auto future = delivered.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    looper->Quit();  // deletes the looper
    // The value lives in the state shared with the promise, so it can be read after the looper is
    // gone.
    EXPECT_EQ(future.get(), FourCC("tgt!"));
}

}  // namespace
