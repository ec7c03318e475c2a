// The desktop program's allocator settings, applied once at its start (and by
// the store's benchmarks, which measure the program as it runs).
#pragma once

namespace quorvel {

// Keeps freed memory in the process for the next reload of the whole data set:
// with glibc's defaults each load_data maps its answer afresh and hands the
// decoded records back to the system, so every call pays the page faults of
// tens of megabytes again, which costs more than reading the rows. Blocks up
// to 32 MiB come from the heap, and up to 128 MiB of free heap stay mapped.
void keep_freed_memory();

}  // namespace quorvel
