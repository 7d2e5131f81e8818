/*
 * Builds the binary colour tables of the built-in themes from token lists written out below. Dark
 * makes the base list by parsing kDarkOrder and looking up a default for each token, and the other
 * makers copy that list or its order and then overwrite, insert or append records; VorlDefault
 * alone starts from DefaultColorTokens. Image writes a finished list out in list order, so a
 * record's place in the list is its place in the table. BuiltInThemes runs the makers on its first
 * call and keeps the results. A change to Dark or LightBase therefore reaches the themes derived
 * from them.
 */
#include "ui/core/colors/UIThemes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/core/colors/ColorTableImage.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/colors/UIColorTokens.h"

namespace {

// One table entry. Bits 16 to 23 of the token hold the index byte, and the low half is 0xFFFF for
// a numeric token and 0 otherwise. So 0xB5FFFF and 0xB50000 are different tokens, and the lookups
// here compare all 32 bits. The value of a numeric token is a plain number, as in {0x39FFFF, 4}.
struct Record {
    uint32_t token;
    uint32_t value;
};
using Records = std::vector<Record>;

// Index bytes in order; "/FFFF" marks a numeric token.
const char kDarkOrder[] =
    "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF E4 E5 E6 E7 87/FFFF 88 E0 E1 E2 E3 "
    "EE/FFFF EF/FFFF E8 E9 EA EB EC ED B0 B2 B4 B5/FFFF B3/FFFF B6/FFFF A0 A1 A3 BB BC BD BE BF "
    "C0 C2 C4 C5/FFFF C3/FFFF C6/FFFF 80 81 82 83 84/FFFF 85/FFFF 86 20 21 22 23 25 26 27 28 29 "
    "4C 4D 1A 1B 0A 0B 0C 0D 0E 0F 2E 2F 2A 2B 2C 2D 02 03 04 05 06 07 08 09 1C 1D 40 4A 41 42 "
    "43 44 45 46 47 48 49 4B 10 11 12 13 14 15 16 17 18 19 1E 1F 37 38 30 31 32 33 34 3A "
    "39/FFFF 3B 3C/FFFF 3D/FFFF 57 5F/FFFF 60 61 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 36 4E 4F 3E";

// Turns the order text into tokens in the same order. For "87/FFFF 88" strtoul reads 0x87 and
// stops at the slash, the suffix turns 0x870000 into 0x87FFFF, and the next round yields 0x880000.
// The text may hold only hex numbers, the suffix and spaces, because the loop advances only by
// what those consume.
std::vector<uint32_t> ParseOrder(const char* text) {
    std::vector<uint32_t> tokens;
    const char* p = text;
    while (*p != 0) {
        char* end = nullptr;
        uint32_t index = static_cast<uint32_t>(std::strtoul(p, &end, 16));
        uint32_t token = index << 16;
        // strncmp stops at the terminating zero, so the test also works on the last entry, where
        // fewer than five characters follow.
        if (std::strncmp(end, "/FFFF", 5) == 0) {
            token |= 0xFFFF;
            end += 5;
        }
        tokens.push_back(token);
        // strtoul accepts leading spaces itself, but skipping them here lets the loop see the
        // terminator after trailing spaces, where strtoul would find no number.
        p = end;
        while (*p == ' ') ++p;
    }
    return tokens;
}

// The workspace and editor tokens as the default look sets them.
const Record kWorkspaceDefaults[] = {
    {0x010000, 0xFF1F1F1F}, {0x020000, 0xFF2D2D2D}, {0x030000, 0xFF2D2D2D}, {0x040000, 0xFF000000},
    {0x050000, 0xFF000000}, {0x060000, 0xFF5484CC}, {0x070000, 0xFFFFA468}, {0x080000, 0xFFAAAAAA},
    {0x090000, 0xFFFF0000}, {0x0A0000, 0xFF5591FF}, {0x100000, 0xFF2E2E2E}, {0x110000, 0xFF005491},
    {0x120000, 0x10014E},   {0x130000, 0xFF202020}, {0x140000, 0xFF3C6FCC}, {0x150000, 0xFFFFFFFF},
    {0x160000, 0xFFFFFFFF}, {0x170000, 0xFF00FFFF}, {0x180000, 0xFFFFA959}, {0x190000, 0xFFFF8080},
    {0x1A0000, 0x170000},   {0x1B0000, 0x180000},   {0x1C0000, 0xFF00FF00}, {0x1D0000, 0x60FFFFFF},
    {0x1E0000, 0xFFFFFFFF}, {0x200000, 0x100000},   {0x210000, 0xFF11FF00}, {0x220000, 0xFF008703},
    {0x230000, 0x280000},   {0x240000, 0x290000},   {0x260000, 0x10010D},   {0x270000, 0xFF00AAAA},
    {0x280000, 0xFFFF4C28}, {0x290000, 0xFFFFE22B}, {0x2A0000, 0xFF000000}, {0x2B0000, 0xFF8080FF},
    {0x2C0000, 0xFF30FF30}, {0x2D0000, 0xFFA0F0FF}, {0x2E0000, 0xFFFF6A00}, {0x2F0000, 0xFFC241FF},
    {0x3A0000, 0xFFFF8080},
};

// Tokens that only themes set (editor details without a registered name).
const Record kUnnamedDefaults[] = {
    {0x0B0000, 0xFF3C3C3C}, {0x0C0000, 0xFF505050}, {0x0D0000, 0xFF646464}, {0x0E0000, 0xF10000},
    {0x0F0000, 0xF30000},   {0x1F0000, 0x60FFFFFF}, {0x250000, 0xFFFFE22B}, {0x300000, 0xF0011A},
    {0x310000, 0xFF2A2A2A}, {0x320000, 0xFF505050}, {0x330000, 0xF10000},   {0x340000, 0xFFFFFFFF},
    {0x350000, 0x15FFFFFF}, {0x360000, 0xFF000000}, {0x370000, 0xFF303030}, {0x380000, 0xFF202020},
    {0x39FFFF, 4},          {0x3E0000, 0xF00000},   {0x400000, 0xFF262626}, {0x410000, 0xFF00C0FF},
    {0x420000, 0xFFFF8040}, {0x430000, 0xFF80FF40}, {0x440000, 0xFFFF4080}, {0x450000, 0xFFC0C0C0},
    {0x460000, 0xFF808080}, {0x470000, 0xFF404040}, {0x480000, 0xF10000},   {0x490000, 0xF30000},
    {0x4A0000, 0xFF181818}, {0x4B0000, 0xFF606060}, {0x4C0000, 0xFF11FF00}, {0x4D0000, 0xFFFFE22B},
    {0x4E0000, 0xFF3A3A3A}, {0x4F0000, 0xFF8A8A8A}, {0x570000, 0xFFFFA468}, {0x5FFFFF, 2},
    {0x600000, 0xFF1A1A1A}, {0x610000, 0xFF2A2A2A}, {0x640000, 0xFFFF0000}, {0x650000, 0xFFFF8000},
    {0x660000, 0xFFFFFF00}, {0x670000, 0xFF00FF00}, {0x680000, 0xFF00FFFF}, {0x690000, 0xFF0080FF},
    {0x6A0000, 0xFF8000FF}, {0x6B0000, 0xFFFF00FF}, {0x6C0000, 0xFFFFFFFF}, {0x6D0000, 0xFFC0C0C0},
    {0x6E0000, 0xFF808080}, {0x6F0000, 0xFF404040},
};

// Searches the registered tokens first and then the two tables above; the first match wins, so an
// entry in DefaultColorTokens hides one with the same token here. A token found nowhere silently
// gets 0, so one added to kDarkOrder needs a default in one of the three places or a value from
// Set.
uint32_t DefaultValue(uint32_t token) {
    for (const auto& t : DefaultColorTokens())
        if (t.token == token) return t.value;
    for (const auto& r : kWorkspaceDefaults)
        if (r.token == token) return r.value;
    for (const auto& r : kUnnamedDefaults)
        if (r.token == token) return r.value;
    return 0;
}

// Overwrites values in place and never adds a record: a change whose token is not in the list has
// no effect. New tokens must come in through InsertAfter, insert or push_back. The inner loop does
// not stop at a hit, so repeated tokens all change, and of two changes to one token the later
// wins.
void Set(Records& records, std::initializer_list<Record> changes) {
    for (const Record& change : changes)
        for (Record& r : records)
            if (r.token == change.token) r.value = change.value;
}

// Puts the record directly behind the first one whose token equals the given one, or at the end of
// the list if there is none. It does not check whether the added token is already present, so the
// caller must know that it is not.
void InsertAfter(Records& records, uint32_t after, Record added) {
    auto at = std::find_if(records.begin(), records.end(),
                           [after](const Record& r) { return r.token == after; });
    // insert places the record before the given position, hence the step of one; end() must not be
    // stepped past and is used as it is.
    records.insert(at == records.end() ? at : at + 1, added);
}

// kDarkOrder decides which tokens exist and where they stand, the defaults fill in the values, and
// Set then replaces some of them. Each token changed here occurs in kDarkOrder, which Set needs to
// find it.
Records Dark() {
    Records records;
    for (uint32_t token : ParseOrder(kDarkOrder)) records.push_back({token, DefaultValue(token)});
    Set(records, {{0xF00000, 0xFF3A3A3A},
                  {0xE50000, 0xFF0070C0},
                  {0xB20000, 0xFFFFFFFF},
                  {0xEEFFFF, 2},
                  {0x020000, 0x200000},
                  {0x030000, 0xFF6FB4E0},
                  {0x210000, 0x200134},
                  {0x220000, 0x20014E},
                  {0x300000, 0xF0011A},
                  {0x380000, 0xFF202020}});
    return records;
}

// Dark with other values and five tokens that kDarkOrder does not list: 0xB10000, 0xAE0000,
// 0xAF0000, 0x240000 and 0x350000. Set cannot bring those in, so they are inserted or appended one
// by one.
Records DarkV5() {
    Records records = Dark();
    Set(records, {{0xF00000, 0xFF2F2F2F},
                  {0xFD0000, 0xFF104372},
                  {0xE40000, 0xFF404040},
                  {0xE10000, 0xF10000},
                  {0xEEFFFF, 1},
                  {0xB00000, 0xFF606060},
                  {0xB5FFFF, 0},
                  {0xB6FFFF, 0},
                  {0xC5FFFF, 0},
                  {0x210000, 0x28FFFFFF},
                  {0x220000, 0x40FFFFFF},
                  {0x300000, 0xF0010D},
                  {0x380000, 0xFF606060}});
    InsertAfter(records, 0xB00000, {0xB10000, 0x30FFFFFF});
    InsertAfter(records, 0xA30000, {0xAE0000, 0xFFED4B4B});
    // Depends on the insertion just before it: without 0xAE0000 in the list this record would land
    // at the end. Together they give the run 0xA30000, 0xAE0000, 0xAF0000.
    InsertAfter(records, 0xAE0000, {0xAF0000, 0xFF0070D3});
    InsertAfter(records, 0x230000, {0x240000, 0x2F0000});
    records.push_back({0x350000, 0x15FFFFFF});
    return records;
}

// Differs from Dark in three values. 0xE50000, which Dark sets to 0xFF0070C0, and 0xE10000 both
// get 0xF10000, the number of the token that becomes 0xFFFF8E00 here.
Records DarkWithOrange() {
    Records records = Dark();
    Set(records, {{0xF10000, 0xFFFF8E00}, {0xE50000, 0xF10000}, {0xE10000, 0xF10000}});
    return records;
}

// Has the same tokens in the same order as Dark. Values given here replace those Dark has already
// set: 0xEEFFFF goes from 2 to 1 and 0xF00000 from 0xFF3A3A3A to 0xFF2E3032.
Records CorvidDark() {
    Records records = Dark();
    Set(records, {{0xF00000, 0xFF2E3032},
                  {0xF10000, 0xFF3CBE27},
                  {0xF70000, 0xF10000},
                  {0xFF0000, 0xFFE1E1E1},
                  {0xE50000, 0xF10000},
                  {0xE10000, 0xF10000},
                  {0xEEFFFF, 1},
                  {0xB00000, 0xFF636566},
                  {0xB6FFFF, 0}});
    return records;
}

// Dark text on light backgrounds: what the three light themes share.
Records LightBase() {
    // The list is a base and not a finished theme: 0xF00000, 0xF10000, 0xB00000, 0xB40000 and
    // 0x020000 still have the values from Dark, 0xFF3A3A3A for the first. A theme built on it has
    // to set these five, as Desert, Windy10 and OSYLight do.
    Records records = Dark();
    Set(records, {{0xF20000, 0xFFC8C8C8}, {0xF30000, 0xFF000000}, {0xF40000, 0xFF000000},
                  {0xF50000, 0xFF303030}, {0xFD0000, 0xFF91CCEA}, {0xFE0000, 0xFF000000},
                  {0xFF0000, 0xFF474747}, {0xE70000, 0xFF505050}, {0xE20000, 0xFF202020},
                  {0xE30000, 0xFFFFFFFF}, {0xE90000, 0xFF000000}, {0xEB0000, 0xFFFFFFFF},
                  {0xEC0000, 0xF00250},   {0xB20000, 0xFF000000}, {0xA00000, 0xFF202020},
                  {0xA30000, 0xF00230},   {0xC40000, 0xFF404040}, {0xE50000, 0xF1014E},
                  {0x810000, 0x800230},   {0x830000, 0x800260},   {0x860000, 0x800280},
                  {0x880000, 0x20000000}, {0xE00000, 0xF00120},   {0x800000, 0xF00000}});
    // The editors turn light too: backgrounds bright, lines and handles dark.
    Set(records, {{0x040000, 0xFFD0D0D0}, {0x050000, 0xFFD0D0D0}, {0x060000, 0xFF2A5CA8},
                  {0x070000, 0xFFD06010}, {0x080000, 0xFF606060}, {0x100000, 0xFFF4F4F4},
                  {0x110000, 0xFFBFDFFF}, {0x120000, 0x100260},   {0x130000, 0xFFE0E0E0},
                  {0x140000, 0xFF8FB3F0}, {0x150000, 0xFF000000}, {0x160000, 0xFF000000},
                  {0x170000, 0xFF0070A0}, {0x180000, 0xFFD06010}, {0x190000, 0xFFC03030},
                  {0x1C0000, 0xFF008000}, {0x1D0000, 0x60000000}, {0x1E0000, 0xFF000000},
                  {0x1F0000, 0x60000000}, {0x210000, 0x200260},   {0x220000, 0x200240},
                  {0x270000, 0xFF007070}, {0x290000, 0xFFC08000}, {0x2A0000, 0xFFFFFFFF},
                  {0x2B0000, 0xFF4040C0}, {0x2C0000, 0xFF00A000}, {0x2D0000, 0xFF0060A0},
                  {0x2E0000, 0xFFC04000}, {0x2F0000, 0xFF8000C0}, {0x300000, 0xF00210},
                  {0x310000, 0xFFE4E4E4}, {0x320000, 0xFFB0B0B0}, {0x340000, 0xFF000000},
                  {0x360000, 0xFFFFFFFF}, {0x370000, 0xFFD8D8D8}, {0x380000, 0xFFE0E0E0},
                  {0x400000, 0xFFF0F0F0}, {0x450000, 0xFF404040}, {0x470000, 0xFFC0C0C0},
                  {0x490000, 0xFF000000}, {0x4A0000, 0xFFFAFAFA}, {0x4E0000, 0xFFDADADA},
                  {0x600000, 0xFFF8F8F8}, {0x610000, 0xFFE8E8E8}, {0x6C0000, 0xFF000000}});
    return records;
}

Records Desert() {
    Records records = LightBase();
    Set(records, {{0xF00000, 0xFFE7E4D8},
                  {0xF10000, 0xFF0B95FF},
                  {0xB00000, 0xFFF9F9F9},
                  {0xB40000, 0xFF7F7B72},
                  {0x020000, 0xF00182},
                  {0x800000, 0xF00000}});
    return records;
}

// Runs its changes after those of LightBase, so they win: the 0xF00000 stored under 0x800000 gives
// way to 0xFFE8E8E8.
Records Windy10() {
    Records records = LightBase();
    Set(records, {{0xF00000, 0xFFF0F0F0},
                  {0xF10000, 0xFF0B95FF},
                  {0xB00000, 0xFFE1E1E1},
                  {0xB40000, 0xFFAEAEAE},
                  {0x020000, 0xFFFFFFFF},
                  {0x800000, 0xFFE8E8E8}});
    return records;
}

// Replaces 0xF40000, 0xE40000 and 0xE50000 besides the tokens that the other two light themes
// change. 0xF40000 goes from the 0xFF000000 of LightBase to 0xFFFFFFFF.
Records OSYLight() {
    Records records = LightBase();
    Set(records, {{0xF00000, 0xFFEBEBEB},
                  {0xF10000, 0xFF1181FF},
                  {0xF40000, 0xFFFFFFFF},
                  {0xE40000, 0xFFFFFFFF},
                  {0xE50000, 0xF10182},
                  {0xB00000, 0xFFFFFFFF},
                  {0xB40000, 0xFFC8C8C8},
                  {0x020000, 0xFFFFFFFF},
                  {0x800000, 0xFFE8E8E8}});
    return records;
}

// Works without kDarkOrder, so none of Dark's changes apply. The registered tokens keep the order
// of DefaultColorTokens, the workspace defaults follow as a block, and kUnnamedDefaults is not
// added.
Records VorlDefault() {
    Records records;
    for (const auto& t : DefaultColorTokens()) {
        // These tokens stay out of this table. PellinDefault does carry the last three and gets
        // their values from DefaultValue, because it cannot find them in this list.
        if (t.token == 0xAE0000 || t.token == 0xAF0000 || t.token == 0x3B0000 ||
            t.token == 0x3CFFFF || t.token == 0x3DFFFF)
            continue;
        records.push_back({t.token, t.value});
    }
    Set(records, {{0xF00000, 0xFF2F2F2F},
                  {0xF70000, 0xF1024E},
                  {0xFD0000, 0xFF104372},
                  {0xE40000, 0xFF404040},
                  {0xE50000, 0xFF0070C0},
                  {0xE70000, 0xFFC8C8C8},
                  {0xE10000, 0xF10000},
                  {0xEFFFFF, 3},
                  {0xB00000, 0xFF606060},
                  {0xB10000, 0x30FFFFFF},
                  {0xB20000, 0xFFFFFFFF},
                  {0xB5FFFF, 0},
                  {0xB6FFFF, 0},
                  {0xC5FFFF, 0}});
    // The block goes in with its defaults unchanged; none of the tokens set above occurs in it.
    records.insert(records.end(), std::begin(kWorkspaceDefaults), std::end(kWorkspaceDefaults));
    return records;
}

// Takes the order of the tokens from Dark but their values from Vorl, so the 2 that Dark stores
// under 0xEEFFFF is not used. The tokens below 0x800000 come from the table of signal colours
// instead, apart from three that the loop lets through.
Records PellinDefault() {
    Records vorl = VorlDefault();
    auto vorlValue = [&vorl](uint32_t token) {
        for (const Record& r : vorl)
            if (r.token == token) return r.value;
        return DefaultValue(token);
    };
    Records records;
    for (const Record& r : Dark()) {
        // Drops what the signal table supplies or what this theme does without. 0x39FFFF, for
        // example, is skipped here and comes back below with the value 2; letting it through would
        // put the token into the table twice.
        if (r.token < 0x800000 && r.token != 0x3B0000 && r.token != 0x3CFFFF && r.token != 0x3DFFFF)
            continue;
        records.push_back({r.token, vorlValue(r.token)});
        // Dark has no 0xB10000, so the loop adds it right behind 0xB00000, where DarkV5 has it
        // too.
        if (r.token == 0xB00000) records.push_back({0xB10000, vorlValue(0xB10000)});
    }
    Set(records, {{0x84FFFF, 16}});
    // Saturated signal colours for the workspace and editors.
    const Record signal[] = {
        {0x010000, 0xFF101010}, {0x020000, 0xFFFFF72B}, {0x030000, 0xFF00FF00},
        {0x040000, 0xFF000000}, {0x060000, 0xFF00A0FF}, {0x070000, 0xFFFF6000},
        {0x080000, 0xFFFFFFFF}, {0x090000, 0xFFFF0000}, {0x0A0000, 0xFF0060FF},
        {0x100000, 0xFF000000}, {0x110000, 0xFF0000C0}, {0x120000, 0xFF00FF00},
        {0x130000, 0xFF000000}, {0x140000, 0xFF0000FF}, {0x150000, 0xFFFFFFFF},
        {0x160000, 0xFFFFFF00}, {0x170000, 0xFF00FFFF}, {0x180000, 0xFFFF00FF},
        {0x190000, 0xFFFF0000}, {0x1A0000, 0xFF00C0C0}, {0x1B0000, 0xFFC000C0},
        {0x1C0000, 0xFF00FF00}, {0x1D0000, 0xFFFFFF00}, {0x1E0000, 0xFFFFFFFF},
        {0x1F0000, 0xFFFF8000}, {0x200000, 0xFF000000}, {0x210000, 0xFF00FF00},
        {0x220000, 0xFF008000}, {0x230000, 0xFFFF0000}, {0x300000, 0xFF202020},
        {0x310000, 0xFF00FFFF}, {0x320000, 0xFFFF00FF}, {0x330000, 0xFFFFFF00},
        {0x340000, 0xFFFF0000}, {0x350000, 0xFF00FF00}, {0x360000, 0xFF0000FF},
        {0x370000, 0xFFFF8000}, {0x380000, 0xFF8000FF}, {0x39FFFF, 2},
        {0x3A0000, 0xFFFF4040}, {0x3E0000, 0xFF000000},
    };
    records.insert(records.end(), std::begin(signal), std::end(signal));
    return records;
}

// Writes the magic word and then token and value of each record, with no count and no end mark, so
// only the length tells how many records there are: three records make 4 + 3 * 8 = 28 bytes.
std::vector<uint8_t> Image(const Records& records) {
    std::vector<uint8_t> image;
    AppendImageWord(image, UIColorManager::kImageMagic);
    for (const Record& r : records) {
        AppendImageWord(image, r.token);
        AppendImageWord(image, r.value);
    }
    return image;
}

}  // namespace

// The local statics are built in the order written during the first call, and C++ makes other
// threads that call meanwhile wait. The theme entries hold spans into these vectors, so the
// vectors must stay static and unchanged; a plain local would leave its span dangling after the
// return.
std::span<const UIBuiltInTheme> BuiltInThemes() {
    static const std::vector<uint8_t> darkV5 = Image(DarkV5());
    static const std::vector<uint8_t> dark = Image(Dark());
    static const std::vector<uint8_t> orange = Image(DarkWithOrange());
    static const std::vector<uint8_t> pellin = Image(PellinDefault());
    static const std::vector<uint8_t> vorl = Image(VorlDefault());
    static const std::vector<uint8_t> desert = Image(Desert());
    static const std::vector<uint8_t> corvid = Image(CorvidDark());
    static const std::vector<uint8_t> windy = Image(Windy10());
    static const std::vector<uint8_t> light = Image(OSYLight());
    // Ten names share nine images. A new theme needs its own static vector above and an entry
    // here.
    static const UIBuiltInTheme themes[] = {
        {"Dark V5", darkV5},        {"Dark", dark},
        {"Dark V4", dark},          {"Dark With Orange", orange},
        {"Pellin.Default", pellin}, {"Vorl.Default", vorl},
        {"Desert", desert},         {"Corvid Dark", corvid},
        {"Windy 10", windy},        {"OS Y Light", light},
    };
    return themes;
}
