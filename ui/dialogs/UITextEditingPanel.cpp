// The standard panel with one text field.
#include <memory>

#include "ui/controls/UITextControl.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowBase.h"

namespace {
// Single line, a bordered box, editing at once with all text selected.
constexpr uint32_t kFieldStyle = 0x6E3;
}  // namespace

namespace {
layer_id OpenTextEditingPanel(UIWindowBase& window, const char* title, const char* text,
                              float fieldWidth, PRect anchor, int32_t side,
                              std::function<void(PString)> done) {
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    column->SetLimits(100, 3000, 15, 1500, 0, 0);
    auto* field = UITextControl::UITextControlWithWidth(fieldWidth > 0 ? fieldWidth : EmSize(10),
                                                        nullptr, 0, kFieldStyle);
    field->SetText(text ? text : "");
    // The field closes its own panel: while the panel closes in another way, the layer on
    // top may be another one.
    auto panel = std::make_shared<layer_id>(0);
    field->SetEnterHandler([w = &window, panel](UITextControl*) {
        if (*panel != 0 && w->HasLayer(*panel)) w->CloseLayer(*panel, true, true);
    });
    column->AddChild(field);
    if (!anchor.IsValid()) anchor = window.Bounds();
    *panel = window.OpenStandardModalLayer(
        anchor, side, column, title, UIWindowBase::kModalNoButtons, 0, std::function<void()>(),
        true, false, false, false, -1, -1, nullptr, nullptr);
    if (*panel == 0) return 0;
    // The handler runs before the panel's elements go.
    window.SetLayerCloseHandler(*panel, [field, done](layer_id) {
        if (done) done(PString(field->Text()));
    });
    return *panel;
}
}  // namespace

layer_id UIWindowBase::OpenStandardModalTextEditingLayer2(const char* title, const char* text,
                                                          float fieldWidth, PRect anchor,
                                                          int32_t side,
                                                          std::function<void(PString)> done) {
    return OpenTextEditingPanel(*this, title, text, fieldWidth, anchor, side, std::move(done));
}
