#pragma once
// EditorScreens: the screens of the main window, which the main editor owns and builds into
// its pages; each is a class of its own over EditorContext and EditingContext. They go in
// the reverse of this order.

#include <memory>

class AboutTab;
class AudioTab;
class ControllersPage;
class GenerationPanel;
class MIDITab;
class MiscellaneousTab;
class PresetBrowser;
class PresetProperties;
class StatusLine;
class TuningTab;
class UserInterfaceTab;
class VoicingPanel;
class WelcomePanel;

struct EditorScreens {
    std::unique_ptr<WelcomePanel> welcome;
    std::unique_ptr<StatusLine> statusLine;
    std::unique_ptr<PresetProperties> presetPanel;
    std::unique_ptr<VoicingPanel> voicing;
    std::unique_ptr<ControllersPage> controllers;
    std::unique_ptr<AudioTab> audio;
    std::unique_ptr<MIDITab> midi;
    std::unique_ptr<TuningTab> tuning;
    std::unique_ptr<MiscellaneousTab> miscellaneous;
    std::unique_ptr<AboutTab> about;
    std::unique_ptr<UserInterfaceTab> userInterface;
    std::unique_ptr<GenerationPanel> generation;
    std::unique_ptr<PresetBrowser> browser;
};
