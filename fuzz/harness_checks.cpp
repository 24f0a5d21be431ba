// Not fuzzed: CTest runs it on single inputs to check what every fuzz target
// stands on. "vector" reads a vector's element past its size but inside its
// capacity, which only the standard library's own checks see; "crash" makes
// the run's fuzz folder and ends the run on a report; any other input makes
// the folder and ends well.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string input(reinterpret_cast<const char*>(Data), Size);
    if (input.rfind("vector", 0) == 0) {
        std::vector<int> v;
        v.reserve(8);
        v.push_back(static_cast<int>(Size));
        volatile size_t past = v.size() + 2;
        std::printf("read past the size, unseen: %d\n", v[past]);
        return 0;
    }
    WriteFuzzFile(FuzzFolder() + "/input", Data, Size);
    if (input.rfind("crash", 0) == 0) __builtin_trap();
    return 0;
}
