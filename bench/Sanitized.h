#pragma once
// Whether a benchmark is built with the address sanitizer, as the test
// command builds every benchmark to run it twice for a moment: GCC says so
// one way, clang another. A case that takes seconds in a release build takes
// minutes there, and runs smaller.
#if defined(__SANITIZE_ADDRESS__)
#define ZELMOR_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELMOR_BENCH_SANITIZED 1
#endif
#endif

#ifdef ZELMOR_BENCH_SANITIZED
constexpr bool BenchSanitized = true;
#else
constexpr bool BenchSanitized = false;
#endif
