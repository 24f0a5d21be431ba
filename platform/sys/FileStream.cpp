#include "platform/sys/FileStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"

namespace {
[[noreturn]] void CannotCreate(std::string_view FileName) {
    throw EFCreateError("No se puede crear el archivo " + ShownPath(FileName));
}

// The new file of a replacing file is a side file of its target:
// "<target>.<pid>_<random>_<n>.zelmor-new", the process's number, a random
// part that tells it from a process of that number on another machine
// writing into the same folder, and a count of the process's side files.
// Earlier versions named them "<target>.zelmor-new", "<target>.zelmor-new1" ...
constexpr std::string_view SideEnd = ".zelmor-new";

// "<pid>_<random>_" of this process.
std::string ProcessTag() { return ProcessFileTag() + "_"; }

// Whether Name is a side file of the file named Target in the same folder
// (letter case aside, as the target is found); Own when its tag is OwnTag.
bool IsSideFile(const std::string& Name, const std::string& Target, const std::string& OwnTag, bool& Own) {
    const std::string name = LowerCase(Name), start = LowerCase(Target) + ".";
    if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0) return false;
    std::string_view rest = std::string_view(name).substr(start.size());
    Own = false;
    if (rest.starts_with(SideEnd.substr(1)))  // an earlier version's
        return rest.substr(SideEnd.size() - 1).find_first_not_of("0123456789") == std::string_view::npos;
    if (!rest.ends_with(SideEnd)) return false;
    rest.remove_suffix(SideEnd.size());
    // "<pid>_<random>_<n>": digits, hexadecimal digits, digits.
    const size_t first = rest.find('_');
    if (first == 0 || first == std::string_view::npos) return false;
    const size_t second = rest.find('_', first + 1);
    if (second == std::string_view::npos || second + 1 == rest.size() ||
        rest.substr(0, first).find_first_not_of("0123456789") != std::string_view::npos ||
        rest.substr(first + 1, second - first - 1).find_first_not_of("0123456789abcdef") !=
            std::string_view::npos ||
        rest.substr(second + 1).find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    Own = rest.starts_with(OwnTag);
    return true;
}

// A lock a folder's file system may not keep (a shared folder without a
// lock service): then nobody can tell whether a side file's writer lives.
bool NoLocks(int Error) {
    return Error == ENOLCK || Error == EOPNOTSUPP || Error == ENOSYS || Error == EINVAL;
}

// Removes the side files of Target that no writer holds any longer: a run
// killed before its end left them. Each writer locks its side file for as
// long as it writes it, so a side file whose lock can be taken has none (the
// system drops a lock when its process ends, however it ends; a folder
// shared over the network drops it too). This process's own are never
// looked at: they are all in use.
void RemoveDeadSideFiles(const std::string& Target) {
    const size_t slash = Target.find_last_of('/');
    if (slash == std::string::npos) return;
    const std::string folder = slash == 0 ? "/" : Target.substr(0, slash), target = Target.substr(slash + 1);
    const std::string ownTag = ProcessTag();
    std::vector<std::string> others;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            bool own = false;
            if (IsSideFile(e->d_name, target, ownTag, own) && !own) others.push_back(e->d_name);
        }
        ::closedir(dir);
    }
    for (const std::string& name : others) {
        const std::string path = Target.substr(0, slash + 1) + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Removed only while locked here and still the file at its name: a
        // writer that has just made it (its lock not yet taken) finds it
        // gone, and makes another.
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

int OpenHandle(std::string_view FileName, int Mode) {
    if (Mode == fmCreate) {
        int h = FileCreate(FileName);
        if (h < 0) CannotCreate(FileName);
        return h;
    }
    int h = FileOpen(FileName, Mode);
    if (h < 0) throw EFOpenError("No se puede abrir el archivo " + ShownPath(FileName));
    return h;
}
}  // namespace

TFileStream::TFileStream(std::string_view FileName, int Mode)
    : THandleStream(OpenHandle(FileName, Mode)), FFileName(FileName) {}

TFileStream::~TFileStream() { FileClose(FHandle); }

TReplacingFileStream::TReplacingFileStream(std::string_view FileName)
    : THandleStream(-1), FFileName(FileName), FTarget(MapPath(FileName)) {
    struct stat st {};
    if (FTarget.empty() ||
        (::stat(FTarget.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::access(FTarget.c_str(), W_OK) != 0)))
        CannotCreate(FFileName);
    RemoveDeadSideFiles(FTarget);
    // Beside the target, so that the rename stays on its file system; a name
    // of this process's own (two programs may export to one folder), locked
    // while it is written.
    static std::atomic<unsigned> count{0};
    for (int tries = 0; FHandle < 0 && tries < 100; ++tries) {
        FNew = FTarget + "." + ProcessTag() + std::to_string(count++) + std::string(SideEnd);
        const int fd = ::open(FNew.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // Another program's sweep may have taken it for a dead one before
        // the lock: then it is gone, or going, and another is made.
        struct stat made {};
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if ((locked || NoLocks(errno)) && ::fstat(fd, &made) == 0 && made.st_nlink > 0) {
            // A second handle of the file keeps its lock until the commit's
            // rename, after the first is closed.
            FLock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            FHandle = fd;
            break;
        }
        ::unlink(FNew.c_str());
        ::close(fd);
    }
    if (FHandle < 0) CannotCreate(FFileName);
}

TReplacingFileStream::~TReplacingFileStream() {
    // Gone before its lock: a sweep never finds it unlocked.
    if (!FCommitted) ::unlink(FNew.c_str());
    if (FHandle >= 0) ::close(FHandle);
    if (FLock >= 0) ::close(FLock);
}

void TReplacingFileStream::Commit() {
    const int h = FHandle;
    FHandle = -1;
    if (::close(h) != 0 || ::rename(FNew.c_str(), FTarget.c_str()) != 0) CannotCreate(FFileName);
    FCommitted = true;
    if (FLock >= 0) ::close(FLock);
    FLock = -1;
}

void LoadStringsFromFile(TStrings& Strings, std::string_view FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    Strings.LoadFromStream(f);
}

void SaveStringsToFile(const TStrings& Strings, std::string_view FileName) {
    TFileStream f(FileName, fmCreate);
    Strings.SaveToStream(f);
}

void LoadMemoryFromFile(TMemoryStream& Stream, std::string_view FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    Stream.LoadFromStream(f);
}

void SaveMemoryToFile(const TCustomMemoryStream& Stream, std::string_view FileName) {
    TFileStream f(FileName, fmCreate);
    Stream.SaveToStream(f);
}
