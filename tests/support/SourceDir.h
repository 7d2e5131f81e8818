#pragma once

#include <filesystem>

// The project's root, where the tests find their scripts and kept files. Only SourceDir.cpp
// is compiled with the root's path, so that every other file compiles to the same object in
// any clone (and a clone elsewhere finds it in the build cache).
std::filesystem::path SourceDir();
