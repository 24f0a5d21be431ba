#pragma once
// Keys for the tests that drive screens, written the way a tester reads them:
// plain characters are typed; a name in braces is a key, with "S+", "C+" and
// "A+" for Shift, Ctrl and Alt: "ab{S+Left}{C+Ins}".
#include <string_view>
#include <vector>

#include "tests/support/ui/UiDriver.h"

// A key pressed or released, with the character a press types (0: none).
struct TScriptKey {
    WORD Vk = 0;
    bool Down = false;
    char Char = 0;
};

// The presses and releases that type Text: each character with the key
// that types it on a US keyboard, inside the Shift or Ctrl it needs; a
// character no US key types comes with VK_OEM_102.
std::vector<TScriptKey> TypedKeys(std::string_view Text);
// The presses and releases a script stands for, in order: its plain
// characters as TypedKeys gives them, each key in braces pressed and
// released inside the Shift, Ctrl and Alt it names. std::invalid_argument
// for a key it does not know.
std::vector<TScriptKey> ScriptKeys(std::string_view Script);

// Feeds the script to the display (it runs when the queue is run).
void PlayKeys(TUiDriver& Ui, std::string_view Script);
