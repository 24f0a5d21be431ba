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

class TComponent;
#include "platform/rtl/AnsiString.h"

class TComponent;
class TForm;

// Writes the components on Holder to its form file and reads that file into
// a new form of the application, as the program does when it opens the
// screen again; Text gets what was written. The caller frees the new form.
TForm* ThroughFormFile(TComponent* Holder, AnsiString& Text);
struct TClassInfo;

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

// Each writable published property of a simple kind (integer, character,
// enumeration, set, real number, text) of each class that goes through a
// form file whole as a new component, and of the objects such a component
// owns and its form file writes with it, two levels deep ("Font.Size"): set
// to another value than a new component has, the component is written out
// and read back, and the property must hold what was set and read back the
// same. Place puts a component that a form file
// holds only inside another (a field in its data set, a menu item in its
// menu) into such a holder on the component's form.
struct TPropertyLoss {
    const TClassInfo* Class;
    std::string Property;  // "Caption", or "Font.Size" through the objects the component owns
    std::string What;      // "set True, holds False, reads back False", "setting it raised ..."
};
struct TPropertySweep {
    std::vector<TPropertyLoss> Losses;   // one a property and value that did not come back
    std::vector<std::string> Unwritten;  // classes whose new component the form file did not hold
    int Classes = 0;                     // the classes swept
    int Tries = 0;                       // the values set and read back
    int PartTries = 0;                   // of them, in the objects a component owns
    int RealTries = 0;                   // of them, real numbers
};
TPropertySweep CheckPublishedProperties(const std::function<void(TForm&)>& Furnish = {},
                                        const std::function<void(TComponent&)>& Place = {});
