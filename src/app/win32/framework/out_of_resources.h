#pragma once

#include "core/errors/exception.h"

namespace velmora::win32 {

// A control that cannot take more: a list box whose storage is exhausted.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace velmora::win32
