#pragma once
// PresetBankLayout: a bank file taken apart into its records, so that one record can be
// replaced, added or taken out while every other byte of the file is kept. A bank may hold
// many presets (an upload bank, older banks of bare records, banks put together by hand),
// and the store lists each of them: a change to one of them must not rewrite the bank as
// if it held that one alone.
//
// The records are found as the store's reading finds them, in the same order: record n
// here is the n-th record the store read from the file. Joined again, consecutive records
// share one "001A" container; an older 'Prst' record, which takes the rest of whatever
// holds it, ends its container. What the reading could not take (a damaged container, a
// container beyond the allowance, an unknown word and everything after it) is kept after
// the records, so that it is still in the file and the reading still stops there.

#include <cstdint>
#include <string>
#include <vector>

class PBuffer;

class PresetBankLayout {
public:
    // An empty bank, to which records can be added.
    PresetBankLayout() = default;
    // Takes the bank's bytes apart. Containers may unpack to unpackAllowance bytes in all;
    // the first one beyond it is kept unread like a damaged one.
    PresetBankLayout(const uint8_t* bytes, int32_t length, int64_t unpackAllowance);

    int32_t CountRecords() const;
    // Replaces record n by the bytes of one 'PRST' record; n at or past the count adds it
    // after the last record. The number it has now.
    int32_t PutRecord(int32_t n, const PBuffer& record);
    // Takes record n out; false when there is none.
    bool RemoveRecord(int32_t n);
    // Whether nothing of the file is left.
    bool IsEmpty() const { return records_.empty() && unread_.empty(); }
    // The bank's bytes: 0, or -1 when they cannot be packed.
    int32_t Join(PBuffer& out) const;

private:
    enum class Kind : uint8_t {
        kRecord,        // one 'PRST' record
        kLegacyRecord,  // one 'Prst' record, which takes the rest of its container
        kUnread,        // bytes of a container the reading stopped in, packed again
        kUnreadFile,    // the file's own bytes from where the reading stopped
    };
    struct Piece {
        Kind kind;
        std::string bytes;
    };

    // Walks the buffer as the store's reading does; false where it stops, with the unread
    // rest of this level kept.
    bool Walk(PBuffer& src, int32_t nesting, bool inFile);
    bool ReadRecordAt(PBuffer& src);
    void KeepUnread(const PBuffer& src, int32_t from, bool inFile);

    std::vector<Piece> records_;
    // Unread bytes of the levels a stop happened in, innermost first; they follow the
    // records.
    std::vector<Piece> unread_;
    int64_t unpackAllowance_ = 0;
    int64_t unpacked_ = 0;
};
