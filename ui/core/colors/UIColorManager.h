#pragma once
// UIColorManager: the process-wide table of named colour tokens. Every colour in the user
// interface is a 32-bit value that is either plain ARGB (a bit of 24-31 set, or below
// 0x100) or a token reference: bits 16-23 the token index, bits 8-11 a modifier kind and
// bits 0-7 its amount. GetColor resolves it for drawing; themes, theme files and the
// settings are colour table images ("V4cs", then token and value per entry, 8 bytes each).
//
// Threads: the table is guarded by one lock (a reader-writer lock would let a stream of
// resolutions starve a change), and every change rebuilds the index lookup while it holds
// the lock, so resolutions on any thread never see a half-built table.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class PMessage;
struct ui_hcl_color;

class UIColorManager {
public:
    struct color_entry {
        uint32_t token = 0;
        uint32_t value = 0;
        char name[64] = {};
    };

    static constexpr uint32_t kImageMagic = 0x73633456;  // "V4cs"
    // What a token resolves to when its references go round in a circle or run deeper
    // than kMaxReferenceDepth.
    static constexpr uint32_t kUnresolvableColor = 0xFFFF00FF;
    static constexpr int kMaxReferenceDepth = 16;

    // Reference-counted process-wide instance; the first acquire creates it.
    static void AcquireInstance(PMessage* settings, const char* themeName);
    // Stores into settings (when given) and counts down; the new count.
    static int ReleaseInstance(PMessage* settings);
    // The current manager, made without settings (theme "Dark") when there is none.
    static UIColorManager* Instance();
    // The current manager or null.
    static UIColorManager* Current();

    UIColorManager(PMessage* settings, const char* themeName);
    ~UIColorManager();
    UIColorManager(const UIColorManager&) = delete;
    UIColorManager& operator=(const UIColorManager&) = delete;

    void RegisterDefaultTokens();
    // A known token code keeps its value and takes the new name.
    void AddToken(uint32_t token, uint32_t defaultValue, const char* name);
    void RemoveToken(uint32_t token);
    void RemoveTokenRange(uint32_t first, uint32_t last);
    // Drops entries without a name or with a token code outside the token form.
    void RemoveInvalidColors();

    uint32_t GetColor(uint32_t value) const;
    uint32_t* GetColorInto(uint32_t* out, uint32_t value) const;
    void SetColor(uint32_t token, uint32_t value);
    void SetColorHSV(uint32_t token, uint32_t packedHSV);
    void SetColorHCL(uint32_t token, const ui_hcl_color* colour);
    int CountTokens() const;
    void GetTokenAt(int index, char* nameOut, uint32_t* tokenOut) const;
    uint32_t GetTokenLink(uint32_t value) const;
    void RebuildLookup();
    uint32_t ApplyColorModifier(const color_entry* base, uint16_t modifier) const;

    int FlattenedSize() const;
    // Writes the image into a buffer of FlattenedSize bytes; the entry count.
    int FlattenTo(uint32_t* buffer) const;
    std::vector<uint8_t> FlattenedImage() const;
    void FlattenToMessage(PMessage* message) const;
    void StoreInSettings(PMessage* settings) const;
    void AddToSettings(PMessage* settings) const;
    void LoadFromThemeMessage(const PMessage* theme);
    // 0 when a stored table was found and applied, -1 otherwise.
    int LoadFromSettings(const PMessage* settings);
    // Applies a colour table image of size bytes, never reading past them; images under 4
    // bytes and trailing partial records are ignored. The number of records applied.
    int ApplyThemeData(const void* data, int size, bool onlyExisting);

    // Built-in themes by exact name; an unknown name changes nothing.
    void ApplyBuiltInTheme(const char* name, bool onlyExisting);
    // 0 when the file was read and applied; -1, with the table unchanged, when it cannot
    // be read, is larger than 4 MB or is not a colour table image.
    int LoadThemeFile(const char* utf8Path);
    // 0 when every byte was written, -1 otherwise.
    int SaveThemeFile(const char* utf8Path) const;
    // True when the bytes form a colour table image that may be applied as a whole.
    static bool IsThemeImage(const void* data, int size);

private:
    uint32_t Resolve(uint32_t value, int depth) const;
    color_entry* FindExact(uint32_t token) const;
    void RebuildLookupLocked();
    void SetValueLocked(uint32_t token, uint32_t value);
    void ApplyRecordLocked(uint32_t token, uint32_t value, bool onlyExisting);
    void LoadFromThemeMessageDepth(const PMessage* theme, int depth);

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<color_entry>> entries_;
    color_entry* lookup_[256] = {};
};
