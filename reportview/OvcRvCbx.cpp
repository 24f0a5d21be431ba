/*
 * Keeps a drop-down list of view titles in step with one report view, in both directions. Picking
 * a title activates that view and moves the focus to it, while the report view's events add
 * titles, remove them or move the selection. SetReportView ties the two together with a free
 * notification and a change callback, and undoes both when the link changes. FReportView may be
 * null at any time, so the methods that run without a sender test it first.
 */
#include "reportview/OvcRvCbx.h"

ZELMOR_IMPLEMENT_COMPONENT(TOvcViewComboBox, TOvcComboBox)

void TOvcViewComboBox::DescribeProperties(TPropertyTable& T) {
    using C = TOvcViewComboBox;
    // A new view combo is a drop-down list.
    T.Property("Style", &TOvcBaseComboBox::OcbStyle, &TOvcBaseComboBox::SetOcbStyle).Default(ocsDropDownList);
    T.Property("ReportView", &C::ReportView, &C::SetReportView);
}

TOvcViewComboBox::TOvcViewComboBox(TComponent* AOwner) : TOvcComboBox(AOwner) {
    SetOcbStyle(ocsDropDownList);
}

TOvcViewComboBox::~TOvcViewComboBox() = default;

void TOvcViewComboBox::BeforeDestruction() {
    // The registered callback holds this object's pointer, so it has to be withdrawn before the
    // object goes.
    SetReportView(nullptr);
    TOvcComboBox::BeforeDestruction();
}

void TOvcViewComboBox::SetReportView(TOvcCustomReportView* Value) {
    if (Value == FReportView) return;
    const bool loading = ComponentState().Contains(csLoading);
    if (!loading && !ComponentState().Contains(csDestroying)) ClearItems();
    if (FReportView) {
        FReportView->UnRegisterChangeNotification(this);
        FReportView->RemoveFreeNotification(this);
    }
    FReportView = Value;
    if (!FReportView) return;
    FReportView->FreeNotification(this);
    // During loading the list is left alone here; Loaded fills it once the properties are in.
    if (!loading) LoadList();
    FReportView->RegisterChangeNotification(this, [this](TOvcCustomReportView* Sender, TRvChangeEvent Event) {
        ChangeNotification(Sender, Event);
    });
}

void TOvcViewComboBox::LoadList() {
    ClearItems();
    if (!FReportView) return;
    for (int i = 0; i < FReportView->Views()->Count(); ++i) {
        const AnsiString& title = FReportView->GetView(i)->Title();
        if (!title.empty()) AddItem(title, nullptr);
    }
    SelectActiveTitle();
}

void TOvcViewComboBox::SelectActiveTitle() {
    TStrings* list = GetList();
    for (int i = 0; i < list->Count(); ++i)
        if (list->Get(i) == FReportView->ActiveTitle()) {
            // The first match wins; with no match the selection stays as it was.
            SetListIndex(i);
            return;
        }
}

void TOvcViewComboBox::Loaded() {
    TOvcComboBox::Loaded();
    if (FReportView) LoadList();
}

void TOvcViewComboBox::CreateWnd() {
    TOvcComboBox::CreateWnd();
    if (FReportView) SelectActiveTitle();
}

void TOvcViewComboBox::SelectionChanged() {
    TOvcComboBox::SelectionChanged();
    if (ItemIndex() < 0 || !FReportView) return;
    FReportView->SetActiveViewByTitle(Text());
    FReportView->SetFocus();
}

void TOvcViewComboBox::ChangeNotification(TOvcCustomReportView* Sender, TRvChangeEvent Event) {
    switch (Event) {
    case rvViewCreate:
        for (int i = 0; i < Sender->Views()->Count(); ++i) {
            const AnsiString& title = Sender->GetView(i)->Title();
            bool listed = false;
            for (int k = 0; k < GetList()->Count() && !listed; ++k) listed = GetList()->Get(k) == title;
            if (!title.empty() && !listed) AddItem(title, nullptr);
        }
        break;
    case rvViewDestroy:
        // Runs from the end, since a removal shifts the items after it. The title is copied
        // because its own item is about to go.
        for (int i = GetList()->Count() - 1; i >= 0; --i) {
            AnsiString title = GetList()->Get(i);
            if (Sender->ViewNameByTitle(title).empty()) RemoveItem(title);
        }
        break;
    case rvViewSelect:
        // Without a window there is nothing to select yet; CreateWnd makes the selection later.
        if (HandleAllocated()) SelectActiveTitle();
        break;
    case rvDestroying: SetReportView(nullptr); break;
    }
}

void TOvcViewComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    TOvcComboBox::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FReportView) {
        SetListIndex(-1);
        ClearItems();
        // The link is simply dropped, with no unregistering, because the report view is itself
        // being removed.
        FReportView = nullptr;
    }
}
