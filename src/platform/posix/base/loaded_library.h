#pragma once

#include <dlfcn.h>

#include <string>
#include <string_view>

namespace velmora::posix {

// A shared library the command loads when it first needs it rather than when it starts (a large
// library, or one with large dependencies, that most runs never use), and never unloads. Its
// symbols serve the loader's own calls only (RTLD_LOCAL), never another library's lookups. Null
// when it cannot be loaded; whyNot then says so, naming it as what.
inline void* LoadLibrary(const char* library, std::string_view what, std::string& whyNot) {
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    whyNot = std::string(what) + " cannot be loaded: " + (error != nullptr ? error : library);
  }
  return handle;
}

// Sets call to the function name of library, typed as the caller's headers declare it; false
// with whyNot when the library lacks it. A lookup through a handle searches the library and then
// those it links.
template <typename Call>
bool Resolve(void* library, const char* name, Call& call, std::string_view what,
             std::string& whyNot) {
  void* address = ::dlsym(library, name);
  if (address == nullptr) {
    whyNot = std::string(what) + " cannot be used: it has no " + name;
    return false;
  }
  // POSIX guarantees that the address dlsym gives for a function can be called as one.
  call = reinterpret_cast<Call>(address);
  return true;
}

// The calls of a library that Load fills from the library named by Soname, loaded the first time
// any thread asks and kept for the life of the process; null when it cannot be loaded, whyNot
// then saying why, the same each time.
template <typename Calls, bool (*Load)(const char*, Calls&, std::string&), const char* (*Soname)()>
const Calls* LoadOnce(std::string& whyNot) {
  struct Loaded {
    Calls Table;
    std::string WhyNot;
    bool Ok = false;
  };
  static const Loaded loaded = [] {
    Loaded result;
    result.Ok = Load(Soname(), result.Table, result.WhyNot);
    return result;
  }();
  if (!loaded.Ok) {
    whyNot = loaded.WhyNot;
    return nullptr;
  }
  return &loaded.Table;
}

}  // namespace velmora::posix
