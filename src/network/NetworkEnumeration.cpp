#include "network/NetworkEnumeration.h"

#include <cstring>

#include "platform/Text.h"

namespace {

constexpr std::uint32_t BufferSize = 0x4000;
constexpr std::uint32_t AsManyAsFit = 0xFFFFFFFF;
constexpr std::size_t RecordStride = sizeof(NetResourceScratch);

// Copies the records of one batch out of buffer, appending them to rows.
void StoreBatch(NetworkRecords& records, std::vector<NetResourceEntry>& rows,
                const char* buffer, std::uint32_t count) {
    const char* end = buffer + BufferSize;
    const std::size_t fit = BufferSize / RecordStride;
    for (std::uint32_t i = 0; i < count && i < fit; ++i) {
        std::memcpy(&records.Scratch, buffer + RecordStride * i, RecordStride);
        StoreResource(records.Scratch, rows.emplace_back(), buffer, end);
    }
}

}  // namespace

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

void ClearNetResource(NetResourceScratch& scratch) { scratch = NetResourceScratch{}; }

std::u16string CopyAnsiString(const char* text, const char* begin, const char* end) {
    if (text == nullptr) return {};
    // Names and comments come from other machines: read them only inside the buffer.
    if (text < begin || text >= end) return {};
    const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(end - text));
    const char* stop = nul != nullptr ? static_cast<const char*>(nul) : end;
    return platform::FromAnsi(std::string_view(text, static_cast<std::size_t>(stop - text)));
}

void EnumerateNetwork(NetworkRecords& records) {
    ClearNetResource(records.Scratch);
    platform::EnumHandle handle = 0;
    if (platform::WNetOpenEnumA(platform::ResourceContext, platform::ResourceTypeAny,
                                platform::ResourceUsageContainer, &records.Scratch,
                                &handle) != 0) {
        return;
    }
    void* buffer = platform::GlobalAlloc(platform::Gptr, BufferSize);
    if (buffer != nullptr) {
        std::vector<NetResourceEntry> rows;
        bool first = true;
        for (;;) {
            std::uint32_t count = AsManyAsFit;
            std::uint32_t size = BufferSize;
            if (platform::WNetEnumResourceA(handle, &count, buffer, &size) != 0) break;
            StoreBatch(records, rows, static_cast<const char*>(buffer), count);
            first = false;
        }
        // The first answer decides whether there is a new table; a later batch
        // that fails ends it with the rows gathered so far.
        if (!first) records.NetResources = std::move(rows);
        platform::GlobalFree(buffer);
    }
    platform::WNetCloseEnum(handle);
}
