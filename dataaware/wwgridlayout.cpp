/*
 * Turns a grid's column layout into the entries of one ini or registry section and back again.
 * Saving walks the mapped fields or the Selected lines and writes one entry per column under its
 * field name. Loading cuts the entries back into Selected lines, collects them in a local list,
 * adds designed columns the store lacks when asked to, and then replaces and applies Selected.
 * Both directions first pass the same usability check and open the store through one helper, and
 * both need the same Delimiter: a layout saved under one delimiter does not load under a different
 * one.
 */
#include "dataaware/wwgridlayout.h"

#include <memory>

#include "dataaware/Wwdbgrid.h"
#include "dataaware/Wwintl.h"
#include "dataaware/wwhistorylist.h"
#include "dataaware/wwstr.h"
#include "platform/db/Fields.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Files.h"
#include "platform/sys/IniFiles.h"
#include "platform/sys/Paths.h"
#include "platform/sys/Registry.h"

// The first source with a name wins: the explicit FFileName, then DefaultIntl's, then the
// program's own ini name. The program default is withheld at design time and for the registry, so
// the result can be empty; StoreUsable refuses an empty name for the registry.
AnsiString TwwIniAttributes::EffectiveFileName() const {
    if (!FFileName.empty()) return FFileName;
    if (!DefaultIntl) return {};
    if (!DefaultIntl->IniFileName().empty()) return DefaultIntl->IniFileName();
    if (FGrid && FGrid->ComponentState().Contains(csDesigning)) return {};
    return FSaveToRegistry ? AnsiString() : ProgramIniFileName();
}

// Form name and grid name are joined with nothing between them: "Form1" and "Grid1" give
// "Form1Grid1". Renaming either one makes the grid look in another section.
AnsiString TwwIniAttributes::EffectiveSectionName() const {
    if (!FSectionName.empty()) return FSectionName;
    if (!FGrid || FGrid->ComponentState().Contains(csDesigning)) return {};
    return FFormName + FGrid->Name();
}

// With ";;" as delimiter, "NAME\t6\tTitle" becomes "6;;Title;;F". The field name is left out
// because it serves as the entry's key.
AnsiString StoredLayoutValue(const AnsiString& SelectedLine, const AnsiString& Delimiter) {
    TStringList Parts;
    SplitToList(SelectedLine, '\t', Parts);
    if (Parts.Count() < 2 || Parts[1].empty()) return {};
    AnsiString Value = Parts[1] + Delimiter + (Parts.Count() > 2 ? Parts[2] : AnsiString()) + Delimiter +
                       (Parts.Count() > 3 ? Parts[3] : AnsiString("F"));
    if (Parts.Count() == 5 && !Parts[4].empty()) Value += Delimiter + Parts[4];
    return Value;
}

bool SelectedLineOfStored(const AnsiString& Name, const AnsiString& Value, const AnsiString& Delimiter,
                          AnsiString& Line) {
    // "NAME" and "6;;Title;;F" give "NAME\t6\tTitle\tF". Line is filled even when the answer is
    // false, so use it only after true.
    Line = Name + "\t" + StringReplace(Value, Delimiter, "\t", rfReplaceAll);
    TStringList Parts;
    SplitToList(Line, '\t', Parts);
    int Width;
    return Parts.Count() >= 3 && TryStrToInt(Parts[1], Width);
}

namespace {

// The checks both directions share; false (after the message, unless
// Quiet) when the store cannot be used.
bool StoreUsable(TwwIniAttributes* A, bool Quiet) {
    const AnsiString File = A->EffectiveFileName();
    auto Warn = [Quiet](const char* Text) {
        if (!Quiet) MessageDlg(Text, mtWarning, {mbOK}, 0);
        return false;
    };
    if (A->SaveToRegistry() && File.empty()) return Warn("FileName required when saving to registry");
    if (A->Delimiter().empty()) return Warn("Key delimiter required");
    if (!A->SaveToRegistry() && !File.empty()) {
        // A file name without a folder part skips the folder check.
        const AnsiString Folder = ExtractFilePath(File);
        if (!Folder.empty() && !DirectoryExists(Folder)) return Warn("No existe la carpeta");
    }
    return true;
}

std::unique_ptr<TCustomIniFile> OpenStore(TwwIniAttributes* A) {
    if (A->SaveToRegistry()) return std::make_unique<TRegIniFile>(A->EffectiveFileName());
    return std::make_unique<TIniFile>(A->EffectiveFileName());
}

}  // namespace

void TwwDBGrid::SaveColumnLayout() {
    TwwIniAttributes* A = IniAttributes();
    if (ComponentState().Contains(csDesigning) || !StoreUsable(A, FDestroying)) return;
    const AnsiString Section = A->EffectiveSectionName();
    const AnsiString& D = A->Delimiter();
    const int Count = UseTFields() ? DataLink()->MappedCount() : Selected()->Count();
    auto Store = OpenStore(A);
    // Emptying the section first keeps columns that have left the grid from coming back at the
    // next load. With no columns at all the stored layout stays as it was.
    if (Count > 0) Store->EraseSection(Section);
    for (int I = 0; I < Count; ++I) {
        if (UseTFields()) {
            TField* F = DataLink()->MappedField(I);
            if (!F) continue;
            // The flag merges the field's and the column's setting, so a load cannot tell which of
            // the two made the column read-only.
            const bool ReadOnly = F->ReadOnly() || ColumnAt(I)->ReadOnly();
            Store->WriteString(Section, F->FieldName(),
                               IntToStr(F->DisplayWidth()) + D + F->DisplayLabel() + D +
                                   (ReadOnly ? "T" : "F"));
            continue;
        }
        const AnsiString Line = Selected()->Strings(I);
        const AnsiString Value = StoredLayoutValue(Line, D);
        if (Value.empty()) continue;
        int Position = 1;
        Store->WriteString(Section, NextToken(Line, "\t", Position), Value);
    }
}

void TwwDBGrid::LoadColumnLayout() {
    TwwIniAttributes* A = IniAttributes();
    if (ComponentState().Contains(csDesigning) || !StoreUsable(A, false)) return;
    const AnsiString& D = A->Delimiter();
    // This copy is what a failed load restores and what the check for new fields compares with.
    TStringList Designed;
    Designed.Assign(Selected());
    TStringList Entries;
    OpenStore(A)->ReadSectionValues(A->EffectiveSectionName(), Entries);
    if (Entries.Count() == 0) return;
    TStringList Lines;
    for (int I = 0; I < Entries.Count(); ++I) {
        const AnsiString Entry = Entries.Strings(I);
        // Cutting at the first "=" keeps a title that contains "=" whole. An entry without one
        // gets an empty value and fails the delimiter test below.
        const size_t Eq = Entry.find('=');
        const AnsiString Name = Entry.substr(0, Eq);
        const AnsiString Value = Eq == AnsiString::npos ? AnsiString() : Entry.substr(Eq + 1);
        if (Value.find(D) == AnsiString::npos) {
            MessageDlg("Falta el separador en la disposici\xF3n de columnas guardada", mtWarning, {mbOK}, 0);
            Selected()->Clear();
            if (!UseTFields()) Selected()->Assign(&Designed);
            return;
        }
        AnsiString Line;
        if (!SelectedLineOfStored(Name, Value, D, Line)) {
            MessageDlg("La disposici\xF3n de columnas guardada para " + Name + " no es v\xE1lida", mtWarning,
                       {mbOK}, 0);
            // Selected has not been touched yet at this point, so the designed columns stay in
            // force.
            return;
        }
        Lines.Add(Line);
    }
    if (A->CheckNewFields()) {
        auto FieldOf = [](const AnsiString& Line) { return Line.substr(0, Line.find('\t')); };
        // Designed columns the store does not know go to the end: stored B, A with designed A, B,
        // C gives B, A, C.
        for (int I = 0; I < Designed.Count(); ++I) {
            bool Known = false;
            for (int J = 0; J < Lines.Count() && !Known; ++J)
                Known = SameText(FieldOf(Designed.Strings(I)), FieldOf(Lines.Strings(J)));
            if (!Known) Lines.Add(Designed.Strings(I));
        }
    }
    Selected()->Assign(&Lines);
    ApplySelected();
}
