#pragma once
// The program's HTTPS requests in the framework's buffer and text types (see
// platform/Https.h for the kinds, the servers and what counts as an answer).

#include <atomic>
#include <cstdint>

class PBuffer;
class PString;

// For the POST kinds the buffer's bytes 0 to its position are the request body. On success
// the answer replaces the buffer's content (position = its length) and the result is 0;
// otherwise -1 and the buffer is left as it was. cancel, when given, ends the request early
// (-1) once it turns true.
int32_t HttpsRequest(uint8_t kind, PBuffer& data, const char* query,
                     const std::atomic<bool>* cancel = nullptr);
// GET kinds only: the answer text, each received piece up to its first zero byte, replaces
// the string's content. 0, or -1 with the string unchanged; cancel as above.
int32_t HttpsRequestText(uint8_t kind, PString& answer, const char* query,
                         const std::atomic<bool>* cancel = nullptr);
