// The Partial Editor panel's quick preview: its sound on channel 16, the copy it plays,
// and the options pop-up with the note.

#include <mutex>

#include "base/containers/TArray.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr int32_t kPreviewVoices = 32;
constexpr uint32_t kTitleToken = 0xFF0000;

// The whole keyframe into the copy's own set, as the timeline copies its first keyframe.
void CopyKeyframe(const Partials& keyframe, Partials& copy) {
    keyframe.CopyTo(copy, 0, 0.0f, false);
}

}  // namespace

SoundManager* UISourcePartials::Engine() const {
    Sound* sound = source != nullptr ? source->GetSound() : nullptr;
    SoundChannel* channel = sound != nullptr ? sound->GetChannel() : nullptr;
    if (channel != nullptr && channel->manager != nullptr) return channel->manager;
    EditorContext* context = workspace != nullptr ? workspace->Editor() : nullptr;
    return context != nullptr ? context->Engine() : nullptr;
}

uint8_t UISourcePartials::PreviewNote() const {
    if (EditorSettings* settings = Settings())
        return static_cast<uint8_t>(settings->quickPreviewNote & 0x7F);
    return ownPreviewNote_;
}

void UISourcePartials::SetPreviewNote(uint8_t note) {
    if (EditorSettings* settings = Settings())
        settings->quickPreviewNote = static_cast<int8_t>(note & 0x7F);
    else
        ownPreviewNote_ = note & 0x7F;
}

void UISourcePartials::PlayPreviewNote(SoundManager* engine) {
    engine->NoteOn(0, kPreviewChannel, PreviewNote(), 1.0f);
}

SourcePartials* UISourcePartials::PreviewSource() const {
    if (preview_ == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(preview_->mutex);
    return static_cast<SourcePartials*>(preview_->source);
}

void UISourcePartials::HandlePreviewClick(UIButton* button) {
    if (button->LastButtons() == 2) {
        OpenPopup(button, 1, CreateQuickPreviewOptions(button->GetState() > 0));
        return;
    }
    if (button->GetState() > 0) {
        StartQuickPreview();
    } else if (SoundManager* engine = Engine()) {
        engine->ReleaseAllNotes(kPreviewChannel);
    }
}

void UISourcePartials::StartQuickPreview() {
    SoundManager* engine = Engine();
    const Partials* keyframe = source != nullptr ? source->GetEditedPartials() : nullptr;
    if (engine == nullptr || keyframe == nullptr) return;

    // Built whole before the engine sees it: rendering never meets a half-made sound.
    auto link = std::make_shared<PreviewLink>();
    auto* copy = new SourcePartials();
    CopyKeyframe(*keyframe, copy->ownPartials);
    copy->previewSource = &copy->ownPartials;
    copy->previewLink = link;
    link->source = copy;
    auto* envelope = new ADSREnvelopeProcessor();
    envelope->attackTime.SetValue(200.0f);
    envelope->attackShape.SetValue(75.0f);
    envelope->decayTime.SetValue(20.0f);
    envelope->releaseTime.SetValue(100.0f);
    envelope->sustainLevel.SetValue(0.8f);
    auto* queue = new ProcessorQueue();
    queue->InsertProcessor(copy, nullptr);
    queue->InsertProcessor(envelope, nullptr);
    auto* sound = new Sound();
    sound->SetVoiceCount(kPreviewVoices);
    sound->AddQueue(queue);

    preview_ = link;
    previewed_ = keyframe;
    // The sound this replaces is deleted by the engine; its copy cuts its own link.
    if (SoundChannel* channel = engine->FindChannel(kPreviewChannel))
        engine->SetChannelSound(channel, sound);
    else
        engine->AddChannel(new SoundChannel(kPreviewChannel, sound));
    PlayPreviewNote(engine);
}

void UISourcePartials::FollowEdit() {
    if (preview_ == nullptr || source == nullptr) return;
    // The keyframe the preview started with, while the module still holds it: a deleted
    // one is never read, and the preview keeps what it last heard of it.
    const Partials* keyframe = nullptr;
    for (const Partials* held : source->Timeline().breakpoints)
        if (held == previewed_) keyframe = held;
    if (keyframe == nullptr) return;
    std::lock_guard<std::mutex> lock(preview_->mutex);
    auto* copy = static_cast<SourcePartials*>(preview_->source);
    if (copy == nullptr) return;
    Sound* sound = copy->GetSound();
    if (sound == nullptr) return;
    bool grown = false;
    {
        std::lock_guard<std::mutex> playing(sound->Mutex());
        grown = keyframe->GetCount() > copy->MostPartials();
        CopyKeyframe(*keyframe, copy->ownPartials);
    }
    // The voices' sets are made here for the new size, as rendering never allocates.
    if (grown) sound->SetVoiceCount(sound->GetVoiceCount());
}

UIElement* UISourcePartials::CreateQuickPreviewOptions(bool previewRunning) {
    UIElement* options = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;
    options->AddChild(new UIString("Quick Partial Preview Options", font, kTitleToken, false));
    if (font != nullptr) font->Release();
    const float line = fonts != nullptr ? fonts->LineHeight() : 12.0f;
    auto* keys = new UIKeyboard(12, 120, 2 * line, UIKeyboard::kSingle);
    keys->ShowNoteNames();
    const uint8_t note = PreviewNote();
    uint8_t selected[128] = {};
    selected[note] = 1;
    keys->SetSelection(selected);
    keys->SetKeyMark(note, true);
    keys->SetNoteHandler([this, previewRunning](UIKeyboard* keyboard) {
        TArray<uint8_t> notes;
        keyboard->GetSelectedNotes(notes);
        if (notes.Count() == 0) return;
        SetPreviewNote(notes[0]);
        if (!previewRunning) return;
        if (SoundManager* engine = Engine()) {
            engine->ReleaseAllNotes(kPreviewChannel);
            PlayPreviewNote(engine);
        }
    });
    options->AddChild(keys);
    return options;
}
