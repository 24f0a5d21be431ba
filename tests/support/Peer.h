#pragma once
// Another program on the same files, for the tests of two programs on one
// data folder: a child process forked from the test.
#include <functional>
#include <string>

// A child process running Body, talking with the test one line at a time.
// Fork it before the test opens any table (the child must start with none
// open; the tables it opens are its own), and let Body report through Say:
// the child's EXPECTs reach nobody.
class TPeer {
public:
    explicit TPeer(const std::function<void(TPeer&)>& Body);
    ~TPeer();
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;
    void Say(const std::string& Line);
    // The next line from the other side; "" when it has ended.
    std::string Hear();
    // Waits for the child to end; its exit status (1 after an exception in Body).
    int Finish();

private:
    int FPid = -1;
    int FIn = -1, FOut = -1;
};

// Another process of this machine that does nothing but live, until Finish
// or the object's end: a writer that lives, for the files that name theirs
// by its process number.
class TLivingProcess {
public:
    TLivingProcess();
    long Pid() const { return FPid; }
    // Ends it; its exit status, 0 when it lived as it should.
    int Finish() { return FPeer.Finish(); }

private:
    TPeer FPeer;
    long FPid;
};
