// The online exchange: the download of everyone's shared presets at start and the upload
// of this user's shared presets when the store closes.

#include <cstring>
#include <string>
#include <utility>

#include "base/chunks/PBuffer.h"
#include "base/system/HttpsRequest.h"
#include "editor/context/AsyncJob.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/context/presets/PresetDB.h"
#include "platform/Https.h"

namespace {

// The framework's normal priority.
constexpr int32_t kDownloadPriority = 10;

bool IsUnreservedByte(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

PString PresetDB::QueryName(const PString& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* at = name.String(); *at != 0; ++at) {
        auto c = static_cast<uint8_t>(*at);
        if (c == ' ') {
            out += '_';
        } else if (IsUnreservedByte(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return PString(out.c_str());
}

void PresetDB::LoadSharedPresets(std::function<void(int32_t)> done) {
    // Taken here, before the thread exists: a store closed before the thread got going
    // still waits for it.
    downloadSemaphore_.Acquire();
    auto job = [this, done = std::move(done)] { DownloadOnlinePresets(done); };
    if (!StartAsyncJob(std::move(job), kDownloadPriority)) downloadSemaphore_.Release(1);
}

void PresetDB::DownloadOnlinePresets(const std::function<void(int32_t)>& done) {
    PresetNode* node = nullptr;
    {
        Hold hold(*this);
        if (!rootPath_.IsEmpty()) node = GetOrCreateNode(rootPath_ + "/" + kOnlinePresetsFolder);
    }
    // The lock is not held while the server is asked: the editor goes on meanwhile.
    PBuffer answer;
    int32_t result = HttpsRequest(platform::kHttpsGetPresets, answer, nullptr, &closing_);
    {
        Hold hold(*this);
        if (result == 0) {
            // One byte or none: there are no shared presets.
            if (answer.position > 1 && node != nullptr) {
                PBuffer body;
                body.Borrow(answer.data, answer.position);
                ParseBank(body, node, PString(kOnlineFilePath));
            }
            onlineLoaded_ = true;
        } else if (node != nullptr) {
            node->path = rootPath_ + "/" + kOnlineErrorFolder;
        }
        SortPresets();
        SortNodes(root_);
        SortAuthors();
        if (!closing_.load()) ReadUserDatabase(true);
    }
    if (!closing_.load() && done) done(result);
    // The store may be gone once this is released: nothing of it is touched after.
    downloadSemaphore_.Release(1);
}

void PresetDB::SortAuthors() {
    authors_.StableSort([](const PString* a, const PString* b) {
        return std::strcmp(a->String(), b->String()) < 0;
    });
}

int32_t PresetDB::UploadSharedPresets() {
    PBuffer records;
    PString uploader;
    bool ownOnline = false;
    int32_t count = 0;
    const uint32_t machine = GetMachineIdentifier();
    {
        Hold hold(*this);
        for (SynthPreset* preset : presets_) {
            if ((preset->flags & kPresetOnline) != 0 &&
                static_cast<uint32_t>(preset->id >> 32) == machine) {
                ownOnline = true;
            }
            if ((preset->flags & (kPresetShared | kPresetUser)) == (kPresetShared | kPresetUser)) {
                if (count == 0) uploader = preset->author;
                WriteRecord(preset, records, false);
                ++count;
            }
        }
    }
    // An empty set is sent only to withdraw this computer's presets from the exchange.
    if (count == 0 && !ownOnline) return 0;
    PBuffer container;
    if (records.Compress(container, kUploadContainerTag) != 0) return -1;
    PString query = PString::Format("id=%X&nm=", machine) + QueryName(uploader);
    return HttpsRequest(platform::kHttpsUploadPresets, container, query.String());
}
