/*
 * Stores the needle's x exactly as given and paints its whole area solid red.
 */
#include "Needle.h"

Needle::~Needle() = default;

void Needle::setPosition (int x) noexcept
{
    position = x;
}

int Needle::getPosition() const noexcept
{
    return position;
}

void Needle::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffff0000));
}
