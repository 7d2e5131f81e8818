/*
 * Wraps the platform transfer for binary and text answers. Each function collects the answer in a
 * local string and hands it to the caller's object only after the transfer has succeeded, which
 * keeps that object unchanged on failure.
 */
#include "base/system/HttpsRequest.h"

#include <string>
#include <utility>

#include "base/chunks/PBuffer.h"
#include "base/strings/PString.h"
#include "platform/Https.h"

int32_t HttpsRequest(uint8_t kind, PBuffer& data, const char* query,
                     const std::atomic<bool>* cancel) {
    std::string body;
    // Other kinds pass an empty body, whatever the buffer holds.
    if (kind == platform::kHttpsUploadPresets && data.data != nullptr && data.position > 0) {
        body.assign(reinterpret_cast<const char*>(data.data), static_cast<size_t>(data.position));
    }
    std::string answer;
    if (platform::HttpsTransfer(kind, &body, query, platform::HttpsAnswer::kBinary, answer,
                                cancel) != 0) {
        return -1;
    }
    // The answer is at most 64 MiB, well inside a buffer's reach.
    PBuffer received;
    // Reserving in a separate buffer lets an allocation failure leave the caller's data alone.
    if (!received.Reserve(static_cast<int32_t>(answer.size()), PBuffer::kWriteSlack)) return -1;
    received.WriteBytes(answer.data(), static_cast<int32_t>(answer.size()));
    data = std::move(received);
    return 0;
}

int32_t HttpsRequestText(uint8_t kind, PString& answer, const char* query,
                         const std::atomic<bool>* cancel) {
    // An upload needs a body, and this form has none to give.
    if (kind == platform::kHttpsUploadPresets) return -1;
    std::string text;
    if (platform::HttpsTransfer(kind, nullptr, query, platform::HttpsAnswer::kText, text, cancel) !=
        0) {
        return -1;
    }
    answer.SetTo(text.c_str(), static_cast<int>(text.size()));
    return 0;
}
