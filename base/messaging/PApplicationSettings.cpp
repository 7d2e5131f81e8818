// The settings file: the 'Sett' container (PBuffer::Compress) around one 'PMSG' record of
// the settings message. A plain 'PMSG' record is read as well.

#include <cstring>

#include "base/chunks/PBuffer.h"
#include "base/files/PFile.h"
#include "base/messaging/PApplication.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace {

int32_t ReadSettingsRecord(PBuffer& file, PMessage& out) {
    uint32_t tag = 0;
    if (file.data != nullptr && file.size >= 4) std::memcpy(&tag, file.data, 4);
    if (tag != kSettingsFileTag) {
        return out.Unflatten(file.data, static_cast<uint32_t>(file.size > 0 ? file.size : 0));
    }
    PBuffer raw;
    file.position = 0;
    if (raw.Uncompress(file) != 0) return -1;
    return out.Unflatten(raw.data, static_cast<uint32_t>(raw.size > 0 ? raw.size : 0));
}

}  // namespace

int32_t PApplication::LoadSettingsFile(const char* path, bool remember) {
    if (path == nullptr) return -1;
    if (settingsFilePath_ == path) return 0;
    PString previous = settingsFilePath_;
    // Remembered also when the file cannot be read, so that the first save creates it.
    if (remember) settingsFilePath_ = path;

    // A file that is there but not used is never saved over: it would be lost.
    auto refuse = [&](const char* what) {
        settingsFilePath_ = previous;
        platform::ShowMessageBox(
            "Error",
            PString::Format("The file\n%s\n%s. It was left as it is and the settings were not "
                            "loaded.",
                            path, what)
                .String());
        return -1;
    };
    PBuffer file;
    if (file.LoadFromFile(path) != 0) {
        // Only a file that is not there may be created at quit; one that cannot even be
        // looked up (a folder that may not be searched) may be there all the same.
        if (platform::PathIsAbsent(path)) return -1;
        return refuse("could not be read");  // too large, a read error, no memory
    }
    PMessage loaded;
    if (ReadSettingsRecord(file, loaded) != 0) return refuse("is not a settings file");
    settings = loaded;
    return 0;
}

int32_t PApplication::PeekSettingsFile(const char* path, PMessage* out) {
    if (path == nullptr || out == nullptr) return -1;
    PBuffer file;
    PMessage loaded;
    if (file.LoadFromFile(path) != 0 || ReadSettingsRecord(file, loaded) != 0) return -1;
    *out = loaded;
    return 0;
}

int32_t PApplication::SaveSettingsFile(bool final, PString* failure) {
    settingsSaved_ = final;
    // Nothing was loaded and no file was named: there is nowhere to save to.
    if (settingsFilePath_.IsEmpty()) return -1;

    uint32_t size = settings.FlattenedSize();
    PBuffer record;
    PBuffer container;
    bool ready =
        record.Reserve(static_cast<int32_t>(size), 0) && settings.Flatten(record.data, size) == 0;
    if (ready) {
        record.position = static_cast<int32_t>(size);
        ready = record.Compress(container, kSettingsFileTag) == 0;
    }
    if (ready) {
        PString folder = settingsFilePath_.ParentPath();
        if (!folder.IsEmpty()) CreateDirectoryPath(folder.String());
    }
    if (!ready || container.SaveToFile(settingsFilePath_) != 0) {
        PString text =
            PString::Format("Cannot save settings file into\n%s", settingsFilePath_.String());
        if (failure != nullptr) {
            *failure += text;
        } else {
            platform::ShowMessageBox("File Write Error", text.String());
        }
        return -1;
    }
    return 0;
}
