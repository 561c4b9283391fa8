// Preloaded into a child process by the kill tests: counts the calls that change the file system below a folder
// (creating, writing, flushing, renaming, removing files and folders) and kills the process with SIGKILL just
// before a chosen one, as a power cut or a crash there would. Armed only through the environment the test gives
// the child; the program itself has no such switch.
//   TERVALIS_FSKILL_ROOT=<folder>   only calls on paths below it (and on files opened there) count
//   TERVALIS_FSKILL_AT=<n>          kill before the n-th counted call (1 is the first); unset or 0: never
//   TERVALIS_FSKILL_COUNT=<file>    at exit, the number of counted calls is written there
//   TERVALIS_FSKILL_FIRST=<name>    a folder below the root lists an entry of that name before the others, as a
//                                   file system with another hash order would
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Looks the name up in the libraries loaded after this one, which gives the C library's function.
// Calling the plain name from a wrapper would reach the wrapper again and never end. The caller
// states the type F and nothing checks it, so it must match the real signature.
template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The settings, read once. Left unset they switch everything off: an empty root puts no path below
// it, at = 0 kills nowhere, and an empty first leaves listings in their own order.
struct Config {
    std::string root;
    long at = 0;
    std::string first;
    Config()
    {
        if (const char* r = getenv("TERVALIS_FSKILL_ROOT"))
            root = r;
        // atol gives 0 for text that is no number, which means the same as unset.
        if (const char* a = getenv("TERVALIS_FSKILL_AT"))
            at = atol(a);
        if (const char* f = getenv("TERVALIS_FSKILL_FIRST"))
            first = f;
    }
};

// Built at the first use and not as a global, because a wrapper may be called before this
// library's own globals are constructed.
const Config& Conf()
{
    static const Config config;
    return config;
}

// Shared by all threads; the atomic increment in Count gives each call a number of its own.
std::atomic<long> g_calls{0};
// Descriptors from this number on are not followed: Track ignores them and Tracked answers false.
constexpr int kMaxFd = 65536;
// One flag per descriptor, false at the start. Opened and TempFile set it from the path; the calls
// that get only a descriptor are counted by it.
std::atomic<bool> g_tracked[kMaxFd];

// Makes the path absolute, then compares it with the root as text: links and ".." are not
// resolved. The root must therefore be given absolute and without a slash at its end. A path whose
// folder cannot be found counts as outside.
bool Below(int dirFd, const char* path)
{
    const Config& c = Conf();
    // Without this test an empty root would match every absolute path.
    if (c.root.empty() || !path)
        return false;
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else {
        char base[PATH_MAX];
        if (dirFd == AT_FDCWD) {
            if (!getcwd(base, sizeof base))
                return false;
        } else {
            // For the *at calls the kernel shows the folder behind a descriptor as a link under
            // /proc/self/fd; reading it gives the base of a relative path.
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
            // readlink writes no terminating zero, so one byte is kept free for it.
            const ssize_t n = readlink(link, base, sizeof base - 1);
            if (n <= 0)
                return false;
            base[n] = '\0';
        }
        full = std::string(base) + "/" + path;
    }
    // The next character must end the path or be a slash. With root "/tmp/w", "/tmp/w" and
    // "/tmp/w/a" match, but "/tmp/work" does not: its character at index 6 is "o".
    return full.compare(0, c.root.size(), c.root) == 0 &&
           (full.size() == c.root.size() || full[c.root.size()] == '/');
}

// The range test keeps a descriptor such as -1 from indexing outside the array.
bool Tracked(int fd)
{
    return fd >= 0 && fd < kMaxFd && g_tracked[fd].load();
}

void Track(int fd, bool on)
{
    if (fd >= 0 && fd < kMaxFd)
        g_tracked[fd].store(on);
}

// One call that changes the file system: the process dies before it when it is the chosen one.
void Count()
{
    // With at = 3 the calls numbered 1 and 2 go through and the third dies before its real call.
    // Being equal, not greater, picks one call alone.
    const long n = ++g_calls;
    if (Conf().at > 0 && n == Conf().at) {
        // SIGKILL cannot be caught: no destructor or exit handler runs, buffered output is lost,
        // and the count file is not written.
        kill(getpid(), SIGKILL);
        // Keeps this thread from returning to the wrapper, and so from making the real call, until
        // the signal takes effect.
        for (;;)
            pause();
    }
}

// The wrappers call this before the real function, so a call that then fails has been counted too.
void CountIf(bool below)
{
    if (below)
        Count();
}

// O_RDONLY has no bit of its own, so a plain read gives false. O_CREAT or O_TRUNC is enough even
// without write access.
bool Changes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// Read from the environment again: the configuration may be gone by the time this runs.
struct AtExit {
    // Runs at a normal exit only. The counter is still readable then, as an atomic has nothing to
    // destroy; when the file cannot be opened, nothing is written.
    ~AtExit()
    {
        if (const char* path = getenv("TERVALIS_FSKILL_COUNT"))
            if (FILE* f = fopen(path, "w")) {
                fprintf(f, "%ld\n", g_calls.load());
                fclose(f);
            }
    }
} g_atExit;

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

// Counted when it may change the file; a file opened below the root is followed to its writes and flushes.
template <class Call>
int Opened(int dirFd, const char* path, int flags, Call call)
{
    // Decided before the real call: afterwards only Track runs, which makes no system call and so
    // leaves errno as the real call set it.
    const bool below = Below(dirFd, path);
    // Opening for reading is not counted, but the descriptor is still followed below: a folder
    // opened that way can be flushed with fsync, and that counts.
    if (below && Changes(flags))
        Count();
    const int fd = call();
    // Stored also when false. The kernel hands descriptor numbers out again, and a flag left by an
    // earlier file of the same number must not stay.
    if (fd >= 0)
        Track(fd, below);
    return fd;
}

// The mode is passed only with O_CREAT or O_TMPFILE, and reading an argument that was not passed
// is undefined. O_TMPFILE has several bits, one of them O_DIRECTORY, so all of them are compared:
// O_DIRECTORY alone must not match.
mode_t ModeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// The same path as Opened for the mkstemp family. There are no access flags to look at: these
// calls create a file, so a template below the root counts each time.
template <class Call>
int TempFile(char* templ, Call call)
{
    const bool below = Below(AT_FDCWD, templ);
    CountIf(below);
    const int fd = call();
    if (fd >= 0)
        Track(fd, below);
    return fd;
}

// Listings reordered: the entries of a folder below the root are read whole at the first call, the named one
// moved to the front.
struct Listing {
    // Copies, because the C library may reuse the entry it returns at the next read of the same
    // folder.
    std::vector<dirent64> entries;
    // Index of the entry handed out next; it only moves forward.
    size_t next = 0;
    bool read = false;
};
// Guards the map and the listings in it. It is not recursive, so no function may call another that
// takes it while holding it.
std::mutex g_listingLock;
std::map<DIR*, Listing>& Listings()
{
    // Never deleted, so folder calls made late during exit, after static objects are destroyed,
    // still find a live map.
    static auto* listings = new std::map<DIR*, Listing>;
    return *listings;
}

}  // namespace

extern "C" {

// The mode is taken out here because the argument list cannot be passed on to the real variadic
// function. It is then always handed over; open ignores it when the flags do not ask for one.
int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const auto real = Next<OpenFn>("open");
    return Opened(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

// A program built with 64-bit file offsets calls this name instead of open, so both names need a
// wrapper.
int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const auto real = Next<OpenFn>("open64");
    return Opened(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

// A relative path is judged from the folder behind dirFd, not from the current one.
int openat(int dirFd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const auto real = Next<OpenAtFn>("openat");
    return Opened(dirFd, path, flags, [&] { return real(dirFd, path, flags, mode); });
}

int openat64(int dirFd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    static const auto real = Next<OpenAtFn>("openat64");
    return Opened(dirFd, path, flags, [&] { return real(dirFd, path, flags, mode); });
}

// creat is open with these three flags, so below the root it always counts. The real open is
// called directly, not through the wrapper above, which would count it twice.
int creat(const char* path, mode_t mode)
{
    static const auto real = Next<OpenFn>("open");
    const int flags = O_CREAT | O_WRONLY | O_TRUNC;
    return Opened(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

int creat64(const char* path, mode_t mode)
{
    static const auto real = Next<OpenFn>("open64");
    const int flags = O_CREAT | O_WRONLY | O_TRUNC;
    return Opened(AT_FDCWD, path, flags, [&] { return real(path, flags, mode); });
}

// The flag goes before the real close. Once the number is free another thread may get it from an
// open, and clearing it then would lose that file's flag. Closing itself is not counted.
int close(int fd)
{
    static const auto real = Next<int (*)(int)>("close");
    Track(fd, false);
    return real(fd);
}

int mkstemp(char* templ)
{
    static const auto real = Next<int (*)(char*)>("mkstemp");
    return TempFile(templ, [&] { return real(templ); });
}

int mkstemp64(char* templ)
{
    static const auto real = Next<int (*)(char*)>("mkstemp64");
    return TempFile(templ, [&] { return real(templ); });
}

int mkostemp(char* templ, int flags)
{
    static const auto real = Next<int (*)(char*, int)>("mkostemp");
    return TempFile(templ, [&] { return real(templ, flags); });
}

int mkstemps(char* templ, int suffix)
{
    static const auto real = Next<int (*)(char*, int)>("mkstemps");
    return TempFile(templ, [&] { return real(templ, suffix); });
}

int mkostemps(char* templ, int suffix, int flags)
{
    static const auto real = Next<int (*)(char*, int, int)>("mkostemps");
    return TempFile(templ, [&] { return real(templ, suffix, flags); });
}

// Creates a folder and returns no descriptor, so there is nothing to follow afterwards.
char* mkdtemp(char* templ)
{
    static const auto real = Next<char* (*)(char*)>("mkdtemp");
    CountIf(Below(AT_FDCWD, templ));
    return real(templ);
}

int mkdir(const char* path, mode_t mode)
{
    static const auto real = Next<int (*)(const char*, mode_t)>("mkdir");
    CountIf(Below(AT_FDCWD, path));
    return real(path, mode);
}

int mkdirat(int dirFd, const char* path, mode_t mode)
{
    static const auto real = Next<int (*)(int, const char*, mode_t)>("mkdirat");
    CountIf(Below(dirFd, path));
    return real(dirFd, path, mode);
}

int rmdir(const char* path)
{
    static const auto real = Next<int (*)(const char*)>("rmdir");
    CountIf(Below(AT_FDCWD, path));
    return real(path);
}

int unlink(const char* path)
{
    static const auto real = Next<int (*)(const char*)>("unlink");
    CountIf(Below(AT_FDCWD, path));
    return real(path);
}

int unlinkat(int dirFd, const char* path, int flags)
{
    static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    CountIf(Below(dirFd, path));
    return real(dirFd, path, flags);
}

int remove(const char* path)
{
    static const auto real = Next<int (*)(const char*)>("remove");
    CountIf(Below(AT_FDCWD, path));
    return real(path);
}

// Either side is enough, as a move into or out of the root changes it. A move inside it is still
// one call and counts once.
int rename(const char* from, const char* to)
{
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    CountIf(Below(AT_FDCWD, from) || Below(AT_FDCWD, to));
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    CountIf(Below(fromDir, from) || Below(toDir, to));
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    CountIf(Below(fromDir, from) || Below(toDir, to));
    return real(fromDir, from, toDir, to, flags);
}

// Only the new name decides: that is where an entry appears, while the folder of the old one keeps
// its entries.
int link(const char* from, const char* to)
{
    static const auto real = Next<int (*)(const char*, const char*)>("link");
    CountIf(Below(AT_FDCWD, to));
    return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    CountIf(Below(toDir, to));
    return real(fromDir, from, toDir, to, flags);
}

// The target is mere text stored in the link and need not exist, so only the place of the link is
// tested.
int symlink(const char* target, const char* path)
{
    static const auto real = Next<int (*)(const char*, const char*)>("symlink");
    CountIf(Below(AT_FDCWD, path));
    return real(target, path);
}

int symlinkat(const char* target, int dirFd, const char* path)
{
    static const auto real = Next<int (*)(const char*, int, const char*)>("symlinkat");
    CountIf(Below(dirFd, path));
    return real(target, dirFd, path);
}

int truncate(const char* path, off_t length)
{
    static const auto real = Next<int (*)(const char*, off_t)>("truncate");
    CountIf(Below(AT_FDCWD, path));
    return real(path, length);
}

int chmod(const char* path, mode_t mode)
{
    static const auto real = Next<int (*)(const char*, mode_t)>("chmod");
    CountIf(Below(AT_FDCWD, path));
    return real(path, mode);
}

int utimensat(int dirFd, const char* path, const struct timespec times[2], int flags)
{
    static const auto real = Next<int (*)(int, const char*, const struct timespec*, int)>("utimensat");
    // The C library declares the path non-null, yet the kernel takes a null one (the call then acts on dirFd, as
    // futimens does): hide that promise from the optimiser, or the test for null is folded away.
    const char* name = path;
    // The empty asm claims to change name, so the compiler can no longer conclude from path that
    // it is not null.
    asm("" : "+r"(name));
    CountIf(name ? Below(dirFd, name) : Tracked(dirFd));
    return real(dirFd, path, times, flags);
}

// Each call counts as one whatever its size, so a caller that goes on after a short write counts
// again. A descriptor the process was started with, such as its standard output, has no flag.
ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    CountIf(Tracked(fd));
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    CountIf(Tracked(fd));
    return real(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at)
{
    static const auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    CountIf(Tracked(fd));
    return real(fd, data, size, at);
}

int ftruncate(int fd, off_t length)
{
    static const auto real = Next<int (*)(int, off_t)>("ftruncate");
    CountIf(Tracked(fd));
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    static const auto real = Next<int (*)(int, off64_t)>("ftruncate64");
    CountIf(Tracked(fd));
    return real(fd, length);
}

// Counted like a write, so that a kill can fall between writing the data and flushing it.
int fsync(int fd)
{
    static const auto real = Next<int (*)(int)>("fsync");
    CountIf(Tracked(fd));
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = Next<int (*)(int)>("fdatasync");
    CountIf(Tracked(fd));
    return real(fd);
}

int fchmod(int fd, mode_t mode)
{
    static const auto real = Next<int (*)(int, mode_t)>("fchmod");
    CountIf(Tracked(fd));
    return real(fd, mode);
}

int futimens(int fd, const struct timespec times[2])
{
    static const auto real = Next<int (*)(int, const struct timespec*)>("futimens");
    CountIf(Tracked(fd));
    return real(fd, times);
}

// Only the output file is changed; the input is read, so its flag does not matter.
ssize_t copy_file_range(int in, loff_t* inAt, int out, loff_t* outAt, size_t size, unsigned int flags)
{
    static const auto real = Next<ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned int)>("copy_file_range");
    CountIf(Tracked(out));
    return real(in, inAt, out, outAt, size, flags);
}

// Here the output comes first, the other way round from copy_file_range.
ssize_t sendfile(int out, int in, off_t* at, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    CountIf(Tracked(out));
    return real(out, in, at, size);
}

ssize_t sendfile64(int out, int in, off64_t* at, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    CountIf(Tracked(out));
    return real(out, in, at, size);
}

// Registers the folder for reordering only when a name was given and the path is below the root;
// otherwise reads go straight to the C library. Nothing is read yet.
DIR* opendir(const char* path)
{
    static const auto real = Next<DIR* (*)(const char*)>("opendir");
    DIR* dir = real(path);
    if (dir && !Conf().first.empty() && Below(AT_FDCWD, path)) {
        std::lock_guard<std::mutex> lock(g_listingLock);
        // Assigned, not merely inserted: a new stream may get the address of an older one and must
        // start with an empty listing.
        Listings()[dir] = Listing{};
    }
    return dir;
}

// For a registered folder the first call reads it to the end, and each call then hands out one
// stored entry. The lock is held throughout, so two threads cannot both fill the list.
struct dirent64* readdir64(DIR* dir)
{
    static const auto real = Next<struct dirent64* (*)(DIR*)>("readdir64");
    {
        std::lock_guard<std::mutex> lock(g_listingLock);
        const auto it = Listings().find(dir);
        if (it != Listings().end()) {
            Listing& l = it->second;
            if (!l.read) {
                while (struct dirent64* e = real(dir))
                    l.entries.push_back(*e);
                // Stable, so the other entries keep their order: a, b, c with "b" named becomes b,
                // a, c. When no entry has the name nothing moves.
                std::stable_partition(l.entries.begin(), l.entries.end(),
                                      [](const dirent64& e) { return Conf().first == e.d_name; });
                l.read = true;
            }
            // The pointer stays valid until closedir, because the list no longer grows once read
            // is set. Null marks the end, as in the real function.
            return l.next < l.entries.size() ? &l.entries[l.next++] : nullptr;
        }
    }
    return real(dir);
}

// Shares the listing with readdir64, so both names give the same order.
struct dirent* readdir(DIR* dir)
{
    // The cast at the end hands a dirent64 out as a dirent, which needs both to have the same
    // layout.
    static_assert(sizeof(struct dirent) == sizeof(struct dirent64), "one layout on 64-bit Linux");
    static const auto real = Next<struct dirent* (*)(DIR*)>("readdir");
    {
        // This block ends before readdir64 is called: that function takes the same lock, and
        // holding it here would block the thread for good.
        std::lock_guard<std::mutex> lock(g_listingLock);
        if (Listings().count(dir) == 0)
            return real(dir);
    }
    return reinterpret_cast<struct dirent*>(readdir64(dir));
}

// Forgets the listing before the real close, since the next opendir may get the same address.
// Entries handed out earlier end here. A folder that was not registered has nothing to erase.
int closedir(DIR* dir)
{
    static const auto real = Next<int (*)(DIR*)>("closedir");
    {
        std::lock_guard<std::mutex> lock(g_listingLock);
        Listings().erase(dir);
    }
    return real(dir);
}

}  // extern "C"
