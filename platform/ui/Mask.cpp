/*
 * Parses an edit mask and keeps an edit control's text fitted to it. TEditMask turns the mask into
 * one position for each shown character, and converts between the edit text, with literals and
 * blanks, and the value that the program reads. TCustomMaskEdit relies on both having the same
 * indexes, so deleting blanks characters instead of removing them. Typing, deleting and pasting
 * work on a TMaskEditState copy; the result is either written to the control or, in the TextAfter
 * methods, only returned as the value it would give. CMEnter keeps the text for Reset, and CMExit
 * validates before the focus goes.
 */
#include "platform/ui/Mask.h"

#include <algorithm>

#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Forms.h"

ZELMOR_IMPLEMENT_CLASS(TCustomMaskEdit, TCustomEdit)
ZELMOR_IMPLEMENT_COMPONENT(TMaskEdit, TCustomMaskEdit)

// ---------------------------------------------------------------------------
// TEditMask
// ---------------------------------------------------------------------------

TEditMask::TEditMask(std::string_view Mask) {
    // The fields start at the first ";" among the last four characters, so a
    // ";" earlier in the mask is a literal of it.
    size_t Length = Mask.size();
    size_t Separator = std::string_view::npos;
    for (size_t I = 0; I < Length; ++I) {
        // An escaped character is passed over together with its backslash, so "\;" does not start
        // the fields.
        if (Mask[I] == '\\') {
            ++I;
            continue;
        }
        // In "99-99;1;_", nine characters long, the ";" at index 5 passes since 5 + 4 reaches 9.
        // One at index 4 would still belong to the mask.
        if (Mask[I] == ';' && I + 4 >= Length) {
            Separator = I;
            break;
        }
    }
    std::string_view Body = Mask.substr(0, Separator);
    if (Separator != std::string_view::npos) {
        std::string_view Rest = Mask.substr(Separator + 1);
        // Only a "0" turns saving of the literals off; another character or an empty field leaves
        // the default. For "99;0;*" Rest is "0;*", so literals are not saved and the blank is "*".
        if (!Rest.empty() && Rest[0] == '0') FSave = false;
        size_t Second = Rest.find(';');
        if (Second != std::string_view::npos && Second + 1 < Rest.size()) FBlank = Rest[Second + 1];
    }
    const TFormatSettings& Settings = FormatSettings();
    TCase Case = cNone;
    for (size_t I = 0; I < Body.size(); ++I) {
        char C = Body[I];
        TPosition P;
        // Each position keeps the case in force where it stands, so a later ">" or "<" does not
        // touch the ones before it.
        P.Case = Case;
        switch (C) {
        // Takes up no position and holds for the whole mask, wherever it stands. The continue
        // skips the push_back below, as it does for the case marks.
        case '!': FReverse = true; continue;
        case '>':
            // Both "><" and "<>" end the case conversion, so the next character has to be looked
            // at before the mark is taken alone.
            if (I + 1 < Body.size() && Body[I + 1] == '<') {
                Case = cNone;
                ++I;
            } else {
                Case = cUpper;
            }
            continue;
        case '<':
            if (I + 1 < Body.size() && Body[I + 1] == '>') {
                Case = cNone;
                ++I;
            } else {
                Case = cLower;
            }
            continue;
        case '\\':
            // A backslash at the very end has nothing to escape and adds no position.
            if (I + 1 >= Body.size()) continue;
            P.Char = Body[++I];
            break;
        case 'L':
            P.Kind = kLetter;
            P.Required = true;
            break;
        case 'l': P.Kind = kLetter; break;
        case 'A':
            P.Kind = kAlnum;
            P.Required = true;
            break;
        case 'a': P.Kind = kAlnum; break;
        case 'C':
            P.Kind = kAny;
            P.Required = true;
            break;
        case 'c': P.Kind = kAny; break;
        case '0':
            P.Kind = kDigit;
            P.Required = true;
            break;
        case '9': P.Kind = kDigit; break;
        case '#': P.Kind = kDigitSign; break;
        // The separators are read from the settings as the mask is parsed, so a later change there
        // does not reach a mask already built. An escaped "\:" or "\/" keeps its own character.
        case ':': P.Char = Settings.TimeSeparator; break;
        case '/': P.Char = Settings.DateSeparator; break;
        case '_': P.Char = ' '; break;
        default: P.Char = C; break;
        }
        FPositions.push_back(P);
    }
}

// Positions outside the mask count as no literal, so callers may ask about the position just past
// the end.
bool TEditMask::IsLiteral(int Pos) const {
    return Pos >= 0 && Pos < Length() && FPositions[static_cast<size_t>(Pos)].Kind == kLiteral;
}

bool TEditMask::IsRequired(int Pos) const {
    return Pos >= 0 && Pos < Length() && FPositions[static_cast<size_t>(Pos)].Required;
}

char TEditMask::Literal(int Pos) const {
    return IsLiteral(Pos) ? FPositions[static_cast<size_t>(Pos)].Char : 0;
}

// C changes only when it is accepted: under ">" a "b" comes back as "B". Callers that still need
// the typed character pass a copy.
bool TEditMask::Accepts(int Pos, char& C) const {
    if (Pos < 0 || Pos >= Length()) return false;
    const TPosition& P = FPositions[static_cast<size_t>(Pos)];
    bool Ok = false;
    switch (P.Kind) {
    case kLiteral: return false;
    case kLetter: Ok = IsCharAlpha(C); break;
    case kAlnum: Ok = IsCharAlphaNumeric(C); break;
    case kAny: Ok = static_cast<unsigned char>(C) >= 32; break;
    case kDigit: Ok = IsAsciiDigit(C); break;
    case kDigitSign: Ok = IsAsciiDigit(C) || C == '+' || C == '-'; break;
    }
    if (!Ok) return false;
    if (P.Case == cUpper) C = CharUpper(C);
    else if (P.Case == cLower) C = CharLower(C);
    return true;
}

// Pos itself counts if it takes input, and Length() means there is none left. In "(99) 9" the
// search from 3 passes ")" and the space and gives 5.
int TEditMask::NextInput(int Pos) const {
    int P = std::max(0, Pos);
    while (P < Length() && IsLiteral(P)) ++P;
    return std::min(P, Length());
}

// Looks strictly before Pos and gives -1 when only literals are left. In "(99) 9" position 5 gives
// 2, and position 1 gives -1.
int TEditMask::PrevInput(int Pos) const {
    int P = std::min(Pos, Length()) - 1;
    while (P >= 0 && IsLiteral(P)) --P;
    return P;
}

AnsiString TEditMask::EmptyText() const { return Format("", FBlank); }

// Value holds input characters only, without literals. With the mask "99-99" and the blank "_",
// "12" becomes "12-__"; with "!" it fills from the right and becomes "__-12". Characters that find
// no position are dropped, at the end or, with "!", at the front.
AnsiString TEditMask::Format(std::string_view Value, char Blank) const {
    AnsiString R(FPositions.size(), Blank);
    auto Put = [&](size_t I, size_t J) {
        char C = Value[J];
        R[I] = C == ' ' ? Blank : C;
    };
    if (FReverse) {
        size_t J = Value.size();
        for (size_t I = FPositions.size(); I-- > 0;) {
            if (FPositions[I].Kind == kLiteral) {
                R[I] = FPositions[I].Char;
            } else if (J > 0) {
                Put(I, --J);
            }
        }
    } else {
        size_t J = 0;
        for (size_t I = 0; I < FPositions.size(); ++I) {
            if (FPositions[I].Kind == kLiteral) {
                R[I] = FPositions[I].Char;
            } else if (J < Value.size()) {
                Put(I, J++);
            }
        }
    }
    return R;
}

// Blanks are trimmed only on the side that Format fills last. Those in between become spaces to
// hold their places: "1_-2_" gives "1 2", which Format turns back into "1_-2_".
AnsiString TEditMask::Strip(std::string_view EditText) const {
    AnsiString R;
    for (size_t I = 0; I < EditText.size(); ++I)
        if (!IsLiteral(static_cast<int>(I))) R += EditText[I];
    if (FReverse) {
        size_t N = 0;
        while (N < R.size() && R[N] == FBlank) ++N;
        R.erase(0, N);
    } else {
        while (!R.empty() && R.back() == FBlank) R.pop_back();
    }
    if (FBlank != ' ') std::replace(R.begin(), R.end(), FBlank, ' ');
    return R;
}

AnsiString TEditMask::TextOf(std::string_view EditText) const {
    AnsiString R = Strip(EditText);
    // With literals saved, the value keeps the mask's full length, with spaces for blanks: "1_-2_"
    // reads as "1 -2 ". Without them it is "1 2".
    return FSave ? Format(R, ' ') : R;
}

AnsiString TEditMask::EditTextOf(std::string_view Text) const {
    if (!FSave) return Format(Text, FBlank);
    // The text carries its literals: each stretch between two literals fills
    // the positions between the mask's literals, so "1/5/99" fits "99/99/00".
    AnsiString R;
    size_t J = 0;
    int I = 0;
    while (I < Length()) {
        if (IsLiteral(I)) {
            // A literal missing from the text is put in without using up a character, so "1234"
            // fits "99-99" as well as "12-34" does.
            if (J < Text.size() && Text[J] == Literal(I)) ++J;
            R += Literal(I);
            ++I;
            continue;
        }
        int K = I;
        while (K < Length() && !IsLiteral(K)) ++K;
        char Next = K < Length() ? Literal(K) : 0;
        // A stretch ends at the literal, or when its positions are full.
        size_t Room = static_cast<size_t>(K - I);
        AnsiString Section;
        while (J < Text.size() && Section.size() < Room && (Next == 0 || Text[J] != Next))
            Section += Text[J++];
        for (char& C : Section)
            if (C == ' ') C = FBlank;
        AnsiString Pad(Room - Section.size(), FBlank);
        // A short stretch is padded on the side where "!" wants it: "1-5" under "99-99" becomes
        // "1_-5_", and with "!" "_1-_5". The characters are not tested against their positions
        // here; SetEditText does that through Normalize.
        R += FReverse ? Pad + Section : Section + Pad;
        I = K;
    }
    return R;
}

// The result has exactly the mask's length: what is too long is cut, and a missing or refused
// character becomes a blank. Literals come from the mask, whatever the text holds in their place.
AnsiString TEditMask::Normalize(std::string_view EditText) const {
    AnsiString R(FPositions.size(), FBlank);
    for (int I = 0; I < Length(); ++I) {
        if (IsLiteral(I)) {
            R[static_cast<size_t>(I)] = Literal(I);
            continue;
        }
        if (static_cast<size_t>(I) >= EditText.size()) continue;
        char C = EditText[static_cast<size_t>(I)];
        if (C != FBlank && Accepts(I, C)) R[static_cast<size_t>(I)] = C;
    }
    return R;
}

// Only required positions are tested, and BadPos gets the first that fails, or -1. Under "00-99"
// the text "1_-__" fails at 1, while "12-__" passes with its optional part blank.
bool TEditMask::Validate(std::string_view EditText, int& BadPos) const {
    for (int I = 0; I < Length(); ++I) {
        if (!IsRequired(I)) continue;
        char C = static_cast<size_t>(I) < EditText.size() ? EditText[static_cast<size_t>(I)] : FBlank;
        // A blank stands for nothing, but where any character goes.
        bool Empty = C == FBlank || (C == ' ' && FPositions[static_cast<size_t>(I)].Kind != kAny);
        if (Empty || !Accepts(I, C)) {
            BadPos = I;
            return false;
        }
    }
    BadPos = -1;
    return true;
}

AnsiString FormatMaskText(std::string_view EditMask, std::string_view Value) {
    TEditMask M(EditMask);
    // A mask without positions leaves the value as it is. Otherwise the value goes through the
    // edit text and back: "1234567" under "000-0000" gives "123-4567".
    if (M.Empty()) return AnsiString(Value);
    return M.TextOf(M.EditTextOf(Value));
}

// ---------------------------------------------------------------------------
// TCustomMaskEdit
// ---------------------------------------------------------------------------

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// Calls the inherited getter by name, because GetText here gives the value and not the text as
// shown.
AnsiString TCustomMaskEdit::EditText() const { return TCustomEdit::GetText(); }

AnsiString TCustomMaskEdit::GetText() const {
    if (!IsMasked()) return TCustomEdit::GetText();
    return FMask.TextOf(EditText());
}

void TCustomMaskEdit::ReplaceEditText(const AnsiString& Value, int Caret) {
    if (EditText() != Value) {
        // Sent straight to the edit, since SetText would take the string for a value and fit it to
        // the mask again. A Caret of -1 leaves the cursor alone.
        Perform(WM_SETTEXT, 0, PointerToLParam(Value.c_str()));
        Perform(CM_TEXTCHANGED);
    }
    if (Caret >= 0 && HandleAllocated()) SetCursor(Caret);
}

void TCustomMaskEdit::DestroyWnd() {
    // The next window starts from the text as shown, literals and blanks included.
    AnsiString Shown = EditText();
    TCustomEdit::DestroyWnd();
    // Set after the inherited call, so that this text is the one that stands.
    FText = Shown;
}

void TCustomMaskEdit::SetEditText(const AnsiString& Value) {
    ReplaceEditText(IsMasked() ? FMask.Normalize(Value) : Value, -1);
    CheckCursor();
}

void TCustomMaskEdit::SetText(const AnsiString& Value) {
    if (!IsMasked()) {
        TCustomEdit::SetText(Value);
        return;
    }
    SetEditText(FMask.EditTextOf(Value));
}

void TCustomMaskEdit::SetEditMask(const AnsiString& Value) {
    if (Value == FEditMask) return;
    int Start = 0, Stop = 0;
    if (HandleAllocated()) GetSel(Start, Stop);
    // The input characters move into the new mask; a text without a mask is
    // taken as the text the new mask would give (literals included or not).
    bool WasMasked = IsMasked();
    // Strip has to run while FMask is still the old mask, whose literals it removes. Going from
    // "99-99" to "99.99", the text "12-3_" is stripped to "123" and becomes "12.3_".
    AnsiString Raw = WasMasked ? FMask.Strip(EditText()) : EditText();
    FEditMask = Value;
    FMask = TEditMask(Value);
    if (IsMasked()) FMaskState.Include(msMasked);
    else FMaskState.Exclude(msMasked);
    // Zero lifts the limit when the mask is taken away.
    TCustomEdit::SetMaxLength(IsMasked() ? FMask.Length() : 0);
    AnsiString NewText = Raw;
    if (IsMasked()) NewText = WasMasked ? FMask.Format(Raw, FMask.Blank()) : FMask.EditTextOf(Raw);
    ReplaceEditText(NewText, -1);
    if (HandleAllocated() && GetFocus() == FHandle) SetCursor(Start);
}

void TCustomMaskEdit::GetSel(int& Start, int& Stop) const {
    Start = Stop = 0;
    // Perform is not const, though asking for the selection changes nothing in the control.
    auto* Self = const_cast<TCustomMaskEdit*>(this);
    Self->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&Start), PointerToLParam(&Stop));
}

void TCustomMaskEdit::SetSel(int Start, int Stop) { Perform(EM_SETSEL, static_cast<WPARAM>(Start), Stop); }

void TCustomMaskEdit::SetCursor(int Pos) {
    if (!HandleAllocated()) return;
    if (!IsMasked()) {
        SetSel(Pos, Pos);
        return;
    }
    // In a mask of five positions, 2 selects the range 2 to 3, while 5 or more gives an empty
    // selection at 5. Literals are not skipped here; callers that want an input position ask
    // NextInput or PrevInput first.
    int Start = std::max(0, Pos), Stop = Start + 1;
    if (Start >= FMask.Length()) Start = Stop = FMask.Length();
    // The caret stands left of the one character selected, which the next key overwrites.
    Perform(EM_SETSEL, static_cast<WPARAM>(Stop), Start);
    FCaretPos = Start;
}

void TCustomMaskEdit::CheckCursor() {
    if (!HandleAllocated() || !IsMasked()) return;
    int Start, Stop;
    GetSel(Start, Stop);
    // Only a bare caret is widened to the one-character cursor; a longer selection stays as the
    // user made it.
    if (Start == Stop) SetCursor(Start);
}

bool TCustomMaskEdit::EditCanModify() { return true; }

// The key handlers pass the value that their key would give. This implementation ignores it and
// gives the general answer.
bool TCustomMaskEdit::EditCanModifyTo(const AnsiString&) { return EditCanModify(); }

void TCustomMaskEdit::Reset() {
    if (Modified()) {
        // FOldValue is edit text, literals and blanks included, so it goes back through
        // SetEditText and not SetText.
        SetEditText(FOldValue);
        SetModified(false);
    }
}

void TCustomMaskEdit::ValidateError() {
    MessageBeep(0);
    throw EDBEditError(InvalidMaskedInput);
}

void TCustomMaskEdit::ValidateEdit() {
    int Pos = 0;
    // An unchanged text is not tested, so the user can pass through a required field that was left
    // empty.
    if (!IsMasked() || !Modified() || FMask.Validate(EditText(), Pos)) return;
    if (!ComponentState().Contains(csDesigning)) {
        // Set before the focus comes back, so that CMEnter does not take the rejected text as the
        // one Reset restores.
        FMaskState.Include(msReEnter);
        SetFocus();
    }
    // The cursor goes to the failing position first, because ValidateError throws and does not
    // return.
    SetCursor(Pos);
    ValidateError();
}

TCustomMaskEdit::TMaskEditState TCustomMaskEdit::EditState() const {
    TMaskEditState State;
    State.Text = EditText();
    GetSel(State.Start, State.Stop);
    return State;
}

void TCustomMaskEdit::ApplyEditState(const TMaskEditState& State) {
    const AnsiString Old = EditText();
    const AnsiString& New = State.Text;
    if (New != Old) {
        // Only the stretch that differs is replaced. From "12-3_" to "12-34" the common start is 4
        // long, so positions 4 to 5 are selected and replaced with "4". The end is not searched
        // back past From, which keeps the two parts from overlapping.
        size_t From = 0, OldTo = Old.size(), NewTo = New.size();
        while (From < OldTo && From < NewTo && Old[From] == New[From]) ++From;
        while (OldTo > From && NewTo > From && Old[OldTo - 1] == New[NewTo - 1]) --OldTo, --NewTo;
        SetSel(static_cast<int>(From), static_cast<int>(OldTo));
        SetSelText(New.substr(From, NewTo - From));
    }
    if (State.Caret >= 0) SetCursor(State.Caret);
    if (State.Beep) MessageBeep(0);
}

// As SetCursor selects in a masked edit.
void TCustomMaskEdit::CursorIn(TMaskEditState& State, int Pos) const {
    State.Start = std::max(0, Pos);
    State.Stop = State.Start + 1;
    if (State.Start >= FMask.Length()) State.Start = State.Stop = FMask.Length();
    State.Caret = Pos;
}

void TCustomMaskEdit::DeleteIn(TMaskEditState& State, WORD Key) const {
    // With the one-character cursor, Backspace first steps back over literals to the previous
    // input position. In "12-34" with the cursor at 3 it goes to 1 and leaves "1_-34". A longer
    // selection is blanked where it stands, as for Delete.
    if (State.Stop - State.Start <= 1 && Key == VK_BACK) {
        int Was = State.Start;
        int P = FMask.PrevInput(State.Start);
        if (P < 0) return;
        CursorIn(State, P);
        if (State.Start == Was) return;
    }
    if (State.Stop - State.Start < 1) return;
    for (int I = State.Start; I < State.Stop && I < static_cast<int>(State.Text.size()); ++I)
        if (!FMask.IsLiteral(I)) State.Text[static_cast<size_t>(I)] = FMask.Blank();
    CursorIn(State, State.Start);
}

void TCustomMaskEdit::TypeIn(TMaskEditState& State, char C) const {
    int Pos = State.Start;
    // A longer selection is blanked first, and the character goes to the first input position from
    // its start on.
    if (State.Stop - State.Start > 1) {
        DeleteIn(State, VK_DELETE);
        Pos = FMask.NextInput(Pos);
        CursorIn(State, Pos);
    }
    int P = FMask.NextInput(Pos);
    // Accepts may change the case, and the search for a literal below needs the character as
    // typed.
    char X = C;
    if (P < FMask.Length() && FMask.Accepts(P, X)) {
        if (P < static_cast<int>(State.Text.size())) State.Text[static_cast<size_t>(P)] = X;
        CursorIn(State, FMask.NextInput(P + 1));
        return;
    }
    // A literal typed where it comes next: the caret skips to after it.
    for (int I = Pos; I < FMask.Length(); ++I) {
        // The position under the cursor may be an input one, but the search ends at the next. In
        // "99-99", a "-" typed at position 1 moves the cursor to 3 and leaves 1 blank; typed at
        // position 0 it beeps.
        if (!FMask.IsLiteral(I)) {
            if (I > Pos) break;
            continue;
        }
        if (FMask.Literal(I) == C) {
            CursorIn(State, FMask.NextInput(I + 1));
            return;
        }
    }
    State.Beep = true;
}

void TCustomMaskEdit::PasteIn(TMaskEditState& State, const AnsiString& Value) const {
    AnsiString& S = State.Text;
    // Bounds the indexes by both the mask and the text, which could be shorter.
    const int Length = std::min(FMask.Length(), static_cast<int>(S.size()));
    for (int I = State.Start; I < State.Stop && I < Length; ++I)
        if (!FMask.IsLiteral(I)) S[static_cast<size_t>(I)] = FMask.Blank();
    // The clipboard's characters fill the positions from the caret on; a
    // literal the text carries in its place is passed over.
    int Pos = State.Start;
    for (char C : Value) {
        if (Pos >= Length) break;
        if (FMask.IsLiteral(Pos)) {
            if (C == FMask.Literal(Pos)) {
                ++Pos;
                continue;
            }
            Pos = FMask.NextInput(Pos);
            if (Pos >= Length) break;
        }
        char X = C;
        // A refused character still uses up its position. Pasted at the start of "99-99", both
        // "1234" and "12-34" give "12-34", while "1x34" gives "1_-34".
        S[static_cast<size_t>(Pos)] = FMask.Accepts(Pos, X) ? X : FMask.Blank();
        ++Pos;
    }
    // Start and Stop are left as they were: WMPaste uses only the text and the caret.
    State.Caret = Pos;
}

// Runs the same steps as the key itself on a copy of the state, so the control does not change.
// Control characters other than Backspace leave the text as it is.
AnsiString TCustomMaskEdit::TextAfterKey(char Key) const {
    if (!IsMasked()) return TCustomEdit::TextAfterKey(Key);
    TMaskEditState State = EditState();
    if (Key == '\b') DeleteIn(State, VK_BACK);
    else if (static_cast<unsigned char>(Key) >= 32) TypeIn(State, Key);
    return FMask.TextOf(State.Text);
}

AnsiString TCustomMaskEdit::TextAfterDelete() const {
    if (!IsMasked()) return TCustomEdit::TextAfterDelete();
    TMaskEditState State = EditState();
    DeleteIn(State, VK_DELETE);
    return FMask.TextOf(State.Text);
}

AnsiString TCustomMaskEdit::TextAfterPaste() const {
    if (!IsMasked() || RefusesChanges()) return TCustomEdit::TextAfterPaste();
    TMaskEditState State = EditState();
    PasteIn(State, ClipboardGetText());
    return FMask.TextOf(State.Text);
}

// WMCut and WMClear: the selection (copied, for a cut) blanked as Delete
// blanks it.
AnsiString TCustomMaskEdit::TextAfterCut() const {
    return IsMasked() ? TextAfterDelete() : TCustomEdit::TextAfterCut();
}

AnsiString TCustomMaskEdit::TextAfterClear() const {
    return IsMasked() ? TextAfterDelete() : TCustomEdit::TextAfterClear();
}

void TCustomMaskEdit::DeleteKeys(WORD Key) {
    // Cut, Clear and the delete keys come through here, so this one test keeps a read-only text
    // unchanged.
    if (ReadOnly()) return;
    TMaskEditState State = EditState();
    DeleteIn(State, Key);
    ApplyEditState(State);
}

void TCustomMaskEdit::ArrowKeys(WORD Key, TShiftState Shift) {
    if (Shift.Contains(ssCtrl)) return;
    int Start, Stop;
    GetSel(Start, Stop);
    if (Shift.Contains(ssShift)) {
        // The edit extends the selection; from the one-character cursor it
        // grows away from the character, not across it.
        if (Stop == Start + 1) {
            // Sets the end from which the edit then extends: Right keeps the character selected
            // with the caret after it, Left drops it and starts from its left side. KeyDown leaves
            // the key alone with Shift, so the edit still handles it.
            if (Key == VK_RIGHT) SetSel(Start, Stop);
            else SetSel(Start, Start);
        }
        return;
    }
    if (Stop - Start > 1) {
        // Right lands on the last selected character, or on the next input position if that one is
        // a literal.
        SetCursor(Key == VK_LEFT ? Start : FMask.NextInput(Stop - 1));
    } else if (Key == VK_LEFT) {
        int P = FMask.PrevInput(Start);
        // At the first input position there is nowhere further left to go, so the cursor stays on
        // it.
        SetCursor(P < 0 ? FMask.NextInput(0) : P);
    } else if (Stop == Start) {
        SetCursor(Start);
    } else {
        int P = FMask.NextInput(Start + 1);
        SetCursor(P);
    }
}

void TCustomMaskEdit::HomeEndKeys(WORD Key, TShiftState Shift) {
    int Start, Stop;
    GetSel(Start, Stop);
    if (Key == VK_HOME) {
        // The larger position comes first, so the caret ends at 0. With the cursor on position 3,
        // Shift+Home selects 0 to 4, taking in the character under it, and Shift+End in a
        // five-position mask selects 3 to 5.
        if (Shift.Contains(ssShift)) Perform(EM_SETSEL, static_cast<WPARAM>(std::max(Stop, Start + 1)), 0);
        else SetCursor(0);
        FCaretPos = 0;
    } else {
        if (Shift.Contains(ssShift)) Perform(EM_SETSEL, static_cast<WPARAM>(Start), FMask.Length());
        else SetCursor(FMask.Length());
        FCaretPos = FMask.Length();
    }
}

void TCustomMaskEdit::KeyDown(WORD& Key, TShiftState Shift) {
    // The inherited handler goes first and may set Key to 0, which ends the handling here.
    if (!FSettingCursor) TCustomEdit::KeyDown(Key, Shift);
    if (!IsMasked() || Key == 0 || Shift.Contains(ssAlt)) return;
    switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
        ArrowKeys(Key, Shift);
        // Cleared because the move is done; the edit would move the caret a second time. With
        // Shift or Ctrl the edit does the moving.
        if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) Key = 0;
        return;
    case VK_UP:
    case VK_DOWN: Key = 0; return;
    case VK_HOME:
    case VK_END:
        HomeEndKeys(Key, Shift);
        Key = 0;
        return;
    case VK_DELETE:
        // Shift+Delete is the edit's cut key, so it is left to the edit and does not blank here.
        if (Shift.Contains(ssShift)) break;
        [[fallthrough]];
    case VK_BACK:
        if (EditCanModifyTo(Key == VK_BACK ? TextAfterKey('\b') : TextAfterDelete())) DeleteKeys(Key);
        // Cleared even after a refusal, since the edit's own deletion would pull the later
        // characters out of their positions.
        Key = 0;
        return;
    default: break;
    }
    CheckCursor();
}

void TCustomMaskEdit::KeyUp(WORD& Key, TShiftState Shift) {
    TCustomEdit::KeyUp(Key, Shift);
    // Ctrl with an arrow was left to the edit, which has moved its caret by now, so the
    // one-character cursor is set up again.
    if (IsMasked() && Key != 0 && (Key == VK_LEFT || Key == VK_RIGHT) && Shift.Contains(ssCtrl))
        CheckCursor();
}

void TCustomMaskEdit::KeyPress(char& Key) {
    TCustomEdit::KeyPress(Key);
    // The clipboard keys go on to the edit, which sends itself WM_COPY, WM_CUT and WM_PASTE.
    if (!IsMasked() || Key == 0 || Key == 0x03 || Key == 0x16 || Key == 0x18) return;
    char C = Key;
    // Cleared before anything can return or throw, so the edit does not insert the character
    // itself.
    Key = 0;
    unsigned char U = static_cast<unsigned char>(C);
    if (U == VK_ESCAPE) {
        Reset();
        return;
    }
    // Backspace blanked as its key went down (KeyDown), where the edit was
    // asked for: a refusal there leaves the character nothing to begin.
    if (U == VK_BACK) return;
    // A printable character is asked about with the value it would give. Enter and other control
    // characters get the general question, so a refusal also keeps Enter from validating.
    if (!(U >= 32 ? EditCanModifyTo(TextAfterKey(C)) : EditCanModify()) || ReadOnly()) return;
    if (U == VK_RETURN) {
        ValidateEdit();
        return;
    }
    if (U < 32) return;
    // The text as it stands once the edit began.
    TMaskEditState State = EditState();
    TypeIn(State, C);
    ApplyEditState(State);
}

void TCustomMaskEdit::WMLButtonDown(TMessage& Message) { TCustomEdit::WMLButtonDown(Message); }

void TCustomMaskEdit::WMLButtonUp(TMessage& Message) {
    TCustomEdit::WMLButtonUp(Message);
    if (!IsMasked()) return;
    int Start, Stop;
    GetSel(Start, Stop);
    FCaretPos = Start;
    // A plain click leaves a bare caret, which becomes the one-character cursor; a dragged
    // selection stays.
    CheckCursor();
}

void TCustomMaskEdit::WMSetFocus(TMessage& Message) {
    TCustomEdit::WMSetFocus(Message);
    CheckCursor();
}

void TCustomMaskEdit::WMCut(TMessage& Message) {
    if (!IsMasked()) {
        TCustomEdit::WMCut(Message);
        return;
    }
    // The copy has to come first, since DeleteKeys blanks the selection. In a read-only edit the
    // copy is still made and the text stays.
    CopyToClipboard();
    DeleteKeys(VK_DELETE);
}

// The selection blanked, as Delete blanks it: taken out, it would move the
// characters after it onto the mask's other positions.
void TCustomMaskEdit::WMClear(TMessage& Message) {
    if (!IsMasked()) {
        TCustomEdit::WMClear(Message);
        return;
    }
    DeleteKeys(VK_DELETE);
}

void TCustomMaskEdit::WMPaste(TMessage& Message) {
    if (!IsMasked() || ReadOnly()) {
        TCustomEdit::WMPaste(Message);
        return;
    }
    TMaskEditState State = EditState();
    PasteIn(State, ClipboardGetText());
    // Compared before the text is replaced; afterwards the two would be equal.
    bool Changed = State.Text != EditText();
    ReplaceEditText(State.Text, State.Caret);
    // Written as a whole, the text still counts as the user's change.
    if (Changed) SetModified(true);
}

void TCustomMaskEdit::CMEnter(TMessage& Message) {
    if (!IsMasked() || ComponentState().Contains(csDesigning)) {
        TCustomEdit::CMEnter(Message);
        return;
    }
    // When ValidateEdit brought the focus back, the user never properly left: FOldValue keeps the
    // text from the first entry, and the inherited handling does not run again. The flag holds for
    // one entry only.
    if (!FMaskState.Contains(msReEnter)) {
        FOldValue = EditText();
        TCustomEdit::CMEnter(Message);
    }
    FMaskState.Exclude(msReEnter);
    CheckCursor();
}

void TCustomMaskEdit::CMExit(TMessage& Message) {
    if (IsMasked() && !ComponentState().Contains(csDesigning)) {
        // Throws on a bad text, so the inherited exit below runs only for one that passed.
        ValidateEdit();
        CheckCursor();
    }
    TCustomEdit::CMExit(Message);
}

void TCustomMaskEdit::CMWantSpecialKey(TMessage& Message) {
    TCustomEdit::CMWantSpecialKey(Message);
    // Escape in a changed masked edit puts the old text back instead of closing the form.
    if (Message.CharCode() == VK_ESCAPE && IsMasked() && Modified()) Message.Result = 1;
}

void TMaskEdit::DescribeProperties(TPropertyTable& T) {
    PublishEditProperties(T);
    using M = TCustomMaskEdit;
    T.Property("EditMask", &M::EditMask, &M::SetEditMask);
    T.Property("Text", &M::Text, &M::SetText);
}

void RegisterMaskControls() { RegisterClass(TMaskEdit::StaticClassInfo()); }
