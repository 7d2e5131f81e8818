/*
 * Turns a panel's mode bits and file type text into values for a dialog request, and holds the
 * backend that runs such requests. One mutex guards the shared backend pointer, so panel threads
 * can read it while another thread replaces it. With none installed, the desktop's is made on
 * first use and kept.
 */
#include "ui/dialogs/UIFileDialogBackend.h"

#include <mutex>

#include "ui/dialogs/UIDesktopFileDialog.h"

UIFileDialogKind FileDialogKindForMode(int mode) {
    // Tested first and on two bits together: 0x5 gives Folder although 0x1 is set, while 0x7 and
    // 0x9 give Save.
    if ((mode & 0x6) == 0x4) return UIFileDialogKind::Folder;
    if (mode & 0x1) return UIFileDialogKind::Save;
    if (mode & 0x8) return UIFileDialogKind::OpenSeveral;
    return UIFileDialogKind::OpenOne;
}

std::vector<UIFileTypeFilter> ParseFileTypes(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<UIFileTypeFilter> filters;
    // "Audio:*.wav:All" makes three parts; only i = 0 has a partner, so "All" is dropped.
    for (size_t i = 0; i + 1 < parts.size() && filters.size() < kMaxFileTypeFilters; i += 2) {
        UIFileTypeFilter filter;
        filter.name = parts[i];
        const std::string& pattern = parts[i + 1];
        size_t from = 0;
        while (from <= pattern.size()) {
            size_t to = pattern.find(';', from);
            if (to == std::string::npos) to = pattern.size();
            if (to > from) filter.masks.push_back(pattern.substr(from, to - from));
            from = to + 1;
        }
        if (!filter.masks.empty()) filters.push_back(std::move(filter));
    }
    return filters;
}

namespace {
std::mutex backendLock;
std::shared_ptr<UIFileDialogBackend> installed;
}  // namespace

std::shared_ptr<UIFileDialogBackend> CurrentFileDialogBackend() {
    std::lock_guard<std::mutex> hold(backendLock);
    if (!installed) installed = std::make_shared<UIDesktopFileDialog>();
    // The caller shares ownership, so a dialog under way keeps its backend when another is
    // installed.
    return installed;
}

void SetFileDialogBackend(std::shared_ptr<UIFileDialogBackend> backend) {
    std::lock_guard<std::mutex> hold(backendLock);
    installed = std::move(backend);
}
