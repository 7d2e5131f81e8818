// The processor preset store over its "Modules" folder: presets saved, then read back by a
// new store as the next start would read them; where their files lie; damaged files;
// deleting; and preset mutation's random choice between a preset and a parameter change.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/attributes/DataItem.h"
#include "base/system/Random.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"
#include "tests/editor/context/presets/PresetBankFiles.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/PeakMemory.h"

using namespace presettest;
namespace fs = std::filesystem;

namespace {

PBuffer StateOf(const std::string& bytes) {
    PBuffer state;
    AppendBytes(state, bytes);
    return state;
}

// The record's state as it reads it: kept, or from its file now.
std::string StateText(const ProcessorPreset* preset) {
    PBuffer state;
    if (preset->ReadState(state) != 0) return "(unreadable)";
    return std::string(reinterpret_cast<const char*>(state.data), static_cast<size_t>(state.size));
}

std::vector<std::string> PresetNames(const ProcessorPresetDB& db, const char* processor) {
    std::vector<std::string> names;
    for (const ProcessorPreset* preset : db.GetProcessorPresets(processor)) {
        names.emplace_back(preset->presetName.String());
    }
    return names;
}

const ProcessorPreset* Find(const ProcessorPresetDB& db, const char* processor, const char* name) {
    for (ProcessorPreset* preset : db.GetProcessorPresets(processor)) {
        if (preset->presetName == name) return preset;
    }
    return nullptr;
}

PString TextKey(const ProcessorPreset* preset, const char* key) {
    const DataItem* item = preset->metadata.FindDataItem(key);
    return item != nullptr && item->Type() == DataItem::kString ? item->AsPString() : PString();
}

// A ".pprst" file's bytes: magic, metadata with the given keys, state.
PBuffer PresetFile(std::initializer_list<Key> keys, const std::string& state = "S",
                   uint32_t magic = ProcessorPresetDB::kMagic) {
    PBuffer bytes;
    bytes.WriteUInt32(magic);
    bytes.Append(Metadata(keys));
    AppendBytes(bytes, state);
    return bytes;
}

std::string ModulesRoot() {
    std::string root = TestFolder::OfCurrentTest().Path() + "/Modules";
    fs::create_directories(root);
    return root;
}

}  // namespace

TEST(ProcessorPresets, SavedPresetsAreReadBackByANewStore) {
    const std::string root = ModulesRoot();
    {
        ProcessorPresetDB db(root.c_str());
        EXPECT_EQ(db.SaveProcessorPreset("ADSR Envelope", "Pluck", "Ann", StateOf("pluck")), 0);
        EXPECT_EQ(db.SaveProcessorPreset("Detune", "Wide", "Ann", StateOf("wide")), 0);
        EXPECT_EQ(db.SaveProcessorPreset("ADSR Envelope", "Pad", "Bob", StateOf("pad")), 0);
        EXPECT_EQ(db.SaveProcessorPreset("ADSR Envelope", "Empty", "Bob", PBuffer()), 0);
    }
    ProcessorPresetDB db(root.c_str());
    EXPECT_EQ(db.CountProcessorPresets("ADSR Envelope"), 3);
    EXPECT_EQ(db.CountProcessorPresets("Detune"), 1);
    EXPECT_EQ(db.CountProcessorPresets("adsr envelope"), 0);
    // Files are read in name order within a folder.
    EXPECT_EQ(PresetNames(db, "ADSR Envelope"),
              (std::vector<std::string>{"Empty", "Pad", "Pluck"}));

    const ProcessorPreset* pad = Find(db, "ADSR Envelope", "Pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(StateText(pad), "pad");
    EXPECT_EQ(pad->processorName, "ADSR Envelope");
    EXPECT_EQ(TextKey(pad, "preset_name"), "Pad");
    EXPECT_EQ(TextKey(pad, "processor_name"), "ADSR Envelope");
    EXPECT_EQ(TextKey(pad, "user"), "Bob");
    // "%Y-%m-%d %X": the date, a space, then the time.
    EXPECT_EQ(TextKey(pad, "date_time").Length(), 19);
    const DataItem* id = pad->metadata.FindDataItem("ID");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->Type(), DataItem::kULong);
    EXPECT_EQ(id->AsUInt32(), kMachine);
    EXPECT_EQ(Find(db, "ADSR Envelope", "Empty")->StateBytes(), 0);

    // The file: "rPrP", the metadata, the state up to the end.
    PBuffer file;
    ASSERT_EQ(file.LoadFromFile((root + "/ADSR Envelope/Pad.pprst").c_str()), 0);
    ASSERT_GE(file.size, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data), 4), "rPrP");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data) + file.size - 3, 3), "pad");
}

// Processor and preset names become one visible folder and one visible file each, and a
// new store lists them under the names they were saved with.
TEST(ProcessorPresets, NamesBecomeOneFolderAndOneFileAndReadBack) {
    struct Case {
        const char* processor;
        const char* preset;
        const char* file;
    };
    const Case cases[] = {
        {"ADSR Envelope", "Bright / Soft", "ADSR Envelope/Bright _ Soft.pprst"},
        // The type whose name holds a slash: one folder, not a nested pair.
        {"Even/Odd Harmonics Filter", "Odd Only", "Even_Odd Harmonics Filter/Odd Only.pprst"},
        {"Detune", "a\"*:<>?\\`|b", "Detune/a_________b.pprst"},
        {"Detune", "Tab\there", "Detune/Tab_here.pprst"},
        {"Detune", "..", "Detune/__.pprst"},
        {"Detune", ".hidden", "Detune/_hidden.pprst"},
        {"Detune", "", "Detune/_.pprst"},
        {"..", "Up", "__/Up.pprst"},
    };
    const std::string root = ModulesRoot();
    {
        ProcessorPresetDB db(root.c_str());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.preset);
            EXPECT_EQ(db.SaveProcessorPreset(c.processor, c.preset, "U", StateOf(c.preset)), 0);
            EXPECT_EQ(db.PresetFilePath(c.processor, c.preset), (root + "/" + c.file).c_str());
        }
    }
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.emplace_back(c.file);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(root), expected);
    EXPECT_FALSE(fs::exists(TestFolder::OfCurrentTest().Path() + "/Up.pprst"));

    ProcessorPresetDB db(root.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const ProcessorPreset* preset = Find(db, c.processor, c.preset);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(StateText(preset), c.preset);
    }
    EXPECT_EQ(db.CountProcessorPresets("Even/Odd Harmonics Filter"), 1);
}

TEST(ProcessorPresets, SavingAgainReplacesThePresetAndItsFile) {
    const std::string root = ModulesRoot();
    ProcessorPresetDB db(root.c_str());
    ASSERT_EQ(db.SaveProcessorPreset("Detune", "First", "U", StateOf("1")), 0);
    ASSERT_EQ(db.SaveProcessorPreset("Detune", "Wide", "U", StateOf("old")), 0);
    ASSERT_EQ(db.SaveProcessorPreset("Detune", "Last", "U", StateOf("3")), 0);
    const TList<ProcessorPreset*> before = db.GetProcessorPresets("Detune");

    ASSERT_EQ(db.SaveProcessorPreset("Detune", "Wide", "V", StateOf("new")), 0);
    EXPECT_EQ(PresetNames(db, "Detune"), (std::vector<std::string>{"First", "Wide", "Last"}));
    EXPECT_EQ(StateText(Find(db, "Detune", "Wide")), "new");
    // A list handed out before still shows what it showed.
    EXPECT_EQ(StateText(before.ItemAt(1)), "old");

    // "Wide:" and "Wide/" share the file "Wide_": the one saved last is the one kept.
    ASSERT_EQ(db.SaveProcessorPreset("Detune", "Wide:", "U", StateOf("colon")), 0);
    ASSERT_EQ(db.SaveProcessorPreset("Detune", "Wide/", "U", StateOf("slash")), 0);
    EXPECT_EQ(PresetNames(db, "Detune"),
              (std::vector<std::string>{"First", "Wide", "Last", "Wide/"}));
    EXPECT_EQ(FilesBelow(root),
              (std::vector<std::string>{"Detune/First.pprst", "Detune/Last.pprst",
                                        "Detune/Wide.pprst", "Detune/Wide_.pprst"}));

    ProcessorPresetDB again(root.c_str());
    EXPECT_EQ(again.CountProcessorPresets("Detune"), 4);
    EXPECT_EQ(StateText(Find(again, "Detune", "Wide")), "new");
    EXPECT_EQ(TextKey(Find(again, "Detune", "Wide"), "user"), "V");
    EXPECT_EQ(StateText(Find(again, "Detune", "Wide/")), "slash");
}

TEST(ProcessorPresets, DeletingRemovesThePresetAndItsFile) {
    const std::string root = ModulesRoot();
    ProcessorPresetDB db(root.c_str());
    ASSERT_EQ(db.SaveProcessorPreset("ADSR Envelope", "Bright / Soft", "U", StateOf("b")), 0);
    ASSERT_EQ(db.SaveProcessorPreset("ADSR Envelope", "Keep", "U", StateOf("k")), 0);
    ASSERT_EQ(db.SaveProcessorPreset("Detune", "Bright / Soft", "U", StateOf("d")), 0);
    const TList<ProcessorPreset*> shown = db.GetProcessorPresets("ADSR Envelope");

    db.DeleteProcessorPreset("ADSR Envelope", "Bright / Soft");
    EXPECT_EQ(PresetNames(db, "ADSR Envelope"), (std::vector<std::string>{"Keep"}));
    EXPECT_FALSE(fs::exists(root + "/ADSR Envelope/Bright _ Soft.pprst"));
    EXPECT_EQ(db.CountProcessorPresets("Detune"), 1);
    // The menu that showed it can still read it.
    EXPECT_EQ(StateText(shown.ItemAt(0)), "b");

    // Nothing of those names, or a file gone already: nothing happens.
    db.DeleteProcessorPreset("ADSR Envelope", "Never Saved");
    fs::remove(root + "/ADSR Envelope/Keep.pprst");
    db.DeleteProcessorPreset("ADSR Envelope", "Keep");
    EXPECT_EQ(db.CountProcessorPresets("ADSR Envelope"), 0);

    ProcessorPresetDB again(root.c_str());
    EXPECT_EQ(again.CountProcessorPresets("ADSR Envelope"), 0);
    EXPECT_EQ(again.CountProcessorPresets("Detune"), 1);
}

// The folder's name is never read: a file copied into another processor's folder is listed
// under the processor its metadata names, and saving or deleting that preset takes the copy
// along, so that it does not come back at the next start.
TEST(ProcessorPresets, ACopyInAnotherFolderIsListedByItsMetadata) {
    const std::string root = ModulesRoot();
    {
        ProcessorPresetDB db(root.c_str());
        ASSERT_EQ(db.SaveProcessorPreset("Detune", "Wide", "U", StateOf("w")), 0);
        ASSERT_EQ(db.SaveProcessorPreset("Detune", "Narrow", "U", StateOf("n")), 0);
    }
    fs::create_directories(root + "/Delay");
    fs::copy_file(root + "/Detune/Wide.pprst", root + "/Delay/Copy.PPRST");
    fs::rename(root + "/Detune/Narrow.pprst", root + "/Delay/Narrow.pprst");

    ProcessorPresetDB db(root.c_str());
    EXPECT_EQ(db.CountProcessorPresets("Delay"), 0);
    // Folders in name order, ".PPRST" read as ".pprst".
    EXPECT_EQ(PresetNames(db, "Detune"), (std::vector<std::string>{"Wide", "Narrow", "Wide"}));

    ASSERT_EQ(db.SaveProcessorPreset("Detune", "Narrow", "U", StateOf("n2")), 0);
    db.DeleteProcessorPreset("Detune", "Wide");
    EXPECT_EQ(PresetNames(db, "Detune"), (std::vector<std::string>{"Narrow"}));
    EXPECT_EQ(FilesBelow(root), (std::vector<std::string>{"Detune/Narrow.pprst"}));

    ProcessorPresetDB again(root.c_str());
    EXPECT_EQ(PresetNames(again, "Detune"), (std::vector<std::string>{"Narrow"}));
    EXPECT_EQ(StateText(Find(again, "Detune", "Narrow")), "n2");
}

// Whatever a file holds, it is listed whole or not at all, and the files beside it are read.
TEST(ProcessorPresets, DamagedFilesAreSkipped) {
    struct Case {
        const char* file;
        PBuffer bytes;
    };
    PBuffer shortFile;
    shortFile.WriteUInt8('r').WriteUInt8('P').WriteUInt8('r');
    PBuffer cutMetadata = PresetFile({Text("preset_name", "Cut"), Text("processor_name", "D")}, "");
    // Into the name of the last key.
    cutMetadata.position -= 12;
    PBuffer hugeCount;
    hugeCount.WriteUInt32(ProcessorPresetDB::kMagic).WriteInt32(0x7FFFFFFF).WriteInt32(-5);
    const Case cases[] = {
        {"Empty.pprst", PBuffer()},
        {"Short.pprst", shortFile},
        {"OtherMagic.pprst",
         PresetFile({Text("preset_name", "M"), Text("processor_name", "D")}, "S", 0x50725073)},
        {"Cut.pprst", cutMetadata},
        {"Huge.pprst", hugeCount},
        {"NoProcessor.pprst", PresetFile({Text("preset_name", "NoProcessor")})},
        {"NoName.pprst", PresetFile({Text("processor_name", "D")})},
        {"NumberName.pprst", PresetFile({Long("preset_name", 7), Text("processor_name", "D")})},
        {"Good.pprst", PresetFile({Text("preset_name", "Good"), Text("processor_name", "D")}, "g")},
        {"Other.txt", PresetFile({Text("preset_name", "Txt"), Text("processor_name", "D")})},
    };
    const std::string root = ModulesRoot();
    for (const Case& c : cases) WriteFile(root + "/D/" + c.file, c.bytes);
    // Only the folders are read, not files in the root itself.
    WriteFile(root + "/Loose.pprst",
              PresetFile({Text("preset_name", "Loose"), Text("processor_name", "D")}));
    fs::create_directories(root + "/D/Folder.pprst");

    ProcessorPresetDB db(root.c_str());
    EXPECT_EQ(PresetNames(db, "D"), (std::vector<std::string>{"Good"}));
    EXPECT_EQ(StateText(Find(db, "D", "Good")), "g");
    // Each is named for the type's menu, with what is wrong with it.
    std::vector<std::string> skipped;
    for (const ProcessorPresetDB::Skipped& file : db.SkippedFiles("D"))
        skipped.push_back(std::string(file.path.Leaf().String()) + ": " + file.why.String());
    EXPECT_EQ(skipped,
              (std::vector<std::string>{
                  "Cut.pprst: not a module preset", "Empty.pprst: empty",
                  "Huge.pprst: not a module preset", "NoName.pprst: not a module preset",
                  "NoProcessor.pprst: not a module preset", "NumberName.pprst: not a module preset",
                  "OtherMagic.pprst: not a module preset", "Short.pprst: not a module preset"}));

    // The same bytes handed over directly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PBuffer content = c.bytes;
        content.size = content.position;
        const bool good = std::string(c.file) == "Good.pprst" || std::string(c.file) == "Other.txt";
        EXPECT_EQ(db.ReadProcessorPreset(content), good ? 0 : -1);
    }
    EXPECT_EQ(PresetNames(db, "D"), (std::vector<std::string>{"Good", "Good", "Txt"}));
}

// A preset file over the size limit is skipped before it is read (zeros after a good
// preset would otherwise read as its state); one at the limit is read.
TEST(ProcessorPresets, FilesOverTheSizeLimitAreSkippedUnread) {
    const std::string root = ModulesRoot();
    const struct {
        const char* name;
        int64_t size;
    } files[] = {{"AtLimit", ProcessorPresetDB::kMaxFileBytes},
                 {"Over", ProcessorPresetDB::kMaxFileBytes + 1},
                 {"Huge", int64_t{255} << 20}};
    for (const auto& f : files) {
        const std::string path = root + "/D/" + f.name + ".pprst";
        WriteFile(path,
                  PresetFile({Text("preset_name", f.name), Text("processor_name", "D")}, "s"));
        fs::resize_file(path, static_cast<uintmax_t>(f.size));
    }
    ProcessorPresetDB db(root.c_str());
    EXPECT_EQ(PresetNames(db, "D"), (std::vector<std::string>{"AtLimit"}));
    // The menu of the type names the files left out, and why.
    std::vector<std::string> skipped;
    for (const ProcessorPresetDB::Skipped& file : db.SkippedFiles("D"))
        skipped.push_back(std::string(file.path.Leaf().String()) + ": " + file.why.String());
    EXPECT_EQ(skipped, (std::vector<std::string>{"Huge.pprst: over 128 MiB, not read",
                                                 "Over.pprst: over 128 MiB, not read"}));
    EXPECT_TRUE(db.SkippedFiles("E").empty());
}

// At start only each file's metadata is read: presets of 128 MiB (here of zeros after a
// preset of a few bytes, which take no disk) are listed with their names, types and sizes
// at the cost of their names, however many there are; a state is read when the preset is
// applied, once, and a file gone or changed since is named, not applied.
// ThreadSanitizer keeps shadow memory beside every byte the program touches, four times
// its size: what the program holds shows in the process's peak five times over.
#if defined(__SANITIZE_THREAD__)
constexpr double kPeakPerByte = 5.0;
#else
constexpr double kPeakPerByte = 1.0;
#endif

TEST(ProcessorPresets, StatesAreReadWhenAppliedNotAtStart) {
    const std::string root = ModulesRoot();
    constexpr int32_t kFiles = 8;
    const int64_t size = ProcessorPresetDB::kMaxFileBytes - 1;
    for (int32_t i = 0; i < kFiles; ++i) {
        const std::string name = "Large " + std::to_string(i);
        const std::string path = root + "/Waveforms/" + name + ".pprst";
        WriteFile(path, PresetFile({Text("preset_name", name.c_str()), Text("processor_name", "W")},
                                   "state"));
        fs::resize_file(path, static_cast<uintmax_t>(size));
    }
    WriteFile(root + "/Waveforms/Small.pprst",
              PresetFile({Text("preset_name", "Small"), Text("processor_name", "W")}, "small"));

    const double listing = ChildPeakMiB([&] {
        ProcessorPresetDB db(root.c_str());
        if (db.CountProcessorPresets("W") != kFiles + 1) _exit(1);
    });
    ASSERT_GE(listing, 0) << "the child did not list every preset";
    EXPECT_LT(listing, 16.0 * kPeakPerByte) << "eight presets of 128 MiB listed";
    RecordProperty("listing_peak_MiB", std::to_string(listing));

    ProcessorPresetDB db(root.c_str());
    ASSERT_EQ(db.CountProcessorPresets("W"), kFiles + 1);
    const ProcessorPreset* large = Find(db, "W", "Large 3");
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->StateBytes(), size - (large->stateOffset));
    EXPECT_GT(large->stateOffset, 4);
    EXPECT_EQ(StateText(Find(db, "W", "Small")), "small");

    // One applied costs its state once: not its file and a copy beside it.
    const double applying = ChildPeakMiB([&] {
        PBuffer state;
        if (large->ReadState(state) != 0 || state.size != large->StateBytes()) _exit(1);
        if (std::memcmp(state.data, "state", 5) != 0 || state.data[state.size - 1] != 0) _exit(1);
    });
    ASSERT_GE(applying, 0) << "the state was not read whole";
    EXPECT_LT(applying, (128.0 + 32.0) * kPeakPerByte);
    RecordProperty("applying_peak_MiB", std::to_string(applying));

    // Gone, or over the limit since: not applied, and why.
    fs::remove(root + "/Waveforms/Large 1.pprst");
    fs::resize_file(root + "/Waveforms/Large 2.pprst",
                    static_cast<uintmax_t>(ProcessorPresetDB::kMaxFileBytes + 1));
    WriteFile(root + "/Waveforms/Large 4.pprst",
              PresetFile({Text("preset_name", "Other"), Text("processor_name", "W")}, "o"));
    WriteFile(root + "/Waveforms/Large 5.pprst", StateOf("no longer a preset"));
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"Large 1", "Its file is gone."},
                 {"Large 2", "Its file is now over 128 MiB."},
                 {"Large 4", "Its file holds another preset now."},
                 {"Large 5", "Its file is no module preset any more."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PBuffer state;
        PString why;
        EXPECT_EQ(Find(db, "W", c.name)->ReadState(state, &why), -1);
        EXPECT_EQ(why, c.why);
        SoundRig rig;
        auto* source = new SourcePartials();
        rig.Chain({source});
        EXPECT_EQ(Find(db, "W", c.name)->ApplyTo(*rig.sound, source), -1);
    }
}

// A Partial Editor state over 32 MiB, as the program saves one (an import of 2,048
// keyframes of 1,400 partials saves 33 MiB), is saved, listed by the next start and applied
// to another module; a state the next start would not read is refused when saved, with the
// reason. Every other keyframe is silent here: the pairing of partials between two full
// keyframes takes a minute under the sanitizers for the import's 2,048.
TEST(ProcessorPresets, AStateOverThirtyTwoMiBIsSavedListedAndApplied) {
    const std::string root = ModulesRoot();
    constexpr int32_t kKeyframes = 2048;
    constexpr int32_t kPartials = 2800;
    PString type;
    int64_t partials = 0;
    {
        SoundRig rig;
        auto* source = new SourcePartials();
        rig.Chain({source});
        type = PartialProcessor::GetTypeName(source->typeId);
        PartialBreakpointArray& timeline = source->Timeline();
        for (int32_t k = 0; k < kKeyframes; ++k) {
            Partials* keyframe = k == 0 ? timeline.breakpoints.ItemAt(0)
                                        : timeline.GetBreakpointAt(k / (kKeyframes - 1.0f), true);
            if (k % 2 == 0) {
                keyframe->ReserveFor(keyframe->GetCount() + kPartials);
                for (int32_t i = 0; i < kPartials; ++i)
                    keyframe->AddPartial(static_cast<float>(i + 1), 1.0f / (i + 1), 0.0f);
            }
            partials += keyframe->GetCount();
        }
        // Room for it at once: grown 16 KB at a time it would be copied over and over.
        PBuffer state;
        ASSERT_TRUE(state.Reserve(40 << 20, 0));
        rig.sound->FlattenProcessorSpecific(source, state);
        EXPECT_GT(state.position, 32 << 20);
        ProcessorPresetDB db(root.c_str());
        PString why;
        ASSERT_EQ(db.SaveProcessorPreset(type, "Large", "U", state, &why), 0) << why.String();
    }
    ProcessorPresetDB db(root.c_str());
    const ProcessorPreset* preset = Find(db, type.String(), "Large");
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(db.SkippedFiles(type).empty());
    SoundRig other;
    auto* target = new SourcePartials();
    other.Chain({target});
    ASSERT_EQ(preset->ApplyTo(*other.sound, target), 0);
    ASSERT_EQ(target->Timeline().breakpoints.CountItems(), kKeyframes);
    int64_t applied = 0;
    for (const Partials* keyframe : target->Timeline().breakpoints) applied += keyframe->GetCount();
    EXPECT_EQ(applied, partials);

    // Over the limit: not listed, not written, and the reason says how large it was.
    PBuffer tooLarge;
    ASSERT_NE(tooLarge.WriteBytes(nullptr, static_cast<int32_t>(ProcessorPresetDB::kMaxFileBytes)),
              nullptr);
    PString why;
    EXPECT_EQ(db.SaveProcessorPreset(type, "Too Large", "U", tooLarge, &why), -1);
    EXPECT_EQ(why.String(),
              std::string("With the 64 KiB kept for its metadata it would take 131136 KiB,\n"
                          "more than the 131072 KiB (128 MiB) a module preset may take."));
    // One byte over: the figure compared is over the limit too.
    PBuffer justOver;
    ASSERT_NE(justOver.WriteBytes(
                  nullptr, static_cast<int32_t>(ProcessorPresetDB::kMaxFileBytes - (64 << 10) + 1)),
              nullptr);
    EXPECT_EQ(db.SaveProcessorPreset(type, "Too Large", "U", justOver, &why), -1);
    EXPECT_EQ(why.String(),
              std::string("With the 64 KiB kept for its metadata it would take 131073 KiB,\n"
                          "more than the 131072 KiB (128 MiB) a module preset may take."));

    EXPECT_EQ(Find(db, type.String(), "Too Large"), nullptr);
    EXPECT_FALSE(fs::exists(db.PresetFilePath(type, "Too Large").String()));
}

TEST(ProcessorPresets, AFailedSaveAnswersMinusOneAndKeepsThePresetListed) {
    const std::string root = ModulesRoot();
    ProcessorPresetDB db(root.c_str());
    // A file where the processor's folder would be.
    WriteFile(root + "/Detune", StateOf("in the way"));
    EXPECT_EQ(db.SaveProcessorPreset("Detune", "Wide", "U", StateOf("w")), -1);
    EXPECT_EQ(StateText(Find(db, "Detune", "Wide")), "w");
    // A folder where the file would be.
    fs::create_directories(root + "/Delay/Long.pprst");
    EXPECT_EQ(db.SaveProcessorPreset("Delay", "Long", "U", StateOf("l")), -1);
    EXPECT_EQ(db.CountProcessorPresets("Delay"), 1);
    // A name longer than any file name may be.
    EXPECT_EQ(db.SaveProcessorPreset("Delay", std::string(300, 'x').c_str(), "U", StateOf("l")),
              -1);
    EXPECT_EQ(db.SaveProcessorPreset("Delay", "Fine", "U", StateOf("f")), 0);

    // A store without a folder keeps its presets in memory and writes nothing.
    ProcessorPresetDB memory{PString()};
    EXPECT_EQ(memory.SaveProcessorPreset("Detune", "Wide", "U", StateOf("w")), -1);
    EXPECT_EQ(memory.SaveProcessorPreset("Detune", "Narrow", "U", StateOf("n")), -1);
    EXPECT_EQ(PresetNames(memory, "Detune"), (std::vector<std::string>{"Wide", "Narrow"}));
    EXPECT_TRUE(memory.PresetFilePath("Detune", "Wide").IsEmpty());
    memory.DeleteProcessorPreset("Detune", "Wide");
    EXPECT_EQ(PresetNames(memory, "Detune"), (std::vector<std::string>{"Narrow"}));

    // A root that is no folder lists nothing.
    ProcessorPresetDB onFile((root + "/Detune").c_str());
    EXPECT_EQ(onFile.CountProcessorPresets("Detune"), 0);
}

// Preset mutation over an envelope whose attack is 10 ms; its one stored preset has 123 ms.
class ProcessorPresetMutation : public ::testing::Test {
protected:
    void SetUp() override {
        rig.BuildBasicSound();
        envelope = rig.envelope;
        type = PartialProcessor::GetTypeName(envelope->typeId);
        envelope->attackTime.SetValue(123.0f);
        PBuffer state;
        rig.sound->FlattenProcessorSpecific(envelope, state);
        db.SaveProcessorPreset(type, "Slow", "U", state);
        envelope->attackTime.SetValue(10.0f);
        option.processor = envelope;
        envelope->GetMutateOptions(&option.parameters);
        options.AddItem(&option);
    }

    enum Outcome { kUnchanged, kPreset, kMutated };
    Outcome Apply() {
        envelope->attackTime.SetValue(10.0f);
        db.ApplyRandomProcessorPresets(options, 1.0f, &random);
        const float attack = envelope->attackTime.GetValue();
        return attack == 10.0f ? kUnchanged : attack == 123.0f ? kPreset : kMutated;
    }

    SoundRig rig;
    ADSREnvelopeProcessor* envelope = nullptr;
    PString type;
    ProcessorPresetDB db{PString()};
    ProcessorMutateOption option;
    TList<ProcessorMutateOption*> options;
    RandomState random{0x1234, 0x5678};
};

TEST_F(ProcessorPresetMutation, TheOptionDecidesBetweenPresetAndParameterChange) {
    struct Case {
        bool enabled;
        bool presets;
        bool parameters;
        bool stored;
        Outcome outcome;
    };
    const Case cases[] = {
        {false, true, true, true, kUnchanged},  {true, false, false, true, kUnchanged},
        {true, true, false, true, kPreset},     {true, false, true, true, kMutated},
        {true, true, false, false, kUnchanged}, {true, false, true, false, kMutated},
        {true, true, true, false, kMutated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.presets << c.parameters << c.stored);
        if (!c.stored) db.DeleteProcessorPreset(type, "Slow");
        option.enabled = c.enabled;
        option.allowPresetSelection = c.presets;
        option.allowParameterChanges = c.parameters;
        EXPECT_EQ(Apply(), c.outcome);
    }
}

// With both allowed, a draw decides; every stored preset can be the one picked, the last
// one included.
TEST_F(ProcessorPresetMutation, BothAllowedTakesPresetsAndChangesInTurn) {
    for (float attack : {200.0f, 300.0f}) {
        envelope->attackTime.SetValue(attack);
        PBuffer state;
        rig.sound->FlattenProcessorSpecific(envelope, state);
        db.SaveProcessorPreset(type, attack == 200.0f ? "Slower" : "Slowest", "U", state);
    }
    option.allowPresetSelection = true;
    option.allowParameterChanges = true;
    int mutated = 0;
    std::vector<float> picked;
    for (int i = 0; i < 200; ++i) {
        envelope->attackTime.SetValue(10.0f);
        db.ApplyRandomProcessorPresets(options, 1.0f, &random);
        const float attack = envelope->attackTime.GetValue();
        if (attack == 123.0f || attack == 200.0f || attack == 300.0f) {
            if (std::find(picked.begin(), picked.end(), attack) == picked.end())
                picked.push_back(attack);
        } else {
            ++mutated;
        }
    }
    EXPECT_GT(mutated, 50);
    EXPECT_LT(mutated, 150);
    EXPECT_EQ(picked.size(), 3u);
}

// A processor outside any sound is never given a preset, and a preset without state leaves
// the processor as it is.
TEST_F(ProcessorPresetMutation, NothingIsLoadedWithoutASoundOrAState) {
    option.allowPresetSelection = true;
    option.allowParameterChanges = false;
    ADSREnvelopeProcessor loose;
    loose.attackTime.SetValue(10.0f);
    ProcessorMutateOption looseOption;
    looseOption.processor = &loose;
    looseOption.allowPresetSelection = true;
    looseOption.allowParameterChanges = false;
    TList<ProcessorMutateOption*> looseOptions;
    looseOptions.AddItem(&looseOption);
    db.ApplyRandomProcessorPresets(looseOptions, 1.0f, &random);
    EXPECT_EQ(loose.attackTime.GetValue(), 10.0f);

    db.DeleteProcessorPreset(type, "Slow");
    db.SaveProcessorPreset(type, "Blank", "U", PBuffer());
    EXPECT_EQ(Apply(), kUnchanged);
    EXPECT_EQ(Find(db, type.String(), "Blank")->ApplyTo(*rig.sound, envelope), -1);
}

// Module panels in windows of their own use the store from several threads: one saves and
// deletes while another lists and reads what it got.
TEST(ProcessorPresets, ListsStayReadableWhileAnotherThreadSaves) {
    const std::string root = ModulesRoot();
    ProcessorPresetDB db(root.c_str());
    std::atomic<bool> done{false};
    std::thread saver([&] {
        for (int i = 0; i < 200; ++i) {
            db.SaveProcessorPreset("Detune", ("P" + std::to_string(i % 5)).c_str(), "U",
                                   StateOf(std::string(64, static_cast<char>('a' + i % 26))));
            if (i % 7 == 0) db.DeleteProcessorPreset("Detune", "P3");
        }
        done = true;
    });
    int64_t bytes = 0;
    do {
        for (const ProcessorPreset* preset : db.GetProcessorPresets("Detune")) {
            bytes += static_cast<int64_t>(StateText(preset).size());
        }
        bytes += db.CountProcessorPresets("Detune");
    } while (!done);
    saver.join();
    EXPECT_GT(bytes, 0);
    ProcessorPresetDB again(root.c_str());
    EXPECT_EQ(again.CountProcessorPresets("Detune"), db.CountProcessorPresets("Detune"));
}
