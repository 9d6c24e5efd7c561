#include "AllocationCounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VELMAR_COUNT_THROUGH_SANITIZER 1
// The sanitizers' runtimes export this hook; GCC ships no header declaring it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));
#endif

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void count()
{
    if (counting)
        ++allocations;
}
} // namespace

#if VELMAR_COUNT_THROUGH_SANITIZER
// A sanitizer owns malloc and free; replacing them would hand it blocks it never allocated. Its
// allocation hook sees the same calls.
namespace
{
void countAllocation (const volatile void*, size_t)
{
    count();
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, nullptr);
} // namespace
#else
// glibc's own allocator, which the replacements below forward to.
extern "C" void* __libc_malloc (size_t size);
extern "C" void* __libc_calloc (size_t count, size_t size);
extern "C" void* __libc_realloc (void* pointer, size_t size);
extern "C" void __libc_free (void* pointer);

extern "C" void* malloc (size_t size)
{
    count();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count_, size_t size)
{
    count();
    return __libc_calloc (count_, size);
}

extern "C" void* realloc (void* pointer, size_t size)
{
    count();
    return __libc_realloc (pointer, size);
}

extern "C" void free (void* pointer)
{
    __libc_free (pointer);
}
#endif

namespace AllocationCounter
{
void start()
{
    allocations = 0;
    counting = true;
}

long stop()
{
    counting = false;
    return allocations;
}
}
