#pragma once
// A size no file of this process may grow past, for one scope: a disk that
// fills, as the writer meets it (a write past the limit fails with EFBIG
// instead of the signal that would stop the process). The limit and the
// signal's handling are put back at the scope's end.
#include <csignal>
#include <cstdint>

#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(uintmax_t Bytes) : FSignal(::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit room = FSaved;
        room.rlim_cur = rlim_t(Bytes);
        ::setrlimit(RLIMIT_FSIZE, &room);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        ::signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    sighandler_t FSignal;
    rlimit FSaved{};
};
