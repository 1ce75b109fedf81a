// Marks a function that takes a printf format, so that the compiler checks
// every call. MinGW's runtime takes the C99 formats (%zu) only as gnu_printf.
#pragma once

#if defined(__MINGW32__)
#define VELMO_PRINTF(f, a) [[gnu::format(gnu_printf, f, a)]]
#else
#define VELMO_PRINTF(f, a) [[gnu::format(printf, f, a)]]
#endif
