#pragma once
// For the tests of what the program shows other X programs: another X
// program, on a connection of its own, that asks for the CLIPBOARD selection,
// or owns it and answers requests on a thread of its own, and that hears the
// keyboard's bell ring. No X type shows here: the window layer's names clash
// with Xlib's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TX11Peer {
public:
    // Connects to the X server Display; Connected() tells whether it could.
    explicit TX11Peer(const std::string& Display);
    ~TX11Peer();
    TX11Peer(const TX11Peer&) = delete;
    TX11Peer& operator=(const TX11Peer&) = delete;
    bool Connected() const;

    // Whether some window owns the clipboard now.
    bool ClipboardOwned();
    // Asks the owner for the clipboard as the target named TargetName,
    // running Pump (the program's side) while it waits; answers the bytes and
    // sets TypeName to the answer's type ("" when refused). NamesNoProperty:
    // asks as the oldest clients ask, naming no property for the answer
    // (the owner then puts it in the property named as the target).
    std::string Request(const std::string& TargetName, std::string& TypeName,
                        const std::function<void()>& Pump, bool NamesNoProperty = false);
    // The atom names in a TARGETS answer.
    std::vector<std::string> AtomNames(const std::string& Bytes);

    // A target the owner answers, and the type it names its answer.
    struct TOffer {
        std::string Target, Type;
    };
    // Takes the clipboard and answers Text to the requests for the targets
    // of Offers (UTF8_STRING alone unless told) and nothing else, TARGETS
    // included unless ListsTargets (then it lists TARGETS and the offered
    // targets), until StopOwning, which closes the owner's connection (so
    // nobody owns the clipboard after it). Pieces: a text longer than that
    // goes in pieces of that many bytes (INCR), each a moment after the
    // requestor took the one before, as a busy program sends large contents.
    void StartOwning(const std::string& Text, std::vector<TOffer> Offers = {{"UTF8_STRING", "UTF8_STRING"}},
                     bool ListsTargets = false, size_t Pieces = 0);
    void StopOwning();

    // Asks the server to tell of every ring of the keyboard's bell (the
    // keyboard extension's bell notices); false when the server cannot.
    bool HearBells();
    // The rings heard since the last call. Settle must have the server
    // take what the program sent it (the program's own connection synced);
    // then every ring the program asked for until then is counted.
    int BellsRung(const std::function<void()>& Settle);

private:
    struct TState;
    std::unique_ptr<TState> F;
};
