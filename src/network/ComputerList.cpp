#include "network/ComputerList.h"

#include "app/Form1.h"
#include "network/DirectoryComputers.h"
#include "network/Discovery.h"
#include "network/NetworkEnumeration.h"
#include "settings/SettingsKey.h"

void RefreshNetwork(Form1& form) {
    StopDiscovery(form);
    form.window.SetPointer(ui::Pointer::Hourglass);
    bool listed = EnumerateNetworkAnew(form.network);
    if (!listed) {
        listed = ListDirectoryComputers(form.network, SettingsKey(u"Directory"));
    }
    FillComputerList(form);
    if (!ListsAnyComputer(form)) StartDiscovery(form);
    form.window.SetPointer(ui::Pointer::Default);
}

void FillComputerList(Form1& form) {
    form.List1.Clear();
    if (!form.network.NetResources) return;
    for (const NetResourceEntry& row : *form.network.NetResources) {
        std::u16string name = LastPathPart(row.RemoteName);
        if (!name.empty()) form.List1.AddItem(name);
    }
}

std::u16string LastPathPart(const std::u16string& s) {
    const std::size_t last = s.rfind(u'\\');
    return s.substr(last == std::u16string::npos ? 0 : last + 1);
}
