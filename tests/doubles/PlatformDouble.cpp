// The platform in memory: window manager, shell, network browsing, messenger,
// registry and a Windows-1251 code page.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <cstring>

#include "DiscoveryDouble.h"
#include "Doubles.h"
#include "SessionsDouble.h"
#include "ThreadsDouble.h"
#include "platform/ExeName.h"
#include "platform/Messenger.h"
#include "platform/NetworkBrowsing.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/WindowManager.h"

namespace doubles {
namespace {

void Note(const std::string& entry) {
    std::lock_guard<std::mutex> lock(JournalGuard());
    Journal().push_back(entry);
}

std::mutex sendGuard;
std::condition_variable sendReleased;
int sendsWaiting = 0;

// Windows-1251, bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
const char16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char16_t FromCp1251(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    return Cp1251High[byte - 0x80];
}

char ToCp1251(char16_t c) {
    if (c < 0x80) return static_cast<char>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<char>(0xC0 + (c - 0x0410));
    for (int i = 0; i < 64; ++i) {
        if (Cp1251High[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::mutex& JournalGuard() {
    static std::mutex guard;
    return guard;
}

std::vector<std::string> JournalOf(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& entry : Journal()) {
        if (entry.compare(0, prefix.size(), prefix) == 0) found.push_back(entry);
    }
    return found;
}

ShellSettings& Shell() {
    static ShellSettings settings;
    return settings;
}

Resource Computer(const std::string& remoteName) {
    Resource r;
    r.remoteName = remoteName;
    r.provider = "Microsoft Windows Network";
    return r;
}

NetworkSettings& Network() {
    static NetworkSettings settings;
    return settings;
}

MessengerSettings& Messenger() {
    static MessengerSettings settings;
    return settings;
}

void ReleaseSend(const std::u16string& to) {
    {
        std::lock_guard<std::mutex> lock(sendGuard);
        Messenger().held.erase(to);
    }
    sendReleased.notify_all();
}

int HeldSendsWaiting() {
    std::lock_guard<std::mutex> lock(sendGuard);
    return sendsWaiting;
}

RegistrySettings& Registry() {
    static RegistrySettings settings;
    return settings;
}

std::string KeyName(platform::RegKey root, const char16_t* path) {
    std::string name = Utf8(path);
    if (root == platform::HkeyCurrentUser) return name;
    if (root == MachineRoot) return "HKLM\\" + name;
    return "root" + std::to_string(root) + "\\" + name;
}

void Reset() {
    ResetThreads();
    Journal().clear();
    Screen() = ScreenSettings{};
    WarningBoxes().clear();
    InputBoxes() = InputBoxSettings{};
    Shell() = ShellSettings{};
    Taskbar() = TaskbarSettings{};
    Network() = NetworkSettings{};
    Messenger() = MessengerSettings{};
    Registry() = RegistrySettings{};
    ResetSessions();
    ResetDiscovery();
    DropPosted();
}

}  // namespace doubles

using doubles::Note;

namespace platform {

std::u16string FromAnsi(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (char c : bytes) text += doubles::FromCp1251(static_cast<unsigned char>(c));
    return text;
}

std::string ToAnsi(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t c : text) bytes += doubles::ToCp1251(c);
    return bytes;
}

// Upper case for the letters the tests use: Latin and Russian, ё among them.
char16_t FoldCase(char16_t letter) {
    if ((letter >= u'a' && letter <= u'z') || (letter >= u'а' && letter <= u'я')) {
        return static_cast<char16_t>(letter - 0x20);
    }
    return letter == u'ё' ? u'Ё' : letter;
}

int SetWindowPos(std::uintptr_t window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                 unsigned flags) {
    Note("SetWindowPos(" + std::to_string(window) + "," + std::to_string(insertAfter) + "," +
         std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," +
         std::to_string(cy) + "," + std::to_string(flags) + ")");
    return 1;
}

int Shell_NotifyIconW(std::uint32_t message, NotifyIconDataW& data) {
    Note("Shell_NotifyIconW(" + std::to_string(message) + ")");
    auto& shell = doubles::Shell();
    shell.calls.emplace_back(message, data);
    if (!shell.accept) return 0;
    const std::pair<std::uint32_t, std::uint32_t> icon{data.hWnd, data.uID};
    auto held = std::find(shell.icons.begin(), shell.icons.end(), icon);
    switch (message) {
    case NimAdd:
        if (held != shell.icons.end()) return 0;   // a duplicate
        shell.icons.push_back(icon);
        return 1;
    case NimModify:
        return held != shell.icons.end() ? 1 : 0;
    case NimDelete:
        if (held == shell.icons.end()) return 0;
        shell.icons.erase(held);
        return 1;
    default:
        return 0;
    }
}

namespace {

std::size_t TextBytes(const std::optional<std::string>& text) {
    return text ? text->size() + 1 : 0;
}

}  // namespace

std::uint32_t WNetOpenEnumA(std::uint32_t scope, std::uint32_t type, std::uint32_t usage,
                            const NetResourceA* start, EnumHandle* handle) {
    NetResourceA zero{};
    const bool startZero = start != nullptr && std::memcmp(start, &zero, sizeof zero) == 0;
    Note("WNetOpenEnumA(" + std::to_string(scope) + "," + std::to_string(type) + "," +
         std::to_string(usage) + (startZero ? ",zero)" : ",start)"));
    auto& network = doubles::Network();
    if (network.openResult != 0) return network.openResult;
    network.batches = 0;
    network.handedOut = 0;
    ++network.open;
    *handle = 0x4E45;
    return 0;
}

// Lays the records out as the platform does: records at the start of the
// buffer, their texts behind them, as many records as fit.
std::uint32_t WNetEnumResourceA(EnumHandle, std::uint32_t* count, void* buffer,
                                std::uint32_t* size) {
    Note("WNetEnumResourceA(" + std::to_string(*count) + "," + std::to_string(*size) + ")");
    auto& network = doubles::Network();
    const int batch = network.batches++;
    if (auto fail = network.failBatch.find(batch); fail != network.failBatch.end()) {
        return fail->second;
    }
    // A caller that asks on and on after the end gets nothing more.
    if (network.batches > 100000) return NoMoreItems;
    if (std::find(network.emptyBatches.begin(), network.emptyBatches.end(), batch) !=
        network.emptyBatches.end()) {
        *count = 0;
        return 0;
    }
    std::size_t& next = network.handedOut;
    if (next >= network.resources.size()) return NoMoreItems;
    std::size_t n = 0;
    std::size_t used = 0;
    std::size_t need = 0;
    while (next + n < network.resources.size() && n < *count) {
        const doubles::Resource& r = network.resources[next + n];
        need = sizeof(NetResourceA) + TextBytes(r.localName) + TextBytes(r.remoteName) +
               TextBytes(r.comment) + TextBytes(r.provider);
        if (used + need > *size) break;
        used += need;
        ++n;
    }
    if (n == 0) {
        // Not even the next record fits: the size it needs, as Windows reports it.
        *size = static_cast<std::uint32_t>(need);
        return 234;   // ERROR_MORE_DATA
    }
    char* bytes = static_cast<char*>(buffer);
    char* text = bytes + *size;
    auto place = [&text](const std::optional<std::string>& value) -> const char* {
        if (!value) return nullptr;
        text -= value->size() + 1;
        std::memcpy(text, value->c_str(), value->size() + 1);
        return text;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const doubles::Resource& r = network.resources[next + i];
        NetResourceA record{r.scope, r.type, r.displayType, r.usage, nullptr, nullptr, nullptr,
                            nullptr};
        record.lpLocalName = place(r.localName);
        record.lpRemoteName = place(r.remoteName);
        record.lpComment = place(r.comment);
        record.lpProvider = place(r.provider);
        std::memcpy(bytes + i * sizeof record, &record, sizeof record);
    }
    next += n;
    *count = static_cast<std::uint32_t>(n);
    return 0;
}

std::uint32_t WNetCloseEnum(EnumHandle) {
    Note("WNetCloseEnum");
    --doubles::Network().open;
    return 0;
}

void* GlobalAlloc(std::uint32_t flags, std::uint32_t bytes) {
    Note("GlobalAlloc(" + std::to_string(flags) + "," + std::to_string(bytes) + ")");
    auto& network = doubles::Network();
    if (network.allocFails) return nullptr;
    ++network.allocated;
    return new char[bytes]();
}

void* GlobalFree(void* memory) {
    Note("GlobalFree");
    --doubles::Network().allocated;
    delete[] static_cast<char*>(memory);
    return nullptr;
}

std::uint32_t NetMessageBufferSend(const char16_t* server, const char16_t* to,
                                   const char16_t* from, const std::uint8_t* buffer,
                                   std::uint32_t length) {
    Note("NetMessageBufferSend(" + doubles::Utf8(to) + ")");
    auto& messenger = doubles::Messenger();
    std::unique_lock<std::mutex> lock(doubles::sendGuard);
    messenger.calls.push_back({server, to, from, std::vector<std::uint8_t>(buffer, buffer + length),
                               length});
    if (messenger.held.count(to) != 0) {
        ++doubles::sendsWaiting;
        doubles::sendReleased.wait(lock, [&] { return messenger.held.count(to) == 0; });
        --doubles::sendsWaiting;
    }
    if (auto delay = messenger.delayMs.find(to); delay != messenger.delayMs.end()) {
        const auto ms = std::chrono::milliseconds(delay->second);
        lock.unlock();
        std::this_thread::sleep_for(ms);
        lock.lock();
    }
    auto answer = messenger.answers.find(to);
    return answer == messenger.answers.end() ? 0 : answer->second;
}

int GetComputerNameA(char* buffer, std::uint32_t* size) {
    Note("GetComputerNameA(" + std::to_string(*size) + ")");
    const auto& name = doubles::Messenger().computerName;
    if (!name || name->size() + 1 > *size) return 0;
    std::memcpy(buffer, name->c_str(), name->size() + 1);
    *size = static_cast<std::uint32_t>(name->size());
    return 1;
}

std::u16string ExeBaseName() { return doubles::Screen().exeBaseName; }

namespace {

std::vector<std::string>& OpenKeys() {
    static std::vector<std::string> keys;
    return keys;
}

}  // namespace

// Keys and value names are held in UTF-8, as the registry holds them in UTF-16:
// whatever the code page, a name means one key.
std::int32_t RegCreateKeyExW(RegKey root, const char16_t* path, std::uint32_t,
                             const char16_t* className, std::uint32_t options, std::uint32_t access,
                             const SecurityAttributes* security, RegKey* key,
                             std::uint32_t* disposition) {
    const SecurityAttributes zero{};
    const bool zeroSecurity =
        security != nullptr && security->nLength == 0 && security->lpSecurityDescriptor == nullptr &&
        security->bInheritHandle == zero.bInheritHandle;
    const std::string name = doubles::KeyName(root, path);
    Note("RegCreateKeyExW(" + std::to_string(root) + "," + doubles::Utf8(path) + ",class=" +
         doubles::Utf8(className) + ",options=" + std::to_string(options) +
         ",access=" + std::to_string(access) + (zeroSecurity ? ",zero)" : ",security)"));
    auto& registry = doubles::Registry();
    if (registry.openFails) return 5;
    const bool existed = registry.keys.count(name) != 0;
    registry.keys[name];
    OpenKeys().push_back(name);
    *key = OpenKeys().size();
    *disposition = existed ? RegOpenedExistingKey : RegCreatedNewKey;
    ++registry.open;
    return 0;
}

std::int32_t RegOpenKeyExW(RegKey root, const char16_t* path, std::uint32_t options,
                           std::uint32_t access, RegKey* key) {
    const std::string name = doubles::KeyName(root, path);
    Note("RegOpenKeyExW(" + std::to_string(root) + "," + doubles::Utf8(path) + ",options=" +
         std::to_string(options) + ",access=" + std::to_string(access) + ")");
    auto& registry = doubles::Registry();
    if (registry.openFails) return 5;
    if (registry.keys.count(name) == 0) return 2;
    OpenKeys().push_back(name);
    *key = OpenKeys().size();
    ++registry.open;
    return 0;
}

std::int32_t RegQueryValueExW(RegKey key, const char16_t* name, std::uint32_t*,
                              std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
    const std::string valueName = doubles::Utf8(name);
    Note("RegQueryValueExW(" + valueName + ",type=" + std::to_string(*type) +
         ",size=" + std::to_string(*size) + ")");
    auto& values = doubles::Registry().keys[OpenKeys().at(key - 1)];
    auto found = values.find(valueName);
    if (found == values.end()) return 2;
    const auto& value = found->second;
    const std::uint32_t room = *size;
    *size = static_cast<std::uint32_t>(value.data.size());
    *type = value.type;
    if (data == nullptr) return 0;
    if (value.data.size() > room) return 234;
    std::copy(value.data.begin(), value.data.end(), data);
    return 0;
}

std::int32_t RegSetValueExW(RegKey key, const char16_t* name, std::uint32_t, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t size) {
    const std::string valueName = doubles::Utf8(name);
    Note("RegSetValueExW(" + valueName + ",type=" + std::to_string(type) +
         ",size=" + std::to_string(size) + ")");
    doubles::Registry().keys[OpenKeys().at(key - 1)][valueName] = {
        type, std::vector<std::uint8_t>(data, data + size)};
    return 0;
}

std::int32_t RegCloseKey(RegKey) {
    Note("RegCloseKey");
    --doubles::Registry().open;
    return 0;
}

}  // namespace platform
