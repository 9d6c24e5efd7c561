#include "MidiStreamReader.h"

int MidiStreamReader::dataBytesFor (std::uint8_t status) noexcept
{
    switch (status & 0xf0)
    {
        case 0xc0: // program change
        case 0xd0: // channel pressure
            return 1;
        default: return 2;
    }
}

bool MidiStreamReader::take (std::uint8_t byte, Message& message) noexcept
{
    // Real-time bytes may fall anywhere, even inside another message, and change nothing.
    if (byte >= 0xf8)
        return false;

    if (byte == 0xf0)
    {
        inSysex = true;
        runningStatus = 0;
        return false;
    }

    if (byte >= 0xf1)
    {
        // The end of a sysex, or a system common message: neither carries a channel message,
        // and both cancel running status.
        inSysex = false;
        runningStatus = 0;
        dataHeld = 0;
        return false;
    }

    if (byte >= 0x80)
    {
        inSysex = false;
        runningStatus = byte;
        dataHeld = 0;
        return false;
    }

    if (inSysex || runningStatus == 0)
        return false;

    data[dataHeld++] = byte;

    if (dataHeld < dataBytesFor (runningStatus))
        return false;

    message = { runningStatus, data[0], dataHeld > 1 ? data[1] : (std::uint8_t) 0 };
    dataHeld = 0;
    return true;
}
