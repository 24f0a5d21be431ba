// The message queue of the user-interface thread: two queues (messages
// posted by code, and input from the display), the loop calls, timers,
// hooks, registered message names and hidden utility windows.
//
// Posted messages go before input, as on the platform: a message that a
// handler posts runs before the next key the user typed. Hooks see input
// only, never messages posted by code, so a hook that re-posts a key to
// another window does not see it again.
#include "platform/win/MessageQueue.h"

#include <algorithm>
#include <deque>
#include <list>
#include <map>

#include "platform/rtl/Clock.h"
#include "platform/win/Display.h"
#include "platform/win/WindowTree.h"

namespace {

struct TTimer {
    // Null marks a thread timer, whose Id comes from NextThreadTimer instead of from the caller.
    HWND Wnd = nullptr;
    uintptr_t Id = 0;
    UINT Elapse = 0;
    TTimerProc Proc;
    uint32_t Start = 0;  // the tick the current period began
};

struct THook {
    int Type = 0;
    THookProc Proc;
    // Cleared on unhooking; the entry itself stays listed until no hook call is running.
    bool Alive = true;
};

struct TQueueState {
    std::deque<TMsg> Posted;
    std::deque<wm::TInputEvent> Input;
    // A flag, not a queued message, so WM_QUIT can wait behind both queues. A second
    // PostQuitMessage only replaces the code.
    bool QuitPosted = false;
    int QuitCode = 0;
    // Time of the last posted, input or timer message PeekMessage reported, removed or not;
    // WM_QUIT and WM_PAINT leave it alone.
    DWORD LastTime = 0;
    std::list<TTimer> Timers;
    size_t TimerCapacity = 10000;
    uintptr_t NextThreadTimer = 0x8000;
    // Hooks in the order they were installed; the last one runs first.
    std::vector<std::shared_ptr<THook>> Hooks;
    int HookCalls = 0;
    std::map<AnsiString, UINT> Registered;  // by upper-case name
    UINT NextRegistered = WM_REGISTERED_FIRST;
    int DispatchDepth = 0;
};

TQueueState& Q() {
    static TQueueState State;
    return State;
}

// A 0, 0 pair means no filter; any other pair is an inclusive range.
bool InRange(UINT M, UINT Min, UINT Max) { return (Min == 0 && Max == 0) || (M >= Min && M <= Max); }

// A null filter accepts everything, -1 accepts only messages without a window, and a handle must
// match exactly, so messages for child windows do not pass.
bool WindowMatches(HWND Msg, HWND Filter) {
    if (!Filter) return true;
    if (Filter == reinterpret_cast<HWND>(-1)) return Msg == nullptr;
    return Msg == Filter;
}

// Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
// 0x20, or 32 ticks.
uint32_t Elapsed(uint32_t Since) { return GetTickCount() - Since; }

// Picks the timer that is most overdue, so a short period cannot starve the others. With periods
// 100 and 20, both started 130 ticks ago, the lateness is 30 and 110 and the second wins. On a tie
// the earlier entry in the list wins.
TTimer* DueTimer(HWND Filter) {
    TTimer* Best = nullptr;
    uint32_t BestLate = 0;
    for (TTimer& T : Q().Timers) {
        if (!WindowMatches(T.Wnd, Filter)) continue;
        uint32_t Passed = Elapsed(T.Start);
        if (Passed < T.Elapse) continue;
        uint32_t Late = Passed - T.Elapse;
        if (!Best || Late > BestLate) {
            Best = &T;
            BestLate = Late;
        }
    }
    return Best;
}

// Erasing shifts the indexes that a running CallFrom or CallNextHookEx relies on, so dead hooks
// stay until the outermost hook call ends.
void PruneHooks() {
    if (Q().HookCalls > 0) return;
    auto& H = Q().Hooks;
    H.erase(std::remove_if(H.begin(), H.end(), [](const auto& P) { return !P->Alive; }), H.end());
}

// Walks from Index towards the oldest hook and runs just the first live one of this type. Older
// hooks get their turn only if that one calls CallNextHookEx. The answer is 0 when none is left.
LRESULT CallFrom(int Index, int Type, int Code, WPARAM WParam, LPARAM LParam) {
    auto& H = Q().Hooks;
    for (int I = Index; I >= 0; --I) {
        // The copied pointer keeps the hook and its Proc alive during the call, even if the hook
        // installs others and the vector reallocates.
        std::shared_ptr<THook> Hook = H[static_cast<size_t>(I)];
        if (!Hook->Alive || Hook->Type != Type) continue;
        ++Q().HookCalls;
        // A destructor does the count, so it also drops when Proc throws; a count left above zero
        // would stop pruning for good.
        struct TGuard {
            ~TGuard() {
                --Q().HookCalls;
                PruneHooks();
            }
        } Guard;
        return Hook->Proc(Code, WParam, LParam);
    }
    return 0;
}

}  // namespace

namespace wm {

void PostInputEvent(const TInputEvent& Event) {
    auto& In = Q().Input;
    // Mouse moves that nobody took yet fold into the newest one.
    if (Event.Kind == TInputEvent::Move && !In.empty() && In.back().Kind == TInputEvent::Move &&
        In.back().MouseKeys == Event.MouseKeys) {
        // A move with other MouseKeys, or one after a click or key, is appended instead, so the
        // order around button changes survives.
        In.back() = Event;
        return;
    }
    In.push_back(Event);
}

LRESULT CallHooks(int IdHook, int Code, WPARAM WParam, LPARAM LParam) {
    return CallFrom(static_cast<int>(Q().Hooks.size()) - 1, IdHook, Code, WParam, LParam);
}

// Touches only posted messages; queued input has no window until ResolveInput gives it one.
void ClearQueueFor(HWND Wnd) {
    auto& D = Q().Posted;
    D.erase(std::remove_if(D.begin(), D.end(), [&](const TMsg& M) { return M.hwnd == Wnd; }), D.end());
}

void TimersWindowGone(HWND Wnd) {
    Q().Timers.remove_if([&](const TTimer& T) { return T.Wnd == Wnd; });
}

}  // namespace wm

using namespace wm;

// Null is allowed and posts to the thread; an unknown handle is refused. Time and cursor position
// are those of the posting, not of the later retrieval.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd && !Find(Wnd)) return false;
    TMsg M;
    M.hwnd = Wnd;
    M.message = Msg;
    M.wParam = WParam;
    M.lParam = LParam;
    M.time = GetTickCount();
    GetCursorPos(M.pt);
    Q().Posted.push_back(M);
    return true;
}

// Bypasses the queue and runs the window's handler before returning.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWindow* W = Find(Wnd);
    return W ? Send(*W, Msg, WParam, LParam) : 0;
}

// Looks in a fixed order: posted messages, input, quit, paint, timers. The first match fills Msg
// and ends the search.
bool PeekMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max, UINT Remove) {
    CurrentDisplay().Poll();
    bool Take = (Remove & PM_REMOVE) != 0;
    auto& Posted = Q().Posted;
    auto& Input = Q().Input;
    // Posted messages go before input. Input a hook or an activation ate may
    // have posted more, which goes before the input still queued: the look
    // starts again from the posted messages.
    for (bool Again = true; Again;) {
        Again = false;
        for (auto It = Posted.begin(); It != Posted.end(); ++It) {
            if (!WindowMatches(It->hwnd, Wnd) || !InRange(It->message, Min, Max)) continue;
            Msg = *It;
            if (Take) Posted.erase(It);
            Q().LastTime = Msg.time;
            return true;
        }
        for (size_t I = 0; I < Input.size();) {
            // A copy, because the event is still needed after it is erased from the queue.
            TInputEvent Event = Input[I];
            bool Resolved = ResolveInput(Event, Msg);
            if (!Resolved || !WindowMatches(Msg.hwnd, Wnd) || !InRange(Msg.message, Min, Max)) {
                if (!Resolved && Take && !Wnd && Min == 0 && Max == 0) {
                    // Nobody takes it; the keyboard state still follows a key.
                    Input.erase(Input.begin() + static_cast<std::ptrdiff_t>(I));
                    InputDropped(Event);
                    continue;
                }
                ++I;
                continue;
            }
            if (!Take) {
                Q().LastTime = Msg.time;
                return true;
            }
            // Erased before InputTaken runs, so a nested message loop in there cannot take the
            // same event twice.
            Input.erase(Input.begin() + static_cast<std::ptrdiff_t>(I));
            if (!InputTaken(Event, Msg)) {
                Again = true;
                break;
            }
            Q().LastTime = Msg.time;
            return true;
        }
    }
    // Reached only when neither queue holds a match. With a real window as filter the quit is not
    // reported and stays pending.
    if (Q().QuitPosted && (!Wnd || Wnd == reinterpret_cast<HWND>(-1)) && InRange(WM_QUIT, Min, Max)) {
        Msg = TMsg();
        Msg.message = WM_QUIT;
        Msg.wParam = static_cast<WPARAM>(Q().QuitCode);
        Msg.time = GetTickCount();
        if (Take) Q().QuitPosted = false;
        return true;
    }
    // WM_PAINT is made up on demand and nothing is removed here, even with PM_REMOVE; the painting
    // itself happens when DispatchMessage calls PaintOne.
    if (InRange(WM_PAINT, Min, Max))
        if (TWindow* W = NextWindowToPaint(Wnd == reinterpret_cast<HWND>(-1) ? nullptr : Wnd);
            W && Wnd != reinterpret_cast<HWND>(-1)) {
            Msg = TMsg();
            Msg.hwnd = W->Handle;
            Msg.message = WM_PAINT;
            Msg.time = GetTickCount();
            return true;
        }
    // Timers come last, so a busy queue delays them. A look without removal leaves Start as it
    // was, and the timer stays due.
    if (InRange(WM_TIMER, Min, Max))
        if (TTimer* T = DueTimer(Wnd)) {
            Msg = TMsg();
            Msg.hwnd = T->Wnd;
            Msg.message = WM_TIMER;
            Msg.wParam = T->Id;
            Msg.time = GetTickCount();
            GetCursorPos(Msg.pt);
            // One WM_TIMER however late: the next period starts now.
            if (Take) T->Start = GetTickCount();
            Q().LastTime = Msg.time;
            return true;
        }
    return false;
}

// Blocks until a message matches. It returns false only for WM_QUIT, which ends the usual loop,
// and Msg.wParam then holds the exit code.
bool GetMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max) {
    while (!PeekMessage(Msg, Wnd, Min, Max, PM_REMOVE)) {
        // Finished drawing must reach the screen before the thread sleeps.
        PresentDirty();
        CurrentDisplay().Wait(NextTimerDue());
    }
    return Msg.message != WM_QUIT;
}

// Returns at once if something is pending, otherwise after a single wait, so the caller must still
// check for a message.
void WaitMessage() {
    TMsg M;
    if (PeekMessage(M, nullptr, 0, 0, PM_NOREMOVE)) return;
    PresentDirty();
    CurrentDisplay().Wait(NextTimerDue());
}

bool TranslateMessage(const TMsg& Msg) {
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN) return false;
    char C = Msg.KeyChar ? Msg.KeyChar : TranslateKey(static_cast<WORD>(Msg.wParam));
    if (!C) return false;
    // The character joins the posted queue and so precedes input still waiting: typing a, b gives
    // key a, char a, key b. The unsigned cast keeps characters above 127 from turning into huge
    // wParam values.
    PostMessage(Msg.hwnd, Msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<unsigned char>(C),
                Msg.lParam);
    return true;
}

LRESULT DispatchMessage(const TMsg& Msg) {
    ++Q().DispatchDepth;
    // Presents when the outermost dispatch ends, so nested dispatches do not each trigger it.
    struct TGuard {
        ~TGuard() {
            if (--Q().DispatchDepth == 0) PresentDirty();
        }
    } Guard;
    if (Msg.message == WM_TIMER) {
        // Looked up again because the timer may have been killed or changed since the message was
        // taken.
        auto It = std::find_if(Q().Timers.begin(), Q().Timers.end(),
                               [&](const TTimer& T) { return T.Wnd == Msg.hwnd && T.Id == Msg.wParam; });
        if (It != Q().Timers.end() && It->Proc) {
            // Proc may kill its own timer, which would destroy the function object while it runs;
            // the copy survives that.
            TTimerProc Proc = It->Proc;
            Proc(Msg.hwnd, WM_TIMER, Msg.wParam, Msg.time);
            return 0;
        }
    }
    TWindow* W = Find(Msg.hwnd);
    // The window may have been destroyed after the message was taken.
    if (!W) return 0;
    if (Msg.message == WM_PAINT) {
        PaintOne(*W);
        return 0;
    }
    return Send(*W, Msg.message, Msg.wParam, Msg.lParam);
}

void PostQuitMessage(int ExitCode) {
    Q().QuitPosted = true;
    Q().QuitCode = ExitCode;
}

UINT RegisterWindowMessage(std::string_view Name) {
    // 0 is the failure answer. Names differing only in case share one number.
    if (Name.empty()) return 0;
    AnsiString Key = UpperCase(Name);
    auto It = Q().Registered.find(Key);
    if (It != Q().Registered.end()) return It->second;
    UINT Number = Q().NextRegistered++;
    Q().Registered[Key] = Number;
    return Number;
}

DWORD GetMessageTime() { return Q().LastTime; }
bool InSendMessage() { return false; }
size_t PendingMessageCount() { return Q().Posted.size() + Q().Input.size(); }

// --- timers ---

uintptr_t SetTimer(HWND Wnd, uintptr_t Id, UINT Elapse, TTimerProc Proc) {
    if (Wnd && !Find(Wnd)) return 0;
    // A zero period would be due at every look.
    if (Elapse == 0) Elapse = 1;
    if (Wnd) {
        // The same window and id restarts the existing timer, which works even at full capacity.
        for (TTimer& T : Q().Timers)
            if (T.Wnd == Wnd && T.Id == Id) {
                T.Elapse = Elapse;
                T.Proc = std::move(Proc);
                T.Start = GetTickCount();
                return Id ? Id : 1;
            }
    }
    if (Q().Timers.size() >= Q().TimerCapacity) return 0;
    TTimer T;
    T.Wnd = Wnd;
    // A thread timer ignores the caller's id, so KillTimer needs the returned one.
    T.Id = Wnd ? Id : Q().NextThreadTimer++;
    T.Elapse = Elapse;
    T.Proc = std::move(Proc);
    T.Start = GetTickCount();
    Q().Timers.push_back(std::move(T));
    // The platform answers 1 for a window timer of id 0, so callers can test the answer.
    return Q().Timers.back().Id ? Q().Timers.back().Id : 1;
}

bool KillTimer(HWND Wnd, uintptr_t Id) {
    auto& Timers = Q().Timers;
    auto It = std::find_if(Timers.begin(), Timers.end(),
                           [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == Id; });
    if (It == Timers.end()) return false;
    Timers.erase(It);
    // A WM_TIMER already taken from the queue finds no timer and goes to the window, as before.
    return true;
}

void SetTimerCapacity(size_t Capacity) { Q().TimerCapacity = Capacity; }
size_t ActiveTimerCount() { return Q().Timers.size(); }

// Ticks until the earliest timer, 0 if one is overdue, -1 if there are none. Period 100 with 30
// passed leaves 70.
int NextTimerDue() {
    int Best = -1;
    for (const TTimer& T : Q().Timers) {
        uint32_t Passed = Elapsed(T.Start);
        int Left = Passed >= T.Elapse ? 0 : static_cast<int>(T.Elapse - Passed);
        if (Best < 0 || Left < Best) Best = Left;
    }
    return Best;
}

// --- hooks ---

HHOOK SetWindowsHookEx(int IdHook, THookProc Proc) {
    if ((IdHook != WH_KEYBOARD && IdHook != WH_MOUSE) || !Proc) return nullptr;
    auto H = std::make_shared<THook>();
    H->Type = IdHook;
    H->Proc = std::move(Proc);
    Q().Hooks.push_back(H);
    // The handle is the object's address; the Hooks list keeps ownership.
    return reinterpret_cast<HHOOK>(H.get());
}

bool UnhookWindowsHookEx(HHOOK Hook) {
    for (auto& H : Q().Hooks)
        if (reinterpret_cast<HHOOK>(H.get()) == Hook && H->Alive) {
            H->Alive = false;
            PruneHooks();
            return true;
        }
    return false;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam) {
    auto& H = Q().Hooks;
    // Dead hooks are matched too, so one that unhooks itself while running can still pass the call
    // on. For the third hook, index 2, the search resumes at index 1.
    for (int I = static_cast<int>(H.size()) - 1; I >= 0; --I)
        if (reinterpret_cast<HHOOK>(H[static_cast<size_t>(I)].get()) == Hook)
            return CallFrom(I - 1, H[static_cast<size_t>(I)]->Type, Code, WParam, LParam);
    return 0;
}

// --- utility windows ---

static const char* UtilityClass() {
    static bool Registered = false;
    if (!Registered) {
        TWndClass C;
        C.Name = "TZelmorUtilityWindow";
        RegisterWindowClass(C);
        Registered = true;
    }
    return "TZelmorUtilityWindow";
}

HWND AllocateHWnd(TWndProc Proc) {
    // A zero-sized popup without a parent, there only to receive messages through Proc.
    return CreateWindowEx(WS_EX_TOOLWINDOW, UtilityClass(), "", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr,
                          std::move(Proc));
}

void DeallocateHWnd(HWND Wnd) { DestroyWindow(Wnd); }

void ResetWindowManager() {
    DestroyCaret();
    ClearAll();
    TQueueState& S = Q();
    // Emptied after ClearAll, so anything posted while the windows go is dropped too. Registered
    // message numbers and the thread timer counter carry on.
    S.Posted.clear();
    S.Input.clear();
    S.QuitPosted = false;
    S.Timers.clear();
    S.TimerCapacity = 10000;
    for (auto& H : S.Hooks) H->Alive = false;
    PruneHooks();
    ResetInput();
}
