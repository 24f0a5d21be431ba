/*
 * Turns key presses into command numbers by searching ordered tables of key rows, and edits,
 * stores and reloads those tables. The processor owns the tables; a key goes through the translate
 * methods to TranslateWith, which hands it to ScanTable table by table until one answers, so table
 * order and row order both decide the result. Two-key sequences and the literal next key live in
 * the processor's state between calls, so keys must arrive one at a time and in order. In a form,
 * a table that bears a built-in name is stored as its differences from the built-in rows and
 * rebuilt from them on reading.
 */
#include "reportview/OvcCmd.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/classes/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/sys/FileStream.h"
#include "platform/sys/Paths.h"
#include "reportview/OvcData.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcMisc.h"

ZELMOR_IMPLEMENT_CLASS(TOvcCommandTable, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TOvcCommandProcessor, TPersistent)

namespace {

// Short names that keep the row tables below readable; C | S stands for both keys held together.
constexpr uint8_t S = ss_Shift, C = ss_Ctrl, A = ss_Alt, W = ss_Wordstar;

// A second key of 0 marks a single-stroke row; ScanTable tells it from a sequence by that value.
constexpr TOvcCmdRec Key(uint8_t Key1, uint8_t Shift1, uint16_t Cmd) { return {Key1, Shift1, 0, 0, Cmd}; }
// A WordStar sequence: Ctrl plus the first key, then the second key with or without Ctrl.
constexpr TOvcCmdRec Seq(char Key1, char Key2, uint16_t Cmd) {
    // Letters and digits equal their virtual key codes in upper case, so the characters can be
    // stored as keys directly. The ss_Wordstar flag is not compared literally: ScanTable lets it
    // stand for no shift key or Ctrl alone.
    return {uint8_t(Key1), C, uint8_t(Key2), W, Cmd};
}

// The same keys may not appear twice here, since the processor's constructor adds the rows through
// AddCommandRec, which throws on a repeat. Forms store just the differences from these rows, so a
// row added or changed here also shows up in tables read from forms saved before.
const TOvcCmdRec DefaultRows[] = {Key(VK_LEFT, 0, ccLeft),
                                  Key(VK_RIGHT, 0, ccRight),
                                  Key(VK_LEFT, C, ccWordLeft),
                                  Key(VK_RIGHT, C, ccWordRight),
                                  Key(VK_HOME, 0, ccHome),
                                  Key(VK_END, 0, ccEnd),
                                  Key(VK_DELETE, 0, ccDel),
                                  Key(VK_BACK, 0, ccBack),
                                  Key(VK_BACK, S, ccBack),
                                  Key(VK_PRIOR, C, ccTopOfPage),
                                  Key(VK_NEXT, C, ccBotOfPage),
                                  Key(VK_INSERT, 0, ccIns),
                                  Key('Z', C, ccUndo),
                                  Key(VK_BACK, A, ccRestore),
                                  Key(VK_UP, 0, ccUp),
                                  Key(VK_DOWN, 0, ccDown),
                                  Key(VK_RETURN, C, ccNewLine),
                                  Key(VK_LEFT, S, ccExtendLeft),
                                  Key(VK_RIGHT, S, ccExtendRight),
                                  Key(VK_HOME, S, ccExtendHome),
                                  Key(VK_END, S, ccExtendEnd),
                                  Key(VK_LEFT, C | S, ccExtWordLeft),
                                  Key(VK_RIGHT, C | S, ccExtWordRight),
                                  Key(VK_PRIOR, S, ccExtendPgUp),
                                  Key(VK_NEXT, S, ccExtendPgDn),
                                  Key(VK_UP, S, ccExtendUp),
                                  Key(VK_DOWN, S, ccExtendDown),
                                  Key(VK_HOME, C | S, ccExtFirstPage),
                                  Key(VK_END, C | S, ccExtLastPage),
                                  Key(VK_PRIOR, C | S, ccExtTopOfPage),
                                  Key(VK_NEXT, C | S, ccExtBotOfPage),
                                  Key(VK_DELETE, S, ccCut),
                                  Key('X', C, ccCut),
                                  Key(VK_INSERT, C, ccCopy),
                                  Key('C', C, ccCopy),
                                  Key(VK_INSERT, S, ccPaste),
                                  Key('V', C, ccPaste),
                                  Key(VK_PRIOR, 0, ccPrevPage),
                                  Key(VK_NEXT, 0, ccNextPage),
                                  Key(VK_HOME, C, ccFirstPage),
                                  Key(VK_END, C, ccLastPage),
                                  Key(VK_TAB, 0, ccTab),
                                  Key(VK_TAB, C, ccTab),
                                  Key('Z', C | S, ccRedo),
                                  Key('0', C, ccGotoMarker0),
                                  Key('1', C, ccGotoMarker1),
                                  Key('2', C, ccGotoMarker2),
                                  Key('3', C, ccGotoMarker3),
                                  Key('4', C, ccGotoMarker4),
                                  Key('5', C, ccGotoMarker5),
                                  Key('6', C, ccGotoMarker6),
                                  Key('7', C, ccGotoMarker7),
                                  Key('8', C, ccGotoMarker8),
                                  Key('9', C, ccGotoMarker9),
                                  Key('0', C | S, ccSetMarker0),
                                  Key('1', C | S, ccSetMarker1),
                                  Key('2', C | S, ccSetMarker2),
                                  Key('3', C | S, ccSetMarker3),
                                  Key('4', C | S, ccSetMarker4),
                                  Key('5', C | S, ccSetMarker5),
                                  Key('6', C | S, ccSetMarker6),
                                  Key('7', C | S, ccSetMarker7),
                                  Key('8', C | S, ccSetMarker8),
                                  Key('9', C | S, ccSetMarker9)};

// Ctrl+Q and Ctrl+K have no single-stroke row here: one placed before the sequences would hide
// them, and one placed after them would not be reached. Ctrl+P gives ccCtrlChar, which makes the
// next key literal.
const TOvcCmdRec WordStarRows[] = {
    Key('S', C, ccLeft),          Key('D', C, ccRight),         Key('E', C, ccUp),
    Key('X', C, ccDown),          Key('R', C, ccPrevPage),      Key('C', C, ccNextPage),
    Key('W', C, ccScrollUp),      Key('Z', C, ccScrollDown),    Key('A', C, ccWordLeft),
    Key('F', C, ccWordRight),     Seq('Q', 'S', ccHome),        Seq('Q', 'D', ccEnd),
    Key('G', C, ccDel),           Key('H', C, ccBack),          Key('Y', C, ccDelLine),
    Seq('Q', 'Y', ccDelEol),      Key('V', C, ccIns),           Key('T', C, ccDelWord),
    Key('P', C, ccCtrlChar),      Seq('Q', 'L', ccRestore),     Seq('Q', '0', ccGotoMarker0),
    Seq('Q', '1', ccGotoMarker1), Seq('Q', '2', ccGotoMarker2), Seq('Q', '3', ccGotoMarker3),
    Seq('Q', '4', ccGotoMarker4), Seq('Q', '5', ccGotoMarker5), Seq('Q', '6', ccGotoMarker6),
    Seq('Q', '7', ccGotoMarker7), Seq('Q', '8', ccGotoMarker8), Seq('Q', '9', ccGotoMarker9),
    Seq('K', '0', ccSetMarker0),  Seq('K', '1', ccSetMarker1),  Seq('K', '2', ccSetMarker2),
    Seq('K', '3', ccSetMarker3),  Seq('K', '4', ccSetMarker4),  Seq('K', '5', ccSetMarker5),
    Seq('K', '6', ccSetMarker6),  Seq('K', '7', ccSetMarker7),  Seq('K', '8', ccSetMarker8),
    Seq('K', '9', ccSetMarker9)};

// Several keys differ in meaning from the default rows: Ctrl+Left and Ctrl+Right move by pages
// instead of words, and Ctrl+Z gives ccRestore instead of ccUndo.
const TOvcCmdRec GridRows[] = {Key(VK_LEFT, 0, ccLeft),
                               Key(VK_RIGHT, 0, ccRight),
                               Key(VK_LEFT, C, ccPageLeft),
                               Key(VK_RIGHT, C, ccPageRight),
                               Key(VK_HOME, 0, ccHome),
                               Key(VK_END, 0, ccEnd),
                               Key(VK_DELETE, 0, ccDel),
                               Key(VK_BACK, 0, ccBack),
                               Key(VK_NEXT, C, ccBotOfPage),
                               Key(VK_PRIOR, C, ccTopOfPage),
                               Key(VK_INSERT, 0, ccIns),
                               Key('Z', C, ccRestore),
                               Key(VK_UP, 0, ccUp),
                               Key(VK_DOWN, 0, ccDown),
                               Key(VK_LEFT, S, ccExtendLeft),
                               Key(VK_RIGHT, S, ccExtendRight),
                               Key(VK_HOME, S, ccExtendHome),
                               Key(VK_END, S, ccExtendEnd),
                               Key(VK_LEFT, C | S, ccExtWordLeft),
                               Key(VK_RIGHT, C | S, ccExtWordRight),
                               Key(VK_PRIOR, S, ccExtendPgUp),
                               Key(VK_NEXT, S, ccExtendPgDn),
                               Key(VK_UP, S, ccExtendUp),
                               Key(VK_DOWN, S, ccExtendDown),
                               Key(VK_HOME, C | S, ccExtFirstPage),
                               Key(VK_END, C | S, ccExtLastPage),
                               Key(VK_PRIOR, C | S, ccExtTopOfPage),
                               Key(VK_NEXT, C | S, ccExtBotOfPage),
                               Key('X', C, ccCut),
                               Key('C', C, ccCopy),
                               Key('V', C, ccPaste),
                               Key(VK_PRIOR, 0, ccPrevPage),
                               Key(VK_HOME, C, ccFirstPage),
                               Key(VK_NEXT, 0, ccNextPage),
                               Key(VK_END, C, ccLastPage),
                               Key(VK_UP, C, ccTopLeftCell),
                               Key(VK_DOWN, C, ccBotRightCell),
                               Key(VK_F2, 0, ccTableEdit)};

// The built-in table of that name, or an empty one.
std::span<const TOvcCmdRec> BuiltIn(std::string_view Name) {
    // The match ignores case. A table renamed away from these three names has no built-in rows to
    // compare with, so it is then stored in full.
    if (SameText(Name, GetRvLibStr(SDefaultTable))) return DefCommandTable();
    if (SameText(Name, GetRvLibStr(SWordStarTable))) return DefWsCommandTable();
    if (SameText(Name, GetRvLibStr(SGridTable))) return DefGridCommandTable();
    return {};
}

// Reduces the platform's shift set to the flag bits used in the rows; other members of the set,
// such as mouse buttons, are dropped because ScanTable compares the flags for equality.
uint8_t FlagsOf(TShiftState Shift) {
    return uint8_t((Shift.Contains(ssShift) ? ss_Shift : 0) | (Shift.Contains(ssCtrl) ? ss_Ctrl : 0) |
                   (Shift.Contains(ssAlt) ? ss_Alt : 0));
}

// These keys send a key press of their own, for example Ctrl going down again between the two
// strokes of a sequence, and must not count as a stroke.
bool IsModifierKey(uint8_t Key) {
    return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Key == VK_CAPITAL || Key == VK_NUMLOCK ||
           Key == VK_SCROLL;
}

}  // namespace

// The spans look into static arrays, so they stay valid for the whole run and callers may keep
// them.
std::span<const TOvcCmdRec> DefCommandTable() { return DefaultRows; }
std::span<const TOvcCmdRec> DefWsCommandTable() { return WordStarRows; }
std::span<const TOvcCmdRec> DefGridCommandTable() { return GridRows; }

// --- TOvcCommandTable ---

TOvcCommandTable::TOvcCommandTable() : FTableName(GetRvLibStr(SUnknownTable)) {}

// Valid rows run from 0 to Count() - 1; anything else throws before the vector is touched.
void TOvcCommandTable::Check(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

// Adds without looking for the same keys; the processor's AddCommandRec is the way in that refuses
// duplicates. Answers the new row's index.
int TOvcCommandTable::AddRec(const TOvcCmdRec& Rec) {
    FRecords.push_back(Rec);
    return Count() - 1;
}

void TOvcCommandTable::InsertRec(int Index, const TOvcCmdRec& Rec) {
    // Index equal to Count() is allowed and appends; Check alone would refuse it.
    if (Index != Count()) Check(Index);
    FRecords.insert(FRecords.begin() + Index, Rec);
}

TOvcCmdRec TOvcCommandTable::GetCmdRec(int Index) const {
    Check(Index);
    return FRecords[size_t(Index)];
}

void TOvcCommandTable::PutCmdRec(int Index, const TOvcCmdRec& Rec) {
    Check(Index);
    FRecords[size_t(Index)] = Rec;
}

void TOvcCommandTable::Delete(int Index) {
    Check(Index);
    FRecords.erase(FRecords.begin() + Index);
}

void TOvcCommandTable::Exchange(int Index1, int Index2) {
    Check(Index1);
    Check(Index2);
    std::swap(FRecords[size_t(Index1)], FRecords[size_t(Index2)]);
}

// ToIndex is the row's place after the move. With rows a, b, c, d, Move(0, 2) first takes a out,
// leaving b, c, d, and then inserts it at 2, giving b, c, a, d.
void TOvcCommandTable::Move(int FromIndex, int ToIndex) {
    if (FromIndex == ToIndex) return;
    Check(FromIndex);
    Check(ToIndex);
    TOvcCmdRec rec = FRecords[size_t(FromIndex)];
    FRecords.erase(FRecords.begin() + FromIndex);
    FRecords.insert(FRecords.begin() + ToIndex, rec);
}

// Compares the keys and not the command, so callers can search with a record whose command is 0.
// Answers the first match, or -1.
int TOvcCommandTable::IndexOf(const TOvcCmdRec& Rec) const {
    for (int i = 0; i < Count(); ++i)
        if (FRecords[size_t(i)].SameKeys(Rec)) return i;
    return -1;
}

// The first line is the table's name and the rows follow. Whether the table is active is not
// saved.
void TOvcCommandTable::SaveToFile(std::string_view FileName) const {
    TStringList lines;
    lines.Add(FTableName);
    // The column widths leave at least one blank before each number, which the loader needs to
    // split them: a key has at most three digits in four places, a command at most five in six.
    for (const TOvcCmdRec& r : FRecords)
        lines.Add(Format("%4d%4d%4d%4d%6d", {r.Key1, r.Shift1, r.Key2, r.Shift2, r.Cmd}));
    SaveStringsToFile(lines, FileName);
}

void TOvcCommandTable::LoadFromFile(std::string_view FileName) {
    TStringList lines;
    LoadStringsFromFile(lines, FileName);
    // The rows are gathered apart and take over at the end, so a line that is refused leaves the
    // table as it was.
    std::vector<TOvcCmdRec> records;
    for (int i = 1; i < lines.Count(); ++i) {
        const AnsiString& line = lines.Strings(i);
        // Five numbers separated by blanks; the rest of the line is a comment,
        // and numbers missing at its end are 0.
        int64_t values[5] = {};
        size_t at = 0;
        for (int64_t& value : values) {
            while (at < line.size() && static_cast<unsigned char>(line[at]) <= ' ') ++at;
            // Leaving here keeps the remaining values at 0. A comment needs five numbers before
            // it: in "65 0 x" the x is read as the third number and refused.
            if (at >= line.size()) break;
            size_t end = at;
            while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
            AnsiString word = line.substr(at, end - at);
            // It throws on each call, so the code after a refusal runs with a good number only.
            auto refuse = [&](const char* What) {
                throw EInOutError(Format("%s, line %d: %s %s", {ShownPath(FileName), i + 1, word, What}));
            };
            if (!TryStrToInt64(word, value)) refuse("is not a number");
            // The fifth number is the command and has 16 bits; the other four are bytes. Checking
            // here is what lets the casts below keep the full value.
            const int64_t most = &value == &values[4] ? 65535 : 255;
            if (value < 0 || value > most)
                refuse(&value == &values[4] ? "does not fit a command (0 to 65535)"
                                            : "does not fit a key or its shift flags (0 to 255)");
            at = end;
        }
        records.push_back({uint8_t(values[0]), uint8_t(values[1]), uint8_t(values[2]), uint8_t(values[3]),
                           uint16_t(values[4])});
    }
    // An empty file gives an empty name and no rows. The active flag stays as it was.
    FTableName = lines.Count() > 0 ? lines.Strings(0) : AnsiString();
    FRecords = std::move(records);
}

// Reads the name, the active flag and a list of pairs, keys then command, in the order
// WriteCommandList writes them. The name must come first because it decides which built-in rows
// the pairs are applied to.
void TOvcCommandTable::ReadCommandList(TReader& Reader) {
    FTableName = Reader.ReadString();
    FIsActive = Reader.ReadBoolean();
    Reader.ReadListBegin();
    FRecords.clear();
    std::span<const TOvcCmdRec> builtIn = BuiltIn(FTableName);
    FRecords.assign(builtIn.begin(), builtIn.end());
    while (!Reader.EndOfList()) {
        int32_t keys = Reader.ReadInteger();
        int32_t command = Reader.ReadInteger();
        // Checked before the cast to 16 bits, which would otherwise turn 65536 into 0, the mark
        // for a removed row.
        if (command < 0 || command > 65535)
            throw EReadError("Command " + IntToStr(command) + " out of range in " + FTableName);
        TOvcCmdRec rec = CmdRecFromKeys(keys, uint16_t(command));
        // For a built-in table a pair with known keys changes that row in place, or removes it
        // when the command is 0, and new keys go to the end. Without built-in rows the pairs are
        // the whole table and are appended in their stored order.
        int at = builtIn.empty() ? -1 : IndexOf(rec);
        if (at < 0) FRecords.push_back(rec);
        else if (command != 0) FRecords[size_t(at)] = rec;
        else FRecords.erase(FRecords.begin() + at);
    }
    Reader.ReadListEnd();
}

// Stores a built-in table as differences. If the grid table has lost its F2 row, F2 is written
// with command 0 and reading removes it again; if Ctrl+Z has another command, that pair is written
// and replaces the built-in row. Unchanged rows are left out, so a new order among them is not
// kept.
void TOvcCommandTable::WriteCommandList(TWriter& Writer) const {
    Writer.WriteString(FTableName);
    Writer.WriteBoolean(FIsActive);
    Writer.WriteListBegin();
    std::span<const TOvcCmdRec> builtIn = BuiltIn(FTableName);
    if (!builtIn.empty()) {
        // Built-in rows this table lacks, as the key with command 0.
        for (const TOvcCmdRec& b : builtIn)
            if (IndexOf(b) < 0) {
                Writer.WriteInteger(b.Keys());
                Writer.WriteInteger(0);
            }
    }
    for (const TOvcCmdRec& r : FRecords) {
        // The whole record is compared here, command included, unlike IndexOf: a row with built-in
        // keys but another command must be written.
        if (std::find(builtIn.begin(), builtIn.end(), r) != builtIn.end()) continue;
        Writer.WriteInteger(r.Keys());
        Writer.WriteInteger(r.Cmd);
    }
    Writer.WriteListEnd();
}

void TOvcCommandTable::DefineProperties(TFiler* Filer) {
    // The last argument tells the filer whether there is anything to store; a table without rows
    // writes no such property.
    Filer->DefineProperty(
        "CommandList", [this](TReader& R) { ReadCommandList(R); },
        [this](TWriter& W) { WriteCommandList(W); }, Count() > 0);
}

// --- TOvcCommandProcessor ---

TOvcCommandProcessor::TOvcCommandProcessor() {
    // The order is the scan order, and just the default table starts active. The three names must
    // differ, because the rows are added by name and would otherwise land in the first table of
    // that name.
    struct {
        uint16_t Name;
        bool Active;
        std::span<const TOvcCmdRec> Rows;
    } const tables[] = {{SDefaultTable, true, DefCommandTable()},
                        {SWordStarTable, false, DefWsCommandTable()},
                        {SGridTable, false, DefGridCommandTable()}};
    for (const auto& t : tables) {
        AnsiString name = GetRvLibStr(t.Name);
        CreateCommandTable(name, t.Active);
        for (const TOvcCmdRec& r : t.Rows) AddCommandRec(name, r);
    }
    ResetCommandProcessor();
}

TOvcCommandProcessor::~TOvcCommandProcessor() { Clear(); }

// Takes ownership of Table from the first line on, so it is freed if a step before the hand-over
// throws. May change the table's name; a caller that needs the final one must read it back.
void TOvcCommandProcessor::Add(TOvcCommandTable* Table) {
    std::unique_ptr<TOvcCommandTable> owned(Table);
    AnsiString name = Table->TableName();
    // Only a name that is taken looks for a number: renaming a free
    // "Custom2" to "Custom1" because "Custom" exists would change the name
    // of a stored table each time its form is read.
    if (GetCommandTable(name)) {
        // Strips the number at the end but leaves at least one character, so a name made of digits
        // does not become empty.
        AnsiString base = name;
        while (base.size() >= 2 && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
        if (GetCommandTable(base)) {
            // Takes the first free number. With "Custom" and "Custom1" present, another "Custom1"
            // is cut to "Custom", finds 1 taken and becomes "Custom2".
            for (int n = 1;; ++n) {
                name = base + IntToStr(n);
                if (!GetCommandTable(name)) break;
            }
        } else {
            name = Table->TableName();
        }
    }
    Table->SetTableName(name);
    FTables.push_back(owned.release());
}

int TOvcCommandProcessor::CreateCommandTable(const AnsiString& TableName, bool Active) {
    auto* table = new TOvcCommandTable;
    table->SetTableName(TableName);
    table->SetIsActive(Active);
    Add(table);
    // Add appends, so the new table is the last one. Its name may carry a number if TableName was
    // taken.
    return Count() - 1;
}

TOvcCommandTable* TOvcCommandProcessor::GetTable(int Index) const {
    if (Index < 0 || Index >= Count()) throw ETableNotFound();
    return FTables[size_t(Index)];
}

void TOvcCommandProcessor::SetTable(int Index, TOvcCommandTable* Table) {
    // Owned before the index is checked, so a bad index throws without leaking the new table. The
    // old table is deleted, and pointers to it end here.
    std::unique_ptr<TOvcCommandTable> owned(Table);
    delete GetTable(Index);
    FTables[size_t(Index)] = owned.release();
}

void TOvcCommandProcessor::Exchange(int Index1, int Index2) {
    // Called for the range check: both indexes must be good before anything is swapped.
    GetTable(Index1);
    GetTable(Index2);
    std::swap(FTables[size_t(Index1)], FTables[size_t(Index2)]);
}

TOvcCommandTable* TOvcCommandProcessor::GetCommandTable(std::string_view TableName) const {
    int i = GetCommandTableIndex(TableName);
    return i < 0 ? nullptr : FTables[size_t(i)];
}

// Ignores case and answers the first table in scan order, or -1.
int TOvcCommandProcessor::GetCommandTableIndex(std::string_view TableName) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(FTables[size_t(i)]->TableName(), TableName)) return i;
    return -1;
}

// The throwing counterpart of GetCommandTable, for methods that cannot go on without the table.
TOvcCommandTable& TOvcCommandProcessor::Named(std::string_view TableName) const {
    TOvcCommandTable* table = GetCommandTable(TableName);
    if (!table) throw ETableNotFound();
    return *table;
}

int TOvcCommandProcessor::GetCommandCount(std::string_view TableName) const {
    return Named(TableName).Count();
}

int TOvcCommandProcessor::AddCommand(std::string_view TableName, uint8_t Key1, uint8_t Shift1, uint8_t Key2,
                                     uint8_t Shift2, uint16_t Command) {
    return AddCommandRec(TableName, TOvcCmdRec{Key1, Shift1, Key2, Shift2, Command});
}

int TOvcCommandProcessor::AddCommandRec(std::string_view TableName, const TOvcCmdRec& Rec) {
    TOvcCommandTable& table = Named(TableName);
    // Refuses the keys even when the command differs. To give keys a new command, delete the row
    // first or replace it in the table.
    if (table.IndexOf(Rec) >= 0) throw EDuplicateCommand();
    return table.AddRec(Rec);
}

void TOvcCommandProcessor::DeleteCommand(std::string_view TableName, uint8_t Key1, uint8_t Shift1,
                                         uint8_t Key2, uint8_t Shift2) {
    TOvcCommandTable& table = Named(TableName);
    // The command is left 0 because the search goes by keys. Keys that are not in the table are
    // passed over quietly, while an unknown table throws.
    int i = table.IndexOf(TOvcCmdRec{Key1, Shift1, Key2, Shift2, 0});
    if (i >= 0) table.Delete(i);
}

void TOvcCommandProcessor::ChangeTableName(std::string_view OldName, const AnsiString& NewName) {
    // The new name is not compared with those of other tables. Renaming a built-in table also
    // means that a form stores its rows in full from then on.
    Named(OldName).SetTableName(NewName);
}

void TOvcCommandProcessor::Delete(int Index) {
    delete GetTable(Index);
    FTables.erase(FTables.begin() + Index);
}

void TOvcCommandProcessor::DeleteCommandTable(std::string_view TableName) {
    // Called for its exception, so Delete gets a valid index.
    Named(TableName);
    Delete(GetCommandTableIndex(TableName));
}

void TOvcCommandProcessor::Clear() {
    for (TOvcCommandTable* t : FTables) delete t;
    FTables.clear();
}

// Puts the named tables first by swapping. With Default, WordStar, Grid and the names Grid,
// Default, the first step gives Grid, WordStar, Default and the second Grid, Default, WordStar. An
// unknown name leaves its place as it is.
void TOvcCommandProcessor::SetScanPriority(std::span<const AnsiString> Names) {
    for (size_t i = 0; i < Names.size() && i < FTables.size(); ++i) {
        int j = GetCommandTableIndex(Names[i]);
        if (j >= 0 && size_t(j) != i) Exchange(static_cast<int>(i), j);
    }
}

int TOvcCommandProcessor::LoadCommandTable(std::string_view FileName) {
    auto table = std::make_unique<TOvcCommandTable>();
    // Loaded before it joins the list: if the file is refused, the table is freed and the
    // processor is unchanged.
    table->LoadFromFile(FileName);
    Add(table.release());
    return Count() - 1;
}

void TOvcCommandProcessor::SaveCommandTable(std::string_view TableName, std::string_view FileName) {
    // An unknown name writes no file and raises nothing.
    if (TOvcCommandTable* table = GetCommandTable(TableName)) table->SaveToFile(FileName);
}

// State, key and shift belong together: while a sequence is pending, key and shift are its first
// stroke. Save and restore the three as a unit.
void TOvcCommandProcessor::GetState(TOvcProcessorState& State, uint8_t& Key, uint8_t& Shift) const {
    State = FState;
    Key = FKey;
    Shift = FShift;
}

void TOvcCommandProcessor::SetState(TOvcProcessorState State, uint8_t Key, uint8_t Shift) {
    FState = State;
    FKey = Key;
    FShift = Shift;
}

// Keeps the list's order, which is the order of the search. The pointers are borrowed and last
// until a table is deleted.
std::vector<TOvcCommandTable*> TOvcCommandProcessor::ActiveTables() const {
    std::vector<TOvcCommandTable*> tables;
    for (TOvcCommandTable* t : FTables)
        if (t->IsActive()) tables.push_back(t);
    return tables;
}

// Follows the order of Names, not of the list, and takes inactive tables too. Unknown names are
// skipped.
std::vector<TOvcCommandTable*> TOvcCommandProcessor::NamedTables(std::span<const AnsiString> Names) const {
    std::vector<TOvcCommandTable*> tables;
    for (const AnsiString& name : Names)
        if (TOvcCommandTable* t = GetCommandTable(name)) tables.push_back(t);
    return tables;
}

uint16_t TOvcCommandProcessor::Translate(const TMessage& Msg) {
    // The low byte of WParam is the virtual key. The message carries no shift state, so that is
    // read separately; TranslateKey takes it from its caller instead.
    return TranslateWith(ActiveTables(), uint8_t(Msg.WParam & 0xFF), GetShiftFlags());
}

uint16_t TOvcCommandProcessor::TranslateKey(WORD Key, TShiftState Shift) {
    return TranslateWith(ActiveTables(), uint8_t(Key & 0xFF), FlagsOf(Shift));
}

uint16_t TOvcCommandProcessor::TranslateUsing(std::span<const AnsiString> TableNames, const TMessage& Msg) {
    return TranslateWith(NamedTables(TableNames), uint8_t(Msg.WParam & 0xFF), GetShiftFlags());
}

uint16_t TOvcCommandProcessor::TranslateKeyUsing(std::span<const AnsiString> TableNames, WORD Key,
                                                 TShiftState Shift) {
    return TranslateWith(NamedTables(TableNames), uint8_t(Key & 0xFF), FlagsOf(Shift));
}

// The first fitting row wins, and the state changes only on a match. Ctrl+Q meets a sequence row,
// is remembered and answers ccSequencePending; S, with or without Ctrl, then fits the row Q, S and
// answers ccHome. Shift+S fits no row and answers ccNone, which lets the caller try the next
// table.
uint16_t TOvcCommandProcessor::ScanTable(const TOvcCommandTable& Table, uint8_t Key, uint8_t Shift) {
    for (int i = 0; i < Table.Count(); ++i) {
        const TOvcCmdRec r = Table.GetCmdRec(i);
        if (FState == stPartial) {
            // Only the keys of the first stroke are remembered, not its table, so another table in
            // the search can complete the sequence.
            if (r.Key1 != FKey || r.Shift1 != FShift || r.Key2 != Key) continue;
            if (r.Shift2 != Shift && !(r.Shift2 == ss_Wordstar && (Shift == 0 || Shift == ss_Ctrl))) continue;
            // The sequence is over, so the first stroke is cleared. After ccCtrlChar the next key
            // is to pass untranslated.
            SetState(r.Cmd == ccCtrlChar ? stLiteral : stNone, 0, 0);
            return r.Cmd;
        }
        if (r.Key1 != Key || r.Shift1 != Shift) continue;
        // The first row with this stroke decides. A single-stroke row further down with the same
        // keys is not looked at.
        if (r.Key2 != 0) {
            SetState(stPartial, Key, Shift);
            return ccSequencePending;
        }
        if (r.Cmd == ccCtrlChar) FState = stLiteral;
        return r.Cmd;
    }
    return ccNone;
}

uint16_t TOvcCommandProcessor::TranslateWith(const std::vector<TOvcCommandTable*>& Tables, uint8_t Key,
                                             uint8_t Shift) {
    // Must come before the literal test: pressing Ctrl or Shift on the way to the next key would
    // otherwise use up the literal state or fail a pending sequence.
    if (IsModifierKey(Key)) return FState == stPartial ? ccSequencePending : ccNotACommand;
    // The key after ccCtrlChar is reported as no command, whatever the tables say, and the state
    // ends with that one key.
    if (FState == stLiteral) {
        ResetCommandProcessor();
        return ccNotACommand;
    }
    // Noted before the reset below, which clears the state that tells a failed sequence from an
    // ordinary key.
    const bool partial = FState == stPartial;
    for (TOvcCommandTable* t : Tables)
        if (uint16_t command = ScanTable(*t, Key, Shift); command != ccNone) return command;
    ResetCommandProcessor();
    // The stroke that breaks a sequence is not tried again as a first stroke: Ctrl+Q followed by
    // Left gives ccSequenceFailed, not ccLeft.
    return partial ? ccSequenceFailed : ccNotACommand;
}

void TOvcCommandProcessor::ReadTableList(TReader& Reader) {
    Reader.ReadListBegin();
    // The stored list replaces the tables present, including those the constructor made; otherwise
    // Add would meet their names again and number the stored ones.
    Clear();
    while (!Reader.EndOfList()) {
        auto table = std::make_unique<TOvcCommandTable>();
        // The table belongs to the pointer until Add takes it, so an exception while reading frees
        // it. Tables read before it stay in the list, in stored order.
        table->ReadCommandList(Reader);
        Add(table.release());
    }
    Reader.ReadListEnd();
}

void TOvcCommandProcessor::WriteTableList(TWriter& Writer) const {
    Writer.WriteListBegin();
    // Each table writes its own name, flag and closed list, which lets the reader go on table by
    // table until the outer list ends. Tables without rows are written here too.
    for (const TOvcCommandTable* t : FTables) t->WriteCommandList(Writer);
    Writer.WriteListEnd();
}

void TOvcCommandProcessor::DefineProperties(TFiler* Filer) {
    Filer->DefineProperty(
        "TableList", [this](TReader& R) { ReadTableList(R); }, [this](TWriter& W) { WriteTableList(W); },
        Count() > 0);
}
