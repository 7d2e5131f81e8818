#pragma once
// PAdvanceCache: the advance widths the font engine measured, by face, size and character,
// so that measuring a text whose glyphs were never drawn asks FreeType once per character
// and size rather than once per character of every text (a list of thousands of rows is
// measured row by row as it is built). The faces live as long as the engine; whoever frees
// a face clears the cache. Not locked: the font engine's lock guards it.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

struct FT_FaceRec_;

class PAdvanceCache {
public:
    // More than this many entries (sizes come and go as the user scales the fonts) start
    // the cache anew.
    static constexpr size_t kMaxEntries = 1 << 16;

    // Whether the advance is known; *advance gets it.
    bool Find(const FT_FaceRec_* face, float width, float size, int32_t code,
              int32_t* advance) const;
    void Add(const FT_FaceRec_* face, float width, float size, int32_t code, int32_t advance);
    void Clear() { advances_.clear(); }
    size_t Count() const { return advances_.size(); }

private:
    struct Key {
        const FT_FaceRec_* face;
        float width;
        float size;
        int32_t code;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    std::unordered_map<Key, int32_t, KeyHash> advances_;
};
