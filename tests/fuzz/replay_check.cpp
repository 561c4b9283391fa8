// The target of the corpus replay's own tests: says which inputs it was given, so that a test sees which of a
// corpus's folders were read. An input from a folder libFuzzer leaves out (a name beginning with a dot) stops it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input == "hidden") {
        std::fprintf(stderr, "input read from a hidden folder\n");
        std::abort();
    }
    if (!input.empty())
        std::fprintf(stderr, "replayed input [%.*s]\n", static_cast<int>(input.size()), input.data());
    return 0;
}
