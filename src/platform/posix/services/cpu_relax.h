#pragma once

namespace velmora::posix {

// How long a side of the read-ahead spins before it sleeps: the other side is mostly a few
// microseconds from what it waits for, and a spin finds it there without the two system calls of
// a sleep and a wake-up.
inline constexpr int kSpinsBeforeSleep = 256;

// Tells the processor that this is a spin, so its sibling thread on the core goes ahead.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace velmora::posix
