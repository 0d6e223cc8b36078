// The host file work a page asks for, and nothing else: what the machine's
// files cost a page at the least, beside the whole process.
//
//     build/bench/page_files FOLDER [PAGES] [RUNS]
//
// FOLDER must not exist; it is made, used and removed, PAGES times over
// (1616 by default, the pages of bench/whole-run.py's book). A page is what
// the program's own calls make of it on the host, in the cheapest way the
// machine does them:
//
// - its bitmap (as long as a 320 x 240 page's) written beside under
//   NAME.~new, into the file the page before left there (the machine's
//   spare: opened, checked, renamed), with the two extended attributes and
//   the times every file the machine makes carries, then moved into place;
// - the bitmap read back whole, for its compression;
// - the JPEG (44 000 bytes, about a page's) written beside, new, swapped in
//   for the bitmap, which stays beside as the next page's spare;
// - the page's date set on it (its creation attribute and times).
//
// Prints the least wall and CPU time of RUNS runs (3 by default), each per
// page, as KEY VALUE lines.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "page_files: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
    std::exit(1);
}

double cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

void marks(int fd, const std::string& name) {
    if (::fsetxattr(fd, "user.folivex.attributes", " \0\0", 4, 0) != 0 ||
        ::fsetxattr(fd, "user.folivex.created", "12345678", 8, 0) != 0)
        fail("cannot mark", name);
}

void writeAll(int fd, const std::vector<char>& bytes, const std::string& name) {
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fail("cannot write", name);
}

void dated(int fd, const std::string& name) {
    const timespec times[2] = {{1900000000, 0}, {1900000000, 0}};
    if (::futimens(fd, times) != 0) fail("cannot date", name);
}

void closeFile(int fd, const std::string& name) {
    if (::close(fd) != 0) fail("cannot close", name);
}

// A new file's bytes, marks and times, as the machine gives every file it makes.
void fill(int fd, const std::vector<char>& bytes, const std::string& name) {
    marks(fd, name);
    writeAll(fd, bytes, name);
    dated(fd, name);
    closeFile(fd, name);
}

// One run into the new folder `path`: wall and CPU seconds.
std::pair<double, double> run(const std::string& path, int pages) {
    if (::mkdir(path.c_str(), 0755) != 0) fail("cannot make", path);
    const int dir = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) fail("cannot open", path);
    const std::vector<char> bitmap(230454, 'b'), jpeg(44000, 'j');
    std::vector<char> readBack(bitmap.size());
    std::string spare;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    for (int page = 0; page < pages; ++page) {
        char number[32];
        std::snprintf(number, sizeof number, "B1%04d.jpg", page);
        const std::string name = number, beside = name + ".~new";
        struct stat st {};

        int fd = -1;
        if (spare.empty()) {
            fd = ::openat(dir, beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        } else {
            fd = ::openat(dir, spare.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 || ::fstat(fd, &st) != 0 ||
                ::renameat2(dir, spare.c_str(), dir, beside.c_str(), RENAME_NOREPLACE) != 0)
                fail("cannot take over", spare);
        }
        if (fd < 0) fail("cannot make", beside);
        fill(fd, bitmap, beside);
        if (::renameat2(dir, beside.c_str(), dir, name.c_str(), RENAME_NOREPLACE) != 0) fail("cannot move", beside);

        fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &st) != 0 || ::read(fd, readBack.data(), readBack.size()) != st.st_size)
            fail("cannot read", name);
        closeFile(fd, name);

        fd = ::openat(dir, beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) fail("cannot make", beside);
        fill(fd, jpeg, beside);
        if (::renameat2(dir, beside.c_str(), dir, name.c_str(), RENAME_EXCHANGE) != 0) fail("cannot swap in", beside);
        spare = beside;

        fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 || ::fsetxattr(fd, "user.folivex.created", "87654321", 8, 0) != 0) fail("cannot date", name);
        dated(fd, name);
        closeFile(fd, name);
    }
    const double cpu = cpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(dir);
    std::filesystem::remove_all(path);
    return {wall, cpu};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: page_files FOLDER [PAGES] [RUNS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int pages = argc > 2 ? std::atoi(argv[2]) : 1616;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    if (pages < 1 || runs < 1) {
        std::fprintf(stderr, "page_files: PAGES and RUNS are counts from 1\n");
        return 2;
    }
    double wall = 1e9, cpu = 1e9;
    for (int n = 0; n < runs; ++n) {
        const auto [w, c] = run(folder, pages);
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
    std::printf("pages %d\nfiles_us_per_page %.1f\nfiles_cpu_us_per_page %.1f\n", pages, wall * 1e6 / pages,
                cpu * 1e6 / pages);
    return 0;
}
