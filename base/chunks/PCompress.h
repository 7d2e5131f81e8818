#pragma once
// The compressed container that PBuffer::Compress writes and PBuffer::Uncompress reads:
//
//   offset 0  int32 tag ('enc0' by default, bytes "0cne")
//   offset 4  int32 R, the uncompressed length
//   offset 8  int32 C, the compressed length
//   offset 12 C bytes of zlib stream (default level)
//
// With the default tag the first two 32-bit words of the stream are masked by exclusive-or.

#include <cstdint>

#include "base/chunks/FourCC.h"

constexpr uint32_t kContainerDefaultTag = FourCC("enc0");
constexpr int32_t kContainerHeaderSize = 12;
// Neither length of a container may exceed this (100 MiB); larger ones are refused.
constexpr uint32_t kContainerMaxLength = 104857600;
// The masks of the two stream words in default-tag containers. Stored files depend on
// these values: never change them.
constexpr uint32_t kContainerMask0 = 0x6B1D3A95;
constexpr uint32_t kContainerMask1 = 0xC4E2F05D;

// Room the compressed stream of rawLength bytes may need.
int64_t ContainerCompressBound(int64_t rawLength);
