// Not fuzzed: CTest runs it on single inputs to check what every fuzz target
// stands on. "vector" reads a vector's element past its size but inside its
// capacity by index, which only the standard library's assertions see;
// "capacity" reads there through the vector's data, which only the vector's
// own check (its capacity marked for the address sanitizer) sees; "grow"
// grows a vector within its capacity through the member the fuzzer's runtime
// defines as well, and must end well; "undefined" overflows a signed
// integer; "crash" makes the run's fuzz folder and ends the run on a report;
// any other input makes the folder and ends well.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string input(reinterpret_cast<const char*>(Data), Size);
    if (input == "vector" || input == "capacity") {
        std::vector<int> v;
        v.reserve(8);
        v.push_back(static_cast<int>(Size));
        volatile size_t past = v.size() + 2;
        const int read = input == "vector" ? v[past] : v.data()[past];
        std::printf("read past the size, unseen: %d\n", read);
        return 0;
    }
    if (input == "grow") {
        std::vector<uint8_t> v;
        v.reserve(64);
        v.push_back(1);
        v.resize(Size + 8);
        std::printf("grown to %zu\n", v.size());
        return 0;
    }
    if (input == "undefined") {
        volatile int big = INT_MAX;
        std::printf("overflowed, unseen: %d\n", big + static_cast<int>(Size));
        return 0;
    }
    WriteFuzzFile(FuzzFolder() + "/input", Data, Size);
    if (input.rfind("crash", 0) == 0) __builtin_trap();
    return 0;
}
