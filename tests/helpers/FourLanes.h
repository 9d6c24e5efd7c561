#pragma once

#include "EightLanes.h"

// Puts the engine on its four-lane path (forceFourLanes, EightLanes.h) for as long as it lives
// when `on`, and back on the default path however the test ends.
struct FourLanes
{
    explicit FourLanes (bool on) { forceFourLanes (on); }
    ~FourLanes() { forceFourLanes (false); }
    FourLanes (const FourLanes&) = delete;
    FourLanes& operator= (const FourLanes&) = delete;
};
