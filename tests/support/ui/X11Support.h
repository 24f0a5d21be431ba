#pragma once
// For the tests that open real windows: a private X server, and what the X
// server itself shows of a window and sends to it. No X type shows here: the
// window layer's names clash with Xlib's.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Display.h"
#include "tests/support/ui/KeyScript.h"

class TXvfb {
public:
    TXvfb() = default;
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;
    ~TXvfb();
    // Starts the server and answers its display name, or "" when there is none to start.
    std::string Start();

private:
    pid_t FPid = 0;
};

// A pixel of the top-level window Wnd as the X server shows it (client
// coordinates of its X window), as 0x00RRGGBB. False when Target is no X
// display or Wnd has no X window.
bool X11ReadBack(TDisplay& Target, HWND Wnd, int X, int Y, uint32_t& Pixel);
// Waits until the X server has taken every request the display Target sent
// (Wnd names a window of it). False when Target is no X display or Wnd has
// no X window.
bool X11Sync(TDisplay& Target, HWND Wnd);
// A press or release of the key of KeySymbol, sent to Wnd's X window as the
// server would send it.
bool X11SendKey(TDisplay& Target, HWND Wnd, bool Press, unsigned long KeySymbol);
// Presses and releases typed with no pause between them: each goes, as the
// server sends a key, to the X window that has the keyboard's focus when
// the first is typed (the program reads none of them before the last is
// sent), with the modifiers the keys before it in Keys hold; none goes to
// us when the focus is no window of ours. ToRoot: to the root window, as
// the server sends keys typed while no window has the focus (the focused
// one has just gone from the screen, and no other has taken it yet). Wnd
// names any window of Target, whose connection sends them. False when
// Target is no X display, Wnd has no X window, or a key is one this cannot
// name for the server.
bool X11SendKeys(TDisplay& Target, HWND Wnd, const std::vector<TScriptKey>& Keys, bool ToRoot = false);
// The keys of a key script (ScriptKeys) sent so.
bool X11PlayKeys(TDisplay& Target, HWND Wnd, std::string_view Script);
// A mouse button (1 left, 2 middle, 3 right) pressed or released at a point
// of Wnd's X window (its client coordinates), as the server would send it.
bool X11SendButton(TDisplay& Target, HWND Wnd, bool Press, unsigned Button, int X, int Y);
// The window manager's request to close Wnd's X window (WM_DELETE_WINDOW,
// as when the user clicks the close box of its frame).
bool X11SendCloseRequest(TDisplay& Target, HWND Wnd);
// The names Wnd's X window shows the window manager: WM_NAME (Latin-1) and
// _NET_WM_NAME (UTF-8), as the X server holds them.
bool X11WindowNames(TDisplay& Target, HWND Wnd, std::string& WmName, std::string& NetWmName);
// Where Wnd's X window is and how the X server keeps it.
struct TX11WindowState {
    TRect OnScreen;                 // root coordinates
    bool OverrideRedirect = false;  // placed past the window manager
    bool KeptAbove = false;         // asks the window manager to keep it above (_NET_WM_STATE_ABOVE)
    int Stacking = -1;              // its place among the root's children, the bottom one first
};
bool X11WindowState(TDisplay& Target, HWND Wnd, TX11WindowState& State);
// The server clears an area of Wnd's X window (its coordinates) to the
// background and asks for it again, as when a window that covered it goes.
bool X11Expose(TDisplay& Target, HWND Wnd, int X, int Y, int Width, int Height);
// Wnd's X window resized as a window manager resizes it when the user drags its frame.
bool X11Resize(TDisplay& Target, HWND Wnd, int Width, int Height);
