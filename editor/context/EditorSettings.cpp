/*
 * Ties the editor's settings variables to named, stored keys and moves two further records, the
 * attack-level parameter and the generator's option words, in and out as raw buffers. The
 * constructor registers the address, size, key name and default of each bound variable with owner.
 * ReadRecords has to follow the reading of those keys, since it tests the user name that came from
 * them; StoreRecords goes before they are saved. The attack-level parameter is built from the ADSR
 * envelope's own table row, so both share one description.
 */
#include "editor/context/EditorSettings.h"

#include <cstring>

#include "base/attributes/Context.h"
#include "base/chunks/PBuffer.h"
#include "editor/context/EditorWindowHooks.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/ParameterDescription.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"

namespace {

// The editor's attack level is the envelope's: its row of the envelope's table.
const ParameterDescription& AttackLevelRow() {
    // A reference into the envelope's table, not a copy: a change to that row also changes the
    // parameter built here and the name AttackLevelName returns.
    return ADSREnvelopeProcessor::kLayout.parameters[ADSREnvelopeProcessor::kAttackLevelIndex];
}

// ReadRecords and StoreRecords share these two names; after a rename, records saved under the old
// name would no longer be found.
constexpr const char* kAttackLevelKey = "attack_level";
constexpr const char* kGenerationOptionsKey = "GenID";

}  // namespace

const char* EditorSettings::AttackLevelName() {
    return AttackLevelRow().name;
}

EditorSettings::EditorSettings(Object* owner) : attackLevel_(new MIDIParameter(AttackLevelRow())) {
    generationOptions.SetGrowStep(128);
    previewNotes[kDefaultPreviewNote] = 1;
    // Registration only: each binder leaves a record in owner and may go.
    auto bind = [owner](auto* variable, const char* name, auto defaultValue) {
        // The size follows from the variable's type, but the default's type is deduced on its own.
        // Callers therefore cast the default for one-byte variables: a bare 45 would arrive as an
        // int.
        AttributeBinder(owner, variable, sizeof(*variable), name, defaultValue);
    };
    auto bindText = [owner](PString* variable, const char* name, const char* defaultText) {
        AttributeBinder(owner, variable, sizeof(PString), name, defaultText);
    };
    bind(&lastWaveformPresetSelected, "last_waveform_preset_selected",
         static_cast<int32_t>(FourCC("tria")));
    bind(&numHarmonics, "num_harmonics", 100);
    bind(&lockFrequency, "lock_frequency", 0);
    bind(&autoCenter, "auto_center", 31);
    bind(&maxFrequencySelectedByUser, "max_frequency_selected_by_user", 24000);
    bind(&conversionFrequency, "conversion_frequency", 440.0f);
    bind(&dutyCycle, "duty_cycle", 30.0f);
    bind(&asymmetricTriangleM, "asymmetric_triangle_m", 4.0f);
    bindText(&lastCsvPath, "last_csv_path", "");
    bindText(&lastSnthPath, "last_snth_path", "");
    bindText(&lastWavPath, "last_wav_path", "");
    bindText(&lastWavetablePath, "last_wavetable_path", "");
    bind(&quickPreviewNote, "quick_preview_note", static_cast<int8_t>(45));
    bind(&detachedEditorsAlwaysOnTop, "detached_editors_always_on_top", 1);
    bind(&expEnableNoiseEditor, "exp_enable_noise_editor", 0);
    bindText(&userName, "user_name", "");
    bind(&loadOnlinePresets, "load_online_presets", 1);
    bindText(&presetServer, "preset_server", "");
    bindText(&updateServer, "update_server", "");
    bindText(&httpsCertificateFile, "https_certificate_file", "");
    bind(&httpsConnectTimeout, "https_connect_timeout", 10.0f);
    bind(&httpsRequestTimeout, "https_request_timeout", 60.0f);
    bindText(&updateDownloadURL, "update_download_url", "");
    bindText(&userGuideURL, "user_guide_url", "");
    bindText(&supportMailAddress, "support_mail_address", "");
    bind(&fontSizeDelta, "font_size_delta", 0.0f);
    bind(&autoSetFontSize, "auto_set_font_size", 1);
    bind(&standardButtonSizeDelta, "standard_button_size_delta", -2);
    bind(&controllerListSortBy, "controller_list_sort_by", 0);
    bind(&controllerListShowAll, "controller_list_show_all", 0);
    bind(&welcomeMsgShown, "welcome_msg_shown", 0);
    // This variable is static, so each EditorSettings binds the same one under its own owner, and
    // a value read for one editor holds for the others too.
    bind(&maxLfoRate, "max_lfo_rate", 10.0f);
    bind(&useDegreesForLabels, "use_degrees_for_labels", 0);
    bind(&prefFrequencyScaleKind, "pref_frequency_scale_kind", 0);
    bind(&defaultPresetVolumeDb, "default_preset_volume_db", -6.0f);
    bind(&prefEnablePopupHelp, "pref_enable_popup_help", 1);
    // The stored delay takes effect as soon as it is read.
    AttributeBinder(owner, &prefPopupHelpDelay, sizeof(int32_t), "pref_popup_help_delay", 0,
                    HelpDelayHandler());
    bind(&renderingGranularity, "rendering_granularity", 100);
    bind(&allowShowingExpertSettings, "allow_showing_expert_settings", 0);
    bind(&useDbForAmplitude, "use_dB_for_amplitude", -1);
    bind(&dbForMaximumAmplitude, "dB_for_maximum_amplitude", 0);
    bind(&numberOfDecibelsToDisplay, "number_of_decibels_to_display", 60);
    bind(&midiSliderPrecisionMode, "midi_slider_precision_mode", 0);
    bind(&v11ColorsWereReset, "v11_colors_were_reset", 0);
    bind(&autoEnableLiveMode, "auto_enable_live_mode", 0);
    bind(&replaceAttackLevelInAdsr, "replace_attack_level_in_adsr", 1);
    bind(&generationLayout, "generation_layout", 14);
    bindText(&uiFont, "ui_font", "Roboto");
    // Bound directly, because an array passed to bind would decay to a pointer and
    // sizeof(*variable) would be 1, covering note 0 alone. kPreviewNotes serves as the size in
    // bytes, which holds as long as a flag is an int8_t.
    AttributeBinder(owner, previewNotes, kPreviewNotes, "preview_notes", static_cast<int8_t>(0));
    bind(&previewMode, "preview_mode", static_cast<int8_t>(0));
    bind(&editNotesAs, "edit_notes_as", 0);
    bind(&presetBrowserShowLists, "preset_browser_show_lists", 7);
    bindText(&lastTuningDirectory, "last_tuning_directory", "");
    bindText(&sdlRenderDriver, "sdl_render_driver", "");
    bindText(&lastEnvelopePath, "last_envelope_path", "");
    bind(&lastEnvelopeReso, "last_envelope_reso", 10);
}

EditorSettings::~EditorSettings() {
    delete attackLevel_;
}

void EditorSettings::ReadRecords(Context* editor, uint32_t machineIdentifier) {
    PBuffer words;
    // GetBuffer answers 0 on success, and position is then taken as the number of bytes. With 10
    // bytes, words are read at 0 and 4; at 8 the test 12 <= 10 ends the loop. The words are
    // appended, so a second call would double the list.
    if (editor->GetBuffer(kGenerationOptionsKey, words) == 0) {
        // Only whole words count: a cut-off tail is dropped.
        for (int32_t at = 0; at + 4 <= words.position; at += 4) {
            int32_t word = 0;
            std::memcpy(&word, words.data + at, sizeof(word));
            generationOptions.AddItem(word);
        }
    }

    PBuffer chunk;
    bool read = false;
    if (editor->GetBuffer(kAttackLevelKey, chunk) == 0) {
        // The position doubles as the read cursor, so it goes back to the start before Unflatten
        // parses the chunk.
        chunk.position = 0;
        read = attackLevel_->Unflatten(chunk) == 0;
    }
    // A chunk that reads well but holds no controller stays that way, so an assignment the user
    // removed does not come back with the next start.
    if (!read && attackLevel_->CountControllers() == 0)
        attackLevel_->AddController(kSourceNoteOnVelocity, 0);

    // Identifier 0x1A2B, for example, gives "User1A2B".
    if (userName.Length() == 0) userName = PString::Format("User%X", machineIdentifier);
}

void EditorSettings::StoreRecords(Context* editor) {
    PBuffer chunk;
    attackLevel_->Flatten(chunk);
    editor->SetBuffer(kAttackLevelKey, chunk);

    PBuffer words;
    // Four bytes per option in list order, the layout ReadRecords steps through.
    for (int32_t word : generationOptions) words.WriteInt32(word);
    editor->SetBuffer(kGenerationOptionsKey, words);
}
