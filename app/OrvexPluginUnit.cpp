/*
 * Owns one engine per plug-in instance and moves its state between the host's buffer, the engine
 * and the editor. The constructor may leave engine_ null, so the public calls that use the engine
 * test it first. Saving, loading and the editor-side calls hold stateLock_ while they touch the
 * kept record, and the editor's callbacks run under that lock: one that called back into them
 * would deadlock.
 */
#include "app/OrvexPluginUnit.h"

#include "base/system/CPUFeatures.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPreviewManager.h"
#include "platform/MessageBox.h"

namespace {

constexpr const char* kNoSSE3 = "Processor with at least SSE3 support is required for Vorl!";

}  // namespace

OrvexPluginUnit::OrvexPluginUnit(PMessage* settings)
    : Context(settings, "plugin", false, kDefaultPriority) {
    // The base read the settings before the values were bound.
    ReadFromContext(this);
#if defined(__x86_64__) || defined(__i386__)
    // Only the x86 builds need the instruction-set check; ARM64 has no feature probe.
    if (!HasCPUFeature(kCPUFeatureSSE3)) {
        platform::ShowMessageBox("Fatal error!", kNoSSE3);
        // engine_ stays null for the unit's life, and the destructor's deletes then do nothing.
        return;
    }
#endif
    // A host's parameters drive the ten macros: every roster of this process holds them.
    VirtualControllerRoster::SetMacrosEnabled(true);
    engine_ = new SoundManager(renderThreads);
    engine_->renderingEnabled.store(false);
    engine_->CreateDefaultSound();
    engine_->renderingEnabled.store(true);
}

OrvexPluginUnit::~OrvexPluginUnit() {
    // The bound values are still alive here, as members are destroyed only after this body.
    if (Settings() != nullptr) SaveSettings(nullptr);
    // The preview's worker sends to the engine: it stops first.
    delete preview_;
    delete engine_;
}

SoundPreviewManager* OrvexPluginUnit::Preview() {
    if (preview_ == nullptr && engine_ != nullptr) preview_ = new SoundPreviewManager(engine_);
    return preview_;
}

void OrvexPluginUnit::SetSampleRate(int32_t rate) {
    if (engine_ != nullptr) engine_->SetSampleRate(rate);
}

void OrvexPluginUnit::SetTempo(float beatsPerMinute) {
    if (engine_ == nullptr) return;
    engine_->SetTempo(beatsPerMinute);
    engine_->GetVirtualControllerRoster()->tempo.store(beatsPerMinute);
}

void OrvexPluginUnit::SetExtraThreadsAllowed(bool allowed) {
    // With renderThreads at 4, false asks for 1 and true for 4 again; the setting itself does not
    // change.
    if (engine_ != nullptr) engine_->SetRenderThreads(allowed ? renderThreads : 1);
}

void OrvexPluginUnit::Flatten(PBuffer& buffer) {
    if (engine_ == nullptr) return;
    std::lock_guard<std::mutex> hold(stateLock_);
    engine_->Flatten(buffer);
    // An open editor's record goes out instead of record_, which this call leaves as it was.
    if (editorSide_.writeRecord) {
        editorSide_.writeRecord(buffer);
        return;
    }
    if (hasRecord_ && record_.position > 0) buffer.WriteBytes(record_.data, record_.position);
}

int32_t OrvexPluginUnit::Unflatten(PBuffer& buffer) {
    if (engine_ == nullptr) return -1;
    // Tested before willLoad, so an oversized blob reaches neither the editor nor the engine;
    // exactly kMaxStateBytes still passes.
    if (buffer.Remaining() > kMaxStateBytes) return -1;
    std::lock_guard<std::mutex> hold(stateLock_);
    // From here both outcomes end in loaded, so the editor can refill what it emptied. A refusal
    // keeps the earlier record_ and hasRecord_.
    if (editorSide_.willLoad) editorSide_.willLoad();
    if (engine_->Unflatten(buffer) != 0) {
        EnsureEverySoundExists();
        PBuffer none;
        if (editorSide_.loaded) editorSide_.loaded(false, none);
        return -1;
    }
    EnsureEverySoundExists();
    // The record's bytes are bytes 0 to position, as written.
    record_ = PBuffer();
    // The engine has read its chunk, so the rest is the record. It may be empty, yet hasRecord_
    // becomes true.
    buffer.ReadRestInto(record_);
    hasRecord_ = true;
    if (editorSide_.loaded) editorSide_.loaded(true, record_);
    return 0;
}

void OrvexPluginUnit::SetEditorSide(EditorSide side) {
    std::lock_guard<std::mutex> hold(stateLock_);
    editorSide_ = std::move(side);
}

void OrvexPluginUnit::EndEditorSide() {
    std::lock_guard<std::mutex> hold(stateLock_);
    if (editorSide_.writeRecord) {
        // Must run before editorSide_ is cleared, since the callback is the source of these bytes.
        PBuffer record;
        editorSide_.writeRecord(record);
        record_ = PBuffer();
        if (record.position > 0) record_.WriteBytes(record.data, record.position);
        hasRecord_ = true;
    }
    editorSide_ = EditorSide();
}

bool OrvexPluginUnit::CopyStoredRecord(PBuffer& copy) {
    std::lock_guard<std::mutex> hold(stateLock_);
    if (!hasRecord_) return false;
    if (record_.position > 0) copy.WriteBytes(record_.data, record_.position);
    return true;
}

void OrvexPluginUnit::EnsureEverySoundExists() {
    bool complete = false;
    {
        std::lock_guard<std::mutex> lock(engine_->Mutex());
        // An engine without channels counts as incomplete; the loop alone would find nothing
        // missing.
        complete = engine_->channels.CountItems() > 0;
        for (SoundChannel* channel : engine_->channels) {
            if (channel == nullptr || channel->sound == nullptr) complete = false;
        }
    }
    if (!complete) engine_->CreateDefaultSound();
}
