/*
 * Translates between the Windows paths the program uses, in Windows-1252, and the machine's own
 * paths, in UTF-8. MapPath goes one way and UnmapPath the other, and both take the root of each
 * drive from DriveFolder, which reads the environment on every call. The current folder is that of
 * the process, so SetCurrentDir changes what relative paths and paths without a drive mean
 * everywhere. The name routines further down work on text alone and do not look at the disk.
 */
#include "platform/sys/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/rtl/Strings.h"

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// An unset variable and an empty one look the same to callers, which then use their defaults.
std::string Env(const char* Name) {
    const char* v = std::getenv(Name);
    return v ? std::string(v) : std::string();
}

std::string DataHome() {
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg;
    return Env("HOME") + "/.local/share";
}

// The size test keeps "/" whole; stripping it would leave an empty path.
std::string StripSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// The real spelling of a folder, so that a root given through a symbolic
// link still recognises the current folder inside it.
std::string RealFolderPath(const std::string& p) {
    // realpath allocates the result, which is freed below. It fails for a folder that does not
    // exist, and the path is then used as given.
    char* r = ::realpath(p.c_str(), nullptr);
    if (!r) return StripSlashes(p);
    std::string s(r);
    std::free(r);
    return s;
}

bool IsFolder(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// A folder that ends in "/", as the machine root does, gets no second slash.
std::string Join(const std::string& Folder, const std::string& Name) {
    if (!Folder.empty() && Folder.back() == '/') return Folder + Name;
    return Folder + "/" + Name;
}

std::string CurrentMachineDir() {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        // The buffer doubles from 4096 bytes, and 2 MiB is the last size tried. Other failures,
        // such as a deleted current folder, also end here with "/".
        if (buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

// The entry of Folder that Name (Windows-1252) stands for, compared with
// the locale fold; empty when none.
std::string FindEntry(const std::string& Folder, std::string_view Name) {
    std::string exact = ToUtf8(Name);
    // The exact spelling wins over names that differ only in case, and finding it saves reading
    // the folder.
    if (PathExists(Join(Folder, exact))) return exact;
    std::vector<std::string> entries;
    DIR* d = ::opendir(Folder.c_str());
    if (!d) return {};
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") entries.push_back(n);
    }
    ::closedir(d);
    return FindEntryIgnoringCase(entries, Name);
}

}  // namespace

// When several entries match, the lowest in byte order is chosen, so the result does not depend on
// the order in which the folder lists them. Asked for "DATOS" with "datos" and "Datos" present, it
// returns "Datos".
std::string FindEntryIgnoringCase(const std::vector<std::string>& Entries, std::string_view Name) {
    const AnsiString wanted = AnsiUpperCase(Name);
    const std::string* best = nullptr;
    for (const std::string& entry : Entries)
        if ((!best || entry < *best) && AnsiUpperCase(FromUtf8(entry)) == wanted) best = &entry;
    return best ? *best : std::string();
}

namespace {

// The drive letter of the current folder.
char CurrentDrive() {
    // GetCurrentDir is empty when the folder lies in no drive, which can happen once Z has a
    // folder of its own; Z is the answer then too.
    AnsiString cur = GetCurrentDir();
    return cur.size() >= 2 && cur[1] == ':' ? cur[0] : 'Z';
}

}  // namespace

// The environment decides first, for Z as well. With nothing set and HOME at /home/u, 'C' gives
// "/home/u/.local/share/zelmor/c". Callers compare the result as a prefix, so it carries no
// trailing slash unless it is "/".
std::string DriveFolder(char Letter) {
    char up = AsciiUpper(Letter);
    std::string name = std::string("ZELMOR_DRIVE_") + up;
    std::string v = Env(name.c_str());
    if (!v.empty()) return StripSlashes(v);
    if (up == 'Z') return "/";
    return DataHome() + "/zelmor/" + AsciiLower(up);
}

std::string UserFolder() {
    std::string v = Env("ZELMOR_USER_DIR");
    if (!v.empty()) return StripSlashes(v);
    return DataHome() + "/zelmor";
}

// Walks the path one component at a time, replacing each with the spelling found on disk while the
// folders exist. The result need not exist, so files about to be created can be mapped too. Empty
// and "\\server" paths give an empty result, which callers must treat as failure.
std::string MapPath(std::string_view WindowsPath) {
    std::string_view p = WindowsPath;
    if (p.empty()) return {};
    std::string base;
    std::string root;  // ".." never climbs above it
    size_t i = 0;
    if (p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':') {
        root = base = DriveFolder(p[0]);
        // Only the letter and colon are skipped, so "C:Datos" means the same as "C:\Datos".
        i = 2;
    } else if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) {
        return {};
    } else if (IsSep(p[0])) {
        root = base = DriveFolder(CurrentDrive());
    } else {
        // A relative path starts in the process's folder, and its ".." may go up as far as the
        // machine root.
        base = CurrentMachineDir();
        root = "/";
    }
    std::string path = base;
    // True while path is an existing folder, where a search for the next component makes sense.
    bool lookup = IsFolder(path);
    while (i < p.size()) {
        while (i < p.size() && IsSep(p[i])) ++i;
        size_t start = i;
        while (i < p.size() && !IsSep(p[i])) ++i;
        std::string_view part = p.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // path always extends root, so comparing lengths tells whether there is a component
            // left to remove.
            if (path.size() > root.size()) {
                size_t slash = path.find_last_of('/');
                // A slash at 0 means a folder directly under "/", where cutting would leave an
                // empty path.
                path = slash == 0 ? "/" : path.substr(0, slash);
                if (path.size() < root.size()) path = root;
            }
            // Going up can leave a missing component and return to a real folder, as in
            // "Nada\..\Datos", so the search may resume.
            lookup = IsFolder(path);
            continue;
        }
        std::string name;
        if (lookup) name = FindEntry(path, part);
        if (name.empty()) {
            name = ToUtf8(part);
            lookup = false;  // nothing exists below a component that does not
        }
        path = Join(path, name);
        // A component that is a file ends the search as well.
        if (lookup) lookup = IsFolder(path);
    }
    return path;
}

// Picks the drive with the longest root that contains the path; on a tie the letter listed first
// stays. With D at /srv/datos, "/srv/datos/x.txt" matches D with 10 characters against 1 for Z at
// "/", and the rest from position 11 gives "D:\x.txt". The path must be absolute, since the "/"
// case drops its first character.
AnsiString UnmapPath(std::string_view MachinePath) {
    std::string path = StripSlashes(std::string(MachinePath));
    // Drives named in the environment and C: first, the machine root last.
    std::vector<char> letters{'C'};
    for (char c = 'A'; c <= 'Y'; ++c) {
        std::string name = std::string("ZELMOR_DRIVE_") + c;
        if (c != 'C' && std::getenv(name.c_str())) letters.push_back(c);
    }
    letters.push_back('Z');
    char best = 0;
    std::string bestRoot;
    for (char c : letters) {
        std::string r = DriveFolder(c);
        // Both spellings are tried because getcwd reports the real path, while the drive may be
        // configured through a link.
        for (const std::string& root : {r, RealFolderPath(r)}) {
            // The added "/" stops "/srv/datos2" from counting as inside "/srv/datos".
            bool inside = root == "/" || path == root || path.rfind(root + "/", 0) == 0;
            if (inside && (best == 0 || root.size() > bestRoot.size())) {
                best = c;
                bestRoot = root;
            }
        }
    }
    if (!best) return {};
    // When path is the root itself, min keeps the start within the text and rest is empty, giving
    // "D:\".
    std::string rest =
        bestRoot == "/" ? path.substr(1) : path.substr(std::min(path.size(), bestRoot.size() + 1));
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return AnsiString(1, best) + ":\\" + FromUtf8(rest);
}

AnsiString ShownPath(std::string_view WindowsPath) {
    std::string_view p = WindowsPath;
    if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) return AnsiString(p);
    const bool hasDrive = p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':';
    if (DriveFolder(hasDrive ? p[0] : CurrentDrive()) != "/") return AnsiString(p);
    // The machine's own tree: its root is "/", and "\" separates as "/" does.
    AnsiString shown;
    if (hasDrive) {
        p.remove_prefix(2);
        // The root slash is put in once, so the separators after the colon are dropped.
        shown = "/";
        while (!p.empty() && IsSep(p.front())) p.remove_prefix(1);
    }
    shown += AnsiString(p);
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}

// The counterpart of ShownPath for machine paths: a Windows path is shown only if its drive has a
// folder other than "/".
AnsiString ShownMachinePath(std::string_view MachinePath) {
    if (MachinePath.empty()) return {};
    std::string full(MachinePath);
    if (full[0] != '/') full = Join(CurrentMachineDir(), full);
    const AnsiString windows = UnmapPath(full);
    if (!windows.empty() && DriveFolder(windows[0]) != "/") return windows;
    return FromUtf8(full);
}

AnsiString GetCurrentDir() {
    AnsiString dir = UnmapPath(CurrentMachineDir());
    // A drive root such as "D:\" has 3 characters and keeps its backslash, without which it would
    // no longer name the root.
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    return dir;
}

bool SetCurrentDir(std::string_view Dir) {
    std::string p = MapPath(Dir);
    // An empty path means that MapPath could not place Dir, and the current folder then stays as
    // it was.
    return !p.empty() && ::chdir(p.c_str()) == 0;
}

// Makes a full Windows path without checking that it exists; the current folder is consulted only
// when the drive or folder is missing. A "\\server" path gets its slashes turned and is otherwise
// returned as it came.
AnsiString ExpandFileName(std::string_view FileName) {
    AnsiString f(FileName);
    std::replace(f.begin(), f.end(), '/', '\\');
    AnsiString full;
    if (f.size() >= 2 && IsDriveLetter(f[0]) && f[1] == ':') {
        // This can double the backslash, as in "C:\\a"; the loop below drops the empty part.
        full = AnsiString(1, AsciiUpper(f[0])) + ":\\" + f.substr(2);
    } else if (f.size() >= 2 && f[0] == '\\' && f[1] == '\\') {
        return f;
    } else if (!f.empty() && f[0] == '\\') {
        full = AnsiString(1, CurrentDrive()) + ":" + f;
    } else {
        full = IncludeTrailingBackslash(GetCurrentDir()) + f;
    }
    // Resolve "." and ".." on the text; never above the drive root.
    std::vector<AnsiString> parts;
    // Starts after "C:\". For "C:\a\..\b" the parts go from a to none to b, giving "C:\b".
    size_t i = 3;
    while (i <= full.size()) {
        size_t j = full.find('\\', i);
        if (j == AnsiString::npos) j = full.size();
        AnsiString part = full.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    AnsiString out = full.substr(0, 3);
    for (size_t k = 0; k < parts.size(); ++k) out += (k ? "\\" : "") + parts[k];
    // A trailing backslash in the input is kept, except at the drive root, which already ends in
    // one.
    if (!parts.empty() && !f.empty() && f.back() == '\\') out += '\\';
    return out;
}

// --- name routines ---
namespace {
size_t LastDelimiter(std::string_view S, std::string_view Delims) {
    size_t p = S.find_last_of(Delims);
    return p;
}
}  // namespace

AnsiString ExtractFilePath(std::string_view FileName) {
    size_t p = LastDelimiter(FileName, "\\:");
    return p == std::string_view::npos ? AnsiString() : AnsiString(FileName.substr(0, p + 1));
}

// Drops the last backslash unless it belongs to a root: "C:\d\a.txt" gives "C:\d", but "C:\a.txt"
// gives "C:\".
AnsiString ExtractFileDir(std::string_view FileName) {
    size_t p = LastDelimiter(FileName, "\\:");
    if (p == std::string_view::npos) return {};
    if (p > 0 && FileName[p] == '\\' && FileName[p - 1] != '\\' && FileName[p - 1] != ':')
        return AnsiString(FileName.substr(0, p));
    return AnsiString(FileName.substr(0, p + 1));
}

AnsiString ExtractFileName(std::string_view FileName) {
    size_t p = LastDelimiter(FileName, "\\:");
    return AnsiString(p == std::string_view::npos ? FileName : FileName.substr(p + 1));
}

AnsiString ExtractFileExt(std::string_view FileName) {
    // Stopping at "\" and ":" too keeps a dot in a folder name from starting an extension:
    // "C:\v1.2\leeme" has none.
    size_t p = LastDelimiter(FileName, ".\\:");
    if (p == std::string_view::npos || FileName[p] != '.') return {};
    return AnsiString(FileName.substr(p));
}

// Only the last extension is replaced, so "a.tar.gz" with ".zip" gives "a.tar.zip". Extension must
// bring its own dot.
AnsiString ChangeFileExt(std::string_view FileName, std::string_view Extension) {
    size_t p = LastDelimiter(FileName, ".\\:");
    if (p == std::string_view::npos || FileName[p] != '.') p = FileName.size();
    return AnsiString(FileName.substr(0, p)) + AnsiString(Extension);
}

AnsiString IncludeTrailingBackslash(std::string_view S) {
    if (!S.empty() && S.back() == '\\') return AnsiString(S);
    return AnsiString(S) + "\\";
}

// Removes one backslash at most, and that of a root too: "C:\" becomes "C:".
AnsiString ExcludeTrailingBackslash(std::string_view S) {
    if (!S.empty() && S.back() == '\\') return AnsiString(S.substr(0, S.size() - 1));
    return AnsiString(S);
}

char FolderNameBadChar(std::string_view Name) {
    for (char c : Name) {
        // Where char is signed, accented letters are negative and would pass for control
        // characters without this cast.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return c;
    }
    return '\0';
}

// Returns the device that Name stands for, in upper case, or nothing: "com1.txt" gives "COM1".
AnsiString FolderNameDevice(std::string_view Name) {
    // Windows takes the part before the first dot, without the blanks that
    // end it, as the name: "con .txt" is the console as much as "CON" is.
    std::string_view stem = Name.substr(0, Name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    const AnsiString device = UpperCase(stem);
    static const char* const reserved[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* r : reserved)
        if (device == r) return device;
    // COM1 .. COM9 and LPT1 .. LPT9, and with the superscript digits 1, 2
    // and 3 of Windows-1252, which Windows takes for the same ports.
    const bool port = device.size() == 4 && (device.rfind("COM", 0) == 0 || device.rfind("LPT", 0) == 0);
    // With no port prefix the digit is '\0', which fails every test below.
    const char digit = port ? device[3] : '\0';
    if ((digit >= '1' && digit <= '9') || digit == '\xB9' || digit == '\xB2' || digit == '\xB3')
        return device;
    return {};
}

// The first test that fails names the fault, so the order matters: "a/b" is NotOneName although
// "/" is also a bad character, and "con " is TrailingBlank, not DeviceName.
TFolderNameFault FolderNameFault(std::string_view Name, std::string_view ParentFolder) {
    if (Name.empty()) return TFolderNameFault::Empty;
    if (Name == "." || Name == ".." || Name.find_first_of("\\/:") != std::string_view::npos)
        return TFolderNameFault::NotOneName;
    if (FolderNameBadChar(Name) != '\0') return TFolderNameFault::BadCharacter;
    if (Name.back() == ' ') return TFolderNameFault::TrailingBlank;
    if (Name.back() == '.') return TFolderNameFault::TrailingDot;
    if (!FolderNameDevice(Name).empty()) return TFolderNameFault::DeviceName;
    // The separator counts: "C:\Datos" and "Copia" make 8 + 1 + 5 = 14 characters.
    size_t joined =
        ParentFolder.empty() ? Name.size() : IncludeTrailingBackslash(ParentFolder).size() + Name.size();
    return joined <= static_cast<size_t>(MAX_PATH_LENGTH) ? TFolderNameFault::None
                                                          : TFolderNameFault::TooLong;
}

bool IsPlainFolderName(std::string_view Name, std::string_view ParentFolder) {
    return FolderNameFault(Name, ParentFolder) == TFolderNameFault::None;
}

AnsiString ProgramFileName() {
    std::error_code Error;
    // The error_code form reports failure without throwing, and the result is then empty.
    const auto Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
    return Error ? AnsiString() : UnmapPath(Exe.string());
}
