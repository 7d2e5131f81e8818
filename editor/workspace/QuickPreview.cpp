// The drawn sources' quick preview: its sound on channel 16, the copy it plays, and the
// options pop-up with the note.

#include "editor/workspace/QuickPreview.h"

#include <mutex>
#include <utility>

#include "base/containers/TArray.h"
#include "editor/context/EditorContext.h"
#include "editor/context/EditorSettings.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/DrawnSource.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "ui/controls/selectors/UIKeyboard.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIButtonFlags.h"
#include "ui/widgets/UIString.h"

namespace {

// Plays the partials being edited through a small sound on channel 16 and builds the pop-up that
// chooses its note. Start fills a private copy, ties it to a new link, puts it with an envelope
// into a sound, gives that to the channel and plays the note; Follow later writes the edited set
// into the same copy. The copy is reached through link_, whose mutex guards the source pointer, so
// the link must exist before Follow or the destructor has anything to do. Click chooses between
// options, start and stop by the button's last press and state.
constexpr int32_t kPreviewVoices = 32;
constexpr int32_t kButtonIconSize = -5;
constexpr const char* kButtonHelp =
    "Quick preview of current partials.\nIt is possible to edit them during the preview.\n\n"
    "Right-click to edit preview options.";

// The whole set into the copy's own, as a timeline copies its first keyframe.
void CopySet(const Partials& set, Partials& copy) {
    set.CopyTo(copy, 0, 0.0f, false);
}

}  // namespace

QuickPreview::~QuickPreview() {
    // A preview still playing this panel's set falls silent with it; one that another
    // preview replaced is not touched.
    if (link_ == nullptr) return;
    // The mutex is held over both the test and the store, so the source cannot be cut from the
    // link between them. The sound itself stays on the channel; it is just muted.
    std::lock_guard<std::mutex> lock(link_->mutex);
    if (link_->source != nullptr) link_->source->muted.store(1);
}

// Looks for the engine along two routes: the processor's own sound and channel first, then the
// workspace's editor context. The second serves a processor that is in no channel yet. The result
// is null when neither leads to an engine, and callers must test for that.
SoundManager* QuickPreview::Engine() const {
    PartialProcessor* processor = panel_.processor;
    Sound* sound = processor != nullptr ? processor->GetSound() : nullptr;
    SoundChannel* channel = sound != nullptr ? sound->GetChannel() : nullptr;
    if (channel != nullptr && channel->manager != nullptr) return channel->manager;
    EditorContext* context = panel_.workspace != nullptr ? panel_.workspace->Editor() : nullptr;
    return context != nullptr ? context->Engine() : nullptr;
}

// The mask keeps the result within 0 to 127 whatever the settings hold, for example -1 reads as
// 127. CreateOptions relies on this when it uses the note as an array index.
uint8_t QuickPreview::Note() const {
    if (EditorSettings* settings = panel_.Settings())
        return static_cast<uint8_t>(settings->quickPreviewNote & 0x7F);
    return ownNote_;
}

// Writes to the same place Note() reads from, so the two must choose between settings and ownNote_
// by the same test. A note of 200 is stored as 72.
void QuickPreview::SetNote(uint8_t note) {
    if (EditorSettings* settings = panel_.Settings())
        settings->quickPreviewNote = static_cast<int8_t>(note & 0x7F);
    else
        ownNote_ = note & 0x7F;
}

// The pitch is read from Note() at the moment of the call, so a changed note must be stored before
// this runs.
void QuickPreview::PlayNote(SoundManager* engine) {
    engine->NoteOn(0, kChannel, Note(), 1.0f);
}

DrawnSource* QuickPreview::Source() const {
    if (link_ == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(link_->mutex);
    return link_->source;
}

UIButton* QuickPreview::CreateButton(std::function<void(UIButton*)> click) {
    UIButton* button = CreateIconButton(IconCode("volm"), IconCode("volu"), false, kButtonHelp,
                                        kButtonIconSize, 0, 0);
    // A right-click opens the options and leaves the state as it is.
    button->SetButtonFlags(kButtonToggle | kButtonIgnoreRight);
    button->SetClickHandler(std::move(click));
    return button;
}

// The right button is tested before the state: a right-click leaves the toggle as it was, so with
// the preview on, the state test alone would start it again.
void QuickPreview::Click(UIButton* button, const char* optionsTitle,
                         const std::function<void()>& start) {
    if (button->LastButtons() == 2)
        OpenOptions(button, optionsTitle);
    else if (button->GetState() > 0)
        start();
    else
        Stop();
}

void QuickPreview::OpenOptions(UIButton* button, const char* title) {
    panel_.OpenPopup(button, 1, CreateOptions(title, button->GetState() > 0));
}

// Just the notes end. The sound, the link and the followed set stay, so Follow goes on renewing
// the copy after a stop.
void QuickPreview::Stop() {
    if (SoundManager* engine = Engine()) engine->ReleaseAllNotes(kChannel);
}

void QuickPreview::Start(DrawnSource* copy, const Partials& set) {
    SoundManager* engine = Engine();
    if (engine == nullptr) {
        // The caller has already handed the copy over, so it must be let go here when there is no
        // engine to give it to.
        copy->Release();
        return;
    }
    // Built whole before the engine sees it: rendering never meets a half-made sound.
    auto link = std::make_shared<PreviewLink>();
    CopySet(set, copy->ownPartials);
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

    // From here Follow and the destructor deal with the new copy. followed_ keeps the address of
    // the caller's set, not a share in it, which is why Follow checks it before reading.
    link_ = link;
    followed_ = &set;
    // The sound this replaces is deleted by the engine; its copy cuts its own link.
    if (SoundChannel* channel = engine->FindChannel(kChannel))
        engine->SetChannelSound(channel, sound);
    else
        engine->AddChannel(new SoundChannel(kChannel, sound));
    // Played last, once the channel has the new sound; earlier, the note would go to the sound
    // being replaced or to no channel.
    PlayNote(engine);
}

// Works in two stages: the followed address is looked up among the module's sets without being
// read, then the copy is renewed under the two locks. With a null timeline and a null own set
// nothing matches, and the copy stays as it is.
void QuickPreview::Follow(const PartialBreakpointArray* timeline, const Partials* own) {
    if (link_ == nullptr || followed_ == nullptr) return;
    // Compared only: the set may be gone.
    bool held = followed_ == own;
    if (timeline != nullptr)
        for (const Partials* set : timeline->breakpoints) held = held || set == followed_;
    if (!held) return;
    std::lock_guard<std::mutex> lock(link_->mutex);
    DrawnSource* copy = link_->source;
    if (copy == nullptr) return;
    Sound* sound = copy->GetSound();
    if (sound == nullptr) return;
    // Growth is asked before CopySet changes ownPartials: a set of 100 against a MostPartials() of
    // 64 gives true, one of 64 gives false. The block lets go of the sound's mutex before
    // SetVoiceCount, while the link's stays held to the end.
    bool grown = false;
    {
        std::lock_guard<std::mutex> playing(sound->Mutex());
        grown = followed_->GetCount() > copy->MostPartials();
        CopySet(*followed_, copy->ownPartials);
    }
    // The voices' sets are made here for the new size, as rendering never allocates.
    if (grown) sound->SetVoiceCount(sound->GetVoiceCount());
}

UIElement* QuickPreview::CreateOptions(const char* title, bool previewRunning) {
    UIElement* options = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;
    options->AddChild(new UIString(title, font, kLabelColorToken, false));
    if (font != nullptr) font->Release();
    const float line = fonts != nullptr ? fonts->LineHeight() : 12.0f;
    auto* keys = new UIKeyboard(12, 120, 2 * line, UIKeyboard::kSingle);
    keys->ShowNoteNames();
    const uint8_t note = Note();
    // One flag per note from 0 to 127, with a single one set, matching the keyboard's single
    // selection.
    uint8_t selected[128] = {};
    selected[note] = 1;
    keys->SetSelection(selected);
    keys->SetKeyMark(note, true);
    // The handler keeps `this` and the running state as it was when the pop-up was built, so the
    // keyboard must not outlive this preview. An empty selection leaves the note unchanged.
    keys->SetNoteHandler([this, previewRunning](UIKeyboard* keyboard) {
        TArray<uint8_t> notes;
        keyboard->GetSelectedNotes(notes);
        if (notes.Count() == 0) return;
        SetNote(notes[0]);
        if (!previewRunning) return;
        if (SoundManager* engine = Engine()) {
            // The old note is released first; otherwise it would go on sounding beside the new
            // one.
            engine->ReleaseAllNotes(kChannel);
            PlayNote(engine);
        }
    });
    options->AddChild(keys);
    return options;
}
