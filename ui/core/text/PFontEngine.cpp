/*
 * Keeps the process-wide FreeType library with its open faces and turns a font name and style into
 * one of them. A name is first looked up among the functions, which map a use such as "system" or
 * "chord" to a family; the family and style then pick a face, with ever looser matches. Characters
 * a face lacks are sought in separate fallback faces that are not in the face list. The face and
 * function lists are guarded by lock_, which nested calls take again on the same thread, so it
 * must be recursive.
 */
#include "ui/core/text/PFontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "base/threads/ScopedPLock.h"
#include "ui/core/text/BuiltInFontData.h"
#include "ui/core/text/PSmallBitmapCache.h"

namespace {

// Guards both the pointer and the reference count below.
std::mutex gInstanceMutex;
PFontEngine* gInstance = nullptr;
int32_t gInstanceReferences = 0;

bool IsFileReference(const PString& value) {
    // A slash alone does not make a file: "fonts/Foo.ttf" is one by its ending, "fonts/Foo" is
    // taken as a family name.
    return value.Contains('\\') || value.Contains('*') || value.EndsWith(".ttf") ||
           value.EndsWith(".TTF") || value.EndsWith(".otf") || value.EndsWith(".OTF");
}

PString FileNamePart(const PString& path) {
    if (path.Contains('/')) return path.AfterLast('/');
    if (path.Contains('\\')) return path.AfterLast('\\');
    return path;
}

}  // namespace

// --- The process-wide instance ---

PFontEngine* PFontEngine::Instance() {
    std::lock_guard<std::mutex> hold(gInstanceMutex);
    // Made on demand without counting a reference; only AcquireInstance counts.
    if (gInstance == nullptr) gInstance = new PFontEngine();
    return gInstance;
}

bool PFontEngine::HasInstance() {
    std::lock_guard<std::mutex> hold(gInstanceMutex);
    return gInstance != nullptr;
}

void PFontEngine::AcquireInstance() {
    std::lock_guard<std::mutex> hold(gInstanceMutex);
    if (++gInstanceReferences == 1 && gInstance == nullptr) gInstance = new PFontEngine();
}

void PFontEngine::ReleaseInstance() {
    PFontEngine* gone = nullptr;
    {
        std::lock_guard<std::mutex> hold(gInstanceMutex);
        // A release without a matching acquire is ignored, and only the last one goes on to
        // delete.
        if (gInstanceReferences <= 0 || --gInstanceReferences > 0) return;
        gone = gInstance;
    }
    // Deleted outside the instance mutex: releasing the cached fonts asks for the instance.
    delete gone;
    // The pointer is cleared only now, so that fonts released by the destructor still find this
    // engine and go through its ReleaseFont.
    std::lock_guard<std::mutex> hold(gInstanceMutex);
    if (gInstance == gone) gInstance = nullptr;
}

PFontEngine::PFontEngine() {
    if (FT_Init_FreeType(&library_) != 0) {
        // A null library_ marks an engine without FreeType: the loading methods test it and add no
        // faces.
        library_ = nullptr;
        return;
    }
    glyphCache_ = std::make_unique<PSmallBitmapCache>();
}

PFontEngine::~PFontEngine() {
    for (auto& cached : cachedFonts_) {
        if (cached != nullptr) cached->Release();
        cached = nullptr;
    }
    {
        ScopedPLock hold(fontListLock_);
        fonts_.clear();  // fonts still held elsewhere outlive the engine as plain handles
    }
    // Must come before the library is closed: FT_Done_FreeType frees the faces still open, and
    // closing one after that would touch freed memory.
    for (auto& face : faces_) FT_Done_Face(face->face);
    if (library_ != nullptr) FT_Done_FreeType(library_);  // closes the fallback faces too
    glyphCache_.reset();
}

// --- Faces ---

FaceInfo* PFontEngine::AddFace(FT_Face face, const PString& path, int32_t style) {
    // The face list owns the FT_Face from here on. Entries are held by pointer, so a FaceInfo
    // handed out stays valid as the list grows. Callers hold lock_.
    auto info = std::make_unique<FaceInfo>();
    info->family = face->family_name != nullptr ? face->family_name : "";
    info->styleName = face->style_name != nullptr ? face->style_name : "";
    info->style = style;
    info->face = face;
    info->path = path;
    faces_.push_back(std::move(info));
    return faces_.back().get();
}

void PFontEngine::LoadBuiltInFaces() {
    ScopedPLock hold(lock_);
    if (builtInLoaded_ || library_ == nullptr) return;
    // Set before the loading, so a face that fails is skipped for good and a second call adds no
    // duplicates.
    builtInLoaded_ = true;
    static const struct {
        BuiltInFont font;
        int32_t style;
    } list[] = {{kFontUIRegular, 0},           {kFontUIItalic, kStyleItalic},
                {kFontUIBold, kStyleBold},     {kFontUIBoldItalic, kStyleBold | kStyleItalic},
                {kFontUIMedium, kStyleMedium}, {kFontUIMediumItalic, kStyleMedium | kStyleItalic},
                {kFontUILight, kStyleLight},   {kFontUILightItalic, kStyleLight | kStyleItalic},
                {kFontDisplay, kStyleBold}};
    PString uiFamily;
    for (const auto& item : list) {
        const BuiltInFontFile file = BuiltInFontData(item.font);
        FT_Face face = nullptr;
        // FreeType reads the bytes in place and does not copy them; the embedded data lasts as
        // long as the program.
        if (file.data == nullptr ||
            FT_New_Memory_Face(library_, file.data, static_cast<FT_Long>(file.size), 0, &face) != 0)
            continue;
        FaceInfo* info = AddFace(face, PString(), item.style);
        // The UI faces share one family, whatever their files call it; the display face
        // stands in under the family name the markup's face tag asks for.
        if (item.font == kFontDisplay) {
            info->family = "Xolonium";
        } else if (item.font == kFontUIRegular) {
            // The regular face heads the list, so its family is known before the other UI faces
            // are named. If it fails to load, they keep the names from their files.
            uiFamily = info->family;
            if (!fallbackFontFile_.IsEmpty() && fileFallbackFace_ == nullptr &&
                FT_New_Face(library_, fallbackFontFile_.String(), 0, &fileFallbackFace_) != 0)
                fileFallbackFace_ = nullptr;
        } else if (!uiFamily.IsEmpty()) {
            info->family = uiFamily;
        }
    }
}

namespace {

// The built-in face, made on first use; a face that cannot be made is not tried again.
FT_Face BuiltInFace(FT_Library library, BuiltInFont which, FT_Face& face, bool& tried) {
    // Both references are the engine's own members, so the face and the failed attempt are
    // remembered between calls.
    if (face == nullptr && !tried && library != nullptr) {
        tried = true;
        const BuiltInFontFile file = BuiltInFontData(which);
        if (file.data == nullptr ||
            FT_New_Memory_Face(library, file.data, static_cast<FT_Long>(file.size), 0, &face) != 0)
            face = nullptr;
    }
    return face;
}

}  // namespace

FT_Face PFontEngine::SymbolFace() {
    return BuiltInFace(library_, kFontSymbols, symbolFace_, symbolFaceTried_);
}

FT_Face PFontEngine::FallbackFace(int32_t code, uint32_t* index) {
    FT_Face first = SymbolFace();
    FT_Face more = BuiltInFace(library_, kFontMoreSymbols, moreSymbolFace_, moreSymbolFaceTried_);
    for (FT_Face face : {first, more, fileFallbackFace_}) {
        if (face == nullptr) continue;
        // Index 0 is FreeType's answer for a character the face does not have.
        const FT_UInt found = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (found == 0) continue;
        *index = found;
        return face;
    }
    *index = 0;
    // No face has the character: the symbol face goes back with index 0, its missing-character
    // glyph. It is null if that face could not be made.
    return first;
}

FaceInfo* PFontEngine::RegisterFontFile(const PString& path) {
    ScopedPLock hold(lock_);
    if (library_ == nullptr || path.IsEmpty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.String(), 0, &face) != 0) return nullptr;
    int32_t style = 0;
    // The style joins the file's own flags with words in its style name, so "SemiBold Oblique"
    // gives bold and italic even when the flags are unset.
    if (face->style_flags & FT_STYLE_FLAG_BOLD) style |= kStyleBold;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC) style |= kStyleItalic;
    const PString name = face->style_name != nullptr ? face->style_name : "";
    static const struct {
        const char* upper;
        const char* lower;
        int32_t bit;
    } words[] = {{"Black", "black", kStyleBlack},    {"Bold", "bold", kStyleBold},
                 {"Medium", "medium", kStyleMedium}, {"Light", "light", kStyleLight},
                 {"Thin", "thin", kStyleThin},       {"Italic", "italic", kStyleItalic},
                 {"Obliq", "obliq", kStyleItalic}};
    for (const auto& word : words)
        if (name.Contains(word.upper) || name.Contains(word.lower)) style |= word.bit;
    return AddFace(face, path, style);
}

FaceInfo* PFontEngine::RegisterFontFiles(const PString& folder, const PString& pattern) {
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty walk instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder.String(), error)) {
        if (entry.is_directory(error)) continue;
        const std::string name = entry.path().filename().string();
        if (fnmatch(pattern.String(), name.c_str(), 0) == 0) paths.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the registration order, and so the face
    // returned, the same on each run.
    std::sort(paths.begin(), paths.end());
    FaceInfo* first = nullptr;
    for (const auto& path : paths) {
        FaceInfo* info = RegisterFontFile(PString(path));
        // Files FreeType cannot open give null and are passed over.
        if (first == nullptr) first = info;
    }
    return first;
}

void PFontEngine::SetFallbackFontFile(const char* path) {
    ScopedPLock hold(lock_);
    const PString wanted = path != nullptr ? path : "";
    // An unchanged path returns early and keeps the open face. A null path counts as empty, which
    // closes the old face and opens none.
    if (wanted == fallbackFontFile_) return;
    fallbackFontFile_ = wanted;
    if (fileFallbackFace_ != nullptr) {
        FT_Done_Face(fileFallbackFace_);
        // A new face may come at the old one's address.
        advances_.Clear();
    }
    fileFallbackFace_ = nullptr;
    if (library_ != nullptr && !wanted.IsEmpty() &&
        FT_New_Face(library_, wanted.String(), 0, &fileFallbackFace_) != 0)
        fileFallbackFace_ = nullptr;
}

// Callers hold lock_. The entry is held by pointer, so it stays put when functions are added.
FontByFunction* PFontEngine::FunctionNamed(const char* function) {
    for (auto& item : functions_)
        if (item->function == function) return item.get();
    return nullptr;
}

void PFontEngine::SetFontForFunction(const char* function, const PString& value) {
    if (function == nullptr) return;
    ScopedPLock hold(lock_);
    FontByFunction* item = FunctionNamed(function);
    if (item == nullptr) {
        functions_.push_back(std::make_unique<FontByFunction>());
        item = functions_.back().get();
        item->function = function;
    }
    if (!IsFileReference(value)) {
        item->family = value;
        item->file = "";
        return;
    }
    item->family = "";
    item->file = value;
    // A file already loaded is recognised by its name alone, whatever its folder. Built-in faces
    // have an empty path and are left out; a pattern with '*' normally matches no name here and
    // goes on to the folder.
    const PString fileName = FileNamePart(value);
    for (const auto& face : faces_) {
        if (!face->path.IsEmpty() && FileNamePart(face->path) == fileName) {
            item->family = face->family;
            return;
        }
    }
    const char separator = value.Contains('/') ? '/' : '\\';
    // "fonts/Foo*.ttf" splits into the folder "fonts" and the pattern "Foo*.ttf"; a bare file name
    // is sought in the current directory.
    const PString folder = value.Contains(separator) ? value.BeforeLast(separator) : PString(".");
    FaceInfo* first = RegisterFontFiles(folder, FileNamePart(value));
    if (first != nullptr) {
        item->family = first->family;
    } else if (FontByFunction* system = FunctionNamed("system"); system != nullptr) {
        // Copies the system family as it is now; a later change of "system" does not reach this
        // entry.
        item->family = system->family;
    }
}

// Tries the exact style, then gives up one trait after another, weight before slope. Black italic
// on the built-in UI family finds no black face, becomes bold italic and matches; thin italic ends
// at light italic in the same way. Callers hold lock_.
FaceInfo* PFontEngine::FindFaceOfFamily(const PString& family, int32_t style) {
    auto match = [&](int32_t s) -> FaceInfo* {
        for (auto& face : faces_)
            if (face->family == family && face->style == s) return face.get();
        return nullptr;
    };
    constexpr int32_t weights = kStyleBold | kStyleBlack | kStyleMedium | kStyleLight | kStyleThin;
    int32_t s = style;
    if (FaceInfo* f = match(s)) return f;
    // These bits do not tell faces apart as weight and slope do, so underlined bold (0x5) becomes
    // plain bold (0x1).
    s &= ~(kStyleUnderline | kStyleUnused8 | kStyleNonAntialiased | kStyleNarrow | kStyleHalfWidth);
    if (FaceInfo* f = match(s)) return f;
    if (s & kStyleBlack) {
        s = (s & ~(kStyleBlack | kStyleMedium | kStyleLight | kStyleThin)) | kStyleBold;
        if (FaceInfo* f = match(s)) return f;
    }
    if (s & kStyleBold) {
        // Clears every weight, not just bold, so the weight steps below no longer apply.
        s &= ~weights;
        if (FaceInfo* f = match(s)) return f;
    }
    if (s & kStyleThin) {
        s = (s & ~(kStyleBold | kStyleBlack | kStyleMedium | kStyleThin)) | kStyleLight;
        if (FaceInfo* f = match(s)) return f;
    }
    if (s & kStyleLight) {
        s &= ~weights;
        if (FaceInfo* f = match(s)) return f;
    }
    if (s & kStyleMedium) {
        s &= ~weights;
        if (FaceInfo* f = match(s)) return f;
    }
    s &= ~(kStyleBold | kStyleItalic);
    if (FaceInfo* f = match(s)) return f;
    // Differs from the try above only if the style had bits outside PFontStyle.
    if (FaceInfo* f = match(0)) return f;
    // Any face of the family, the first registered, is preferred to leaving the family.
    for (auto& face : faces_)
        if (face->family == family) return face.get();
    return nullptr;
}

FaceInfo* PFontEngine::FindFace(const char* name, int32_t style) {
    ScopedPLock hold(lock_);
    PString searched = name != nullptr ? name : "system";
    // Function names win over families of the same name. A null name means "system".
    if (FontByFunction* item = FunctionNamed(searched.String()); item != nullptr)
        searched = item->family;
    if (FaceInfo* f = FindFaceOfFamily(searched, style)) return f;
    if (FontByFunction* system = FunctionNamed("system");
        system != nullptr && system->family != searched) {
        if (FaceInfo* f = FindFaceOfFamily(system->family, style)) return f;
        if (FaceInfo* f = FindFaceOfFamily(system->family, 0)) return f;
    }
    // The last resort is the first face registered; null comes back only when there are none.
    return faces_.empty() ? nullptr : faces_.front().get();
}

FaceInfo* PFontEngine::FaceInfoForFace(FT_Face face) {
    ScopedPLock hold(lock_);
    // Fallback faces are not in this list, so they give null.
    for (auto& info : faces_)
        if (info->face == face) return info.get();
    return nullptr;
}

const char* PFontEngine::ChordFontFamily() {
    ScopedPLock hold(lock_);
    // The text belongs to the entry, so it holds only until that function is given another font.
    // The null below is a name FindFace accepts.
    if (FontByFunction* chord = FunctionNamed("chord")) return chord->family.String();
    if (FontByFunction* system = FunctionNamed("system")) return system->family.String();
    return nullptr;
}
