#pragma once

#include <cstddef>
#include <cstdint>

// Reads a stream of MIDI bytes into channel messages, one input's worth: running status (a data
// byte that continues the last status), system exclusive skipped whole however long, real-time
// bytes (clock, start, stop...) skipped wherever they fall, stray data bytes ignored. It keeps its
// state between calls, so a message may be split across buffers. Allocation-free and lock-free,
// for the thread that receives the bytes.
class MidiStreamReader
{
public:
    struct Message
    {
        std::uint8_t status; // with the channel in its low four bits
        std::uint8_t data1, data2;
    };

    // Hands every complete channel message in the bytes to `onMessage`.
    template <typename Handler>
    void read (const std::uint8_t* bytes, std::size_t count, Handler&& onMessage) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            if (Message message; take (bytes[i], message))
                onMessage (message);
    }

    // One byte; true when it completed a message.
    bool take (std::uint8_t byte, Message& message) noexcept;

private:
    static int dataBytesFor (std::uint8_t status) noexcept;

    std::uint8_t runningStatus = 0; // 0: none
    std::uint8_t data[2] {};
    int dataHeld = 0;
    bool inSysex = false;
};
