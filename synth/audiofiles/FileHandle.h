#pragma once
// File-handle functions of the audio-file library over UTF-8 paths, and the small
// whole-file and probe helpers built on them.

#include <cstdint>
#include <cstdio>

#include "platform/File.h"

// OpenHandle flags. Only kOpenCreate and kOpenReadWrite are looked at.
constexpr int32_t kOpenReadWrite = 0x2;
constexpr int32_t kOpenCreate = 0x100;
// The flag sets the file objects use for their modes.
constexpr int32_t kOpenFlagsRead = 0x8020;
constexpr int32_t kOpenFlagsCreate = 0x8322;
constexpr int32_t kOpenFlagsUpdate = 0x8022;

// kOpenCreate: create or empty the file, read and write. Otherwise open an existing file,
// for reading and writing with kOpenReadWrite, else for reading. The permissions are
// not used. The invalid handle when the file does not open.
platform::FileHandle OpenHandle(const char* path, int32_t flags, int32_t permissions = 420);
// whence: 0 from the start, 1 from the current position, any other from the end.
// The new position, -1 on error.
int64_t SeekHandle(platform::FileHandle handle, int64_t offset, int32_t whence);
// Bytes transferred, -1 on error. A write that stops early answers the bytes it wrote.
int64_t ReadHandle(platform::FileHandle handle, void* buffer, int64_t count);
int64_t WriteHandle(platform::FileHandle handle, const void* buffer, int64_t count);
int32_t CloseFileHandle(platform::FileHandle handle);

// Largest file ReadWholeFile reads.
constexpr int64_t kWholeFileLimit = 0x400000;

// Reads a whole file of at most 4 MiB into a block from std::malloc that the caller
// releases with std::free. Answers the bytes read. -1 leaves out untouched when the file
// does not open, is too large or no block could be had; a failed read frees the block,
// sets out to null and answers -1.
int32_t ReadWholeFile(const char* path, uint8_t** out);
// Reads up to count bytes from the start of an existing file; bytes read or -1.
int32_t ReadFileStart(const char* path, void* buffer, int32_t count);
// Creates or empties the file and writes the bytes; the count, or -1 when the file could
// not be made or not every byte was written.
int32_t WriteWholeFile(const char* path, const void* data, int32_t count);

bool FileIsReadable(const char* path);
bool FileIsWritable(const char* path);
// A file or directory of that name.
bool PathExists(const char* path);
bool CreateDirectoryUtf8(const char* path);

// Replaces each of " * < > ? | by an underscore; answers 0.
int32_t SanitizeFileName(char* text);

// The next little-endian value; 0 when it could not be read whole. A platform handle is a
// file descriptor here, so one variant serves both.
int32_t FileReadInt32(int descriptor);
int16_t FileReadInt16(int descriptor);
uint8_t FileReadUInt8(int descriptor);
int32_t FileReadInt32(std::FILE* stream);
int16_t FileReadInt16(std::FILE* stream);
uint8_t FileReadUInt8(std::FILE* stream);
