#include "platform/sys/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/StringList.h"
#include "platform/sys/Paths.h"

namespace {
[[noreturn]] void CannotCreate(std::string_view FileName) {
    throw EFCreateError("No se puede crear el archivo " + ShownPath(FileName));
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
    // Beside the target, so that the rename stays on its file system; a name
    // no other writer holds (two programs may export to one folder).
    for (int n = 0; FHandle < 0 && n < 100; ++n) {
        FNew = FTarget + ".zelmor-new" + (n ? std::to_string(n) : std::string());
        FHandle = ::open(FNew.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FHandle < 0 && errno != EEXIST) break;
    }
    if (FHandle < 0) CannotCreate(FFileName);
}

TReplacingFileStream::~TReplacingFileStream() {
    if (FHandle >= 0) ::close(FHandle);
    if (!FCommitted) ::unlink(FNew.c_str());
}

void TReplacingFileStream::Commit() {
    const int h = FHandle;
    FHandle = -1;
    if (::close(h) != 0 || ::rename(FNew.c_str(), FTarget.c_str()) != 0) CannotCreate(FFileName);
    FCommitted = true;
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
