// The plug-in's X11 user interface: the editor inside the host's parent window, on the
// instance itself (instance-access), told of the host's size changes and telling the host
// of its own (ui:resize), its event loop run by the host's idle calls.

#include <lv2/core/lv2_util.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <new>

#include "plugin/PluginEditor.h"
#include "plugin/lv2/OrvexPlugin.h"
#include "plugin/lv2/PluginURIs.h"

namespace {

struct PluginUI {
    // A copy of the host's struct, meaningful only while hasHostResize is true.
    LV2UI_Resize hostResize{};
    bool hasHostResize = false;
    PluginEditor* editor = nullptr;
};

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginURI, const char*,
                         LV2UI_Write_Function, LV2UI_Controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    if (pluginURI == nullptr || std::strcmp(pluginURI, VORL_LV2_URI) != 0) return nullptr;
    // Both are needed: the parent to live in, the instance to edit.
    void* parent = lv2_features_data(features, LV2_UI__parent);
    // The feature's data is the handle the plug-in's own Instantiate returned, an OrvexPlugin, so
    // the cast holds only with the URI checked above and the host in the same process.
    auto* plugin = static_cast<OrvexPlugin*>(lv2_features_data(features, LV2_INSTANCE_ACCESS_URI));
    if (parent == nullptr || plugin == nullptr) return nullptr;
    auto* ui = new (std::nothrow) PluginUI;
    if (ui == nullptr) return nullptr;
    // Resizing is optional: without it the editor still opens and its size requests go nowhere. It
    // is stored before the editor is made, so the callback finds it ready from its first call.
    if (const auto* resize =
            static_cast<const LV2UI_Resize*>(lv2_features_data(features, LV2_UI__resize));
        resize != nullptr && resize->ui_resize != nullptr) {
        ui->hostResize = *resize;
        ui->hasHostResize = true;
    }
    // The callback holds the bare ui pointer, so ui has to outlive the editor: both places that
    // free them delete the editor first.
    ui->editor = new PluginEditor(plugin, parent, [ui](int32_t width, int32_t height) {
        if (ui->hasHostResize) ui->hostResize.ui_resize(ui->hostResize.handle, width, height);
    });
    // An editor that did not open is taken down here, and the host gets null with its widget left
    // unwritten.
    if (!ui->editor->IsOpen()) {
        delete ui->editor;
        delete ui;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(ui->editor->NativeWindow());
    return ui;
}

void Cleanup(LV2UI_Handle handle) {
    auto* ui = static_cast<PluginUI*>(handle);
    delete ui->editor;
    delete ui;
}

// Port values the host reports are dropped, and the write function passed to Instantiate goes
// unused: the editor reaches the plug-in through its instance pointer.
void PortEvent(LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {}

int Idle(LV2UI_Handle handle) {
    static_cast<PluginUI*>(handle)->editor->Idle();
    // Zero tells the host to keep calling; any other value would mean the window was closed.
    return 0;
}

// Called by the host with the UI's handle as first argument, the reverse of hostResize, which the
// UI calls with the host's handle.
int Resize(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<PluginUI*>(handle)->editor->ParentResized(width, height);
    return 0;
}

const LV2UI_Idle_Interface kIdle = {&Idle};
// The handle is null because this one table serves every open UI.
const LV2UI_Resize kResize = {nullptr, &Resize};

const void* ExtensionData(const char* uri) {
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdle;
    if (std::strcmp(uri, LV2_UI__resize) == 0) return &kResize;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {VORL_LV2_UI_URI, &Instantiate, &Cleanup, &PortEvent,
                                      &ExtensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
