#pragma once
// The user's standard folders. Each can be overridden by an environment variable so
// that tests never touch a real home: VORL_DOCUMENTS_DIR and VORL_TEMP_DIR.

#include <string>

namespace platform {

// The platform's path separator; paths are built with it, never with a literal.
constexpr char kPathSeparator = '/';

// The user's documents folder, without a trailing separator: VORL_DOCUMENTS_DIR, else
// XDG_DOCUMENTS_DIR from the user-dirs file, else $HOME/Documents.
std::string DocumentsFolder();

// The temporary folder, without a trailing separator: VORL_TEMP_DIR, else TMPDIR, else /tmp.
std::string TempFolder();

// Reads an environment variable; empty when unset.
std::string GetEnvironment(const char* name);

}  // namespace platform
