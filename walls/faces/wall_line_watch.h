// The sweep for zero-length LINEs on a storey's wall layers that ends each wall command.
// The first sweep of a set of layers reads every LINE on them; from then on a watch on the
// drawing notes the LINEs appended, changed or brought back, and a sweep reads only those: it
// erases what the whole sweep would, at a cost that no longer grows with the drawing.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Erases every zero-length LINE of model or paper space whose layer matches one of
// `layerPatterns` (as a selection's layer filter matches it). `fullSweep` does the whole sweep
// the first time these layers are swept in the drawing (or after a layer changed).
void sweepZeroLengthLines(const std::vector<std::string>& layerPatterns, const std::function<void()>& fullSweep);
