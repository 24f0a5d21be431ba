/*
 * Runs a rich text editor control, its database-bound descendant, page setup and printing, and the
 * ruler above the text. Content enters through StreamIn and the block reader or through the lines
 * object, is held by the platform's rich edit, and leaves through Lines()->SaveToStream, whether
 * for a form, a window made anew, a blob field or another control. The bound control keeps two
 * states beside the text: whether the field's content was really read (FContentLoaded) and whether
 * the record is being edited; typing and writing back depend on both. Work that formats text calls
 * BeginEdit before it touches the document, so that the record enters its edit state first.
 * Measures travel as twips, 1440 to the inch, and are turned into inches or centimetres for people
 * to read.
 */
#include "dataaware/wwriched.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "dataaware/Wwintl.h"
#include "dataaware/Wwtypes.h"
#include "dataaware/wwTrackIcon.h"
#include "dataaware/wwcommon.h"
#include "dataaware/wwframe.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwrich.h"
#include "platform/classes/Filer.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Clipbrd.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Files.h"
#include "platform/sys/Shell.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageSetupDialog.h"
#include "platform/ui/RichLayout.h"
#include "platform/ui/RtfReader.h"
#include "platform/win/StdWindows.h"

ZELMOR_IMPLEMENT_ENUM(TwwRichEditWidth, "rewWindowSize", "rewPrinterSize")
ZELMOR_IMPLEMENT_ENUM(TwwMeasurementUnits, "muInches", "muCentimeters")
ZELMOR_IMPLEMENT_ENUM(TwwRichEditOleOption, "reoAdjustPopupMenu", "reoDisableOLE")
ZELMOR_IMPLEMENT_ENUM(TwwRichEditPopupOption, "rpoPopupEdit", "rpoPopupCut", "rpoPopupCopy", "rpoPopupPaste",
                      "rpoPopupBold", "rpoPopupItalic", "rpoPopupUnderline", "rpoPopupFont", "rpoPopupBullet",
                      "rpoPopupParagraph", "rpoPopupTabs", "rpoPopupFind", "rpoPopupReplace",
                      "rpoPopupInsertObject", "rpoPopupMSWordSpellCheck")
ZELMOR_IMPLEMENT_ENUM(TwwRichEditOption, "reoShowLoad", "reoShowSaveAs", "reoShowSaveExit", "reoShowPrint",
                      "reoShowPageSetup", "reoShowFormatBar", "reoShowToolBar", "reoShowStatusBar",
                      "reoShowHints", "reoShowRuler", "reoShowInsertObject", "reoCloseOnEscape",
                      "reoFlatButtons", "reoShowSpellCheck", "reoShowMainMenuIcons", "reoShowJustifyButton",
                      "reoUseBackColor", "reoNoConfirmation")
ZELMOR_IMPLEMENT_CLASS(TwwPrintMargins, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwRTFHeaderFooter, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwCustomRichEdit, TCustomRichEdit)
ZELMOR_IMPLEMENT_COMPONENT(TwwDBRichEdit, TwwCustomRichEdit)
ZELMOR_IMPLEMENT_CLASS(TwwRulerPanel, TPanel)
ZELMOR_IMPLEMENT_COMPONENT(TwwPageSetupDialog, TCommonDialog)

namespace {

// The reader the control hands to the rich edit: each call reads at most
// half the asked size, drops a block's last CR, makes every line end CR LF
// and, with a block limit, counts two steps a block; the block that reaches
// the limit ends at the first "{" after its first "\pard", made "}".
class TBlockReader {
public:
    TBlockReader(TStream& Stream, int Limit) : FStream(Stream), FLimit(Limit) {}

    // Half the buffer is asked for because each lone CR or LF grows to two bytes, so a block of
    // nothing but breaks still fits. The counter moves by two a call: limit 3 gives two blocks
    // with the second one cut, limit 4 gives two blocks uncut, and limit 1 gives one cut block. A
    // limit of 0 or less reads to the end of the stream.
    int operator()(char* Buffer, int Size) {
        if (FLimit > 0 && FCounter >= FLimit) return 0;
        const int half = Size / 2;
        std::vector<char> raw(static_cast<size_t>(half));
        int got = half > 0 ? static_cast<int>(FStream.Read(raw.data(), half)) : 0;
        // A CR LF pair split between two reads would otherwise come out as two breaks. With "a CR"
        // in one read and "LF b" in the next, the CR is dropped here and the LF alone becomes CR
        // LF.
        if (got > 0 && raw[static_cast<size_t>(got) - 1] == '\r') --got;
        int out = 0;
        for (int i = 0; i < got; ++i) {
            const char c = raw[static_cast<size_t>(i)];
            if (c == '\r' || c == '\n') {
                Buffer[out++] = '\r';
                Buffer[out++] = '\n';
                // The LF of a pair is stepped over, as the CR before it has already written both
                // characters.
                if (c == '\r' && i + 1 < got && raw[static_cast<size_t>(i) + 1] == '\n') ++i;
            } else {
                Buffer[out++] = c;
            }
        }
        // This first step of the two can land on an odd limit; an even limit is reached by the
        // second step below, after the block went out whole.
        if (FLimit > 0 && ++FCounter == FLimit) {
            std::string_view block(Buffer, static_cast<size_t>(out));
            size_t pard = block.find("\\pard");
            if (pard != std::string_view::npos) {
                size_t brace = block.find('{', pard);
                if (brace != std::string_view::npos) {
                    // The brace that would open a group is turned into one that closes the
                    // document's outer group, so that the shortened block can still be parsed.
                    // Whatever followed it in the block is left out of the count.
                    Buffer[brace] = '}';
                    out = static_cast<int>(brace) + 1;
                }
            }
        }
        if (FLimit > 0) ++FCounter;
        return out;
    }

private:
    TStream& FStream;
    int FLimit;
    int FCounter = 0;
};

// The hourglass while something slow runs; the cursor before it comes back.
class THourGlass {
public:
    // Without a Screen object there is no cursor to change, and both the constructor and the
    // destructor do nothing. Since the saved cursor is put back by the destructor, nested
    // hourglasses unwind in the right order, and an exception restores it too.
    THourGlass() : FSaved(Screen ? Screen->Cursor() : crDefault) {
        if (Screen) Screen->SetCursor(crHourGlass);
    }
    ~THourGlass() {
        if (Screen) Screen->SetCursor(FSaved);
    }

private:
    TCursor FSaved;
};

bool IsDigitChar(char C) { return C >= '0' && C <= '9'; }

// Fifteen options, one bit each: 15 ones in binary are 0x7FFF. An option added to the enumeration
// needs a wider mask here, or it is left out of the defaults built from this set.
const TwwRichEditPopupOptions AllPopupOptions = TwwRichEditPopupOptions::FromBits(0x7FFF);

// The texts of the paragraph dialog name the alignments the format takes.
TRichAlignment AlignmentOfText(const AnsiString& Text) {
    // The comparison is with the dialog's current texts, so a caller has to pass the same
    // localized words. Text that matches none of the three gives centre; the ruler passes an empty
    // text and relies on its mask to leave the alignment alone.
    TwwRichEditParagraphDlg* texts = DefaultIntl->RichEdit()->ParagraphDialog();
    if (Text == texts->AlignLeft()) return raLeft;
    if (Text == texts->AlignRight()) return raRight;
    if (Text == texts->AlignJustify()) return raJustify;
    return raCenter;
}

}  // namespace

// Sends the bytes through the same reader a control loads with, so the preview has the same CR LF
// breaks and is cut at the same place as a load with that limit. A limit of 0 returns everything.
AnsiString RichTextPreview(const AnsiString& Bytes, int BlockLimit) {
    TStringStream source(Bytes);
    TBlockReader reader(source, BlockLimit);
    std::vector<char> block(static_cast<size_t>(RichStreamBlockSize));
    AnsiString text;
    for (;;) {
        int got = reader(block.data(), RichStreamBlockSize);
        if (got <= 0) break;
        text.append(block.data(), static_cast<size_t>(got));
    }
    return text;
}

// ---------------------------------------------------------------------------
// Margins, header and footer
// ---------------------------------------------------------------------------

void TwwPrintMargins::DescribeProperties(TPropertyTable& T) {
    using C = TwwPrintMargins;
    T.Property("Top", &C::Top, &C::SetTop);
    T.Property("Bottom", &C::Bottom, &C::SetBottom);
    T.Property("Left", &C::Left, &C::SetLeft);
    T.Property("Right", &C::Right, &C::SetRight);
}

// Copies the four margins as plain numbers, in whatever unit the source counted them. A source of
// another class changes nothing and raises nothing.
void TwwPrintMargins::Assign(TPersistent* Source) {
    if (auto* m = dynamic_cast<TwwPrintMargins*>(Source)) {
        FTop = m->FTop;
        FBottom = m->FBottom;
        FLeft = m->FLeft;
        FRight = m->FRight;
    }
}

TwwRTFHeaderFooter::TwwRTFHeaderFooter() : FFont(std::make_unique<TFont>()) {}
TwwRTFHeaderFooter::~TwwRTFHeaderFooter() = default;

void TwwRTFHeaderFooter::DescribeProperties(TPropertyTable& T) {
    using C = TwwRTFHeaderFooter;
    T.Property("VertMargin", &C::VertMargin, &C::SetVertMargin);
    T.Property("LeftText", &C::LeftText, &C::SetLeftText);
    T.Property("CenterText", &C::CenterText, &C::SetCenterText);
    T.Property("RightText", &C::RightText, &C::SetRightText);
    T.Property("Font", &C::Font, &C::SetFont);
    T.Property("LineSeparator", &C::LineSeparator, &C::SetLineSeparator).Default(false);
}

// The font's values are copied into the object owned here; the caller keeps its own font, and
// later changes to that one do not reach the header.
void TwwRTFHeaderFooter::SetFont(TFont* Value) { FFont->Assign(Value); }

void TwwRTFHeaderFooter::Assign(TPersistent* Source) {
    if (auto* h = dynamic_cast<TwwRTFHeaderFooter*>(Source)) {
        FVertMargin = h->FVertMargin;
        FLeftText = h->FLeftText;
        FCenterText = h->FCenterText;
        FRightText = h->FRightText;
        FLineSeparator = h->FLineSeparator;
        // The font is copied by value like the other fields, so the two headers never share a font
        // object.
        FFont->Assign(h->FFont.get());
    }
}

// ---------------------------------------------------------------------------
// TwwCustomRichEdit
// ---------------------------------------------------------------------------

TwwCustomRichEdit::TwwCustomRichEdit(TComponent* AOwner)
    : TCustomRichEdit(AOwner), FPrintMargins(std::make_unique<TwwPrintMargins>()),
      FPrintHeader(std::make_unique<TwwRTFHeaderFooter>()),
      FPrintFooter(std::make_unique<TwwRTFHeaderFooter>()),
      FEditorPosition(std::make_unique<TwwFormPosition>()) {
    // The lines object replaces the base control's own one, so that all reading and writing by
    // line goes through TwwRichEditStrings. It stays owned here, and the destructor has to take it
    // back from the base.
    FLines = std::make_unique<TwwRichEditStrings>(this);
    SetLinesObject(FLines.get());
    // This starting value and the default declared for PopupOptions in DescribeProperties have to
    // stay equal: a value equal to the declared default is left out of a form, and the constructor
    // must then supply it.
    FPopupOptions =
        AllPopupOptions - TwwRichEditPopupOptions{rpoPopupBold, rpoPopupItalic, rpoPopupUnderline};
    // Takes in every option between the two ends in the order of the enumeration, closing on
    // Escape and flat buttons among them. Loading, saving under a name, the justify button, the
    // background colour and closing without a question lie outside the range. Moving an enumerator
    // changes what a new control starts with.
    for (int o = reoShowSaveExit; o <= reoShowMainMenuIcons; ++o)
        FEditorOptions.Include(static_cast<TwwRichEditOption>(o));
    if (Application) FPrintJobName = Application->Title();
    SetWordWrap(true);
    CreateDialogs();
    // The frame is made last, while the calls above may already ask about it; that is why
    // IsTransparent and UpdateFormatRect test the pointer first.
    FFrame = std::make_unique<TwwEditFrame>(this);
}

TwwCustomRichEdit::~TwwCustomRichEdit() {
    FFrameCanvas.reset();
    FFrame.reset();
    // Members of this class are destroyed before the base class runs its destructor. Without this
    // the base would still hold a pointer to lines that no longer exist.
    SetLinesObject(nullptr);
}

void TwwCustomRichEdit::SetFrame(TwwEditFrame* Value) { FFrame->Assign(Value); }

bool TwwCustomRichEdit::IsTransparent() const { return FFrame && FFrame->IsTransparentFrame(); }

// --- the lines ---

namespace {

// A line of the window: where it starts, its characters, and its break.
struct TWindowLine {
    // Offsets count bytes from the start of the text. Break is 2 for CR LF and 1 for a lone CR or
    // LF; 0 marks the last line, which has no break after it.
    int Start = 0, Length = 0, Break = 0;
};

// Every line of the text, the last (maybe empty) one after the last break included.
std::vector<TWindowLine> WindowLines(const AnsiString& Text) {
    // The result has at least one entry, even for an empty text, so callers may use back(). For "a
    // CR LF b CR LF" it holds (0,1,2), (3,1,2) and (6,0,0).
    std::vector<TWindowLine> lines;
    size_t at = 0;
    for (;;) {
        const size_t end = Text.find_first_of("\r\n", at);
        if (end == AnsiString::npos) {
            lines.push_back({static_cast<int>(at), static_cast<int>(Text.size() - at), 0});
            return lines;
        }
        const int breakLength = Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n' ? 2 : 1;
        lines.push_back({static_cast<int>(at), static_cast<int>(end - at), breakLength});
        at = end + static_cast<size_t>(breakLength);
    }
}

int CountOf(const std::vector<TWindowLine>& Lines) {
    // The empty line after a last break is not counted: "a CR LF b CR LF" has three window lines
    // but counts 2, and an empty text counts 0. Insert uses the uncounted list, since that last
    // line is a place where text can go.
    const int n = static_cast<int>(Lines.size());
    return Lines.back().Length == 0 ? n - 1 : n;
}

}  // namespace

TStrings* TwwRichEditStrings::Own() const { return FEdit->RichLines(); }

// Nothing is cached: Count, Get, Put and Insert each cut the whole text into lines again. A loop
// over all lines of a long text is therefore quadratic, and a caller that needs them all does
// better to take Text once.
int TwwRichEditStrings::Count() const { return CountOf(WindowLines(FEdit->Text())); }

AnsiString TwwRichEditStrings::Get(int Index) const {
    const AnsiString text = FEdit->Text();
    const std::vector<TWindowLine> lines = WindowLines(text);
    if (Index < 0 || Index >= CountOf(lines)) Error("List index out of bounds (%d)", Index);
    const TWindowLine& line = lines[static_cast<size_t>(Index)];
    // The line with its break, read whole, loses a last CR LF or CR.
    AnsiString s =
        text.substr(static_cast<size_t>(line.Start), static_cast<size_t>(line.Length + line.Break));
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
    else if (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

void TwwRichEditStrings::Put(int Index, const AnsiString& S) {
    const std::vector<TWindowLine> lines = WindowLines(FEdit->Text());
    if (Index < 0 || Index >= CountOf(lines)) Error("List index out of bounds (%d)", Index);
    const TWindowLine& line = lines[static_cast<size_t>(Index)];
    // The line is replaced through the selection, without its break, so the lines after it keep
    // their places. The selection the user had is not brought back.
    FEdit->SetSelStart(line.Start);
    FEdit->SetSelLength(line.Length);
    FEdit->SetSelText(S);
}

void TwwRichEditStrings::Insert(int Index, const AnsiString& S) {
    if (Index < 0) return;
    // Moving the selection to add lines tells nobody.
    struct TQuiet {
        // Takes the handler away for the length of the insertion and puts it back in the
        // destructor, which also covers the early returns below and an exception.
        TwwCustomRichEdit* Edit;
        TNotifyEvent Told;
        ~TQuiet() { Edit->OnSelectionChange = std::move(Told); }
    } quiet{FEdit, std::exchange(FEdit->OnSelectionChange, nullptr)};
    const std::vector<TWindowLine> lines = WindowLines(FEdit->Text());
    int at = 0;
    AnsiString typed;
    if (Index < static_cast<int>(lines.size())) {
        // The new line goes before the line with this index and brings its own break. The empty
        // last line counts here: adding at index 1 to "a CR LF" types "b CR LF" at offset 3.
        at = lines[static_cast<size_t>(Index)].Start;
        typed = S + "\r\n";
    } else {
        // An index further than one past the last window line is ignored rather than raised as an
        // error.
        if (Index - 1 >= static_cast<int>(lines.size())) return;
        const TWindowLine& last = lines[static_cast<size_t>(Index) - 1];
        // Past an empty last line there is nothing to add to, since that empty line is itself the
        // place for new text and has an index of its own.
        if (last.Length == 0) return;
        at = last.Start + last.Length;
        // The last line has no break yet, so the break goes in front: adding "b" at index 1 to "a"
        // types CR LF b at offset 1 and gives two lines.
        typed = "\r\n" + S;
    }
    FEdit->SetSelStart(at);
    FEdit->SetSelLength(0);
    FEdit->SetSelText(typed);
}

void TwwRichEditStrings::Delete(int Index) { Own()->Delete(Index); }

void TwwRichEditStrings::Clear() { FEdit->Clear(); }

AnsiString TwwRichEditStrings::Text() const { return FEdit->Text(); }

void TwwRichEditStrings::SetText(std::string_view Text) {
    // Without a window there are no change notices to hold back, and asking for the event mask
    // would create the window just for that.
    if (!FEdit->HandleAllocated()) return Own()->SetText(Text);
    const auto mask = static_cast<DWORD>(FEdit->Perform(EM_GETEVENTMASK));
    // Masks out the change notice, so that text set by the program does not reach Change, where a
    // bound control would take it for typing and put the record into edit.
    FEdit->Perform(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask & ~static_cast<DWORD>(ENM_CHANGE)));
    struct TRestore {
        TwwCustomRichEdit* Edit;
        DWORD Mask;
        ~TRestore() {
            // Restores the mask even if setting the text raised. The handle is looked at again, as
            // a Perform on a control whose window has gone meanwhile would need a new window.
            if (Edit->HandleAllocated()) Edit->Perform(EM_SETEVENTMASK, 0, static_cast<LPARAM>(Mask));
        }
    } restore{FEdit, mask};
    Own()->SetText(Text);
}

void TwwRichEditStrings::LoadFromStream(TStream& Stream) { Own()->LoadFromStream(Stream); }

void TwwRichEditStrings::SaveToStream(TStream& Stream) const { Own()->SaveToStream(Stream); }

void TwwRichEditStrings::SetUpdateState(bool Updating) {
    // By Win32's rule, turning redraw back on marks a window as visible, so a control that is not
    // showing is left out of the pair of messages.
    if (FEdit->Showing()) FEdit->Perform(WM_SETREDRAW, Updating ? 0 : 1, 0);
    if (Updating) return;
    // Only the end of an update reaches this point: what was held back is drawn at once and the
    // control is told that its text changed.
    FEdit->Refresh();
    FEdit->Perform(CM_TEXTCHANGED, 0, 0);
}

void TwwCustomRichEdit::DescribeProperties(TPropertyTable& T) {
    using C = TwwCustomRichEdit;
    // This default repeats the constructor's starting value; the two have to change together.
    T.Property("PopupOptions", &C::PopupOptions, &C::SetPopupOptions)
        .Default(AllPopupOptions - TwwRichEditPopupOptions{rpoPopupBold, rpoPopupItalic, rpoPopupUnderline});
    T.Property("EditorOptions", &C::EditorOptions, &C::SetEditorOptions);
    T.Property("EditorCaption", &C::EditorCaption, &C::SetEditorCaption);
    T.Property("EditWidth", &C::EditWidth, &C::SetEditWidth).Default(rewWindowSize);
    T.Property("MeasurementUnits", &C::MeasurementUnits, &C::SetMeasurementUnits).Default(muInches);
    T.Property("PrintPageSize", &C::PrintPageSize, &C::SetPrintPageSize).Default(1);
    T.Property("PrintJobName", &C::PrintJobName, &C::SetPrintJobName);
    T.Property("HighlightColor", &C::HighlightColor, &C::SetHighlightColor).Default(0x00FFFF);
    T.Property("GutterWidth", &C::GutterWidth, &C::SetGutterWidth).Default(3);
    T.Property("MSVersion", &C::MSVersion, &C::SetMSVersion).Default(3);
    T.Property("OleOptions", &C::OleOptions, &C::SetOleOptions);
    T.Property("AutoURLDetect", &C::AutoURLDetect, &C::SetAutoURLDetect).Default(false);
    T.Property("WantNavigationKeys", &C::WantNavigationKeys, &C::SetWantNavigationKeys).Default(false);
    T.Property("Title", &C::Title, &C::SetTitle);
    // Reading a form switches PlainText while it loads the content; what the
    // form itself says is noted and put back when the reading ends.
    T.PropertyOf<C>(
         "PlainText", [](C& E) { return E.PlainText(); },
         [](C& E, bool V) {
             E.SetPlainText(V);
             E.FPlainTextFromForm = V;
         })
        .Default(false);
    T.Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
    T.Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
    T.Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
    T.Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
    T.Property("HideScrollBars", &TCustomRichEdit::HideScrollBars, &TCustomRichEdit::SetHideScrollBars)
        .Default(true);
    T.Property("PrintMargins", &C::PrintMargins, &C::SetPrintMargins);
    T.Property("PrintHeader", &C::PrintHeader, &C::SetPrintHeader);
    T.Property("PrintFooter", &C::PrintFooter, &C::SetPrintFooter);
    T.Property("EditorPosition", &C::EditorPosition, &C::SetEditorPosition);
    T.Property("UserSpeedButton1", &C::UserSpeedButton1, &C::SetUserSpeedButton1);
    T.Property("UserSpeedButton2", &C::UserSpeedButton2, &C::SetUserSpeedButton2);
    T.Event("OnSelectionChange", &C::OnSelectionChange);
    T.Event("OnURLOpen", &C::OnURLOpen);
    T.Event("OnCreateDialog", &C::OnCreateDialog);
    T.Event("OnInitDialog", &C::OnInitDialog);
    T.Event("OnCloseDialog", &C::OnCloseDialog);
    T.Event("OnMenuLoadClick", &C::OnMenuLoadClick);
    T.Event("OnMenuSaveAsClick", &C::OnMenuSaveAsClick);
    T.Event("OnMenuPrintClick", &C::OnMenuPrintClick);
    T.Event("OnMenuSaveAndExitClick", &C::OnMenuSaveAndExitClick);
    T.Event("OnPrintHeader", &C::OnPrintHeader);
    T.Event("OnPrintFooter", &C::OnPrintFooter);
}

void TwwCustomRichEdit::SetEditorPosition(TwwFormPosition* Value) { FEditorPosition->Assign(Value); }

void TwwCustomRichEdit::SetUserSpeedButton1(TSpeedButton* Value) {
    // Free notification brings a call to Notification when the button is destroyed, which clears
    // the pointer. The button is hidden on its own form and is meant to be seen on the editor
    // window's tool bar.
    FUserSpeedButton1 = Value;
    if (!Value) return;
    Value->FreeNotification(this);
    Value->SetVisible(false);
}

void TwwCustomRichEdit::SetUserSpeedButton2(TSpeedButton* Value) {
    FUserSpeedButton2 = Value;
    if (!Value) return;
    Value->FreeNotification(this);
    Value->SetVisible(false);
}

void TwwCustomRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomRichEdit::Notification(AComponent, Operation);
    // The two pointers are tested one after the other without an else, since the same button may
    // have been given for both.
    if (Operation != opRemove) return;
    if (AComponent == FUserSpeedButton1) FUserSpeedButton1 = nullptr;
    if (AComponent == FUserSpeedButton2) FUserSpeedButton2 = nullptr;
}

void TwwCustomRichEdit::WndProc(TMessage& Message) {
    // FGridClickTime holds the time of a click that came before this control got the mouse, with 0
    // for none. A press soon after it counts as the second half of a double click: with 500 ms
    // allowed, a click at 10000 and a press at 10300 make one, a press at 10600 does not. The time
    // is used up by the first press either way.
    if (Message.Msg == WM_LBUTTONDOWN && FGridClickTime != 0) {
        if (GetMessageTime() - FGridClickTime < GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
        FGridClickTime = 0;
    }
    // Scrolling a see-through control makes it the one typed into.
    if (Message.Msg == WM_VSCROLL && !Focused() && IsTransparent() && CanFocus()) SetFocus();
    TCustomRichEdit::WndProc(Message);
}

void TwwCustomRichEdit::DblClick() {
    TCustomRichEdit::DblClick();
    // In a data grid's cell a double click opens the editor window; elsewhere it keeps the base
    // control's meaning.
    if (Parent() && ::IsClassNamed(Parent(), "TwwDBGrid")) ExecuteEditor();
}

void TwwCustomRichEdit::DoCreateDialog(TwwRichEditForm* Form) {
    if (Assigned(OnCreateDialog)) OnCreateDialog(Form);
}

void TwwCustomRichEdit::DoInitDialog(TwwRichEditForm* Form) {
    if (Assigned(OnInitDialog)) OnInitDialog(Form);
}

void TwwCustomRichEdit::DoCloseDialog(TwwRichEditForm* Form) {
    if (Assigned(OnCloseDialog)) OnCloseDialog(Form);
}

bool TwwCustomRichEdit::ExecuteEditor() {
    // The order matters. The content is read first, as a bound control may still show just a
    // label; Prepare then copies from a loaded source, and the creation event finds the window
    // complete. TakeBack is called for both outcomes and gets the result.
    auto* form = NewComponent<TwwRichEditForm>(Application);
    FEditorForm = form;
    struct TForget {
        TwwCustomRichEdit* Edit;
        TwwRichEditForm* Form;
        // Runs on every way out, including an exception from an event handler. FEditorForm is
        // non-null only while the window exists, so other code can use it to tell whether the
        // editor is open.
        ~TForget() {
            Edit->FEditorForm = nullptr;
            if (Form->RichEdit1) Form->RichEdit1->Lines()->Clear();
            Form->Free();
        }
    } forget{this, form};
    LoadContent();
    form->Prepare(this);
    DoCreateDialog(form);
    const bool ok = form->ShowModal() == mrOk;
    form->TakeBack(ok);
    return ok;
}

void TwwCustomRichEdit::SetOleOptions(TwwRichEditOleOptions Value) {
    if (FOleOptions == Value) return;
    FOleOptions = Value;
    // The window is made anew as with an object interface; the content stays.
    if (HandleAllocated()) RecreateWnd();
}

void TwwCustomRichEdit::SetRichEditVersion(int Value) {
    if (FRichEditVersion == Value) return;
    FRichEditVersion = Value;
    if (HandleAllocated()) RecreateWnd();
}

// --- form data ---

void TwwCustomRichEdit::DefineProperties(TFiler* Filer) {
    TCustomRichEdit::DefineProperties(Filer);
    // Writing stores 2 whatever the control held, and sets the field to match. Reading goes
    // through the setter, which makes the window anew if the version differs. The last argument
    // writes the value in every case, which lets ReadState treat a form without it as version 1.
    Filer->DefineProperty(
        "RichEditVersion", [this](TReader& R) { SetRichEditVersion(R.ReadInteger()); },
        [this](TWriter& W) {
            FRichEditVersion = 2;
            W.WriteInteger(2);
        },
        true);
    // The content is written for an unbound control alone; a bound control's content belongs to
    // its data set.
    Filer->DefineBinaryProperty(
        "Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); },
        GetField() == nullptr);
}

// A length of four bytes (little-endian), then the content as the lines save it.
void TwwCustomRichEdit::WriteData(TStream& Stream) {
    // The content is collected in memory first because its length has to go out before it. A
    // length of 300 is written as the bytes 2C 01 00 00.
    TwwRichMemoryStream content;
    Lines()->SaveToStream(content);
    const auto length = static_cast<uint32_t>(content.Size());
    const uint8_t head[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                             uint8_t(length >> 24)};
    Stream.Write(head, 4);
    if (length > 0) Stream.Write(content.Memory(), length);
}

void TwwCustomRichEdit::ReadData(TStream& Stream) {
    // The bytes are rich text, and PlainText was switched on by ReadState, so it has to go off
    // before the lines parse them.
    SetPlainText(false);
    uint8_t head[4] = {};
    Stream.ReadBuffer(head, 4);
    const uint32_t length = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
    if (length > 0 && !GetField()) {
        // The length is held to what the stream still has. A length larger than the data then
        // gives a shorter content instead of a huge allocation and a failed read.
        AnsiString bytes(std::min<uint64_t>(length, static_cast<uint64_t>(Stream.Size() - Stream.Position())),
                         '\0');
        Stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        TStringStream content(bytes);
        TLoadingScope loading(this);
        Lines()->LoadFromStream(content);
    }
    // Set even for an empty block or a bound control: the form had a content block, and ReadState
    // must not parse the lines in its place.
    FContentFromForm = true;
}

void TwwCustomRichEdit::ReadState(TReader* Reader) {
    // A form that does not name the version is of the first generation.
    FRichEditVersion = 1;
    // Reading runs in two steps. While the properties are read, PlainText is on, so rich text
    // written as lines arrives as its source characters. Afterwards those characters are parsed,
    // unless ReadData already filled the content, and the form's own PlainText value is put back
    // last.
    FContentFromForm = false;
    FPlainTextFromForm = false;
    SetPlainText(true);
    TCustomRichEdit::ReadState(Reader);
    const bool fromLines = !FContentFromForm;
    SetPlainText(false);
    if (fromLines) {
        // Rich text kept as lines is parsed now.
        TStringStream lines(Text());
        TLoadingScope loading(this);
        Lines()->LoadFromStream(lines);
    }
    SetPlainText(FPlainTextFromForm);
}

void TwwCustomRichEdit::Loaded() {
    TCustomRichEdit::Loaded();
    // The captions are taken again after the form was read, which picks up texts that were set
    // since the constructor, or that were not there at all when it ran.
    if (!IsDesigning(this)) SetPopupCaptions();
}

// --- streaming ---

void TwwCustomRichEdit::StreamIn(TStream& Stream, bool SelectionOnly, int BlockLimit) {
    // The place is remembered for the second attempt. If the content does not parse as rich text
    // it is read again from there as plain text, with a fresh reader so that the block limit
    // counts from the start.
    const int64_t start = Stream.Position();
    TBlockReader first(Stream, BlockLimit);
    if (TCustomRichEdit::StreamIn(std::ref(first), !PlainText(), SelectionOnly)) return;
    // A load into the selection has no second attempt and fails at once, and so does a plain text
    // load.
    if (!PlainText() && !SelectionOnly) {
        Stream.SetPosition(start);
        TBlockReader again(Stream, BlockLimit);
        if (TCustomRichEdit::StreamIn(std::ref(again), false, false)) return;
    }
    // LoadContent catches this class of exception and shows its message in the control instead of
    // the content.
    throw EOutOfResources("No se puede leer el texto");
}

void TwwCustomRichEdit::StripHighlightCodes() {
    // Takes the selection out as rich text, removes the highlight codes from the source, and reads
    // the result back over the same selection. The other attributes pass through unchanged.
    AnsiString rtf;
    StreamOut(
        [&](const char* B, int N) {
            rtf.append(B, static_cast<size_t>(N));
            return N;
        },
        true, true);
    static constexpr std::string_view word = "\\highlight";
    AnsiString stripped;
    size_t at = 0;
    for (;;) {
        // Searches on from the end of the last code found, so text already copied is not looked at
        // twice.
        size_t found = rtf.find(word, at);
        // An escaped backslash before it is text, not a control word.
        while (found != AnsiString::npos && found > 0 && rtf[found - 1] == '\\')
            found = rtf.find(word, found + 1);
        if (found == AnsiString::npos) break;
        // Copies what lies between two codes. From "\b\highlight7 word" this leaves "\b word".
        stripped.append(rtf, at, found - at);
        size_t end = found + word.size();
        while (end < rtf.size() && IsDigitChar(rtf[end])) ++end;
        // The blank after the number stays: it ends the code before this
        // one, which would otherwise run on into the text (\b into a word,
        // \fs20 into a number) or take a leading blank for its own.
        at = end;
    }
    stripped.append(rtf, at, AnsiString::npos);
    // Reading the text back moves the selection, so it is noted here and set again below. The
    // positions still fit, because only codes were removed and no characters of the text.
    const int start = SelStart(), length = SelLength();
    size_t pos = 0;
    TCustomRichEdit::StreamIn(
        [&](char* B, int N) {
            // Gives out the prepared text in pieces of at most N bytes. Once all of it has gone, n
            // is 0 and the return value ends the reading.
            size_t n = std::min(static_cast<size_t>(N), stripped.size() - pos);
            std::memcpy(B, stripped.data() + pos, n);
            pos += n;
            return static_cast<int>(n);
        },
        true, true);
    SetSelStart(start);
    SetSelLength(length);
}

// --- what a data-aware descendant fills in ---

bool TwwCustomRichEdit::GetReadOnly() const { return TCustomEdit::ReadOnly(); }

void TwwCustomRichEdit::DoURLOpen(const AnsiString& URL, bool& UseDefault) {
    if (Assigned(OnURLOpen)) OnURLOpen(this, URL, UseDefault);
}

// --- formats ---

void TwwCustomRichEdit::SetSelFont(const AnsiString& Name, int Size, TColor Color, TFontStyles Style) {
    TRichCharFormat f;
    // The mask names the attributes that are written; anything not in it, such as the background
    // colour, stays as it is across the selection.
    uint32_t mask = cmBold | cmItalic | cmUnderline | cmStrikeOut | cmFace | cmSize | cmCharset;
    f.FaceName = Name.substr(0, MaxRichFaceName);
    f.Height = RichFontHeight(Size);
    f.Charset = GetFontCharset(Name);
    // clNone means "leave the colours alone". Without this case, changing the font over text of
    // several colours would make it one colour.
    if (Color != clNone) {
        mask |= cmColor;
        f.AutoColor = false;
        f.Color = ColorToRGB(Color);
    }
    f.Bold = Style.Contains(fsBold);
    f.Italic = Style.Contains(fsItalic);
    f.Underline = Style.Contains(fsUnderline);
    f.StrikeOut = Style.Contains(fsStrikeOut);
    SetSelCharFormat(f, mask);
    SetModified(true);
}

void TwwCustomRichEdit::SetSelEffect(int Kind, bool On) {
    // The order of this table fixes the meaning of Kind: 0 bold, 1 italic, 2 underline, 3
    // strike-out. The popup menu counts its items 6 to 8 by the same order.
    static constexpr uint32_t masks[] = {cmBold, cmItalic, cmUnderline, cmStrikeOut};
    if (Kind < 0 || Kind > 3) return;
    TRichCharFormat f;
    // All four flags get the value, but just the one whose bit is in the mask takes effect.
    f.Bold = f.Italic = f.Underline = f.StrikeOut = On;
    SetSelCharFormat(f, masks[Kind]);
    SetModified(true);
}

void TwwCustomRichEdit::SetSelBackColor(TColor Color) {
    TColorRef back = 0;
    // The value -1 asks for no highlight at all: the codes are taken out of the selection and the
    // control's own colour is set behind the text.
    if (Color == -1) {
        StripHighlightCodes();
        back = ColorToRGB(this->Color());
    } else {
        back = ColorToRGB(Color);
    }
    // A first-generation control gets no background colour; for it the call does nothing more than
    // strip the codes when asked to.
    if (FRichEditVersion >= 2) {
        TRichCharFormat f;
        f.AutoBackColor = false;
        f.BackColor = back;
        SetSelCharFormat(f, cmBackColor);
        SetModified(true);
        // The selection is given up at the end, so a caller that wants to format the same text
        // further has to note it beforehand.
        SetSelLength(0);
    }
}

TColor TwwCustomRichEdit::GetSelBackColor() const {
    // The control's own colour stands for "no highlight", both for text with an automatic
    // background and for the first generation, which has none.
    const TColor own = static_cast<TColor>(ColorToRGB(Color()));
    if (FRichEditVersion < 2) return own;
    TRichCharFormat f = SelCharFormat();
    return f.AutoBackColor ? own : static_cast<TColor>(f.BackColor);
}

void TwwCustomRichEdit::SetParagraphFormat(uint32_t Mask, const AnsiString& Alignment, bool Numbering,
                                           int Offset, int RightIndent, int StartIndent, int TabCount,
                                           const int* Tabs, int SpaceBefore, int SpaceAfter, int LineSpacing,
                                           int LineSpacingRule) {
    // The edit starts before the format changes, since a bound control reads its field again when
    // the record enters edit. Only attributes named in Mask are applied, so callers pass zeros, an
    // empty alignment or null tabs for the others.
    BeginEdit();
    TRichParaFormat f;
    f.Alignment = AlignmentOfText(Alignment);
    f.Numbering = Numbering ? rnBullet : rnNone;
    f.Offset = Offset;
    f.RightIndent = RightIndent;
    f.StartIndent = StartIndent;
    // A null Tabs gives no stops whatever TabCount says, and stops beyond the format's maximum are
    // dropped.
    for (int i = 0; Tabs && i < std::min(TabCount, MaxRichTabStops); ++i) f.Tabs.push_back(Tabs[i]);
    f.SpaceBefore = SpaceBefore;
    f.SpaceAfter = SpaceAfter;
    // One and a half and double lines go as twentieths of a line.
    if (LineSpacingRule == 1) LineSpacingRule = 5, LineSpacing = 30;
    else if (LineSpacingRule == 2) LineSpacingRule = 5, LineSpacing = 40;
    // Under rule 5 the number counts twentieths: 30 / 20 is one and a half lines and 40 / 20 is
    // two. The other rules pass through with the caller's own spacing.
    f.LineSpacing = LineSpacing;
    f.LineSpacingRule = static_cast<uint8_t>(LineSpacingRule);
    // The caller's bits name the same attributes as the document's mask.
    SetSelParaFormat(f, Mask & pmAllPara);
    SetModified(true);
}

void TwwCustomRichEdit::GetIndents(int& Offset, int& RightIndent, int& StartIndent) const {
    // StartIndent is where a paragraph's first line begins, and Offset is how far its other lines
    // lie from there. Start 0 with offset 720 keeps the first line at the edge and sets the rest
    // half an inch in.
    TRichParaFormat f = SelParaFormat();
    Offset = f.Offset;
    RightIndent = f.RightIndent;
    StartIndent = f.StartIndent;
}

TRichParaFormat TwwCustomRichEdit::GetParagraphFormat() const { return SelParaFormat(); }

void TwwCustomRichEdit::SetBullets(bool On) {
    BeginEdit();
    TRichParaFormat f;
    f.Numbering = On ? rnBullet : rnNone;
    // 720 twips are half an inch, the room for the bullet. When bullets go off the mask leaves the
    // offset out, so the paragraph keeps its indent.
    f.Offset = 720;
    SetSelParaFormat(f, On ? (pmNumbering | pmOffset) : pmNumbering);
    SetModified(true);
}

uint8_t TwwCustomRichEdit::GetFontCharset(const AnsiString& /*Name*/) const {
    // Every face fontconfig offers here draws Windows-1252 text.
    return static_cast<uint8_t>(Font()->Charset());
}

bool TwwCustomRichEdit::CanPasteFromClipboard() {
    TClipboard* clip = Clipboard();
    // The order decides for mixed content. A picture offered as a metafile is taken even if a
    // bitmap lies beside it; a bitmap without a metafile is refused even if there is text as well.
    if (clip->HasFormat(CF_METAFILEPICT) || clip->HasFormat(CF_ENHMETAFILE)) return true;
    if (clip->HasFormat(CF_BITMAP)) return false;
    return clip->HasFormat(CF_TEXT);
}

bool TwwCustomRichEdit::UsesPrinterWidth() const {
    // Both conditions are needed: without an installed printer there is no page to measure, and
    // the control falls back to the window's width. Callers may read the printer's page once this
    // is true.
    return FEditWidth == rewPrinterSize && Printer()->Printers()->Count() > 0;
}

void TwwCustomRichEdit::SetEditWidth(TwwRichEditWidth Value) {
    FEditWidth = Value;
    UpdateFormatRect();
}

void TwwCustomRichEdit::SetPrintPageSize(int Value) {
    FPrintPageSize = Value;
    // The code is kept in any case, but the printer is touched only for a control that sits on a
    // form and follows the page width. Print and the page setup dialog apply it later for
    // themselves.
    if (!GetParentForm(this) || !UsesPrinterWidth()) return;
    ApplyPrintPageSize();
    UpdateFormatRect();
}

void TwwCustomRichEdit::SetGutterWidth(int Value) {
    FGutterWidth = Value;
    UpdateFormatRect();
}

void TwwCustomRichEdit::CreateParams(TCreateParams& Params) {
    TCustomRichEdit::CreateParams(Params);
    // UpdateFormatRect reads this style back from the window to place the text, so the two have to
    // agree on when a control is see-through.
    if (IsTransparent() && FFrame->UseTransparentStyle()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwCustomRichEdit::CreateWnd() {
    TCustomRichEdit::CreateWnd();
    // The counterpart of DestroyWnd: a window made anew gets back the content and the modified
    // flag of the old one. The flag is cleared first, so one saved content is used once.
    if (FContentSaved) {
        FContentSaved = false;
        TLoadingScope loading(this);
        const int maxLength = MaxLength();
        // The limit stands one higher during the load and goes back right after it: a limit of 100
        // is 101 here. The field load and the copying between controls do the same.
        if (maxLength > 0) SetMaxLength(maxLength + 1);
        FSavedContent->SetPosition(0);
        Lines()->LoadFromStream(*FSavedContent);
        if (maxLength > 0) SetMaxLength(maxLength);
        // Comes after the load, which would otherwise decide the flag; work not yet saved must
        // still count as modified in the new window.
        SetModified(FSavedModified);
    }
    if (FAutoURLDetect) ApplyAutoURLDetect();
    // The parent must not clip a control it is to show through.
    if (IsTransparent() && Parent()) ClearWindowStyleBit(Parent());
    UpdateFormatRect();
    // A window that does not have the focus starts in its resting colour. DoEnter puts the
    // control's own colour back.
    if (!Focused()) ShowNonFocusColor();
}

bool TwwCustomRichEdit::UsesNonFocusColor() {
    // A see-through control has no colour to show, and a grid's cell control
    // looks as the grid paints it.
    return FFrame->Enabled() && FFrame->NonFocusColor() != clNone && !IsTransparent() &&
           !IsInCustomGrid(this) && !IsDesigning(this);
}

void TwwCustomRichEdit::ShowNonFocusColor() {
    // Saved only once: a window made again while the non-focus colour shows
    // must not take that colour for the control's own.
    if (!UsesNonFocusColor() || FFocusColor != clNone) return;
    // While the resting colour shows, FFocusColor holds the control's own one; clNone means that
    // the own colour is showing. It must be noted before SetColor replaces it.
    FFocusColor = Color();
    SetColor(FFrame->NonFocusColor());
}

void TwwCustomRichEdit::ShowFocusColor() {
    // Whatever the frame says now: a frame switched off or changed while
    // its colour showed must not keep the control in that colour.
    if (FFocusColor == clNone) return;
    SetColor(FFocusColor);
    FFocusColor = clNone;
}

void TwwCustomRichEdit::DoEnter() {
    TCustomRichEdit::DoEnter();
    // Asked before the frame learns of the focus, because that call can end the see-through look.
    // The later steps need to know how the control looked before.
    const bool transparent = IsTransparent();
    FrameFocusEntered(this, FFrame.get());
    // Opaque now: the text's top no longer makes room for the see-through look.
    if (transparent) UpdateFormatRect();
    ShowFocusColor();
    if (transparent && FFrame->Enabled()) InvalidateUnderControl(this, false);
}

void TwwCustomRichEdit::DoExit() {
    TCustomRichEdit::DoExit();
    // The resting colour is set before the frame is told, so that what the frame draws for the
    // lost focus goes over the final background.
    ShowNonFocusColor();
    FrameFocusLeft(this, FFrame.get());
}

void TwwCustomRichEdit::SelectionChange() {
    TCustomRichEdit::SelectionChange();
    if (!FFrame->Enabled() || !HandleAllocated() || !Focused()) return;
    // The window scrolls its text but not the gutter beside it.
    TRect r;
    // The first character inside the formatting rectangle tells how far the text is scrolled.
    // Together with the number of lines it shows whether the gutter has to be painted again; if
    // neither changed, nothing is invalidated, which keeps plain caret moves cheap.
    Perform(EM_GETRECT, 0, PointerToLParam(&r));
    const int64_t top = CharFromPoint(r.Left + 1, r.Top + 1);
    const int lines = static_cast<int>(Perform(EM_GETLINECOUNT));
    if (top == FGutterTopChar && lines == FGutterLineCount) return;
    FGutterTopChar = top;
    FGutterLineCount = lines;
    // With the text starting at 2 or less there is no strip between the frame and the text to
    // repaint.
    if (r.Left <= 2) return;
    const TRect strip(2, 0, r.Left, ClientHeight());
    InvalidateRect(Handle(), &strip, false);
}

void TwwCustomRichEdit::WMEraseBkgnd(TMessage& Message) {
    // A result of 1 tells Windows that the background is dealt with. This covers three cases: a
    // copy painted see-through, a grid painting its own cells, and the control's own paint, during
    // which FInPaint is set. Erasing then would wipe out what is already drawn behind the text.
    if ((IsPaintCopy(ControlState()) && IsTransparent()) || IsPaintingInCustomGrid(this) || FInPaint) {
        Message.Result = 1;
        return;
    }
    TCustomRichEdit::WMEraseBkgnd(Message);
}

void TwwCustomRichEdit::DrawFrame(HDC DC, bool Focused) {
    if (!FFrame->IsEffective() || (!DC && !HandleAllocated())) return;
    // The canvas is made at the first use and kept, but it holds a device context just for the
    // length of one call.
    if (!FFrameCanvas) {
        FFrameCanvas = std::make_unique<TControlCanvas>();
        FFrameCanvas->SetControl(this);
    }
    if (DC) FFrameCanvas->SetHandle(DC);
    else FFrameCanvas->HandleNeeded();
    // Releases the context even if drawing raises; a kept canvas must not hold on to a context
    // that belongs to the paint now ending.
    TwwFinally unbind([this] { FFrameCanvas->FreeHandle(); });
    DrawFrameEdges(this, FFrame.get(), FFrameCanvas.get(), Focused);
}

void TwwCustomRichEdit::DestroyWnd() {
    // A control on its way out needs no copy. Otherwise the window goes away only to be made
    // again, and CreateWnd will want the content.
    if (!ComponentState().Contains(csDestroying)) {
        if (!FSavedContent) FSavedContent = std::make_unique<TwwRichMemoryStream>();
        FSavedContent->SetSize(0);
        Lines()->SaveToStream(*FSavedContent);
        FContentSaved = true;
        // Read before the lines are cleared, since clearing is a change too. The loading scope
        // keeps that clearing from looking like the user's work.
        FSavedModified = Modified();
        TLoadingScope loading(this);
        Lines()->Clear();
    }
    TCustomRichEdit::DestroyWnd();
}

void TwwCustomRichEdit::Resize() {
    TCustomRichEdit::Resize();
    // With the printer's width the rectangle follows the page and not the window, so a new window
    // size does not alter it.
    if (!UsesPrinterWidth()) UpdateFormatRect();
}

TWinControl* TwwCustomRichEdit::HostGrid() const {
    return Parent() && ::IsClassNamed(Parent(), "TCustomGrid") ? Parent() : nullptr;
}

void TwwCustomRichEdit::CNKeyDown(TMessage& Message) {
    const WORD key = Message.CharCode();
    // At design time the grid is left out, and the keys take the base control's way.
    TWinControl* grid = ComponentState().Contains(csDesigning) ? nullptr : HostGrid();
    // The data grids name the option dgTabs.
    const bool tabs = grid && (GridOptionSet(grid, "goTabs") || GridOptionSet(grid, "dgTabs"));
    // Tab goes to the grid when its options let Tab move between cells. Enter goes there when the
    // control takes no returns, or when Ctrl is held: GetKeyState is negative while the key is
    // down.
    if (grid &&
        ((key == VK_TAB && tabs) || (key == VK_RETURN && (!WantReturns() || GetKeyState(VK_CONTROL) < 0)))) {
        // The grid gets a copy, so that whatever it does to the key does not alter the message.
        WORD handed = key;
        HandKeyToGrid(grid, handed);
        Message.Result = 1;
        return;
    }
    TCustomRichEdit::CNKeyDown(Message);
}

void TwwCustomRichEdit::KeyPress(char& Key) {
    // The key-down of this Tab may already have gone to the grid; the character that follows it
    // must not end up in the text.
    if (Key == '\t' && HostGrid()) {
        Key = 0;
        return;
    }
    TCustomRichEdit::KeyPress(Key);
}

void TwwCustomRichEdit::UpdateFormatRect() {
    if (!HandleAllocated()) return;
    TLoadingScope loading(this);
    TRect r;
    if (UsesPrinterWidth()) {
        // The page's printable width at the screen's resolution, as it will print.
        TPrinter* printer = Printer();
        // Widths are worked out in inches and then put at the screen's resolution, so that lines
        // break on the screen where they will break on paper.
        const int ppi = printer->PixelsPerInch(), screen = Screen ? Screen->PixelsPerInch() : 96;
        auto inches = [this](double Margin) { return TextToTwips(FloatToStr(Margin)) / 1440.0; };
        const double width = double(printer->PageWidth()) / ppi - inches(FPrintMargins->Left()) -
                             inches(FPrintMargins->Right());
        // With a page of 4800 by 6600 dots at 600 per inch, half-inch margins, a gutter of 3 and a
        // 96 dot screen, the width is 8 - 1 = 7 inches or 672 pixels. That gives a left of 13, a
        // right of 679 and a height of 1056.
        r = TRect(FGutterWidth + 10, 0, static_cast<int>(width * screen) + FGutterWidth + 4,
                  MulDiv(printer->PageHeight(), screen, ppi));
        // A vertical bar that scrolls takes its width and a little more off the page.
        TScrollInfo bar;
        // The bar scrolls when a page holds less than the whole range: range 0 to 99 with a page
        // of 100 does not, with a page of 60 it does.
        bar.fMask = SIF_RANGE | SIF_PAGE;
        if ((ScrollBars() == ssVertical || ScrollBars() == ssBoth) && GetScrollInfo(Handle(), SB_VERT, bar) &&
            static_cast<int64_t>(bar.nPage) < int64_t{bar.nMax} - bar.nMin + 1)
            r.Right -= GetSystemMetrics(SM_CXVSCROLL) + 5;
    } else {
        r = TRect(0, 0, ClientWidth() - 2, Height());
        // A control with its own border keeps the plain rectangle. Without one the surroundings
        // decide, and the order of the tests counts: the inspector first, then a grid's cell, then
        // the control's own frame.
        if (BorderStyle() == bsNone) {
            if (::IsClassNamed(Parent(), "TwwDataInspector")) {
                r.Left = FGutterWidth - 2;
            } else if (IsInCustomGrid(this)) {
                r.Top = 1;
                r.Left = FGutterWidth - 1;
            } else if (FFrame && FFrame->Enabled()) {
                // The text keeps clear of the frame's focused sides.
                FFrame->GetEditMargins(r);
                // Added to what GetEditMargins has set, not put in its place, so the frame's room
                // and the gutter both count.
                r.Left += FGutterWidth - 2;
                if (GetWindowLong(Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) r.Top -= 1;
                r.Bottom -= 2;
            } else {
                r.Top = 2;
                r.Left = FGutterWidth - 2;
                r.Bottom -= 2;
            }
        }
    }
    Perform(EM_SETRECT, 0, PointerToLParam(&r));
}

// --- measures ---

AnsiString TwwCustomRichEdit::StripUnitMarks(AnsiString Text) {
    while (!Text.empty() && Text.back() != '\0' && std::strchr(" 'CMcm", Text.back())) Text.pop_back();
    // By now "2.5 cm" has become "2.5" and a trailing inch mark is gone. The test for a zero byte
    // in the loop is needed because strchr also finds the end of its own list and would strip such
    // a byte as a mark.
    return Text;
}

bool TwwCustomRichEdit::IsValidMeasure(const AnsiString& Text) const {
    // Tab stops and indents go no further than the control takes, 22 inches either way.
    const AnsiString bare = StripUnitMarks(Text);
    // Text that is empty or no number is turned away here, before TextToTwips tries to convert it.
    if (bare.empty() || !IsFloatText(bare)) return false;
    const int twips = TextToTwips(bare);
    return twips >= -MaxRichMeasure && twips <= MaxRichMeasure;
}

int TwwCustomRichEdit::TextToTwips(const AnsiString& Text) const {
    // In inches 0.5 gives 720. In centimetres 2.54 gives 2.54 * 1440 / 2.537 = 1441.7, which is
    // cut to 1441. Margins take this way too, by way of FloatToStr, so that typed and stored
    // values come out alike.
    double value = StrToFloat(StripUnitMarks(Text)) * 1440;
    // Centimetres as the library counts them: 2.537 to the inch.
    if (FMeasurementUnits == muCentimeters) value /= 2.537;
    // A number no integer holds stops at the largest one (which no measure takes).
    if (std::isnan(value)) return 0;
    // Converting a double that an int cannot hold is undefined in C++, so the value is limited
    // first. The fraction is cut towards zero.
    return static_cast<int>(std::clamp(std::trunc(value), double{INT_MIN}, double{INT_MAX}));
}

double TwwCustomRichEdit::TwipsToUnits(int Twips) const {
    // The result has two decimals, so it is for showing: 500 twips become 0.35 inch, and reading
    // that back gives 504.
    double value = Twips / 1440.0;
    if (FMeasurementUnits == muCentimeters) value *= 2.537;
    return std::round(value * 100) / 100;
}

AnsiString TwwCustomRichEdit::UnitsToText(double Units) const {
    // The marks added here are ones StripUnitMarks takes off again, so a text shown in a dialog
    // can be read back unchanged.
    return FloatToStr(Units) + (FMeasurementUnits == muCentimeters ? " cm" : "''");
}

AnsiString TwwCustomRichEdit::UnitsToSnappedText(int Step, double Units) const {
    // Step is the number of grid lines in a unit: eighths of an inch, or twentieths of a
    // centimetre, unless the caller gives another.
    if (Step == 0) Step = FMeasurementUnits == muCentimeters ? 20 : 8;
    // Adds two thirds of a grid step before cutting down to the grid, so a value goes up from a
    // third of the way on. With eighths, 0.3 becomes 0.383, then 383 - 8 = 375 and "0.375"; 0.28
    // becomes 363 and ends at 0.25. Negative values are moved the other way and mirror this.
    const double away = 1 / (1.5 * Step);
    const double moved = Units < 0 ? Units - away : Units + away;
    long thousandths = static_cast<long>(std::trunc(moved * 1000));
    const long grain = 1000 / Step;
    // A step above 1000 makes the grain 0; the test avoids dividing by it, and the value stays off
    // any grid.
    if (grain > 0) thousandths -= thousandths % grain;
    return UnitsToText(thousandths / 1000.0);
}

// --- search ---

int TwwCustomRichEdit::FindTextRange(const AnsiString& Text, int Start, int Length, TwwFindOptions Options) {
    // Searches the characters from Start for Length and gives the match's position; callers take a
    // negative result as "not found".
    uint8_t o = 0;
    if (Options.Contains(frMatchCase)) o |= stMatchCase;
    if (Options.Contains(frWholeWord)) o |= stWholeWord;
    return FindText(Text, Start, Start + Length, o);
}

AnsiString TwwCustomRichEdit::BeginSearch() {
    // A selection within one line becomes the proposed search text. An empty one, or one that runs
    // over a line end, gives way to the text last searched for.
    const AnsiString selected = SelText();
    const AnsiString text =
        selected.empty() || selected.find('\r') != AnsiString::npos ? FLastFindText : selected;
    // A new search starts a new round: FSearchStart is the place where the round will be complete
    // once it has passed the end of the text and gone on from the top.
    FWrapped = false;
    FSearchStart = SelStart();
    return text;
}

void TwwCustomRichEdit::SearchNext(const AnsiString& FindText, TwwFindOptions Options, bool Replacing,
                                   const AnsiString& Replacement) {
    FLastFindText = FindText;
    const int findLength = static_cast<int>(FindText.size());
    // Each pass deals with one match. It runs once for a plain find or replace; with replace-all
    // it goes round until no match is left, so that run ends at the return below.
    do {
        const int length = static_cast<int>(Text().size());
        if (Replacing) {
            const int at = FindTextRange(FindText, SelStart(), length, Options);
            // Replaces just when the selection is itself a match. The first press of Replace on
            // other text therefore only finds and selects one, and the next press replaces it.
            if (at >= 0 && at == SelStart() && SelLength() == findLength) {
                SetSelText(Replacement);
                // After going round, replacements lie before the starting place and shift it.
                // Replacing "cat" by "horse" moves it by 5 - 3 = 2, so the end of the round stays
                // at the same piece of text.
                if (FWrapped) FSearchStart += static_cast<int>(Replacement.size()) - findLength;
            }
        }
        // Starting one character on keeps a match that is already selected from being found again.
        const int from = SelStart() + 1;
        int found = FindTextRange(FindText, from, static_cast<int>(Text().size()) - from, Options);
        // Once the search has gone round, a match beyond the starting place was seen in the first
        // part, so the round is over.
        if (FWrapped && found > FSearchStart) found = -1;
        // Goes on from the top once per round, and not at all if the search began at position 0,
        // as the whole text has then been covered.
        if (!FWrapped && found < 0 && SelStart() > 0) {
            FWrapped = true;
            found = FindTextRange(FindText, 0, static_cast<int>(Text().size()), Options);
            if (found > FSearchStart) found = -1;
        }
        if (found < 0) {
            MessageDlg(DefaultIntl->UserMessages()->LocateNoMoreMatches(), mtInformation, {mbOK}, 0);
            // The next search starts a new round from here instead of taking up the finished one.
            FSearchStart = SelStart();
            FWrapped = false;
            return;
        }
        SetSelStart(found);
        SetSelLength(findLength);
    } while (Options.Contains(frReplaceAll));
}

// --- the search and font dialogs ---

void TwwCustomRichEdit::CreateDialogs() {
    // At design time the three dialog pointers stay null, which is why the methods that use them
    // test them first. The popup menu is built in both cases.
    if (!ComponentState().Contains(csDesigning)) {
        FFindDialog = NewComponent<TFindDialog>(this);
        // The direction buttons are hidden because SearchNext only goes forward. FindNext takes
        // the two replace flags out again before it searches.
        FFindDialog->SetOptions({frHideUpDown, frReplace, frReplaceAll});
        FFindDialog->OnFind = [this](TObject* Sender) { FindHandler(Sender); };
        FFindDialog->OnClose = [this](TObject* Sender) { CloseHandler(Sender); };
        FReplaceDialog = NewComponent<TReplaceDialog>(this);
        FReplaceDialog->OnReplace = [this](TObject* Sender) { ReplaceHandler(Sender); };
        FReplaceDialog->OnFind = [this](TObject* Sender) { FindHandler(Sender); };
        FReplaceDialog->OnClose = [this](TObject* Sender) { CloseHandler(Sender); };
        FFontDialog = NewComponent<TFontDialog>(this);
        FFontDialog->SetDevice(fdBoth);
    }
    BuildPopupMenu();
}

namespace {
// A new HideSelection makes the window anew: the selection is carried over.
void SetHideSelectionKeepingSelection(TwwCustomRichEdit* Edit, bool Value) {
    if (Edit->HideSelection() == Value) return;
    // The positions are read before the setter runs, since the window made anew does not keep
    // them.
    const int start = Edit->SelStart(), length = Edit->SelLength();
    Edit->SetHideSelection(Value);
    Edit->SetSelStart(start);
    Edit->SetSelLength(length);
}
}  // namespace

bool TwwCustomRichEdit::OpenSearchDialog(TFindDialog* Dialog) {
    // HideSelection is noted only while the dialog is not yet showing. Opening it a second time
    // would otherwise note the value changed here, and CloseHandler could not bring the user's
    // setting back.
    if (!Dialog) return false;
    // The match must show while the focus is in the dialog.
    if (!Dialog->Showing()) FSavedHideSelection = HideSelection();
    SetHideSelectionKeepingSelection(this, false);
    // Also starts a new search round, with the selection as it is now as the starting place.
    Dialog->SetFindText(BeginSearch());
    return Dialog->Execute();
}

bool TwwCustomRichEdit::ExecuteFindDialog() { return OpenSearchDialog(FFindDialog); }

bool TwwCustomRichEdit::ExecuteReplaceDialog() { return OpenSearchDialog(FReplaceDialog); }

void TwwCustomRichEdit::CloseHandler(TObject*) {
    SetHideSelectionKeepingSelection(this, FSavedHideSelection);
}

void TwwCustomRichEdit::FindHandler(TObject* Sender) {
    // Serves both dialogs. FindNext reads its text and options from the find dialog, so what the
    // replace dialog says is copied there first.
    auto* Dialog = dynamic_cast<TFindDialog*>(Sender);
    if (!Dialog || !FFindDialog) return;
    FLastFindText = Dialog->FindText();
    FFindDialog->SetFindText(FLastFindText);
    // Find Next pressed in the replace dialog searches with what that dialog
    // says: its case and whole-word boxes reach the find dialog's options.
    if (Dialog != FFindDialog) {
        TFindOptions O = FFindDialog->Options() - TFindOptions{frMatchCase, frWholeWord};
        FFindDialog->SetOptions(O + (Dialog->Options() * TFindOptions{frMatchCase, frWholeWord}));
    }
    FindNext();
}

void TwwCustomRichEdit::ReplaceHandler(TObject*) {
    if (!FReplaceDialog) return;
    FLastFindText = FReplaceDialog->FindText();
    ReplaceNext();
}

void TwwCustomRichEdit::FindNext() {
    if (!FFindDialog) return;
    // Falls back on the text last searched for, so that repeating a search works with the dialog's
    // field empty. With neither there is nothing to do.
    const AnsiString Text = !FFindDialog->FindText().empty() ? FFindDialog->FindText() : FLastFindText;
    if (Text.empty()) return;
    // Finding never replaces: a replace-all flag left in the options must not
    // walk the whole text.
    SearchNext(Text, FFindDialog->Options() - TFindOptions{frReplace, frReplaceAll}, false, "");
}

void TwwCustomRichEdit::ReplaceNext() {
    // An empty search text is refused here: it would match at every place and a replace-all would
    // not end.
    if (!FReplaceDialog || FReplaceDialog->FindText().empty()) return;
    SearchNext(FReplaceDialog->FindText(), FReplaceDialog->Options(), true, FReplaceDialog->ReplaceText());
}

bool TwwCustomRichEdit::ExecuteFontDialog() {
    if (!FFontDialog) return false;
    // The dialog starts with the format of the selection.
    const TRichCharFormat f = SelCharFormat();
    TFont* font = FFontDialog->Font();
    font->SetName(f.FaceName);
    // Heights count twentieths of a point, and adding 10 rounds to the nearest whole point: 240
    // gives 12, 205 gives 10 and 210 gives 11.
    font->SetSize((f.Height + 10) / 20);
    TFontStyles style;
    if (f.Bold) style.Include(fsBold);
    if (f.Italic) style.Include(fsItalic);
    if (f.Underline) style.Include(fsUnderline);
    if (f.StrikeOut) style.Include(fsStrikeOut);
    font->SetStyle(style);
    // Text in the automatic colour is shown to the dialog as the window text colour; the
    // comparison after the dialog uses the same value.
    const TColor before = f.AutoColor ? clWindowText : static_cast<TColor>(f.Color);
    font->SetColor(before);
    TFontDialogOptions options = FFontDialog->Options();
    // When lines follow the printed page, the dialog is held to fonts that both the screen and the
    // printer have.
    if (UsesPrinterWidth()) options.Include(fdWysiwyg);
    else options.Exclude(fdWysiwyg);
    FFontDialog->SetOptions(options);
    if (!FFontDialog->Execute()) return false;
    // Begun only after OK, so a cancelled dialog leaves the record out of the edit state.
    BeginEdit();
    // A colour the user did not touch is passed as clNone. This keeps automatic text automatic and
    // text of several colours as it was.
    const TColor color = font->Color() == before ? clNone : font->Color();
    SetSelFont(font->Name(), font->Size(), color, font->Style());
    return true;
}

bool TwwCustomRichEdit::ReplaceText(const AnsiString& FindText, const AnsiString& Replacement,
                                    TwwFindOptions Options) {
    // Replaces one match at or after the selection's start and tells whether there was one. Unlike
    // SearchNext it does not go on from the top and shows no message.
    const int at = FindTextRange(FindText, SelStart(), static_cast<int>(Text().size()), Options);
    if (at < 0) return false;
    SetSelStart(at);
    SetSelLength(static_cast<int>(FindText.size()));
    SetSelText(Replacement);
    return true;
}

// --- links ---

void TwwCustomRichEdit::OpenLink(const AnsiString& URL) {
    // The event may set this to false when it has dealt with the link itself; nothing is opened
    // then.
    bool useDefault = true;
    DoURLOpen(URL, useDefault);
    if (!useDefault) return;
    // The prefix is compared without regard to case. An address that starts with it has no scheme,
    // and without one the shell would look for a file of that name.
    const AnsiString address = LowerCase(URL.substr(0, 4)) == "www." ? "http://" + URL : URL;
    THourGlass hourglass;
    // ShellExecute reports success with values above 32; anything up to 32 is an error code.
    if (ShellExecute(HandleAllocated() ? reinterpret_cast<uintptr_t>(Handle()) : 0, "OPEN", address, "", "",
                     SW_SHOWNORMAL) <= 32)
        MessageDlg("No se puede abrir el enlace " + URL, mtWarning, {mbOK}, 0);
}

int TwwCustomRichEdit::CharFromPoint(int X, int Y) {
    TPoint at(X, Y);
    return static_cast<int>(Perform(EM_CHARFROMPOS, 0, PointerToLParam(&at)));
}

void TwwCustomRichEdit::SetAutoURLDetect(bool Value) {
    if (FAutoURLDetect == Value) return;
    FAutoURLDetect = Value;
    // Without a window the value just waits; CreateWnd applies it to each new one.
    if (HandleAllocated()) ApplyAutoURLDetect();
}

void TwwCustomRichEdit::ApplyAutoURLDetect() {
    // Two settings go together: detection makes links out of addresses, and the event mask lets
    // the window report the mouse over them. Without ENM_LINK the links would show but no click
    // would arrive.
    Perform(EM_AUTOURLDETECT, FAutoURLDetect ? 1 : 0, 0);
    const auto mask = static_cast<DWORD>(Perform(EM_GETEVENTMASK));
    Perform(EM_SETEVENTMASK, 0,
            static_cast<LPARAM>(FAutoURLDetect ? mask | ENM_LINK : mask & ~static_cast<DWORD>(ENM_LINK)));
}

void TwwCustomRichEdit::CNNotify(TMessage& Message) {
    const auto* link = LParamToPointer<const TENLink>(Message.LParam);
    // Link notices end here; every other notice goes on to the base class.
    if (link && link->nmhdr.code == EN_LINK) return HandleLinkNotify(*link);
    TCustomRichEdit::CNNotify(Message);
}

void TwwCustomRichEdit::HandleLinkNotify(const TENLink& Link) {
    const AnsiString text = Text();
    // Both ends are limited because the range comes from the window and the text is read
    // separately: substr raises when the start lies past the end, and a negative length would turn
    // into a huge one.
    const AnsiString url = text.substr(std::min(static_cast<size_t>(Link.chrg.cpMin), text.size()),
                                       static_cast<size_t>(std::max(Link.chrg.cpMax - Link.chrg.cpMin, 0)));
    // A link opens on the release of a press that began on it. The press only arms it, and MouseUp
    // disarms it, so pressing on a link and letting go elsewhere opens nothing.
    if (Link.msg == WM_LBUTTONDOWN && (Link.wParam & MK_LBUTTON)) {
        // The coordinates are signed 16-bit values packed into one number; the casts keep a
        // negative one negative.
        const int at = CharFromPoint(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Link.lParam))),
                                     static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Link.lParam))));
        // The end of the range is not part of the link, so a press just behind its last character
        // does not arm it.
        FLinkArmed = at >= Link.chrg.cpMin && at < Link.chrg.cpMax;
    } else if (Link.msg == WM_LBUTTONUP && FLinkArmed) {
        FLinkArmed = false;
        OpenLink(url);
    }
}

void TwwCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Runs after each release, whichever button it was, so that a press never stays armed for a
    // later click.
    FLinkArmed = false;
    TCustomRichEdit::MouseUp(Button, Shift, X, Y);
}

// --- the popup menu ---

void TwwCustomRichEdit::BuildPopupMenu() {
    // The items are known by their index from here on: captions, visibility, ticks and clicks all
    // use the same numbers. Putting in an item means renumbering it in SetPopupCaptions and
    // PopupMenuPopup too.
    FPopupMenu = NewComponent<TPopupMenu>(this);
    FPopupMenu->OnPopup = [this](TObject* Sender) { PopupMenuPopup(Sender); };
    for (TMenuItem*& item : FItems) {
        item = NewComponent<TMenuItem>(FPopupMenu);
        FPopupMenu->Items()->Add(item);
    }
    for (int separator : {1, 5, 9, 14, 17}) FItems[separator]->SetCaption("-");
    FItems[0]->OnClick = [this](TObject*) { ExecuteEditor(); };
    FItems[2]->OnClick = [this](TObject*) { CutToClipboard(); };
    FItems[3]->OnClick = [this](TObject*) { CopyToClipboard(); };
    FItems[4]->OnClick = [this](TObject*) { PasteFromClipboard(); };
    // Kinds 0 to 2 are bold, italic and underline in the order of SetSelEffect, at items 6 to 8.
    for (int kind = 0; kind < 3; ++kind) {
        FItems[6 + kind]->OnClick = [this, kind](TObject*) {
            // SetSelEffect does not start the edit itself, so it is done here; SetBullets, used
            // further down, does it on its own.
            BeginEdit();
            TMenuItem* item = FItems[6 + kind];
            // PopupMenuPopup ticks the item from the selection just before the menu shows, so
            // turning the tick round turns the effect round.
            SetSelEffect(kind, !item->Checked());
            item->SetChecked(!item->Checked());
        };
    }
    FItems[11]->OnClick = [this](TObject*) {
        SetBullets(!FItems[11]->Checked());
        FItems[11]->SetChecked(!FItems[11]->Checked());
    };
    FItems[10]->OnClick = [this](TObject*) { ExecuteFontDialog(); };
    FItems[12]->OnClick = [this](TObject*) { ExecuteParagraphDialog(); };
    FItems[13]->OnClick = [this](TObject*) { ExecuteTabDialog(); };
    FItems[15]->OnClick = [this](TObject*) { ExecuteFindDialog(); };
    FItems[16]->OnClick = [this](TObject*) { ExecuteReplaceDialog(); };
    SetPopupCaptions();
    // A menu that is already set stays. The control's own menu remains in FPopupMenu either way
    // and is freed with the control.
    if (!PopupMenu()) SetPopupMenu(FPopupMenu);
}

void TwwCustomRichEdit::SetPopupCaptions() {
    // The texts may not exist yet when the constructor calls this. The items then have no captions
    // until Loaded calls again.
    TwwRichEditPopupMenuLabels* l = DefaultIntl ? DefaultIntl->RichEdit()->PopupMenuLabels() : nullptr;
    if (!l) return;
    const std::pair<int, const AnsiString*> captions[] = {
        {0, &l->EditCaption()},       {2, &l->CutCaption()},           {3, &l->CopyCaption()},
        {4, &l->PasteCaption()},      {6, &l->BoldCaption()},          {7, &l->ItalicCaption()},
        {8, &l->UnderlineCaption()},  {10, &l->FontCaption()},         {11, &l->BulletStyleCaption()},
        {12, &l->ParagraphCaption()}, {13, &l->TabsCaption()},         {15, &l->FindCaption()},
        {16, &l->ReplaceCaption()},   {18, &l->InsertObjectCaption()}, {19, &l->SpellCheckCaption()}};
    for (auto [index, text] : captions) FItems[index]->SetCaption(*text);
}

void TwwCustomRichEdit::PopupMenuPopup(TObject*) {
    // Works on a copy of the options, so what is left out for this showing does not change the
    // property.
    TwwRichEditPopupOptions o = FPopupOptions;
    if (!::IsClassNamed(this, "TwwDBRichEditMSWord")) o.Exclude(rpoPopupMSWordSpellCheck);
    const bool readOnly = GetReadOnly();
    // Read-only content keeps cut and paste in the menu, but they are disabled further down; the
    // commands that would format or replace go away altogether.
    if (readOnly)
        o = o * TwwRichEditPopupOptions{rpoPopupEdit, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupFind};
    TwwRichEditPopupMenuLabels* l = DefaultIntl->RichEdit()->PopupMenuLabels();
    FItems[0]->SetCaption(readOnly ? l->ViewCaption() : l->EditCaption());
    // Tells whether an option in a stretch of the enumeration is on. The separators depend on the
    // order in which the options are declared.
    auto any = [&](TwwRichEditPopupOption From, TwwRichEditPopupOption To) {
        for (int i = From; i <= To; ++i)
            if (o.Contains(static_cast<TwwRichEditPopupOption>(i))) return true;
        return false;
    };
    // There is no object interface: object insertion never shows.
    const bool insertObject = false;
    static constexpr std::pair<int, TwwRichEditPopupOption> commands[] = {
        {0, rpoPopupEdit},      {2, rpoPopupCut},
        {3, rpoPopupCopy},      {4, rpoPopupPaste},
        {6, rpoPopupBold},      {7, rpoPopupItalic},
        {8, rpoPopupUnderline}, {10, rpoPopupFont},
        {11, rpoPopupBullet},   {12, rpoPopupParagraph},
        {13, rpoPopupTabs},     {15, rpoPopupFind},
        {16, rpoPopupReplace},  {19, rpoPopupMSWordSpellCheck}};
    for (auto [index, option] : commands) FItems[index]->SetVisible(o.Contains(option));
    FItems[18]->SetVisible(insertObject);
    // A separator shows when the options on both of its sides name something. With edit, copy and
    // find on, items 1 and 5 show and 9 and 14 do not, so no two lines come together.
    FItems[1]->SetVisible(o.Contains(rpoPopupEdit) && any(rpoPopupCut, rpoPopupMSWordSpellCheck));
    FItems[5]->SetVisible(any(rpoPopupCut, rpoPopupPaste) && any(rpoPopupBold, rpoPopupMSWordSpellCheck));
    FItems[9]->SetVisible(any(rpoPopupBold, rpoPopupUnderline) &&
                          any(rpoPopupFont, rpoPopupMSWordSpellCheck));
    FItems[14]->SetVisible(
        any(rpoPopupFont, rpoPopupTabs) &&
        (any(rpoPopupFind, rpoPopupReplace) || insertObject || o.Contains(rpoPopupMSWordSpellCheck)));
    FItems[17]->SetVisible(insertObject && any(rpoPopupFind, rpoPopupReplace));
    // Visibility came from the options; from here on the state of the selection and the clipboard
    // decides what can be used.
    FItems[2]->SetEnabled(HasSelection() && !readOnly);
    FItems[3]->SetEnabled(HasSelection());
    FItems[4]->SetEnabled(CanPasteFromClipboard() && !readOnly);
    const TRichCharFormat f = SelCharFormat();
    FItems[6]->SetChecked(f.Bold);
    FItems[7]->SetChecked(f.Italic);
    FItems[8]->SetChecked(f.Underline);
    FItems[11]->SetChecked(SelParaFormat().Numbering != rnNone);
}

// ---------------------------------------------------------------------------
// TwwDBRichEdit
// ---------------------------------------------------------------------------

TwwDBRichEdit::TwwDBRichEdit(TComponent* AOwner)
    : TwwCustomRichEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    // Lets a container paint copies of this one control for records other than the current one;
    // WMPaint draws such copies without using the window.
    FControlStyle.Include(csReplicatable);
    // Like every multi-line edit it keeps the caret where it was on entry;
    // a form asks for the whole text selected with AutoSelect.
    SetAutoSelect(false);
    FDataLink->SetControl(this);
    // The link drives the control through these three: a changed record or field shows new
    // content, a changed edit state opens or locks the text, and a coming post asks for the
    // content.
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TwwDBRichEdit::~TwwDBRichEdit() {
    // The handlers go before the link does, so that nothing the link does while it closes calls
    // into a control that is half destroyed.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink.reset();
}

void TwwDBRichEdit::DescribeProperties(TPropertyTable& T) {
    using C = TwwDBRichEdit;
    PublishEditProperties(T);
    // Unlike an edit, a rich edit does not size itself to its font.
    T.Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize).Default(false);
    // The control's own menu is made with it, not read from the form.
    T.Property("PopupMenu", &C::PopupMenu, &C::SetPopupMenu).Stored(&C::StoresPopupMenu);
    // Lines can be read from a form but are not written: DefineProperties stores the content in
    // its binary form, and ReadState parses lines found in a form that has them.
    T.Property("Lines", &C::Lines, &C::SetLines).Stored(false);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("DataField", &C::DataField, &C::SetDataField);
    T.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    T.Property("AutoDisplay", &C::AutoDisplay, &C::SetAutoDisplay).Default(true);
    T.Property("AutoSelect", &C::AutoSelect, &C::SetAutoSelect).Default(false);
    T.Property("Frame", &C::Frame, &C::SetFrame);
    T.Property("Controller", &C::Controller, &C::SetController);
}

void TwwDBRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomRichEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The link is tested first because DataSource reads through it, and in the destructor it is
    // gone before the base classes finish.
    if (FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
    if (AComponent == FController) FController = nullptr;
}

TwwController* TwwDBRichEdit::Controller() const { return static_cast<TwwController*>(FController); }

void TwwDBRichEdit::SetController(TwwController* Value) {
    if (Value == FController) return;
    RegisterWithController(FController, Value, this);
    if (!Value) return;
    // The controller's frame settings are copied over the control's own. Taking the controller
    // away again leaves them as they are.
    Frame()->Assign(Value->Frame());
    // The frame decides on the window's style in CreateParams, which is read just when the window
    // is made.
    if (HandleAllocated()) RecreateWnd();
}

TDataSource* TwwDBRichEdit::DataSource() const { return FDataLink->DataSource(); }

void TwwDBRichEdit::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // Brings a notice when the source is destroyed, upon which Notification clears the link.
    if (Value) Value->FreeNotification(this);
}

AnsiString TwwDBRichEdit::DataField() const { return FDataLink->FieldName(); }

void TwwDBRichEdit::SetDataField(const AnsiString& Value) {
    // A newly bound control starts locked at the level of the edit itself. EditingChange opens it
    // once the record is being edited and the content has been read.
    if (!Value.empty() && Value != FDataLink->FieldName()) TCustomEdit::SetReadOnly(true);
    else if (Value.empty()) TCustomEdit::SetReadOnly(GetReadOnly());
    FDataLink->SetFieldName(Value);
}

bool TwwDBRichEdit::ReadOnly() const { return FDataLink->ReadOnly(); }

void TwwDBRichEdit::SetReadOnly(bool Value) {
    // For a bound control the edit's own flag belongs to EditingChange, so only the link is told
    // of the new value. Without a field both are set.
    if (!GetField()) TCustomEdit::SetReadOnly(Value);
    FDataLink->SetReadOnly(Value);
}

TField* TwwDBRichEdit::GetField() const { return FDataLink->Field(); }

bool TwwDBRichEdit::IsBlobField() const {
    TField* f = GetField();
    return f && f->IsBlob();
}

bool TwwDBRichEdit::GetReadOnly() const {
    TField* f = GetField();
    // Without a field and without a field name the edit's own flag is the answer. A bound
    // control's flag says something else, namely whether typing is open at this moment.
    if (!f && FDataLink->FieldName().empty()) return TCustomEdit::ReadOnly();
    if (FDataLink->ReadOnly()) return true;
    // A field name whose data set is not open, or a form in design, does not count as read-only.
    if (IsDesigning(const_cast<TwwDBRichEdit*>(this)) || !f || !f->DataSet()) return false;
    // A data set that cannot be modified makes the control read-only whatever the field says.
    return f->DataSet()->CanModify() ? f->ReadOnly() : true;
}

void TwwDBRichEdit::SetAutoDisplay(bool Value) {
    if (FAutoDisplay == Value) return;
    FAutoDisplay = Value;
    // Turning the option on replaces the label with the content at once; turning it off leaves
    // what is already shown.
    if (Value && GetField()) LoadContent();
}

void TwwDBRichEdit::LoadFromBlobField(TField* Field) {
    auto* blob = dynamic_cast<TBlobField*>(Field);
    // Fields of other kinds are left to DataChange, which shows their text.
    if (!blob) return;
    TLoadingScope loading(this);
    const int maxLength = MaxLength();
    if (maxLength > 0) SetMaxLength(maxLength + 1);
    struct TRestore {
        TwwDBRichEdit* E;
        int Max;
        // Puts the length limit back even when the load raises, as LoadContent catches some errors
        // and the control goes on being used.
        ~TRestore() {
            if (Max > 0) E->SetMaxLength(Max);
        }
    } restore{this, maxLength};
    TwwRichMemoryStream stream;
    blob->SaveToStream(stream);
    stream.SetPosition(0);
    // Cleared first, so that nothing of the previous record remains if the new content cannot be
    // read.
    Lines()->Clear();
    Lines()->LoadFromStream(stream);
}

void TwwDBRichEdit::LoadFieldPreview(TField* Field, int BlockLimit) {
    if (!Field || !Field->IsBlob() || !Field->DataSet()) return;
    TLoadingScope loading(this);
    std::unique_ptr<TStream> blob = Field->DataSet()->CreateBlobStream(Field, bmRead);
    if (PlainText()) {
        StreamIn(*blob, false, BlockLimit);
    } else {
        // The rich text's own characters arrive as text, cut where the limit
        // says; what arrived is then read as rich text.
        SetPlainText(true);
        StreamIn(*blob, false, BlockLimit);
        TwwRichMemoryStream head;
        // With PlainText on, saving gives the characters of the rich text source as they arrived,
        // cut at the limit. That is what the second reading parses.
        Lines()->SaveToStream(head);
        SetPlainText(false);
        Lines()->Clear();
        head.SetPosition(0);
        StreamIn(head, true, 0);
    }
    // A preview may be just the head of the content. Marked as not loaded it cannot be typed into,
    // and UpdateRecord will not write it over the whole value.
    FContentLoaded = false;
}

void TwwDBRichEdit::LoadContent() {
    TField* f = GetField();
    // Does nothing when the content is already there, which makes it cheap to call from each
    // paint.
    if (!f || FContentLoaded || !f->IsBlob()) return;
    {
        TLoadingScope loading(this);
        THourGlass hourglass;
        TRichEditProtectChange saved = OnProtectChange;
        // Protected text in the old content must not stop its replacement by the new one, so every
        // change is allowed during the load.
        OnProtectChange = [](TObject*, int, int, bool& Allow) { Allow = true; };
        // Set before the reading begins: a paint that comes in meanwhile calls this method again
        // and has to find the flag set.
        FContentLoaded = true;
        try {
            LoadFromBlobField(f);
        } catch (const EOutOfResources& e) {
            // The message takes the place of the content, in brackets, instead of an error box for
            // each record the user moves to.
            Lines()->SetText("(" + e.Message() + ")");
        } catch (const EDatabaseError& e) {
            Lines()->SetText("(" + e.Message() + ")");
        }
        OnProtectChange = saved;
    }
    // Comes after the flag is set, as the lock depends on it. The modified flag is cleared last,
    // so that showing a record does not count as changing it.
    EditingChange(this);
    SetModified(false);
}

void TwwDBRichEdit::DataChange(TObject*) {
    TField* f = GetField();
    TLoadingScope loading(this);
    // Three cases follow: no field shows nothing, or the control's name in design; an ordinary
    // field shows its text; a blob shows its content, or a label until the user asks for it.
    if (!f) {
        FContentLoaded = false;
        SetText(IsDesigning(this) ? Name() : AnsiString());
        return;
    }
    if (!f->IsBlob()) {
        // The flag is down while the text is set, so that Change does not start an edit, and up
        // again afterwards, as an ordinary field is complete at once.
        FContentLoaded = false;
        // With the focus the text is the one to edit, without it the formatted one; SetFocused
        // asks for the switch.
        SetText(FFocused && FDataLink->CanModify() ? f->Text() : f->DisplayText());
        FContentLoaded = true;
        return;
    }
    if (FAutoDisplay || (FDataLink->Editing() && FContentLoaded)) {
        // The user's unsaved view stays when the field still holds what it
        // held when the edit began.
        if (!FSnapshot.empty() && FSnapshot == f->AsString()) return;
        FContentLoaded = false;
        // A hidden control only notes that its content is out of date; WMPaint reads it when the
        // control shows.
        if (Visible()) LoadContent();
        return;
    }
    FContentLoaded = false;
    // A field labelled Notes shows as "(Notes)". FContentLoaded stays false, so the label can be
    // neither edited nor written back.
    SetText(Format("(%s)", {f->DisplayLabel()}));
}

void TwwDBRichEdit::EditingChange(TObject*) {
    // Typing is open only while the record is being edited and the real content is shown. That is
    // why the key handlers call BeginEdit before the window sees the key: the edit state opens the
    // lock.
    if (GetField()) TCustomEdit::SetReadOnly(!(FDataLink->Editing() && FContentLoaded));
}

void TwwDBRichEdit::UpdateData(TObject*) { UpdateRecord(); }

void TwwDBRichEdit::BeginEdit() {
    TField* f = GetField();
    // Returns when the record is already in edit, so callers may call this for every key.
    if (!f || FDataLink->Editing()) return;
    // Kept for the notices that Edit sends: DataChange compares the field with it and, finding it
    // the same, leaves the user's unsaved view in place.
    if (f->IsBlob()) FSnapshot = f->AsString();
    TDataSource* source = DataSource();
    // Respects a data source that does not start edits by itself; the record then stays as it is
    // and the text stays locked.
    if (source && source->State() == dsBrowse && source->AutoEdit()) FDataLink->Edit();
    // The comparison is meant for the start of the edit alone. Left behind, it could keep a later
    // change of the field from being shown.
    FSnapshot.clear();
    if (IsInCustomGrid(this) && !GetReadOnly() && FDataLink->Editing()) FDataLink->SetModified();
}

void TwwDBRichEdit::UpdateRecord() {
    TField* f = GetField();
    // Content not loaded means a label or a preview is on show, which must not be written to the
    // field. Unmodified content is not written either.
    if (!f || !Modified() || !FContentLoaded) return;
    // A blob takes the content as the lines save it, formats included; any other field takes the
    // bare characters.
    if (auto* blob = dynamic_cast<TBlobField*>(f)) {
        TwwRichMemoryStream content;
        Lines()->SaveToStream(content);
        blob->LoadFromStream(content);
    } else {
        f->SetAsString(Text());
    }
}

void TwwDBRichEdit::Change() {
    if (IsTransparent() && !Focused()) {
        // What showed through under the old text shows under the new one.
        Frame()->RefreshBackground(false, true, false);
        if (Parent() && !ParentHasTransparentStyle(this)) Parent()->Update();
    }
    // Tells the user's changes from the program's own: loads run in a loading scope and labels are
    // shown with FContentLoaded false, and neither starts an edit.
    if (GetField() && FContentLoaded && !LoadingContent() && !GetReadOnly()) {
        BeginEdit();
        FDataLink->SetModified();
    }
    // The base class comes last, so that a change handler finds the record already in edit and
    // marked as modified.
    TwwCustomRichEdit::Change();
}

void TwwDBRichEdit::KeyDown(WORD& Key, TShiftState Shift) {
    // In a grid's cell the keys that move between records go to the grid.
    if (TWinControl* grid = HostGrid()) {
        const bool ctrl = Shift.Contains(ssCtrl);
        const bool vertical = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT;
        // Escape goes to the grid if there is nothing to take back here. The arrow and page keys
        // go too, unless Alt is held or the control is to have them itself, and so do Ctrl+Home
        // and Ctrl+End.
        if ((Key == VK_ESCAPE && !Modified()) ||
            (vertical && !Shift.Contains(ssAlt) && !WantNavigationKeys()) ||
            (ctrl && (Key == VK_HOME || Key == VK_END))) {
            HandKeyToGrid(grid, Key);
            return;
        }
    }
    TwwCustomRichEdit::KeyDown(Key, Shift);
    if (Key == VK_F2 && PopupOptions().Contains(rpoPopupEdit)) {
        Key = 0;
        ExecuteEditor();
        return;
    }
    const bool paste =
        (Key == VK_INSERT && Shift.Contains(ssShift)) || (Key == 'V' && Shift.Contains(ssCtrl));
    // The key is dropped if the clipboard holds nothing the control accepts, so that the record
    // does not enter edit for a paste that cannot happen.
    if (paste && !CanPasteFromClipboard()) {
        Key = 0;
        return;
    }
    if (!GetField() || !FContentLoaded) return;
    // These keys change the text without passing KeyPress as printable characters, so the edit
    // starts here, before the window acts on the key.
    if (Key == VK_DELETE || Key == VK_BACK || paste || (Key == 'X' && Shift.Contains(ssCtrl))) {
        BeginEdit();
    } else if (Key == VK_RETURN) {
        if (WantReturns()) {
            BeginEdit();
        } else {
            // A control that takes no returns answers Enter by moving the caret to the start of
            // the text and swallows the key.
            SetSelStart(0);
            Key = 0;
        }
    }
}

void TwwDBRichEdit::DblClick() {
    // The first double click on a label brings in the content; only with the content there does a
    // double click get its usual meaning.
    if (GetField() && !FContentLoaded) {
        LoadContent();
        return;
    }
    TwwCustomRichEdit::DblClick();
}

void TwwDBRichEdit::KeyPress(char& Key) {
    if (Key == '\t' && !WantTabs()) {
        Key = 0;
        return;
    }
    TField* f = GetField();
    if (!f) return TwwCustomRichEdit::KeyPress(Key);
    // While a label is showing, Enter reads the content and every other character is dropped, so
    // nothing can be typed into the label.
    if (!FContentLoaded) {
        if (Key == '\r') LoadContent();
        Key = 0;
        return;
    }
    TwwCustomRichEdit::KeyPress(Key);
    // A plain char may be signed: an accented letter such as byte 233 would be -23 and fall under
    // the test for 32. As an unsigned value it counts as printable.
    const auto u = static_cast<unsigned char>(Key);
    const bool printable = u >= 32 && u != 127;
    // The field has its say about each printable character; a number field refuses letters, for
    // instance. The key is cleared with a beep before any edit starts.
    if (printable && !f->IsValidChar(Key)) {
        MessageBeep(0);
        Key = 0;
        return;
    }
    // The codes 22 and 24 are Ctrl+V and Ctrl+X as characters. Ctrl+C, which is 3, is not among
    // them, since copying changes nothing.
    if (Key == '\b' || Key == '\t' || Key == '\n' || Key == '\r' || Key == 22 || Key == 24 || printable) {
        BeginEdit();
    } else if (Key == 27) {
        // Escape has the link show the field's value anew in place of what was typed.
        FDataLink->Reset();
    }
}

void TwwDBRichEdit::SetFocused(bool Value) {
    if (FFocused == Value) return;
    FFocused = Value;
    // An ordinary field has one text for editing and one for showing, and DataChange picks by
    // FFocused, so it has to run again. A blob looks the same either way and is spared the
    // reading.
    if (GetField() && !IsBlobField()) FDataLink->Reset();
}

void TwwDBRichEdit::DoEnter() {
    // Set before the base class runs, so that the text to edit is in place when the entry events
    // and the selecting of the text come.
    SetFocused(true);
    TwwCustomRichEdit::DoEnter();
    if (AutoSelect()) SelectAll();
}

void TwwDBRichEdit::DoExit() {
    if (GetField()) {
        try {
            // The content goes to the record before the focus leaves. If the field refuses it, the
            // focus comes back and the exception goes on, so the control keeps counting as
            // focused.
            FDataLink->UpdateRecord();
        } catch (...) {
            SetFocus();
            throw;
        }
    }
    SetFocused(false);
    TwwCustomRichEdit::DoExit();
}

void TwwDBRichEdit::CMGetDataLink(TMessage& Message) { Message.Result = PointerToLParam(FDataLink.get()); }

void TwwDBRichEdit::WMPaint(TMessage& Message) {
    auto* canvas = reinterpret_cast<TCanvas*>(Message.WParam);
    // Two ways of painting part here. The window paints itself unless a container asks for a copy
    // and supplies a canvas; the copy is drawn from the field's value, without touching the
    // window's own content.
    if (!FControlState.Contains(csPaintCopy) || !canvas) {
        // A record that changed while the control was hidden (a grid hides
        // its cell control while it moves) is read when the control shows;
        // without AutoDisplay the label stays until the user asks.
        if (FAutoDisplay) LoadContent();
        {
            // While this is set WMEraseBkgnd does nothing. The cleanup resets it even if painting
            // raises; otherwise the background would stay unerased from then on.
            FInPaint = true;
            TwwFinally painted([this] { FInPaint = false; });
            TwwCustomRichEdit::WMPaint(Message);
        }
        // Drawn after the text, so that the frame lies on top.
        DrawFrame(canvas, Focused());
        TWinControl* grid = Parent();
        // While the grid itself has the focus, the cell gets its mark here: a highlighted frame
        // with a dotted one a pixel inside it.
        if (!::IsClassNamed(grid, "TwwDBGrid") || !grid->Focused()) return;
        TControlCanvas frame;
        frame.SetControl(this);
        if (canvas) frame.SetHandle(canvas);
        else frame.HandleNeeded();
        TRect r = ClientRect();
        frame.Brush()->SetColor(clHighlight);
        frame.FrameRect(r);
        InflateRect(r, -1, -1);
        frame.DrawFocusRect(r);
        frame.FreeHandle();
        return;
    }
    TRichDocument copy;
    // Points at the local copy, or at the control's own document when there is no field, which
    // saves copying it.
    const TRichDocument* document = &copy;
    if (TField* f = GetField()) {
        const AnsiString value = f->IsBlob() ? f->AsString() : f->DisplayText();
        // Text that is not rich, or a control in PlainText, is drawn as it stands in the default
        // format.
        if (!PlainText() && IsRichText(value)) {
            copy = ReadRtf(value, DefaultCharFormat());
        } else {
            copy.SetDefaultFormat(DefaultCharFormat());
            copy.SetPlainText(value);
        }
    } else {
        document = &Document();
    }
    // The formatting rectangle: the gutter at the left, one pixel in at the
    // right (51 further out without word wrap), down past the bottom edge.
    const TRect client = ClientRect();
    // With a client width of 200 and a gutter of 3, the text runs from 2 to 199, or to 250 without
    // word wrap.
    const TRect rect(std::max(0, GutterWidth() - 1), 1, client.Right - 1 + (WordWrap() ? 0 : 51),
                     client.Bottom + 25);
    FormatRichRange(*canvas, *document, 0, rect, true);
    // A copy is never the control that has the focus.
    DrawFrame(canvas, false);
}

void CopyRichEditContent(TwwCustomRichEdit* Destination, TwwCustomRichEdit* Source) {
    THourGlass hourglass;
    TField* f = Source->GetField();
    // A source that has not read its field yet is left alone if the destination can read a field
    // itself: the bytes come straight from the blob. Otherwise the source has to load first.
    if (f && !Source->IsContentLoaded()) {
        if (auto* db = dynamic_cast<TwwDBRichEdit*>(Destination)) {
            db->LoadFromBlobField(f);
            return;
        }
        Source->LoadContent();
    }
    TwwRichMemoryStream content;
    Source->Lines()->SaveToStream(content);
    content.SetPosition(0);
    const int maxLength = Destination->MaxLength();
    // The limit is raised only if both sides have one, and the same condition guards putting it
    // back.
    if (Source->MaxLength() > 0 && maxLength > 0) Destination->SetMaxLength(maxLength + 1);
    Destination->Lines()->LoadFromStream(content);
    if (Source->MaxLength() > 0 && maxLength > 0) Destination->SetMaxLength(maxLength);
}

bool MakeTempFileName(AnsiString& Name) {
    Name.clear();
    // A folder name longer than the 256 characters kept for it is no folder.
    const AnsiString folder = GetTempPath();
    if (folder.empty() || folder.size() > 256) return false;
    // With 0 as the number, the Win32 function picks a free name and creates an empty file of that
    // name. Whoever calls this has a file to delete when done.
    return GetTempFileName(folder, "_WW", 0, Name) != 0;
}

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------

void TwwCustomRichEdit::ApplyPrintPageSize() {
    // Only a code from the list of known papers reaches the printer; with any other the printer
    // keeps its paper. A running job is not disturbed.
    for (const TPaperSize& p : PaperSizes())
        if (p.Code == FPrintPageSize && !Printer()->Printing()) Printer()->SetPaperCode(FPrintPageSize);
}

TRect TwwCustomRichEdit::GetPrintRect() const {
    TPrinter* printer = Printer();
    const int ppi = printer->PixelsPerInch();
    const int pageW = PixelsToTwips(printer->PageWidth(), ppi),
              pageH = PixelsToTwips(printer->PageHeight(), ppi);
    const int offX = PixelsToTwips(printer->PrintableOffsetX(), ppi);
    const int offY = PixelsToTwips(printer->PrintableOffsetY(), ppi);
    // Each margin as it would be typed, so that centimetres count as the dialogs count them.
    auto twips = [this](double Margin) { return TextToTwips(FloatToStr(Margin)); };
    TRect r;
    // The result counts in twips from the corner of the printable area. With a page 12240 wide, an
    // offset of 360 and margins of an inch, Left is 1440 - 360 = 1080 and Right is 12240 - 1440 -
    // 360 = 10440, which leaves 9360, or 6.5 inches.
    r.Left = std::clamp(twips(FPrintMargins->Left()) - offX, 0, std::max(0, pageW - 2 * offX));
    // Left is the lower bound for Right, as Top is for Bottom. Margins too large for the page give
    // an empty rectangle rather than one turned inside out.
    r.Right =
        std::clamp(pageW - twips(FPrintMargins->Right()) - offX, r.Left, std::max(r.Left, pageW - 2 * offX));
    // The top may reach the page less one offset, the bottom only the page less two.
    r.Top = std::clamp(twips(FPrintMargins->Top()) - offY, 0, std::max(0, pageH - offY));
    r.Bottom =
        std::clamp(pageH - twips(FPrintMargins->Bottom()) - offY, r.Top, std::max(r.Top, pageH - 2 * offY));
    return r;
}

// --- page setup ---

TwwPageSetupDialog::TwwPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

void TwwPageSetupDialog::SetRichEdit(TwwCustomRichEdit* Value) {
    FRichEdit = Value;
    // Brings a notice when the control goes away, so that Execute finds null and returns false.
    if (Value) Value->FreeNotification(this);
}

void TwwPageSetupDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TCommonDialog::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FRichEdit) FRichEdit = nullptr;
}

bool TwwPageSetupDialog::Execute() {
    if (!FRichEdit) return false;
    TPageSetupDialog dialog(nullptr);
    TwwPrintMargins* margins = FRichEdit->PrintMargins();
    // Thousandths of an inch, or hundredths of a millimetre: both the margin times 1000.
    dialog.SetUnits(FRichEdit->MeasurementUnits() == muInches ? pmInches : pmMillimeters);
    // One inch goes in as 1000 thousandths; 2.54 centimetres go in as 2540 hundredths of a
    // millimetre, which is 25.4 mm. The same factor brings both back below.
    dialog.SetMarginLeft(static_cast<int>(margins->Left() * 1000));
    dialog.SetMarginTop(static_cast<int>(margins->Top() * 1000));
    dialog.SetMarginRight(static_cast<int>(margins->Right() * 1000));
    dialog.SetMarginBottom(static_cast<int>(margins->Bottom() * 1000));
    const bool printerWidth = FRichEdit->UsesPrinterWidth();
    // The paper can be chosen only when the control follows the printed page; otherwise the
    // printer's present paper is shown and cannot be changed.
    if (!printerWidth) dialog.SetOptions({psoDisablePaper});
    dialog.SetPaperCode(printerWidth ? FRichEdit->PrintPageSize() : Printer()->PaperCode());
    dialog.SetOrientation(Printer()->Orientation());
    DoShow();
    const bool ok = dialog.Execute();
    DoClose();
    if (!ok) return false;
    // Margins and orientation come first, because setting the paper size below works out the
    // formatting rectangle again and should find the new values.
    margins->SetLeft(dialog.MarginLeft() / 1000.0);
    margins->SetTop(dialog.MarginTop() / 1000.0);
    margins->SetRight(dialog.MarginRight() / 1000.0);
    margins->SetBottom(dialog.MarginBottom() / 1000.0);
    if (!Printer()->Printing()) Printer()->SetOrientation(dialog.Orientation());
    // A code of 0 names no paper and leaves the earlier choice.
    if (dialog.PaperCode() != 0) FRichEdit->SetPrintPageSize(dialog.PaperCode());
    FRichEdit->ApplyPrintPageSize();
    return true;
}

void TwwCustomRichEdit::DoPrintHeader(TRect Rect, int PageNumber, AnsiString& Left, AnsiString& Center,
                                      AnsiString& Right, bool& DoDefault) {
    if (Assigned(OnPrintHeader)) OnPrintHeader(this, Rect, PageNumber, Left, Center, Right, DoDefault);
}

void TwwCustomRichEdit::DoPrintFooter(TRect Rect, int PageNumber, AnsiString& Left, AnsiString& Center,
                                      AnsiString& Right, bool& DoDefault) {
    if (Assigned(OnPrintFooter)) OnPrintFooter(this, Rect, PageNumber, Left, Center, Right, DoDefault);
}

void TwwCustomRichEdit::Print(const AnsiString& JobTitle) {
    // The page size has to be set before anything is measured, since resolution, page size and
    // offsets are read right after it.
    if (UsesPrinterWidth()) ApplyPrintPageSize();
    TPrinter* printer = Printer();
    TCanvas* canvas = printer->Canvas();
    const int ppi = printer->PixelsPerInch();
    const TRect twips = GetPrintRect();
    // The canvas's origin is the paper's corner; the rectangles here start
    // at the printable area's.
    const int offX = printer->PrintableOffsetX(), offY = printer->PrintableOffsetY();
    const TRect page(TwipsToPixels(twips.Left, ppi), TwipsToPixels(twips.Top, ppi),
                     TwipsToPixels(twips.Right, ppi), TwipsToPixels(twips.Bottom, ppi));
    // The same rectangle moved by the printer's offsets, for calls that draw straight on the
    // paper. The bands below keep the unmoved one for the events and add the offsets as they draw.
    const TRect onPaper(page.Left + offX, page.Top + offY, page.Right + offX, page.Bottom + offY);
    const TRichDocument& document = Document();
    printer->SetTitle(JobTitle);
    printer->BeginDoc();
    try {
        // The measuring pass finds where the text ends.
        int end = 0;
        for (int at = 0;;) {
            int next = FormatRichRange(*canvas, document, at, onPaper, false);
            // A pass that does not get further than it started would repeat for ever, so it ends
            // the loop, as reaching the end of the text does.
            if (next <= at || next >= document.Length()) {
                end = std::max(next, at);
                break;
            }
            at = next;
        }
        // Draws one header or footer. The event gets the three texts by reference and may change
        // them for this page, or draw by itself and clear doDefault, upon which nothing more is
        // done here, the line included.
        auto drawBand = [&](TwwRTFHeaderFooter* Band, const TRect& R, bool Header) {
            canvas->Font()->Assign(Band->Font());
            bool doDefault = true;
            AnsiString left = Band->LeftText(), center = Band->CenterText(), right = Band->RightText();
            if (Header) DoPrintHeader(R, printer->PageNumber(), left, center, right, doDefault);
            else DoPrintFooter(R, printer->PageNumber(), left, center, right, doDefault);
            if (!doDefault) return;
            canvas->Brush()->SetStyle(bsClear);
            const int h = canvas->TextHeight("H");
            // A header hangs from the top of its band and a footer stands on the bottom of its
            // own.
            const int y = Header ? R.Top : R.Bottom - h;
            canvas->TextOut(R.Left + offX, y + offY, left);
            canvas->TextOut(R.Left + offX + (R.Width() - canvas->TextWidth(center)) / 2, y + offY, center);
            canvas->TextOut(R.Right + offX - canvas->TextWidth(right), y + offY, right);
            if (Band->LineSeparator()) {
                canvas->Pen()->SetWidth(TwipsToPixels(6, ppi));
                canvas->Pen()->SetColor(clBlack);
                // The line runs 28 twips, 1.4 points, from the text, on the side that faces the
                // page's body.
                const int ruleY =
                    Header ? R.Top + h + TwipsToPixels(28, ppi) : R.Bottom - h - TwipsToPixels(28, ppi);
                canvas->MoveTo(R.Left + offX, ruleY + offY);
                canvas->LineTo(R.Right + offX, ruleY + offY);
            }
        };
        for (int at = 0;;) {
            // VertMargin times the resolution is the distance from the paper's edge: 0.5 at 600
            // dots per inch is 300. The offset is taken off to suit the band's coordinates, and
            // drawBand adds it again.
            const int vert = static_cast<int>(FPrintHeader->VertMargin() * ppi);
            drawBand(FPrintHeader.get(), TRect(page.Left, vert - offY, page.Right, page.Top), true);
            const int footVert = static_cast<int>(FPrintFooter->VertMargin() * ppi);
            const int pageH = printer->PageHeight();
            // The footer's band begins half an inch (720 twips) above its margin. Only its bottom
            // places the text; the rest is the room an event handler may use.
            drawBand(FPrintFooter.get(),
                     TRect(page.Left, pageH - footVert - TwipsToPixels(720, ppi), page.Right,
                           pageH - footVert - offY),
                     false);
            const int next = FormatRichRange(*canvas, document, at, onPaper, true);
            // Stops where the measuring pass saw the text end, before a new page is asked for, so
            // that no empty page follows.
            if (next <= at || next >= end) break;
            printer->NewPage();
            at = next;
        }
        printer->EndDoc();
    } catch (...) {
        // A job that has begun is given up, so the printer does not stay in the middle of a
        // document; the caller still gets the exception.
        if (printer->Printing()) printer->Abort();
        throw;
    }
}

bool TwwCustomRichEdit::PrintThroughWord(const AnsiString& /*DocumentName*/) {
    // Nothing is printed this way: the user gets a message, and the false result tells the caller
    // that no job was made.
    MessageDlg(DefaultIntl->UserMessages()->RichEditMSWordNotFound(), mtInformation, {mbOK}, 0);
    return false;
}

// ---------------------------------------------------------------------------
// TwwRulerPanel
// ---------------------------------------------------------------------------

namespace {

// Centimetres as the library counts them: 2.537 to the inch.
constexpr double CentimetresPerInch = 2.537;
// The closest a marker comes to another, in pixels.
constexpr int MarkerGap = 48;

}  // namespace

TwwRulerPanel::TwwRulerPanel(TComponent* AOwner) : TPanel(AOwner) {
    SetBevelOuter(bvNone);
    ComputeRect();
}

// The scale lies 6 pixels in from either side. ScaleLength takes these 12 off the width and
// FitToPrinterWidth adds them, so the three numbers have to change together.
void TwwRulerPanel::ComputeRect() { FRulerRect = TRect(6, 4, Width() - 6, Height() - 4); }

int TwwRulerPanel::ToTwips(int Pixels) const {
    // Worked out in 64 bits, so that the product cannot overflow an int, and cut towards zero: 48
    // pixels at 96 per inch are 720 twips.
    return static_cast<int>(int64_t{Pixels} * 1440 / FPixelsPerInch);
}

int TwwRulerPanel::ToPixels(int Twips) const {
    return static_cast<int>(int64_t{Twips} * FPixelsPerInch / 1440);
}

double TwwRulerPanel::PixelsPerUnit() const {
    const bool cm = FRichEdit && FRichEdit->MeasurementUnits() == muCentimeters;
    // Uses the same 2.537 as TextToTwips; with another factor here the marks would not line up
    // with the indents typed in a dialog.
    return cm ? FPixelsPerInch / CentimetresPerInch : FPixelsPerInch;
}

double TwwRulerPanel::PrintableInches() const {
    TPrinter* printer = Printer();
    // The page comes out in inches while the margins are kept in the control's unit, so
    // centimetres are converted before they are taken off. FRichEdit must be set by now.
    const double page = PixelsToTwips(printer->PageWidth(), printer->PixelsPerInch()) / 1440.0;
    double margins = FRichEdit->PrintMargins()->Left() + FRichEdit->PrintMargins()->Right();
    if (FRichEdit->MeasurementUnits() == muCentimeters) margins /= CentimetresPerInch;
    return page - margins;
}

double TwwRulerPanel::ScaleLength() const {
    if (FRichEdit && FRichEdit->UsesPrinterWidth()) {
        // The length is given in the control's unit, since Paint counts whole units along it.
        const double inches = PrintableInches();
        return FRichEdit->MeasurementUnits() == muCentimeters ? inches * CentimetresPerInch : inches;
    }
    return (Width() - 12) / PixelsPerUnit();
}

void TwwRulerPanel::Setup(TwwCustomRichEdit* Edit) {
    FRichEdit = Edit;
    FPixelsPerInch = Screen ? Screen->PixelsPerInch() : ScreenPixelsPerInch;
    ComputeRect();
    // The width may change here, so the rectangle is worked out again before the markers take
    // their limits from it. No marker exists yet on this first call, which FitToPrinterWidth
    // allows for.
    if (Edit->UsesPrinterWidth()) FitToPrinterWidth(Edit);
    ComputeRect();
    auto make = [this](const char* Bitmap) {
        auto* marker = NewComponent<TwwTrackIcon>(this);
        marker->SetParent(this);
        marker->SetBitmapName(Bitmap);
        // A marker points with its centre, so its limits lie half its width to the left of the
        // scale's two ends.
        marker->SetMinValue(FRulerRect.Left - marker->Width() / 2);
        marker->SetMaxValue(FRulerRect.Right - marker->Width() / 2);
        marker->OnEndDrag = [this](TObject* Sender) { MarkerDropped(static_cast<TwwTrackIcon*>(Sender)); };
        return marker;
    };
    LeftMarker = make("wwRulerUp");
    LeftMarker->SetLeft(FRulerRect.Left - LeftMarker->Width() / 2);
    LeftMarker->SetTop(FRulerRect.Bottom + 4 - LeftMarker->Height());
    RightMarker = make("wwRulerUp");
    RightMarker->SetLeft(FRulerRect.Right - RightMarker->Width() / 2);
    RightMarker->SetTop(LeftMarker->Top());
    FirstLineMarker = make("wwRulerDown");
    // A place to start from; UpdateMarkers moves all three markers to the selection's real
    // indents.
    FirstLineMarker->SetLeft(LeftMarker->Left() + 10);
    FirstLineMarker->SetTop(FRulerRect.Top - 2);
}

void TwwRulerPanel::FitToPrinterWidth(TwwCustomRichEdit* Edit) {
    FRichEdit = Edit;
    // A printable width of 6.5 inches at 96 pixels per inch gives 624 + 12 = 636.
    SetWidth(static_cast<int>(PrintableInches() * FPixelsPerInch) + 12);
    ComputeRect();
    for (TwwTrackIcon* marker : {LeftMarker, RightMarker, FirstLineMarker})
        if (marker) marker->SetMaxValue(FRulerRect.Right - marker->Width() / 2);
}

void TwwRulerPanel::Paint() {
    TPanel::Paint();
    TCanvas* canvas = Canvas();
    const TRect r = FRulerRect;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(r);
    auto line = [canvas](TColor Color, int X0, int Y0, int X1, int Y1) {
        canvas->Pen()->SetColor(Color);
        canvas->MoveTo(X0, Y0);
        canvas->LineTo(X1, Y1);
    };
    line(clBtnShadow, r.Left - 1, r.Bottom, r.Left - 1, r.Top - 1);
    line(clBtnShadow, r.Left - 1, r.Top - 1, r.Right + 1, r.Top - 1);
    line(clBlack, r.Left, r.Bottom - 1, r.Left, r.Top);
    line(clBlack, r.Left, r.Top, r.Right, r.Top);
    line(clBtnFace, r.Left - 1, r.Bottom, r.Right, r.Bottom);
    line(clBtnFace, r.Right, r.Bottom, r.Right, r.Top - 1);
    line(clBtnHighlight, r.Left - 1, r.Bottom + 1, r.Right + 1, r.Bottom + 1);
    line(clBtnHighlight, r.Right + 1, r.Bottom + 1, r.Right + 1, r.Top - 2);

    const double length = ScaleLength();
    const double perUnit = PixelsPerUnit();
    const int parts = FRichEdit && FRichEdit->MeasurementUnits() == muCentimeters ? 4 : 8;
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    canvas->Pen()->SetColor(clBlack);
    // The scale may end in the middle of a unit: at a length of 6.5 the last number is 6, and its
    // eighths stop at 6.375. Zero gets no number.
    for (int unit = 0; unit <= static_cast<int>(length) + 1 && unit < length; ++unit) {
        if (unit > 0) {
            const AnsiString number = IntToStr(unit);
            const int x = r.Left + static_cast<int>(unit * perUnit);
            canvas->TextOut(x - canvas->TextWidth(number) / 2, r.Top + 3, number);
        }
        for (int part = 1; part < parts; ++part) {
            const double at = unit + static_cast<double>(part) / parts;
            if (at >= length) break;
            // Each mark is worked out from the start of the scale and not from the one before, so
            // that rounding does not add up along the ruler.
            const int x = r.Left + static_cast<int>(at * perUnit);
            // The middle mark is the longer one.
            if (part == parts / 2) {
                canvas->MoveTo(x, r.Top + 7);
                canvas->LineTo(x, r.Bottom - 5);
            } else {
                canvas->MoveTo(x, r.Top + 8);
                canvas->LineTo(x, r.Bottom - 7);
            }
        }
    }
}

void TwwRulerPanel::UpdateMarkers() {
    // Until Setup has run there are no markers, and during a drop the markers must stay where the
    // user let go.
    if (!FRichEdit || !LeftMarker || FDropping) return;
    int offset = 0, right = 0, start = 0;
    FRichEdit->GetIndents(offset, right, start);
    const int left = FRulerRect.Left;
    // The left marker stands for the lines after the first, so it lies at start plus offset, while
    // the first-line marker lies at start alone. With start 0 and offset 720 at 96 pixels per inch
    // the left one is 48 pixels further in.
    LeftMarker->SetLeft(left + ToPixels(start) + ToPixels(offset) - LeftMarker->Width() / 2);
    FirstLineMarker->SetLeft(left + ToPixels(start) - FirstLineMarker->Width() / 2);
    RightMarker->SetLeft(Width() - ToPixels(right) - RightMarker->Width());
}

void TwwRulerPanel::MarkerDropped(TwwTrackIcon* Marker) {
    if (!FRichEdit || !Marker) return;
    // Snapped to the grid at the left of the marker's centre, in thousandths of a unit.
    const bool cm = FRichEdit->MeasurementUnits() == muCentimeters;
    const long grain = cm ? 250 : 125;
    const double perUnit = PixelsPerUnit();
    const int centre = Marker->Left() + Marker->Width() / 2 - FRulerRect.Left;
    // Cut down to eighths of an inch or quarters of a centimetre. A centre at 130 pixels with 96
    // to the inch is 1354 thousandths, less 104 makes 1250, and 1.25 inch is 120 pixels.
    long thousandths = static_cast<long>(std::trunc(centre / perUnit * 1000));
    thousandths -= thousandths % grain;
    int position = Marker->MinValue() + static_cast<int>(thousandths / 1000.0 * perUnit) + 1;
    // The scale's end limits the place first; after that the markers are kept apart, the right one
    // to the right of both others and those two to its left.
    position = std::min(position, Marker->MaxValue());
    if (Marker == RightMarker)
        position = std::max(position, std::max(LeftMarker->Left(), FirstLineMarker->Left()) + MarkerGap);
    else position = std::min(position, RightMarker->Left() - MarkerGap);
    Marker->SetLeft(position);

    // The indents told as a change bring the form up to date, but the
    // markers stay where they were dropped.
    FDropping = true;
    TwwFinally dropped([this] { FDropping = false; });
    if (Marker == RightMarker) {
        const int half = Marker->Width() / 2;
        const int pixels = FRichEdit->UsesPrinterWidth()
                               ? Marker->MaxValue() - FRichEdit->GutterWidth() - 4 - Marker->Left() + 2 * half
                               : FRichEdit->Width() - FRichEdit->GutterWidth() - 4 - Marker->Left() + half;
        // The mask names the right indent alone, so the empty alignment and the zeros beside it
        // change nothing in the paragraph.
        FRichEdit->SetParagraphFormat(wwpmRightIndent, "", false, 0, ToTwips(pixels), 0, 0, nullptr, 0, 0, 0,
                                      0);
    } else {
        // Turns UpdateMarkers round: b is the first line's place and a that of the other lines, so
        // the offset is a - b. With a at 1440 and b at 720, start and offset are both 720. A first
        // line further in than the rest gives a negative offset.
        const int a = ToTwips(LeftMarker->Left() - LeftMarker->MinValue());
        const int b = ToTwips(FirstLineMarker->Left() - FirstLineMarker->MinValue());
        FRichEdit->SetParagraphFormat(wwpmStartIndent | wwpmOffset, "", false, a - b, 0, b, 0, nullptr, 0, 0,
                                      0, 0);
    }
}
