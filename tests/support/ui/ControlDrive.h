#pragma once
// A control driven as a careless user drives it: every key a keyboard has
// for moving, editing and dropping down, letters, digits and accented
// letters, clicks, double-clicks and drags at its corners, its middle and
// just outside it, wheel turns, and sizes down to nothing and far past its
// form, each step run until the queue is idle and painted. What each step
// let through is noted by the step's name: an exception that reached the
// loop's handler, a message loop that waited for input (closed by the
// drive), a loop that never ended.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ui/UiDriver.h"

class TForm;

enum class TDriveNoteKind {
    DataSetMessage,  // a data-set error the user is shown as a message
    Raised,          // any other exception that reached the loop's handler, or raised from the call itself
    ModalClosed,     // a modal form or box opened; the drive cancelled it
    Stalled,         // a loop waited for input it could not be given, or the queue never emptied
};

struct TDriveNote {
    std::string Step;  // "key {F4}", "double-click top-left", "size 0x0" ...
    TDriveNoteKind Kind;
    std::string What;  // "EConvertError: ...", the modal form's caption ...
};

// The names of the steps DriveControl runs, in order.
std::vector<std::string> DriveStepNames();

// Keys a test types after the common steps, as a step of their own ("type
// <Keys>"), and what it does once the queue has taken them (leaving the row,
// say); what that raises is noted as the step's.
struct TTypedStep {
    std::string Keys;
    std::function<void()> Then;
    std::string Name = {};  // the step's name where "type <Keys>" would not tell it
};

// Drives Control, already on Form (shown, the only form the test made): each
// step of DriveStepNames that Skip does not name, then each of Typed. The
// control takes the focus again before each key where it can. Form stays;
// the notes are answered.
std::vector<TDriveNote> DriveControl(TUiDriver& Ui, TForm& Form, TControl& Control,
                                     const std::function<bool(const std::string& Step)>& Skip = {},
                                     const std::vector<TTypedStep>& Typed = {});

// The classes a form can hold as a visual control: registered, made by
// name, descendants of TControl and not forms themselves.
std::vector<const TClassInfo*> VisualControlClasses();
