// The engine's shared pieces: constants of the file layout, paths and
// companions, the errors it raises, and the memo block numbers of a record.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/DbfTableState.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Files.h"

using namespace DbfParts;

namespace DbfParts {

// Header bytes 12..27 and 30..31 are reserved in level 4. We keep there, for
// the files we write: the table id at 16 (the .mdx and .dbt carry it too, so
// an index made for another table of the same name is never trusted, and a
// companion a crash left under another name is found again), a checksum of
// the structure at 20 (a flipped byte in a field descriptor is refused instead
// of misreading every record) and this mark at 24. Byte 14 is the format's
// "incomplete transaction" flag: we set it while the .mdx lags behind; bytes
// 12..13 count those write sessions, so an older copy of the .mdx put back in
// place is not taken for the current one. Other dBase programs leave these
// bytes as they find them while they append, rewrite, delete or empty rows
// (the structure stays as it was), so nothing kept there may check what they
// change: the record count is checked against the file's size, as every
// reader does (RecordsHeld). Bytes 30..31 once held a check of the count;
// they are no longer read or written. The checksum covers the header and
// record lengths (8..11), the production index flag (28), the language
// driver (29) and the field descriptors, as every version of ours has
// written it; but another program may set the table's code page (byte 29)
// and leave the rest as it was, so the check takes the descriptors and the
// other bytes with any language driver (StructureMatches).
// (OwnMark, DbfTableState.h.)

bool KnownVersion(uint8_t V) {
    switch (V) {
    case 0x03:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB: return true;
    default: return false;
    }
}

bool ValidFieldName(std::string_view Name) {
    if (Name.empty() || Name.size() > 10) return false;
    if (!((Name[0] >= 'A' && Name[0] <= 'Z') || (Name[0] >= 'a' && Name[0] <= 'z'))) return false;
    for (char c : Name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool ValidWidth(char Type, int Length, int Decimals) {
    switch (Type) {
    case 'C': return Length >= 1 && Length <= 254 && Decimals == 0;
    case 'N':
    case 'F':
        return Length >= 1 && Length <= 20 && Decimals >= 0 && Decimals <= 15 &&
               (Decimals == 0 || Decimals <= Length - 2);
    case 'L': return Length == 1 && Decimals == 0;
    case 'D': return Length == 8 && Decimals == 0;
    case 'M': return Length == 10 && Decimals == 0;
    default: return false;
    }
}

std::string Normalize(const std::string& Path) {
    std::string full = Path;
    if (full.empty() || full[0] != '/') {
        char buf[4096];
        if (::getcwd(buf, sizeof buf)) full = std::string(buf) + "/" + full;
    }
    // Each opening of a table looks its path up: the parts are views of it,
    // and the result is put together once.
    std::vector<std::string_view> parts;
    const std::string_view whole = full;
    size_t at = 0;
    while (at <= whole.size()) {
        size_t slash = whole.find('/', at);
        if (slash == std::string_view::npos) slash = whole.size();
        const std::string_view part = whole.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) return "/";
    size_t length = 0;
    for (const std::string_view p : parts) length += 1 + p.size();
    std::string out;
    out.reserve(length);
    for (const std::string_view p : parts) {
        out += '/';
        out += p;
    }
    return out;
}

// Never destroyed: tables held by objects that die at exit still find it.
TRegistry& Registry() {
    union TForever {
        TRegistry Map;
        TForever() : Map() {}
        ~TForever() {}
    };
    static TForever registry;
    return registry.Map;
}

std::shared_ptr<TDbfTable> OpenInstance(TDbfFileSystem& Fs, const std::string& Real) {
    auto it = Registry().find({&Fs, Normalize(Real)});
    return it == Registry().end() ? nullptr : it->second.lock();
}

// "x/alum.dbf" -> "x/alum"; the extension with its dot -> ".dbf".
std::string StripExtension(const std::string& Path) {
    std::string name = DbfNameOf(Path);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? Path : Path.substr(0, Path.size() - (name.size() - dot));
}
std::string ExtensionOf(const std::string& Path) {
    std::string name = DbfNameOf(Path);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}
// A companion file keeps the letter case of the table's extension: ALUM.DBF
// goes with ALUM.MDX, alum.dbf with alum.mdx.
std::string CompanionPath(const std::string& DbfPath, const char* Ext) {
    std::string ext = ExtensionOf(DbfPath);
    bool upper = !ext.empty() && ext.size() > 1 && ext[1] >= 'A' && ext[1] <= 'Z';
    return StripExtension(DbfPath) + "." + (upper ? UpperCase(Ext) : std::string(Ext));
}
std::string FindCompanion(TDbfFileSystem& Fs, const std::string& DbfPath, const char* Ext) {
    return DbfFindFile(Fs, DbfFolderOf(DbfPath), DbfNameOf(StripExtension(DbfPath)) + "." + Ext);
}

[[noreturn]] void RaiseInUse(const std::string& Path) {
    DbfRaise(dbeInUse, "La tabla " + DbfTableName(Path) + " est\xE1 siendo usada por otro usuario");
}

[[noreturn]] void RaiseReplaced(const std::string& Path) {
    DbfRaise(dbeReplaced, "La tabla " + DbfTableName(Path) +
                              " ha sido sustituida por otro programa mientras estaba abierta: el "
                              "cambio no se ha guardado. Ci\xE9rrela y vuelva a abrirla.");
}

[[noreturn]] void RaiseHalfKept(const std::string& Path) {
    DbfRaise(dbeInterrupted, "La tabla " + DbfTableName(Path) +
                                 " tiene a medias un proceso que no se ha podido deshacer: el cambio no se "
                                 "ha guardado. Ci\xE9rrela y vuelva a abrirla, y se deshar\xE1 ese proceso.");
}

// Writing: a change refused; else a read of a record the view does not hold.
[[noreturn]] void RaiseRelaid(const std::string& Path, bool Writing) {
    DbfRaise(dbeRelaid, "Otro programa ha cambiado los campos de la tabla " + DbfTableName(Path) +
                            " mientras estaba abierta" + (Writing ? ": el cambio no se ha guardado." : ".") +
                            " Ci\xE9rrela y vuelva a abrirla.");
}

// A file that cannot be taken in now: another program is writing it anew,
// or is between a record and the count that shows it.
[[noreturn]] void RaiseBusy(const std::string& Path) {
    DbfRaise(dbeBusy, "Otro programa est\xE1 escribiendo la tabla " + DbfTableName(Path) +
                          " en este momento: no se ha guardado nada. Vuelva a intentarlo dentro de un "
                          "momento.");
}

// The path names the same file, but it holds another table now (another
// program copied one over it), or our table's header lost its mark.
[[noreturn]] void RaiseAdopted(const std::string& Path) {
    DbfRaise(dbeReplaced, "La tabla " + DbfTableName(Path) +
                              " ya no es la que se ley\xF3: otro programa ha puesto otra tabla en su lugar "
                              "o ha cambiado su cabecera. No se ha guardado nada; se muestran las filas "
                              "como est\xE1n ahora.");
}

// The memo file of the table is another now (a copy put in its place).
[[noreturn]] void RaiseMemoReplaced(const std::string& Path) {
    DbfRaise(dbeReplaced, "Otro programa ha sustituido el fichero de memos de la tabla " +
                              DbfTableName(Path) +
                              ": no se ha guardado nada. Se leer\xE1 de nuevo; repita el cambio si "
                              "sigue haciendo falta.");
}

// A batch none of whose changes was written: Tables, those it changed (may
// be empty); Why, what another program did to the table at Path.
[[noreturn]] void RaiseBatchDropped(const AnsiString& Tables, int Count, const std::string& Path,
                                    const AnsiString& Why) {
    DbfRaise(
        dbeInterrupted,
        "No se ha guardado ning\xFAn cambio de este proceso" +
            (Count == 0 ? AnsiString() : AnsiString(Count > 1 ? " (tablas " : " (tabla ") + Tables + ")") +
            ": mientras se preparaban, en la tabla " + DbfTableName(Path) + " " + Why +
            ". Las tablas quedan como las dej\xF3 el otro programa; vuelva a hacerlo.");
}

void RaiseBatchNotWritten(const AnsiString& Tables, int Count, const std::string& Path,
                          const AnsiString& Error, const AnsiString& Kept, int KeptCount,
                          const AnsiString& Left, int LeftCount) {
    const AnsiString which =
        Count == 0 ? AnsiString() : AnsiString(Count > 1 ? " (tablas " : " (tabla ") + Tables + ")";
    AnsiString text = "Este proceso no se ha guardado entero" + which +
                      ": no se ha podido escribir la tabla " + DbfTableName(Path) + " (" + Error + ")";
    if (KeptCount > 0)
        text +=
            ", y no se ha podido deshacer lo ya escrito en " +
            (KeptCount > 1 ? "las tablas " + Kept + ", que quedan con los cambios de este proceso a medias"
                           : "la tabla " + Kept + ", que queda con los cambios de este proceso a medias");
    if (LeftCount > 0)
        text += AnsiString(KeptCount > 0 ? "; " : ", y ") +
                "otro programa ha escrito despu\xE9s en lo que este proceso ya hab\xED"
                "a escrito, que queda como lo dej\xF3 ese programa: " +
                Left + ". Lo dem\xE1s se ha deshecho";
    DbfRaise(dbeInterrupted, text + (KeptCount + LeftCount > 1 ? ". Compru\xE9"
                                                                 "belas antes de seguir."
                                                               : ". Compru\xE9"
                                                                 "bela antes de seguir."));
}

// What a batch says of a table that another program shrank under it.
const char* const ShrunkUnderBatch = "otro programa ha borrado filas, o ha vaciado o reorganizado la tabla";
const char* const MemosGoneUnderBatch =
    "otro programa ha borrado filas con sus memos, o ha vaciado o reorganizado la tabla";
const char* const RowReplaced =
    ", o ha puesto otra en su lugar al borrar filas, o al vaciar o reorganizar la tabla";

namespace {

// The machine's boot id as the system tells it ("" where it does not).
const std::string& BootId() {
    static const std::string boot = [] {
        std::string id;
        if (FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "r")) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, f)) id = line;
            std::fclose(f);
        }
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        return id;
    }();
    return boot;
}

// When the process Pid started, in the system's ticks since the boot, as
// its stat tells it ("" when there is no such process).
std::string ProcessStart(long Pid) {
    if (Pid <= 0) return {};
    std::string stat;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(Pid) + "/stat").c_str(), "r")) {
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) stat.append(chunk, n);
        std::fclose(f);
    }
    // The start is the 20th field after the name, which ends at the last ')'.
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) return {};
    size_t at = name + 1;
    std::string start;
    for (int field = 0; field < 20 && at < stat.size(); ++field) {
        at = stat.find_first_not_of(' ', at);
        const size_t end = std::min(stat.find(' ', at), stat.size());
        if (field == 19) start = stat.substr(at, end - at);
        at = end;
    }
    return start;
}

// The namespace of process numbers this process sees them in (its inode).
uint64_t OwnPidNamespace() {
    struct stat st {};
    return ::stat("/proc/self/ns/pid", &st) == 0 ? uint64_t(st.st_ino) : 0;
}

}  // namespace

uint64_t ProcessIdentity(long Pid) {
    const std::string& boot = BootId();
    if (boot.empty() || Pid <= 0) return 0;
    const std::string start = ProcessStart(Pid);
    if (start.empty()) return 0;
    uint64_t sum = 0xCBF29CE484222325u;
    for (const char c : boot + "\n:" + start) sum = (sum ^ uint8_t(c)) * 0x100000001B3u;
    return sum == 0 ? 1 : sum;
}

TDbfWriter OwnWriter() {
    // Taken once per thread, and again in a forked process (another one).
    thread_local TDbfWriter own;
    const uint64_t pid = uint64_t(::getpid());
    if (own.Pid != pid) {
        own.Boot = BootId();
        own.Namespace = OwnPidNamespace();
        own.Start = std::strtoull(ProcessStart(long(pid)).c_str(), nullptr, 10);
        own.Pid = pid;
    }
    return own;
}

bool WriterHere(const TDbfWriter& W) {
    return !W.Boot.empty() && W.Namespace != 0 && W.Start != 0 && W.Boot == BootId() &&
           W.Namespace == OwnPidNamespace();
}

bool WriterLives(const TDbfWriter& W) {
    if (W.Pid == 0 || W.Pid > uint64_t(INT32_MAX)) return false;
    if (::kill(pid_t(W.Pid), 0) != 0 && errno != EPERM) return false;
    return std::strtoull(ProcessStart(long(W.Pid)).c_str(), nullptr, 10) == W.Start;
}

uint64_t OwnProcessIdentity() {
    // Taken once per thread, and again in a forked process (another one):
    // a side file's name is made more than once and must come out the same.
    thread_local long pid = 0;
    thread_local uint64_t identity = 0;
    const long now = long(::getpid());
    if (pid != now) {
        identity = ProcessIdentity(now);
        pid = now;
    }
    return identity;
}

bool WriterMayLive(long Pid, uint64_t Writer) {
    if (Pid <= 0 || (::kill(pid_t(Pid), 0) != 0 && errno != EPERM)) return false;
    if (Writer == 0) return true;
    const uint64_t lives = ProcessIdentity(Pid);
    return lives == 0 || lives == Writer;
}

// "t.mdx" -> "t.mdx.<pid>_<random>_<identity>.new": a side file of this
// process only (the random part tells apart processes of two machines with
// the same pid), with its ProcessIdentity in 16 hex digits, which a process
// given the same number later does not share ("t.mdx.<pid>_<random>.new"
// where the system does not tell it, as older versions named them all).
std::string SidePath(const std::string& Path) {
    const uint64_t identity = OwnProcessIdentity();
    if (identity == 0) return Path + "." + ProcessFileTag() + ".new";
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(identity));
    return Path + "." + ProcessFileTag() + "_" + hex + ".new";
}

void SideFileWriter(const std::string& Tag, long& Pid, uint64_t& Writer) {
    Pid = 0;
    Writer = 0;
    const size_t mark = Tag.find('_');
    if (mark == std::string::npos || mark == 0 || Tag.find_first_not_of("0123456789") != mark) return;
    Pid = std::strtol(Tag.c_str(), nullptr, 10);
    const size_t second = Tag.find('_', mark + 1);
    if (second == std::string::npos || Tag.size() - second - 1 != 16 ||
        Tag.find_first_not_of("0123456789abcdef", second + 1) != std::string::npos)
        return;
    Writer = std::strtoull(Tag.c_str() + second + 1, nullptr, 16);
}
// Side files of Ext: "t.mdx.new" (as older versions named them) or "t.mdx.<tag>.new".
bool IsSideFile(const std::string& LowerName, const std::string& Ext) {
    if (!LowerName.ends_with(".new")) return false;
    std::string rest = LowerName.substr(0, LowerName.size() - 4);
    if (rest.ends_with("." + Ext)) return true;
    auto dot = rest.find_last_of('.');
    return dot != std::string::npos && rest.substr(0, dot).ends_with("." + Ext);
}

// The write lock of a table that is not open in this program, held while its
// files are replaced, deleted or renamed; dbeInUse when a program writes it.
std::unique_ptr<TDbfFile> ClaimTable(TDbfFileSystem& Fs, const std::string& Real) {
    if (!Fs.IsWritable(Real)) return nullptr;  // nobody writes it either
    auto file = Fs.Open(Real, true);
    if (!file->Lock(WriteSlot, dbfLockExclusive)) RaiseInUse(Real);
    return file;
}

uint32_t NewTableId() {
    static std::mt19937 generator(std::random_device{}() ^
                                  uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    uint32_t id;
    do id = generator();
    while (id == 0);
    return id;
}

// The records of a file whose header counts Counted of them: those, and
// every whole record after them that starts as a record does (with its
// deletion flag), as a crash between a record and the count that shows it
// leaves them, or a header a bit flip took down. The end mark, or any other
// byte where a record would start, ends them: what lies beyond is no record.
uint32_t RecordsHeld(TDbfFile& File, uint32_t HeaderLength, uint32_t RecordLength, uint64_t Size,
                     uint32_t Counted) {
    uint32_t n = Counted;
    while (n < UINT32_MAX && uint64_t(HeaderLength) + (uint64_t(n) + 1) * RecordLength <= Size) {
        uint8_t flag = 0;
        if (File.Read(uint64_t(HeaderLength) + uint64_t(n) * RecordLength, &flag, 1) != 1 ||
            (flag != ' ' && flag != '*'))
            break;
        ++n;
    }
    return n;
}

uint32_t StructureChecksum(const uint8_t* Header, const std::vector<uint8_t>& Descriptors) {
    uint32_t sum = DbfChecksum(Header + 8, 4);
    sum = DbfChecksum(Header + 28, 2, sum);
    return DbfChecksum(Descriptors.data(), Descriptors.size(), sum);
}

bool StructureMatches(const uint8_t* Header, const std::vector<uint8_t>& Descriptors) {
    const uint32_t stored = DbfGet32(Header + 20);
    if (stored == StructureChecksum(Header, Descriptors)) return true;
    // The sum as written with the language driver the table had then.
    const uint32_t before = DbfChecksum(Header + 28, 1, DbfChecksum(Header + 8, 4));
    for (unsigned driver = 0; driver < 256; ++driver) {
        const uint8_t b = uint8_t(driver);
        if (b != Header[29] &&
            stored == DbfChecksum(Descriptors.data(), Descriptors.size(), DbfChecksum(&b, 1, before)))
            return true;
    }
    return false;
}

// Paths in messages take the form the user's messages show (DbfShownPath).
AnsiString Quoted(const std::string& Path) { return DbfShownPath(Path); }

// The expression of a key made of plain fields.
std::string FieldsExpression(const std::vector<std::string>& Names, bool Upper) {
    std::string joined;
    for (size_t i = 0; i < Names.size(); ++i) joined += (i ? "+" : "") + Names[i];
    return Upper ? "UPPER(" + joined + ")" : joined;
}

std::vector<std::string> SplitFields(std::string_view List) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at <= List.size()) {
        size_t semi = List.find(';', at);
        if (semi == std::string_view::npos) semi = List.size();
        std::string name = Trim(List.substr(at, semi - at));
        if (!name.empty()) names.push_back(UpperCase(name));
        at = semi + 1;
    }
    return names;
}

// Makes an order from a definition; null (with the reason) when this engine
// cannot keep it.
std::unique_ptr<TDbfOrdering> MakeOrdering(const std::vector<TDbfFieldDef>& Fields, const TDbfIndexSpec& Spec,
                                           bool Stored, AnsiString& Why) {
    auto o = std::make_unique<TDbfOrdering>();
    o->Name = UpperCase(Spec.Name);
    o->Descending = Spec.Descending;
    o->Stored = Stored;
    bool ok = Spec.Expression ? DbfCompileKeyExpression(Fields, Spec.Fields, o->Key, Why)
                              : DbfCompileKeyFields(Fields, Spec.Fields, Spec.CaseInsensitive, o->Key, Why);
    if (!ok) return nullptr;
    // A key of plain fields, all upper-cased or none, reads back as a field list.
    const auto& parts = o->Key.Parts;
    bool plain = std::all_of(parts.begin(), parts.end(), [](const TDbfKeyPart& p) { return p.Kind != 'S'; });
    bool allUpper = std::all_of(parts.begin(), parts.end(), [](const TDbfKeyPart& p) { return p.Upper; });
    bool noneUpper = std::none_of(parts.begin(), parts.end(), [](const TDbfKeyPart& p) { return p.Upper; });
    std::vector<std::string> names;
    for (const auto& p : parts) names.push_back(Fields[size_t(p.Field)].Name);
    if (plain && (allUpper || noneUpper)) {
        o->CaseInsensitive = allUpper;
        for (size_t i = 0; i < names.size(); ++i) o->FieldList += (i ? ";" : "") + names[i];
        o->Expression = Spec.Expression ? Trim(Spec.Fields) : FieldsExpression(names, allUpper);
    } else {
        o->IsExpression = true;
        o->CaseInsensitive = !noneUpper;
        o->Expression = Trim(Spec.Fields);
    }
    if (Stored && !o->Key.Storable) {
        Why = "la clave no cabe en un \xEDndice dBase: " + o->Expression;
        return nullptr;
    }
    return o;
}

// Flags, in a descriptor area of Fields fields, each field a tag of
// Orders[0 .. Tags) keys on alone, as it is: byte 31 says the field has a
// tag in the production index (other dBase readers look at it), byte 30 that
// the tag is descending (so that a lost .mdx is rebuilt with its direction).
void FlagFieldTags(uint8_t* Descriptors, size_t Fields,
                   const std::vector<std::unique_ptr<TDbfOrdering>>& Orders, size_t Tags) {
    for (size_t t = 0; t < Tags && t < Orders.size(); ++t) {
        const TDbfOrdering& o = *Orders[t];
        if (o.IsExpression || o.CaseInsensitive || o.Key.Parts.size() != 1) continue;
        const size_t field = size_t(o.Key.Parts[0].Field);
        if (field >= Fields) continue;
        uint8_t* d = Descriptors + 32 * field;
        d[DescIndexed] = 1;
        if (o.Descending) d[DescDescending] = 1;
    }
}

void RaiseNoField(const TDbfTableState& S, int Field) {
    DbfRaise(dbeFieldNotFound, "No hay campo n\xFAmero " + std::to_string(Field) + " en " + Quoted(S.Path));
}

uint64_t MemoNumberOf(const TDbfTableState& S, const char* Buffer, const TDbfFieldDef& F) {
    std::string text = Trim(Raw(Buffer, F));
    if (text.empty()) return 0;
    uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || number > UINT64_MAX / 100) {
            if (S.TableId != 0)
                DbfRaiseDamaged(S.Path, "n\xFAmero de bloque de memo no v\xE1lido en el campo " + F.Name);
            return 0;
        }
        number = number * 10 + uint64_t(c - '0');
    }
    return number;
}

uint64_t LargestMemoNumber(const TDbfFieldDef& F) {
    uint64_t last = 0;
    for (int d = 0; d < F.Length && d < 19; ++d) last = last * 10 + 9;
    return last;
}

uint64_t LastMemoBlock(const TDbfFieldDef& F) {
    return std::min<uint64_t>(LargestMemoNumber(F), 0xFFFFFFFFu);
}

[[noreturn]] void RaiseNoMoreMemos(const TDbfTableState& S, const TDbfFieldDef& F) {
    DbfRaise(dbeValueRange, "La tabla " + DbfTableName(S.Path) + " no admite m\xE1s memos en el campo " +
                                F.Name +
                                ": su fichero de memos ha llegado al mayor n\xFAmero de bloque que "
                                "se puede guardar. El memo no se ha guardado.");
}

void PutMemoBlock(char* Buffer, const TDbfFieldDef& F, uint64_t Block) {
    const std::string digits = std::to_string(Block);
    std::memset(Buffer + F.Offset, ' ', size_t(F.Length));
    std::memcpy(Buffer + F.Offset + F.Length - int(digits.size()), digits.data(), digits.size());
}

// Whether two record buffers hold the same row: the same deletion flag and
// the same value in every field, whatever bytes each was written in (a
// number or a text padded another way, Perl XBase's '?' for a blank
// logical). Memo fields are compared by their texts when Memos says so, and

}  // namespace DbfParts
