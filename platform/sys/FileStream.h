#pragma once
// A stream over a named file (Windows name, mapped by Paths.h), and the
// string-list file helpers that stand on it.
#include <string>
#include <string_view>

#include "platform/rtl/Streams.h"
#include "platform/sys/Files.h"

class TStrings;

// Mode: fmCreate (create or empty; EFCreateError "Cannot create file <name>")
// or fmOpenRead / fmOpenWrite / fmOpenReadWrite of an existing file
// (EFOpenError "Cannot open file <name>"), with any share mode. The name in
// the message is the one the program gave.
class TFileStream : public THandleStream {
public:
    TFileStream(std::string_view FileName, int Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    const AnsiString& FileName() const { return FFileName; }

private:
    AnsiString FFileName;
};

// A new file for FileName, written under a name of its own beside it, that
// takes FileName's place only at Commit and in one step: until then, and
// when the writer fails half-way, a file already there stays as it was and
// nobody sees the new one cut. Raises as fmCreate does (EFCreateError, with
// the name the program gave) before anything is written when the file could
// not be made there: its folder is missing or cannot be written, or a
// folder or a file the user may not write stands at the name. Freed without
// Commit, the new file goes. A run killed before that leaves it: the next
// replacing file of the same name removes the new files of runs that have
// ended (each is locked while its run lives, on this machine or another),
// so that none of them stands in the way.
class TReplacingFileStream : public THandleStream {
public:
    explicit TReplacingFileStream(std::string_view FileName);
    ~TReplacingFileStream() override;
    TReplacingFileStream(const TReplacingFileStream&) = delete;
    TReplacingFileStream& operator=(const TReplacingFileStream&) = delete;
    const AnsiString& FileName() const { return FFileName; }
    // The file, written whole, takes its name; EFCreateError (and the new
    // file gone, the old one kept) when it cannot.
    void Commit();

private:
    AnsiString FFileName;
    std::string FTarget, FNew;
    int FLock = -1;  // a second handle of the new file, which keeps its lock
    bool FCommitted = false;
};

// The lines of a text file (CR LF, LF or CR), and back with CR LF.
// Raise as TFileStream does.
void LoadStringsFromFile(TStrings& Strings, std::string_view FileName);
void SaveStringsToFile(const TStrings& Strings, std::string_view FileName);
// The whole file as bytes, and back.
void LoadMemoryFromFile(TMemoryStream& Stream, std::string_view FileName);
void SaveMemoryToFile(const TCustomMemoryStream& Stream, std::string_view FileName);
