// The computers the user adds to List1 by hand, by its menu: the box that
// asks for a name, the registry record of them, and taking one out again.
#include "app/Form1.h"

#include "network/NameCheck.h"
#include "settings/ComputerLists.h"

namespace {

int ItemNamed(const ui::CheckList& list, std::u16string_view name) {
    for (int i = 0, count = list.Count(); i < count; ++i) {
        if (SameComputerName(list.Item(i), name)) return i;
    }
    return -1;
}

// Whether name is the user's own and not the policy's too.
bool ByHandOnly(const NamedRecords& named, std::u16string_view name) {
    bool byHand = false;
    for (const NamedComputer& computer : named.computers) {
        if (!SameComputerName(computer.name, name)) continue;
        if (!computer.byHand) return false;
        byHand = true;
    }
    return byHand;
}

void StoreByHand(const NamedRecords& named) {
    std::vector<std::u16string> names;
    for (const NamedComputer& computer : named.computers) {
        if (computer.byHand) names.push_back(computer.name);
    }
    WriteAddedComputers(names);
}

bool FoundBySource(const Form1& form, std::u16string_view name) {
    for (const std::u16string& found : ComputerNamesIn(form.network.NetResources)) {
        if (SameComputerName(found, name)) return true;
    }
    return false;
}

}  // namespace

void AddComputerByHand(Form1& form) {
    ui::InputBoxDesign design;
    design.title = u"Добавить компьютер";
    design.prompt = u"&Имя компьютера, DNS-имя или IPv4-адрес:";
    design.font = ControlFont;
    design.maxLength = 1024;
    std::u16string name;
    const bool taken = ui::InputBox(form.window, design, name, [](std::u16string& typed) {
        CheckedName checked = CheckComputerName(typed);
        if (checked.mistake.empty()) typed = std::move(checked.name);
        return checked.mistake;
    });
    if (!taken) return;
    NamedRecords& named = form.named;
    if (named.names.Add(name)) {
        named.computers.push_back({name, true});
        StoreByHand(named);
    }
    int at = ItemNamed(form.List1, name);
    if (at < 0) {
        form.List1.AddItem(name);
        at = ItemNamed(form.List1, name);
    }
    form.List1.SetChecked(at, true);
    form.List1.SetCurrent(at);
    form.Label3.Hide();
}

void RemoveComputerByHand(Form1& form) {
    const int at = form.List1.Current();
    if (at < 0) return;
    const std::u16string name = form.List1.Item(at);
    NamedRecords& named = form.named;
    if (!ByHandOnly(named, name)) return;
    std::vector<NamedComputer>& computers = named.computers;
    for (auto it = computers.begin(); it != computers.end();) {
        it = SameComputerName(it->name, name) ? computers.erase(it) : it + 1;
    }
    StoreByHand(named);
    named.names = DistinctNames{};
    for (const NamedComputer& computer : computers) named.names.Add(computer.name);
    if (!FoundBySource(form, name)) form.List1.RemoveItem(at);
}

void PrepareListMenu(Form1& form) {
    form.MnuListAdd.SetEnabled(!form.window.Busy());
    const int at = form.List1.Current();
    form.MnuListRemove.SetVisible(at >= 0 && ByHandOnly(form.named, form.List1.Item(at)));
}
