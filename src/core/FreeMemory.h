#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tv {

// Hands memory freed by a large operation (a database read back, an image
// let go) back to the system, so that the program does not keep the peak.
inline void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tv
