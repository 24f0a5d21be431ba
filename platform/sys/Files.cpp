/*
 * Carries out file and folder operations with POSIX calls: names pass through MapPath to become
 * machine paths, and an empty result counts as failure. A search reads the whole folder at once in
 * FindFirst, filters and sorts it into a shared listing, and FindNext then walks that listing
 * without touching the disk. Times travel as packed local dates, converted in one place for
 * searches, ages and handles. CopyFile builds its result under a side name and renames it into
 * place, so the target changes in one step.
 */
#include "platform/sys/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"

// The listing of one search and the index of the entry to give next. Copies of a TSearchRec share
// it, so advancing one advances the others.
struct TFindState {
    std::vector<TSearchRec> Entries;
    size_t Next = 0;
};

namespace {

// Follows links. An empty path fails without a system call, so errno then says nothing about it.
bool StatPath(const std::string& p, struct stat& st) { return !p.empty() && ::stat(p.c_str(), &st) == 0; }

// Gives local time, or 0 for a date that cannot be encoded. A leap second (60) is taken as 59 so
// that EncodeTime gets a valid value.
int PackedTime(time_t t) {
    tm local{};
    localtime_r(&t, &local);
    TDateTime d;
    if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, d)) return 0;
    return DateTimeToFileDate(
        ComposeDateTime(d, EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), 0)));
}

int AttributesOf(const std::string& Name, const struct stat& st) {
    int a = 0;
    if (S_ISDIR(st.st_mode)) a |= faDirectory;
    else {
        // Read-only is judged by the owner's permission bit alone, not by whether this process may
        // write.
        a |= faArchive;
        if (!(st.st_mode & S_IWUSR)) a |= faReadOnly;
    }
    // Name is the last part of the path. The size test keeps "." from counting as hidden, and ".."
    // is excepted by name.
    if (Name.size() > 1 && Name[0] == '.' && Name != "..") a |= faHidden;
    return a;
}

// Windows wildcards, without regard to case: "*" any run, "?" one character;
// a pattern ending in ".*" also matches the name without an extension.
bool Matches(std::string_view Pattern, std::string_view Name) {
    if (Pattern == "*" || Pattern == "*.*") return true;
    AnsiString p = AnsiUpperCase(Pattern), n = AnsiUpperCase(Name);
    // "DATOS.*" against "DATOS" is cut to "DATOS" and matches; a name with a dot keeps the full
    // pattern.
    if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == AnsiString::npos)
        p.resize(p.size() - 2);
    // On a mismatch the last "*" takes one more character and matching resumes after it. "A*B"
    // against "AXBYB": the star first takes "X" and B matches at index 2, but the name goes on, so
    // the star grows to "XBY" and the final B matches.
    size_t pi = 0, ni = 0, star = AnsiString::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != AnsiString::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Anything but stars left in the pattern means the name was too short.
    return pi == p.size();
}

int FillNext(TSearchRec& F) {
    TFindState* s = F.FindHandle.get();
    if (!s || s->Next >= s->Entries.size()) return ERROR_NO_MORE_FILES;
    // The assignment below overwrites the whole record, handle included. This copy keeps the
    // listing alive while an entry is copied out of it, and lets the handle be put back.
    std::shared_ptr<TFindState> keep = F.FindHandle;
    int exclude = F.ExcludeAttr;
    F = s->Entries[s->Next++];
    F.FindHandle = keep;
    F.ExcludeAttr = exclude;
    return 0;
}

}  // namespace

int FindFirst(std::string_view Path, int Attr, TSearchRec& F) {
    // Lets go of an earlier search, so after a failure below F has no listing and FindNext answers
    // ERROR_NO_MORE_FILES.
    FindClose(F);
    AnsiString folder = ExtractFilePath(Path);
    AnsiString pattern = ExtractFileName(Path);
    std::string dir = MapPath(folder.empty() ? AnsiString(".") : folder);
    struct stat st {};
    if (!StatPath(dir, st) || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return ERROR_PATH_NOT_FOUND;
    auto state = std::make_shared<TFindState>();
    // The bits the caller did not ask for. With Attr = faDirectory (0x10) this is 0x0E, so a
    // folder ".x" (0x12) is skipped. Read-only and archive are not in the mask and never exclude
    // an entry.
    int exclude = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        AnsiString ansi = FromUtf8(name);
        if (ToUtf8(ansi) != name) continue;
        if (!Matches(pattern, ansi)) continue;
        struct stat est {};
        // A link to nothing, or an entry deleted during the listing, is left out without ending
        // the search.
        if (::stat((dir + "/" + name).c_str(), &est) != 0) continue;
        TSearchRec r;
        r.Name = ansi;
        r.Attr = AttributesOf(name, est);
        if (r.Attr & exclude) continue;
        r.Size = S_ISDIR(est.st_mode) ? 0 : static_cast<int64_t>(est.st_size);
        r.Time = PackedTime(est.st_mtime);
        state->Entries.push_back(std::move(r));
    }
    ::closedir(d);
    std::sort(state->Entries.begin(), state->Entries.end(), [](const TSearchRec& a, const TSearchRec& b) {
        auto rank = [](const AnsiString& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
        if (rank(a.Name) != rank(b.Name)) return rank(a.Name) < rank(b.Name);
        int c = AnsiCompareText(a.Name, b.Name);
        // Names equal but for case are ordered by their bytes, so the order does not depend on how
        // the folder was read.
        return c != 0 ? c < 0 : a.Name < b.Name;
    });
    if (state->Entries.empty()) return ERROR_FILE_NOT_FOUND;
    F.FindHandle = state;
    F.ExcludeAttr = exclude;
    return FillNext(F);
}

int FindNext(TSearchRec& F) { return FillNext(F); }

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }

bool FileExists(std::string_view FileName) {
    struct stat st {};
    return StatPath(MapPath(FileName), st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view Directory) {
    struct stat st {};
    return StatPath(MapPath(Directory), st) && S_ISDIR(st.st_mode);
}

AnsiString FolderProblem(const std::string& MachinePath) {
    struct stat st {};
    if (StatPath(MachinePath, st)) return S_ISDIR(st.st_mode) ? "" : "es un fichero, no una carpeta";
    // Saved before lstat can overwrite errno. An empty path made no call, so it is given ENOENT
    // here.
    const int error = MachinePath.empty() ? ENOENT : errno;
    struct stat enlace {};
    // stat has failed on what the link leads to, while lstat sees the link itself: together they
    // tell a broken link from a missing name.
    const bool esEnlace =
        !MachinePath.empty() && ::lstat(MachinePath.c_str(), &enlace) == 0 && S_ISLNK(enlace.st_mode);
    if (esEnlace && error == ENOENT) return "es un enlace a una carpeta que ya no existe";
    if (error == ELOOP) return "es un enlace que, de enlace en enlace, vuelve a s\xED mismo";
    if (error == ENOENT) return "no existe";
    return "no se puede abrir: " + SystemErrorText(error);
}

bool CreateDir(std::string_view Directory) {
    std::string p = MapPath(Directory);
    return !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

// Calls itself on the parent until it meets an existing folder or a bare drive, then creates the
// levels on the way back.
bool ForceDirectories(std::string_view Directory) {
    AnsiString dir = ExcludeTrailingBackslash(Directory);
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    if (dir.size() == 2 && dir[1] == ':') {
        // A drive's folder is ours to make on first use.
        std::string root = MapPath(dir);
        // For "/a/b" this makes "/a" and then "/a/b"; starting at 1 passes over the leading slash.
        // Levels already there make mkdir fail, so its result is ignored and the check afterwards
        // decides.
        for (size_t i = 1; i <= root.size(); ++i)
            if (i == root.size() || root[i] == '/') ::mkdir(root.substr(0, i).c_str(), 0777);
        return DirectoryExists(dir);
    }
    AnsiString parent = ExtractFileDir(dir);
    if (parent == dir) return false;
    if (!parent.empty() && !ForceDirectories(parent)) return false;
    // The second test accepts a folder that another process made in the meantime.
    return CreateDir(dir) || DirectoryExists(dir);
}

bool RemoveDir(std::string_view Directory) {
    std::string p = MapPath(Directory);
    return !p.empty() && ::rmdir(p.c_str()) == 0;
}

bool DeleteFile(std::string_view FileName) {
    std::string p = MapPath(FileName);
    struct stat st {};
    // The test follows links but unlink does not: a link to a file is removed and its file stays,
    // while a link to a folder is refused.
    if (!StatPath(p, st) || S_ISDIR(st.st_mode)) return false;
    return ::unlink(p.c_str()) == 0;
}

bool RenameFile(std::string_view OldName, std::string_view NewName) {
    std::string from = MapPath(OldName);
    std::string to = MapPath(NewName);
    struct stat a {
    }, b{};
    if (!StatPath(from, a) || to.empty()) return false;
    if (StatPath(to, b)) {
        // The same device and inode mean that both names lead to the same file; a different one is
        // never overwritten.
        if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return false;
        // The new name is the old entry in another case: rename to the spelling asked for.
        std::string folder = to.substr(0, to.find_last_of('/'));
        to = (folder.empty() ? std::string() : folder) + "/" + ToUtf8(ExtractFileName(NewName));
        if (to == from) return true;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CopyFile(std::string_view ExistingFileName, std::string_view NewFileName, bool FailIfExists) {
    std::string from = MapPath(ExistingFileName);
    std::string to = MapPath(NewFileName);
    struct stat st {};
    if (!StatPath(from, st) || S_ISDIR(st.st_mode) || to.empty()) return false;
    if (FailIfExists && ::access(to.c_str(), F_OK) == 0) return false;
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // Write beside the target and rename at the end, so that a failed copy
    // leaves the old target (or none) rather than a cut one.
    std::string temp = to + ".zelmor-copy";
    // Truncating clears what an interrupted copy may have left under this name.
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buf(65536);
    while (ok) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next turn
        // writes the other 25536.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += w;
        }
    }
    ::close(in);
    // Some file systems report a failed write only at close, so this must be checked before the
    // rename.
    if (::close(out) != 0) ok = false;
    if (ok) {
        // Set before the rename, so the target appears with its times already in place. A failure
        // here does not fail the copy.
        timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, temp.c_str(), times, 0);
        ok = ::rename(temp.c_str(), to.c_str()) == 0;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

int FileAge(std::string_view FileName) {
    struct stat st {};
    if (!StatPath(MapPath(FileName), st) || S_ISDIR(st.st_mode)) return -1;
    return PackedTime(st.st_mtime);
}

int FileGetDate(int Handle) {
    struct stat st {};
    if (::fstat(Handle, &st) != 0) return -1;
    return PackedTime(st.st_mtime);
}

bool FileSetDate(std::string_view FileName, int Age) {
    std::string p = MapPath(FileName);
    TDateTime d = FileDateToDateTime(Age);
    if (p.empty() || d == 0) return false;
    TSystemTime s;
    DateTimeToSystemTime(d, s);
    tm local{};
    local.tm_year = s.wYear - 1900;
    local.tm_mon = s.wMonth - 1;
    local.tm_mday = s.wDay;
    local.tm_hour = s.wHour;
    local.tm_min = s.wMinute;
    local.tm_sec = s.wSecond;
    // Lets mktime work out whether summer time applied on that date, as the packed time does not
    // say.
    local.tm_isdst = -1;
    time_t t = std::mktime(&local);
    timespec times[2] = {{t, 0}, {t, 0}};
    return ::utimensat(AT_FDCWD, p.c_str(), times, 0) == 0;
}

int FileGetAttr(std::string_view FileName) {
    std::string p = MapPath(FileName);
    struct stat st {};
    if (!StatPath(p, st)) return -1;
    return AttributesOf(p.substr(p.find_last_of('/') + 1), st);
}

int64_t FileSizeOf(std::string_view FileName) {
    struct stat st {};
    if (!StatPath(MapPath(FileName), st) || S_ISDIR(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

int FileOpen(std::string_view FileName, int Mode) {
    std::string p = MapPath(FileName);
    if (p.empty()) return -1;
    // Keeps the access and drops the share mode: fmOpenRead | fmShareDenyWrite (0x20) gives 0.
    // fmCreate is not understood here and belongs to FileCreate.
    int access = Mode & 3;
    int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    struct stat st {};
    // The system would open a folder for reading without complaint, so it is refused first.
    if (StatPath(p, st) && S_ISDIR(st.st_mode)) return -1;
    return ::open(p.c_str(), flags | O_CLOEXEC);
}

int FileCreate(std::string_view FileName) {
    std::string p = MapPath(FileName);
    if (p.empty()) return -1;
    return ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

void FileClose(int Handle) {
    if (Handle >= 0) ::close(Handle);
}

std::FILE* OpenStdFile(std::string_view FileName, const char* Mode) {
    std::string p = MapPath(FileName);
    if (p.empty()) return nullptr;
    struct stat st {};
    if (StatPath(p, st) && S_ISDIR(st.st_mode)) return nullptr;
    return std::fopen(p.c_str(), Mode);
}

AnsiString GetTempPath() {
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    return IncludeTrailingBackslash(UnmapPath(dir));
}

unsigned GetTempFileName(std::string_view PathName, std::string_view Prefix, unsigned Unique,
                         AnsiString& TempFileName) {
    AnsiString base = IncludeTrailingBackslash(PathName) + AnsiString(Prefix.substr(0, 3));
    // Prefix "ABCD" and number 26 give "ABC1A.TMP". Only the low 16 bits enter the name.
    auto name = [&](unsigned n) { return base + IntToHex(n & 0xFFFF, 1) + ".TMP"; };
    // A number given by the caller creates no file and does not check whether one exists.
    if (Unique) {
        TempFileName = name(Unique);
        return Unique;
    }
    std::string folder = MapPath(PathName);
    struct stat st {};
    if (!StatPath(folder, st) || !S_ISDIR(st.st_mode)) return 0;
    // Start from the clock, as the numbers of other runs are likely taken
    // low; walk at most once round the 16-bit space.
    unsigned start = static_cast<unsigned>(::time(nullptr) ^ ::getpid()) & 0xFFFF;
    for (unsigned k = 0; k < 0x10000; ++k) {
        unsigned n = (start + k) & 0xFFFF;
        // 0 is the answer for failure, so it cannot serve as a number.
        if (n == 0) continue;
        AnsiString candidate = name(n);
        std::string p = MapPath(candidate);
        // O_EXCL tests and creates in one step, so two programs cannot be given the same file.
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            TempFileName = candidate;
            return n;
        }
        // Only a taken name is worth another try; other errors end the search at once.
        if (errno != EEXIST) return 0;
    }
    return 0;
}

// Accented letters are written as single-byte escapes. A hex escape swallows hex digits that
// follow it, so take care when a letter from a to f comes next.
AnsiString SystemErrorText(int Error) {
    switch (Error) {
    case ENOSPC: return "no queda espacio en el disco";
    case EDQUOT: return "se ha agotado el espacio del usuario en el disco";
    case EFBIG: return "el fichero ha llegado al mayor tama\xF1o que se le permite";
    case EACCES:
    case EPERM: return "no hay permiso";
    case EROFS: return "el disco es de solo lectura";
    case EIO: return "el disco no ha podido leer o escribir";
    case ENOENT: return "la carpeta o el fichero no existe";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case EEXIST: return "ya existe";
    case EMFILE:
    case ENFILE: return "hay demasiados ficheros abiertos";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case ELOOP: return "la ruta tiene un enlace que, de enlace en enlace, vuelve a s\xED mismo";
    case EBUSY:
    case ETXTBSY: return "est\xE1 en uso";
    case EXDEV: return "no se puede llevar a otro disco";
    case ENOLCK: return "no quedan bloqueos libres";
    case ESTALE: return "la carpeta compartida ya no est\xE1 disponible";
    case ENOMEM: return "no queda memoria libre";
    default: return "error " + IntToStr(Error) + " del sistema";
    }
}

// The random part is drawn once and the process number read at each call, so a forked child may
// share the first but not the second. IsSideFile in FileStream.cpp parses this form (digits, "_",
// lower-case hex, as in "1234_0000ab12"), so both must change together.
std::string ProcessFileTag() {
    static const unsigned random = std::random_device{}();
    char tag[32];
    std::snprintf(tag, sizeof tag, "%ld_%08x", long(::getpid()), random);
    return tag;
}
