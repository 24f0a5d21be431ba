#pragma once
// The programs outside ours that some tests call: other dBase readers
// (python3-dbfread, python3-dbf, Perl XBase) and a private X server. The test
// command installs every one of them, so there a missing tool fails the test
// that needs it; elsewhere (a developer's machine without them) the test is
// skipped and says why.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Runs a shell command; gives its exit status and its standard output.
int RunCommand(const std::string& Command, std::string& Output);
// Text as one word of a shell command, whatever bytes it holds.
std::string ShellWord(const std::string& Text);
// A Python interpreter that can import Module, or "".
std::string PythonWith(const std::string& Module);
bool PerlHasXBase();
// What the Perl XBase reader makes of a tag of a .mdx: Field of each record
// (deleted ones skipped) in the tag's order, one a line. Gives its exit status
// (124 when it ran for over a minute: a tree it goes round in).
int PerlReadTag(const std::string& Dbf, const std::string& Mdx, const std::string& Tag,
                const std::string& Field, std::string& Output);
// What the Perl XBase reader finds seeking each of Keys along a tag, down its
// branches by their keys: Field of the first record (deleted ones skipped)
// whose key is not below it, one a line (an empty line where none is).
// Gives its exit status (124 after a minute, as PerlReadTag).
int PerlSeekTag(const std::string& Dbf, const std::string& Mdx, const std::string& Tag,
                const std::string& Field, const std::vector<std::string>& Keys, std::string& Output);

// Another dBase program writing a table in place: Writer is "python3-dbf"
// or "perl-xbase"; each step is "append:FIELD=value,...",
// "update:<record>:FIELD=value,..." (records from 1), "delete:<record>",
// "empty" (python3-dbf zaps the table; XBase has no such call, so it marks
// every record deleted) or "pack" (the deleted records go and the rows after
// them move up, the file cut after the last; XBase has no such call either,
// so its script moves the records itself), or "codepage:<name>" (python3-dbf
// alone: the table's code page set, as "cp850", in its header's byte 29). Values are Windows-1252 texts with
// no ',' or '='; a logical field takes T or F. Gives the writer's exit status; Output holds what it said.
int OtherWriterWrites(const std::string& Writer, const std::string& Dbf,
                      const std::vector<std::string>& Steps, std::string& Output);
// Another dBase program changing a table's layout, its rows kept: each
// change is "add:NAME TYPE WIDTH" (TYPE a dBase type letter; no width for
// L), "drop:NAME", or "retype:NAME TYPE WIDTH" (the field removed and added
// again, last, with the new type). Writer and the result as for
// OtherWriterWrites.
int OtherWriterChangesLayout(const std::string& Writer, const std::string& Dbf,
                             const std::vector<std::string>& Changes, std::string& Output);
// What another dBase program reads of a table: the named fields of each
// record not deleted, in stored order, one record a line with "|" between
// its fields, trailing blanks gone, in UTF-8. Writer and the result as for
// OtherWriterWrites (Output holds what it said when it fails).
int OtherWriterReads(const std::string& Writer, const std::string& Dbf,
                     const std::vector<std::string>& Fields, std::string& Output);
// Another program adds a field of its own to a table of Rows rows, EXTRA
// (C 10), and writes "E1", "E2" ... into it, then reads back Key and EXTRA
// of every row (as OtherWriterReads, into Output). Writer and the result as
// for OtherWriterWrites: 0 when all three steps went well.
int OtherWriterAddsExtraField(const std::string& Writer, const std::string& Dbf, int Rows,
                              const std::string& Key, std::string& Output);
// Another dBase program that holds a table open between its writes: Writer
// (as for OtherWriterWrites) opens the table, reading its header, when this
// is made, and writes each step it is told (as OtherWriterWrites takes
// them) by what it has held since, as such a program does; the table is
// closed when this goes, or at Close.
class TOtherWriterHeld {
public:
    TOtherWriterHeld(const std::string& Writer, const std::string& Dbf);
    ~TOtherWriterHeld();
    TOtherWriterHeld(const TOtherWriterHeld&) = delete;
    TOtherWriterHeld& operator=(const TOtherWriterHeld&) = delete;
    // Whether the writer has the table open (else Said tells why not).
    bool Opened() const;
    const std::string& Said() const { return FSaid; }
    // Writes one step; gives "ok", or what the writer said when it failed.
    std::string Writes(const std::string& Step);
    // Closes the table; the writer's exit status, and in Output what it
    // said as it closed.
    int Close(std::string& Output);

private:
    std::string Hear();
    int FPid = -1, FTo = -1, FFrom = -1;
    std::string FSaid;
};

// Runs another writer on the table as OtherWriterWrites does, failing the
// test when it fails; the file keeps the time that writer gave it.
void OtherWriterWritesNow(const std::string& Writer, const std::string& Dbf,
                          const std::vector<std::string>& Steps);
// The same in the very tick of our last write: the file's time is
// set back to what it was before the other program wrote, as a file system
// whose clock ticks every two seconds (a FAT stick) keeps it. Then neither
// the file's time nor, for a change in place, its size tells the change.
void OtherWriterWritesInOurTick(const std::string& Writer, const std::string& Dbf,
                                const std::vector<std::string>& Steps);
// Sets the file's modification time back to Before's after Change.
void InOurTick(const std::string& Path, const std::function<void()>& Change);

// The two writers, and whether one is installed.
extern const char* const OtherWriters[2];
bool OtherWriterAvailable(const std::string& Writer);

// True when the test command runs the suite: it sets ZELMOR_REQUIRE_TOOLS.
bool OutsideToolsRequired();

// Ends the test when a tool it needs is missing: a failure under the test
// command, a skip elsewhere.
#define ZELMOR_NEED_TOOL(Available, What)                                                                    \
    do {                                                                                                     \
        if (!(Available)) {                                                                                  \
            if (OutsideToolsRequired()) FAIL() << (What) << " is missing, and the test command installs it"; \
            GTEST_SKIP() << (What) << " is not installed";                                                   \
        }                                                                                                    \
    } while (false)
