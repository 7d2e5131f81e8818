// The processor base driven by a layout: a processor of no type whose parameters and word
// settings are all its layout says, as the simple processor types are.

#include "engine/model/ProcessorLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "tests/engine/SoundRig.h"

namespace {

constexpr float kNarrow = 10.0f;  // Level's top in mode 0
constexpr float kWide = 100.0f;   // and in mode 1, the default

// A mode that widens Level's range, a word kept only for the chunk, and a count of calls.
class Gadget : public PartialProcessor {
public:
    static const ProcessorLayout kLayout;

    Gadget() : PartialProcessor(kLayout) { SettingsChanged(); }

    void GetMutateOptions(PList* options) override {
        if (withOwnOptions)
            AppendMutateOptions(options, {{"Glint", 2}, {"Sparkle", 4}});
        else
            PartialProcessor::GetMutateOptions(options);
    }

    std::atomic<int32_t> mode{1};
    std::atomic<int32_t> kept{0};
    int32_t settingsChanged = 0;
    bool withOwnOptions = false;
    MIDIParameter& level = *Parameter(0);
    MIDIParameter& tone = *Parameter(1);
    MIDIParameter& pan = *Parameter(2);

protected:
    void SettingsChanged() override {
        ++settingsChanged;
        level.max = mode.load() == 1 ? kWide : kNarrow;
    }
};

bool KnownMode(int32_t& stored) {
    return stored == 0 || stored == 1;
}

// Stored as Tone, Level, Pan; Pan is neither drawn nor mutated.
// clang-format off
constexpr ParameterDescription kParameters[] = {
    {.name = "Level", .format = "%.1f", .max = kWide, .step = 0.1f, .coarseStep = 1.0f,
     .defaultValue = 50.0f, .storedIndex = 1, .mutateId = 3},
    {.name = "Tone", .format = "%.2f", .max = 1.0f, .step = 0.01f, .coarseStep = 0.1f,
     .defaultValue = 0.5f, .storedIndex = 0, .randomLow = 0.25f, .randomHigh = 0.5f,
     .mutateId = 1},
    {.name = "Pan", .format = "%.2f", .min = -1.0f, .max = 1.0f, .step = 0.01f,
     .coarseStep = 0.1f, .storedIndex = 2, .randomized = false},
};
constexpr SettingDescription kSettings[] = {
    {.name = "Mode", .value = SettingOf(&Gadget::mode), .defaultValue = 1, .accept = &KnownMode,
     .randomized = true, .randomLow = 0, .randomHigh = 1, .mutateId = 5},
    {.name = "Count", .countsParameters = true},
    {.name = "Reserved", .defaultValue = 7},
    {.name = "Kept", .value = SettingOf(&Gadget::kept), .keptOnReset = true},
};
// clang-format on

// Not kTag: inside the class that names the base's 'Trns'.
constexpr uint32_t kGadgetTag = FourCC("Gdgt");
const ProcessorLayout Gadget::kLayout = {.tag = kGadgetTag,
                                         .version = 1,
                                         .newestVersion = 2,
                                         .parameters = kParameters,
                                         .settings = kSettings,
                                         .description = "A gadget."};

// A layout that draws nothing at random.
constexpr ParameterDescription kFixedParameters[] = {
    {.name = "Fixed", .max = 1.0f, .step = 0.1f, .coarseStep = 0.1f, .randomized = false},
};
const ProcessorLayout kFixedLayout = {.parameters = kFixedParameters};

PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

std::string Bytes(const PBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data),
                       static_cast<size_t>(buffer.position));
}

std::string Chunk(PartialProcessor& p) {
    PBuffer buffer;
    p.FlattenSpecific(buffer);
    return Bytes(buffer);
}

// Every option the processor offers, selected.
struct Options {
    explicit Options(PartialProcessor& p) {
        p.GetMutateOptions(&list);
        for (int32_t i = 0; i < list.CountItems(); ++i) {
            auto* entry = static_cast<ProcessorParameterMutateOption*>(list.ItemAt(i));
            ids.push_back(entry->id);
            names.push_back(entry->name.String());
            option.parameters.AddItem(entry);
        }
    }
    // Leaves only the entry with that id selected.
    void Only(int32_t id) {
        for (ProcessorParameterMutateOption* entry : option.parameters)
            entry->selected = entry->id == id;
    }
    PList list;
    ProcessorMutateOption option;  // owns the entries
    std::vector<int32_t> ids;
    std::vector<std::string> names;
};

}  // namespace

TEST(ProcessorLayout, TheBaseMakesTheTablesParametersInTableOrder) {
    Gadget g;
    EXPECT_EQ(g.Layout(), &Gadget::kLayout);
    EXPECT_EQ(g.typeId, 0);  // no entry of the type table names this layout
    EXPECT_EQ(g.description, "A gadget.");
    ASSERT_EQ(g.parameters.CountItems(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        MIDIParameter* p = g.parameters.ItemAt(i);
        EXPECT_EQ(g.Parameter(i), p);
        EXPECT_EQ(p->name, kParameters[i].name);
        EXPECT_EQ(p->GetValue(), kParameters[i].defaultValue);
        EXPECT_EQ(p->owner, &g);
    }
    EXPECT_EQ(g.Parameter(3), nullptr);

    // Parameters of its own join the list after the table's.
    MIDIParameter* extra = g.AddParameter({.name = "Extra", .max = 1.0f});
    EXPECT_EQ(g.Parameter(3), extra);
    EXPECT_EQ(g.parameters.ItemAt(3), extra);
    EXPECT_EQ(extra->owner, &g);
    g.DeleteParameter(extra);
    EXPECT_EQ(g.parameters.CountItems(), 3);
    EXPECT_EQ(g.Parameter(3), nullptr);
}

TEST(ProcessorLayout, TheChunkHoldsTheSettingWordsThenTheParametersInStoredOrder) {
    Gadget g;
    g.mode.store(0);
    g.kept.store(42);
    g.level.SetValue(7.5f);
    g.tone.SetValue(0.75f);
    g.pan.SetValue(-0.5f);
    g.tone.AddController(7, 0);
    PBuffer written;
    g.FlattenSpecific(written);

    // Tag, version, mode, the number of parameters, the reserved word, the kept word.
    const int32_t words[] = {static_cast<int32_t>(kGadgetTag), 1, 0, 3, 7, 42};
    ASSERT_GE(written.position, static_cast<int32_t>(sizeof words));
    EXPECT_EQ(std::memcmp(written.data, words, sizeof words), 0);
    PBuffer parameters;
    for (MIDIParameter* p : {&g.tone, &g.level, &g.pan}) p->Flatten(parameters);
    EXPECT_EQ(Bytes(written).substr(sizeof words), Bytes(parameters));

    Gadget read;
    const int32_t calls = read.settingsChanged;
    PBuffer view = View(written);
    ASSERT_EQ(read.UnflattenSpecific(view), 0);
    EXPECT_EQ(view.Remaining(), 0);
    EXPECT_EQ(read.settingsChanged, calls + 1);
    EXPECT_EQ(read.level.max, kNarrow);  // the stored mode's range
    EXPECT_EQ(read.level.GetValue(), 7.5f);
    EXPECT_EQ(read.tone.CountControllers(), 1);
    EXPECT_EQ(Chunk(read), Bytes(written));

    // The newest version the layout reads holds the same.
    PBuffer newer;
    g.FlattenSpecific(newer);
    const int32_t two = 2;
    std::memcpy(newer.data + 4, &two, 4);
    Gadget fromNewer;
    PBuffer newerView = View(newer);
    EXPECT_EQ(fromNewer.UnflattenSpecific(newerView), 0);
    EXPECT_EQ(fromNewer.kept.load(), 42);
}

TEST(ProcessorLayout, ARefusedChunkChangesNothing) {
    Gadget source;
    source.mode.store(0);
    source.kept.store(5);
    source.level.SetValue(3.0f);
    source.tone.SetValue(0.1f);
    PBuffer good;
    source.FlattenSpecific(good);
    PBuffer probe;
    source.tone.Flatten(probe);
    const int32_t secondParameter = 6 * 4 + probe.position;

    struct Damage {
        const char* what;
        int32_t offset;
        int32_t value;
    };
    std::vector<PBuffer> damaged;
    std::vector<std::string> labels;
    for (const Damage& d :
         {Damage{"tag", 0, static_cast<int32_t>(FourCC("Wrng"))}, Damage{"older version", 4, 0},
          Damage{"newer version", 4, 3}, Damage{"unknown mode", 8, 2},
          Damage{"a parameter's tag", secondParameter, 0}}) {
        PBuffer copy;
        copy.WriteBytes(good.data, good.position);
        std::memcpy(copy.data + d.offset, &d.value, 4);
        damaged.push_back(std::move(copy));
        labels.push_back(d.what);
    }
    // Cut anywhere: in the words, in a parameter, before the last one.
    for (int32_t n = 0; n < good.position; n += 5) {
        PBuffer cut;
        cut.WriteBytes(good.data, n);
        damaged.push_back(std::move(cut));
        labels.push_back("cut at " + std::to_string(n));
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        Gadget target;
        target.tone.AddController(1, 0);
        const std::string before = Chunk(target);
        const int32_t calls = target.settingsChanged;
        PBuffer view = View(damaged[i]);
        EXPECT_EQ(target.UnflattenSpecific(view), -1) << labels[i];
        EXPECT_EQ(Chunk(target), before) << labels[i];
        EXPECT_EQ(target.settingsChanged, calls) << labels[i];
    }
}

TEST(ProcessorLayout, ResetGivesTheSettingsTheirRangesBeforeTheParametersTheirDefaults) {
    Gadget g;
    // In mode 0, whose range cannot hold Level's default.
    g.mode.store(0);
    g.level.max = kNarrow;
    g.kept.store(9);
    g.level.SetValue(1.0f);
    g.tone.SetValue(0.9f);
    g.pan.SetValue(1.0f);
    g.tone.AddController(7, 0);
    g.ResetToDefaults();
    EXPECT_EQ(g.mode.load(), 1);
    EXPECT_EQ(g.level.max, kWide);
    EXPECT_EQ(g.kept.load(), 9);  // kept for the chunk only
    EXPECT_EQ(g.level.GetValue(), 50.0f);
    EXPECT_EQ(g.tone.GetValue(), 0.5f);
    EXPECT_EQ(g.pan.GetValue(), 0.0f);
    EXPECT_EQ(g.tone.CountControllers(), 1);
}

// A panel's edit: only this layout's own entries with a member, only values the chunk
// would take, and the mode's range follows at once.
TEST(ProcessorLayout, AnEditedSettingIsStoredOnlyWhenTakenAndMovesWhatFollowsIt) {
    Gadget g;
    const SettingDescription& mode = kSettings[0];
    const int32_t calls = g.settingsChanged;
    EXPECT_TRUE(g.SetSetting(mode, 0));
    EXPECT_EQ(g.mode.load(), 0);
    EXPECT_EQ(g.level.max, kNarrow);
    EXPECT_EQ(g.settingsChanged, calls + 1);

    EXPECT_FALSE(g.SetSetting(mode, 0));  // unchanged: nothing to follow
    EXPECT_FALSE(g.SetSetting(mode, 2));  // refused, as from a chunk
    EXPECT_EQ(g.mode.load(), 0);
    EXPECT_EQ(g.settingsChanged, calls + 1);

    // Words of the chunk's own have no member; a copy of the entry is not this layout's.
    EXPECT_FALSE(g.SetSetting(kSettings[1], 9));
    EXPECT_FALSE(g.SetSetting(kSettings[2], 9));
    const SettingDescription copy = mode;
    EXPECT_FALSE(g.SetSetting(copy, 1));
    EXPECT_EQ(g.mode.load(), 0);

    EXPECT_EQ(g.GetSetting(mode), 0);
    EXPECT_EQ(g.GetSetting(kSettings[1]), 3);  // the parameter count
    EXPECT_EQ(g.GetSetting(kSettings[2]), 7);
    EXPECT_EQ(g.GetSetting(copy), 1);  // another's: its default
    EXPECT_TRUE(g.SetSetting(kSettings[3], 4));
    EXPECT_EQ(g.GetSetting(kSettings[3]), 4);
}

TEST(ProcessorLayout, RandomPresetsDrawEachRowFromItsOwnRange) {
    Gadget g;
    g.kept.store(3);
    g.pan.SetValue(0.25f);
    std::set<int32_t> modes;
    for (int32_t round = 0; round < 200; ++round) {
        ASSERT_TRUE(g.Randomize());
        const int32_t mode = g.mode.load();
        modes.insert(mode);
        // Level is drawn from the range of the mode just drawn.
        EXPECT_LE(g.level.GetValue(), mode == 1 ? kWide : kNarrow) << round;
        EXPECT_GE(g.tone.GetValue(), 0.25f);
        EXPECT_LE(g.tone.GetValue(), 0.5f);
        EXPECT_EQ(g.pan.GetValue(), 0.25f);
        EXPECT_EQ(g.kept.load(), 3);
    }
    EXPECT_EQ(modes, (std::set<int32_t>{0, 1}));

    PartialProcessor fixed(kFixedLayout);
    fixed.Parameter(0)->SetValue(0.3f);
    EXPECT_FALSE(fixed.Randomize());
    EXPECT_EQ(fixed.Parameter(0)->GetValue(), 0.3f);
}

TEST(ProcessorLayout, MutationOffersTheLayoutsOptionsInIdOrder) {
    Gadget g;
    Options plain(g);
    EXPECT_EQ(plain.ids, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(plain.names, (std::vector<std::string>{"Tone", "Level", "Mode"}));

    // A class's own options take their places among the layout's, after what the list held.
    g.withOwnOptions = true;
    PList list;
    auto* earlier = new ProcessorParameterMutateOption();
    earlier->id = 9;
    list.AddItem(earlier);
    g.GetMutateOptions(&list);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < list.CountItems(); ++i) {
        auto* entry = static_cast<ProcessorParameterMutateOption*>(list.ItemAt(i));
        ids.push_back(entry->id);
        EXPECT_TRUE(entry->selected);
        delete entry;
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 1, 2, 3, 4, 5}));
}

TEST(ProcessorLayout, MutationMovesWhatIsSelectedAndSettingsOnlyWhenStrong) {
    Gadget g;
    g.withOwnOptions = false;
    Options options(g);

    // Only Level: Tone and the mode stay, Level stays within its range.
    options.Only(3);
    g.tone.SetValue(0.5f);
    bool levelMoved = false;
    for (int32_t round = 0; round < 50; ++round) {
        g.Mutate(&options.option, 1.0f);
        levelMoved |= g.level.GetValue() != 50.0f;
        EXPECT_EQ(g.tone.GetValue(), 0.5f);
        EXPECT_EQ(g.mode.load(), 1);
        EXPECT_LE(g.level.GetValue(), kWide);
    }
    EXPECT_TRUE(levelMoved);

    // The mode: never below 0.5, and its range follows when it moves.
    options.Only(5);
    const int32_t calls = g.settingsChanged;
    for (int32_t round = 0; round < 50; ++round) g.Mutate(&options.option, 0.49f);
    EXPECT_EQ(g.mode.load(), 1);
    EXPECT_EQ(g.settingsChanged, calls);
    std::set<int32_t> modes;
    for (int32_t round = 0; round < 100; ++round) {
        g.Mutate(&options.option, 0.5f);
        modes.insert(g.mode.load());
        EXPECT_EQ(g.level.max, g.mode.load() == 1 ? kWide : kNarrow);
    }
    EXPECT_EQ(modes, (std::set<int32_t>{0, 1}));
}

TEST(ProcessorLayout, TheProcessorRegistersItsParametersAndForgetsThem) {
    SoundRig rig;
    MIDIParameterRoster* roster = rig.manager.GetParameterRoster();
    VirtualControllerRoster* controllers = rig.manager.GetVirtualControllerRoster();
    auto* g = new Gadget();
    rig.Chain({g});
    EXPECT_EQ(roster->CountParameters(), 3);

    // Made while it belongs to the manager: registered; deleted: forgotten, with the
    // controller local to it.
    MIDIParameter* extra = g->AddParameter({.name = "Extra", .max = 1.0f});
    EXPECT_TRUE(roster->HasParameter(extra));
    auto addLocal = [controllers](MIDIParameter* owner) {
        VirtualControllerInstance* local = nullptr;
        controllers->CreateVirtualController(kVirtualControllerLFO, &local);
        local->owner = owner;
    };
    addLocal(extra);
    ASSERT_EQ(controllers->CountInstances(), 1);
    g->DeleteParameter(extra);
    EXPECT_FALSE(roster->HasParameter(extra));
    EXPECT_EQ(roster->CountParameters(), 3);
    EXPECT_EQ(controllers->CountInstances(), 0);

    // A parameter taken off the list is still the processor's: it goes with it.
    addLocal(&g->level);
    g->parameters.RemoveItem(&g->level);
    rig.sound->Reset();
    EXPECT_EQ(roster->CountParameters(), 0);
    EXPECT_EQ(controllers->CountInstances(), 0);

    // Another processor's parameter is not this one's to delete.
    Gadget other;
    Gadget owner;
    other.DeleteParameter(&owner.level);
    EXPECT_EQ(owner.parameters.CountItems(), 3);
    EXPECT_EQ(owner.level.GetValue(), 50.0f);
}
