#include "AllocationCounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMAR_COUNT_THROUGH_SANITIZER 1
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
// A sanitizer owns malloc and free; replacing them would hand it blocks it never allocated. It
// calls this hook (a weak symbol in its runtime) for every allocation instead.
extern "C" void __sanitizer_malloc_hook (const volatile void*, size_t)
{
    count();
}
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
