#pragma once

#include <cstddef>

// How many times the program has called the global operator new so far. Its own file holds the
// replaced operators, apart from any code that allocates.
std::size_t AllocationCount();
