// Finding entries of a list by a key without walking the list: an open-
// addressing hash table of their positions. The caller keeps the entries and
// says which of those under a hash holds the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class HashIndex {
public:
    // The position of an entry added under hash that holds(position) accepts; -1 when none.
    template <class Holds>
    int Find(std::uint32_t hash, const Holds& holds) const {
        if (slots_.empty()) return -1;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask; slots_[at].position != 0; at = (at + 1) & mask) {
            const int position = static_cast<int>(slots_[at].position - 1);
            if (slots_[at].hash == hash && holds(position)) return position;
        }
        return -1;
    }

    // Adds the entry at position under hash; the caller has found no entry with its key.
    void Add(std::uint32_t hash, std::size_t position) {
        // At most half full, so that every search soon meets a free slot.
        if (2 * (used_ + 1) > slots_.size()) Grow();
        Put({hash, static_cast<std::uint32_t>(position + 1)});
        ++used_;
    }

    void Clear() {
        slots_.clear();
        used_ = 0;
    }

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t position;  // the entry's position + 1; 0: a free slot
    };

    void Put(Slot slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = slot.hash & mask;
        while (slots_[at].position != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }

    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size(), Slot{0, 0});
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.position != 0) Put(slot);
        }
    }

    std::vector<Slot> slots_;  // a power of two of them
    std::size_t used_ = 0;
};

// FNV-1a over the text's UTF-16 units.
inline std::uint32_t HashOf(std::u16string_view text) {
    std::uint32_t hash = 2166136261u;
    for (char16_t c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// Spreads the bits of an IPv4 address over the low ones the table uses.
inline std::uint32_t HashOf(std::uint32_t address) {
    return (address * 2654435769u) ^ (address >> 16);
}
