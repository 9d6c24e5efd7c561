#include "Needle.h"

Needle::~Needle() = default;

void Needle::setPosition (int x) noexcept
{
    position.store (x, std::memory_order_relaxed);
}

int Needle::getPosition() const noexcept
{
    return position.load (std::memory_order_relaxed);
}

void Needle::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffff0000));
}
