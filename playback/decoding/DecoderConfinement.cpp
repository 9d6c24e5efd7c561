#include "DecoderConfinement.h"

#include <seccomp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMAR_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMAR_UNDER_SANITIZER 1
#endif
#endif

namespace
{
void limit (int resource, rlim_t soft, rlim_t hard)
{
    const rlimit value { soft, hard };
    setrlimit (resource, &value);
}

void closeAllDescriptorsBut (int keptA, int keptB)
{
    const auto low = std::min (keptA, keptB), high = std::max (keptA, keptB);

    if (low > 0)
        close_range (0, (unsigned) low - 1, 0);

    if (high > low + 1)
        close_range ((unsigned) low + 1, (unsigned) high - 1, 0);

    close_range ((unsigned) high + 1, ~0u, 0);
}

bool installFilter (int inputDescriptor)
{
    const auto filter = seccomp_init (SCMP_ACT_KILL_PROCESS);

    if (filter == nullptr)
        return false;

    const auto input = SCMP_A0 (SCMP_CMP_EQ, (scmp_datum_t) inputDescriptor);
    bool added = true;

    auto allow = [&] (int call) { added = added && seccomp_rule_add (filter, SCMP_ACT_ALLOW, call, 0) == 0; };
    auto allowOn = [&] (int call, scmp_arg_cmp argument)
    { added = added && seccomp_rule_add (filter, SCMP_ACT_ALLOW, call, 1, argument) == 0; };

    // Reading the file, and nothing but the file.
    for (const auto call :
         { SCMP_SYS (read), SCMP_SYS (pread64), SCMP_SYS (lseek), SCMP_SYS (fstat), SCMP_SYS (newfstatat) })
        allowOn (call, input);

    // Writing the pipe to the player.
    allowOn (SCMP_SYS (write), SCMP_A0 (SCMP_CMP_EQ, (scmp_datum_t) STDOUT_FILENO));

    // Memory, time, closing and ending, including the way abort() ends a process, so that a
    // crash still reads as a crash. The C library's qsort asks sysinfo how much memory the
    // machine has (the Ogg Vorbis codec sorts its codebooks with it).
    for (const auto call :
         { SCMP_SYS (brk), SCMP_SYS (mmap), SCMP_SYS (munmap), SCMP_SYS (mremap), SCMP_SYS (madvise),
           SCMP_SYS (mprotect), SCMP_SYS (futex), SCMP_SYS (close), SCMP_SYS (clock_gettime), SCMP_SYS (gettimeofday),
           SCMP_SYS (sched_yield), SCMP_SYS (sysinfo), SCMP_SYS (rt_sigreturn), SCMP_SYS (rt_sigprocmask),
           SCMP_SYS (getpid), SCMP_SYS (gettid), SCMP_SYS (exit), SCMP_SYS (exit_group) })
        allow (call);

    allowOn (SCMP_SYS (tgkill), SCMP_A0 (SCMP_CMP_EQ, (scmp_datum_t) getpid()));
#ifdef VELMAR_UNDER_SANITIZER
    // A sanitizer's runtime asks for the alternate signal stack on its way to abort().
    allow (SCMP_SYS (sigaltstack));
#endif

    const auto loaded = added && seccomp_load (filter) == 0;
    seccomp_release (filter);
    return loaded;
}
} // namespace

namespace DecoderConfinement
{
bool confine (int inputDescriptor, int cpuSeconds)
{
    limit (RLIMIT_CORE, 0, 0);
    // The soft limit ends the process with SIGXCPU, which the player tells from a kill.
    limit (RLIMIT_CPU, (rlim_t) cpuSeconds, (rlim_t) cpuSeconds + 5);
#ifndef VELMAR_UNDER_SANITIZER
    // A sanitizer's runtime reserves terabytes of address space for its shadow memory.
    limit (RLIMIT_AS, (rlim_t) addressSpaceBytes, (rlim_t) addressSpaceBytes);
#endif
    // Where the filter is refused, these still keep the decoder from opening, writing or starting
    // anything.
    limit (RLIMIT_NOFILE, 0, 0);
    limit (RLIMIT_FSIZE, 0, 0);
    limit (RLIMIT_NPROC, 0, 0);

    closeAllDescriptorsBut (inputDescriptor < 0 ? STDOUT_FILENO : inputDescriptor, STDOUT_FILENO);
    clearenv();

    return installFilter (inputDescriptor);
}
} // namespace DecoderConfinement
