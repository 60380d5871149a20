#include "settings/SettingsKey.h"

#include "ui/Toolkit.h"

std::u16string SettingsKey(const char16_t* leaf) {
    std::u16string key = u"Software\\";
    key += ui::ExeBaseName();
    key += u'\\';
    key += leaf;
    return key;
}
