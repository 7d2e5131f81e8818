#pragma once
// PURL: a URL text with accessors for its parts. Accessors that build a part write it into
// the URL's scratch buffer; such a result stays valid until the next of them is called or
// the URL is destroyed.

#include <cstdint>

class PURL {
public:
    // A null text gives "".
    explicit PURL(const char* text = nullptr);
    // Copies the text, not the scratch buffer.
    PURL(const PURL& other);
    PURL& operator=(const PURL& other);
    ~PURL();

    void SetTo(const char* text);
    // "<scheme>://<host>[/<path>][/<file>]"; answers where the authority starts.
    const char* SetParts(const char* scheme, const char* host, const char* path, const char* file);
    // Adds "/" and the element without its leading slashes; nothing for null or "".
    void AppendPath(const char* element);

    const char* String() const { return text_; }
    // The text before the first ':'; "" when the text has no "://" there.
    const char* Scheme();
    // The parts of the user information before '@': up to its first ':', and after it.
    const char* User();
    const char* Password();
    const char* Host();
    const char* PortText();
    // The port text's value, else 80 for http(s), 21 for ftp and 3888 for other schemes.
    int32_t Port();
    // From the first '/' after the authority; "/" when there is none.
    const char* Path();
    // Between the (n+1)-th '/' after the authority start and the next; null when there are
    // fewer slashes or n < 0.
    const char* PathComponent(int32_t n);
    // The text before the (n+1)-th '/' after the authority start; null as above.
    const char* Prefix(int32_t n);
    // Into the text, after the (n+1)-th '/' after the authority start; null as above.
    const char* PathFrom(int32_t n) const;

    bool IsHTTP() const { return SchemeStartsWith("http"); }
    bool IsFTP() const { return SchemeStartsWith("ftp"); }
    bool IsFile() const { return SchemeStartsWith("file"); }

    // Makes the scratch buffer hold at least n + 1 bytes.
    void Reserve(int32_t n);

    // The network start-up hook of the URL module; 0, no error.
    static int32_t InitNetwork() { return 0; }
    // Constants kept for callers of the URL interface.
    int32_t InitCheck() const { return 0; }
    bool IsValid() const { return true; }
    bool IsCached() const { return false; }

private:
    void Replace(char* text);
    void FindAuthority();
    bool SchemeStartsWith(const char* prefix) const;
    // Where the user information ends (at '@'), null without one.
    const char* UserEnd() const;
    const char* HostStart() const;
    // The (n+1)-th '/' after the authority start, or null.
    const char* Slash(int32_t n) const;
    const char* Part(const char* from, const char* to);

    char* text_ = nullptr;
    char* scratch_ = nullptr;
    int32_t scratchCapacity_ = 0;
    const char* authority_ = nullptr;
};
