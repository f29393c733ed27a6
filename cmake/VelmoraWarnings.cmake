# One place for the warning set, so every target of the project is held to the same bar.
add_library(velmora_warnings INTERFACE)
add_library(velmora::warnings ALIAS velmora_warnings)
target_compile_options(velmora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough
  $<$<BOOL:${VELMORA_WERROR}>:-Werror>)
