// The window's pop-up help members: each hands over to the window's help controller.
#include "ui/core/window/UIHelpController.h"
#include "ui/core/window/UIWindowBase.h"

// The delay belongs to the controller class and not to help_, so setting it through one window
// also changes what HelpDelay gives for another.
void UIWindowBase::SetHelpDelay(int32_t kind) {
    UIHelpController::SetDelay(kind);
}
int64_t UIWindowBase::HelpDelay() {
    return UIHelpController::Delay();
}
// From here on the calls go through help_ without a null check, so the controller must exist
// before they are used. The label is passed as a raw pointer, and the window keeps no reference to
// it here.
void UIWindowBase::SetHelpMode(int32_t mode, uint64_t value, UIString* statusLabel) {
    help_->SetMode(mode, value, statusLabel);
}
int32_t UIWindowBase::HelpMode() const {
    return help_->Mode();
}
uint64_t UIWindowBase::HelpValue() const {
    return help_->Value();
}
void UIWindowBase::ShowHelpText(const char* text, PPoint where, UIElement* helpElement) {
    help_->ShowText(text, where, helpElement);
}
void UIWindowBase::HideHelpBubble(bool immediately) {
    help_->Hide(immediately);
}
bool UIWindowBase::IsHelpShowing() const {
    return help_->Showing();
}
// Const covers the window only: the caller gets a pointer through which the bubble itself can be
// changed.
HelpBubble* UIWindowBase::OpenHelpBubble() const {
    return help_->Bubble();
}
void UIWindowBase::HoldHelp(bool release) {
    help_->Hold(release);
}
void UIWindowBase::HelpCheck() {
    help_->Check();
}
void UIWindowBase::RestartHelpTimer() {
    help_->RestartTimer();
}
void UIWindowBase::StopHelpTimer() {
    help_->StopTimer();
}
bool UIWindowBase::HelpTimerRunning() const {
    return help_->TimerRunning();
}
bigtime_t UIWindowBase::HelpTimerDue() const {
    return help_->TimerDue();
}
bool UIWindowBase::PollHelpTimer() {
    return help_->PollTimer();
}
bool UIWindowBase::TakeDueHelpTimer() {
    return help_->TakeDueTimer();
}
void UIWindowBase::HelpPointerMoved(PPoint where) {
    help_->PointerMoved(where);
}
void UIWindowBase::HelpHoverChanged(UIElement* element) {
    help_->HoverChanged(element);
}
UIElement* UIWindowBase::HelpElementAt(PPoint where) {
    return help_->ElementAt(where);
}
// The answer has three parts, the returned element and the two flags, whose pointers are passed on
// unchecked.
UIElement* UIWindowBase::LayerHelpElementAt(PPoint where, bool* insideLayer, bool* modalFound) {
    return help_->LayerElementAt(where, insideLayer, modalFound);
}
// The index is not range-checked at this level.
UIElement* UIWindowBase::HelpElementAtInLayer(int index, PPoint where, bool* inside) {
    return help_->ElementAtInLayer(index, where, inside);
}
// The depth is handed on as given, so the caller picks the starting count along with the root.
UIElement* UIWindowBase::HelpElementInTree(PPoint where, UIElement* root, int depth) {
    return help_->ElementInTree(where, root, depth);
}
UIElement* UIWindowBase::HelpSourceElement() const {
    return help_->Source();
}
