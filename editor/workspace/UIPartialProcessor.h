#pragma once
// UIPartialProcessor: the module panel, the element that stands for one processor of the
// sound: a header with the module's title over a body that holds its controls. It is
// the base of every processor's panel and, by itself, the panel generated from the
// processor's table (its ProcessorLayout): in table order a MIDI-parameter row per parameter and a
// menu or number field per setting, labelled and explained by the table's rows. A panel
// of its own derives from it and adds only what is special about its processor, placing
// the generated controls it wants (all of them, or one by one) beside its editors; a
// processor whose panel is only its rows needs no code of its own.
//
// The panel makes the module's handle once (the processor and its sound's mutex) and
// hands copies to its editors: they reach the module and its lock only through it. When
// the panel goes, the handle is detached, so an editor still open in a pop-up edits
// nothing.
//
// In the workspace the box is a module: its header carries the buttons its processor's
// flags ask for (delete, mute, own window, info, live view, reset, presets) around the
// title, and the workspace writes the neighbour fields from which it draws the
// connections. The Adder and the Splitter are an icon alone, without header or body.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/strings/PString.h"
#include "editor/context/ModuleHandle.h"
#include "ui/core/element/UIElement.h"

class EditorSettings;
class PBufferWindow;
class PartialProcessor;
struct ProcessorPreset;
class UIBackground;
class UIButton;
class UIPartialProcessor;
class UIProcessorPlaceHolder;
class UIString;
class UIWorkspace;

// The colour of the header icons in their normal state: token 0xB00C00 (black or white by
// the button background), resolved by the first box and kept for the program's life.
uint32_t ModuleIconColor();
// A header button: push (flags 4) or toggle (1), the icon at the line height minus 4
// pixels, the on icon (0: the same) in the on colour, fixed to the icon's size.
UIButton* CreateHeaderIconButton(bool push, uint32_t icon, uint32_t colour, uint32_t onIcon,
                                 uint32_t onColour);
// The strip a module's header is built on, in the header colours of the processor's class
// (a source's or an effect's) with their bottom line, its children in a row; and the bold
// title it shows. The box and its placeholder both build their headers from them.
UIBackground* CreateModuleHeader(const PartialProcessor* processor);
UIString* CreateModuleTitle(const PString& title);
// Asks the editor, on a thread of its own, to remove the box's module: nothing without a
// workspace or an editor.
void DeleteModuleNow(UIPartialProcessor* box);

class UIPartialProcessor : public UIElement {
public:
    // The workspace may be null (a panel shown alone, in a test or a gallery).
    UIPartialProcessor(PartialProcessor* processor, UIWorkspace* workspace);
    ~UIPartialProcessor() override;
    UIPartialProcessor(const UIPartialProcessor&) = delete;
    UIPartialProcessor& operator=(const UIPartialProcessor&) = delete;

    // The processor's type name, or the sound's label for it when it sits in a sound.
    PString GetTitle() const;
    void UpdateTitle();

    // Every control re-reads its value from the processor (after a preset, a reset, a
    // mutation, or a controller that moved a parameter). Panels with controls of their own
    // override it and call the base.
    virtual void UpdateFromProcessor();
    // The live envelope view on or off; panels with live editors override it.
    virtual void SetLiveMode(bool on);
    // A module preset put a new processor of the same type in this one's place (the old
    // one is gone): the box shows the new one, its handle and generated controls made
    // anew where the old ones stood, showing its values. Panels with editors of their own
    // override it, call the base and show the new processor's values in their editors.
    // With the window lock held.
    virtual void ProcessorReplaced(PartialProcessor* replacement);
    // A module preset is about to free the processor (with the window lock held): a panel
    // whose editor runs a thread of its own on it lets go of it here.
    virtual void ProcessorLeaving() {}

    const ModuleHandle& Module() const { return module_; }

    // A framed box grows with the workspace's zoom however few rows it has: its controls
    // keep their sizes at the top and the body takes the rest.
    void ComputeLimits() override;
    // A box narrower than its header shortens the title with "...".
    bool LayoutChildren(float w, float h) override;
    // The height the box needs at a width: laid out at that width once, so that the lines
    // a narrow box stacks count.
    float HeightAt(float width);
    // The same with the box's limits computed already (a workspace measuring its boxes has
    // just done so for each).
    float HeightAtWithLimits(float width);
    void Render(PBufferWindow* buffer) override;

    // The element that shows the module in the workspace: the box, or its placeholder
    // while the box is in a window of its own.
    UIElement* Shown();
    // The pop-up that confirms an action (delete, reset): a link that runs it.
    void OpenConfirmation(UIElement* anchor, const PString& linkText, std::function<void()> run);
    // A pop-up of the panel's own next to the anchor (the clicked button) at the side, with
    // no buttons and the title, if any; the content is deleted when no window shows it.
    void OpenPopup(UIElement* anchor, int32_t side, UIElement* content,
                   const char* title = nullptr);
    // A pop-up at a place of the window rather than beside a button (a drop point, or a
    // button that may have gone while a file panel was open), opened in the opener's name
    // (null: the panel's), so that the opener's removal and ClosePopups close it. Answers the
    // layer (0 when none opened; the content is then deleted).
    int32_t OpenPopupAt(PRect at, int32_t side, UIElement* content, UIElement* opener);
    // Closes the pop-ups that the panel and its editors opened and that are still open:
    // before a rebuild changes what their entries reach, and before the panel goes.
    void ClosePopups();
    // The editor's settings; null for a panel shown without an editor.
    EditorSettings* Settings() const;
    // The content of the presets pop-up: the type's stored presets and "Save as ".
    UIElement* BuildPresetMenu();
    // The header's buttons, for the workspace and the tests (null when the flags give none).
    UIButton* DeleteButton() const { return deleteButton_; }
    UIButton* MuteButton() const { return muteButton_; }
    UIButton* ResetButton() const { return resetButton_; }
    UIButton* PresetsButton() const { return presetsButton_; }
    UIButton* InfoButton() const { return infoButton_; }

    // The generated controls. Each Add appends to the body and answers the control (null
    // for a parameter or setting without one).
    void AddGeneratedControls();
    UIElement* AddParameterControl(int32_t index);
    UIElement* AddSettingControl(int32_t index);
    // The control of a parameter or setting, made but not placed (the caller places it).
    // labelWidth: the parameter's name column (< 0: the panel's, measured over its table).
    UIElement* MakeParameterControl(int32_t index, float labelWidth = -1);
    UIElement* MakeSettingControl(int32_t index, float labelWidth = -1);
    // The generated control of the table's row of that name (a parameter's or a setting's),
    // wherever the panel placed it; null when the panel made none for it.
    UIElement* ControlOf(const char* rowName) const;
    // A control of the panel's own that shows the table's row of that name (a mode chosen
    // with a side effect), for ControlOf.
    void NameControl(const char* rowName, UIElement* control);
    // The one layout of a panel whose rows go with an editor or a picture: in a box as
    // narrow as a module (up to kSideBySideWidth) the rows above and the editor below at
    // the box's width, never lower than kEditorMinHeight, so that it is usable at the
    // default module width and grows with the box; a wider box puts the editor beside the
    // rows. Rows marked to go when their box is smaller than they are leave the editor the
    // room. Answers the group, for the caller to place.
    static constexpr float kEditorMinHeight = 100;
    // The least height of an effect's curve or picture, which its box shares with rows that
    // keep their sizes at every zoom: zoomed out, the box grows rather than squeeze it to a
    // strip.
    static constexpr float kCurveLeastHeight = 48;
    static constexpr float kSideBySideWidth = 600;
    static UIElement* StackRowsAndEditor(UIElement* rows, UIElement* editor);
    // The name column of the parameter rows made so far (-1 before the first), for a panel
    // that lines up controls of its own with them.
    float ParameterColumnWidth() const { return parameterLabelWidth_; }
    // The name column that holds every parameter's name of the processor's table, with
    // its colon and a gap (0 without parameters).
    float WidestParameterColumn() const;
    int32_t CountGeneratedControls() const { return static_cast<int32_t>(refreshers_.size()); }

    // A type's entry in the panel registry: it fills the body with the generated controls
    // it wants (made with the Make functions, found again with ControlOf) and adds only what
    // is special about its type. The panel runs it again, on an empty body, for a processor a
    // module preset brings.
    using Dressing = void (*)(UIPartialProcessor& panel);
    void BuildWith(Dressing dressing);
    // A control of the entry's own re-reads its value with the generated ones; it goes when
    // the entry runs again.
    void AddRefresher(std::function<void()> refresh);

    PartialProcessor* processor = nullptr;
    UIWorkspace* workspace = nullptr;
    UIBackground* header = nullptr;
    UIBackground* body = nullptr;
    UIString* titleLabel = nullptr;
    UIButton* ownWindowButton = nullptr;
    UIButton* liveButton = nullptr;
    // Adder and Splitter: the image shown as the box (the image cache keeps it).
    const PBufferWindow* iconImage = nullptr;

    // Written by the workspace at every rebuild: the boxes this one is fed by and feeds,
    // and what is wrong with each side ("Input must be connected!"), empty when sound.
    UIPartialProcessor* inputBox = nullptr;
    std::vector<UIPartialProcessor*> inputBoxes;
    UIPartialProcessor* outputBox = nullptr;
    std::vector<UIPartialProcessor*> outputBoxes;
    PString inputMessage;
    PString outputMessage;
    // What grouping needs of the graph, taken under the sound's mutex with the neighbours:
    // the processor's queue (compared only) and how many queues its output feeds.
    const void* graphQueue = nullptr;
    int32_t outputQueueCount = 0;
    // The box's design size: the workspace keeps this aspect at every module width.
    float referenceWidth = 320;
    float referenceHeight = 160;
    // While the box is in a window of its own. Atomic: a removal waits for the module's
    // window to clear it, from another thread; it is cleared last when the box comes back.
    std::atomic<bool> ownWindow{false};
    UIProcessorPlaceHolder* placeholder = nullptr;

private:
    UIElement* Place(UIElement* control);
    void BuildIconBox();
    void BuildHeader();
    // The mute button in the state and with the help of a muted or a sounding module.
    void ShowMuted(bool muted);
    void ResetNow();
    void ShowInfo();
    void OpenPresets();
    void LoadPreset(const ProcessorPreset& preset);
    void SavePreset(const PString& name);

    // The header's least width without its title, as last measured.
    float titleOthers_ = 0;
    // The box's own fill (a token); 0 for the icon boxes.
    uint32_t fill_ = 0;
    UIButton* deleteButton_ = nullptr;
    UIButton* muteButton_ = nullptr;
    UIButton* resetButton_ = nullptr;
    UIButton* presetsButton_ = nullptr;
    UIButton* infoButton_ = nullptr;
    ModuleHandle module_;
    // How each generated control re-reads its value.
    std::vector<std::function<void()>> refreshers_;
    // Each generated control under its table row's name.
    struct NamedControl {
        const char* row;
        UIElement* control;
    };
    std::vector<NamedControl> named_;
    // The controls the Add functions placed in the body, and where the next one goes
    // (-1: at the end).
    std::vector<UIElement*> placed_;
    int insertAt_ = -1;
    // The label column of the settings' menus, measured by the first of them (-1: not yet);
    // a replacement processor is of the same type, with the same labels.
    float settingLabelWidth_ = -1;
    // The same for the parameters' name column.
    float parameterLabelWidth_ = -1;
    // The registry's entry that built the body (null: the generated panel or a class of its
    // own), and the type it was built for: a replacement must be of it.
    Dressing dressing_ = nullptr;
    int32_t dressedType_ = 0;
};
