#pragma once

#include <vector>

// The F-measure of found beat times against true ones: each true beat matched by at most one found
// beat within `window` seconds (the usual 70 ms), precision and recall combined.
double beatFMeasure (const std::vector<double>& truth, const std::vector<double>& found, double window = 0.07);
