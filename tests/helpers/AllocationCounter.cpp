#include "AllocationCounter.h"

#include <cstddef>

// glibc's own allocator, which the replacements below forward to.
extern "C" void* __libc_malloc (size_t size);
extern "C" void* __libc_calloc (size_t count, size_t size);
extern "C" void* __libc_realloc (void* pointer, size_t size);
extern "C" void __libc_free (void* pointer);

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
