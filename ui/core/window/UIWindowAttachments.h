#pragma once
// UIWindowAttachments: per-window state that code above the window keeps with it (the
// dialogs' recent-file rows, for one) without the window knowing its type. There is one
// attachment of each kind per window, made on first use and destroyed with the window;
// attachments must not touch the window in their destructor.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class UIWindowAttachment {
public:
    virtual ~UIWindowAttachment() = default;
};

class UIWindowAttachments {
public:
    UIWindowAttachments() = default;
    UIWindowAttachments(const UIWindowAttachments&) = delete;
    UIWindowAttachments& operator=(const UIWindowAttachments&) = delete;

    // The window's attachment of type T (derived from UIWindowAttachment), made on first use.
    template <typename T>
    T& Of() {
        return static_cast<T&>(
            Get(&kind<T>, [] { return std::unique_ptr<UIWindowAttachment>(new T()); }));
    }
    // Null until made.
    template <typename T>
    T* Find() const {
        return static_cast<T*>(Lookup(&kind<T>));
    }

private:
    template <typename T>
    static constexpr char kind = 0;

    UIWindowAttachment& Get(const void* key,
                            const std::function<std::unique_ptr<UIWindowAttachment>()>& make);
    UIWindowAttachment* Lookup(const void* key) const;

    mutable std::mutex lock_;
    std::vector<std::pair<const void*, std::unique_ptr<UIWindowAttachment>>> items_;
};
