#pragma once
// UIPartialProcessor: the module panel, the element that stands for one processor of the
// sound: a header with the module's title over a body that holds its controls. It is
// the base of every processor's panel and, by itself, the panel generated from the
// processor's table (its ProcessorLayout): in table order a slider per parameter and a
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
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/strings/PString.h"
#include "editor/context/ModuleHandle.h"
#include "ui/core/element/UIElement.h"

class PartialProcessor;
class UIBackground;
class UIString;
class UIWorkspace;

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

    const ModuleHandle& Module() const { return module_; }

    // The generated controls. Each Add appends to the body and answers the control (null
    // for a parameter or setting without one).
    void AddGeneratedControls();
    UIElement* AddParameterControl(int32_t index);
    UIElement* AddSettingControl(int32_t index);
    // The control of a parameter or setting, made but not placed (the caller places it).
    UIElement* MakeParameterControl(int32_t index);
    UIElement* MakeSettingControl(int32_t index);
    int32_t CountGeneratedControls() const { return static_cast<int32_t>(refreshers_.size()); }

    PartialProcessor* processor = nullptr;
    UIWorkspace* workspace = nullptr;
    UIBackground* header = nullptr;
    UIBackground* body = nullptr;
    UIString* titleLabel = nullptr;

private:
    ModuleHandle module_;
    // How each generated control re-reads its value.
    std::vector<std::function<void()>> refreshers_;
};
