/*
 * Keeps a list of text entries between runs, as one binary value in the current user's registry or
 * as numbered keys in an ini section, and merges the stored entries into a list of items.
 * LoadAndMerge fills the entries and sets the loaded flag, and the destructor saves only when that
 * flag is set. Loading and saving both ask HasStorage first, so the section and a usable file name
 * have to be in place before either does anything. Entries run oldest first, which is why trimming
 * takes them from the front.
 */
#include "dataaware/wwhistorylist.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "dataaware/Wwintl.h"
#include "dataaware/wwstr.h"
#include "platform/sys/IniFiles.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Registry.h"

ZELMOR_IMPLEMENT_ENUM(TwwStorageType, "stRegistry", "stIniFile")
ZELMOR_IMPLEMENT_CLASS(TwwHistoryList, TPersistent)

TwwHistoryList::TwwHistoryList() : FEntries(std::make_unique<TStringList>()) {}

TwwHistoryList::~TwwHistoryList() {
    // Without the FLoaded test, a list that was never read would replace the stored history with
    // an empty one. FOwner is followed here, so it must still be alive when the list goes.
    if (FLoaded && !(FOwner && FOwner->ComponentState().Contains(csDesigning))) {
        try {
            Save();
        } catch (...) {
            // The history is lost for this run; the control still goes.
        }
    }
}

void TwwHistoryList::DescribeProperties(TPropertyTable& T) {
    using H = TwwHistoryList;
    T.Property("Section", &H::Section, &H::SetSection);
    T.Property("FileName", &H::FileName, &H::SetFileName);
    T.Property("MaxSize", &H::MaxSize, &H::SetMaxSize).Default(-1);
    T.Property("StorageType", &H::StorageType, &H::SetStorageType).Default(stIniFile);
    T.Property("Enabled", &H::Enabled, &H::SetEnabled).Default(false);
    T.Property("MRUEnabled", &H::MRUEnabled, &H::SetMRUEnabled).Default(false);
    T.Property("MRUMaxSize", &H::MRUMaxSize, &H::SetMRUMaxSize).Default(2);
}

AnsiString TwwHistoryList::FileName() const {
    if (!FFileName.empty()) return FFileName;
    if (DefaultIntl && !DefaultIntl->IniFileName().empty()) return DefaultIntl->IniFileName();
    // Registry storage gets no fallback name: without a key it counts as having no storage.
    if (FStorageType == stIniFile && FOwner && !FOwner->ComponentState().Contains(csDesigning))
        return ProgramIniFileName();
    return {};
}

AnsiString ProgramIniFileName() {
    // A program here has no ".exe": its whole name is the stem then.
    const AnsiString name = ExtractFileName(ProgramFileName());
    return (name.find('.') == AnsiString::npos ? name : FileNameStem(name)) + ".ini";
}

bool TwwHistoryList::HasStorage() const { return !FSection.empty() && !FileName().empty(); }

int TwwHistoryList::MRUCount() const {
    if (!FEnabled || !FMRUEnabled) return 0;
    // With a limit of 2 and 5 entries the block has 2 rows; a negative limit gives 0.
    return std::max(0, std::min(FMRUMaxSize, FEntries->Count()));
}

void TwwHistoryList::LoadAndMerge(TStrings* Items) {
    if (HasStorage()) {
        if (FStorageType == stRegistry) LoadFromRegistry(FileName());
        else LoadFromIniFile(FileName());
        // Set even when the storage held nothing, so that a first run still saves its entries on
        // destruction.
        FLoaded = true;
    }
    if (!Items) return;
    for (int i = 0; i < FEntries->Count(); ++i) {
        const AnsiString& Entry = FEntries->Strings(i);
        bool Held = false;
        // Items grows during the outer loop, so an entry that stands twice in the history is added
        // once.
        for (int j = 0; j < Items->Count() && !Held; ++j) Held = EqualsIgnoreCase(Items->Strings(j), Entry);
        if (!Held) Items->Add(Entry);
    }
}

void TwwHistoryList::Save() {
    if (!HasStorage()) return;
    if (FStorageType == stRegistry) SaveToRegistry(FileName());
    else SaveToIniFile(FileName());
}

void TwwHistoryList::LoadFromRegistry(const AnsiString& Key) {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    // Cleared before the early returns: a missing or empty value leaves no entries from an earlier
    // load.
    FEntries->Clear();
    if (!Reg.OpenKey(Key, true)) return;
    const int Size = Reg.GetDataSize(FSection);
    if (Size <= 0) return;
    std::vector<char> Data(static_cast<size_t>(Size));
    Reg.ReadBinaryData(FSection, Data.data(), Size);
    // Lines end in CR LF; a lone CR or LF ends one as well.
    AnsiString Line;
    for (size_t i = 0; i < Data.size(); ++i) {
        const char C = Data[i];
        if (C == '\r' || C == '\n') {
            FEntries->Add(Line);
            Line.clear();
            if (C == '\r' && i + 1 < Data.size() && Data[i + 1] == '\n') ++i;
        } else {
            Line += C;
        }
    }
    // Only a last line without an ending is still pending here; after a closing CR LF, Line is
    // empty and adds nothing.
    if (!Line.empty()) FEntries->Add(Line);
}

void TwwHistoryList::SaveToRegistry(const AnsiString& Key) {
    // Trims the list in memory too, unlike the ini form. With a limit of 3 and 5 entries, the two
    // oldest go.
    if (FMaxSize > 0)
        while (FEntries->Count() > FMaxSize) FEntries->Delete(0);
    AnsiString Data;
    for (int i = 0; i < FEntries->Count(); ++i) Data += FEntries->Strings(i) + "\r\n";
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    if (!Reg.OpenKey(Key, true)) throw ERegistryException("No se puede crear la clave " + Key);
    Reg.WriteBinaryData(FSection, Data.data(), static_cast<int>(Data.size()));
}

void TwwHistoryList::LoadFromIniFile(const AnsiString& File) {
    TIniFile Ini(File);
    TStringList Keys;
    Ini.ReadSection(FSection, Keys);
    // Sorting by number puts "2" before "10". Of two keys with the same number, such as "1" and
    // "01", the first one read stays.
    std::map<long long, AnsiString> ByNumber;
    for (int i = 0; i < Keys.Count(); ++i) {
        const AnsiString& Name = Keys.Strings(i);
        long long Number = 0;
        const auto [End, Error] = std::from_chars(Name.data(), Name.data() + Name.size(), Number);
        // The whole name has to be a number: "3x", a negative number and one too large for long
        // long are passed over.
        if (Error != std::errc() || End != Name.data() + Name.size() || Number < 0) continue;
        ByNumber.emplace(Number, Ini.ReadString(FSection, Name, ""));
    }
    FEntries->Clear();
    for (const auto& [Number, Value] : ByNumber) FEntries->Add(Value);
}

void TwwHistoryList::SaveToIniFile(const AnsiString& File) {
    TIniFile Ini(File);
    // Erased first, or the keys of a longer earlier history would stay behind.
    Ini.EraseSection(FSection);
    const int Count = FEntries->Count();
    // With 5 entries and a limit of 3 this starts at 2 and writes the keys 2, 3 and 4; reading
    // needs only their order, not a start at 0.
    const int First = FMaxSize > 0 ? std::max(0, Count - FMaxSize) : 0;
    for (int i = First; i < Count; ++i) Ini.WriteString(FSection, std::to_string(i), FEntries->Strings(i));
}
