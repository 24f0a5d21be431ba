/*
 * Drives Python and Perl programs through the shell so that tests can read, seek and change tables
 * with other dBase code. One-off calls build a command from an embedded script and words quoted by
 * ShellWord, then run it with RunCommand, which gives the exit status and output. TOtherWriterHeld
 * instead forks a writer that keeps its table open, and talks to it over two pipes, one line of
 * answer for each step. Which tools exist is found once per process and remembered.
 */
#include "tests/support/OutsideTools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

int RunCommand(const std::string& Command, std::string& Output) {
    Output.clear();
    // The redirection is added to the end of the text, so in a list or pipeline it covers just the
    // last command. A caller that wants the error text must group its command and redirect inside
    // the group.
    FILE* pipe = popen((Command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) Output.append(buf, n);
    int status = pclose(pipe);
    // -1 stands for a command ended by a signal, as for a pipe that could not be opened; a program
    // the shell cannot find gives 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PythonWith(const std::string& Module) {
    // Asked once per module: tests ask before every call of a tool.
    static std::map<std::string, std::string> found;
    auto known = found.find(Module);
    if (known != found.end()) return known->second;
    // Debian's interpreter first: another python3 on the PATH may lack the
    // Debian packages of the readers.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string out;
        if (RunCommand(std::string(python) + " -c 'import " + Module + "'", out) == 0)
            return found[Module] = python;
    }
    // A failure is remembered too, so a module installed while the tests run is not noticed.
    return found[Module] = "";
}

bool PerlHasXBase() {
    static const bool has = [] {
        std::string out;
        return RunCommand("perl -MXBase -e 1", out) == 0;
    }();
    return has;
}

namespace {

// Runs Body with the Perl XBase reader on a tag: the script opens the table
// Args[0] and a cursor along the tag Args[2] of the index Args[1] over the
// field Args[3] ($c), the rest of Args in @rest. A tree the reader cannot
// follow can send it round for ever: it is stopped after a minute, and the
// run fails (124).
int PerlOnTag(const char* Body, const std::vector<std::string>& Args, std::string& Output) {
    const std::string script = std::string("use XBase;"
                                           "my ($dbf, $mdx, $tag, $field, @rest) = @ARGV;"
                                           "my $t = new XBase $dbf or die XBase->errstr;"
                                           "my $c = $t->prepare_select_with_index([$mdx, $tag], $field) "
                                           "or die $t->errstr;") +
                               Body;
    // ShellWord's single quotes keep the shell from expanding the script's $ variables; the words
    // after it become @ARGV in the order of Args.
    std::string command = "timeout 60 perl -e " + ShellWord(script);
    for (const std::string& word : Args) command += " " + ShellWord(word);
    return RunCommand(command, Output);
}

}  // namespace

int PerlReadTag(const std::string& Dbf, const std::string& Mdx, const std::string& Tag,
                const std::string& Field, std::string& Output) {
    return PerlOnTag("while (my @r = $c->fetch) { print $r[0], \"\\n\"; }", {Dbf, Mdx, Tag, Field}, Output);
}

int PerlSeekTag(const std::string& Dbf, const std::string& Mdx, const std::string& Tag,
                const std::string& Field, const std::vector<std::string>& Keys, std::string& Output) {
    std::vector<std::string> args{Dbf, Mdx, Tag, Field};
    args.insert(args.end(), Keys.begin(), Keys.end());
    // Each key moves the same cursor anew and prints one line, found or not, so line n of Output
    // answers Keys[n - 1].
    return PerlOnTag(
        "for my $k (@rest) { $c->find_eq($k); my @r = $c->fetch; print @r ? $r[0] : \"\", \"\\n\"; }", args,
        Output);
}

std::string ShellWord(const std::string& Text) {
    std::string out = "'";
    // A quote closes the word, adds an escaped quote and opens the word again: it's becomes
    // 'it'\''s'. Empty text gives '', which still counts as an argument.
    for (char c : Text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

namespace {

// Both writers take the steps as OtherWriterWrites gives them (no single
// quote in either script: they travel inside one).
const char* const PythonWriter = R"(import os, sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_WRITE)
def values(text):
    out = {}
    for pair in text.split(","):
        name, _, value = pair.partition("=")
        name = name.lower()
        kind = chr(t.field_info(name)[0])
        if kind == "L":
            out[name] = value == "T"
        elif kind in "NF":
            out[name] = float(value) if "." in value else int(value)
        else:
            out[name] = value
    return out
def steps():
    # From the command line; or, held open, one a line from the test, each
    # answered when done.
    if sys.argv[2:] != ["--held"]:
        yield from (os.fsencode(a).decode("cp1252") for a in sys.argv[2:])
        return
    print("open", flush=True)
    while True:
        line = sys.stdin.buffer.readline()
        if not line:
            return
        yield line.rstrip(b"\n").decode("cp1252")
        print("ok", flush=True)
for step in steps():
    kind, _, rest = step.partition(":")
    if kind == "empty":
        t.zap()
    elif kind == "pack":
        t.pack()
    elif kind == "codepage":
        t.codepage = dbf.CodePage(rest)
    elif kind == "delete":
        dbf.delete(t[int(rest) - 1])
    elif kind == "append":
        t.append(values(rest))
    elif kind == "update":
        number, _, rest = rest.partition(":")
        with t[int(number) - 1] as r:
            for name, value in values(rest).items():
                r[name] = value
    else:
        raise SystemExit("unknown step " + step)
t.close()
)";

// Steps number records from 1, XBase from 0, hence the - 1. In pack, $n is the next free slot:
// with the second of three records deleted, record 2 moves to slot 1 and $n ends at 2. The end
// mark goes into slot 2, the last record becomes 1, and the file is cut one byte past that slot's
// start. The flush comes before the cut so that buffered bytes are not written after it. $| = 1
// sends each answer at once; without it a held test would wait for ever.
const char* const PerlWriter = R"(use XBase;
my $t = new XBase $ARGV[0] or die XBase->errstr;
sub fields {
    my %v;
    for my $pair (split /,/, $_[0]) {
        my ($n, $x) = split /=/, $pair, 2;
        $n = uc $n;
        $x = ($x eq "T" ? 1 : 0) if $t->field_type($n) eq "L";
        $v{$n} = $x;
    }
    return %v;
}
# From the command line; or, held open, one a line from the test, each
# answered when done.
my $held = "@ARGV[1 .. $#ARGV]" eq "--held";
$| = 1;
print "open\n" if $held;
my @steps = $held ? () : @ARGV[1 .. $#ARGV];
while (defined(my $step = $held ? <STDIN> : shift @steps)) {
    chomp $step;
    my ($kind, $rest) = split /:/, $step, 2;
    if ($kind eq "empty") {
        for my $r (0 .. $t->last_record) { $t->delete_record($r) or die $t->errstr; }
    } elsif ($kind eq "pack") {
        my $n = 0;
        for my $r (0 .. $t->last_record) {
            my $raw = $t->XBase::Base::read_record($r);
            next if substr($raw, 0, 1) eq "*";
            $t->XBase::Base::write_record($n, $raw) or die $t->errstr if $n != $r;
            $n++;
        }
        $t->XBase::Base::write_record($n, "\x1a") or die $t->errstr;
        $t->update_last_record($n - 1);
        $t->update_last_change;
        $t->{"fh"}->flush;
        truncate($t->{"fh"}, $t->get_record_offset($n) + 1) or die "truncate: $!";
    } elsif ($kind eq "delete") {
        $t->delete_record($rest - 1) or die $t->errstr;
    } elsif ($kind eq "append") {
        $t->set_record_hash($t->last_record + 1, fields($rest)) or die $t->errstr;
    } elsif ($kind eq "update") {
        my ($n, $v) = split /:/, $rest, 2;
        $t->update_record_hash($n - 1, fields($v)) or die $t->errstr;
    } else {
        die "unknown step $step";
    }
    print "ok\n" if $held;
}
$t->close or die $t->errstr;
)";

// The layout changes of OtherWriterChangesLayout. python3-dbf changes the
// table in place (keeping its header's other bytes); Perl XBase has no such
// call, so it makes a table of the new layout beside it, copies the rows and
// puts it in the table's place, as a user of it would.
const char* const PythonLayout = R"py(import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_WRITE)
for change in sys.argv[2:]:
    kind, _, rest = change.partition(":")
    name, _, spec = rest.partition(" ")
    if kind in ("drop", "retype"):
        t.delete_fields(name.lower())
    if kind in ("add", "retype"):
        kind, _, width = spec.partition(" ")
        t.add_fields(name.lower() + " " + kind + ("(" + width + ")" if width else ""))
t.close()
)py";

// The four arrays describe the fields in parallel, so a drop must splice all of them at the same
// place. Field names are compared exactly, so a change must spell them as the table does. Deleted
// rows are not copied. The rename comes last, after the new table is closed, so a failure before
// it leaves the old table in place.
const char* const PerlLayout = R"(use XBase;
my ($path, @changes) = @ARGV;
my $t = new XBase $path or die XBase->errstr;
my @names = $t->field_names;
my @types = $t->field_types;
my @lengths = $t->field_lengths;
my @decimals = $t->field_decimals;
for my $change (@changes) {
    my ($kind, $name, $type, $length) = split /[: ]/, $change;
    if ($kind eq "drop" or $kind eq "retype") {
        my ($at) = grep { $names[$_] eq $name } 0 .. $#names;
        splice @$_, $at, 1 for \@names, \@types, \@lengths, \@decimals;
    }
    if ($kind eq "add" or $kind eq "retype") {
        push @names, $name; push @types, $type; push @lengths, $length || 1; push @decimals, 0;
    }
}
my $new = XBase->create(name => "$path.new", field_names => \@names, field_types => \@types,
    field_lengths => \@lengths, field_decimals => \@decimals, codepage => 0x57) or die XBase->errstr;
for my $r (0 .. $t->last_record) {
    my %row = $t->get_record_as_hash($r);
    next if $row{_DELETED};
    delete $row{_DELETED};
    $new->set_record_hash($new->last_record + 1, %row) or die $new->errstr;
}
$new->close or die $new->errstr;
$t->close;
rename "$path.new.dbf", $path or die "rename: $!";
)";

// The readings of OtherWriterReads, each printing UTF-8.
const char* const PythonReader = R"py(import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
names = [n.lower() for n in sys.argv[2:]]
out = []
for r in t:
    if dbf.is_deleted(r):
        continue
    out.append("|".join("" if r[n] is None else str(r[n]).rstrip(" ") for n in names))
t.close()
sys.stdout.buffer.write("".join(line + "\n" for line in out).encode("utf-8"))
)py";

const char* const PerlReader = R"(use XBase; use Encode;
my ($path, @names) = @ARGV;
my $t = new XBase $path or die XBase->errstr;
for my $r (0 .. $t->last_record) {
    my ($deleted, @v) = $t->get_record($r, map { uc } @names);
    next if $deleted;
    print encode("UTF-8", decode("cp1252", join("|", map { my $x = defined $_ ? $_ : ""; $x =~ s/ +$//; $x } @v))), "\n";
}
$t->close;
)";

// The command that runs the writer's script on the table with the arguments.
std::string WriterCommand(const std::string& Writer, const char* Python, const char* Perl,
                          const std::string& Dbf, const std::vector<std::string>& Arguments) {
    // Any name but "python3-dbf" means Perl. Without a Python that has dbf the command would begin
    // with -c and fail, so ask OtherWriterAvailable first.
    std::string command = Writer == "python3-dbf" ? PythonWith("dbf") + " -c " + ShellWord(Python)
                                                  : "perl -e " + ShellWord(Perl);
    command += " " + ShellWord(Dbf);
    for (const std::string& argument : Arguments) command += " " + ShellWord(argument);
    return command;
}

// Runs the writer's script on the table with the arguments; its exit status.
int RunWriter(const std::string& Writer, const char* Python, const char* Perl, const std::string& Dbf,
              const std::vector<std::string>& Arguments, std::string& Output) {
    // The parentheses matter: RunCommand adds its own 2>/dev/null, which then applies to the
    // group, while the inner 2>&1 has already sent the writer's errors to Output.
    return RunCommand("(" + WriterCommand(Writer, Python, Perl, Dbf, Arguments) + " 2>&1)", Output);
}

}  // namespace

const char* const OtherWriters[2] = {"python3-dbf", "perl-xbase"};

int OtherWriterChangesLayout(const std::string& Writer, const std::string& Dbf,
                             const std::vector<std::string>& Changes, std::string& Output) {
    return RunWriter(Writer, PythonLayout, PerlLayout, Dbf, Changes, Output);
}

int OtherWriterReads(const std::string& Writer, const std::string& Dbf,
                     const std::vector<std::string>& Fields, std::string& Output) {
    return RunWriter(Writer, PythonReader, PerlReader, Dbf, Fields, Output);
}

int OtherWriterAddsExtraField(const std::string& Writer, const std::string& Dbf, int Rows,
                              const std::string& Key, std::string& Output) {
    if (int rc = OtherWriterChangesLayout(Writer, Dbf, {"add:EXTRA C 10"}, Output)) return rc;
    std::vector<std::string> steps;
    // Two rows give "update:1:EXTRA=E1" and "update:2:EXTRA=E2".
    for (int r = 1; r <= Rows; ++r)
        steps.push_back("update:" + std::to_string(r) + ":EXTRA=E" + std::to_string(r));
    if (int rc = OtherWriterWrites(Writer, Dbf, steps, Output)) return rc;
    // RunCommand clears Output at each run, so on success just this reading is left in it, and
    // after an early return what the failed step said.
    return OtherWriterReads(Writer, Dbf, {Key, "EXTRA"}, Output);
}

bool OtherWriterAvailable(const std::string& Writer) {
    return Writer == "python3-dbf" ? !PythonWith("dbf").empty() : PerlHasXBase();
}

int OtherWriterWrites(const std::string& Writer, const std::string& Dbf,
                      const std::vector<std::string>& Steps, std::string& Output) {
    // One process takes all the steps with the table open throughout. A failing step ends it, and
    // the steps before it are not undone.
    return RunWriter(Writer, PythonWriter, PerlWriter, Dbf, Steps, Output);
}

bool OutsideToolsRequired() {
    const char* v = std::getenv("ZELMOR_REQUIRE_TOOLS");
    return v && *v && std::string(v) != "0";
}

void InOurTick(const std::string& Path, const std::function<void()>& Change) {
    struct stat before {};
    // A failed ASSERT leaves this function alone, not the test: Change is then not run, and the
    // caller goes on unless it checks for the failure.
    ASSERT_EQ(::stat(Path.c_str(), &before), 0);
    Change();
    // The access time is left alone. The time is set by path, so it also reaches a new file that
    // Change has renamed into place.
    const timespec same[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), same, 0), 0);
}

void OtherWriterWritesNow(const std::string& Writer, const std::string& Dbf,
                          const std::vector<std::string>& Steps) {
    std::string said;
    ASSERT_EQ(OtherWriterWrites(Writer, Dbf, Steps, said), 0) << said;
}

void OtherWriterWritesInOurTick(const std::string& Writer, const std::string& Dbf,
                                const std::vector<std::string>& Steps) {
    InOurTick(Dbf, [&] { OtherWriterWritesNow(Writer, Dbf, Steps); });
}

TOtherWriterHeld::TOtherWriterHeld(const std::string& Writer, const std::string& Dbf) {
    const std::string command = WriterCommand(Writer, PythonWriter, PerlWriter, Dbf, {"--held"}) + " 2>&1";
    // down carries steps to the writer's input, up its answers and errors back.
    int down[2], up[2];
    if (::pipe(down) != 0) return;
    if (::pipe(up) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        return;
    }
    FPid = ::fork();
    if (FPid == 0) {
        ::dup2(down[0], 0);
        ::dup2(up[1], 1);
        // The child must drop its copy of down's write end, or it would never see its input end
        // when Close closes ours.
        for (int fd : {down[0], down[1], up[0], up[1]}) ::close(fd);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(down[0]);
    ::close(up[1]);
    FTo = down[1];
    FFrom = up[0];
    // Waits for the writer's first line: "open", the start of an error, or nothing if it ended
    // silently.
    FSaid = Hear();
}

TOtherWriterHeld::~TOtherWriterHeld() {
    std::string said;
    Close(said);
}

std::string TOtherWriterHeld::Hear() {
    std::string line;
    char c;
    // Reads byte by byte so that nothing after the line break is taken: later lines stay in the
    // pipe for the next Hear or for Close.
    while (FFrom >= 0 && ::read(FFrom, &c, 1) == 1) {
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

bool TOtherWriterHeld::Opened() const { return FSaid == "open"; }

std::string TOtherWriterHeld::Writes(const std::string& Step) {
    const std::string line = Step + "\n";
    // A pipe may take part of a line, so writing goes on from the bytes already sent.
    for (size_t done = 0; FTo >= 0 && done < line.size();) {
        const ssize_t n = ::write(FTo, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // The writer answers after it has done the step, so "ok" means it is ready for the next. After
    // a failure just the first line of the error comes here; Close gives the rest.
    return Hear();
}

int TOtherWriterHeld::Close(std::string& Output) {
    Output.clear();
    if (FPid <= 0) return -1;
    ::close(FTo);
    // The end of its input makes the writer leave its loop and close the table, so this must come
    // before the reading below, which waits for the writer's end. Output is drained before waitpid
    // so that a full pipe cannot hold the writer up.
    FTo = -1;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(FFrom, buf, sizeof buf)) > 0) Output.append(buf, size_t(n));
    ::close(FFrom);
    FFrom = -1;
    int status = 0;
    ::waitpid(FPid, &status, 0);
    // Marks the writer as gone: a second Close, such as the destructor's, returns -1 at once.
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
