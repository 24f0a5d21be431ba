/*
 * Lets the user work out a number in a calculator attached to an edit, and reads and writes the
 * edit's text as that number. PopupOpen parses the text and pushes it as an operand; the
 * calculator's events return through the Popup handlers, and equals writes the result back before
 * PopupClose. Meanwhile focus and mouse capture belong to the calculator, so the inherited
 * FPopupActive flag holds back DoExit, and FClosing keeps a close from running inside itself.
 */
#include "reportview/OvcEdClc.h"

#include <cmath>

#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Regional.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcMisc.h"

ZELMOR_IMPLEMENT_CLASS(TOvcCustomNumberEdit, TOvcEdPopup)
ZELMOR_IMPLEMENT_COMPONENT(TOvcNumberEdit, TOvcCustomNumberEdit)

TOvcCustomNumberEdit::TOvcCustomNumberEdit(TComponent* AOwner)
    : TOvcEdPopup(AOwner), FCalculator(new TOvcCalculator(this, true)) {
    std::unique_ptr<TBitmap> glyph = LoadBaseBitmap("ORBTNCLC");
    FGlyph->Assign(glyph.get());
    FButton->SetGlyph(FGlyph.get());
    FCalculator->OnButtonPressed = [this](TObject* S, TOvcCalculatorButton B) { PopupButtonPressed(S, B); };
    FCalculator->OnExit = [this](TObject*) { PopupClose(); };
    FCalculator->OnKeyDown = [this](TObject* S, WORD& K, TShiftState Sh) { PopupKeyDown(S, K, Sh); };
    FCalculator->OnKeyPress = [this](TObject* S, char& K) { PopupKeyPress(S, K); };
    FCalculator->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
        PopupMouseDown(S, B, Sh, X, Y);
    };
    FCalculator->SetVisible(false);
    FCalculator->SetOptions({coShowItemCount});
    FCalculator->SetBorderStyle(bsSingle);
    FCalculator->SetParentFont(false);
}

TOvcCustomNumberEdit::~TOvcCustomNumberEdit() = default;

// SetButtonGlyph calls this after replacing the bitmap and before handing it to the button, so
// assigning nil or an empty picture brings the default glyph back.
void TOvcCustomNumberEdit::GlyphChanged() {
    if (FGlyph->Width() == 0 || FGlyph->Height() == 0) {
        std::unique_ptr<TBitmap> glyph = LoadBaseBitmap("ORBTNCLC");
        FGlyph->Assign(glyph.get());
    }
}

// With "." as the separator, "1,234.5" is read as 1234.5, but "1e5" becomes 15. What is kept must
// still form a number: a lone "-" raises EConvertError.
double TOvcCustomNumberEdit::GetAsFloat() {
    char sep = FormatSettings().DecimalSeparator;
    AnsiString kept;
    for (char c : Text())
        if (c == '+' || c == '-' || (c >= '0' && c <= '9') || c == sep) kept += c;
    return static_cast<double>(StrToFloat(kept));
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. EConvertError passes through to the
// caller.
int32_t TOvcCustomNumberEdit::GetAsInteger() { return static_cast<int32_t>(std::lround(GetAsFloat())); }

namespace {
// Value as FloatToStr rounds it (15 significant digits), written out without
// an exponent: 1e20 is "100000000000000000000" and 1e-5 "0,00001". The edit
// takes nothing but signs, digits and the separator from the keyboard, and
// its reader keeps only those, so an exponent form would read back as another
// number. EOverflow for an infinity and EInvalidOp for a not-a-number, which
// have no such text.
AnsiString PlainNumberText(double Value) {
    TFloatRec r = FloatToDecimal(CheckFloat(Value), 15, 9999);
    if (r.Digits.empty()) return "0";
    const AnsiString& d = r.Digits;
    char sep = FormatSettings().DecimalSeparator;
    AnsiString text = r.Negative ? "-" : "";
    // Exponent counts the digits before the separator, and zero or less means leading zeros.
    // Digits "5" with exponent -1 give 0.05, "15" with 4 gives 1500, and "12345" with 4 gives
    // 1234.5.
    if (r.Exponent <= 0) text += AnsiString("0") + sep + AnsiString(size_t(-r.Exponent), '0') + d;
    else if (size_t(r.Exponent) >= d.size()) text += d + AnsiString(size_t(r.Exponent) - d.size(), '0');
    else text += d.substr(0, size_t(r.Exponent)) + sep + d.substr(size_t(r.Exponent));
    return text;
}
}  // namespace

void TOvcCustomNumberEdit::SetAsFloat(double Value) { SetText(PlainNumberText(Value)); }
void TOvcCustomNumberEdit::SetAsInteger(int32_t Value) { SetText(IntToStr(Value)); }

void TOvcCustomNumberEdit::SetReadOnly(bool Value) {
    TOvcEdPopup::SetReadOnly(Value);
    FButton->SetEnabled(!Value);
}

void TOvcCustomNumberEdit::SetPopupHeight(int Value) {
    FCalculator->SetBounds(FCalculator->Left(), FCalculator->Top(), FCalculator->Width(), Value);
}

void TOvcCustomNumberEdit::SetPopupWidth(int Value) {
    FCalculator->SetBounds(FCalculator->Left(), FCalculator->Top(), Value, FCalculator->Height());
}

void TOvcCustomNumberEdit::PopupOpen() {
    if (FCalculator->Visible()) return;
    // This sets FPopupActive before focus moves to the calculator; otherwise DoExit would report
    // the edit as left. OnPopupOpen runs later, from a posted message.
    TOvcEdPopup::PopupOpen();
    TCustomForm* form = GetImmediateParentForm(this);
    FCalculator->SetParent(form ? static_cast<TWinControl*>(form) : Parent());
    // Forms here do not scroll by themselves: there is no auto-scroll to hold off meanwhile.
    FCalculator->SetCtl3D(false);
    TRect work = Screen->WorkAreaRect();
    // paRight lines up the right edges: an edit 100 wide and a calculator 160 wide give x = 100 -
    // 160 - 1 = -61. The offsets are relative to the edit until ClientToScreen converts them.
    TPoint anchor = FPopupAnchor == TOvcPopupAnchor::paRight
                        ? TPoint(Width() - FCalculator->Width() - 1, Height() - 2)
                        : TPoint(-3, Height() - 4);
    anchor = ClientToScreen(anchor);
    if (!Ctl3D()) anchor = TPoint(anchor.x + 3, anchor.y + 3);
    TPoint at = PlacePopup(anchor, TSize{FCalculator->Width(), FCalculator->Height()}, Height(), work);
    FCalculator->HandleNeeded();
    SetWindowPos(FCalculator->Handle(), HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOREDRAW);
    FSavedCursor = Cursor();
    SetCursor(crArrow);
    // The clear has to come before PushOperand, or it would discard the value just pushed.
    FCalculator->PressButton(cbClear);
    FCalculator->SetVisible(true);
    long double value = 0;
    try {
        if (!Text().empty()) value = GetAsFloat();
    } catch (const EConvertError&) {
        value = 0;
    }
    FCalculator->PushOperand(value);
    if (FCalculator->CanFocus()) FCalculator->SetFocus();
    // The capture brings clicks outside the calculator to it as well, which is how PopupMouseDown
    // notices them and closes.
    SetCapture(FCalculator->Handle());
}

void TOvcCustomNumberEdit::PopupClose() {
    // Focusing the edit below fires the calculator's OnExit, which calls PopupClose again while
    // the calculator is still visible; FClosing ends that inner call.
    if (!FCalculator->Visible() || FClosing) return;
    FClosing = true;
    TOvcEdPopup::PopupClose();
    if (GetCapture() == FCalculator->Handle()) ReleaseCapture();
    if (CanFocus()) SetFocus();
    FCalculator->SetVisible(false);
    SetCursor(FSavedCursor);
    FCalculator->SetParent(this);
    FClosing = false;
}

void TOvcCustomNumberEdit::Refocus(bool CaretToEnd) {
    if (CanFocus()) SetFocus();
    if (CaretToEnd) SetSelStart(int(Text().size()));
    SetSelLength(0);
}

void TOvcCustomNumberEdit::PopupButtonPressed(TObject*, TOvcCalculatorButton Button) {
    if (Button != cbEqual) return;
    // A calculation that ended in the error display, or a result beyond what
    // the edit's value holds, is not written: the calculator stays open with
    // it, and Escape leaves the edit as it was.
    double result = static_cast<double>(FCalculator->Display());
    if (FCalculator->Engine()->State.Contains(csLocked) || !std::isfinite(result)) {
        MessageBeep(0);
        return;
    }
    // The text is set before closing, so a handler of the posted OnPopupClose event already finds
    // the result.
    SetAsFloat(result);
    SetModified(true);
    PopupClose();
    Refocus(true);
}

void TOvcCustomNumberEdit::PopupKeyDown(TObject*, WORD& Key, TShiftState Shift) {
    if (Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        PopupClose();
        // The popup closes first, so the edit can have focus when the posted Tab arrives. Shift is
        // not excluded above, so Shift+Tab closes too.
        PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    } else if (Key == VK_UP && Shift.Contains(ssAlt)) {
        PopupClose();
        Refocus(false);
    }
}

void TOvcCustomNumberEdit::PopupKeyPress(TObject*, char& Key) {
    if (Key == 27) {
        PopupClose();
        Refocus(false);
    }
}

void TOvcCustomNumberEdit::PopupMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    // X and Y are relative to the calculator and may lie outside it because of the capture; clicks
    // inside leave the popup open.
    if (PtInRect(FCalculator->ClientRect(), TPoint(X, Y))) return;
    PopupClose();
    TPoint inEdit = ScreenToClient(FCalculator->ClientToScreen(TPoint(X, Y)));
    if (PtInRect(ClientRect(), inEdit)) Refocus(false);
}

void TOvcCustomNumberEdit::KeyDown(WORD& Key, TShiftState Shift) {
    TOvcEdPopup::KeyDown(Key, Shift);
    if (Key == VK_DOWN && Shift.Contains(ssAlt)) PopupOpen();
}

void TOvcCustomNumberEdit::KeyPress(char& Key) {
    TOvcEdPopup::KeyPress(Key);
    // Ctrl+C, Ctrl+V and Ctrl+X pass unfiltered, so pasted text may hold other characters, which
    // GetAsFloat skips.
    if (Key == 3 || Key == 22 || Key == 24 || Key == 0) return;
    char sep = FormatSettings().DecimalSeparator;
    bool accepted = Key == 8 || Key == 27 || Key == '*' || Key == '+' || Key == '-' || Key == '.' ||
                    Key == '/' || (Key >= '0' && Key <= '9') || Key == sep;
    if (!accepted) {
        MessageBeep(0);
        Key = 0;
        return;
    }
    if (FAllowIncDec && (Key == '+' || Key == '-')) {
        // GetAsFloat would raise on an empty text, so it counts as 0: plus then gives 1, minus -1.
        if (Text().empty()) SetText("0");
        int start = SelStart(), length = SelLength();
        SetAsFloat(GetAsFloat() + (Key == '+' ? 1 : -1));
        SetSelStart(start);
        SetSelLength(length);
        Key = 0;
        return;
    }
    // Minus is left out and reaches the text as a sign. For the others, PopupOpen loads the text
    // as operand before the key is forwarded: * after 12 starts multiplying 12. Clearing Key keeps
    // the character out of the edit.
    if (Key == '*' || Key == '+' || Key == '/') {
        PopupOpen();
        char k = Key;
        FCalculator->Perform(WM_CHAR, static_cast<uint8_t>(k), 0);
        Key = 0;
    }
}

void TOvcCustomNumberEdit::DoExit() {
    // Focus passing to the calculator does not count as leaving the edit, so the inherited exit is
    // skipped meanwhile.
    if (!FPopupActive) TOvcEdPopup::DoExit();
}

void TOvcNumberEdit::DescribeProperties(TPropertyTable& T) {
    using N = TOvcCustomNumberEdit;
    PublishEditProperties(T);
    T.Property("About", &N::About, &N::SetAbout);
    // The defaults for AllowIncDec, PopupAnchor and ShowButton repeat the field initialisers in
    // the headers; change both together.
    T.Property("AllowIncDec", &N::AllowIncDec, &N::SetAllowIncDec).Default(false);
    T.PropertyOf<N>(
        "ButtonGlyph", [](N& C) { return C.GetButtonGlyph(); },
        [](N& C, TBitmap* V) { C.SetButtonGlyph(V); });
    T.PropertyOf<N>(
        "LabelInfo", [](N& C) { return C.LabelInfo(); }, [](N& C, TOvcLabelInfo* I) { C.SetLabelInfo(I); });
    T.Property("PopupAnchor", &N::PopupAnchor, &N::SetPopupAnchor).Default(TOvcPopupAnchor::paLeft);
    T.Property("PopupColors", &N::PopupColors, &N::SetPopupColors);
    T.Property("PopupDecimals", &N::PopupDecimals, &N::SetPopupDecimals).Default(2);
    T.Property("PopupFont", &N::PopupFont, &N::SetPopupFont);
    T.Property("PopupHeight", &N::PopupHeight, &N::SetPopupHeight).NoDefault();
    T.Property("PopupWidth", &N::PopupWidth, &N::SetPopupWidth).NoDefault();
    T.Property("ShowButton", &N::ShowButton, &N::SetShowButton).Default(true);
    T.Event("OnPopupClose", &N::OnPopupClose);
    T.Event("OnPopupOpen", &N::OnPopupOpen);
}
