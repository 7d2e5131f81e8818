#pragma once
// PMessage: a what code and an ordered list of named, typed fields, plus an optional
// handler, callback and target that say who deals with it. Loopers queue messages,
// settings are stored in them, and they flatten into the self-contained 'PMSG' record
// that the settings file, drag and drop and the clipboard carry.
//
// Field data of up to 16 bytes lives inside the field record, so typical messages do not
// allocate per field. Names are cut to 31 characters; lookups compare the given name in
// full. Nothing throws; lookups of absent fields answer -1, zero or null.

#include <cstdint>
#include <functional>

#include "base/chunks/FourCC.h"
#include "base/containers/TArray.h"
#include "base/geometry/PPoint.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

class Context;
class PBuffer;
class PMessage;

// Called with (message, user data); true means handled.
using PMessageHandler = std::function<bool(PMessage*, void*)>;
// Called with (user data, message); true means handled.
using PMessageCallback = bool (*)(void* userData, PMessage* message);

constexpr uint32_t kPMessageTag = FourCC("PMSG");
// Matches every field type in lookups that take a type; never stored.
constexpr uint32_t kAnyType = FourCC("ANYT");
// Deepest nesting the record reader accepts; deeper records are refused.
constexpr int32_t kMaxMessageNesting = 128;

struct message_field {
    static constexpr uint32_t kInlineSize = 16;
    static constexpr int kNameSize = 32;

    uint32_t type;
    uint32_t size;
    // Null when the data is in the inline area; otherwise an owned heap block of size
    // bytes, or for 'MSGG' the owned nested PMessage.
    void* data;
    uint8_t inlineData[kInlineSize];
    char name[kNameSize];

    const void* Data() const { return data != nullptr ? data : inlineData; }
    void* Data() { return data != nullptr ? data : inlineData; }
    PMessage* Message() const {
        return type == FourCC("MSGG") ? static_cast<PMessage*>(data) : nullptr;
    }
};

class PMessage {
public:
    PMessage();
    explicit PMessage(uint32_t what);
    PMessage(const PMessage& other);
    PMessage& operator=(const PMessage& other);
    ~PMessage();

    void SetHandler(PMessageHandler handler, void* userData);

    // Adding. A negative index appends; index n inserts before the n-th field of the same
    // name and type, or appends when there is none.
    PMessage& AddInt8(const char* name, int8_t value, int32_t index = -1);
    PMessage& AddUInt8(const char* name, uint8_t value, int32_t index = -1);
    PMessage& AddInt16(const char* name, int16_t value, int32_t index = -1);
    PMessage& AddInt32(const char* name, int32_t value, int32_t index = -1);
    PMessage& AddInt64(const char* name, int64_t value, int32_t index = -1);
    PMessage& AddBool(const char* name, bool value, int32_t index = -1);
    PMessage& AddFloat(const char* name, float value, int32_t index = -1);
    PMessage& AddDouble(const char* name, double value, int32_t index = -1);
    PMessage& AddPoint(const char* name, PPoint value, int32_t index = -1);
    PMessage& AddRect(const char* name, const PRect& value, int32_t index = -1);
    // A null text is stored as the empty text.
    PMessage& AddString(const char* name, const char* text, int32_t index = -1);
    PMessage& AddPString(const char* name, const PString& text, int32_t index = -1);
    PMessage& AddPointer(const char* name, const void* pointer, int32_t index = -1);
    PMessage& AddColor(const char* name, uint32_t color, int32_t index = -1);
    // A deep copy; a null message adds nothing.
    PMessage& AddMessage(const char* name, const PMessage* message, int32_t index = -1);
    // Bytes 0 to position of the buffer.
    void AddBuffer(const char* name, const PBuffer& buffer, int32_t index = -1);
    // The generic form; for 'MSGG' data is a PMessage, which is copied.
    PMessage& AddData(const char* name, uint32_t type, const void* data, uint32_t size,
                      int32_t index = -1);

    // Lookups: the index-th field of that name and the operation's type. 0 with the value
    // in out, or -1 with out unchanged.
    int32_t FindInt8(const char* name, int8_t* out, int32_t index = 0) const;
    int32_t FindUInt8(const char* name, uint8_t* out, int32_t index = 0) const;
    int32_t FindInt16(const char* name, int16_t* out, int32_t index = 0) const;
    int32_t FindInt32(const char* name, int32_t* out, int32_t index = 0) const;
    int32_t FindInt64(const char* name, int64_t* out, int32_t index = 0) const;
    int32_t FindBool(const char* name, bool* out, int32_t index = 0) const;
    int32_t FindFloat(const char* name, float* out, int32_t index = 0) const;
    int32_t FindDouble(const char* name, double* out, int32_t index = 0) const;
    int32_t FindPoint(const char* name, PPoint* out, int32_t index = 0) const;
    int32_t FindRect(const char* name, PRect* out, int32_t index = 0) const;
    int32_t FindPointer(const char* name, void** out, int32_t index = 0) const;
    int32_t FindColor(const char* name, uint32_t* out, int32_t index = 0) const;
    // out points at the stored text while the field exists.
    int32_t FindString(const char* name, const char** out, int32_t index = 0) const;
    // out is assigned a copy of the nested message.
    int32_t FindMessage(const char* name, PMessage* out, int32_t index = 0) const;
    // The buffer receives exactly the stored bytes with its position at their end.
    int32_t FindBuffer(const char* name, PBuffer* out, int32_t index = 0) const;
    int32_t FindData(const char* name, uint32_t type, const void** data, uint32_t* size,
                     int32_t index = 0) const;
    int32_t FindRaw(const char* name, const void** data, uint32_t* size) const;

    // The value, or the type's zero when absent.
    int8_t GetInt8(const char* name, int32_t index = 0) const;
    int16_t GetInt16(const char* name, int32_t index = 0) const;
    int32_t GetInt32(const char* name, int32_t index = 0) const;
    int64_t GetInt64(const char* name, int32_t index = 0) const;
    bool GetBool(const char* name, int32_t index = 0) const;
    float GetFloat(const char* name, int32_t index = 0) const;
    double GetDouble(const char* name, int32_t index = 0) const;
    void* GetPointer(const char* name, int32_t index = 0) const;
    PPoint GetPoint(const char* name, int32_t index = 0) const;
    PRect GetRect(const char* name, int32_t index = 0) const;
    const char* GetString(const char* name, int32_t index = 0) const;
    // The stored nested message itself, or null.
    PMessage* GetMessage(const char* name, int32_t index = 0) const;

    int32_t CountFieldsNamed(const char* name) const;
    bool IsEmpty() const { return fields_.Count() == 0; }
    int32_t CountFields() const { return fields_.Count(); }
    // The field at a position in array order, or null.
    const message_field* FieldAt(int32_t position) const;
    const message_field* FindField(const char* name, uint32_t type, int32_t index) const;

    // The first field of that name and type; when there is none, every field of the name
    // is removed and the default appended and returned.
    int32_t GetOrAddInt32(const char* name, int32_t defaultValue);
    int64_t GetOrAddInt64(const char* name, int64_t defaultValue);
    float GetOrAddFloat(const char* name, float defaultValue);
    // The stored text; a null default adds nothing and answers null.
    const char* GetOrAddString(const char* name, const char* defaultValue);

    // The index-th field of that name and type gets the new value in its place; without
    // one a new field is appended.
    PMessage& ReplaceInt8(const char* name, int8_t value, int32_t index = 0);
    PMessage& ReplaceUInt8(const char* name, uint8_t value, int32_t index = 0);
    PMessage& ReplaceInt16(const char* name, int16_t value, int32_t index = 0);
    PMessage& ReplaceInt32(const char* name, int32_t value, int32_t index = 0);
    PMessage& ReplaceInt64(const char* name, int64_t value, int32_t index = 0);
    PMessage& ReplaceBool(const char* name, bool value, int32_t index = 0);
    PMessage& ReplaceFloat(const char* name, float value, int32_t index = 0);
    PMessage& ReplaceDouble(const char* name, double value, int32_t index = 0);
    PMessage& ReplacePointer(const char* name, const void* pointer, int32_t index = 0);
    PMessage& ReplacePoint(const char* name, PPoint value, int32_t index = 0);
    PMessage& ReplaceRect(const char* name, const PRect& value, int32_t index = 0);
    PMessage& ReplaceColor(const char* name, uint32_t color, int32_t index = 0);
    PMessage& ReplaceString(const char* name, const char* text, int32_t index = 0);
    PMessage& ReplaceMessage(const char* name, const PMessage* message, int32_t index = 0);
    PMessage& ReplaceData(const char* name, uint32_t type, const void* data, uint32_t size,
                          int32_t index = 0);

    // Every field of the name (any type) is removed, then one new field appended.
    void SetString(const char* name, const char* text);
    void SetInt32(const char* name, int32_t value);
    void SetInt64(const char* name, int64_t value);
    void SetFloat(const char* name, float value);
    void SetMessage(const char* name, const PMessage* message);
    void SetBuffer(const char* name, const PBuffer& buffer);
    void SetRaw(const char* name, const void* data, uint32_t size);

    void RemoveName(const char* name);
    void RemoveData(const char* name, uint32_t type, int32_t index);
    // Frees every field's data; the storage is kept.
    void MakeEmpty();

    // Record size of the message: 16 + per field 12 + name length + padded data.
    uint32_t FlattenedSize() const;
    // Writes the 'PMSG' record: 0, or -1 without writing anything when it does not fit.
    int32_t Flatten(void* buffer, uint32_t size) const;
    // Reads a 'PMSG' record of either byte order from length bytes. 0, or -1 with the
    // message empty when the record is malformed or does not fit in length bytes.
    int32_t Unflatten(const void* record, uint32_t length);

    PString PrintToString(int32_t depth) const;
    // The same text to the debugger output, line by line.
    void PrintToStream(int32_t depth) const;

    uint32_t what = 0;
    PMessageHandler handler;
    PMessageCallback callback = nullptr;
    void* userData = nullptr;
    // Receives the message through its MessageReceived; never owned.
    Context* target = nullptr;

private:
    friend class PMessageReader;

    message_field* FindMutableField(const char* name, uint32_t type, int32_t index);
    int32_t FindIndex(const char* name, uint32_t type, int32_t index) const;
    template <typename T>
    int32_t FindValue(const char* name, uint32_t type, T* out, int32_t index) const;
    template <typename T>
    T GetValue(const char* name, uint32_t type, int32_t index) const;
    // Takes over adopted for 'MSGG'; copies data otherwise.
    void InsertField(const char* name, uint32_t type, const void* data, uint32_t size,
                     PMessage* adopted, int32_t index);
    void ReplaceField(const char* name, uint32_t type, const void* data, uint32_t size,
                      PMessage* adopted, int32_t index);
    void CopyFieldsFrom(const PMessage& other);
    static void FreeFieldData(message_field& field);
    void RemoveAt(int32_t position);
    void PrintInto(PString& text, int32_t depth, bool toStream) const;

    TArray<message_field> fields_;
};

// Sum of the text's 4-byte little-endian groups plus its 1 to 3 remaining bytes.
uint32_t HashText(const char* text);
uint32_t HashText(const PString& text);
