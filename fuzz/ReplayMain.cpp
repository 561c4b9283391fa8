// The normal build's stand-in for libFuzzer: feeds every file that libFuzzer would read from the corpus folders (or
// files) named on the command line, in name order, to the target's LLVMFuzzerTestOneInput, once each, under the
// target's own checks. A check that fails stops the process (abort or trap), so the test that runs it fails and
// names the file on its way out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Only some targets set themselves up first.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool Read(const fs::path& path, std::vector<char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The files of a corpus folder as libFuzzer lists them: its subfolders too, at any depth, except those whose
// names begin with a dot (libFuzzer's own scratch and merge folders); files with such names are read. A link to a
// file counts as the file; a link to a folder is not followed.
void ListCorpus(const fs::path& folder, std::vector<fs::path>& files, std::error_code& error)
{
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        // Also built as C++17 (fuzz_pdf): no starts_with.
        const std::string name = entry.path().filename().string();
        const bool hidden = !name.empty() && name[0] == '.';
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            if (!hidden)
                ListCorpus(entry.path(), files, error);
        } else if (entry.is_regular_file(error)) {
            files.push_back(entry.path());
        }
        if (error)
            return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "%s: this build replays corpora only (libFuzzer's options need -DTERVALIS_FUZZ=ON): %s\n",
                         argv[0], argv[i]);
            return 2;
        }
        std::error_code error;
        const fs::file_status status = fs::status(arg, error);
        if (status.type() == fs::file_type::not_found) {
            std::fprintf(stderr, "%s: no corpus folder or file %s\n", argv[0], argv[i]);
            return 2;
        }
        if (!error && fs::is_directory(status)) {
            std::vector<fs::path> inFolder;
            ListCorpus(arg, inFolder, error);
            // A corpus that gives nothing tests nothing: a folder moved or emptied must not pass unseen.
            if (!error && inFolder.empty()) {
                std::fprintf(stderr, "%s: no input in the corpus folder %s\n", argv[0], argv[i]);
                return 2;
            }
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (!error && fs::is_regular_file(status)) {
            files.emplace_back(arg);
        } else if (!error) {
            std::fprintf(stderr, "%s: neither a corpus folder nor a file: %s\n", argv[0], argv[i]);
            return 2;
        }
        if (error) {
            std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[i], error.message().c_str());
            return 2;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s <corpus folder or file>...: no input found\n", argv[0]);
        return 2;
    }

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<char> bytes;
    for (const fs::path& file : files) {
        if (!Read(file, bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], file.c_str());
            return 2;
        }
        // Said before the run: a failing check ends the process without a word of its own.
        std::fprintf(stderr, "%s\n", file.c_str());
        std::fflush(stderr);
        // Exactly the input's size on the heap, as libFuzzer hands it over, so that the sanitizers see a read past it.
        const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
