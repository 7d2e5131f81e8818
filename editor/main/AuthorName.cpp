#include "editor/main/AuthorName.h"

#include <string>

namespace {

// The comparison form: spaces removed, ASCII letters in lower case.
std::string Folded(const char* text) {
    std::string folded;
    for (const char* c = text; *c != 0; ++c) {
        if (*c == ' ') continue;
        folded += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
    }
    return folded;
}

// The factory presets' authors: the legacy presets carry a first name only, the newer
// ones a full name, which is put together from its pieces when first needed.
bool IsReserved(const std::string& folded) {
    static const std::string legacyAuthor = "marek";
    static const std::string fullName = [] {
        const char* pieces[] = {"Marek", " ", "Halv", "orsen"};
        std::string name;
        for (const char* piece : pieces) name += piece;
        return Folded(name.c_str());
    }();
    return folded == "factorypreset" || folded == legacyAuthor || folded == fullName;
}

bool IsAllowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

}  // namespace

AuthorNameCheck CheckAuthorName(const char* name) {
    if (name == nullptr) name = "";
    if (IsReserved(Folded(name))) return AuthorNameCheck::kReserved;
    for (const char* c = name; *c != 0; ++c)
        if (!IsAllowed(*c)) return AuthorNameCheck::kInvalid;
    return AuthorNameCheck::kAccepted;
}
