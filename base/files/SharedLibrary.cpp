/*
 * Owns at most one library through library_, whose null state means nothing is loaded.
 */
#include "base/files/SharedLibrary.h"

#include <mutex>
#include <vector>

#include "platform/DynamicLibrary.h"

namespace {

// Libraries kept loaded stay referenced here for the life of the process.
void KeepForever(std::unique_ptr<platform::DynamicLibrary> library) {
    static std::mutex mutex;
    // Never deleted, so no destructor closes the libraries at process exit.
    static auto* kept = new std::vector<platform::DynamicLibrary*>;
    std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(library.release());
}

}  // namespace

SharedLibrary::SharedLibrary(const char* name) {
    Load(name);
}

SharedLibrary::~SharedLibrary() {
    // Only destruction honours keep_loaded; Unload and a new Load drop the object's library
    // regardless.
    if (keep_loaded && library_) {
        KeepForever(std::move(library_));
    }
}

int32_t SharedLibrary::Load(const char* name) {
    // The old library goes first, so after a failed Load nothing is loaded.
    library_.reset();
    if (!name) return -1;
    auto library = std::make_unique<platform::DynamicLibrary>();
    if (!library->Open(name)) return -1;
    library_ = std::move(library);
    return 0;
}

bool SharedLibrary::IsLoaded() const {
    return library_ != nullptr;
}

void* SharedLibrary::GetSymbol(const char* name) const {
    return library_ ? library_->Symbol(name) : nullptr;
}

void SharedLibrary::Unload() {
    library_.reset();
}
