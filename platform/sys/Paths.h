#pragma once
// The program speaks Windows paths ("C:\QTEMP\CURSOSt.DBF", "datos\alum.DBF");
// this unit maps them onto the machine's folders.
//
// - "\" and "/" both separate components; "." and ".." are resolved.
// - A drive letter maps to a folder: X: to $ZELMOR_DRIVE_X when set, else
//   ${XDG_DATA_HOME:-~/.local/share}/zelmor/x, except Z:, which is the
//   machine's root "/" unless $ZELMOR_DRIVE_Z says otherwise. So every folder
//   of the machine has a Windows name, and GetCurrentDir always answers one.
// - "\name" without a drive starts at the root of the current folder's drive;
//   a relative path starts at the current folder. Network names ("\\host\x")
//   map to nothing: every operation on them fails.
// - Existing components are found without regard to case (the locale fold:
//   "TIPOS.DBF" finds "tipos.dbf", "\xD1" finds "\xF1"); when two entries
//   differ only in case, the exact spelling wins, else the first in byte
//   order. New components keep the case the program gives.
// - Names are Windows-1252 inside the program and UTF-8 on the disk.
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"

// The longest path the program handles, without the terminating zero.
constexpr int MAX_PATH_LENGTH = 259;

// Which of a folder's Entries (names as the machine spells them, UTF-8) the
// Windows-1252 Name stands for by the rule above: the locale fold, the first
// match in byte order; "" when none. The exact spelling is the caller's to try
// first. The dBase engine finds its files by the same rule.
std::string FindEntryIgnoringCase(const std::vector<std::string>& Entries, std::string_view Name);

// The machine folder (UTF-8) for a Windows path; empty for a path that maps
// to nothing. Lookup stops at the first component that does not exist.
std::string MapPath(std::string_view WindowsPath);
// The Windows name of a machine folder or file (absolute, UTF-8 in): the
// drive whose folder holds it (C: and the drives set in the environment are
// tried before Z:).
AnsiString UnmapPath(std::string_view MachinePath);
// The folder a drive letter maps to (no trailing "/").
std::string DriveFolder(char Letter);
// The per-user folder of Zelmor: $ZELMOR_USER_DIR, else
// ${XDG_DATA_HOME:-~/.local/share}/zelmor. Ini files named without a folder
// and the registry file live here; it plays the part of the Windows folder.
std::string UserFolder();
// The running program's file as a Windows path ("Z:\usr\bin\zelmor").
AnsiString ProgramFileName();

// A path as the user's messages and captions show it, in Windows-1252. A
// path of a drive that is a folder of its own (C: and every other drive
// whose folder is not the machine's root) keeps the drive form the user
// knows it by ("C:\QTEMP\alumnost.dbf"); a path of the drive that is the
// machine's root (Z: unless $ZELMOR_DRIVE_Z says otherwise) is shown as this
// system writes it ("/home/ana/.local/share/zelmor/Listado de alumnos.pdf"),
// which the user can paste into a shell or find in a file manager. A path without a drive
// is taken on the current folder's drive (a relative one stays relative);
// network names stay as they are. Every message that names a file or a
// folder of this machine goes through one of the two.
AnsiString ShownPath(std::string_view WindowsPath);
// The same for a machine path (UTF-8; relative to the current folder when
// it does not start at "/").
AnsiString ShownMachinePath(std::string_view MachinePath);

// The current folder as a Windows path, without a trailing "\" (but "C:\"
// for a drive root).
AnsiString GetCurrentDir();
bool SetCurrentDir(std::string_view Dir);
// The absolute Windows path of a file name, resolved against the current folder.
AnsiString ExpandFileName(std::string_view FileName);

// --- name routines, on the text alone ---
AnsiString ExtractFilePath(std::string_view FileName);  // up to and including the last "\" or ":"
AnsiString ExtractFileDir(std::string_view FileName);   // the same without the "\" (but "C:\")
AnsiString ExtractFileName(std::string_view FileName);
AnsiString ExtractFileExt(std::string_view FileName);  // with its dot; "" when none
AnsiString ChangeFileExt(std::string_view FileName, std::string_view Extension);
AnsiString IncludeTrailingBackslash(std::string_view S);
AnsiString ExcludeTrailingBackslash(std::string_view S);

// A folder or file name the user typed, to be joined to a folder of ours:
// not empty, no separator, no drive, not "." or "..", none of the characters
// Windows refuses in names (< > : " / \ | ? * and control characters), no
// trailing blank or dot, not a device's name (CON, NUL, COM1, CONIN$ ...
// in any case, with or without blanks and an extension after it: "con .txt"),
// and the joined path not longer than 259 characters.
bool IsPlainFolderName(std::string_view Name, std::string_view ParentFolder = {});
// The first rule of IsPlainFolderName the name breaks, in that order.
enum class TFolderNameFault {
    None,
    Empty,
    NotOneName,     // a separator, a drive, "." or ".."
    BadCharacter,   // one Windows refuses (FolderNameBadChar tells which)
    TrailingBlank,  // a blank at the end
    TrailingDot,    // a dot at the end
    DeviceName,     // CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1..9, LPT1..9 (FolderNameDevice)
    TooLong,        // the joined path passes 259 characters
};
TFolderNameFault FolderNameFault(std::string_view Name, std::string_view ParentFolder = {});
// The Windows device a name stands for, in capitals ("CON" for "con .txt",
// "CONIN$", "COM\xB9"), or "" when it stands for none.
AnsiString FolderNameDevice(std::string_view Name);
// The first character of the name that Windows refuses in names, or '\0'.
char FolderNameBadChar(std::string_view Name);
