/*
 * The code acts as a second X program with up to two connections of its own. The first, opened by
 * the constructor, asks for selections and hears bells on the caller's thread. The second belongs
 * to the thread that StartOwning starts and answers requests for the clipboard until StopOwning
 * ends it. The two sides meet through the X server and share just two atomic flags, so no Xlib
 * call on one connection waits for the other. Connected must be true before the other calls are of
 * use.
 */
#include "tests/support/ui/X11Peer.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// D, W and Clipboard belong to the caller's thread. The owner's thread reads Name to open a
// connection of its own, sets Ready and watches Stop, which is why only those two are atomic.
struct TX11Peer::TState {
    std::string Name;
    Display* D = nullptr;
    Window W = 0;
    Atom Clipboard = 0;
    std::thread Owner;
    std::atomic<bool> Ready{false}, Stop{false};
    int XkbEvent = -1;  // the keyboard extension's event code, once bells are heard
};

TX11Peer::TX11Peer(const std::string& Display) : F(std::make_unique<TState>()) {
    F->Name = Display;
    F->D = XOpenDisplay(Display.c_str());
    // Without a connection W and Clipboard stay 0, and the methods below hand D to Xlib as it is,
    // so a caller asks Connected first.
    if (!F->D) return;
    F->W = XCreateSimpleWindow(F->D, DefaultRootWindow(F->D), 0, 0, 1, 1, 0, 0, 0);
    F->Clipboard = XInternAtom(F->D, "CLIPBOARD", False);
}

TX11Peer::~TX11Peer() {
    // This comes first because destroying a thread that is still joinable ends the whole program,
    // and because StopOwning still syncs D, which the next line closes.
    StopOwning();
    if (F->D) XCloseDisplay(F->D);
}

bool TX11Peer::Connected() const { return F->D != nullptr; }

bool TX11Peer::ClipboardOwned() { return XGetSelectionOwner(F->D, F->Clipboard) != 0; }

std::string TX11Peer::Request(const std::string& TargetName, std::string& TypeName,
                              const std::function<void()>& Pump, bool NamesNoProperty) {
    Display* D = F->D;
    Atom Target = XInternAtom(D, TargetName.c_str(), False);
    Atom Property = NamesNoProperty ? None : XInternAtom(D, "GOT", False);
    XConvertSelection(D, F->Clipboard, Target, Property, F->W, CurrentTime);
    XFlush(D);
    XEvent E{};
    bool Came = false;
    // The wait ends after 500 rounds of at most 10 ms each, about 5 seconds plus the time Pump
    // takes. Pump runs at the start of each round because the owner may be the program on this
    // same thread, which could not answer while we sleep in poll.
    for (int Round = 0; Round < 500 && !Came; ++Round) {
        Pump();
        Came = XCheckTypedWindowEvent(D, F->W, SelectionNotify, &E);
        if (!Came) {
            pollfd P{ConnectionNumber(D), POLLIN, 0};
            ::poll(&P, 1, 10);
        }
    }
    TypeName.clear();
    // A refusal comes as a notice that names no property. It and a timeout both give empty bytes
    // and an empty TypeName.
    if (!Came || E.xselection.property == 0) return {};
    Atom Type = 0;
    int Format = 0;
    unsigned long Items = 0, After = 0;
    unsigned char* Got = nullptr;
    // The property is taken from the notice, not from the request, since the owner chooses it when
    // none was named. The length counts units of 4 bytes, so 1 << 20 allows 4 MiB. True deletes
    // the property once it is read to its end. An INCR answer comes back as it stands, with INCR
    // as its type; its pieces are not gathered.
    XGetWindowProperty(D, F->W, E.xselection.property, 0, 1 << 20, True, AnyPropertyType, &Type, &Format,
                       &Items, &After, &Got);
    std::string S;
    if (Got) {
        // Xlib hands items of format 32 over as longs, whatever their size on the wire: three
        // atoms make 24 bytes where a long has 8.
        S.assign(reinterpret_cast<const char*>(Got), Items * (Format == 32 ? sizeof(long) : 1));
        XFree(Got);
    }
    if (Type) {
        char* N = XGetAtomName(D, Type);
        TypeName = N;
        XFree(N);
    }
    return S;
}

// Takes the bytes just as Request returns them for a list of atoms, so 24 bytes give three names
// where an Atom has 8. A rest shorter than an Atom is ignored.
std::vector<std::string> TX11Peer::AtomNames(const std::string& Bytes) {
    std::vector<std::string> Names;
    const Atom* Atoms = reinterpret_cast<const Atom*>(Bytes.data());
    for (size_t I = 0; I < Bytes.size() / sizeof(Atom); ++I) {
        char* N = XGetAtomName(F->D, Atoms[I]);
        Names.push_back(N ? N : "");
        if (N) XFree(N);
    }
    return Names;
}

// Returns only once the server has taken the new owner, so a request made right after it finds
// one. An owner still running must be stopped first, since assigning to a joinable thread ends the
// program.
void TX11Peer::StartOwning(const std::string& Text, std::vector<TOffer> Offers, bool ListsTargets,
                           size_t Pieces) {
    // Both flags are reset before the thread exists; a Stop left from the last run would end the
    // new one at once.
    F->Ready = false;
    F->Stop = false;
    // The arguments are captured by value because the thread goes on using them after this call
    // has returned.
    F->Owner = std::thread([this, Text, Offers, ListsTargets, Pieces] {
        Display* D = XOpenDisplay(F->Name.c_str());
        Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
        Atom Clip = XInternAtom(D, "CLIPBOARD", False), Targets = XInternAtom(D, "TARGETS", False);
        std::vector<std::pair<Atom, Atom>> Answers;  // target, type
        // TARGETS stands first and the offers follow in their order: the default offer gives
        // TARGETS, UTF8_STRING.
        std::vector<Atom> Listed = {Targets};
        for (const TOffer& O : Offers) {
            Answers.emplace_back(XInternAtom(D, O.Target.c_str(), False),
                                 XInternAtom(D, O.Type.c_str(), False));
            Listed.push_back(Answers.back().first);
        }
        XSetSelectionOwner(D, Clip, W, CurrentTime);
        // The server must have handled the change of owner before Ready is set, as the other
        // connection may ask about it at once.
        XSync(D, False);
        F->Ready = true;
        while (!F->Stop) {
            while (XPending(D)) {
                XEvent E;
                XNextEvent(D, &E);
                if (E.type != SelectionRequest) continue;
                const XSelectionRequestEvent& R = E.xselectionrequest;
                // The notice repeats the request's own fields, by which the requestor knows its
                // answer. It starts out as granted, and the last branch below turns it into a
                // refusal by clearing the property.
                XSelectionEvent N{};
                N.type = SelectionNotify;
                N.requestor = R.requestor;
                N.selection = R.selection;
                N.target = R.target;
                N.time = R.time;
                N.property = R.property;
                auto Answer =
                    std::find_if(Answers.begin(), Answers.end(),
                                 [&](const std::pair<Atom, Atom>& A) { return A.first == R.target; });
                if (ListsTargets && R.target == Targets)
                    XChangeProperty(D, R.requestor, R.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(Listed.data()),
                                    static_cast<int>(Listed.size()));
                else if (Answer != Answers.end() && Pieces > 0 && Text.size() > Pieces) {
                    // Deletions are selected before the INCR property is written; otherwise the
                    // requestor could delete it unheard, and the first piece would never go.
                    XSelectInput(D, R.requestor, PropertyChangeMask);
                    long Size = static_cast<long>(Text.size());
                    XChangeProperty(D, R.requestor, R.property, XInternAtom(D, "INCR", False), 32,
                                    PropModeReplace, reinterpret_cast<const unsigned char*>(&Size), 1);
                    XSendEvent(D, R.requestor, False, 0, reinterpret_cast<XEvent*>(&N));
                    XFlush(D);
                    // Each piece once the requestor deleted the property, an empty one last.
                    for (size_t At = 0; At <= Text.size() && !F->Stop;) {
                        XEvent P;
                        if (!XCheckTypedWindowEvent(D, R.requestor, PropertyNotify, &P)) {
                            pollfd Wait{ConnectionNumber(D), POLLIN, 0};
                            ::poll(&Wait, 1, 10);
                            continue;
                        }
                        // Our own writes raise this event too, with the state PropertyNewValue;
                        // answering those would overwrite pieces not yet read.
                        if (P.xproperty.atom != R.property || P.xproperty.state != PropertyDelete) continue;
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a busy owner
                        // With 10 bytes of text and Pieces 4 the lengths are 4, 4, 2 and 0. The
                        // empty piece goes out when At equals the size, which is why the loop runs
                        // while At is at most the size.
                        const size_t Length = std::min(Pieces, Text.size() - At);
                        XChangeProperty(D, R.requestor, R.property, Answer->second, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(Text.data() + At),
                                        static_cast<int>(Length));
                        XFlush(D);
                        // The empty piece moves At one past the size and so ends the loop.
                        At += Length > 0 ? Length : 1;
                    }
                    XSelectInput(D, R.requestor, NoEventMask);
                    // The notice went out before the first piece, so the common one at the end is
                    // skipped.
                    continue;
                } else if (Answer != Answers.end())
                    XChangeProperty(D, R.requestor, R.property, Answer->second, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(Text.data()),
                                    static_cast<int>(Text.size()));
                else N.property = 0;
                // The notice follows the property on the same connection, so the requestor finds
                // the bytes there when it reads the notice.
                XSendEvent(D, R.requestor, False, 0, reinterpret_cast<XEvent*>(&N));
                XFlush(D);
            }
            // The limit of 10 ms also bounds how long a Stop goes unseen while no request comes.
            pollfd P{ConnectionNumber(D), POLLIN, 0};
            ::poll(&P, 1, 10);
        }
        XCloseDisplay(D);
    });
    while (!F->Ready) std::this_thread::yield();
}

// Does nothing when no owner runs, so a test may call it and the destructor may call it again.
void TX11Peer::StopOwning() {
    if (!F->Owner.joinable()) return;
    F->Stop = true;
    F->Owner.join();
    XSync(F->D, False);
}

bool TX11Peer::HearBells() {
    int Opcode = 0, Error = 0, Major = XkbMajorVersion, Minor = XkbMinorVersion;
    // The extension's notices all share one event code, which the server assigns and this call
    // stores. Major and Minor go in as the version of the headers and come back as the server's.
    if (!XkbQueryExtension(F->D, &Opcode, &F->XkbEvent, &Error, &Major, &Minor)) return false;
    if (!XkbSelectEvents(F->D, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) return false;
    // The selection is in force before the call returns, so a ring from another connection after
    // it is counted.
    XSync(F->D, False);
    return true;
}

// Empties the whole queue of this connection: events that are not bells are dropped, and rings
// from before the call count too. Until HearBells has succeeded in finding the extension, XkbEvent
// is -1 and matches no event, so the answer is 0.
int TX11Peer::BellsRung(const std::function<void()>& Settle) {
    Settle();
    // The server sent each ring's notice before it answers this round trip.
    XSync(F->D, False);
    int Rung = 0;
    while (XPending(F->D)) {
        XEvent E;
        XNextEvent(F->D, &E);
        if (E.type == F->XkbEvent && reinterpret_cast<XkbAnyEvent&>(E).xkb_type == XkbBellNotify) ++Rung;
    }
    return Rung;
}
