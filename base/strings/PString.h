#pragma once
// PString: the framework's 8-bit (UTF-8) string. A fixed block whose first byte holds the
// flags; short texts live inside the block, longer ones on an owned heap buffer, and a
// string may refer to a caller's text without copying it (borrowed). The text can be
// switched in place to UTF-16 (char16_t) for calls into the operating system.

#include <cstddef>
#include <cstdint>
#include <string>

class PList;
template <typename T>
class TArray;

class PString {
public:
    // Flag byte bits.
    static constexpr uint8_t kHeap = 0x80;
    static constexpr uint8_t kWide = 0x40;
    static constexpr uint8_t kBorrowed = 0x20;
    static constexpr uint8_t kSpareBit = 0x10;
    static constexpr uint8_t kSizeClassMask = 0x0F;

    // Construction, assignment and destruction.
    PString();
    PString(const char* text, int length = -1);  // NOLINT: implicit from text
    PString(std::nullptr_t);                     // NOLINT: empty string
    PString(std::string text);                   // NOLINT: implicit from std::string
    PString(const PString& source, int start);
    PString(const PString& other);
    PString(PString&& other) noexcept;
    // UTF-16 text; a leading byte-order unit is skipped. length < 0: up to the zero unit.
    explicit PString(const char16_t* text, int length = -1);
    // Heap buffer of length + 1 bytes holding at most length characters of the text.
    PString(int length, const char* text);
    ~PString();

    // Strings that refer to the caller's text without copying it; the text must outlive them.
    static PString Borrow(const char* text);
    static PString BorrowWide(const char16_t* text);

    PString& operator=(const PString& other);
    PString& operator=(PString&& other) noexcept;
    PString& operator=(const char* text);
    PString& operator=(const char16_t* text);
    PString& operator=(std::nullptr_t);

    // length < 0: up to the terminator. A null text gives the empty string.
    void SetTo(const char* text, int length = -1);
    void MakePrivate();

    // Appending, removing, concatenating.
    PString& operator+=(const PString& other);
    PString& operator+=(const char* text);
    PString& operator+=(char c);
    PString& Append(const char* text, int n = -1);
    PString& operator-=(int n);
    PString& operator-=(const char* text);
    void RemoveFirstChar();
    PString operator-(int n) const;
    PString operator+(const PString& other) const;
    PString operator+(const char* text) const;
    PString ConcatCString(const char* text) const;

    // Access and encoding switches. A wide string is switched in place.
    const char* String() const;
    const char16_t* WideString() const;
    // Writable pointer: a borrowed string is made private first.
    char* CharPointerAt(int index);
    const char* CharPointerAt(int index) const;
    int Length() const;
    bool IsEmpty() const;

    // Storage state.
    uint8_t Flags() const { return block_[0]; }
    int SizeClass() const { return block_[0] & kSizeClassMask; }
    bool IsHeap() const { return (block_[0] & kHeap) != 0; }
    bool IsWide() const { return (block_[0] & kWide) != 0; }
    bool IsBorrowed() const { return (block_[0] & kBorrowed) != 0; }
    bool IsInline() const { return (block_[0] & (kHeap | kBorrowed)) == 0; }
    // Heap buffer size in bytes (terminator included); 0 when inline or borrowed.
    uint32_t Capacity() const;
    int InlineCapacity() const { return 16 * SizeClass() + 15; }

    // Basic comparisons: bytewise, case-sensitive.
    bool operator==(const PString& other) const;
    bool operator!=(const PString& other) const;
    bool operator<(const PString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const;

    // Tests; cs selects a case-sensitive comparison.
    bool StartsWith(const PString& prefix) const;
    bool StartsWith(const char* prefix) const;
    bool StartsWith(const PString& prefix, bool cs) const;
    bool EndsWith(const PString& suffix) const;
    bool EndsWith(const char* suffix) const;
    bool EndsWith(const PString& suffix, bool cs) const;
    bool Contains(const PString& other) const;
    bool Contains(const char* text) const;
    bool Contains(char c) const;
    bool Contains(const PString& other, bool cs) const;
    bool Contains(char c, bool cs) const;
    bool EqualsNoCase(const PString& other) const;
    bool LessNoCase(const PString& other) const;

    // Comparisons: negative, zero or positive.
    int Compare(const PString& other, bool cs = true) const;
    int CompareNoCase(const PString& other) const;
    static int CompareAccentFolded(const char* a, const char* b);
    static int CompareAccentFoldedNoCase(const char* a, const char* b);
    int CommonPrefixLength(const PString& other, bool cs = true) const;

    // Searches: byte indexes, -1 when absent.
    int IndexOf(const PString& other) const;
    int EndIndexOf(const PString& other) const;
    int IndexOfChar(char c) const;
    int LastIndexOfChar(char c) const;
    int CountChar(char c) const;
    bool FindBracketPair(char opener, int* start, int* end, bool nested) const;
    PString Match(const PString& pattern) const;
    char LastChar() const;

    // Parts of the text.
    PString BeforeFirst(char c, bool include = false, bool emptyIfMissing = false) const;
    PString BeforeLast(char c, bool include = false, bool emptyIfMissing = false) const;
    PString AfterFirst(char c, bool include = false, bool emptyIfMissing = false) const;
    PString AfterLast(char c, bool include = false, bool emptyIfMissing = false) const;
    PString BeforeFirst(const PString& text, bool wholeIfMissing) const;
    PString AfterFirst(const PString& text, bool wholeIfMissing) const;
    PString Left(int n, bool cutAtLineBreak = false, bool ellipsis = false) const;
    PString Right(int n, bool ellipsis = false) const;
    PString Mid(int start) const;
    PString TrimmedLeft() const;
    PString TrimmedLeft(bool allControls) const;
    PString TrimmedRight() const;
    PString AfterFirstLine() const;
    PString FromFirstAlphanumeric() const;
    PString BeforeAnyOf(TArray<char> set, int* length = nullptr) const;
    PString SkipLeadingAnyOf(TArray<char> set) const;

    // -- splitting, joining and replacing --
    // Pieces: the text before the first separator is always one (empty when the text starts
    // with a separator), the text after the last separator only when it is not empty; an
    // empty text gives none. Pieces keep their quotes and backslashes. The source text is
    // only read. List pieces are new heap strings that the list's owner deletes.
    void SplitPlain(PList& list, char separator) const;  // runs of separators count as one
    // A field that starts with a double quote may hold the separator; runs of the
    // separator count as one unless it is ','.
    void Split(PList& list, char separator) const;
    void Split(PList& list, char a, char b) const;  // the earlier of a and b; runs as one
    void Split(TArray<PString>& pieces, char separator) const;
    TArray<PString> Split(char separator) const;
    // Quoted sections anywhere; a separator of two equal characters also swallows further
    // occurrences of that character.
    TArray<PString> Split(const char* separator) const;
    TArray<PString> SplitAnyOf(TArray<char> set) const;
    // Text after each opener up to its closer or the end. Closers: '[' ']', '(' ')',
    // '{' '}', '<' '>', others ']'; the returning form knows no '<' '>' pair.
    void ExtractBracketed(TArray<PString>& pieces, char opener) const;
    TArray<PString> ExtractBracketed(char opener) const;
    // Sets the string to the items, each followed by the separator when it is not empty.
    void Join(const TArray<PString>& items, PString separator);

    // Edited copies; the string itself is unchanged unless noted.
    PString RemoveChar(char c) const;
    PString RemoveFirstOf(char c) const;
    PString ReplaceChar(char from, char to) const;
    PString ReplaceCharWith(char c, const PString& text) const;
    // Left to right, non-overlapping; replaced text is not searched again. An empty
    // from changes nothing.
    PString ReplaceAll(const PString& from, const PString& to) const;
    void ReplaceAllInPlace(const char* from, const char* to);
    PString RemoveAll(const PString& text) const;
    // Each opener and its next closer become openText and closeText; both null removes
    // the pair (a single null text counts as empty).
    PString ReplaceBrackets(char opener, const char* openText, const char* closeText) const;
    PString RemoveRange(int start, int count) const;
    // Position clamped to 0 .. length; the result is on the heap at its exact size.
    PString Insert(const char* text, int position) const;
    // Appends the text unless the string already ends with it, ignoring ASCII case.
    void EnsureSuffix(const char* text);
    // -- end splitting --

    // -- formatting and conversions --
    // printf-style formatting into a new string of any length. Never pass a caller's text
    // as the format: Format("%s", text).
    static PString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The same with a literal UTF-16 format (a leading byte-order unit skipped); the
    // arguments are those of the 8-bit format.
    static PString FormatWide(const char16_t* format, ...);
    // The string is a value-control format: besides printf's number conversions it knows
    // "%.Af" (decimals chosen by the size of a), "%.ALf", "%.AMf", "%.ANf", "%.3Lf",
    // "%.3Mf", "%.3Nf" and the percent forms "%.3p" .. "%.0p" (value x 100). The first
    // number conversion prints a, the second b; anything else is printed as written.
    PString FormatValue(float a, float b) const;
    // Reads a value typed for this format (the percent forms divide by 100).
    float ParseValue(const char* text) const;

    // Number parsing, independent of the process locale; 0 when nothing is read.
    int ToInt() const;  // decimal, 0x hexadecimal, 0 octal; clamped to 32 bits
    int64_t ToInt64() const;
    float ToFloat() const;
    double ToDouble() const;
    // Read a number at the start and set the string to the rest after it (unchanged when
    // nothing was read). 0x texts are read as unsigned 32-bit hexadecimal.
    int TakeInt();
    double TakeDouble();

    // ASCII case changes: in place (returning the text) or on a copy.
    const char* ToLower();
    const char* ToUpper();
    PString Lowercased() const;
    PString Uppercased() const;
    // Upper-case first letter of each word, lower-case others; bytes 0..32 and 0x80..0xFF
    // separate words.
    PString CapitalizedWords() const;
    // Accented Latin letters (two-byte UTF-8) become their ASCII letter.
    PString FoldedAccents() const;

    // Character classes; each is true for the empty string.
    static constexpr uint32_t kClassLower = 1;
    static constexpr uint32_t kClassUpper = 2;
    static constexpr uint32_t kClassDigit = 4;
    static constexpr uint32_t kClassSpace = 8;
    bool IsDecimalNumber() const;  // digits, '+', '-', '.'
    bool IsIntegerNumber() const;  // digits, '+', '-'
    bool ContainsOnly(uint32_t classes) const;

    // Local date and time of now: "%Y-%m-%d", "%X", "%Y-%m-%d %X".
    static PString CurrentDate();
    static PString CurrentTime();
    static PString CurrentDateTime();

    // Copy without the enclosing double quotes, when there are both.
    PString Unquoted() const;
    // Removes the first token (a quoted text, or with allowBare also a bare run up to a
    // blank or a quote) from the string and returns it; unescape turns \" into ".
    PString TakeToken(bool unescape, bool allowBare);
    // -- end formatting --

    // -- paths and file names --
    // Paths use platform::kPathSeparator. The root is its own parent.
    PString ParentPath() const;  // before the last separator; empty when there is none
    PString Leaf() const;        // after the last separator; the whole text when none
    // "//host" for a path that starts with two separators, else the root.
    PString PathRoot() const;
    bool IsAbsolutePath() const;
    bool IsRootPath() const;
    bool IsDriveRoot() const;    // there are no drives: always false
    bool IsNetworkPath() const;  // starts with two separators
    bool IsLocalPath() const;
    static const char* PathSeparator();

    // File names from user text: forbidden characters are / \ : * ? " | < > ` and the
    // controls 1..31 (paths allow / \ :).
    PString SafeFileName() const;  // forbidden characters become '_'
    // The same under the name the editors use for names typed or downloaded by users.
    PString ToFileName() const { return SafeFileName(); }
    // Forbidden characters become reversible look-alike UTF-8 characters, controls '_'.
    PString EncodeFileName() const;
    PString EncodePath() const;  // the same, keeping backslashes
    PString DecodeFileName() const;
    // Lists the forbidden characters present as "'c', 'd'"; false (out empty) when none.
    bool ListInvalidFileNameChars(PString& out) const;
    bool ListInvalidPathChars(PString& out) const;
    // -- end paths --

protected:
    struct SizeClassTag {};
    // Empty string of the given size class; the derived class clears the bytes past 16.
    PString(SizeClassTag, int sizeClass);
    void SetSizeClass(int sizeClass);
    // Copy of the source's text from start: inline when it fits, else an exact heap buffer.
    void CopyFrom(const PString& source, int start);
    // Copy of a heap source's whole buffer (same capacity, same encoding).
    void CopyBuffer(const PString& source);
    // Takes over an owned heap buffer, else copies; the source becomes empty.
    void TakeOver(PString&& other);
    void InitWide(const char16_t* text, int length);

    // The text of the current mode. A borrowed text is read-only: MakePrivate before writing.
    char* Text() const;

private:
    char* InlineText() const;
    char* Pointer() const;
    uint32_t StoredCapacity() const;
    void SetPointer(char* pointer, uint32_t capacity, uint8_t flags);
    void ResetEmpty();
    void FreeOwned();
    int CurrentCapacity() const;
    // Appends added bytes of text in place when the result stays below room bytes, else
    // into a new block of the exact size.
    void AppendBytes(const char* text, size_t added, size_t room);
    void ConvertToWide() const;
    void ConvertToNarrow() const;

    // Flag byte, then either the built-in buffer or (capacity, pointer).
    alignas(8) mutable uint8_t block_[16];
};

// Case-insensitive for ASCII letters; bytes compare as signed 8-bit values. -1, 0 or 1.
int StringCompareNoCase(const char* a, const char* b);
int StringCompareNoCaseN(const char* a, const char* b, int n);

// Sized variants: the same object with a larger built-in buffer (16n + 15 bytes).
template <int kSizeClass>
class PStringSized : public PString {
public:
    PStringSized();
    PStringSized(const char* text, int length = -1);  // NOLINT: implicit from text
    PStringSized(std::nullptr_t);                     // NOLINT: empty string
    PStringSized(std::string text);                   // NOLINT: implicit from std::string
    PStringSized(const PString& source, int start);
    explicit PStringSized(const char16_t* text, int length = -1);
    PStringSized(const PString& other);  // NOLINT: implicit from any PString
    PStringSized(const PStringSized& other);
    PStringSized(PString&& other) noexcept;  // NOLINT: implicit from any PString
    PStringSized(PStringSized&& other) noexcept;

    PStringSized& operator=(const PStringSized& other);
    PStringSized& operator=(PStringSized&& other) noexcept;
    PStringSized& operator=(const PString& other);
    PStringSized& operator=(PString&& other) noexcept;
    PStringSized& operator=(const char* text);
    PStringSized& operator=(std::nullptr_t);

private:
    void Clear();
    // Bytes of the built-in buffer past the base block.
    mutable uint8_t more_[16 * kSizeClass];
};

extern template class PStringSized<1>;
extern template class PStringSized<3>;
extern template class PStringSized<7>;

// Type aliases: include this header instead of forward-declaring them.
using PString32 = PStringSized<1>;
using PString64 = PStringSized<3>;
using PString128 = PStringSized<7>;

// -- free functions of splitting and formatting --
// -- end free functions --
