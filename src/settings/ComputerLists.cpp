// Reading and writing the user's list of computers added by hand, and
// reading the policy's list.
#include "settings/ComputerLists.h"

#include "settings/Policy.h"
#include "settings/RegistryValues.h"
#include "settings/SettingsKey.h"
#include "util/Decimal.h"

namespace {

constexpr char16_t AddedValue[] = u"Added";

}  // namespace

std::vector<std::u16string> ReadAddedComputers() {
    std::vector<std::u16string> names;
    ReadTextListAt(platform::HkeyCurrentUser, SettingsKey(u"Computers"), AddedValue, names);
    return names;
}

bool WriteAddedComputers(const std::vector<std::u16string>& names) {
    return WriteTextList(platform::HkeyCurrentUser, SettingsKey(u"Computers"), AddedValue, names);
}

// Group Policy numbers the values from 1 without a gap; the list ends at the
// first number missing.
std::vector<std::u16string> ReadPolicyComputers() {
    std::vector<std::u16string> names;
    const std::u16string key = PolicyComputersKey;
    for (unsigned number = 1;; ++number) {
        std::u16string value;
        util::AppendDecimal(value, number);
        std::u16string name;
        if (!ReadTextAt(PolicyRoot, key, value.c_str(), name)) return names;
        names.push_back(std::move(name));
    }
}
