/*
 * Holds a URL as one text and cuts its parts out on request. The text is either a heap copy owned
 * by the object or the shared kEmpty, and authority_ points into it just past "://", or at its
 * start when there is none. Changes to the text therefore go through Replace, which frees the old
 * text, installs the new one and finds the authority again. The accessors search from authority_
 * and mostly copy their range into the scratch buffer with Part. String, SetParts and PathFrom
 * point into the text itself, so their results end with the next change of it.
 */
#include "base/strings/PURL.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The caller owns the result. It is null when memory runs out, which Replace turns into kEmpty.
char* Copy(const char* text) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// Only the text is folded to lower case, so the prefix must be given in lower case. A text shorter
// than the prefix fails at its terminating null.
bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != *prefix) return false;
    }
    return true;
}

// Static storage that text_ may point to, so each delete[] of text_ must compare with it first. It
// is not const because text_ is a plain char*.
char kEmpty[] = "";
const char kSlash[] = "/";

}  // namespace

PURL::PURL(const char* text) {
    Replace(Copy(text));
}

PURL::PURL(const PURL& other) {
    Replace(Copy(other.text_));
}

PURL& PURL::operator=(const PURL& other) {
    if (this != &other) Replace(Copy(other.text_));
    return *this;
}

PURL::~PURL() {
    if (text_ != kEmpty) delete[] text_;
    delete[] scratch_;
}

// Takes ownership of text. The old text is freed here, so anything built from it must be complete
// before the call; the callers copy first for that reason.
void PURL::Replace(char* text) {
    if (text_ != kEmpty) delete[] text_;
    // Never null, also when no copy could be had.
    text_ = text ? text : kEmpty;
    // authority_ still points into the freed text until this runs.
    FindAuthority();
}

void PURL::FindAuthority() {
    authority_ = text_;
    const char* colon = std::strchr(text_, ':');
    if (colon && colon[1] == '/' && colon[2] == '/') authority_ = colon + 3;
}

void PURL::SetTo(const char* text) {
    Replace(Copy(text));
}

const char* PURL::SetParts(const char* scheme, const char* host, const char* path,
                           const char* file) {
    if (!scheme) scheme = "";
    if (!host) host = "";
    // The 16 spare bytes cover "://", up to two slashes and the terminating null, 6 in all.
    size_t size = std::strlen(scheme) + std::strlen(host) + (path ? std::strlen(path) : 0) +
                  (file ? std::strlen(file) : 0) + 16;
    char* text = new (std::nothrow) char[size];
    // Without memory the old URL stays as it was.
    if (!text) return authority_;
    std::snprintf(text, size, "%s://%s%s%s%s%s", scheme, host, path ? "/" : "", path ? path : "",
                  file ? "/" : "", file ? file : "");
    Replace(text);
    return authority_;
}

void PURL::AppendPath(const char* element) {
    if (!element || !*element) return;
    while (*element == '/') ++element;
    size_t length = std::strlen(text_);
    size_t more = std::strlen(element);
    char* text = new (std::nothrow) char[length + more + 2];
    if (!text) return;
    std::memcpy(text, text_, length);
    text[length] = '/';
    std::memcpy(text + length + 1, element, more + 1);
    Replace(text);
}

// Growing drops the old contents, so pointers to an earlier part die here. The capacity includes
// the terminating null, and after a failed allocation it is 0 with a null buffer, which Part
// checks.
void PURL::Reserve(int32_t n) {
    if (n < 0) n = 0;
    if (scratch_ && scratchCapacity_ >= n + 1) return;
    delete[] scratch_;
    scratch_ = new (std::nothrow) char[static_cast<size_t>(n) + 1];
    scratchCapacity_ = scratch_ ? n + 1 : 0;
}

// Copies the range up to but not including to; an empty range gives "". from must not point into
// scratch_, which Reserve may free before the copy.
const char* PURL::Part(const char* from, const char* to) {
    size_t length = to > from ? static_cast<size_t>(to - from) : 0;
    // Reserve works in int32_t and adds 1, so the length has to stay below INT_MAX.
    if (length >= INT_MAX) return kEmpty;
    Reserve(static_cast<int32_t>(length));
    if (!scratch_) return kEmpty;
    std::memcpy(scratch_, from, length);
    scratch_[length] = '\0';
    return scratch_;
}

bool PURL::SchemeStartsWith(const char* prefix) const {
    // Compares a prefix only, so "https" also counts as "http".
    return authority_ != text_ && StartsWithNoCase(text_, prefix);
}

const char* PURL::Scheme() {
    if (authority_ == text_) return Part(text_, text_);
    // strchr cannot give null here: authority_ differs from text_ only when FindAuthority met this
    // colon.
    return Part(text_, std::strchr(text_, ':'));
}

const char* PURL::UserEnd() const {
    // The user information belongs to the authority, which ends at the first '/'.
    for (const char* p = authority_; *p && *p != '/'; ++p) {
        if (*p == '@') return p;
    }
    return nullptr;
}

const char* PURL::HostStart() const {
    const char* at = UserEnd();
    return at ? at + 1 : authority_;
}

const char* PURL::User() {
    const char* at = UserEnd();
    if (!at) return Part(authority_, authority_);
    const char* end = authority_;
    while (end < at && *end != ':') ++end;
    return Part(authority_, end);
}

// The colon is sought only before '@', so in "u@h:80" the port's colon is not taken for a
// password. In "u:a:b@h" the password is "a:b".
const char* PURL::Password() {
    const char* at = UserEnd();
    const char* colon = authority_;
    while (at && colon < at && *colon != ':') ++colon;
    if (!at || colon == at) return Part(authority_, authority_);
    return Part(colon + 1, at);
}

const char* PURL::Host() {
    const char* start = HostStart();
    return Part(start, start + std::strcspn(start, ":/"));
}

const char* PURL::PortText() {
    const char* start = HostStart();
    const char* end = start + std::strcspn(start, ":/");
    if (*end != ':') return Part(end, end);
    const char* port = end + 1;
    return Part(port, port + std::strcspn(port, "/"));
}

int32_t PURL::Port() {
    const char* port = PortText();
    if (*port) {
        long value = std::strtol(port, nullptr, 10);
        if (value > INT_MAX) return INT_MAX;
        if (value < INT_MIN) return INT_MIN;
        return static_cast<int32_t>(value);
    }
    if (IsHTTP()) return 80;
    if (IsFTP()) return 21;
    return 3888;
}

const char* PURL::Path() {
    const char* slash = std::strchr(authority_, '/');
    if (!slash) return Part(kSlash, kSlash + 1);
    return Part(slash, slash + std::strlen(slash));
}

const char* PURL::Slash(int32_t n) const {
    if (n < 0) return nullptr;
    const char* p = authority_;
    for (int32_t i = 0; i <= n; ++i) {
        p = std::strchr(i == 0 ? p : p + 1, '/');
        if (!p) return nullptr;
    }
    return p;
}

const char* PURL::PathComponent(int32_t n) {
    const char* slash = Slash(n);
    if (!slash) return nullptr;
    const char* start = slash + 1;
    return Part(start, start + std::strcspn(start, "/"));
}

const char* PURL::Prefix(int32_t n) {
    const char* slash = Slash(n);
    return slash ? Part(text_, slash) : nullptr;
}

const char* PURL::PathFrom(int32_t n) const {
    const char* slash = Slash(n);
    return slash ? slash + 1 : nullptr;
}
