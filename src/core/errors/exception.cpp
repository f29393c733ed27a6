#include "core/errors/exception.h"

// Anchors the error family's vtables in the core library.
