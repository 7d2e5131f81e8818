# What the slowest tests took in scripts/test (seconds, four jobs): CTest starts the tests
# with the highest COST first, so that a run does not end waiting on a long test started
# last. After a run CTest orders by the times it recorded in the build tree
# (Testing/Temporary/CTestCostData.txt); these serve a fresh tree, as CI's is. A test left
# out here only starts later; refresh the list when the slowest tests change.
set(VORL_TEST_COSTS
    platform.JackProbe=50
    app.Program=38
    engine.DamagedSounds=30
    app.EndToEnd=29
    engine.SoundManagerMIDI=26
    engine.SoundAllocation=21
    engine.ParallelRender=21
    engine_processors_effects.DelayProcessor=16
    app.JackOutput=15
    app.SdlAudio=15
    engine.SoundManagerState=11
    app.OrvexPluginUnit=9
    engine.SoundDetachedLoad=9
    app.AudioDeviceManager=9
    engine_processors_modulation.ModulationProcessors=9
    editor_workspace.ModulePanels=9
    ui_widgets.Gallery=8
    engine.SoundManagerRealtime=7
    engine_processors_filters.FilterProcessors=6
    synth.PartialListImport=6
    synth.Partials=6
    ui_core_platform.SDLWindow=6
    engine_processors_effects.SpectralEffects=5
    ui_widgets.WindowStress=5
    engine.MIDIParameter=5
    engine.SoundRendering=4
    ui_dialogs.ZenityDialog=4
    ui_controls_sliders.SliderControl=4
    editor_curves_viewer.PartialViewer=4
    engine.SoundManagerRender=4
    engine_processors_envelopes.NaturalEnvelope=4
    engine_processors_sources.SourcePartials=4
    base.TimerManager=4
    engine_processors_sources.GeneratedSources=3
    engine_processors_sources.WaveformsDetuneGain=3
    editor_main.MainEditor=3
    engine.SoundGraphEditing=3
    editor_curves_envelopes.ADSREnvelopeEditor=3
    platform.PcmOutput=3
    engine_processors_envelopes.ADSREnvelope=3
    editor_curves_timelines.Timelines=3
    base.PBuffer=3
    engine.SoundManagerLiveMIDI=3
    engine.SoundPreview=3
)

function(vorl_test_costs)
    foreach(entry ${VORL_TEST_COSTS})
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 test)
        list(GET pair 1 seconds)
        if(TEST ${test})
            set_tests_properties(${test} PROPERTIES COST ${seconds})
        endif()
    endforeach()
endfunction()
