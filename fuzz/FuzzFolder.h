#pragma once
// A folder of the machine for the fuzz targets that read real files: made
// once per run of the target under $TMPDIR (else /tmp), named uniquely, and
// removed when the run ends.
//
// A run that ends on a report ends in _Exit (libFuzzer's crash, timeout and
// memory handlers, the sanitizers' death callback, which libFuzzer owns):
// no exit handler of ours runs there. So the folder is locked (flock) while
// its run lives, and every run first removes the folders of this kind that
// nobody locks: those left by runs that ended so.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzzfolder {

constexpr const char* Prefix = "zelmor-fuzzing-";

inline std::string Parent() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// Removes the folders of Parent left by runs that have ended: the kernel
// drops a run's lock when the run ends, however it ends.
inline void RemoveLeftOvers(const std::string& Parent) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(Parent.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::string(e->d_name).rfind(Prefix, 0) == 0) names.push_back(e->d_name);
        ::closedir(dir);
    }
    for (const std::string& name : names) {
        const std::string path = Parent + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        ::close(fd);
    }
}

}  // namespace fuzzfolder

inline const std::string& FuzzFolder() {
    static const std::string folder = [] {
        const std::string parent = fuzzfolder::Parent();
        fuzzfolder::RemoveLeftOvers(parent);
        for (;;) {
            std::string made = parent + "/" + fuzzfolder::Prefix + "XXXXXX";
            if (!::mkdtemp(made.data())) {
                std::perror(("fuzz folder under " + parent).c_str());
                std::abort();
            }
            // Held until the process ends: never closed.
            const int fd = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) std::abort();
            // Another run may have taken the new folder for a left-over one
            // before the lock: then it is gone, and another is made.
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
                static const std::string removed = made;
                std::atexit([] {
                    std::error_code ec;
                    std::filesystem::remove_all(removed, ec);
                });
                return made;
            }
            ::close(fd);
        }
    }();
    return folder;
}

inline void WriteFuzzFile(const std::string& Path, const uint8_t* Data, size_t Size) {
    std::ofstream file(Path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(Data), long(Size));
}
