#pragma once
// The check of every form built into a program or a test against its class.
// A form file names its class in its first line; the class must be
// registered and be a form class of its own (not a plain TForm), and making
// it must read the form whole: each field the class declares bound to a
// component of the form, each handler the form names found in the class.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/ResourceTable.h"

class TForm;

struct TFormCheck {
    int Forms = 0;                      // the form files looked at
    std::vector<std::string> Problems;  // "forms/Alumnos.zfm: what is wrong", one a fault
};

// Makes the class of each form file in Table's forms/ folder, the forms of
// Table found before any other, and frees it again. The classes must be
// registered, and an application object must exist to own the forms.
TFormCheck CheckFormResources(const ZelmorResourceEntry* Table);

// Each registered class as a form file meets it: the table of its published
// properties must build, and a component of it, new on a form that Furnish
// has given what such components need there, is written out, read back in
// and written out again: the lines the second text lacks or adds are what a
// form file loses or gains on its way through a load and a save.
struct TRegisteredClassCheck {
    std::string Problem;               // what went wrong, or ""
    std::vector<std::string> Changed;  // lines the first load dropped ("-TabStop = True") or added ("+...")
};
// By class name, the classes with a problem or a change.
std::map<std::string, TRegisteredClassCheck>
CheckRegisteredClasses(const std::function<void(TForm&)>& Furnish = {});
