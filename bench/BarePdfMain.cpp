// The bare writer of the list report's PDF as a process of its own, the floor the whole-process case of the PDF
// export benchmark sets the project's process against.
//   bench_barepdf <records> <file>     exit 0 when the file was written
#include "bench/BenchBarePdf.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    BenchBare::BareWriter writer;
    return writer.Write(std::atoi(argv[1]), argv[2]) < 0 ? 1 : 0;
}
