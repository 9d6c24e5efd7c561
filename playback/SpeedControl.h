#pragma once

// The speed control value (-24 ... 24) that plays at `percent` of the original speed, negative
// percents meaning backwards: 12 log2 (percent / 100), halved below zero where one control unit
// is two steps, and mirrored about -48 for backwards. The way the speed box reads typed text.
float speedControlForPercent (double percent);
