/*
 * Keeps a text in the object itself, in a malloc buffer it owns, or behind a pointer to text owned
 * elsewhere; flag bits in the first byte of block_ tell which, and whether the text is UTF-16.
 * Plain text assignments meet in SetTo, moves in TakeOver. Edits call MakePrivate first, so that
 * borrowed text is not written to. String and WideString are const but may replace the storage to
 * convert it, which ends the life of pointers handed out before. The sized variants reuse all this
 * with a larger built-in buffer and set their size class again around assignments.
 */
#include "base/strings/PString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Utf.h"

// The sizes follow the size classes instantiated at the end: 16 bytes plus 16 for each step of the
// class, so class 3 gives 16 + 48 = 64.
static_assert(sizeof(PString) == 16);
static_assert(sizeof(PString32) == 32);
static_assert(sizeof(PString64) == 64);
static_assert(sizeof(PString128) == 128);

namespace {

constexpr int kCapacityOffset = 4;
constexpr int kPointerOffset = 8;
// Slack kept by the per-character append so that texts built a character at a time
// reallocate rarely.
constexpr int kCharAppendSlack = 128;
constexpr int kAppendLocalBuffer = 256;

// The framework does not report allocation failure: running out of memory is fatal.
char* Allocate(size_t bytes) {
    // Buffers must come from malloc, because FreeOwned and SetTo release them with free.
    void* p = std::malloc(bytes);
    if (!p) std::abort();
    return static_cast<char*>(p);
}

// Length of the text, stopping at the terminator or after max bytes.
size_t BoundedLength(const char* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n] != 0) ++n;
    return n;
}

// Whether p lies in [begin, begin + size), compared as addresses.
bool Within(const char* p, const char* begin, size_t size) {
    // Integers are compared because ordering pointers into unrelated objects is not defined.
    // Subtracting only after a >= b avoids both a wrapped difference and an overflow of begin +
    // size.
    auto a = reinterpret_cast<uintptr_t>(p);
    auto b = reinterpret_cast<uintptr_t>(begin);
    return a >= b && a - b < size;
}

bool IsByteOrderMark(char16_t unit) {
    return unit == 0xFEFF || unit == 0xFFFE;
}

// Leading byte-order unit skipped; length < 0 measures the text.
const char16_t* SkipByteOrderMark(const char16_t* text, int* length) {
    // The caller's length is updated too: a mark followed by two units, measured as 3, comes back
    // as 2 with text one unit further on.
    if (*length < 0) *length = platform::Utf16Length(text);
    if (*length > 0 && IsByteOrderMark(text[0])) {
        ++text;
        --*length;
    }
    return text;
}

}  // namespace

// ---- storage helpers ----

char* PString::InlineText() const {
    // The text begins right after the flag byte and so runs over the capacity and pointer fields.
    // Those fields mean something only while kHeap or kBorrowed is set.
    return reinterpret_cast<char*>(block_) + 1;
}

char* PString::Pointer() const {
    char* p;
    // Copied bytewise, since block_ is raw storage and is also used as text.
    std::memcpy(&p, block_ + kPointerOffset, sizeof(p));
    return p;
}

uint32_t PString::StoredCapacity() const {
    uint32_t c;
    std::memcpy(&c, block_ + kCapacityOffset, sizeof(c));
    return c;
}

void PString::SetPointer(char* pointer, uint32_t capacity, uint8_t flags) {
    // Replaces the whole block without freeing anything, so an owned buffer must be released or
    // handed on first. The flags are replaced as well; callers pass in the size class and spare
    // bit they want kept.
    std::memset(block_, 0, sizeof(block_));
    block_[0] = flags;
    std::memcpy(block_ + kCapacityOffset, &capacity, sizeof(capacity));
    std::memcpy(block_ + kPointerOffset, &pointer, sizeof(pointer));
}

char* PString::Text() const {
    return (block_[0] & (kHeap | kBorrowed)) ? Pointer() : InlineText();
}

// Empty inline text; the size class and the spare bit stay.
void PString::ResetEmpty() {
    // A pointer held here is dropped, not freed. That is right after a move, when the buffer
    // already belongs to another string.
    uint8_t keep = block_[0] & (kSizeClassMask | kSpareBit);
    std::memset(block_, 0, sizeof(block_));
    block_[0] = keep;
}

void PString::FreeOwned() {
    // Capacity 0 marks a pointer that is not ours to free, even under kHeap.
    if ((block_[0] & kHeap) && StoredCapacity() != 0) std::free(Pointer());
}

// Bytes the text may occupy in place, terminator included (0: nothing may be written).
int PString::CurrentCapacity() const {
    if (block_[0] & kBorrowed) return 0;
    if (block_[0] & kHeap) return static_cast<int>(StoredCapacity());
    return InlineCapacity();
}

void PString::SetSizeClass(int sizeClass) {
    block_[0] = static_cast<uint8_t>((block_[0] & ~kSizeClassMask) | (sizeClass & kSizeClassMask));
}

// ---- construction ----

PString::PString() {
    std::memset(block_, 0, sizeof(block_));
}

PString::PString(SizeClassTag, int sizeClass) {
    std::memset(block_, 0, sizeof(block_));
    SetSizeClass(sizeClass);
}

PString::PString(const char* text, int length) : PString() {
    SetTo(text, length);
}

PString::PString(std::nullptr_t) : PString() {}

PString::PString(std::string text) : PString() {
    // The text ends at the first zero byte, even if the std::string goes on after it.
    SetTo(text.c_str());
}

PString::PString(const PString& source, int start) : PString() {
    CopyFrom(source, start);
}

PString::PString(const PString& other) : PString() {
    CopyFrom(other, 0);
}

PString::PString(PString&& other) noexcept : PString() {
    TakeOver(std::move(other));
}

PString::PString(const char16_t* text, int length) : PString() {
    InitWide(text, length);
}

PString::PString(int length, const char* text) : PString() {
    // Reserves length + 1 heap bytes however short the text is. With a null text the result is
    // empty but has room for length characters, which Concat relies on; a length of 0 or less
    // leaves an empty inline string.
    if (length <= 0) return;
    char* p = Allocate(static_cast<size_t>(length) + 1);
    size_t n = text ? BoundedLength(text, static_cast<size_t>(length)) : 0;
    if (n) std::memcpy(p, text, n);
    p[n] = 0;
    SetPointer(p, static_cast<uint32_t>(length) + 1, static_cast<uint8_t>(block_[0] | kHeap));
}

PString::~PString() {
    FreeOwned();
}

PString PString::Borrow(const char* text) {
    PString s;
    // Nothing is copied, so the text must outlive the string or its first edit. Capacity 0 and the
    // missing kHeap keep it from being freed, and null gives an ordinary empty string.
    if (text) s.SetPointer(const_cast<char*>(text), 0, kBorrowed);
    return s;
}

PString PString::BorrowWide(const char16_t* text) {
    PString s;
    if (text) {
        char* p = reinterpret_cast<char*>(const_cast<char16_t*>(text));
        s.SetPointer(p, 0, kBorrowed | kWide);
    }
    return s;
}

void PString::CopyFrom(const PString& source, int start) {
    const char* text = source.Text();
    int length = static_cast<int>(std::strlen(text));
    // A start outside the text is pulled to the nearest end: for "C#4", 2 gives "4", 9 gives an
    // empty text and -1 the whole.
    start = std::clamp(start, 0, length);
    SetTo(text + start, length - start);
}

void PString::CopyBuffer(const PString& source) {
    // Copies the full buffer with its unused tail, so the copy keeps the capacity and the wide
    // flag. The source must own a heap buffer, and this string must have none to lose.
    uint32_t capacity = source.StoredCapacity();
    char* p = Allocate(capacity);
    std::memcpy(p, source.Pointer(), capacity);
    uint8_t flags = (block_[0] & (kSizeClassMask | kSpareBit)) | kHeap | (source.block_[0] & kWide);
    SetPointer(p, capacity, flags);
}

// Used on a fresh or released string. The size class is never taken from the source, so a
// smaller object can never believe it has a larger built-in buffer.
void PString::TakeOver(PString&& other) {
    uint8_t own = block_[0] & (kSizeClassMask | kSpareBit);
    uint8_t from = other.block_[0];
    // A borrowed or owned pointer changes hands without copying the text; a borrowed one stays
    // borrowed here.
    if ((from & kBorrowed) || ((from & kHeap) && other.StoredCapacity() != 0)) {
        uint8_t mode = from & (kHeap | kWide | kBorrowed);
        SetPointer(other.Pointer(), other.StoredCapacity(), own | mode);
    } else {
        const char* text = other.Text();
        size_t length = std::strlen(text);
        // Text from an object with a larger built-in buffer goes to the heap, however short it is.
        if (InlineCapacity() >= other.InlineCapacity() && length < size_t(InlineCapacity())) {
            std::memcpy(InlineText(), text, length + 1);
        } else {
            char* p = Allocate(length + 1);
            std::memcpy(p, text, length + 1);
            SetPointer(p, static_cast<uint32_t>(length + 1), own | kHeap);
        }
    }
    // Must come last: the text was still being read above, and a buffer left in both strings would
    // be freed twice.
    other.ResetEmpty();
}

void PString::InitWide(const char16_t* text, int length) {
    uint8_t own = block_[0] & (kSizeClassMask | kSpareBit);
    size_t units = 0;
    if (text) {
        // With a length given, that many units are taken without looking for a terminator; a
        // negative length has them counted.
        text = SkipByteOrderMark(text, &length);
        units = static_cast<size_t>(length);
    }
    // Even the empty wide string gets a buffer, so its text is always a valid char16_t*.
    size_t bytes = (units + 1) * sizeof(char16_t);
    char* p = Allocate(bytes);
    if (units) std::memcpy(p, text, units * sizeof(char16_t));
    std::memset(p + units * sizeof(char16_t), 0, sizeof(char16_t));
    SetPointer(p, static_cast<uint32_t>(bytes), own | kHeap | kWide);
}

// ---- assignment ----

PString& PString::operator=(const PString& other) {
    // Goes through the text, so a borrowed source yields a copy of our own and the source's size
    // class stays behind.
    if (this != &other) SetTo(other.Text());
    return *this;
}

PString& PString::operator=(PString&& other) noexcept {
    if (this == &other) return *this;
    const char* theirs = other.Text();
    // For an inline string these bytes are text, not a pointer; the kHeap test below comes before
    // the value is used.
    char* mine = Pointer();
    if ((block_[0] & kHeap) && StoredCapacity() != 0 && Within(theirs, mine, StoredCapacity())) {
        // The source borrows our own buffer: keep it and copy the text in place.
        SetTo(theirs);
        other.ResetEmpty();
        return *this;
    }
    FreeOwned();
    uint8_t own = block_[0] & (kSizeClassMask | kSpareBit);
    std::memset(block_, 0, sizeof(block_));
    block_[0] = own;
    TakeOver(std::move(other));
    return *this;
}

PString& PString::operator=(const char* text) {
    SetTo(text);
    return *this;
}

PString& PString::operator=(std::nullptr_t) {
    SetTo(nullptr);
    return *this;
}

PString& PString::operator=(const char16_t* text) {
    if (!text) {
        SetTo(nullptr);
        return *this;
    }
    int units = -1;
    text = SkipByteOrderMark(text, &units);
    // Converted before the old buffer goes: the text may be our own wide text.
    std::string utf8 = platform::Utf16ToUtf8(text, units);
    // Three units reserve at least 3 x 4 + 4 = 16 bytes. An empty result allocates nothing and
    // leaves the string inline.
    size_t capacity = std::max(size_t(units) * 4 + 4, utf8.size() + 1);
    char* p = nullptr;
    if (!utf8.empty()) {
        p = Allocate(capacity);
        std::memcpy(p, utf8.c_str(), utf8.size() + 1);
    }
    FreeOwned();
    uint8_t own = block_[0] & (kSizeClassMask | kSpareBit);
    std::memset(block_, 0, sizeof(block_));
    block_[0] = own;
    if (p) SetPointer(p, static_cast<uint32_t>(capacity), own | kHeap);
    return *this;
}

void PString::SetTo(const char* text, int length) {
    uint8_t flags = block_[0];
    // The borrowed pointer is simply forgotten. This clears the size class too, which MakePrivate
    // and the sized assignments put back afterwards.
    if (flags & kBorrowed) {
        std::memset(block_, 0, sizeof(block_));
    } else if (flags & kHeap) {
        char* buffer = Pointer();
        uint32_t capacity = StoredCapacity();
        if (capacity != 0 && text && Within(text, buffer, capacity)) {
            // A text inside our own buffer is moved to its start; the buffer stays.
            size_t max = buffer + capacity - text;
            // With "abcdef" in the buffer, a text pointing at its "c" and length 3, n is 3 and the
            // buffer then holds "cde".
            if (length >= 0) max = std::min(max, size_t(length));
            size_t n = BoundedLength(text, max);
            std::memmove(buffer, text, n);
            buffer[n] = 0;
            block_[0] = flags & ~kWide;
            return;
        }
        // Freeing before the copy is possible only because a text inside this buffer has already
        // been dealt with above.
        if (capacity != 0) std::free(buffer);
        std::memset(block_ + 1, 0, sizeof(block_) - 1);
        // New text is 8-bit, also when the old one was wide.
        block_[0] = flags & ~(kHeap | kWide);
    } else {
        block_[0] = flags & ~kWide;
    }
    char* in = InlineText();
    if (!text) {
        in[0] = 0;
        return;
    }
    // A given length is an upper limit; an earlier terminator ends the text sooner.
    size_t n = length < 0 ? std::strlen(text) : BoundedLength(text, size_t(length));
    if (n < size_t(InlineCapacity())) {
        // memmove: the text may lie in our own built-in buffer.
        std::memmove(in, text, n);
        in[n] = 0;
        return;
    }
    char* p = Allocate(n + 1);
    std::memcpy(p, text, n);
    p[n] = 0;
    SetPointer(p, static_cast<uint32_t>(n + 1), static_cast<uint8_t>(block_[0] | kHeap));
}

void PString::MakePrivate() {
    uint8_t flags = block_[0];
    if (!(flags & kBorrowed)) return;
    if (flags & kWide) {
        const char16_t* text = reinterpret_cast<const char16_t*>(Pointer());
        // The pointer was read before this clears it, and the borrowed text itself is not touched.
        // InitWide then makes a wide copy on the heap.
        std::memset(block_, 0, sizeof(block_));
        block_[0] = flags & (kSizeClassMask | kSpareBit);
        InitWide(text, -1);
        return;
    }
    SetTo(Pointer());
    // SetTo forgets the size class of a borrowed string; it is still ours.
    block_[0] |= flags & (kSizeClassMask | kSpareBit);
}

// ---- appending and removing ----

void PString::AppendBytes(const char* text, size_t added, size_t room) {
    char* own = Text();
    size_t length = std::strlen(own);
    // Strictly less, to leave a byte for the terminator. A room of 0 therefore forces a new
    // buffer.
    if (length + added < room) {
        // memmove: the text may be our own.
        std::memmove(own + length, text, added);
        own[length + added] = 0;
        return;
    }
    char* p = Allocate(length + added + 1);
    std::memcpy(p, own, length);
    std::memcpy(p + length, text, added);
    p[length + added] = 0;
    // Only now, because text may point into the old buffer.
    FreeOwned();
    SetPointer(p, static_cast<uint32_t>(length + added + 1), block_[0] | kHeap);
}

PString& PString::operator+=(const char* text) {
    MakePrivate();
    // A borrowed string has become private by now even if nothing is appended.
    if (!text || !*text) return *this;
    AppendBytes(text, std::strlen(text), size_t(CurrentCapacity()));
    return *this;
}

PString& PString::operator+=(const PString& other) {
    MakePrivate();
    // Read after MakePrivate, so that appending a string to itself sees its new storage and not
    // the borrowed pointer it just gave up.
    const char* text = other.Text();
    size_t added = std::strlen(text);
    if (added == 0) return *this;
    // Another string is appended in place only to a built-in buffer; a heap text is
    // replaced by one of the exact size.
    AppendBytes(text, added, IsInline() ? size_t(InlineCapacity()) : 0);
    return *this;
}

PString& PString::operator+=(char c) {
    MakePrivate();
    char* own = Text();
    size_t length = std::strlen(own);
    if (length + 1 < size_t(CurrentCapacity())) {
        own[length] = c;
        own[length + 1] = 0;
        return *this;
    }
    // A full buffer of 20 characters and 21 bytes grows to 20 + 1 + 128 = 149 bytes, which then
    // takes 127 more characters in place.
    size_t capacity = length + 1 + kCharAppendSlack;
    char* p = Allocate(capacity);
    std::memcpy(p, own, length);
    p[length] = c;
    p[length + 1] = 0;
    FreeOwned();
    SetPointer(p, static_cast<uint32_t>(capacity), block_[0] | kHeap);
    return *this;
}

PString& PString::Append(const char* text, int n) {
    MakePrivate();
    if (!text || n == 0) return *this;
    const char* own = Text();
    size_t length = std::strlen(own);
    size_t added = n < 0 ? std::strlen(text) : BoundedLength(text, size_t(n));
    size_t total = length + added;
    char local[kAppendLocalBuffer];
    // Joined outside the string, because text may lie in the buffer that SetTo is about to free.
    // Up to 254 bytes fit the local buffer with their terminator; longer texts use a heap block
    // freed below.
    char* temp = total < kAppendLocalBuffer - 1 ? local : Allocate(total + 1);
    std::memcpy(temp, own, length);
    std::memcpy(temp + length, text, added);
    temp[total] = 0;
    SetTo(temp, static_cast<int>(total));
    if (temp != local) std::free(temp);
    return *this;
}

PString& PString::operator-=(int n) {
    MakePrivate();
    if (n <= 0) return *this;
    char* own = Text();
    size_t length = std::strlen(own);
    // n counts bytes: "hello" less 2 is "hel", and n of 5 or more empties it. The buffer keeps its
    // size.
    own[size_t(n) >= length ? 0 : length - n] = 0;
    return *this;
}

PString& PString::operator-=(const char* text) {
    // Only the length of text counts, not what it says: "song.txt" less ".wav" is "song".
    if (text) *this -= static_cast<int>(std::strlen(text));
    return *this;
}

void PString::RemoveFirstChar() {
    MakePrivate();
    char* own = Text();
    size_t length = std::strlen(own);
    // Moving length bytes from the second one takes the terminator along.
    if (length) std::memmove(own, own + 1, length);
}

PString PString::operator-(int n) const {
    PString result(*this);
    result -= n;
    return result;
}

namespace {

// Concatenation always builds an exact heap buffer, except for two empty texts.
PString Concat(const char* left, const char* right) {
    if (!right) right = "";
    size_t a = std::strlen(left);
    size_t b = std::strlen(right);
    PString result;
    if (a + b == 0) return result;
    // The null text only reserves a + b + 1 bytes; the two parts are then written straight into
    // them.
    PString reserved(static_cast<int>(a + b), nullptr);
    char* p = reserved.CharPointerAt(0);
    std::memcpy(p, left, a);
    std::memcpy(p + a, right, b);
    p[a + b] = 0;
    return reserved;
}

}  // namespace

PString PString::operator+(const PString& other) const {
    return Concat(Text(), other.Text());
}

PString PString::operator+(const char* text) const {
    return Concat(Text(), text);
}

PString PString::ConcatCString(const char* text) const {
    return Concat(Text(), text);
}

// ---- access and encoding ----

const char* PString::String() const {
    // The conversion replaces the storage, so a pointer from WideString must not be used after it.
    if (block_[0] & kWide) ConvertToNarrow();
    return Text();
}

const char16_t* PString::WideString() const {
    if (!(block_[0] & kWide)) ConvertToWide();
    if (!(block_[0] & (kHeap | kBorrowed))) return u"";
    return reinterpret_cast<const char16_t*>(Pointer());
}

void PString::ConvertToWide() const {
    // Text and length are read and converted before FreeOwned, since they may lie in the buffer it
    // releases.
    const char* text = Text();
    size_t length = std::strlen(text);
    std::u16string wide = platform::Utf8ToUtf16(text, static_cast<int>(length));
    // A UTF-8 text never has more UTF-16 units than bytes.
    size_t units = std::max(length, wide.size()) + 1;
    char* p = Allocate(units * sizeof(char16_t));
    std::memcpy(p, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    auto* self = const_cast<PString*>(this);
    self->FreeOwned();
    uint8_t keep = block_[0] & (kSizeClassMask | kSpareBit);
    self->SetPointer(p, static_cast<uint32_t>(units * sizeof(char16_t)), keep | kHeap | kWide);
}

void PString::ConvertToNarrow() const {
    const char16_t* text = u"";
    if (block_[0] & (kHeap | kBorrowed)) text = reinterpret_cast<const char16_t*>(Pointer());
    int units = platform::Utf16Length(text);
    std::string narrow = platform::Utf16ToUtf8(text, units);
    // A UTF-16 unit needs at most 3 bytes of UTF-8, so 4 per unit plus 4 always holds the text and
    // its terminator.
    size_t capacity = std::max(size_t(units) * 4 + 4, narrow.size() + 1);
    char* p = Allocate(capacity);
    std::memcpy(p, narrow.c_str(), narrow.size() + 1);
    auto* self = const_cast<PString*>(this);
    self->FreeOwned();
    uint8_t keep = block_[0] & (kSizeClassMask | kSpareBit);
    self->SetPointer(p, static_cast<uint32_t>(capacity), keep | kHeap);
}

char* PString::CharPointerAt(int index) {
    // The caller may write through the result, so borrowed text is copied first.
    MakePrivate();
    return const_cast<char*>(static_cast<const PString*>(this)->CharPointerAt(index));
}

const char* PString::CharPointerAt(int index) const {
    const char* text = Text();
    if (index <= 0 || text[0] == 0) return text;
    int length = static_cast<int>(std::strlen(text));
    // For "abc", index 3 gives the terminator, but 9 gives the last character, "c"; negative
    // indexes give the start.
    if (index > length) return text + length - 1;
    return text + index;
}

int PString::Length() const {
    return static_cast<int>(std::strlen(Text()));
}

bool PString::IsEmpty() const {
    return Text()[0] == 0;
}

uint32_t PString::Capacity() const {
    // Borrowed text also reports 0, as Borrow stores no capacity.
    return IsInline() ? 0 : StoredCapacity();
}

// ---- basic comparisons ----

bool PString::operator==(const PString& other) const {
    return std::strcmp(Text(), other.Text()) == 0;
}

bool PString::operator!=(const PString& other) const {
    return !(*this == other);
}

bool PString::operator<(const PString& other) const {
    // Byte order, not alphabetical order: "Z" sorts before "a".
    return std::strcmp(Text(), other.Text()) < 0;
}

bool PString::operator==(const char* text) const {
    // Null counts as the empty text, and is not passed to strcmp.
    if (!text) return IsEmpty();
    return std::strcmp(Text(), text) == 0;
}

bool PString::operator!=(const char* text) const {
    return !(*this == text);
}

// ---- sized variants ----

template <int kSizeClass>
void PStringSized<kSizeClass>::Clear() {
    // The base constructor clears only its own block_. This must run before a text is set, because
    // a longer built-in text continues into these bytes.
    std::memset(more_, 0, sizeof(more_));
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized() : PString(SizeClassTag{}, kSizeClass) {
    Clear();
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(const char* text, int length)
    : PString(SizeClassTag{}, kSizeClass) {
    Clear();
    SetTo(text, length);
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(std::nullptr_t) : PString(SizeClassTag{}, kSizeClass) {
    Clear();
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(std::string text) : PString(SizeClassTag{}, kSizeClass) {
    Clear();
    SetTo(text.c_str());
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(const PString& source, int start)
    : PString(SizeClassTag{}, kSizeClass) {
    Clear();
    CopyFrom(source, start);
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(const char16_t* text, int length)
    : PString(SizeClassTag{}, kSizeClass) {
    Clear();
    InitWide(text, length);
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(const PString& other) : PString(SizeClassTag{}, kSizeClass) {
    Clear();
    CopyFrom(other, 0);
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(const PStringSized& other)
    : PString(SizeClassTag{}, kSizeClass) {
    Clear();
    // An owned buffer is copied whole by CopyBuffer, keeping spare room and wide flag; anything
    // else is copied as text, so a borrowed source does not stay borrowed.
    if (other.IsHeap() && other.Capacity() != 0) {
        CopyBuffer(other);
    } else {
        CopyFrom(other, 0);
    }
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(PString&& other) noexcept
    : PString(SizeClassTag{}, kSizeClass) {
    Clear();
    // Unlike the plain PString move, a borrowed text is copied here, and the source is then
    // emptied.
    if (other.IsBorrowed()) {
        CopyFrom(other, 0);
        other = nullptr;
    } else {
        TakeOver(std::move(other));
    }
}

template <int kSizeClass>
PStringSized<kSizeClass>::PStringSized(PStringSized&& other) noexcept
    : PStringSized(static_cast<PString&&>(other)) {}

template <int kSizeClass>
PStringSized<kSizeClass>& PStringSized<kSizeClass>::operator=(const PStringSized& other) {
    // The cast picks the PString overload; without it this operator would call itself.
    return *this = static_cast<const PString&>(other);
}

template <int kSizeClass>
PStringSized<kSizeClass>& PStringSized<kSizeClass>::operator=(PStringSized&& other) noexcept {
    return *this = static_cast<PString&&>(other);
}

template <int kSizeClass>
PStringSized<kSizeClass>& PStringSized<kSizeClass>::operator=(const PString& other) {
    // Set before, so that the built-in buffer is judged at its full size, and again after, because
    // SetTo clears the class of a borrowed string.
    SetSizeClass(kSizeClass);
    PString::operator=(other);
    SetSizeClass(kSizeClass);
    return *this;
}

template <int kSizeClass>
PStringSized<kSizeClass>& PStringSized<kSizeClass>::operator=(PString&& other) noexcept {
    SetSizeClass(kSizeClass);
    // The move empties the source but leaves its size class, just as ours does not follow from it.
    PString::operator=(std::move(other));
    SetSizeClass(kSizeClass);
    return *this;
}

template <int kSizeClass>
PStringSized<kSizeClass>& PStringSized<kSizeClass>::operator=(const char* text) {
    SetSizeClass(kSizeClass);
    SetTo(text);
    SetSizeClass(kSizeClass);
    return *this;
}

template <int kSizeClass>
PStringSized<kSizeClass>& PStringSized<kSizeClass>::operator=(std::nullptr_t) {
    // The typed null selects the const char* overload; a bare nullptr would come back here.
    return *this = static_cast<const char*>(nullptr);
}

// The member templates are defined only in this source, so another size class needs its own line
// here to link.
template class PStringSized<1>;
template class PStringSized<3>;
template class PStringSized<7>;
