/*
 * Returns the root that the build passes in as VORL_SOURCE_DIR.
 */
#include "tests/support/SourceDir.h"

std::filesystem::path SourceDir() {
    return VORL_SOURCE_DIR;
}
