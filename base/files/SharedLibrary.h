#pragma once
// SharedLibrary: a shared library loaded by name, unloaded with the object unless it is
// to stay loaded.

#include <cstdint>
#include <memory>

namespace platform {
class DynamicLibrary;
}

class SharedLibrary {
public:
    SharedLibrary() = default;
    explicit SharedLibrary(const char* name);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library in place of any loaded before; 0, or -1 when it cannot be loaded.
    int32_t Load(const char* name);
    bool IsLoaded() const;
    // Address of an exported symbol; null when nothing is loaded or the name is missing.
    void* GetSymbol(const char* name) const;
    void Unload();

    // Set to keep the library in the process after this object is gone.
    bool keep_loaded = false;

private:
    std::unique_ptr<platform::DynamicLibrary> library_;
};
