/*
 * Remembers stored metadata per host path and uses it only while the file's Stamp matches. find
 * drops an entry whose stamp differs; learn merges into an entry with the same stamp and replaces
 * one with another, so facts about two states of a file don't mix. changed carries an entry across
 * the machine's own change.
 */
#include "platform/win32/files/MetaCache.h"

#include <utility>

namespace win32::files {

namespace {

// Copies only the known halves, so learning the attributes doesn't wipe a known creation time.
void merge(StoredMeta& kept, const StoredMeta& meta) {
    if (meta.knowsAttributes) {
        kept.knowsAttributes = true;
        kept.hasAttributes = meta.hasAttributes;
        kept.attributes = meta.attributes;
    }
    if (meta.knowsCreation) {
        kept.knowsCreation = true;
        kept.hasCreation = meta.hasCreation;
        kept.creation = meta.creation;
    }
}

}  // namespace

Stamp Stamp::of(const struct stat& st) {
    Stamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.lastWriteNanos = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.mode = st.st_mode;
    return s;
}

StoredMeta* MetaCache::find(const std::string& host, const struct stat& st) {
    auto it = entries_.find(host);
    if (it == entries_.end()) return nullptr;
    if (!(it->second.stamp == Stamp::of(st))) {
        entries_.erase(it);
        return nullptr;
    }
    return &it->second.meta;
}

void MetaCache::learn(const std::string& host, const Stamp& stamp, const StoredMeta& meta) {
    auto it = entries_.find(host);
    if (it == entries_.end() || !(it->second.stamp == stamp)) {
        // Only a new path makes the map grow; at 64 entries everything goes at once, and pointers
        // handed out by find go with it.
        if (it == entries_.end() && entries_.size() >= kMaxFiles) entries_.clear();
        entries_.insert_or_assign(host, Entry{stamp, meta});
        return;
    }
    merge(it->second.meta, meta);
}

void MetaCache::changed(const std::string& host, const Stamp& before, const Stamp& after, const StoredMeta& meta) {
    auto it = entries_.find(host);
    // The stamp moves first so that learn merges. If a change took mode 0644 to 0444, learn would
    // otherwise see a different stamp and replace the entry, losing a creation time it knew.
    if (it != entries_.end() && it->second.stamp == before) it->second.stamp = after;
    learn(host, after, meta);
}

void MetaCache::forget(const std::string& host) { entries_.erase(host); }

void MetaCache::forgetUnder(const std::string& folder) {
    std::erase_if(entries_, [&](const auto& entry) {
        const std::string& p = entry.first;
        return p.size() >= folder.size() && p.compare(0, folder.size(), folder) == 0 &&
               (p.size() == folder.size() || p[folder.size()] == '/');
    });
}

void MetaCache::moved(const std::string& from, const std::string& to) {
    auto it = entries_.find(from);
    if (it == entries_.end()) {
        entries_.erase(to);
        return;
    }
    Entry entry = std::move(it->second);
    entries_.erase(it);
    entries_.insert_or_assign(to, std::move(entry));
}

}  // namespace win32::files
