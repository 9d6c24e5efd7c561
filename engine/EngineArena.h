#pragma once

#include <cstddef>
#include <memory>

// One of an engine's buffers: a view into its arena, which owns the memory.
template <typename Element>
class ArenaBuffer
{
public:
    Element* get() const noexcept { return elements; }
    Element& operator[] (std::size_t index) const noexcept { return elements[index]; }

private:
    friend class EngineArena;
    Element* elements = nullptr;
};

// Every buffer of one engine in one zeroed block. A new engine then faults in a few huge pages
// instead of some six hundred small ones: a short render spent a quarter of its time in those
// faults. The buffers are placed twice, in the same order: the first pass counts the bytes, the
// block is taken, and the second pass hands them out.
class EngineArena
{
public:
    EngineArena() = default;
    ~EngineArena();
    EngineArena (const EngineArena&) = delete;
    EngineArena& operator= (const EngineArena&) = delete;

    template <typename Element>
    void place (ArenaBuffer<Element>& buffer, int count) noexcept
    {
        const std::size_t offset = reserve (sizeof (Element) * (std::size_t) count);
        buffer.elements = base == nullptr ? nullptr : reinterpret_cast<Element*> (base + offset);
    }

    // Takes a zeroed block for what has been placed so far and starts placing from its start.
    bool takeBlock() noexcept;

private:
    // The next buffer's offset; under the address sanitizer, fenced off from the one after it.
    std::size_t reserve (std::size_t bytes) noexcept;

    std::unique_ptr<unsigned char[]> block;
    unsigned char* base = nullptr;
    std::size_t used = 0;
};
