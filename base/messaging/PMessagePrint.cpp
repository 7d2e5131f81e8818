// Debug text of a message, and the text hash.

#include <cstring>

#include "base/messaging/PMessage.h"
#include "platform/DebugOutput.h"

namespace {

// Control bytes print as '-' so that they cannot break up the header line: a code of 0x41 shows as
// '---A'.
char PrintableByte(uint32_t byte) {
    return byte < 0x20 ? '-' : static_cast<char>(byte);
}

// Little-endian readers of 1 to 4 bytes.
uint32_t ReadLittleEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    // Starts at the last byte so that bytes[0] ends in the lowest eight bits: 'a', 'b', 'c' give
    // 0x636261.
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

void PMessage::PrintInto(PString& text, int32_t depth, bool toStream) const {
    uint32_t code = what;
    PString head = PString::Format(
        "PMessage(0x%p): what=0x%X ('%c%c%c%c'), %d data items:\n", static_cast<const void*>(this),
        code, PrintableByte(code >> 24), PrintableByte((code >> 16) & 0xFF),
        PrintableByte((code >> 8) & 0xFF), PrintableByte(code & 0xFF), fields_.Count());
    if (toStream) {
        platform::OutputDebugText(head.String());
    } else {
        text += head;
    }
    for (const message_field& field : fields_) {
        PString piece;
        for (int32_t i = 0; i < depth; ++i) piece += "   ";
        piece += PString::Format("  \"%s\", type=%s, size=%d, data=", field.name, "",
                                 static_cast<int>(field.size));
        if (const PMessage* nested = field.Message()) {
            // Nested text is collected, never streamed, because it belongs after data= in this
            // piece, which is then sent or appended whole. The nested header continues the same
            // line; its fields are indented three spaces more.
            nested->PrintInto(piece, depth + 1, false);
        } else {
            piece += "\n";
        }
        if (toStream) {
            platform::OutputDebugText(piece.String());
        } else {
            text += piece;
        }
    }
}

PString PMessage::PrintToString(int32_t depth) const {
    PString text;
    PrintInto(text, depth, false);
    return text;
}

void PMessage::PrintToStream(int32_t depth) const {
    PString unused;
    PrintInto(unused, depth, true);
}

uint32_t HashText(const char* text) {
    if (text == nullptr) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t length = std::strlen(text);
    uint32_t sum = 0;
    size_t i = 0;
    // Adds four bytes at a time with unsigned wraparound, so the order of whole groups does not
    // count: abcdefgh and efghabcd hash alike.
    for (; i + 4 <= length; i += 4) sum += ReadLittleEndian(bytes + i, 4);
    // The last one to three bytes count as a word padded with zeros: abcde gives 0x64636261 + 0x65
    // = 0x646362C6.
    if (i < length) sum += ReadLittleEndian(bytes + i, static_cast<int>(length - i));
    return sum;
}

uint32_t HashText(const PString& text) {
    return HashText(text.String());
}
