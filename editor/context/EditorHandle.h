#pragma once
// EditorHandle: how threads that outlive no one's promise (the MIDI thread's note hooks,
// "async" jobs) reach the editor. They hold the handle, never the editor: Acquire answers
// the editor and keeps it alive until Release, or null once the editor's destructor has
// cleared the handle. Clear waits until no caller holds the editor, so after it returns
// nothing reaches the editor any more.
//
// Acquire and Release neither allocate nor lock (the note hooks run on the MIDI thread);
// Clear waits by yielding, briefly, since holders only read counts and post messages.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

template <typename T>
class EditorHandle {
public:
    explicit EditorHandle(T* editor) : editor_(editor) {}
    EditorHandle(const EditorHandle&) = delete;
    EditorHandle& operator=(const EditorHandle&) = delete;

    // The editor, to be given back with Release; null after Clear (no Release then).
    T* Acquire() {
        holders_.fetch_add(1);
        T* editor = editor_.load();
        if (editor == nullptr) holders_.fetch_sub(1);
        return editor;
    }
    void Release() { holders_.fetch_sub(1); }

    // From the editor's destructor: no Acquire answers it from now on, and it returns once
    // every holder has released it.
    void Clear() {
        editor_.store(nullptr);
        while (holders_.load() != 0) std::this_thread::yield();
    }

    int32_t Holders() const { return holders_.load(); }

    // Holds the editor for a scope; false when it is gone.
    class Hold {
    public:
        explicit Hold(EditorHandle* handle)
            : handle_(handle), editor_(handle ? handle->Acquire() : nullptr) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (editor_ != nullptr) handle_->Release();
        }
        explicit operator bool() const { return editor_ != nullptr; }
        T* operator->() const { return editor_; }
        T* Get() const { return editor_; }

    private:
        EditorHandle* handle_;
        T* editor_;
    };

private:
    std::atomic<T*> editor_;
    std::atomic<int32_t> holders_{0};
};
