#pragma once
// QuickPreview: what the panels of the two drawn sources (partial editor, noise editor)
// share to play the set being edited on channel 16 of the engine, beside the MIDI
// channels, in a small sound of its own (a source and an envelope) that stays there until
// a later preview, from any panel, replaces it.
//
// The preview's source plays a copy of the set that the panel renews after every edit
// step of its module (Follow), so edits are heard at once while the preview never points
// into the module's sets, which timeline edits, imports and the module's removal free
// while it plays. The panel reaches that source only through a PreviewLink, which the
// source cuts when its sound goes; a preview another one replaced is never touched again.
// When the panel goes, a preview still playing its set falls silent.
//
// Threads: the window's threads, with the window lock held. Start, stop and the note call
// the engine, which takes its own mutex; the copy is renewed under the link's mutex, then
// the preview sound's.

#include <cstdint>
#include <functional>
#include <memory>

class DrawnSource;
class Partials;
class PartialBreakpointArray;
struct PreviewLink;
class SoundManager;
class UIButton;
class UIElement;
class UIPartialProcessor;

class QuickPreview {
public:
    static constexpr uint8_t kChannel = 16;

    // The panel whose processor's engine and editor settings the preview uses.
    explicit QuickPreview(UIPartialProcessor& panel) : panel_(panel) {}
    ~QuickPreview();
    QuickPreview(const QuickPreview&) = delete;
    QuickPreview& operator=(const QuickPreview&) = delete;

    // The panel's preview toggle, its click going to the handler.
    static UIButton* CreateButton(std::function<void(UIButton*)> click);
    // The preview button's click: a right-click opens the options (titled so) next to the
    // button and changes nothing; any other click starts the preview (`start`) when the
    // button is now on, and releases channel 16 when it is now off.
    void Click(UIButton* button, const char* optionsTitle, const std::function<void()>& start);

    // A new sound on channel 16 (replacing the one there) whose source is `copy`, a new
    // source of no sound, playing the whole of `set`; then the note. The copy is the
    // preview's from here on, deleted with its sound.
    void Start(DrawnSource* copy, const Partials& set);
    // Releases every note of channel 16.
    void Stop();
    // After an edit step: the copy renewed from the set it started with, while the module
    // still holds that set (among the timeline's breakpoints, or as its own set). A set the
    // module let go is never read; the preview keeps what it last heard.
    void Follow(const PartialBreakpointArray* timeline, const Partials* own);

    // The options pop-up's content: the title and a keyboard choosing the note; with the
    // preview running, a new note is played at once.
    UIElement* CreateOptions(const char* title, bool previewRunning);

    // The preview's source while its sound plays on; null before the first preview and
    // once another preview or a load replaced the sound. For tests: the pointer is only
    // good while nothing replaces the channel's sound.
    DrawnSource* Source() const;
    // The note every quick preview plays ("quick_preview_note"), 45 by default.
    uint8_t Note() const;
    void SetNote(uint8_t note);

private:
    void OpenOptions(UIButton* button, const char* title);
    SoundManager* Engine() const;
    void PlayNote(SoundManager* engine);

    UIPartialProcessor& panel_;
    std::shared_ptr<PreviewLink> link_;
    // The set the preview plays; compared with the module's, never read once gone.
    const Partials* followed_ = nullptr;
    // The note when no editor settings are reachable (a panel shown alone).
    uint8_t ownNote_ = 45;
};
