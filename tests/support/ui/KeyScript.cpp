/*
 * Turns text and key scripts into flat lists of presses and releases, and feeds such a list to the
 * display. ScriptKeys cuts a script at its braces: plain runs go through TypedKeys, while names in
 * braces are resolved here to a key, its modifiers and the character it brings. Both paths end in
 * AddStroke, which keeps every stroke balanced, so no modifier stays down between two strokes.
 */
#include "tests/support/ui/KeyScript.h"

#include <map>
#include <stdexcept>
#include <string>

namespace {

// A press and release of Key, inside the modifiers of Shift.
void AddStroke(std::vector<TScriptKey>& Keys, WORD Key, char C, TShiftState Shift) {
    // The table's order is the order of pressing.
    static const struct {
        TShiftStateFlag Item;
        WORD Vk;
    } Modifiers[] = {{ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}};
    for (const auto& M : Modifiers)
        if (Shift.Contains(M.Item)) Keys.push_back({M.Vk, true, 0});
    Keys.push_back({Key, true, C});
    Keys.push_back({Key, false, 0});
    // Releases run backwards so that modifiers nest: Shift, Ctrl, key, then Ctrl up, Shift up. The
    // 2 is the table's last index and must grow with it.
    for (int I = 2; I >= 0; --I)
        if (Shift.Contains(Modifiers[I].Item)) Keys.push_back({Modifiers[I].Vk, false, 0});
}

}  // namespace

std::vector<TScriptKey> TypedKeys(std::string_view Text) {
    std::vector<TScriptKey> Keys;
    for (char C : Text) {
        int16_t Scan = VkKeyScan(C);
        if (Scan == -1) {
            // No US key types it (an accented letter): the key arrives with its character.
            AddStroke(Keys, VK_OEM_102, C, {});
            continue;
        }
        TShiftState Shift;
        // The low byte is the key and the high byte its modifiers: 'A' gives 0x141, so Shift with
        // key 0x41.
        if (Scan & 0x100) Shift.Include(ssShift);
        if (Scan & 0x200) Shift.Include(ssCtrl);
        AddStroke(Keys, static_cast<WORD>(Scan & 0xFF), C, Shift);
    }
    return Keys;
}

std::vector<TScriptKey> ScriptKeys(std::string_view Script) {
    static const std::map<std::string, WORD> Names = {
        {"Left", VK_LEFT}, {"Right", VK_RIGHT},  {"Up", VK_UP},      {"Down", VK_DOWN},  {"Home", VK_HOME},
        {"End", VK_END},   {"PgUp", VK_PRIOR},   {"PgDn", VK_NEXT},  {"Del", VK_DELETE}, {"Ins", VK_INSERT},
        {"Back", VK_BACK}, {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Tab", VK_TAB},    {"Space", VK_SPACE},
        {"F4", VK_F4},     {"F1", VK_F1},
    };
    // F1 to F12 by number.
    auto FunctionKey = [](const std::string& Name) -> WORD {
        // 0 means "not a function key", and the caller goes on to its next test. A lone "F" is too
        // short and so stays the letter.
        if (Name.size() < 2 || Name.size() > 3 || Name[0] != 'F') return 0;
        int N = 0;
        for (size_t K = 1; K < Name.size(); ++K) {
            if (Name[K] < '0' || Name[K] > '9') return 0;
            N = N * 10 + (Name[K] - '0');
        }
        // "F12" adds up to 12 and gives VK_F1 + 11; "F0" and "F13" give 0.
        return N >= 1 && N <= 12 ? static_cast<WORD>(VK_F1 + N - 1) : 0;
    };
    std::vector<TScriptKey> Keys;
    size_t I = 0;
    while (I < Script.size()) {
        if (Script[I] != '{') {
            // The run holds at least one character, so the loop always advances. A '}' outside
            // braces is typed like any other character.
            size_t J = Script.find('{', I);
            if (J == std::string_view::npos) J = Script.size();
            const std::vector<TScriptKey> Typed = TypedKeys(Script.substr(I, J - I));
            Keys.insert(Keys.end(), Typed.begin(), Typed.end());
            I = J;
            continue;
        }
        size_t Close = Script.find('}', I);
        if (Close == std::string_view::npos) throw std::invalid_argument("unclosed key in script");
        std::string Name(Script.substr(I + 1, Close - I - 1));
        I = Close + 1;
        TShiftState Shift;
        // Prefixes come off one at a time: "S+C+Left" leaves "Left" with Shift and Ctrl set. A
        // bare "S+" is too short to be stripped and ends as an unknown key.
        while (Name.size() > 2 && Name[1] == '+') {
            switch (Name[0]) {
            case 'S': Shift.Include(ssShift); break;
            case 'C': Shift.Include(ssCtrl); break;
            case 'A': Shift.Include(ssAlt); break;
            default: throw std::invalid_argument("unknown modifier in script: " + Name);
            }
            Name.erase(0, 2);
        }
        WORD Key;
        auto It = Names.find(Name);
        // Letters must be capitals, since their key codes equal the capitals' character codes;
        // "{a}" is refused.
        if (It != Names.end()) Key = It->second;
        else if (WORD F = FunctionKey(Name)) Key = F;
        else if (Name.size() == 1 &&
                 ((Name[0] >= 'A' && Name[0] <= 'Z') || (Name[0] >= '0' && Name[0] <= '9')))
            Key = static_cast<WORD>(Name[0]);
        else throw std::invalid_argument("unknown key in script: " + Name);
        // Keys that type a character bring it, as the display would.
        char C = 0;
        // Ctrl with a letter brings its control character, so "{C+C}" gives 3. With Alt held too,
        // the letter itself comes. Keys matched by no branch, such as the arrows, keep 0.
        if (Key == VK_BACK) C = '\b';
        else if (Key == VK_RETURN) C = '\r';
        else if (Key == VK_ESCAPE) C = 27;
        else if (Key == VK_TAB) C = '\t';
        else if (Key == VK_SPACE) C = ' ';
        else if (Key >= 'A' && Key <= 'Z' && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt))
            C = static_cast<char>(Key - 'A' + 1);
        else if (Key >= 'A' && Key <= 'Z')
            C = static_cast<char>(Shift.Contains(ssShift) ? Key : Key - 'A' + 'a');
        else if (Key >= '0' && Key <= '9') C = static_cast<char>(Key);
        AddStroke(Keys, Key, C, Shift);
    }
    return Keys;
}

void PlayKeys(TUiDriver&, std::string_view Script) {
    // The whole script is parsed before the first key goes in, so a faulty one throws with nothing
    // fed.
    for (const TScriptKey& K : ScriptKeys(Script)) InputKey(K.Vk, K.Down, K.Char);
}
