#pragma once
// Blocks of anonymous memory for data that grows to megabytes (prepared pages, data set columns). Fresh heap memory
// is faulted in 4 KiB at a time, and on a virtual machine each fault costs tens of microseconds; these blocks are
// mapped on their own, aligned to 2 MiB and marked for transparent huge pages, so that the system can fault them in
// 2 MiB at a time where it offers them (elsewhere they behave as ordinary memory).
#include <cstddef>

namespace LargeMemory {

// What blocks are rounded up to and aligned on.
inline constexpr std::size_t kGranule = std::size_t(2) << 20;

// `bytes` rounded up to the granule (at least one granule).
std::size_t Rounded(std::size_t bytes);
// A zero-filled block of Rounded(bytes) bytes, aligned on the granule; nullptr when the system has no room. Marked
// for huge pages unless `huge` is false (a block whose last granule would stay mostly empty: touching it would take
// the whole granule). A block is marked whole or not at all, so that the system keeps it as one mapping to grow.
void* Map(std::size_t bytes, bool huge = true);
// Gives back a block that Map (or Resize) returned for the same `bytes`.
void Unmap(void* block, std::size_t bytes);
// Makes a block of `oldBytes` one of `newBytes` (larger): in place where the address space after it is free, else
// moved by the system's page tables to another aligned address (the bytes are not copied, pages already in memory
// stay in, huge ones too). What it holds is kept, the new part is zero-filled and marked like the rest. Returns
// where the block now is; nullptr when the system has no room (the old block is then as it was). `huge` as for
// Map (false also takes back an earlier mark for the pages not yet faulted in).
void* Resize(void* block, std::size_t oldBytes, std::size_t newBytes, bool huge = true);

}  // namespace LargeMemory
