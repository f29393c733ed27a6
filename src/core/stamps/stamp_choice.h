#pragma once

namespace velmora {

// Which stamp names a file: the creation stamp or the last-write stamp.
enum class StampChoice { Creation, LastWrite };

}  // namespace velmora
