#include "EngineArena.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VELMAR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMAR_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VELMAR_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
// Each buffer starts on its own cache line.
constexpr std::size_t bufferAlignment = 64;
constexpr std::size_t hugePageBytes = std::size_t (2) << 20;

#if defined(VELMAR_ADDRESS_SANITIZER)
// Separate allocations let the sanitizer catch a loop that runs past its buffer; in one block,
// a poisoned run after each buffer does.
constexpr std::size_t fenceBytes = bufferAlignment;
#else
constexpr std::size_t fenceBytes = 0;
#endif

std::size_t roundedUp (std::size_t bytes, std::size_t unit) noexcept
{
    return (bytes + unit - 1) / unit * unit;
}
} // namespace

EngineArena::~EngineArena()
{
#if defined(VELMAR_ADDRESS_SANITIZER)
    if (base != nullptr)
        ASAN_UNPOISON_MEMORY_REGION (base, used);
#endif
}

std::size_t EngineArena::reserve (std::size_t bytes) noexcept
{
    const std::size_t offset = used;
    used += roundedUp (bytes, bufferAlignment) + fenceBytes;
#if defined(VELMAR_ADDRESS_SANITIZER)
    if (base != nullptr)
        ASAN_POISON_MEMORY_REGION (base + offset + bytes, used - offset - bytes);
#endif
    return offset;
}

bool EngineArena::takeBlock() noexcept
{
    const std::size_t bytes = used;
    // A huge page backs only a whole aligned 2 MB run inside the block, so a block of a megabyte or
    // more starts on such a boundary and runs to the next: its last run would otherwise fault in
    // small pages, and what it adds is never touched but by the kernel's zeroing.
    const bool huge = bytes >= hugePageBytes / 2;
    const std::size_t alignment = huge ? hugePageBytes : bufferAlignment;
    const std::size_t span = huge ? roundedUp (bytes, hugePageBytes) : bytes;
    block.reset (new (std::nothrow) unsigned char[span + alignment]);
    if (block == nullptr)
        return false;

    const auto address = reinterpret_cast<std::uintptr_t> (block.get());
    base = block.get() + (alignment - address % alignment) % alignment;
    used = 0;
#if defined(__linux__)
    if (huge)
        madvise (base, span, MADV_HUGEPAGE);
#endif
    std::memset (base, 0, bytes);
    return true;
}
