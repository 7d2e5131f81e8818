// The adjustment every loaded sound takes: each ADSR envelope's attack level gets the
// editor's first attack-level assignment in place of its own, only while the setting is on
// and the editor has an assignment to give, and rendering plays the new one at once.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/OrvexEditor.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "synth/curves/CurvePoint.h"

namespace {

constexpr int32_t kTypeADSREnvelope = 4;
constexpr uint8_t kModulationWheel = 1;

std::vector<ADSREnvelopeProcessor*> Envelopes(Sound* sound) {
    std::vector<ADSREnvelopeProcessor*> found;
    sound->ForEachProcessor([&found](PartialProcessor* processor) {
        if (processor->typeId == kTypeADSREnvelope)
            found.push_back(dynamic_cast<ADSREnvelopeProcessor*>(processor));
    });
    return found;
}

// What rendering reads for a voice of note 60.
float RenderedValue(MIDIParameter& parameter) {
    MIDIInputState input;
    VoiceContext context;
    context.input = &input;
    return parameter.GetCurrentValue(&context, 60);
}

TEST(PostLoadModifications, EnvelopesTakeTheEditorsAttackLevelOnlyWhenAskedAndGiven) {
    struct Case {
        int32_t replace;
        bool editorHasAssignment;
        bool replaced;
    };
    const Case cases[] = {{1, true, true}, {0, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        SoundManager engine(1);
        engine.SetSampleRate(44100);
        Sound* sound = engine.CreateBasicSound();
        ASSERT_NE(sound, nullptr);
        std::vector<ADSREnvelopeProcessor*> envelopes = Envelopes(sound);
        ASSERT_EQ(envelopes.size(), 1u);
        MIDIParameter& own = envelopes[0]->attackLevel;
        // A loaded envelope with two assignments of its own.
        own.AddController(kModulationWheel, 0);
        ASSERT_EQ(own.CountControllers(), 2);
        const float before = RenderedValue(own);

        PMessage file;
        PMessage settings;
        settings.AddInt32("replace_attack_level_in_adsr", c.replace);
        file.AddMessage("Editor", &settings);
        Context owner(&file, "app", false);
        EditorServices services;
        PresetDB presets{PString()};
        services.presets = &presets;
        services.engine = &engine;
        auto editor = std::make_unique<OrvexEditor>(&owner, services, nullptr);
        MIDIParameter& wanted = editor->Settings().AttackLevel();
        wanted.RemoveAllControllers();
        if (c.editorHasAssignment) {
            // A constant 0.3 from the wheel, followed by one that must not be handed on.
            MIDIControllerInfo* info = wanted.AddController(kModulationWheel, 0);
            info->min = 0.3f;
            info->max = 0.3f;
            info->curve.GetPoint(0)->shape = 2.5f;
            info->curve.GetPoint(0)->type = kCurvePower;
            wanted.AddController(kSourceNoteOnVelocity, 0);
            wanted.PublishControllers();
        }

        EXPECT_EQ(editor->ExecutePostLoadModifications(sound), sound);
        EXPECT_EQ(editor->ExecutePostLoadModifications(nullptr), nullptr);
        if (!c.replaced) {
            EXPECT_EQ(own.CountControllers(), 2) << c.replace;
            EXPECT_FLOAT_EQ(RenderedValue(own), before) << c.replace;
            continue;
        }
        ASSERT_EQ(own.CountControllers(), 1);
        const MIDIControllerInfo& got = *own.ControllerAt(0);
        const MIDIControllerInfo& given = *wanted.ControllerAt(0);
        EXPECT_EQ(got.source, given.source);
        EXPECT_EQ(got.controllerId, given.controllerId);
        EXPECT_EQ(got.mode, given.mode);
        EXPECT_EQ(got.disabled, given.disabled);
        EXPECT_FLOAT_EQ(got.min, 0.3f);
        EXPECT_FLOAT_EQ(got.max, 0.3f);
        ASSERT_EQ(got.curve.CountPoints(), given.curve.CountPoints());
        EXPECT_FLOAT_EQ(got.curve.GetPoint(0)->shape, 2.5f);
        EXPECT_EQ(got.curve.GetPoint(0)->type, kCurvePower);
        // A copy: editing the editor's curve later leaves the sound's alone.
        wanted.ControllerAt(0)->curve.GetPoint(0)->shape = 1.0f;
        EXPECT_FLOAT_EQ(own.ControllerAt(0)->curve.GetPoint(0)->shape, 2.5f);
        // Rendering plays the new assignment without further ado.
        EXPECT_FLOAT_EQ(RenderedValue(own), 0.3f);
    }
}

}  // namespace
