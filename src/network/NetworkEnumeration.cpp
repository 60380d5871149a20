// The browse list: the network neighbourhood read through mpr into NetResources.
#include "network/NetworkEnumeration.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Text.h"

namespace {

constexpr std::uint32_t BufferSize = 0x4000;
constexpr std::uint32_t AsManyAsFit = 0xFFFFFFFF;
constexpr std::size_t RecordStride = sizeof(NetResourceScratch);

constexpr std::uint32_t MoreData = 234;
// A provider asking for more than this for one record is not believed.
constexpr std::uint32_t LargestBuffer = 0x1000000;

}  // namespace

BatchStep ReadEnumBatch(std::uint32_t answer, const char* buffer, std::uint32_t bufferSize,
                        std::uint32_t count, std::uint32_t neededSize,
                        std::vector<NetResourceEntry>& rows, NetResourceScratch& scratch) {
    if (answer == MoreData) {
        return neededSize > bufferSize && neededSize <= LargestBuffer ? BatchStep::Grow
                                                                      : BatchStep::End;
    }
    // A success without records would be asked again for ever.
    if (answer != 0 || count == 0) return BatchStep::End;
    const char* end = buffer + bufferSize;
    const std::size_t fit = bufferSize / RecordStride;
    for (std::uint32_t i = 0; i < count && i < fit; ++i) {
        std::memcpy(&scratch, buffer + RecordStride * i, RecordStride);
        StoreResource(scratch, rows.emplace_back(), buffer, end);
    }
    return BatchStep::Next;
}

void StoreResource(const NetResourceScratch& r, NetResourceEntry& row, const char* begin,
                   const char* end) {
    row.Scope = r.dwScope;
    row.DisplayType = r.dwDisplayType;
    row.Type = r.dwType;
    row.Usage = r.dwUsage;
    row.RemoteName = CopyAnsiString(r.lpRemoteName, begin, end);
    row.LocalName = CopyAnsiString(r.lpLocalName, begin, end);
    row.Comment = CopyAnsiString(r.lpComment, begin, end);
    row.Provider = CopyAnsiString(r.lpProvider, begin, end);
}

std::u16string LastPathPart(const std::u16string& s) {
    const std::size_t last = s.rfind(u'\\');
    return s.substr(last == std::u16string::npos ? 0 : last + 1);
}

bool ListsAnyComputer(const NetResourceTable& table) {
    return table && std::any_of(table->begin(), table->end(), [](const NetResourceEntry& row) {
               return !LastPathPart(row.RemoteName).empty();
           });
}

std::vector<std::u16string> ComputerNamesIn(const NetResourceTable& table) {
    std::vector<std::u16string> names;
    if (!table) return names;
    for (const NetResourceEntry& row : *table) {
        std::u16string name = LastPathPart(row.RemoteName);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

void ClearNetResource(NetResourceScratch& scratch) { scratch = NetResourceScratch{}; }

void AddServerRow(std::vector<NetResourceEntry>& rows, const std::u16string& name) {
    NetResourceEntry& row = rows.emplace_back();
    row.Scope = 2;         // RESOURCE_GLOBALNET
    row.DisplayType = 2;   // RESOURCEDISPLAYTYPE_SERVER
    row.Usage = 2;         // RESOURCEUSAGE_CONTAINER
    row.RemoteName.assign(u"\\\\").append(name);
}

std::u16string CopyAnsiString(const char* text, const char* begin, const char* end) {
    if (text == nullptr) return {};
    // Names and comments come from other machines: read them only inside the buffer.
    if (text < begin || text >= end) return {};
    const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(end - text));
    const char* stop = nul != nullptr ? static_cast<const char*>(nul) : end;
    return platform::FromAnsi(std::string_view(text, static_cast<std::size_t>(stop - text)));
}

bool EnumerateNetwork(NetworkRecords& records) {
    ClearNetResource(records.Scratch);
    platform::EnumHandle handle = 0;
    if (platform::WNetOpenEnumA(platform::ResourceContext, platform::ResourceTypeAny,
                                platform::ResourceUsageContainer, &records.Scratch,
                                &handle) != 0) {
        return false;
    }
    std::uint32_t bufferSize = BufferSize;
    void* buffer = platform::GlobalAlloc(platform::Gptr, bufferSize);
    std::vector<NetResourceEntry> rows;
    bool first = true;
    while (buffer != nullptr) {
        std::uint32_t count = AsManyAsFit;
        std::uint32_t size = bufferSize;
        const std::uint32_t answer = platform::WNetEnumResourceA(handle, &count, buffer, &size);
        const BatchStep step = ReadEnumBatch(answer, static_cast<const char*>(buffer), bufferSize,
                                             count, size, rows, records.Scratch);
        if (step == BatchStep::End) break;
        if (step == BatchStep::Grow) {
            platform::GlobalFree(buffer);
            bufferSize = size;
            buffer = platform::GlobalAlloc(platform::Gptr, bufferSize);
            continue;
        }
        first = false;
    }
    // The first batch decides whether there is a new table; a later answer
    // that fails ends it with the rows gathered so far.
    if (!first) records.NetResources = std::move(rows);
    if (buffer != nullptr) platform::GlobalFree(buffer);
    platform::WNetCloseEnum(handle);
    return !first;
}

bool EnumerateNetworkAnew(NetworkRecords& records) {
    return EnumerateNetwork(records) && !records.NetResources->empty();
}
