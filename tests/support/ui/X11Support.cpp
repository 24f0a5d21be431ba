/*
 * The code starts and ends a private X server and acts on the program's windows there from outside
 * its window layer. Each window helper first gets the program's own connection and X window
 * through X11Native and gives up with false when there is none. It then asks or sends over that
 * connection, so its requests line up behind those the program made before. Events sent this way
 * wait in the program's own queue; nothing here reads them, and the syncs leave them there for the
 * program to handle later.
 */
#include "tests/support/ui/X11Support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/backend/Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

// Finds Xvfb, starts it and blocks until it has written its display number or ended; there is no
// time limit. The server picks the number itself (-displayfd), so servers of test runs side by
// side do not fight over one.
std::string TXvfb::Start() {
    std::string Path;
    // All the folders are tried and the last hit stays, so /bin wins over the two before it.
    for (const char* Dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (access((std::string(Dir) + "/Xvfb").c_str(), X_OK) == 0) Path = std::string(Dir) + "/Xvfb";
    if (Path.empty()) return {};
    int Pipe[2];
    if (pipe(Pipe) != 0) return {};
    // The child inherits the write end under the same number, and this text tells it which. It
    // must outlive the spawn, as Argv only points into it.
    std::string Fd = std::to_string(Pipe[1]);
    const char* Argv[] = {Path.c_str(), "-displayfd", Fd.c_str(), "-screen", "0",
                          "800x600x24", "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // The server needs only the write end, and its error output goes to /dev/null to keep the test
    // log readable.
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    int Rc = posix_spawn(&FPid, Path.c_str(), &Actions, nullptr, const_cast<char**>(Argv), environ);
    posix_spawn_file_actions_destroy(&Actions);
    // Our copy of the write end must go; with it open, the read below would never see the end of
    // the pipe if the server died without a word.
    close(Pipe[1]);
    if (Rc != 0) {
        close(Pipe[0]);
        // A failed spawn may leave the pid undefined, and the destructor must not signal a process
        // that is not ours.
        FPid = 0;
        return {};
    }
    // The server writes its display number once it accepts connections.
    std::string Number;
    // The bytes "99" and a line end give ":99". A server that ends first gives the end of the pipe
    // and so "", while FPid stays set for the destructor to reap it.
    char C;
    while (read(Pipe[0], &C, 1) == 1 && C != '\n') Number += C;
    close(Pipe[0]);
    return Number.empty() ? std::string() : ":" + Number;
}

TXvfb::~TXvfb() {
    // A pid of 0 would make kill signal our whole process group. The wait reaps the child, so the
    // server is gone when the destructor returns.
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
}

namespace {

// The X connection and window that show Wnd on Target; false when Target
// is no X display or Wnd has no window there.
bool X11Native(TDisplay& Target, HWND Wnd, Display*& C, Window& W) {
    void* Connection = nullptr;
    unsigned long Native = 0;
    // C and W are written only on success. The connection comes as a plain pointer because the
    // window layer's names and Xlib's cannot share a header.
    if (!X11NativeWindow(Target, Wnd, Connection, Native)) return false;
    C = static_cast<Display*>(Connection);
    W = Native;
    return true;
}

}  // namespace

bool X11ReadBack(TDisplay& Target, HWND Wnd, int X, int Y, uint32_t& Pixel) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    // What the program sent before must have reached the server.
    XSync(C, False);
    XImage* Img = XGetImage(C, W, X, Y, 1, 1, AllPlanes, ZPixmap);
    if (!Img) return false;
    // Only the three colour bytes are kept: 0xFF336699 becomes 0x336699.
    Pixel = static_cast<uint32_t>(XGetPixel(Img, 0, 0)) & 0xFFFFFF;
    XDestroyImage(Img);
    return true;
}

bool X11Sync(TDisplay& Target, HWND Wnd) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    XSync(C, False);
    return true;
}

// Sends one key straight to Wnd's window, whatever has the focus and with no modifier set;
// X11SendKeys is the one that follows both.
bool X11SendKey(TDisplay& Target, HWND Wnd, bool Press, unsigned long KeySymbol) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    XEvent E;
    std::memset(&E, 0, sizeof E);
    E.xkey.type = Press ? KeyPress : KeyRelease;
    E.xkey.display = C;
    E.xkey.window = W;
    E.xkey.root = DefaultRootWindow(C);
    E.xkey.same_screen = True;
    E.xkey.keycode = XKeysymToKeycode(C, KeySymbol);
    // With True the event climbs to the nearest ancestor that selected such keys when no client
    // selected them on W itself.
    XSendEvent(C, W, True, Press ? KeyPressMask : KeyReleaseMask, &E);
    XSync(C, False);
    return true;
}

namespace {

// The key symbol of a virtual key, as the US keyboard of Xvfb names it; 0
// for one this does not know.
KeySym KeySymOf(WORD Vk) {
    // The symbols of the small letters are used, as the case comes from the Shift bit and not from
    // the key: 'C' gives XK_a + 2, which is XK_c.
    if (Vk >= 'A' && Vk <= 'Z') return XK_a + (Vk - 'A');
    if (Vk >= '0' && Vk <= '9') return XK_0 + (Vk - '0');
    if (Vk >= VK_F1 && Vk <= VK_F12) return XK_F1 + (Vk - VK_F1);
    static const struct {
        WORD Vk;
        KeySym Sym;
    } Keys[] = {
        {VK_SHIFT, XK_Shift_L}, {VK_CONTROL, XK_Control_L}, {VK_MENU, XK_Alt_L},     {VK_RETURN, XK_Return},
        {VK_ESCAPE, XK_Escape}, {VK_TAB, XK_Tab},           {VK_SPACE, XK_space},    {VK_BACK, XK_BackSpace},
        {VK_LEFT, XK_Left},     {VK_RIGHT, XK_Right},       {VK_UP, XK_Up},          {VK_DOWN, XK_Down},
        {VK_HOME, XK_Home},     {VK_END, XK_End},           {VK_PRIOR, XK_Prior},    {VK_NEXT, XK_Next},
        {VK_INSERT, XK_Insert}, {VK_DELETE, XK_Delete},     {VK_OEM_COMMA, XK_comma}};
    for (const auto& K : Keys)
        if (K.Vk == Vk) return K.Sym;
    return 0;
}

// The modifier bit a key holds while it is down (0 for the others).
unsigned ModifierMaskOf(WORD Vk) {
    return Vk == VK_SHIFT ? ShiftMask : Vk == VK_CONTROL ? ControlMask : Vk == VK_MENU ? Mod1Mask : 0;
}

}  // namespace

// Works in two passes. The first builds all the events, so a key without a symbol makes it return
// before anything is sent; the second gives them one common window and sends them in order.
bool X11SendKeys(TDisplay& Target, HWND Wnd, const std::vector<TScriptKey>& Keys, bool ToRoot) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    std::vector<XEvent> Events;
    unsigned State = 0;
    for (const TScriptKey& K : Keys) {
        const KeySym Sym = KeySymOf(K.Vk);
        if (!Sym) return false;
        XEvent E;
        std::memset(&E, 0, sizeof E);
        E.xkey.type = K.Down ? KeyPress : KeyRelease;
        E.xkey.display = C;
        E.xkey.root = DefaultRootWindow(C);
        E.xkey.same_screen = True;
        E.xkey.keycode = XKeysymToKeycode(C, Sym);
        // X reports the modifiers as they were just before the event, so State is stored first and
        // changed after. Control down, C down, C up, Control up carry none, then Control three
        // times.
        E.xkey.state = State;
        Events.push_back(E);
        if (K.Down) State |= ModifierMaskOf(K.Vk);
        else State &= ~ModifierMaskOf(K.Vk);
    }
    // Where the server sends the keys: the focus, unless it is none or
    // follows the pointer.
    Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(C, &Focus, &Revert);
    // None and PointerRoot are the values 0 and 1, not windows an event could be sent to. ToRoot
    // overrides even a real focus.
    if (ToRoot || Focus == None || Focus == PointerRoot) Focus = DefaultRootWindow(C);
    for (XEvent& E : Events) {
        E.xkey.window = Focus;
        XSendEvent(C, Focus, True, E.type == KeyPress ? KeyPressMask : KeyReleaseMask, &E);
    }
    XSync(C, False);
    return true;
}

bool X11PlayKeys(TDisplay& Target, HWND Wnd, std::string_view Script) {
    return X11SendKeys(Target, Wnd, ScriptKeys(Script));
}

// The event's state stays 0, so it tells of no modifier and no other button held.
bool X11SendButton(TDisplay& Target, HWND Wnd, bool Press, unsigned Button, int X, int Y) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    XEvent E;
    std::memset(&E, 0, sizeof E);
    E.xbutton.type = Press ? ButtonPress : ButtonRelease;
    E.xbutton.display = C;
    E.xbutton.window = W;
    E.xbutton.root = DefaultRootWindow(C);
    E.xbutton.same_screen = True;
    E.xbutton.button = Button;
    E.xbutton.x = X;
    E.xbutton.y = Y;
    Window Child;
    // The event carries the point twice, in the window and on the root: with W at (100, 50) the
    // point (10, 20) becomes (110, 70). Child must be passed but is not used.
    XTranslateCoordinates(C, W, E.xbutton.root, X, Y, &E.xbutton.x_root, &E.xbutton.y_root, &Child);
    XSendEvent(C, W, True, Press ? ButtonPressMask : ButtonReleaseMask, &E);
    XSync(C, False);
    return true;
}

bool X11SendCloseRequest(TDisplay& Target, HWND Wnd) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    XEvent E;
    std::memset(&E, 0, sizeof E);
    E.xclient.type = ClientMessage;
    E.xclient.display = C;
    E.xclient.window = W;
    E.xclient.message_type = XInternAtom(C, "WM_PROTOCOLS", False);
    E.xclient.format = 32;
    E.xclient.data.l[0] = static_cast<long>(XInternAtom(C, "WM_DELETE_WINDOW", False));
    E.xclient.data.l[1] = CurrentTime;
    // With no event mask the server hands the event to the client that created the window,
    // whatever that client selected.
    XSendEvent(C, W, False, NoEventMask, &E);
    XSync(C, False);
    return true;
}

bool X11WindowNames(TDisplay& Target, HWND Wnd, std::string& WmName, std::string& NetWmName) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    XSync(C, False);
    // Reads one property as bytes. The length counts units of 4, so a name is cut after 4096
    // bytes. A property that does not exist comes back with format 0, which makes the answer false
    // and leaves Value empty.
    auto Read = [&](const char* Name, std::string& Value) {
        Atom Type = 0;
        int Format = 0;
        unsigned long Items = 0, After = 0;
        unsigned char* Got = nullptr;
        Value.clear();
        if (XGetWindowProperty(C, W, XInternAtom(C, Name, False), 0, 1024, False, AnyPropertyType, &Type,
                               &Format, &Items, &After, &Got) != Success)
            return false;
        if (Got) {
            Value.assign(reinterpret_cast<const char*>(Got), Items);
            XFree(Got);
        }
        return Format == 8;
    };
    // When WM_NAME cannot be read, NetWmName is not touched and keeps what the caller had in it.
    return Read("WM_NAME", WmName) && Read("_NET_WM_NAME", NetWmName);
}

bool X11WindowState(TDisplay& Target, HWND Wnd, TX11WindowState& State) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    XSync(C, False);
    XWindowAttributes A;
    if (!XGetWindowAttributes(C, W, &A)) return false;
    int X = 0, Y = 0;
    Window Child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own corner is translated to the root. A 300 by 200 window at (100,
    // 50) gives the rectangle 100, 50, 400, 250.
    XTranslateCoordinates(C, W, A.root, 0, 0, &X, &Y, &Child);
    State.OnScreen = TRect(X, Y, X + A.width, Y + A.height);
    State.OverrideRedirect = A.override_redirect;
    State.KeptAbove = false;
    Atom Type = 0;
    int Format = 0;
    unsigned long Items = 0, After = 0;
    unsigned char* Got = nullptr;
    // A window without the property still gives Success but no atoms, so KeptAbove stays false.
    if (XGetWindowProperty(C, W, XInternAtom(C, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &Type,
                           &Format, &Items, &After, &Got) == Success &&
        Got) {
        const Atom KeepAbove = XInternAtom(C, "_NET_WM_STATE_ABOVE", False);
        for (unsigned long I = 0; I < Items; ++I)
            if (reinterpret_cast<const Atom*>(Got)[I] == KeepAbove) State.KeptAbove = true;
        XFree(Got);
    }
    // The place is found only among the root's direct children: the third from the bottom gives 2,
    // and a window put inside a frame keeps -1.
    State.Stacking = -1;
    Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    if (XQueryTree(C, A.root, &Root, &Parent, &Children, &Count)) {
        for (unsigned I = 0; I < Count; ++I)
            if (Children[I] == W) State.Stacking = static_cast<int>(I);
        if (Children) XFree(Children);
    }
    return true;
}

bool X11Expose(TDisplay& Target, HWND Wnd, int X, int Y, int Width, int Height) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    // True asks for the Expose event along with the clearing. A width or height of 0 reaches to
    // the window's right or bottom edge.
    XClearArea(C, W, X, Y, static_cast<unsigned>(Width), static_cast<unsigned>(Height), True);
    XSync(C, False);
    return true;
}

bool X11Resize(TDisplay& Target, HWND Wnd, int Width, int Height) {
    Display* C = nullptr;
    Window W = 0;
    if (!X11Native(Target, Wnd, C, W)) return false;
    // Both sizes must be above 0: X refuses a zero size, and a negative one turns into a huge
    // number in the cast.
    XResizeWindow(C, W, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
    XSync(C, False);
    return true;
}
