// The settings' keys, named for the exe.
#include "settings/SettingsKey.h"

#include "platform/ExeName.h"

std::u16string SettingsKey(const char16_t* leaf) {
    std::u16string key = u"Software\\";
    key += platform::ExeBaseName();
    key += u'\\';
    key += leaf;
    return key;
}
