#include "desktop/store/allocator.hpp"

#include <malloc.h>

namespace quorvel {

void keep_freed_memory() {
  // Fixed values also end glibc's own adjustment of both thresholds. 32 MiB is
  // the largest mapping threshold glibc accepts on 64-bit systems.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

}  // namespace quorvel
