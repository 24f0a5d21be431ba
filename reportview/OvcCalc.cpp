/*
 * Runs a calculator control with a printed paper tape. Keys and clicks end in PressButton, which
 * decides whether the entered number goes onto the engine's operand stack and lets EvaluateButton
 * apply the operation, print the tape line and show the result. The engine holds an arithmetic
 * operation back until the next one arrives, so entries are worked from left to right without
 * precedence. Engine errors travel as exceptions to PressButton, which locks the engine until a
 * clear. FDisplayStr holds the shown text, FDisplay its value and FLastOperand the number the next
 * operation pushes. Buttons and layout need a window handle, so nothing can be pressed before the
 * window exists.
 */
#include "reportview/OvcCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Regional.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Sound.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcMisc.h"
#include "reportview/OvcStr.h"

namespace {
// A result the display cannot hold ends the calculation as an overflow would.
long double Checked(long double Value) {
    // Rejects infinity and NaN alike, so neither can reach the stack or the memory as the result
    // of a checked operation.
    if (!std::isfinite(Value)) throw EOverflow("Floating point overflow");
    return Value;
}

long double Divided(long double A, long double B) {
    // Tested before dividing, because the division itself would give infinity or NaN, and Checked
    // would then report an overflow instead.
    if (B == 0) throw EZeroDivide("Floating point division by zero");
    return Checked(A / B);
}
}  // namespace

// --- TOvcCustomCalculatorEngine ---

void TOvcCustomCalculatorEngine::ClearAll() {
    // Memory is not touched, so a stored value outlives a clear. The csClear in the state makes
    // the next digit begin a new number.
    FStack.fill(0);
    LastOperation = coNone;
    OperationCount = 0;
    State = {csValid, csClear};
}

// The stack has a fixed size with the newest operand at index 0, so each push discards the value
// in the last slot. The loop runs from the end so that no slot is overwritten before it has been
// copied.
void TOvcCustomCalculatorEngine::PushOperand(long double Value) {
    for (size_t i = FStack.size() - 1; i > 0; --i) FStack[i] = FStack[i - 1];
    FStack[0] = Value;
}

// A zero moves in at the bottom with each pop. Popping more than was pushed therefore gives 0 and
// no error, and an operation that lacks an operand works with 0.
long double TOvcCustomCalculatorEngine::PopOperand() {
    long double top = FStack[0];
    for (size_t i = 0; i + 1 < FStack.size(); ++i) FStack[i] = FStack[i + 1];
    FStack.back() = 0;
    return top;
}

// --- TOvcBasicCalculatorEngine ---

bool TOvcBasicCalculatorEngine::AddOperand(long double Value, TOvcCalculatorOperation Operation) {
    // False means that nothing was pushed, either because the button has no operation or because
    // the engine is locked after an error. PressButton then skips the evaluation.
    if (Operation == coNone || !State.Contains(csValid)) return false;
    PushOperand(Value);
    return true;
}

// s0 is the newest operand and s1 the one before it. A binary operation writes its result to s1
// and then pops, which moves the result to the top: for 7 - 2, s1 becomes 5 and the pop leaves 5
// in s0. The checks throw before the assignment, so a failed operation leaves the stack as it was.
void TOvcBasicCalculatorEngine::EvaluateOperation(TOvcCalculatorOperation Operation) {
    if (!State.Contains(csValid)) return;
    long double& s0 = FStack[0];
    long double& s1 = FStack[1];
    switch (Operation) {
    case coAdd:
        s1 = Checked(s1 + s0);
        PopOperand();
        break;
    case coSub:
        s1 = Checked(s1 - s0);
        PopOperand();
        break;
    case coMul:
        s1 = Checked(s1 * s0);
        PopOperand();
        break;
    case coDiv:
        s1 = Divided(s1, s0);
        PopOperand();
        break;
    case coInvert: s0 = Divided(1, s0); break;
    case coPercent:
        // After plus or minus the percentage is taken of the operand before it, so 200 + 10 %
        // turns the 10 into 20. In other cases it is a plain hundredth: 200 * 10 % turns the 10
        // into 0.1.
        s0 = (LastOperation == coAdd || LastOperation == coSub) ? Checked(s0 / 100 * s1) : s0 / 100;
        State = {csValid, csClear};
        break;
    case coSqrt:
        if (s0 < 0) throw EInvalidOp("Invalid floating point operation");
        s0 = std::sqrt(s0);
        break;
    case coMemClear: Memory = 0; break;
    case coMemRecall:
        s0 = Memory;
        State = {csValid, csClear};
        break;
    case coMemStore:
        Memory = s0;
        // The added csClear makes the next digit start a new number instead of extending the one
        // just stored.
        State.Include(csClear);
        break;
    case coMemAdd:
        Memory = Checked(Memory + s0);
        State.Include(csClear);
        break;
    case coMemSub:
        Memory = Checked(Memory - s0);
        State.Include(csClear);
        break;
    default: break;
    }
}

// The result tells EvaluateButton whether to refresh the display and the tape. Memory operations
// that change nothing but Memory return false, while coMemRecall returns true because it replaces
// the top operand.
bool TOvcBasicCalculatorEngine::AddOperation(TOvcCalculatorOperation Operation) {
    if (!State.Contains(csValid)) return false;
    switch (Operation) {
    case coAdd:
    case coSub:
    case coMul:
    case coDiv: {
        // This works out the operation that was waiting; the new one only takes its place in
        // LastOperation. In 2 + 3 * 4 = the * first turns 2 + 3 into 5, and the = then gives 20.
        EvaluateOperation(LastOperation);
        State = {csValid, csClear};
        // Counts operators of one kind in a row, with plus and minus taken as the same kind. 1 + 2
        // - 3 reaches 2, to which the item count on the tape adds 1 for the final operand. A *
        // after that starts again at 1.
        bool sameKind = (Operation == coAdd || Operation == coSub)
                            ? (LastOperation == coAdd || LastOperation == coSub)
                            : LastOperation == Operation;
        OperationCount = sameKind ? OperationCount + 1 : 1;
        LastOperation = Operation;
        return true;
    }
    case coEqual:
        State.Include(csClear);
        if (LastOperation != coNone) {
            EvaluateOperation(LastOperation);
            State = {csValid, csClear};
            // The first = leaves coEqual behind, which is how EvaluateButton knows that it must
            // print a total. Evaluating coEqual does nothing, and one more = moves on to coNone,
            // so no second total is printed.
            LastOperation = LastOperation == coEqual ? coNone : coEqual;
        }
        return true;
    case coPercent:
        EvaluateOperation(coPercent);
        // Without the separate step the waiting operation is finished at once, and 200 + 10 %
        // shows 220. With it the display shows 20, and the addition waits for the next operator or
        // =.
        if (!ShowSeparatePercent) {
            EvaluateOperation(LastOperation);
            State = {csValid, csClear};
        }
        OperationCount = LastOperation == coPercent ? OperationCount + 1 : 0;
        if (!ShowSeparatePercent) LastOperation = coEqual;
        return true;
    case coInvert:
    case coSqrt:
    case coMemRecall: EvaluateOperation(Operation); return true;
    case coMemClear:
    case coMemStore:
    case coMemAdd:
    case coMemSub: EvaluateOperation(Operation); return false;
    case coNone: return true;
    default: return false;
    }
}

// --- colours ---

ZELMOR_IMPLEMENT_ENUM(TOvcCalculatorOption, "coShowItemCount", "coShowMemoryButtons", "coShowClearTapeButton",
                      "coShowTape", "coShowSeparatePercent")
ZELMOR_IMPLEMENT_ENUM(TOvcCalcColorScheme, "cscalcCustom", "cscalcWindows", "cscalcDark", "cscalcOcean",
                      "cscalcPlain")
ZELMOR_IMPLEMENT_CLASS(TOvcCalcColors, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TOvcCalcPanel, TPanel)
ZELMOR_IMPLEMENT_CLASS(TOvcCustomCalculator, TOvcCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TOvcCalculator, TOvcCustomCalculator)

namespace {
using TSchemeColors = std::array<TColor, 8>;
// Rows follow TOvcCalcColorScheme and columns follow TOvcCalcColors::TIndex, because both serve as
// indexes. The empty row stands for cscalcCustom; SetColorScheme returns before it would read that
// one.
const TSchemeColors kSchemes[5] = {
    {},
    {clGray, clWindow, clWindowText, clMaroon, clNavy, clRed, clBlue, clRed},
    {clGray, clBlack, clAqua, clBlack, clTeal, clNavy, clMaroon, clBlue},
    {clGray, clAqua, clBlack, clPurple, clNavy, clNavy, clAqua, clBlue},
    {clGray, clWhite, clNavy, clBlack, clNavy, clNavy, clBlue, clBlue},
};
}  // namespace

TOvcCalcColors::TOvcCalcColors() : FColors(kSchemes[cscalcWindows]) {}

void TOvcCalcColors::DescribeProperties(TPropertyTable& T) {
    using C = TOvcCalcColors;
    // Must stay in the order of TIndex, since the position of a name is cast to the index of its
    // colour.
    static const char* names[8] = {"DisabledMemoryButtons", "Display",         "DisplayTextColor",
                                   "EditButtons",           "FunctionButtons", "MemoryButtons",
                                   "NumberButtons",         "OperatorButtons"};
    for (int i = 0; i < 8; ++i) {
        // Captured by value, so both accessors of a property keep their own index after the loop
        // has moved on.
        auto idx = static_cast<TIndex>(i);
        T.PropertyOf<C>(
             names[i], [idx](C& K) { return K.Color(idx); }, [idx](C& K, TColor V) { K.SetColor(idx, V); })
            .OfType(ColorTypeInfo());
    }
    T.Property("ColorScheme", &C::ColorScheme, &C::SetColorScheme).NoDefault();
}

// Nothing is reported while an update is open. A single changed colour no longer fits a named
// scheme, so the scheme becomes cscalcCustom, unless FApplying says that a whole set is being put
// in place.
void TOvcCalcColors::Changed() {
    if (FUpdating > 0) return;
    if (!FApplying) FScheme = cscalcCustom;
    if (OnChange) OnChange(this);
}

void TOvcCalcColors::SetColor(TIndex I, TColor Value) {
    if (FColors[I] == Value) return;
    FColors[I] = Value;
    Changed();
}

void TOvcCalcColors::SetColorScheme(TOvcCalcColorScheme Value) {
    FScheme = Value;
    // Choosing cscalcCustom only records the name: the colours stay as they are and the handler is
    // not called.
    if (Value == cscalcCustom) return;
    FApplying = true;
    FColors = kSchemes[Value];
    if (FUpdating == 0 && OnChange) OnChange(this);
    FApplying = false;
}

// Updates can be nested. The call that brings the count down to zero reports the change, and a
// call with no open update does nothing.
void TOvcCalcColors::EndUpdate() {
    if (FUpdating > 0 && --FUpdating == 0) Changed();
}

void TOvcCalcColors::Assign(TPersistent* Source) {
    if (auto* other = dynamic_cast<TOvcCalcColors*>(Source)) {
        // The colours and their scheme only: the handler stays this set's,
        // the one of the calculator that shows them, which they now change.
        FColors = other->FColors;
        FScheme = other->FScheme;
        // Keeps Changed from replacing the scheme just copied with cscalcCustom.
        FApplying = true;
        Changed();
        FApplying = false;
        return;
    }
    TPersistent::Assign(Source);
}

// --- tape ---

TOvcCalcTape::TOvcCalcTape(TOvcCustomCalculator* AOwner) : FOwner(AOwner), FFont(std::make_unique<TFont>()) {
    FFont->SetName("Courier New");
    FFont->SetSize(10);
    FFont->OnChange = [this](TObject*) {
        // Without a list box there is nothing to update yet; ListBox copies the font when it makes
        // one.
        if (!FListBox) return;
        FListBox->Font()->Assign(FFont.get());
        FListBox->SetItemHeight(TextHeight());
        ScrollToEnd();
    };
}

void TOvcCalcTape::SetFont(TFont* Value) { FFont->Assign(Value); }

// Measures on the calculator's own canvas and leaves the tape font selected there, so code that
// draws on it afterwards must set its font first. The result is at least 1 because DisplayedLines
// divides by it.
int TOvcCalcTape::TextHeight() {
    TCanvas* c = FOwner->Canvas();
    c->Font()->Assign(FFont.get());
    return std::max(c->TextHeight(" 0123456789"), 1);
}

// Makes the list box on first use. Lines is the real content and collects entries even while there
// is no box, so SyncItems has to copy them over at the end. Callers that must not create the box
// ask HasListBox first.
TListBox* TOvcCalcTape::ListBox() {
    if (FListBox) return FListBox;
    FListBox = new TListBox(FOwner);
    FListBox->SetStyle(lbOwnerDrawFixed);
    FListBox->SetTabStop(false);
    FListBox->SetBorderStyle(bsSingle);
    FListBox->SetParentFont(false);
    FListBox->Font()->Assign(FFont.get());
    FListBox->SetColor(FColor);
    FListBox->SetItemHeight(TextHeight());
    FListBox->SetVisible(false);
    FListBox->OnDrawItem = [this](TWinControl* C, int I, TRect R, TOwnerDrawState S) {
        DrawItem(C, I, R, S);
    };
    FListBox->OnDblClick = [this](TObject* Sender) { LineDblClick(Sender); };
    // A click puts the focus into the list. Handing it back keeps the keyboard working for the
    // calculator.
    FListBox->OnClick = [this](TObject*) {
        if (FOwner->CanFocus()) FOwner->SetFocus();
    };
    FListBox->SetParent(FOwner);
    SyncItems();
    return FListBox;
}

void TOvcCalcTape::Place(const TRect& Bounds, bool Show) {
    if (!Show && !FListBox) return;  // made when first shown
    TListBox* lb = ListBox();
    lb->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    lb->SetVisible(Show);
    ScrollToEnd();
}

int TOvcCalcTape::DisplayedLines() {
    if (!FListBox) return 3;
    return std::max(FListBox->ClientHeight() / TextHeight(), 3);
}

void TOvcCalcTape::ScrollToEnd() {
    if (!FListBox || !FListBox->HandleAllocated()) return;
    // Asks for two lines beyond the position that would just fill the box, so that the newest line
    // comes into view. With 30 lines and 6 displayed the top index is 30 - 6 + 2 = 26. A tape
    // shorter than the box stays at 0.
    FListBox->SetTopIndex(std::max(Lines.Count() - DisplayedLines() + 2, 0));
}

void TOvcCalcTape::SyncItems() {
    if (!FListBox) return;
    FListBox->Items()->Assign(&Lines);
    ScrollToEnd();
}

bool TOvcCalcTape::PastPaperCount(int Index) const {
    int first = 0;
    while (first < Lines.Count() && Lines.Strings(first).empty()) ++first;
    return first < Lines.Count() && Index - first >= MaxPaperCount;
}

void TOvcCalcTape::DrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
    TCanvas* c = FListBox->Canvas();
    c->Font()->Assign(FFont.get());
    c->Brush()->SetColor(FColor);
    c->FillRect(Rect);
    if (Index < 0 || Index >= Lines.Count()) return;
    AnsiString line = Lines.Strings(Index);
    if (line.empty()) return;
    // Negative values in red (the value after the padding of a right-aligned line).
    size_t start = line.find_first_not_of(' ');
    c->Font()->SetColor(start != AnsiString::npos && line[start] == '-' ? clRed : clWindowText);
    // Padding a short line to the full width puts its last character into the rightmost column,
    // where the red mark belongs.
    if (int(line.size()) < TapeWidth) line.resize(size_t(TapeWidth), ' ');
    // The last character goes after the rest, on red once the paper count is passed.
    AnsiString body = line.substr(0, line.size() - 1);
    c->SetBkMode(OPAQUE);
    c->TextOut(Rect.Left + 2, Rect.Top, body);
    int x = Rect.Left + 2 + c->TextWidth(body);
    if (PastPaperCount(Index)) {
        c->Brush()->SetColor(clRed);
        c->FillRect(TRect(x, Rect.Top, x + c->TextWidth(line.substr(line.size() - 1)), Rect.Bottom));
    }
    c->SetBkMode(TRANSPARENT);
    c->TextOut(x, Rect.Top, line.substr(line.size() - 1));
}

// Takes a printed number back into the calculation. The operator column is cut off and the rest
// must be a complete number; blank lines and separators fall through without effect.
void TOvcCalcTape::LineDblClick(TObject*) {
    int i = FListBox->ItemIndex();
    if (i < 0 || i >= Lines.Count()) return;
    const AnsiString& line = Lines.Strings(i);
    if (int(line.size()) <= OperatorWidth) return;
    AnsiString text = TrimLeft(TrimRight(line.substr(0, line.size() - size_t(OperatorWidth))));
    // A leading zero with no decimal separator after it marks an item count such as 003, which is
    // not a value to reuse. 0.50 passes.
    if (text.empty() ||
        (text[0] == '0' && text.compare(0, 2, AnsiString("0") + FormatSettings().DecimalSeparator) != 0))
        return;
    // strtold expects a point, while the tape was printed with the regional separator.
    std::replace(text.begin(), text.end(), FormatSettings().DecimalSeparator, '.');
    char* end = nullptr;
    long double v = std::strtold(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return;  // not a number: ignored
    FOwner->TakeFromTape(v);
}

// While blank lines are left at the top, each new line replaces one of them and the number of
// lines stays the same; after that the tape grows. The list box gets the same two steps as Lines,
// which saves copying the whole tape for each entry.
void TOvcCalcTape::Append(const AnsiString& Line) {
    // Empty lines at the top give way first: the paper scrolls up.
    bool dropFirst = Lines.Count() > 0 && Lines.Strings(0).empty();
    if (dropFirst) Lines.Delete(0);
    Lines.Add(Line);
    if (FListBox) {
        if (dropFirst && FListBox->Items()->Count() > 0) FListBox->Items()->Delete(0);
        FListBox->Items()->Add(Line);
        ScrollToEnd();
    }
}

void TOvcCalcTape::AddToTape(const AnsiString& Value, const AnsiString& OpText) {
    AnsiString body = Value + " " + OpText;
    // Right-aligns the value against the operator column. With a TapeWidth of 20, an OperatorWidth
    // of 3 and the value 12.50, the padding is 20 - 3 - 5 = 12 spaces. A value that is too long
    // gets no padding and runs past the width, but is not cut.
    int pad = TapeWidth - OperatorWidth - int(Value.size());
    Append(AnsiString(size_t(std::max(pad, 0)), ' ') + body);
}

void TOvcCalcTape::AddToTapeLeft(const AnsiString& Value) {
    AnsiString s = Value;
    if (int(s.size()) < TapeWidth) s.resize(size_t(TapeWidth), ' ');
    Append(s);
}

void TOvcCalcTape::SpaceTape(char C) { Append(AnsiString(size_t(std::max(TapeWidth, 1)), C)); }

void TOvcCalcTape::ClearTape() {
    Lines.Clear();
    // Starting with blank paper lets the first entries appear at the bottom and move up, as Append
    // uses up these lines one by one.
    for (int i = 0; i < 30; ++i) Lines.Add("");
    SyncItems();
}

// Fits lines already printed to a new width in characters. How a line was aligned is not stored,
// so it is inferred from its first character and its content. CalculateLook calls this for each
// layout, and an unchanged width returns early.
void TOvcCalcTape::Refit(int NewWidth) {
    int delta = NewWidth - TapeWidth;
    TapeWidth = NewWidth;
    if (delta == 0) return;
    for (int i = 0; i < Lines.Count(); ++i) {
        AnsiString s = Lines.Strings(i);
        if (s.empty()) continue;
        // A line made of one repeated character is a separator and is drawn anew at the new width.
        // Digits are excepted, since a line such as 11 is a number.
        bool separator =
            s.find_first_not_of(s[0]) == AnsiString::npos && !(s[0] >= '0' && s[0] <= '9') && s[0] != ' ';
        if (separator) s = AnsiString(size_t(std::max(NewWidth, 1)), s[0]);
        else if (s[0] != ' ' && s[0] != '-' && !(s[0] >= '1' && s[0] <= '9')) {
            // left-aligned (the item count, "0."): padded on the right
            s = TrimRight(s);
            if (int(s.size()) < NewWidth) s.resize(size_t(NewWidth), ' ');
        } else if (delta > 0) s.insert(0, size_t(delta), ' ');
        else if (s.compare(0, size_t(-delta), AnsiString(size_t(-delta), ' ')) == 0)
            s.erase(0, size_t(-delta));
        Lines.SetStrings(i, s);
    }
    SyncItems();
}

// --- the control ---

void TOvcCalcPanel::Click() {
    TPanel::Click();
    // The display panel hands the focus to the calculator around it, which is where the keys are
    // handled.
    if (auto* calc = dynamic_cast<TWinControl*>(Parent()); calc && calc->CanFocus()) calc->SetFocus();
}

namespace {
// The caption is read from the library strings when CaptionId is not 0, and from Caption
// otherwise. Op is coNone for buttons that do their work in PressButton without the engine.
struct TButtonDef {
    TOvcCalculatorButton Button;
    const char* Caption;
    uint16_t CaptionId;
    TOvcCalculatorOperation Op;
    const char* TapeText;
};
// PressButton and EvaluateButton use the button value as an index into this table, so the rows
// must follow the order of TOvcCalculatorButton without gaps.
const TButtonDef kButtons[] = {
    {cbNone, "", 0, coNone, "  "},
    {cbTape, "", 30299, coNone, "  "},
    {cbBack, "", 30293, coNone, "  "},
    {cbClearEntry, "", 30300, coNone, "CE"},
    {cbClear, "", 30301, coNone, "C"},
    {cbAdd, "+", 0, coAdd, "+"},
    {cbSub, "-", 0, coSub, "-"},
    {cbMul, "*", 0, coMul, "*"},
    {cbDiv, "/", 0, coDiv, "/"},
    {cb0, "0", 0, coNone, "  "},
    {cb1, "1", 0, coNone, "  "},
    {cb2, "2", 0, coNone, "  "},
    {cb3, "3", 0, coNone, "  "},
    {cb4, "4", 0, coNone, "  "},
    {cb5, "5", 0, coNone, "  "},
    {cb6, "6", 0, coNone, "  "},
    {cb7, "7", 0, coNone, "  "},
    {cb8, "8", 0, coNone, "  "},
    {cb9, "9", 0, coNone, "  "},
    {cbDecimal, "", 0, coNone, "  "},
    {cbEqual, "=", 0, coEqual, "="},
    {cbInvert, "1/x", 0, coInvert, "1/"},
    {cbChangeSign, "+/-", 0, coNone, "-+"},
    {cbPercent, "%", 0, coPercent, "%"},
    {cbSqrt, "", 30302, coSqrt, "SQ"},
    {cbMemClear, "", 30294, coMemClear, "MC"},
    {cbMemRecall, "", 30295, coMemRecall, "MR"},
    {cbMemStore, "", 30296, coMemStore, "MS"},
    {cbMemAdd, "", 30297, coMemAdd, "M+"},
    {cbMemSub, "", 30298, coMemSub, "M-"},
    {cbSubTotal, "", 0, coSubTotal, "*"},
};

// Both tests need the operators and the memory buttons to stay in unbroken runs within the enum.
bool IsOperator(TOvcCalculatorButton B) { return B >= cbAdd && B <= cbDiv; }
bool IsMemory(TOvcCalculatorButton B) { return B >= cbMemClear && B <= cbMemSub; }
}  // namespace

TOvcCustomCalculator::TOvcCustomCalculator(TComponent* AOwner) : TOvcCustomCalculator(AOwner, false) {}

TOvcCustomCalculator::TOvcCustomCalculator(TComponent* AOwner, bool AsPopup)
    : TOvcCustomControl(AOwner), FEngine(std::make_unique<TOvcBasicCalculatorEngine>()), FTape(this),
      FColors(std::make_unique<TOvcCalcColors>()), FPopup(AsPopup) {
    SetColor(clBtnFace);
    SetTabStop(true);
    Font()->SetName("MS Sans Serif");
    Font()->SetSize(8);
    FPanel = new TOvcCalcPanel(this);
    FPanel->SetAlignment(taLeftJustify);
    FPanel->SetBevelOuter(bvLowered);
    FPanel->SetBevelWidth(2);
    FPanel->SetColor(clWindow);
    FPanel->Font()->SetName("Courier New");
    FPanel->Font()->SetSize(10);
    FPanel->SetCaption("0 ");
    FColors->OnChange = [this](TObject*) {
        // The layout measures text and the client area, which takes a window. Until there is one
        // the call is skipped, and CreateWnd makes up for it.
        if (HandleAllocated()) CalculateLook();
        Invalidate();
    };
    for (const TButtonDef& d : kButtons)
        FButtons[d.Button].Caption = d.CaptionId ? GetRvLibStr(d.CaptionId) : AnsiString(d.Caption);
    // The table leaves this caption empty because the separator depends on the regional settings.
    FButtons[cbDecimal].Caption = AnsiString(1, FormatSettings().DecimalSeparator);
    FEngine->Decimals = 2;
    FTape.MaxPaperCount = 9999;
    SetBounds(Left(), Top(), 200, 140);
    FTapeHeight = 140 / 3;
}

TOvcCustomCalculator::~TOvcCustomCalculator() = default;

void TOvcCustomCalculator::SetTapeFont(TFont* Value) { FTape.SetFont(Value); }

void TOvcCustomCalculator::SetMaxPaperCount(int Value) {
    FTape.MaxPaperCount = Value;
    // Whether a line is past the paper count is decided while it is drawn, so a repaint is enough.
    // HasListBox comes first because ListBox would create the box.
    if (FTape.HasListBox()) FTape.ListBox()->Invalidate();
}

// The value replaces the top of the stack instead of adding to it, hence the pop before the push.
// FOperandGiven lets a following = use the value where it would otherwise clear the calculator.
void TOvcCustomCalculator::TakeFromTape(long double Value) {
    FOperandGiven = true;
    FDisplay = Value;
    FLastOperand = Value;
    FEngine->PopOperand();
    FEngine->PushOperand(Value);
    FDisplayStr = FormatValue(Value);
    ShowDisplay();
    if (CanFocus()) SetFocus();
}

void TOvcCustomCalculator::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The border is a window style set in CreateParams, so an existing window has to be made
    // again.
    if (HandleAllocated()) RecreateWnd();
}

void TOvcCustomCalculator::SetDecimals(int Value) {
    FEngine->Decimals = Value;
    // Only the existing text is shown again. The new number of decimals takes effect with the next
    // value that is formatted.
    ShowDisplay();
}

void TOvcCustomCalculator::SetOptions(TOvcCalculatorOptions Value) {
    FOptions = Value;
    FEngine->ShowSeparatePercent = Value.Contains(coShowSeparatePercent);
    if (HandleAllocated()) CalculateLook();
    Invalidate();
}

void TOvcCustomCalculator::SetTapeHeight(int Value) {
    FTapeHeight = std::max(Value, 30);
    if (HandleAllocated()) CalculateLook();
}

void TOvcCustomCalculator::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    bool tape = FOptions.Contains(coShowTape);
    // Both differences must be taken before the base class stores the new bounds. The tape takes
    // up the change in height only if the top edge moved as well: growing upwards by 20 pixels
    // makes the tape 20 higher, while dragging the bottom edge resizes the buttons.
    int dh = AHeight - Height();
    bool topMoved = ATop != Top();
    TOvcCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (tape && dh != 0 && topMoved) FTapeHeight = std::max(FTapeHeight + dh, 30);
    if (HandleAllocated()) CalculateLook();
}

void TOvcCustomCalculator::CreateParams(TCreateParams& Params) {
    TOvcCustomControl::CreateParams(Params);
    if (FPopup) {
        // Assigned and not added, so a popup keeps none of the style bits set by the base class.
        Params.Style = WS_POPUP | WS_BORDER;
        Params.WindowClass.Style |= CS_SAVEBITS;
    } else if (FBorderStyle == bsSingle) {
        if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    }
}

void TOvcCustomCalculator::CreateWnd() {
    TOvcCustomControl::CreateWnd();
    FPanel->SetParent(this);
    CalculateLook();
    // Each newly made window starts with a cleared calculation. The layout comes first because it
    // sets the tape width that the display text is padded to.
    ClearAll();
    FPanel->SetColor(FColors->Color(TOvcCalcColors::Display));
    FPanel->Font()->SetColor(FColors->Color(TOvcCalcColors::DisplayTextColor));
}

// Places the parts from top to bottom: the tape if shown, the display panel, then five rows of
// buttons. It must run after each change of size, options or tape height, since painting and hit
// testing both use the positions stored here.
void TOvcCustomCalculator::CalculateLook() {
    int cw = ClientWidth(), ch = ClientHeight();
    int m = cw > 200 ? 6 : 4, g = cw > 200 ? 4 : 2;
    Canvas()->Font()->Assign(FPanel->Font());
    int charWidth = std::max(Canvas()->TextWidth(" 0123456789") / 11, 1);
    int panelHeight = Canvas()->TextHeight("0") + 8;
    int top = m;
    bool tape = FOptions.Contains(coShowTape);
    if (tape) top += FTapeHeight + g;
    FPanel->SetBounds(m, top, cw - 2 * m, panelHeight);
    int tapeWidthPx = tape ? cw - 2 * m : cw - 2 * m;
    // Converts pixels to characters, keeping 18 pixels and half a character free. With a client
    // width of 200, margins of 4 and characters 8 wide, this gives (192 - 18 - 4) / 8 = 21
    // columns. The display panel uses the same width, even while the tape is hidden.
    FTape.Refit(std::max((tapeWidthPx - 18 - charWidth / 2) / charWidth, 4));
    FTape.Place(TRect(m, m, cw - m, m + FTapeHeight), tape);
    bool memory = FOptions.Contains(coShowMemoryButtons);
    // The memory buttons add a sixth column and a third margin. At a client width of 200 the
    // buttons are (200 - 12 - 8) / 6 = 30 wide with them and (200 - 8 - 8) / 5 = 36 without.
    int w = memory ? (cw - 3 * m - 4 * g) / 6 : (cw - 2 * m - 4 * g) / 5;
    int y0 = top + panelHeight + g;
    int rh = std::max((ch - m - y0 - 4 * g) / 5, 1);
    // Measured from the right edge, so pixels lost in the division end up as extra space on the
    // left.
    int x1 = cw - m - (5 * w + 4 * g);
    auto place = [&](TOvcCalculatorButton b, int x, int row, int width) {
        int y = y0 + row * (rh + g);
        FButtons[b].Position = TRect(x, y, x + width, y + rh);
        FButtons[b].Visible = true;
    };
    // Row 1: the wide buttons, from the right edge.
    bool tapeButton = FOptions.Contains(coShowClearTapeButton);
    int n = tapeButton ? 4 : 3;
    // Chosen so that the wide buttons end flush with the columns below: four of them with three
    // gaps cover five columns, and three with two gaps cover four columns, apart from rounding.
    int bw = tapeButton ? (g + 5 * w) / 4 : (g + 4 * w) / 3;
    TOvcCalculatorButton wide[] = {cbTape, cbBack, cbClearEntry, cbClear};
    FButtons[cbTape].Visible = tapeButton;
    for (int k = 0; k < n; ++k) {
        TOvcCalculatorButton b = wide[4 - n + k];
        place(b, cw - m - (n - k) * bw - (n - 1 - k) * g, 0, bw);
    }
    const TOvcCalculatorButton grid[4][5] = {{cb7, cb8, cb9, cbDiv, cbSqrt},
                                             {cb4, cb5, cb6, cbMul, cbPercent},
                                             {cb1, cb2, cb3, cbSub, cbInvert},
                                             {cb0, cbChangeSign, cbDecimal, cbAdd, cbEqual}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) place(grid[r][c], x1 + c * (w + g), r + 1, w);
    TOvcCalculatorButton mem[] = {cbMemClear, cbMemRecall, cbMemStore, cbMemAdd, cbMemSub};
    for (int r = 0; r < 5; ++r) {
        place(mem[r], m, r, w);
        // Has to follow place, which marks whatever it positions as visible.
        FButtons[mem[r]].Visible = memory;
    }
    FButtons[cbNone].Visible = FButtons[cbSubTotal].Visible = false;
    ShowDisplay();
}

namespace {
// The value with Decimals decimals ("%.*Lf"), or in general format ("%Lg")
// when Decimals is 0, whole however many digits it takes (1e4000 has four
// thousand), with the regional decimal separator. The next operation reads
// the value back from this text, so a cut text would change it.
AnsiString CalcText(long double Value, int Decimals) {
    AnsiString s = Decimals != 0 ? PrintfText("%.*Lf", Decimals, Value) : PrintfText("%Lg", Value);
    std::replace(s.begin(), s.end(), '.', FormatSettings().DecimalSeparator);
    return s;
}
}  // namespace

AnsiString TOvcCustomCalculator::FormatValue(long double Value) const {
    // Negative Decimals select the entry mode with a moving separator; the number of places shown
    // is the same for either sign.
    return CalcText(Value, std::abs(FEngine->Decimals));
}

AnsiString TOvcCustomCalculator::FixedEntryText() const {
    int decimals = -FEngine->Decimals;
    // Rebuilds the text from all the digits typed so far. With Decimals at -2 the digits 1234
    // become 1234 / 100 and show as 12.34.
    return CalcText(std::strtold(FFixedDigits.c_str(), nullptr) / std::pow(10.0L, decimals), decimals);
}

long double TOvcCustomCalculator::DisplayStrValue() const {
    AnsiString t = FDisplayStr;
    std::replace(t.begin(), t.end(), FormatSettings().DecimalSeparator, '.');
    return std::strtold(t.c_str(), nullptr);
}

AnsiString TOvcCustomCalculator::PanelText() const {
    // Leaves two blanks on the right. With a tape width of 21, the text 0 gets 18 spaces in front,
    // and 18 + 1 + 2 fills the width.
    int pad = FTape.TapeWidth - 2 - int(FDisplayStr.size());
    return AnsiString(size_t(std::max(pad, 0)), ' ') + FDisplayStr + "  ";
}

void TOvcCustomCalculator::ShowDisplay() { FPanel->SetCaption(PanelText()); }

void TOvcCustomCalculator::ClearAll() {
    FEngine->ClearAll();
    FLastOperand = 0;
    FDisplay = 0;
    FDisplayStr = "0";
    FMinusArmed = false;
    FDecimalEntered = false;
    FFixedDigits.clear();
    // Once the flag is set, later clears leave the printed lines on the tape.
    if (!FTapeCleared) {
        FTape.ClearTape();
        FTapeCleared = true;
    }
    ShowDisplay();
}

void TOvcCustomCalculator::ErrorDisplay() {
    FDisplayStr = "****** ";
    FPanel->SetCaption(PanelText());
    // Without csValid the engine refuses operands and operations, and csLocked makes PressButton
    // turn buttons away until a clear resets the state.
    FEngine->State = {csLocked};
    MessageBeep(0);
}

void TOvcCustomCalculator::PushOperand(long double Value) {
    FOperandGiven = true;
    FEngine->PushOperand(Value);
    FLastOperand = Value;
    FDisplay = Value;
    FDisplayStr = FormatValue(Value);
    ShowDisplay();
}

void TOvcCustomCalculator::SetOperand(long double Value) {
    // A value already on top of the stack is not pushed again. After a clear the top is 0, so
    // setting 0 has no effect.
    if (Value != FEngine->TopOperand()) PushOperand(Value);
}

void TOvcCustomCalculator::EvaluateButton(TOvcCalculatorButton Button, TOvcCalculatorOperation Op) {
    if (!FEngine->AddOperation(Op)) return;
    const char* tapeText = kButtons[Button].TapeText;
    // A repeated operator applies the last operand once more: 5 + + adds 5 to 5. By then the
    // display shows the running total, so the tape has to print FLastOperand. In the other cases
    // FDisplayStr still holds the entry, because it is overwritten only further down.
    if (Button == FLastButton && IsOperator(Button)) FTape.AddToTape(FormatValue(FLastOperand), tapeText);
    else if (IsOperator(Button) || Button == cbEqual || Button == cbPercent || Button == cbNone)
        FTape.AddToTape(FDisplayStr, tapeText);
    FDisplay = FEngine->TopOperand();
    if (Button == cbEqual && FEngine->LastOperation == coEqual) {
        if (FOptions.Contains(coShowItemCount)) {
            char count[16];
            // The count covers operands, one more than the operators: 1 + 2 + 3 = has two of them
            // and prints 003.
            std::snprintf(count, sizeof count, "%3.3d", FEngine->OperationCount + 1);
            FTape.AddToTapeLeft(count);
        }
        FTape.AddToTape(FormatValue(FDisplay), "*");
        FTape.SpaceTape(FTapeSeparatorChar);
    }
    FDisplayStr = FormatValue(FDisplay);
    ShowDisplay();
}

void TOvcCustomCalculator::TypeDigit(int Digit) {
    // A digit after = starts a new calculation instead of continuing with the result.
    if (FLastButton == cbEqual) ClearAll();
    bool fresh = FEngine->State.Contains(csClear);
    if (fresh) {
        FDisplayStr.clear();
        FDecimalEntered = false;
        FFixedDigits.clear();
    }
    if (FixedPoint() && !FDecimalEntered) {
        // The separator moves right with every digit: 1, 2, 3 give 0.01, 0.12, 1.23.
        FFixedDigits += char('0' + Digit);
        FDisplayStr = FixedEntryText();
    } else FDisplayStr += char('0' + Digit);
    if (FMinusArmed) {
        FDisplayStr.insert(0, 1, '-');
        FMinusArmed = false;
    }
    FLastOperand = DisplayStrValue();
    FDisplay = FLastOperand;
    // A zero with no separator leaves the state at csClear, so the next digit replaces it and
    // leading zeros cannot build up: 0 followed by 5 shows 5.
    if (FLastOperand == 0 && !FDecimalEntered && !FixedPoint()) {
        FDisplayStr = "0";
        FEngine->State = {csValid, csClear};
    } else FEngine->State = {csValid};
    ShowDisplay();
}

void TOvcCustomCalculator::TypeSeparator() {
    char sep = FormatSettings().DecimalSeparator;
    if (FEngine->State.Contains(csClear)) {
        FDisplayStr = AnsiString("0") + sep;
        // From here on digits are appended to the text as typed, so the digits collected for the
        // moving separator are dropped.
        FFixedDigits.clear();
    } else if (FDecimalEntered) return;
    else if (FDisplayStr.empty()) FDisplayStr = AnsiString("0") + sep;
    else if (!FixedPoint()) FDisplayStr += sep;
    FDecimalEntered = true;
    FEngine->State = {csValid};
    ShowDisplay();
}

void TOvcCustomCalculator::Back() {
    if (DisplayStrValue() == 0) return;
    if (FixedPoint() && !FFixedDigits.empty()) {
        FFixedDigits.pop_back();
        // Keeps at least one digit, so that the rebuilt text shows a zero and the next step back
        // finds nothing to remove.
        if (FFixedDigits.empty()) FFixedDigits = "0";
        FDisplayStr = FixedEntryText();
    } else FDisplayStr.pop_back();
    // Deleting the last digit can leave nothing or a lone minus sign, neither of which is a
    // number.
    if (FDisplayStr.size() < 2 && (FDisplayStr.empty() || FDisplayStr == "-")) FDisplayStr = "0";
    FLastOperand = DisplayStrValue();
    FDisplay = FLastOperand;
    ShowDisplay();
}

void TOvcCustomCalculator::PressButton(TOvcCalculatorButton Button) {
    if (!HandleAllocated()) return;
    FPressed = Button;
    try {
        // Clears ahead of the lock test below, which is how C gets the calculator out of an error.
        // A second C in a row does not print another separator line.
        if (FLastButton != cbClear && Button == cbClear) {
            ClearAll();
            FTape.SpaceTape(FTapeSeparatorChar);
        }
        // The beep is the only effect here. FLastButton keeps its value, so the locked state does
        // not change how the next accepted button is read.
        if (FEngine->State.Contains(csLocked)) {
            MessageBeep(0);
            FPressed = cbNone;
            return;
        }
        // With nothing entered since the last =, a clear or the start, = begins afresh.
        // FOperandGiven covers numbers set by PushOperand or TakeFromTape, which leave no trace in
        // FLastButton and would otherwise be wiped.
        if (Button == cbEqual && !FOperandGiven &&
            (FLastButton == cbEqual || FLastButton == cbClear || FLastButton == cbNone)) {
            ClearAll();
        } else {
            TOvcCalculatorOperation op = kButtons[Button].Op;
            // These cases bypass the push of FLastOperand. After a percent the value to use is
            // already on top of the stack, and pushing again would put a false operand above it.
            // After = or a memory recall an operator carries on from the shown value.
            bool direct = (FLastButton == cbPercent && (IsOperator(Button) || Button == cbEqual)) ||
                          ((FLastButton == cbEqual || FLastButton == cbMemRecall) && IsOperator(Button));
            if (direct) {
                // The shown text is pushed, not the exact result. With two decimals 1 / 3 = shows
                // 0.33, and * 3 = then gives 0.99.
                if (FLastButton == cbEqual || FLastButton == cbMemRecall)
                    FEngine->PushOperand(DisplayStrValue());
                EvaluateButton(Button, op);
            } else if (Button == cbMemStore) {
                // The engine call is needed for the csClear it adds; the stored value is set from
                // the display in the next line. After = the state already has csClear.
                if (FLastButton != cbEqual) FEngine->AddOperation(coMemStore);
                FEngine->Memory = FDisplay;
            } else if (op != coNone && FEngine->AddOperand(FLastOperand, op)) {
                EvaluateButton(Button, op);
                // Takes the result off the stack, because a following operation pushes it again.
                // In 5 + 16 with a square root, 16 becomes 4 and is popped, and = pushes the 4
                // back to reach 9. Left in place, it would be on the stack twice.
                if (Button == cbEqual || Button == cbInvert || Button == cbSqrt)
                    FLastOperand = FEngine->PopOperand();
            }
            switch (Button) {
            case cbTape: FTape.ClearTape(); break;
            case cbBack: Back(); break;
            case cbClearEntry:
                FDisplayStr = "0";
                FLastOperand = 0;
                FDisplay = 0;
                FFixedDigits.clear();
                ShowDisplay();
                break;
            case cbDecimal: TypeSeparator(); break;
            case cbChangeSign:
                // While a new number is awaited the sign is only noted and goes in front of the
                // next digit; a second press cancels it. An entry in progress or the result of =
                // is negated at once.
                if (FEngine->State.Contains(csClear) && FLastButton != cbEqual) FMinusArmed = !FMinusArmed;
                else {
                    if (!FDisplayStr.empty() && FDisplayStr[0] == '-') FDisplayStr.erase(0, 1);
                    else FDisplayStr.insert(0, 1, '-');
                    FLastOperand = -FLastOperand;
                    FDisplay = FLastOperand;
                    ShowDisplay();
                }
                break;
            default:
                if (Button >= cb0 && Button <= cb9) TypeDigit(Button - cb0);
                else if (IsMemory(Button)) Invalidate();
                break;
            }
        }
    } catch (...) {
        // Overflow, division by zero and the root of a negative number all arrive here. The steps
        // below still run, so the failed button is recorded and reported as well.
        ErrorDisplay();
    }
    // The button stays drawn as pressed only while the control has the focus and the left mouse
    // button is held; GetAsyncKeyState is negative while it is down.
    if (!(Focused() && GetAsyncKeyState(VK_LBUTTON) < 0)) FPressed = cbNone;
    FLastButton = Button;
    FOperandGiven = false;
    Invalidate();
    // Called last, so the handler finds the display, the stack and FLastButton already updated.
    if (OnButtonPressed) OnButtonPressed(this, Button);
}

void TOvcCustomCalculator::CopyToClipboard() { ClipboardSetText(TrimLeft(TrimRight(FDisplayStr))); }

void TOvcCustomCalculator::PasteFromClipboard() {
    AnsiString text = ClipboardGetText();
    ClearAll();
    char sep = FormatSettings().DecimalSeparator;
    // Lets through only digits, operators and separators, so pasted letters or control characters
    // cannot act as commands. With a point as separator, $1,200.50 is entered as 1200.50.
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '%' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/' ||
            c == '=' || c == sep) {
            char k = c;
            KeyPress(k);
        }
}

void TOvcCustomCalculator::SetCalcText(const AnsiString& Text) {
    // The text is played as keystrokes, operators included: 12+3= leaves 15 on the display, not
    // the text itself.
    ClearAll();
    for (char c : Text) {
        char k = c;
        KeyPress(k);
    }
}

void TOvcCustomCalculator::KeyPress(char& Key) {
    // The base class runs first and gets Key by reference, so the button is chosen from whatever
    // it leaves there.
    TOvcCustomControl::KeyPress(Key);
    char sep = FormatSettings().DecimalSeparator;
    TOvcCalculatorButton b = cbNone;
    switch (Key) {
    case 3: CopyToClipboard(); return;
    case 22: PasteFromClipboard(); return;
    // Values below 32 are the characters that Backspace, Escape and Ctrl with a letter produce; 12
    // is Ctrl+L and 18 is Ctrl+R. 13 is left out on purpose of no double action: Enter and Ctrl+M
    // both produce it, and KeyDown tells them apart.
    case 8: b = cbBack; break;
    case 12: b = cbMemClear; break;
    case 16: b = cbMemAdd; break;
    case 18: b = cbMemRecall; break;
    case 19: b = cbMemSub; break;
    case 20: b = cbTape; break;
    case 27: b = cbClear; break;
    case '%': b = cbPercent; break;
    case '*': b = cbMul; break;
    case '+': b = cbAdd; break;
    case '-': b = cbSub; break;
    case '/': b = cbDiv; break;
    case '=': b = cbEqual; break;
    case '@': b = cbSqrt; break;
    case 'r': b = cbInvert; break;
    default:
        if (Key >= '0' && Key <= '9') b = TOvcCalculatorButton(cb0 + (Key - '0'));
        else if (Key == '.' || Key == sep) b = cbDecimal;
        break;
    }
    if (b != cbNone) PressButton(b);
}

void TOvcCustomCalculator::KeyDown(WORD& Key, TShiftState Shift) {
    TOvcCustomControl::KeyDown(Key, Shift);
    bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    if (Key == VK_DELETE && plain) PressButton(cbClearEntry);
    else if (Key == VK_F9 && plain) PressButton(cbChangeSign);
    else if (Key == VK_RETURN) PressButton(cbEqual);
    else if (Key == 'M' && Shift.Contains(ssCtrl)) PressButton(cbMemStore);
}

TOvcCalculatorButton TOvcCustomCalculator::ButtonAt(int X, int Y) const {
    // Hidden buttons keep a position that can overlap visible ones, as the memory column does with
    // the number keys, so Visible has to be tested too. cbNone and cbSubTotal are outside the
    // range.
    for (int b = cbTape; b < cbSubTotal; ++b)
        if (FButtons[size_t(b)].Visible && PtInRect(FButtons[size_t(b)].Position, TPoint(X, Y)))
            return TOvcCalculatorButton(b);
    return cbNone;
}

void TOvcCustomCalculator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TOvcCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (!FPopup && CanFocus()) SetFocus();
    TOvcCalculatorButton b = ButtonAt(X, Y);
    // With an empty memory there is nothing to clear or recall, and Paint shows both buttons in
    // the disabled colour.
    if ((b == cbMemClear || b == cbMemRecall) && FEngine->Memory == 0) return;
    FPressed = b;
    Invalidate();
}

void TOvcCustomCalculator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TOvcCustomControl::MouseUp(Button, Shift, X, Y);
    TOvcCalculatorButton b = ButtonAt(X, Y);
    // Saved before the reset. The button acts only if the mouse is released over the one it was
    // pressed on, so sliding off cancels the click.
    TOvcCalculatorButton pressed = FPressed;
    FPressed = cbNone;
    if (Button == mbLeft && b != cbNone && b == pressed) PressButton(b);
    Invalidate();
}

void TOvcCustomCalculator::WMGetDlgCode(TMessage& Message) {
    // Asks a surrounding dialog to pass characters and arrow keys on instead of using them for its
    // own navigation.
    Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS;
}

void TOvcCustomCalculator::WndProc(TMessage& Message) {
    if (Message.Msg == WM_GETTEXT && FPanel) {
        AnsiString text = FPanel->Caption();
        // WParam is the buffer size including the terminator, so a buffer of 10 takes 9
        // characters. The test for 0 keeps the subtraction from wrapping around.
        size_t n = std::min(text.size(), size_t(Message.WParam) > 0 ? size_t(Message.WParam) - 1 : 0);
        if (Message.LParam && Message.WParam) {
            std::memcpy(reinterpret_cast<char*>(Message.LParam), text.data(), n);
            reinterpret_cast<char*>(Message.LParam)[n] = '\0';
        }
        Message.Result = LRESULT(n);
        return;
    }
    if (Message.Msg == WM_SETTEXT && Message.LParam) {
        // Setting the window text enters it like typed keys, so reading it back gives the padded
        // display text and not the string that was set.
        SetCalcText(reinterpret_cast<const char*>(Message.LParam));
        Message.Result = 1;
        return;
    }
    TOvcCustomControl::WndProc(Message);
}

void TOvcCustomCalculator::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(ClientRect());
    c->Font()->Assign(Font());
    for (int i = cbTape; i < cbSubTotal; ++i) {
        auto b = TOvcCalculatorButton(i);
        const TOvcButtonInfo& info = FButtons[b];
        if (!info.Visible) continue;
        TRect inner = DrawButtonFrame(c, info.Position, FPressed == b, false, bsNew);
        TOvcCalcColors::TIndex group = TOvcCalcColors::NumberButtons;
        // Relies on the editing buttons coming first in the enum. Buttons that match none of these
        // tests, the digits and the separator, keep the number colour.
        if (b <= cbClear) group = TOvcCalcColors::EditButtons;
        else if (IsOperator(b) || b == cbEqual) group = TOvcCalcColors::OperatorButtons;
        else if (b == cbInvert || b == cbChangeSign || b == cbPercent || b == cbSqrt)
            group = TOvcCalcColors::FunctionButtons;
        else if (IsMemory(b))
            group = (b == cbMemClear || b == cbMemRecall) && FEngine->Memory == 0
                        ? TOvcCalcColors::DisabledMemoryButtons
                        : TOvcCalcColors::MemoryButtons;
        c->Font()->SetColor(FColors->Color(group));
        c->SetBkMode(TRANSPARENT);
        c->DrawText(info.Caption, inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (Focused()) {
        // The focus is shown on the = button, which is the one that Enter presses.
        TRect r = FButtons[cbEqual].Position;
        c->DrawFocusRect(TRect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3));
    }
}

void TOvcCalculator::DescribeProperties(TPropertyTable& T) {
    using K = TOvcCustomCalculator;
    TControl::PublishStandard(T, {"Align",       "Color",       "Ctl3D",      "Enabled",        "Font",
                                  "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
                                  "ShowHint",    "TabOrder",    "TabStop",    "Visible",        "OnClick",
                                  "OnEnter",     "OnExit",      "OnKeyDown",  "OnKeyPress",     "OnKeyUp",
                                  "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    TWinControl::PublishTabStopOn(T);
    T.Property("About", &K::About, &K::SetAbout);
    T.Property("BorderStyle", &K::BorderStyle, &K::SetBorderStyle).Default(bsNone);
    T.Property("Colors", &K::Colors, &K::SetColors);
    // The defaults for Decimals and MaxPaperCount repeat the values set in the constructor, so a
    // change there has to be made here too.
    T.Property("Decimals", &K::Decimals, &K::SetDecimals).Default(2);
    T.Property("MaxPaperCount", &K::MaxPaperCount, &K::SetMaxPaperCount).Default(9999);
    T.Property("Options", &K::Options, &K::SetOptions);
    T.Property("TapeFont", &K::TapeFont, &K::SetTapeFont);
    T.Property("TapeHeight", &K::TapeHeight, &K::SetTapeHeight).NoDefault();
    T.PropertyOf<K>(
        "LabelInfo", [](K& C) { return C.LabelInfo(); }, [](K& C, TOvcLabelInfo* I) { C.SetLabelInfo(I); });
    T.Event("OnButtonPressed", &K::OnButtonPressed);
}
