/*
 * Checks how a plug-in unit keeps its state: saving and loading blobs, refusing damaged ones,
 * window values and render threads taken from settings, and macros that outlast a load. A blob is
 * an engine chunk, optionally followed by a preset record. The helpers build both parts without
 * the unit, using a separate engine, so a test can load known bytes and compare them with what the
 * unit saves. Whether engines have macros is a static switch shared by the whole process, so the
 * moment at which a state is made affects its bytes.
 */
#include "app/OrvexPluginUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/chunks/FourCC.h"
#include "base/messaging/PMessage.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

namespace {

// Bytes 0 to position of a buffer.
std::vector<uint8_t> Bytes(const PBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.position);
}

// Writing leaves the position at the end of the data. That position becomes the size, and the
// rewind lets a load start at byte 0.
PBuffer Readable(const std::vector<uint8_t>& bytes) {
    PBuffer buffer;
    buffer.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    buffer.size = buffer.position;
    buffer.position = 0;
    return buffer;
}

std::vector<uint8_t> Blob(OrvexPluginUnit& unit) {
    PBuffer buffer;
    unit.Flatten(buffer);
    return Bytes(buffer);
}

std::vector<uint8_t> EngineChunk(SoundManager& engine) {
    PBuffer buffer;
    engine.Flatten(buffer);
    return Bytes(buffer);
}

// A preset record as the editor writes it: 'PRST', metadata length, 0, metadata.
std::vector<uint8_t> Record(const char* metadata) {
    PBuffer buffer;
    buffer.WriteInt32(static_cast<int32_t>(FourCC("PRST")));
    // The length leaves out the terminating zero: "second" gives 6, and the whole record is 12 + 6
    // = 18 bytes.
    buffer.WriteInt32(static_cast<int32_t>(std::strlen(metadata)));
    buffer.WriteInt32(0);
    buffer.WriteBytes(metadata, static_cast<int32_t>(std::strlen(metadata)));
    return Bytes(buffer);
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A state with a different sound: the basic sound at another volume.
std::vector<uint8_t> OtherState(float volume) {
    // The volume doubles as a marker: after a load, GetVolume tells which state the unit holds.
    // The values the tests use (0.25, 0.5, 0.75) are exact in binary, so they can be compared with
    // ==.
    SoundManager engine;
    engine.CreateBasicSound();
    engine.SetVolume(volume);
    return EngineChunk(engine);
}

// Looks each macro up by its id and counts it only if it has its default name, so id kFirstMacroId
// + 0 must be called "Macro 1". A macro that is missing or renamed lowers the count.
int32_t CountMacros(SoundManager& engine) {
    VirtualControllerRoster* roster = engine.GetVirtualControllerRoster();
    int32_t n = 0;
    for (int32_t i = 0; i < VirtualControllerInstance::kMacroCount; ++i) {
        uint32_t id = VirtualControllerInstance::kFirstMacroId + static_cast<uint32_t>(i);
        if (roster->GetControllerName(id) == PString::Format("Macro %d", i + 1)) ++n;
    }
    return n;
}

// Every channel has a sound and a block renders.
void ExpectPlayable(OrvexPluginUnit& unit) {
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    SoundManager& engine = *unit.Engine();
    ASSERT_GT(engine.channels.CountItems(), 0);
    for (SoundChannel* channel : engine.channels) ASSERT_NE(channel->sound, nullptr);
    engine.SetSampleRate(48000);
    // Packed from the low byte up: status 0x90 (note on, first channel), note 60 and velocity 100,
    // together 0x643C90.
    engine.HandleMIDIMessage(0x90 | 60 << 8 | 100 << 16);
    std::vector<float> block(2 * 256);
    engine.RenderBlock(0, 256, block.data());
    // Some tests call this repeatedly on one unit, so the note must not be left held for the next
    // round.
    engine.ReleaseAllNotes(0);
}

TEST(OrvexPluginUnit, StartsWithTheDefaultSoundRenderingAndItsMacros) {
    OrvexPluginUnit unit;
    ASSERT_NE(unit.Engine(), nullptr);
    EXPECT_TRUE(unit.Engine()->renderingEnabled.load());
    EXPECT_EQ(CountMacros(*unit.Engine()), 10);
    EXPECT_FALSE(unit.HasStoredRecord());
    EXPECT_EQ(unit.lastWindowWidth, 1200.0f);
    ExpectPlayable(unit);
    // Saved before any editor or load: the engine's chunk alone.
    EXPECT_EQ(Blob(unit), EngineChunk(*unit.Engine()));
    unit.SetTempo(90.0f);
    EXPECT_EQ(unit.Engine()->GetTempo(), 90.0f);
    EXPECT_EQ(unit.Engine()->GetVirtualControllerRoster()->tempo.load(), 90.0f);
    ASSERT_NE(unit.Preview(), nullptr);
    // Repeated calls must give the same object, not a new preview each time.
    EXPECT_EQ(unit.Preview(), unit.Preview());
}

TEST(OrvexPluginUnit, LoadedStatesSaveBackByteForByte) {
    // As every unit does: states made here hold the macros, whichever test runs first.
    VirtualControllerRoster::SetMacrosEnabled(true);
    const std::vector<uint8_t> first = Concat(OtherState(0.25f), Record("first preset"));
    const std::vector<uint8_t> second = Concat(OtherState(0.75f), Record("second"));
    OrvexPluginUnit unit;
    PBuffer in = Readable(first);
    ASSERT_EQ(unit.Unflatten(in), 0);
    EXPECT_TRUE(unit.HasStoredRecord());
    EXPECT_EQ(Blob(unit), first);
    EXPECT_EQ(unit.Engine()->GetVolume(), 0.25f);

    // The second load's record replaces the first.
    PBuffer again = Readable(second);
    ASSERT_EQ(unit.Unflatten(again), 0);
    // The second record is shorter (6 bytes of metadata after 12), so leftovers of the first would
    // show in this comparison.
    EXPECT_EQ(Blob(unit), second);
    EXPECT_EQ(Bytes(unit.StoredRecord()), Record("second"));

    // A blob without a record saves without one.
    const std::vector<uint8_t> bare = OtherState(0.5f);
    PBuffer plain = Readable(bare);
    ASSERT_EQ(unit.Unflatten(plain), 0);
    EXPECT_EQ(Blob(unit), bare);
    ExpectPlayable(unit);
}

TEST(OrvexPluginUnit, SavesAndLoadsItsBlobThroughAnObjectPointer) {
    // Attribute records and settings save nested objects through Object*: they must get
    // the unit's blob (engine chunk and record), not the base record of its attributes.
    OrvexPluginUnit source;
    OrvexPluginUnit copy;
    // Made after the units switched the macros on, so that a load keeps the state as it is.
    const std::vector<uint8_t> state = Concat(OtherState(0.25f), Record("through the base"));
    Object& sourceObject = source;
    PBuffer in = Readable(state);
    ASSERT_EQ(sourceObject.Unflatten(in), 0);
    EXPECT_EQ(source.Engine()->GetVolume(), 0.25f);
    EXPECT_EQ(Bytes(source.StoredRecord()), Record("through the base"));

    PBuffer saved;
    sourceObject.Flatten(saved);
    EXPECT_EQ(Bytes(saved), state);

    Object* copyObject = &copy;
    PBuffer again = Readable(Bytes(saved));
    ASSERT_EQ(copyObject->Unflatten(again), 0);
    EXPECT_EQ(Blob(copy), state);
    EXPECT_EQ(copy.Engine()->GetVolume(), 0.25f);
    ExpectPlayable(copy);
}

TEST(OrvexPluginUnit, RefusedBlobsLeaveTheEngineAndRecordAsTheyWere) {
    const std::vector<uint8_t> good = Concat(OtherState(0.25f), Record("kept"));
    const std::vector<uint8_t> chunk = OtherState(0.75f);
    std::vector<uint8_t> wrongTag = chunk;
    // Flipping all the bits of a byte is sure to change it, whatever the tag is.
    wrongTag[0] ^= 0xFF;
    std::vector<uint8_t> cut(chunk.begin(), chunk.begin() + static_cast<long>(chunk.size() / 2));
    // One byte over the limit, with a whole valid chunk at its start, so neither the tag nor a cut
    // chunk can be the reason for the refusal.
    std::vector<uint8_t> huge(OrvexPluginUnit::kMaxStateBytes + 1, 0);
    std::copy(chunk.begin(), chunk.end(), huge.begin());
    const std::vector<uint8_t>* cases[] = {&wrongTag, &cut, &huge};
    const char* names[] = {"wrong tag", "cut short", "over the limit"};

    OrvexPluginUnit unit;
    PBuffer in = Readable(good);
    ASSERT_EQ(unit.Unflatten(in), 0);
    // The unit is not reloaded between cases, so each pass also shows that the earlier refusals
    // and the playing left the saved bytes unchanged. The bound must match both arrays above.
    for (int i = 0; i < 3; ++i) {
        PBuffer bad;
        bad.Borrow(cases[i]->data(), static_cast<int32_t>(cases[i]->size()));
        EXPECT_EQ(unit.Unflatten(bad), -1) << names[i];
        EXPECT_EQ(Blob(unit), good) << names[i];
        EXPECT_EQ(unit.Engine()->GetVolume(), 0.25f) << names[i];
        EXPECT_EQ(CountMacros(*unit.Engine()), 10) << names[i];
        ExpectPlayable(unit);
    }
    PBuffer empty;
    EXPECT_EQ(unit.Unflatten(empty), -1);
    EXPECT_EQ(Blob(unit), good);
}

TEST(OrvexPluginUnit, WindowValuesComeFromAndGoBackToTheSettings) {
    PMessage settings;
    // Only the width is stored; the other values must come from the unit's defaults.
    settings.AddFloat("last_window_width", 900.0f);
    {
        // The settings must outlive the unit, which writes its window values back when it is
        // destroyed at the end of this block.
        OrvexPluginUnit unit(&settings);
        EXPECT_EQ(unit.lastWindowWidth, 900.0f);
        EXPECT_EQ(unit.lastWindowHeight, 800.0f);
        EXPECT_EQ(unit.lastWindowX, 80.0f);
        unit.lastWindowX = 300.0f;
    }
    EXPECT_EQ(settings.GetFloat("last_window_x"), 300.0f);
    EXPECT_EQ(settings.GetFloat("last_window_width"), 900.0f);
    // Never stored before, so this 80 can only have come from the unit.
    EXPECT_EQ(settings.GetFloat("last_window_y"), 80.0f);
}

TEST(OrvexPluginUnit, RenderThreadsComeFromTheSettingsUnlessTheHostWantsNone) {
    // A setting of 0 stands for the engine's default count. With 3, the steps below expect 3, then
    // 1, then 3 again: forbidding extra threads must not lose the configured number.
    const struct {
        int32_t setting;
        int32_t threads;
    } cases[] = {{1, 1}, {3, 3}, {0, SoundManager::DefaultRenderThreads()}};
    for (const auto& c : cases) {
        PMessage settings;
        settings.AddInt32("render_threads", c.setting);
        OrvexPluginUnit unit(&settings);
        ASSERT_NE(unit.Engine(), nullptr);
        EXPECT_EQ(unit.Engine()->GetRenderThreads(), c.threads) << c.setting;
        unit.SetExtraThreadsAllowed(false);
        EXPECT_EQ(unit.Engine()->GetRenderThreads(), 1) << c.setting;
        unit.SetExtraThreadsAllowed(true);
        EXPECT_EQ(unit.Engine()->GetRenderThreads(), c.threads) << c.setting;
    }
}

// Offset of the first controller chunk in the bytes, or -1.
long FindControllerChunk(const std::vector<uint8_t>& bytes) {
    const int32_t tag = static_cast<int32_t>(VirtualControllerRoster::kTag);
    // Tries every byte offset, as the chunk need not be aligned. Adding 4 to i, instead of
    // subtracting it from the unsigned size, keeps inputs shorter than 4 bytes from wrapping: they
    // give -1.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, &tag, 4) == 0) return static_cast<long>(i);
    }
    return -1;
}

TEST(OrvexPluginUnit, MacrosSurviveEveryLoad) {
    // A state made where macros are off (the standalone program) holds no macro records.
    VirtualControllerRoster::SetMacrosEnabled(false);
    std::vector<uint8_t> standalone = OtherState(0.5f);
    VirtualControllerRoster::SetMacrosEnabled(true);

    OrvexPluginUnit unit;
    PBuffer in = Readable(standalone);
    ASSERT_EQ(unit.Unflatten(in), 0);
    EXPECT_EQ(CountMacros(*unit.Engine()), 10);

    // A controller chunk whose count runs past the data is refused with the blob.
    long at = FindControllerChunk(standalone);
    // Without this stop, an offset of -1 would make the write below land on unrelated bytes.
    ASSERT_GE(at, 0);
    std::vector<uint8_t> corrupt = standalone;
    // Still positive as an int32_t, yet 4 times it is 2^32, which wraps to 0 in 32 bits. A bounds
    // check has to hold up against such counts.
    const int32_t count = 0x40000000;
    // The count is the third 32-bit word of the controller chunk, 8 bytes after the start of its
    // tag.
    std::memcpy(corrupt.data() + at + 8, &count, 4);
    PBuffer bad = Readable(corrupt);
    EXPECT_EQ(unit.Unflatten(bad), -1);
    EXPECT_EQ(CountMacros(*unit.Engine()), 10);
    ExpectPlayable(unit);
}

}  // namespace
