/*
 * Parses ini text into sections and lines held in memory, answers reads and edits from them, and
 * rebuilds the text when the file is written. The typed reads and writes convert to and from text
 * and go through ReadString and WriteString. The reading and editing methods of TMemIniFile obtain
 * the entries through Data(), and each edit ends in Modified(); TIniFile overrides these two to
 * reload the file before an operation and save it after a change. Pointers into the entries
 * therefore last only until the next Data() call.
 */
#include "platform/sys/IniFiles.h"

#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/FileStream.h"
#include "platform/sys/Paths.h"

// The parsed file: sections in file order, each with its lines.
class TIniData {
public:
    struct Line {
        bool IsEntry = false;
        AnsiString Name, Value;  // entries
        AnsiString Raw;          // anything else, kept as read
    };
    // Sections that share a name stay separate here; Find answers with the first one.
    struct Section {
        AnsiString Name;
        bool Header = true;  // false for the lines before the first header
        std::vector<Line> Lines;
    };
    std::vector<Section> Sections;
    // Applied when a value is read, not when it is parsed, so the quotes stay in Value and are
    // written back unchanged. Parse leaves this flag alone, which lets it outlive a reload.
    bool StripQuotes = false;

    void Parse(std::string_view Text) {
        Sections.clear();
        TStringList lines;
        lines.SetText(Text);
        for (int i = 0; i < lines.Count(); ++i) {
            AnsiString raw = lines[i];
            AnsiString t = Trim(raw);
            // A line that opens with "[" but has no "]" is tested as an entry instead: "[a=b"
            // gives the name "[a".
            if (!t.empty() && t[0] == '[' && t.find(']') != AnsiString::npos) {
                // For "[ Main ]" rfind gives 7, so six characters are taken from position 1 and
                // trimmed to "Main".
                Sections.push_back(Section{Trim(t.substr(1, t.rfind(']') - 1)), true, {}});
                continue;
            }
            // Lines before the first header need a section so that Text can write them back. Its
            // Header is false, so Find never matches it.
            if (Sections.empty()) Sections.push_back(Section{"", false, {}});
            Line l;
            size_t eq = t.find('=');
            // Only the first "=" splits: "A = 1=2" gives the name "A" and the value "1=2". A line
            // with nothing before the "=" is kept raw.
            if (!t.empty() && t[0] != ';' && eq != AnsiString::npos && eq > 0) {
                l.IsEntry = true;
                l.Name = TrimRight(t.substr(0, eq));
                l.Value = TrimLeft(t.substr(eq + 1));
            } else {
                // The untrimmed line, so that its indentation survives a rewrite.
                l.Raw = raw;
            }
            Sections.back().Lines.push_back(std::move(l));
        }
    }

    AnsiString Text() const {
        AnsiString out;
        for (const Section& s : Sections) {
            if (s.Header) out += "[" + s.Name + "]\r\n";
            // Entries are rebuilt from their trimmed parts, so blanks around "=" do not survive a
            // rewrite.
            for (const Line& l : s.Lines) out += (l.IsEntry ? l.Name + "=" + l.Value : l.Raw) + "\r\n";
        }
        return out;
    }

    Section* Find(std::string_view Name) {
        for (Section& s : Sections)
            if (s.Header && AnsiSameText(s.Name, Name)) return &s;
        return nullptr;
    }

    Line* FindEntry(std::string_view Sec, std::string_view Ident) {
        Section* s = Find(Sec);
        if (!s) return nullptr;
        for (Line& l : s->Lines)
            if (l.IsEntry && AnsiSameText(l.Name, Ident)) return &l;
        return nullptr;
    }

    // Two characters are the least that can hold a pair, so a lone quote is returned as it is. For
    // 'a b' with its quotes, 5 characters, the 3 from position 1 are returned.
    AnsiString ValueOf(const Line& L) const {
        const AnsiString& v = L.Value;
        if (StripQuotes && v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
            return v.substr(1, v.size() - 2);
        return v;
    }

    void Write(std::string_view Sec, std::string_view Ident, std::string_view Value) {
        if (Line* l = FindEntry(Sec, Ident)) {
            l->Value = AnsiString(Value);
            return;
        }
        Section* s = Find(Sec);
        if (!s) {
            Sections.push_back(Section{AnsiString(Sec), true, {}});
            s = &Sections.back();
        }
        // After the last value of the section, before trailing comments or blanks.
        size_t at = s->Lines.size();
        while (at > 0 && !s->Lines[at - 1].IsEntry) --at;
        // No entry was found, so the new one goes to the end of the section, below its comments.
        // With the lines "A=1", a blank and "; x", the loop stops at 1 and the new entry lands
        // right after A.
        if (at == 0) at = s->Lines.size();
        Line l;
        l.IsEntry = true;
        l.Name = AnsiString(Ident);
        l.Value = AnsiString(Value);
        s->Lines.insert(s->Lines.begin() + static_cast<long>(at), std::move(l));
    }
};

namespace {
AnsiString ResolveIniName(std::string_view FileName) {
    if (FileName.find_first_of("\\/:") != std::string_view::npos) return AnsiString(FileName);
    return IncludeTrailingBackslash(UnmapPath(UserFolder())) + AnsiString(FileName);
}
}  // namespace

// --- typed values, for every kind of ini file ---
int TCustomIniFile::ReadInteger(std::string_view Section, std::string_view Ident, int Default) {
    // Trimmed here because removing quotes can expose blanks: in a TIniFile the value "' 5 '"
    // arrives as " 5 ".
    return StrToIntDef(Trim(ReadString(Section, Ident, "")), Default);
}

void TCustomIniFile::WriteInteger(std::string_view Section, std::string_view Ident, int Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(std::string_view Section, std::string_view Ident, bool Default) {
    // The default travels as 1 or 0, so text that is not a number, such as "yes", gives Default
    // back.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(std::string_view Section, std::string_view Ident, double Default) {
    return static_cast<double>(StrToFloatDef(Trim(ReadString(Section, Ident, "")), Default));
}

void TCustomIniFile::WriteFloat(std::string_view Section, std::string_view Ident, double Value) {
    WriteString(Section, Ident, FloatToStr(Value));
}

// --- TMemIniFile ---
TMemIniFile::TMemIniFile(std::string_view FileName)
    : TCustomIniFile(ResolveIniName(FileName)), FData(std::make_unique<TIniData>()) {
    Load();
}
// Defined here because unique_ptr needs the complete TIniData to delete it, and the header only
// declares that class.
TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Load() {
    if (!FileExists(FileName())) {
        // A missing file is no error; parsing nothing also drops the entries of an earlier load.
        FData->Parse("");
        return;
    }
    TStringList text;
    try {
        LoadStringsFromFile(text, FileName());
    } catch (const EStreamError&) {
        FData->Parse("");  // an unreadable file reads as an empty one
        return;
    }
    FData->Parse(text.Text());
}

void TMemIniFile::UpdateFile() {
    // Creating the file does not create its folder, which may be absent before the first write.
    ForceDirectories(ExtractFileDir(FileName()));
    try {
        // fmCreate empties an existing file, so the whole text is written and not just the change.
        TFileStream f(FileName(), fmCreate);
        f.WriteString(FData->Text());
    } catch (const EStreamError&) {
        throw EIniFileException("No se puede escribir el archivo " + ShownPath(FileName()));
    }
}

AnsiString TMemIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                   std::string_view Default) {
    // Fetched once: in a TIniFile a second Data() call would parse the file again and leave l
    // dangling.
    TIniData& d = Data();
    const TIniData::Line* l = d.FindEntry(Section, Ident);
    return l ? d.ValueOf(*l) : AnsiString(Default);
}

void TMemIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
    // Data() comes first, so a TIniFile applies the change to the present contents of the file
    // before Modified() saves them.
    Data().Write(Section, Ident, Value);
    Modified();
}

void TMemIniFile::ReadSection(std::string_view Section, TStrings& Strings) {
    Strings.BeginUpdate();
    Strings.Clear();
    if (TIniData::Section* s = Data().Find(Section))
        for (const auto& l : s->Lines)
            if (l.IsEntry) Strings.Add(l.Name);
    Strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& Strings) {
    Strings.BeginUpdate();
    Strings.Clear();
    for (const auto& s : Data().Sections)
        if (s.Header && Strings.IndexOf(s.Name) < 0) Strings.Add(s.Name);
    Strings.EndUpdate();
}

void TMemIniFile::ReadSectionValues(std::string_view Section, TStrings& Strings) {
    Strings.BeginUpdate();
    Strings.Clear();
    TIniData& d = Data();
    if (TIniData::Section* s = d.Find(Section))
        for (const auto& l : s->Lines)
            if (l.IsEntry) Strings.Add(l.Name + "=" + d.ValueOf(l));
    Strings.EndUpdate();
}

bool TMemIniFile::SectionExists(std::string_view Section) { return Data().Find(Section) != nullptr; }

bool TMemIniFile::ValueExists(std::string_view Section, std::string_view Ident) {
    return Data().FindEntry(Section, Ident) != nullptr;
}

void TMemIniFile::EraseSection(std::string_view Section) {
    TIniData& d = Data();
    // Every section of that name goes; removing just the first would let Find reach a later
    // duplicate.
    std::erase_if(d.Sections,
                  [&](const TIniData::Section& s) { return s.Header && AnsiSameText(s.Name, Section); });
    Modified();
}

void TMemIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
    TIniData& d = Data();
    // Duplicates of the key go too, but only in the first section of that name, the one that reads
    // use.
    if (TIniData::Section* s = d.Find(Section))
        std::erase_if(s->Lines,
                      [&](const TIniData::Line& l) { return l.IsEntry && AnsiSameText(l.Name, Ident); });
    Modified();
}

// --- TIniFile ---
TIniFile::TIniFile(std::string_view FileName) : TMemIniFile(FileName) { FData->StripQuotes = true; }

// If the file has vanished or cannot be read, no entries are left and reads give their defaults.
TIniData& TIniFile::Data() {
    Load();
    return *FData;
}
