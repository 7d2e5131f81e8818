// Damaged and hostile sounds: whatever loads saves to bytes that load again to the same
// bytes; a cut or a member that fails refuses the whole chunk and leaves the playing
// sound, its parameters and its controllers as they were; curve tables a load may build
// are bounded.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/VirtualControllerInstance.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/model/ProcessorTypes.h"
#include "synth/curves/CurveTableBudget.h"
#include "tests/engine/SoundRig.h"

namespace {

PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

PBuffer View(const std::vector<uint8_t>& bytes) {
    PBuffer view;
    view.Borrow(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    return view;
}

std::vector<uint8_t> Bytes(const PBuffer& written) {
    return std::vector<uint8_t>(written.data, written.data + written.position);
}

std::vector<uint8_t> Flattened(Sound* sound) {
    PBuffer out;
    sound->Flatten(out);
    return Bytes(out);
}

// The basic sound, a gain in a second queue, and the saw level following a controller.
void BuildAutomatedSound(SoundRig& rig) {
    rig.BuildBasicSound();
    rig.Chain({new Volume()});
    rig.waveforms->saw.AddPassingTimeController(2.0f, rig.manager.GetVirtualControllerRoster());
    rig.detune->detune.AddController(kSourceNoteOnVelocity, 0);
}

// Offsets of every 'Trns' chunk in the bytes.
std::vector<size_t> TrnsOffsets(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> found;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, "snrT", 4) == 0) found.push_back(i);
    }
    return found;
}

void Poke(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

int32_t Peek(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(DamagedSounds, WhateverLoadsSavesToBytesThatLoadAgainTheSame) {
    SoundRig source;
    BuildAutomatedSound(source);
    const std::vector<uint8_t> good = Flattened(source.sound);
    const std::vector<size_t> trns = TrnsOffsets(good);
    ASSERT_EQ(trns.size(), 4u);

    SoundRig target;
    SoundRig again;
    int32_t loaded = 0;
    // Each processor's 'Trns' names every creatable type and every class in turn.
    for (size_t at : trns) {
        const int32_t storedClass = Peek(good, at + 8);
        const int32_t storedType = Peek(good, at + 12);
        for (int32_t type : {1, 2, 3, 4, 19, 20, 21, 32}) {
            for (int32_t processorClass : {0, 1, 2, 3}) {
                std::vector<uint8_t> bytes = good;
                Poke(bytes, at + 8, processorClass);
                Poke(bytes, at + 12, type);
                const bool same = type == storedType && processorClass == storedClass;
                PBuffer in = View(bytes);
                int32_t result = target.sound->Unflatten(in);
                EXPECT_EQ(result, same ? 0 : -1) << at << " " << type << " " << processorClass;
                if (result != 0) continue;
                ++loaded;
                const std::vector<uint8_t> saved = Flattened(target.sound);
                PBuffer back = View(saved);
                ASSERT_EQ(again.sound->Unflatten(back), 0) << at << " " << type;
                EXPECT_EQ(Flattened(again.sound), saved) << at << " " << type;
            }
        }
    }
    EXPECT_EQ(loaded, 4);
}

// Bytes all over a stored sound changed in turn (every fifth, each field kind is hit): what
// still loads must save to bytes that load again to the same bytes, or the next start
// would lose the sound.
TEST(DamagedSounds, AnyChangedByteThatLoadsSavesToBytesThatLoadAgain) {
    SoundRig source;
    BuildAutomatedSound(source);
    const std::vector<uint8_t> good = Flattened(source.sound);
    SoundRig target;
    SoundRig again;
    int32_t loaded = 0;
    for (size_t at = 0; at < good.size(); at += 5) {
        for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}}) {
            std::vector<uint8_t> bytes = good;
            bytes[at] ^= flip;
            PBuffer in = View(bytes);
            if (target.sound->Unflatten(in) != 0) continue;
            ++loaded;
            const std::vector<uint8_t> saved = Flattened(target.sound);
            PBuffer back = View(saved);
            ASSERT_EQ(again.sound->Unflatten(back), 0) << at << " ^ " << int{flip};
            ASSERT_EQ(Flattened(again.sound), saved) << at << " ^ " << int{flip};
        }
    }
    EXPECT_GT(loaded, 0);
}

TEST(DamagedSounds, EveryCutIsRefusedAndChangesNothing) {
    SoundRig source;
    BuildAutomatedSound(source);
    const std::vector<uint8_t> good = Flattened(source.sound);

    SoundRig target;
    BuildAutomatedSound(target);
    const std::vector<uint8_t> before = Flattened(target.sound);
    VirtualControllerRoster* controllers = target.manager.GetVirtualControllerRoster();
    const int32_t instances = controllers->CountInstances();
    // Cuts inside a parameter's chunk were once read as "keeps its value".
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut));
        PBuffer in = View(bytes);
        ASSERT_EQ(target.sound->Unflatten(in), -1) << "cut at " << cut;
    }
    EXPECT_EQ(Flattened(target.sound), before);
    EXPECT_EQ(controllers->CountInstances(), instances);
    VirtualControllerInstance* instance =
        target.waveforms->saw.FindPassingTimeController(controllers);
    ASSERT_NE(instance, nullptr);
    instance->Release();
}

// A damaged member of a class chunk fails the processor and so the whole sound, whichever
// class holds it.
TEST(DamagedSounds, AFailingParameterFailsItsClassChunk) {
    SoundRig source;
    BuildAutomatedSound(source);
    const std::vector<uint8_t> good = Flattened(source.sound);
    std::vector<size_t> parameters;
    for (size_t i = 0; i + 4 <= good.size(); ++i) {
        if (std::memcmp(good.data() + i, "raPM", 4) == 0) parameters.push_back(i);
    }
    ASSERT_GT(parameters.size(), 10u);

    SoundRig target;
    const std::vector<uint8_t> before = Flattened(target.sound);
    const struct {
        size_t offset;  // from the parameter's tag
        int32_t value;
        const char* what;
    } damages[] = {{0, 0x78787878, "tag"}, {4, 9, "version"}, {4, 0, "version 0"}};
    for (size_t at : parameters) {
        for (const auto& damage : damages) {
            std::vector<uint8_t> bytes = good;
            Poke(bytes, at + damage.offset, damage.value);
            PBuffer in = View(bytes);
            EXPECT_EQ(target.sound->Unflatten(in), -1) << damage.what << " at " << at;
        }
    }
    EXPECT_EQ(Flattened(target.sound), before);
}

// The preset browser loads into the playing channel: a refused chunk, down to a bare
// header, leaves the running sound's automation in place.
TEST(DamagedSounds, RefusedLoadIntoAPlayingChannelKeepsItsAutomation) {
    SoundRig rig;
    BuildAutomatedSound(rig);
    rig.channel->SetupSoundAfterUnflatten();
    VirtualControllerRoster* controllers = rig.manager.GetVirtualControllerRoster();
    const int32_t instances = controllers->CountInstances();
    const std::vector<uint8_t> before = Flattened(rig.sound);

    std::vector<std::vector<uint8_t>> refused;
    refused.emplace_back(before.begin(), before.begin() + 56);  // settings only
    refused.emplace_back(before.begin(), before.begin() + 200);
    refused.emplace_back(before.begin(), before.end() - 1);
    for (const std::vector<uint8_t>& bytes : refused) {
        PBuffer in = View(bytes);
        EXPECT_EQ(rig.channel->UnflattenSound(in), -1) << bytes.size();
        EXPECT_EQ(controllers->CountInstances(), instances) << bytes.size();
        VirtualControllerInstance* instance =
            rig.waveforms->saw.FindPassingTimeController(controllers);
        ASSERT_NE(instance, nullptr) << bytes.size();
        EXPECT_EQ(instance->p[0], 2.0f);
        instance->Release();
        EXPECT_EQ(Flattened(rig.sound), before) << bytes.size();
    }
}

// A sound whose parameters carry curve tables of n entries on `assignments` controllers.
std::vector<uint8_t> SoundWithCurveTables(int32_t assignments, int32_t entries) {
    SoundRig rig;
    rig.BuildBasicSound();
    MIDIParameter& level = rig.waveforms->saw;
    for (int32_t i = 0; i < assignments; ++i) {
        MIDIControllerInfo* info = level.AddController(kSourceNoteOnVelocity, 0);
        info->curve.ResetToSinglePoint(0.0f, 0.5f, 1.0f, 0);
        info->curve.randomCount = entries;
        info->curve.randomEnabled = true;
    }
    return Flattened(rig.sound);
}

TEST(DamagedSounds, CurveTablesOneLoadBuildsAreBounded) {
    const int32_t most = MultiSegmentCurve::kMaxRandomCount;
    const int64_t budget = CurveTableBudget::kEntriesPerLoad;
    const struct {
        int32_t assignments;
        int32_t entries;
        int32_t expected;
    } cases[] = {
        {4, most, 0},                                         // what the editor can make
        {1, most + 1, -1},                                    // one table beyond it
        {1, 1 << 20, -1},                                     // the old per-table limit
        {static_cast<int32_t>(budget / most) + 1, most, -1},  // too many in total
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = SoundWithCurveTables(c.assignments, c.entries);
        SoundRig target;
        PBuffer in = View(bytes);
        EXPECT_EQ(target.sound->Unflatten(in), c.expected) << c.assignments << " x " << c.entries;
        if (c.expected == 0) {
            EXPECT_EQ(Flattened(target.sound), bytes);
        }
    }

    // The channels of a state share one bound: each sound alone loads, both together not.
    SoundManager source;
    source.CreateBasicSound();
    source.AddChannel(new SoundChannel(3, new Sound()));
    const int32_t each = static_cast<int32_t>(budget / most * 3 / 5);
    const std::vector<uint8_t> sound = SoundWithCurveTables(each, most);
    for (uint8_t number : {0, 3}) {
        PBuffer in = View(sound);
        ASSERT_EQ(source.FindChannel(number)->UnflattenSound(in), 0) << int{number};
    }
    PBuffer state;
    source.Flatten(state);
    SoundManager target;
    PBuffer in = View(state);
    EXPECT_EQ(target.Unflatten(in), -1);
}

}  // namespace
