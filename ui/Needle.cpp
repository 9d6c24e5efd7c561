#include "Needle.h"

Needle::~Needle() = default;

void Needle::setPosition (int x)
{
    const juce::ScopedLock lock (positionLock);
    position = x;
}

int Needle::getPosition() const
{
    const juce::ScopedLock lock (positionLock);
    return position;
}

void Needle::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffff0000));
}
