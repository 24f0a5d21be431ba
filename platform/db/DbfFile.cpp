#include "platform/db/DbfFile.h"
#include "platform/sys/Files.h"
#include <cstring>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/DbfTable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"

namespace {

// What: "No se puede leer el fichero" and so on, which the path follows.
[[noreturn]] void RaiseOs(const char* What, const std::string& Path, int Err) {
    throw EDBEngineError(dbeIO, AnsiString(What) + " " + DbfShownPath(Path) + ": " + SystemErrorText(Err));
}

constexpr const char* CannotRead = "No se puede leer el fichero";
constexpr const char* CannotWrite = "No se puede escribir en el fichero";
constexpr const char* CannotRename = "No se puede cambiar el nombre del fichero";

// The locked bytes: far past the end of any dBase file (they stop at 2 GB),
// so that a server that enforces byte-range locks never stops a read of the
// table itself.
constexpr off_t LockBase = 0x7FFFFFF0;

class TNativeFile;

// fsync (of a folder), or fdatasync (of a file: its bytes and what reads
// them back, its size, not its times); a file system that cannot sync
// (EINVAL) has nothing to make sure of.
void SyncDescriptor(int Fd, const std::string& Path, bool Folder) {
    while ((Folder ? ::fsync(Fd) : ::fdatasync(Fd)) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == ENOTSUP) return;
        RaiseOs(CannotWrite, Path, errno);
    }
}

// fcntl locks belong to the process, not to the descriptor, and closing any
// descriptor of a file drops every lock the process holds on it. So the
// process keeps, per file (device and inode), the lock each file object holds
// on each slot; the system is asked for the strongest of them; two objects of
// this process conflict as two processes would; and a descriptor of a file on
// which another object still holds a lock is parked, not closed, until the
// last lock on that file goes.
struct TFileLocks {
    std::map<const TNativeFile*, std::array<TDbfLockKind, DbfLockSlots>> Held;
    std::vector<int> Parked;
};
using TFileId = std::pair<dev_t, ino_t>;

std::mutex& LocksMutex() {
    static std::mutex* mutex = new std::mutex;  // never destroyed: files may close at exit
    return *mutex;
}
std::map<TFileId, TFileLocks>& AllLocks() {
    static auto* locks = new std::map<TFileId, TFileLocks>;
    return *locks;
}

class TNativeFile : public TDbfFile {
    // A large write goes to the kernel 64 KB at a time. One call of tens of
    // megabytes (a whole index) was measured at up to forty times the cost
    // of the same bytes in pieces. And the page cache keeps what a write
    // brought in, in pages as large as the write: the first small write
    // into a large page (a post into a table written whole) costs the file
    // system a record for every block of it, measured at 25 to 30 us for
    // pages of a megabyte against 3 to 4 us for pages of 64 KB.
    static constexpr size_t WriteChunk = size_t(64) << 10;

public:
    TNativeFile(int Fd, std::string Path) : FFd(Fd), FPath(std::move(Path)) {
        struct stat st {};
        if (::fstat(FFd, &st) == 0) FId = {st.st_dev, st.st_ino};
    }
    // A file whose look the opener already took.
    TNativeFile(int Fd, std::string Path, const struct stat& St)
        : FFd(Fd), FPath(std::move(Path)), FId{St.st_dev, St.st_ino} {}
    ~TNativeFile() override {
        std::lock_guard<std::mutex> guard(LocksMutex());
        auto it = AllLocks().find(FId);
        if (it != AllLocks().end()) {
            TFileLocks& locks = it->second;
            if (locks.Held.count(this))
                for (int slot = 0; slot < DbfLockSlots; ++slot) {
                    try {
                        SetProcessLock(locks, slot, dbfUnlock);
                    } catch (const EDatabaseError&) {
                        // At worst the lock stays until the file's last holder closes it.
                    }
                }
            locks.Held.erase(this);
            if (!locks.Held.empty()) {
                locks.Parked.push_back(FFd);
                return;
            }
            for (int fd : locks.Parked) ::close(fd);
            AllLocks().erase(it);
        }
        ::close(FFd);
    }

    size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
        size_t done = 0;
        while (done < Count) {
            ssize_t n = ::pread(FFd, static_cast<char*>(Buffer) + done, Count - done,
                                static_cast<off_t>(Offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                RaiseOs(CannotRead, FPath, errno);
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        size_t done = 0;
        while (done < Count) {
            ssize_t n = ::pwrite(FFd, static_cast<const char*>(Buffer) + done,
                                 std::min(Count - done, WriteChunk), static_cast<off_t>(Offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                RaiseOs(CannotWrite, FPath, errno);
            }
            done += static_cast<size_t>(n);
        }
    }
    uint64_t Size() override { return static_cast<uint64_t>(Stat().st_size); }
    void Truncate(uint64_t Size) override {
        if (::ftruncate(FFd, static_cast<off_t>(Size)) != 0) RaiseOs(CannotWrite, FPath, errno);
    }
    void Sync() override { SyncDescriptor(FFd, FPath, false); }
    const std::string& Path() const override { return FPath; }

    bool Lock(int Slot, TDbfLockKind Kind) override {
        if (Slot < 0 || Slot >= DbfLockSlots)
            throw EDBEngineError(dbeIO,
                                 "Bloqueo fuera de los previstos en el fichero " + DbfShownPath(FPath));
        std::lock_guard<std::mutex> guard(LocksMutex());
        TFileLocks& locks = AllLocks()[FId];
        TDbfLockKind others = OthersLock(locks, Slot);
        bool granted =
            Kind == dbfUnlock || (others == dbfUnlock || (others == dbfLockShared && Kind == dbfLockShared));
        if (granted) granted = SetProcessLock(locks, Slot, Kind);
        auto& mine = locks.Held[this];
        if (granted) mine[Slot] = Kind;
        if (std::all_of(mine.begin(), mine.end(), [](TDbfLockKind k) { return k == dbfUnlock; }))
            locks.Held.erase(this);
        if (locks.Held.empty()) {
            for (int fd : locks.Parked) ::close(fd);
            AllLocks().erase(FId);
        }
        return granted;
    }

    bool LocksServed() override { return FLocksServed; }
    uint64_t Modified() override { return ModifiedOf(Stat()); }
    std::pair<uint64_t, uint64_t> SizeAndModified() override {
        const struct stat st = Stat();
        return {static_cast<uint64_t>(st.st_size), ModifiedOf(st)};
    }
    bool Replaced() override {
        struct stat st {};
        if (::stat(FPath.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
        return TFileId{st.st_dev, st.st_ino} != FId;
    }
    TDbfFileLook Look() override {
        // While the path names this file, its look is the file's.
        struct stat st {};
        bool replaced;
        if (::stat(FPath.c_str(), &st) == 0) {
            if (TFileId{st.st_dev, st.st_ino} == FId)
                return {static_cast<uint64_t>(st.st_size), ModifiedOf(st), false};
            replaced = true;
        } else {
            replaced = errno == ENOENT || errno == ENOTDIR;
        }
        const struct stat own = Stat();
        return {static_cast<uint64_t>(own.st_size), ModifiedOf(own), replaced};
    }

private:
    static uint64_t ModifiedOf(const struct stat& St) {
        return uint64_t(St.st_mtim.tv_sec) * 1000000000u + uint64_t(St.st_mtim.tv_nsec);
    }
    struct stat Stat() {
        struct stat st {};
        if (::fstat(FFd, &st) != 0) RaiseOs(CannotRead, FPath, errno);
        return st;
    }
    TDbfLockKind OthersLock(const TFileLocks& Locks, int Slot) const {
        TDbfLockKind strongest = dbfUnlock;
        for (const auto& [holder, kinds] : Locks.Held)
            if (holder != this) strongest = std::max(strongest, kinds[size_t(Slot)]);
        return strongest;
    }
    // Asks the system for the lock the process needs on Slot when this object
    // holds Kind there; false when another process holds a conflicting one.
    bool SetProcessLock(const TFileLocks& Locks, int Slot, TDbfLockKind Kind) {
        TDbfLockKind others = OthersLock(Locks, Slot);
        auto held = Locks.Held.find(this);
        TDbfLockKind before =
            std::max(others, held == Locks.Held.end() ? dbfUnlock : held->second[size_t(Slot)]);
        TDbfLockKind after = std::max(others, Kind);
        if (before == after) return true;
        FLocksServed = true;
        struct flock fl {};
        fl.l_type = short(after == dbfUnlock ? F_UNLCK : after == dbfLockShared ? F_RDLCK : F_WRLCK);
        fl.l_whence = SEEK_SET;
        fl.l_start = LockBase + Slot;
        fl.l_len = 1;
        while (::fcntl(FFd, F_SETLK, &fl) != 0) {
            if (errno == EINTR) continue;
            if (errno == EACCES || errno == EAGAIN || errno == EDEADLK) return false;
            // A shared folder without a lock service: the tables go on working
            // as they did before there were locks.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) {
                FLocksServed = false;
                return true;
            }
            RaiseOs("No se puede bloquear el fichero", FPath, errno);
        }
        return true;
    }

    int FFd;
    std::string FPath;
    TFileId FId{};
    bool FLocksServed = true;
};

class TNativeFileSystem : public TDbfFileSystem {
public:
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        int fd = ::open(Path.c_str(), (Writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                throw EDBEngineError(dbeNotFound, "No existe el fichero " + DbfShownPath(Path));
            RaiseOs("No se puede abrir el fichero", Path, errno);
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw EDBEngineError(dbeDamaged,
                                 DbfShownPath(Path) + " no es un fichero sino una carpeta u otra cosa");
        }
        return std::make_unique<TNativeFile>(fd, Path, st);
    }
    std::unique_ptr<TDbfFile> Create(const std::string& Path) override {
        int fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) RaiseOs("No se puede crear el fichero", Path, errno);
        return std::make_unique<TNativeFile>(fd, Path);
    }
    std::unique_ptr<TDbfFile> CreateNew(const std::string& Path) override {
        int fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) return nullptr;
        if (fd < 0) RaiseOs("No se puede crear el fichero", Path, errno);
        return std::make_unique<TNativeFile>(fd, Path);
    }
    bool Exists(const std::string& Path) override {
        struct stat st {};
        return ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    bool IsWritable(const std::string& Path) override { return ::access(Path.c_str(), W_OK) == 0; }
    void Remove(const std::string& Path) override {
        if (::unlink(Path.c_str()) != 0 && errno != ENOENT)
            RaiseOs("No se puede borrar el fichero", Path, errno);
    }
    void Rename(const std::string& From, const std::string& To) override {
        if (::rename(From.c_str(), To.c_str()) != 0) RaiseOs(CannotRename, From, errno);
    }
    bool RenameNew(const std::string& From, const std::string& To) override {
        // The rename itself refuses a name that is taken, where the file
        // system can.
        if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) RaiseOs(CannotRename, From, errno);
        // Where it cannot, a second name given to the file refuses one that
        // is taken, and the first name goes then.
        if (::link(From.c_str(), To.c_str()) == 0) {
            if (::unlink(From.c_str()) == 0) return true;
            const int err = errno;
            ::unlink(To.c_str());
            RaiseOs(CannotRename, From, err);
        }
        if (errno == EEXIST) return false;
        if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EMLINK)
            RaiseOs(CannotRename, From, errno);
        // A file system without either (a FAT stick): a look right before
        // the rename, which leaves the moment between the two.
        struct stat st {};
        if (::lstat(To.c_str(), &st) == 0 || errno != ENOENT) return false;
        Rename(From, To);
        return true;
    }
    std::vector<std::string> List(const std::string& Folder) override {
        std::vector<std::string> names;
        for (std::string& name : Names(Folder))
            if (Exists(Folder + "/" + name)) names.push_back(std::move(name));
        return names;
    }
    void SyncFolder(const std::string& Folder) override {
        // A share that does not open folders has no way to make sure of them.
        const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        try {
            SyncDescriptor(fd, Folder, true);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
    }
    std::vector<std::string> Names(const std::string& Folder) override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(Folder.c_str());
        if (!dir) return names;
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(std::move(name));
        }
        ::closedir(dir);
        return names;
    }
};

}  // namespace

AnsiString DbfShownPath(const std::string& Path) {
    std::string full = Path;
    // A side file the engine writes a file through ("t.mdx.<pid>_<random>.new",
    // "t.mdx.new") is named as the file it becomes: the user knows no other.
    if (full.size() > 4 && LowerCase(full.substr(full.size() - 4)) == ".new") {
        full.resize(full.size() - 4);
        const size_t punto = full.find_last_of("./");
        if (punto != std::string::npos && full[punto] == '.' && full.find('_', punto) != std::string::npos &&
            full.find_first_not_of("0123456789abcdef_", punto + 1) == std::string::npos)
            full.resize(punto);
    }
    return ShownMachinePath(full);
}

TDbfFileSystem& TDbfFileSystem::Native() {
    static TNativeFileSystem fs;
    return fs;
}

std::string DbfFolderOf(const std::string& Path) {
    auto slash = Path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return Path.substr(0, slash);
}

std::string DbfNameOf(const std::string& Path) {
    auto slash = Path.find_last_of('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

namespace {

std::string JoinFolder(const std::string& Folder, const std::string& Entry) {
    return Folder == "/" ? "/" + Entry : Folder + "/" + Entry;
}

// The plain file of Folder that Name names by the rule the path mapping
// finds names with (FindEntryIgnoringCase), other than Name itself where
// OtherThanName: the folder's names are read without a look at each, and
// only those of Name's letters are looked at.
std::string FindIgnoringCase(TDbfFileSystem& Fs, const std::string& Folder, const std::string& Name,
                             bool OtherThanName) {
    const AnsiString wanted = AnsiUpperCase(FromUtf8(Name));
    std::vector<std::string> plain;
    for (std::string& entry : Fs.Names(Folder))
        if ((!OtherThanName || entry != Name) && AnsiUpperCase(FromUtf8(entry)) == wanted &&
            Fs.Exists(JoinFolder(Folder, entry)))
            plain.push_back(std::move(entry));
    const std::string found = FindEntryIgnoringCase(plain, FromUtf8(Name));
    return found.empty() ? "" : JoinFolder(Folder, found);
}

}  // namespace

std::string DbfFindFile(TDbfFileSystem& Fs, const std::string& Folder, const std::string& Name) {
    const std::string path = JoinFolder(Folder, Name);
    return Fs.Exists(path) ? path : FindIgnoringCase(Fs, Folder, Name, false);
}

std::string DbfFindOtherCase(TDbfFileSystem& Fs, const std::string& Folder, const std::string& Name) {
    return FindIgnoringCase(Fs, Folder, Name, true);
}

namespace {

// Whether a file of another letter case of Path's name is there, other
// than the one Path names: a file system that ignores letter case may list
// that one under another case of its name (one it was given before, or
// its short name in capitals).
bool OtherCaseThere(TDbfFileSystem& Fs, const std::string& Path) {
    const std::string other = DbfFindOtherCase(Fs, DbfFolderOf(Path), DbfNameOf(Path));
    std::error_code ec;
    return !other.empty() && !(std::filesystem::equivalent(Path, other, ec) && !ec);
}

}  // namespace

std::unique_ptr<TDbfFile> DbfCreateNew(TDbfFileSystem& Fs, const std::string& Path) {
    auto made = Fs.CreateNew(Path);
    if (!made || !OtherCaseThere(Fs, Path)) return made;
    // Another case of the name, put there since: the file made here, empty,
    // is taken back.
    made.reset();
    Fs.Remove(Path);
    return nullptr;
}

bool DbfRenameNew(TDbfFileSystem& Fs, const std::string& From, const std::string& To) {
    if (!Fs.RenameNew(From, To)) return false;
    if (!OtherCaseThere(Fs, To)) return true;
    // Another case of the name, put there since: the file goes back to the
    // name it had a moment ago.
    Fs.Rename(To, From);
    return false;
}

void TDbfFileSystem::Pause(uint32_t Milliseconds) { Clock().Sleep(Milliseconds); }
