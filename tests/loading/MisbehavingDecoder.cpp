// A decoder program that misbehaves as a damaged file can make a real one misbehave, chosen by
// the name of the file it is given ("crash.wav" crashes, "open-file.wav" tries to open another
// file, ...). Like velmar-decode it opens its file and confines itself before it does anything
// else, with the real limits but one CPU second, so that a spinning decoder is stopped soon.
#include "DecoderConfinement.h"
#include "FakeDecoderProtocol.h"

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <linux/futex.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string modeOf (const char* path)
{
    std::string name (path);
    name = name.substr (name.find_last_of ('/') + 1);
    return name.substr (0, name.find ('.'));
}

[[noreturn]] void blockForEver()
{
    int word = 0;

    for (;;)
        syscall (SYS_futex, &word, FUTEX_WAIT, 0, nullptr, nullptr, 0);
}

int misbehave (const std::string& mode, int input)
{
    if (mode == "unfiltered")
    {
        FakeDecoderProtocol::writeSilence (false);
        return 0;
    }

    const auto filtered = DecoderConfinement::confine (input, 1);
    FakeDecoderProtocol::writeHeaderAndPartOfAChunk (filtered);

    if (mode == "crash")
        std::abort();

    if (mode == "hang")
        blockForEver();

    if (mode == "open-file")
        return ::open ("/etc/hostname", O_RDONLY) >= 0 ? 0 : 1;

    if (mode == "socket")
        return socket (AF_INET, SOCK_STREAM, 0) >= 0 ? 0 : 1;

    if (mode == "exec")
        return execl ("/bin/true", "true", nullptr);

    if (mode == "allocate")
    {
        std::vector<char> far (size_t (4) << 30);
        return far[1 << 20];
    }

    if (mode == "spin")
        for (volatile unsigned long turns = 0;; turns = turns + 1)
        {
        }

    if (mode == "killed")
        return (int) syscall (SYS_tgkill, getpid(), gettid(), SIGTERM);

    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    prctl (PR_SET_PDEATHSIG, SIGKILL);

    if (argc != 2)
        return 2;

    try
    {
        return misbehave (modeOf (argv[1]), ::open (argv[1], O_RDONLY | O_CLOEXEC));
    }
    catch (const std::bad_alloc&)
    {
        _exit (DecoderProtocol::exitOutOfMemory);
    }
}
