#pragma once
// Each case of a benchmark program in a process of its own, so that no case runs on memory an earlier one grew
// (or on its caches warmed): the program lists its cases (with the arguments it was given, a filter included) and
// starts itself once per case. The started copy sees TERVALIS_BENCH_CASE and runs the one case it is given.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace BenchOwnProcess {

inline bool IsCase() { return std::getenv("TERVALIS_BENCH_CASE") != nullptr; }

inline std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs every case in its own process; returns the exit status for main (the first failure's).
inline int Run(int argc, char** argv)
{
    std::string self = Quote(argv[0]);
    std::string rest;
    for (int i = 1; i < argc; ++i)
        rest += ' ' + Quote(argv[i]);
    std::vector<std::string> cases;
    if (FILE* list = popen(("TERVALIS_BENCH_CASE=1 " + self + rest + " --benchmark_list_tests=true").c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, list)) {
            std::string name(line);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            if (!name.empty())
                cases.push_back(name);
        }
        if (pclose(list) != 0)
            return 1;
    }
    int result = 0;
    for (const std::string& name : cases) {
        std::string pattern = "^";
        for (char c : name) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
                pattern += '\\';
            pattern += c;
        }
        pattern += '$';
        std::fflush(stdout);
        const int status = std::system(("TERVALIS_BENCH_CASE=1 " + self + rest + " " +
                                        Quote("--benchmark_filter=" + pattern)).c_str());
        if (status != 0 && result == 0)
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    return result;
}

}  // namespace BenchOwnProcess
