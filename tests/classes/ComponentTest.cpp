/*
 * Checks ownership and notification between components: who frees whom and in what order, who
 * hears of arrivals and departures, and which names and indexes are accepted. TProbe turns these
 * events into text in a log that the tests compare or search, while TControlEx and TController
 * show that a listener can recognise a newcomer's class. Each test declares its log before the
 * probes that write to it, since their destructors still add entries.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"

namespace {
using TLog = std::vector<AnsiString>;

// Writes every notification it hears ("Grid-DS": Grid heard that DS goes) and
// its own end ("~Grid") into a shared log, and forgets a watched component
// when that one goes.
class TProbe : public TComponent {
    ZELMOR_CLASS(TProbe, TComponent)
    TProbe(TComponent* AOwner, TLog* Log, const AnsiString& AName) : TComponent(AOwner), FLog(Log) {
        SetName(AName);
    }
    // Name() still works here because the TComponent part outlives this destructor body.
    ~TProbe() override { FLog->push_back("~" + Name()); }
    void Watch(TComponent* Other) {
        Watched = Other;
        // Without this registration, a component under another owner could go unheard and leave
        // Watched dangling.
        Other->FreeNotification(this);
    }
    TComponent* Watched = nullptr;
    using TComponent::Loaded;
    using TComponent::Loading;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        // Runs before the entry is written, so whatever it passes on is logged first: "DS-DS"
        // stands ahead of "Module-DS" in the expected log.
        inherited::Notification(AComponent, Operation);
        FLog->push_back(Name() + (Operation == opInsert ? "+" : "-") + AComponent->Name());
        if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
    }
    TLog* FLog;
};

class TController : public TProbe {
    ZELMOR_CLASS(TController, TProbe)
    TController(TComponent* AOwner, TLog* Log = nullptr, const AnsiString& AName = "Controller")
        : TProbe(AOwner, Log ? Log : &Unheard(), AName) {}
    // Serves controllers created by class name, where Create passes an owner and no log. A
    // function static is built on first use and lasts until the program ends.
    static TLog& Unheard() {
        static TLog log;
        return log;
    }
};

// Takes the first controller that joins its owner, as the library's controls do.
class TControlEx : public TProbe {
    ZELMOR_CLASS(TControlEx, TProbe)
    using TProbe::TProbe;
    TController* Controller = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TProbe::Notification(AComponent, Operation);
        // Needs a fully built component: while a base constructor runs, dynamic_cast does not yet
        // see TController and yields null. Once a controller is held, later ones are ignored until
        // it goes.
        if (Operation == opInsert && !Controller) Controller = dynamic_cast<TController*>(AComponent);
        // Compares pointers instead of casting, since the TController part may already be
        // destroyed when the removal is announced.
        if (Operation == opRemove && AComponent == Controller) Controller = nullptr;
    }
};

ZELMOR_IMPLEMENT_CLASS(TProbe, TComponent)
ZELMOR_IMPLEMENT_COMPONENT(TController, TProbe)
ZELMOR_IMPLEMENT_CLASS(TControlEx, TProbe)

bool Heard(const TLog& Log, const char* Entry) {
    return std::find(Log.begin(), Log.end(), Entry) != Log.end();
}
}  // namespace

TEST(Components, FreeingAnOwnerFreesWhatItOwnsLastFirst) {
    struct Case {
        const char* How;
        void (*End)(TComponent*);
        TLog Expected;
    };
    // A1 belongs to A and goes just before it in both cases; B was created after A and goes ahead
    // of it.
    const Case cases[] = {
        // Free: the owned components go while the owner is still whole.
        {"Free", [](TComponent* c) { c->Free(); }, {"~B", "~A1", "~A", "~Form"}},
        // delete: the owner's own destructor has already run when they go.
        {"delete", [](TComponent* c) { delete c; }, {"~Form", "~B", "~A1", "~A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.How);
        TLog log;
        auto* form = new TProbe(nullptr, &log, "Form");
        auto* a = new TProbe(form, &log, "A");
        new TProbe(a, &log, "A1");
        new TProbe(form, &log, "B");
        log.clear();
        c.End(form);
        // The whole log is compared, so this also holds that no removal is announced when an owner
        // goes and nothing in it is watched.
        EXPECT_EQ(log, c.Expected);
    }
}

TEST(Components, FreeNotificationLinksBothWaysAcrossOwners) {
    for (bool watchedGoesFirst : {true, false}) {
        SCOPED_TRACE(watchedGoesFirst ? "data module freed first" : "form freed first");
        TLog log;
        auto* module = new TProbe(nullptr, &log, "Module");
        auto* form = new TProbe(nullptr, &log, "Form");
        auto* ds = new TProbe(module, &log, "DS");
        auto* grid = new TProbe(form, &log, "Grid");
        grid->Watch(ds);
        EXPECT_TRUE(ds->ComponentState().Contains(csFreeNotification));
        if (watchedGoesFirst) {
            // DS goes with its module, and Grid must hear of it although it belongs to another
            // owner.
            module->Free();
            EXPECT_EQ(grid->Watched, nullptr);
            EXPECT_TRUE(Heard(log, "Grid-DS"));
            form->Free();
        } else {
            form->Free();
            // The link runs back as well: Grid asked to hear about DS, yet DS hears when Grid goes
            // and can forget it.
            EXPECT_TRUE(Heard(log, "DS-Grid"));
            log.clear();
            // The link is gone on both sides: freeing DS now must not reach the dead grid.
            module->Free();
            // DS hears of its own departure, then its owner does, and both entries come before the
            // destructors.
            EXPECT_EQ(log, (TLog{"DS-DS", "Module-DS", "~DS", "~Module"}));
        }
    }
}

// Components that no owner holds have nobody else to tell them: the link is
// theirs, and the watcher hears when the watched one goes.
TEST(Components, FreeNotificationLinksComponentsWithoutOwners) {
    TLog log;
    auto* ds = new TProbe(nullptr, &log, "DS");
    TProbe grid(nullptr, &log, "Grid");
    grid.Watch(ds);
    EXPECT_TRUE(ds->ComponentState().Contains(csFreeNotification));
    ds->Free();
    EXPECT_EQ(grid.Watched, nullptr);
    EXPECT_TRUE(Heard(log, "Grid-DS"));
}

TEST(Components, AnOwnerTellsItsComponentsWhenOneGoesWhileStillWhole) {
    TLog log;
    auto* form = new TProbe(nullptr, &log, "Form");
    auto* ds = new TProbe(form, &log, "DS");
    auto* grid = new TProbe(form, &log, "Grid");
    grid->Watch(ds);
    // An owner may watch a component of its own; the one Free below has to clear both pointers.
    form->Watch(ds);
    ds->Free();
    EXPECT_EQ(grid->Watched, nullptr);
    EXPECT_EQ(form->Watched, nullptr);
    EXPECT_EQ(form->ComponentCount(), 1);

    // Freeing the form: a watched component is announced, and the form's own
    // Notification override still runs because the form is whole.
    auto* ds2 = new TProbe(form, &log, "DS2");
    form->Watch(ds2);
    log.clear();
    form->Free();
    EXPECT_TRUE(Heard(log, "Form-DS2"));
    // Free empties the form before its destructor body runs, whereas a plain delete logs the owner
    // first.
    EXPECT_EQ(log.back(), "~Form");
}

TEST(Components, AComponentFreedDirectlyLeavesItsOwnersList) {
    for (bool useDelete : {false, true}) {
        SCOPED_TRACE(useDelete ? "delete" : "Free");
        TLog log;
        TProbe form(nullptr, &log, "Form");
        auto* a = new TProbe(&form, &log, "A");
        auto* b = new TProbe(&form, &log, "B");
        auto* c = new TProbe(&form, &log, "C");
        log.clear();
        // Either way B must leave the form's list, or the form would free it a second time at the
        // end of the pass.
        if (useDelete) delete b;
        else b->Free();
        ASSERT_EQ(form.ComponentCount(), 2);
        EXPECT_EQ(form.Components(0), a);
        // C moves up from index 2 to 1, so the list has no gap and index 2 is out of range below.
        EXPECT_EQ(form.Components(1), c);
        EXPECT_EQ(form.FindComponent("B"), nullptr);
        // The siblings hear it too. After a plain delete ~TProbe has already run, but the name
        // belongs to the TComponent part and can still be read.
        for (const char* heard : {"Form-B", "A-B", "C-B"}) EXPECT_TRUE(Heard(log, heard)) << heard;
        EXPECT_THROW(form.Components(2), EListError);
    }
}

// Inserting a component into the owner that already holds it changes
// nothing: it keeps its place and nobody is told.
TEST(Components, InsertingAComponentIntoItsOwnOwnerChangesNothing) {
    TLog log;
    TProbe form(nullptr, &log, "Form");
    auto* a = new TProbe(&form, &log, "A");
    auto* b = new TProbe(&form, &log, "B");
    log.clear();
    // Removing A and inserting it again would put it behind B and log both events.
    form.InsertComponent(a);
    ASSERT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(form.Components(0), a);
    EXPECT_EQ(form.Components(1), b);
    EXPECT_TRUE(log.empty());
}

TEST(Components, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
    TLog log;
    TProbe form(nullptr, &log, "Form");
    // The form must be declared before these three. Locals end in reverse order, so each leaves
    // the form before the form would free what it still owns.
    TProbe button(&form, &log, "Button1");
    TProbe edit(&form, &log, "");
    TProbe unnamed(&form, &log, "");
    struct Case {
        const char* Name;
        const char* Error;
    };
    // All are tried on edit. "button1" clashes with Button1 because case does not count, while the
    // empty name is accepted although unnamed has it too.
    const Case cases[] = {
        {"button1", "A component named button1 already exists"},
        {"1abc", "'1abc' is not a valid component name"},
        {"Caja Texto", "'Caja Texto' is not a valid component name"},
        {"Se\xF1ores", "'Se\xF1ores' is not a valid component name"},
        {"Edit_2", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AnsiString before = edit.Name();
        if (c.Error) {
            try {
                edit.SetName(c.Name);
                ADD_FAILURE() << "accepted";
            } catch (const EComponentError& e) {
                EXPECT_EQ(e.Message(), c.Error);
            }
            EXPECT_EQ(edit.Name(), before);
        } else {
            edit.SetName(c.Name);
            EXPECT_EQ(edit.Name(), c.Name);
        }
    }
    // The uniqueness check has to skip the component being renamed, or it would clash with itself.
    button.SetName("BUTTON1");  // its own name in another case
    EXPECT_EQ(form.FindComponent("button1"), &button);
    // Both edit and unnamed have empty names at this point, yet an empty name finds neither.
    EXPECT_EQ(form.FindComponent(""), nullptr);
    EXPECT_EQ(form.FindComponent("Nope"), nullptr);

    // Moving a component into an owner that has its name fails and leaves it where it was.
    TProbe other(nullptr, &log, "Other");
    auto* stranger = new TProbe(&other, &log, "Button1");
    // The name must be checked before the stranger leaves its old owner, or a refusal would leave
    // it with none.
    EXPECT_THROW(form.InsertComponent(stranger), EComponentError);
    EXPECT_EQ(stranger->Owner(), &other);
    stranger->SetName("Button2");
    log.clear();
    form.InsertComponent(stranger);
    EXPECT_EQ(stranger->Owner(), &form);
    EXPECT_EQ(other.ComponentCount(), 0);
    EXPECT_TRUE(Heard(log, "Other-Button2"));
    EXPECT_TRUE(Heard(log, "Form+Button2"));
    // The form owns the stranger, so taking the form in would close a ring of owners; a component
    // owning itself is the shortest such ring.
    EXPECT_THROW(stranger->InsertComponent(&form), EComponentError);
    EXPECT_THROW(stranger->InsertComponent(stranger), EComponentError);
}

TEST(Components, OwnersRecogniseTheClassOfAComponentCreatedWhole) {
    TLog log;
    TProbe form(nullptr, &log, "Form");
    auto* control = new TControlEx(&form, &log, "Control");
    // NewComponent announces the controller once its constructors have finished, so the control
    // can recognise its class and the entry already carries the name "Ctl".
    auto* controller = NewComponent<TController>(&form, &log, "Ctl");
    EXPECT_EQ(control->Controller, controller);
    EXPECT_TRUE(Heard(log, "Form+Ctl"));

    // Creation by class name goes the same way, as the form reader creates.
    TProbe form2(nullptr, &log, "Form2");
    auto* control2 = new TControlEx(&form2, &log, "Control2");
    TObject* created = TController::StaticClassInfo().Create(&form2);
    EXPECT_EQ(control2->Controller, created);
    EXPECT_EQ(static_cast<TComponent*>(created)->Owner(), &form2);
    TPersistent notAnOwner;
    EXPECT_THROW(TController::StaticClassInfo().Create(&notAnOwner), EInvalidCast);

    // The control never called Watch; it hears of this through the owner they share.
    controller->Free();
    EXPECT_EQ(control->Controller, nullptr);
}

TEST(Components, NestedNamesIndexAndStateFlags) {
    TLog log;
    TProbe form(nullptr, &log, "Form");
    auto* frame = new TProbe(&form, &log, "Frame1");
    auto* edit = new TProbe(frame, &log, "Edit1");
    auto* label = new TProbe(&form, &log, "Label1");
    // Each dotted part is looked up among the components of the one before, ignoring case.
    // "Frame1.Label1" fails because Label1 belongs to the form and the search does not fall back
    // outwards.
    EXPECT_EQ(FindNestedComponent(&form, "frame1.EDIT1"), edit);
    EXPECT_EQ(FindNestedComponent(&form, "Label1"), label);
    EXPECT_EQ(FindNestedComponent(&form, "Frame1.Label1"), nullptr);
    EXPECT_EQ(FindNestedComponent(&form, ""), nullptr);

    // The order turns from Frame1, Label1 into Label1, Frame1. The 99 below lies past the end and
    // means the last place, index 1.
    label->SetComponentIndex(0);
    EXPECT_EQ(form.Components(0), label);
    EXPECT_EQ(frame->ComponentIndex(), 1);
    label->SetComponentIndex(99);
    EXPECT_EQ(label->ComponentIndex(), 1);
    EXPECT_EQ(form.ComponentIndex(), -1);

    form.Loading();
    EXPECT_TRUE(form.ComponentState().Contains(csLoading));
    form.Loaded();
    EXPECT_FALSE(form.ComponentState().Contains(csLoading));
    form.Updating();
    EXPECT_TRUE(form.ComponentState().Contains(csUpdating));
    form.Updated();
    EXPECT_TRUE(form.ComponentState().Empty());

    // Marks the frame and what it owns but frees nothing, so both can still be queried. Label1 is
    // a sibling and stays unmarked.
    frame->Destroying();
    EXPECT_TRUE(edit->ComponentState().Contains(csDestroying));
    EXPECT_FALSE(label->ComponentState().Contains(csDestroying));
    // A component's path is its own name without its owner's, so "Frame1" does not appear.
    EXPECT_EQ(edit->GetNamePath(), "Edit1");
}
