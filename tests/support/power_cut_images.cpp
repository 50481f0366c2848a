#include "support/power_cut_images.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string_view>
#include <unordered_set>

namespace talmira::test {

namespace {

// What one file's bytes may be after the power cut, as a recipe, so that the
// many variants of a large file are never all held at once: its durable
// bytes with the entries of `order` landed in that order, `torn` of them
// only in the sectors that `sectors` marks.
struct Variant {
  std::vector<size_t> order;
  size_t torn = SIZE_MAX;
  std::vector<bool> sectors;
  std::string how;
  uint64_t key = 0;  // of the bytes it makes (contentKey), worked out once
};

// A file that the journal touched, as of the crash point, whatever its names.
struct FileState {
  std::string path;             // the name the journal first met it by
  std::string durable;          // its bytes up to its last data flush
  std::vector<size_t> pending;  // journal indices of its later writes and cuts
  std::vector<Variant> plain;   // none or all of the pending entries
  std::vector<Variant> focused;
};

// A creation, rename or removal as the program made it: the name it takes
// away and the one it gives, to the file that the program's name named.
struct NameChange {
  std::string unbound;  // "" for a creation
  std::string bound;    // "" for a removal
  size_t file = SIZE_MAX;
  std::string directory;
  bool durable = false;  // its directory was flushed after it
};

constexpr size_t noFile = SIZE_MAX;

// The journal up to the crash point, read as the program saw it.
struct Crash {
  std::vector<FileState> files;
  std::vector<NameChange> changes;
  std::vector<std::string> names;    // every name touched, in byte order
  std::vector<size_t> namedAtStart;  // the file each name had at the start, by the order above
  std::map<std::string, std::vector<size_t>> pendingChanges;  // by directory: of `changes`
};

// FNV-1a, chained by passing an earlier result as `hash`. It also seeds the random subsets, so a
// change here changes which subsets a given seed yields.
uint64_t fnv(uint64_t hash, std::string_view bytes) {
  for (char byte : bytes) {
    hash ^= static_cast<uint8_t>(byte);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

constexpr uint64_t fnvStart = 0xcbf29ce484222325ULL;

// A cut can also lengthen the file, with zeros. An empty write returns before the resize, so it
// never extends the file. Two bytes written at offset 5 of a 3-byte file give 7 bytes, with zeros
// at offsets 3 and 4.
void land(std::string& content, const JournalEntry& entry) {
  if (entry.kind == JournalKind::cut) {
    content.resize(static_cast<size_t>(entry.offset), '\0');
    return;
  }
  if (entry.bytes.empty()) return;
  auto offset = static_cast<size_t>(entry.offset);
  if (content.size() < offset + entry.bytes.size()) {
    content.resize(offset + entry.bytes.size(), '\0');
  }
  content.replace(offset, entry.bytes.size(), entry.bytes);
}

// Whether the order of two writes or cuts decides what the file holds.
bool overlap(const JournalEntry& a, const JournalEntry& b) {
  auto endOf = [](const JournalEntry& e) {
    return e.offset + static_cast<int64_t>(e.bytes.size());
  };
  // Cutting to 4 and then 8 leaves zeros from 4 to 8, while 8 and then 4 leaves 4 bytes; equal
  // cuts commute.
  if (a.kind == JournalKind::cut && b.kind == JournalKind::cut) return a.offset != b.offset;
  // A write that ends at or before the cut's offset survives the cut in either order. One that
  // reaches past it loses its tail if it lands first, but extends the file again if it lands
  // second.
  if (a.kind == JournalKind::cut) return !b.bytes.empty() && endOf(b) > a.offset;
  if (b.kind == JournalKind::cut) return !a.bytes.empty() && endOf(a) > b.offset;
  return !a.bytes.empty() && !b.bytes.empty() && a.offset < endOf(b) && b.offset < endOf(a);
}

Crash crashAt(const DiskImage& start, const std::vector<JournalEntry>& journal, size_t crashPoint) {
  Crash crash;
  std::map<std::string, size_t> live;        // the file each name has, noFile for none
  std::map<std::string, size_t> atStart;     // the same at the start, for the names met
  std::vector<std::vector<size_t>> entries;  // each file's writes, cuts and flushes
  auto newFile = [&](const std::string& path, std::string bytes) {
    crash.files.push_back({path, std::move(bytes), {}, {}, {}});
    entries.emplace_back();
    return crash.files.size() - 1;
  };
  // The file of a name, met for the first time as the start has it.
  auto fileOf = [&](const std::string& path) -> size_t& {
    auto [at, met] = live.try_emplace(path, noFile);
    if (met) {
      auto found = start.files.find(path);
      if (found != start.files.end()) at->second = newFile(path, found->second);
      atStart[path] = at->second;
    }
    return at->second;
  };
  for (size_t i = 0; i < crashPoint; ++i) {
    const JournalEntry& entry = journal[i];
    switch (entry.kind) {
      case JournalKind::create: {
        size_t& named = fileOf(entry.path);
        const size_t created = newFile(entry.path, "");
        named = created;
        crash.changes.push_back({"", entry.path, created, directoryOfChange(entry)});
        break;
      }
      case JournalKind::rename: {
        const size_t moved = fileOf(entry.path);
        fileOf(entry.newName) = moved;
        live[entry.path] = noFile;
        crash.changes.push_back({entry.path, entry.newName, moved, directoryOfChange(entry)});
        break;
      }
      case JournalKind::remove:
        fileOf(entry.path) = noFile;
        crash.changes.push_back({entry.path, "", noFile, directoryOfChange(entry)});
        break;
      case JournalKind::flushDirectory:
        for (NameChange& change : crash.changes) {
          change.durable = change.durable || change.directory == entry.path;
        }
        break;
      case JournalKind::write:
      case JournalKind::cut:
      case JournalKind::flushData: {
        // A name that no file has is taken for one that was there, empty.
        size_t& file = fileOf(entry.path);
        if (file == noFile) file = atStart[entry.path] = newFile(entry.path, "");
        entries[file].push_back(i);
        break;
      }
    }
  }
  for (size_t f = 0; f < crash.files.size(); ++f) {
    size_t lastFlush = 0;
    for (size_t i : entries[f]) {
      if (journal[i].kind == JournalKind::flushData) lastFlush = i + 1;
    }
    for (size_t i : entries[f]) {
      if (journal[i].kind == JournalKind::flushData) continue;
      if (i < lastFlush) {
        land(crash.files[f].durable, journal[i]);
      } else {
        crash.files[f].pending.push_back(i);
      }
    }
  }
  for (const auto& [name, file] : atStart) {
    crash.names.push_back(name);
    crash.namedAtStart.push_back(file);
  }
  for (size_t c = 0; c < crash.changes.size(); ++c) {
    if (!crash.changes[c].durable) crash.pendingChanges[crash.changes[c].directory].push_back(c);
  }
  return crash;
}

std::string entryList(const std::vector<size_t>& entries) {
  std::string list;
  for (size_t i : entries) list += " " + std::to_string(i + 1);
  return list;
}

// The subsets of n pending entries to try, as masks.
std::vector<std::vector<bool>> subsetsOf(size_t n, std::mt19937_64& random,
                                         const PowerCutLimits& limits) {
  std::vector<std::vector<bool>> subsets;
  // Bit k of the mask stands for the k-th pending entry, so 3 entries give the 8 masks 0 to 7. The
  // limit must stay below 64 for the shift to be defined.
  if (n <= limits.everySubsetUpTo) {
    for (uint64_t mask = 0; mask < (uint64_t{1} << n); ++mask) {
      std::vector<bool> subset(n);
      for (size_t k = 0; k < n; ++k) subset[k] = (mask >> k & 1) != 0;
      subsets.push_back(subset);
    }
    return subsets;
  }
  // Prefix 0 is none and prefix n is all. With the default limits, 9 pending entries give 10
  // prefixes and 64 random subsets, 74 instead of 512. Repeats among them are dropped later by the
  // image hash.
  for (size_t prefix = 0; prefix <= n; ++prefix) {
    std::vector<bool> subset(n);
    for (size_t k = 0; k < prefix; ++k) subset[k] = true;
    subsets.push_back(subset);
  }
  for (size_t r = 0; r < limits.randomSubsets; ++r) {
    std::vector<bool> subset(n);
    for (size_t k = 0; k < n; ++k) subset[k] = (random() & 1) != 0;
    subsets.push_back(subset);
  }
  return subsets;
}

// The other orders of a group of overlapping entries, each a permutation of it.
std::vector<std::vector<size_t>> otherOrders(const std::vector<size_t>& group,
                                             const PowerCutLimits& limits) {
  std::vector<std::vector<size_t>> orders;
  if (group.size() > limits.everyOrderUpTo) {
    orders.emplace_back(group.rbegin(), group.rend());
    return orders;
  }
  // The group arrives in ascending journal order, the first permutation, so the loop yields all
  // the others and stops when it wraps round. A group of 3 gives 5 orders; program order itself is
  // already covered by the plain subset.
  std::vector<size_t> order = group;
  while (std::next_permutation(order.begin(), order.end())) orders.push_back(order);
  return orders;
}

// The groups of entries of `chosen` that overlap, directly or through one
// another; single entries are left out.
std::vector<std::vector<size_t>> overlappingGroups(const std::vector<JournalEntry>& journal,
                                                   const std::vector<size_t>& chosen) {
  // A union-find over positions in `chosen`: each element points towards its group's root, and
  // root() shortens the path as it goes. If a overlaps b and b overlaps c, all three share a group
  // even when a and c do not touch.
  std::vector<size_t> group(chosen.size());
  for (size_t k = 0; k < chosen.size(); ++k) group[k] = k;
  std::function<size_t(size_t)> root = [&](size_t k) {
    return group[k] == k ? k : group[k] = root(group[k]);
  };
  for (size_t a = 0; a < chosen.size(); ++a) {
    for (size_t b = a + 1; b < chosen.size(); ++b) {
      if (overlap(journal[chosen[a]], journal[chosen[b]])) group[root(b)] = root(a);
    }
  }
  std::map<size_t, std::vector<size_t>> members;
  // Visiting k in ascending order keeps each group in journal order, which otherOrders needs to
  // start from the first permutation.
  for (size_t k = 0; k < chosen.size(); ++k) members[root(k)].push_back(chosen[k]);
  std::vector<std::vector<size_t>> groups;
  for (auto& [first, entries] : members) {
    if (entries.size() > 1) groups.push_back(entries);
  }
  return groups;
}

// A proper part of a write's sectors, as a mask over them, and which it keeps.
struct TornPart {
  std::vector<bool> sectors;
  std::string kept;
};

// The proper parts of a write's sectors to try.
std::vector<TornPart> tornParts(size_t sectors) {
  std::vector<TornPart> parts;
  const std::string of = " of " + std::to_string(sectors);
  if (sectors <= 4) {
    for (uint64_t mask = 1; mask + 1 < (uint64_t{1} << sectors); ++mask) {
      TornPart part{std::vector<bool>(sectors), "its sectors"};
      for (size_t k = 0; k < sectors; ++k) {
        part.sectors[k] = (mask >> k & 1) != 0;
        if (part.sectors[k]) part.kept += " " + std::to_string(k + 1);
      }
      part.kept += of;
      parts.push_back(part);
    }
    return parts;
  }
  for (size_t length = 1; length < sectors; ++length) {
    TornPart prefix{std::vector<bool>(sectors), "its first " + std::to_string(length) + of};
    TornPart suffix{std::vector<bool>(sectors), "its last " + std::to_string(length) + of};
    for (size_t k = 0; k < length; ++k) {
      prefix.sectors[k] = true;
      suffix.sectors[sectors - 1 - k] = true;
    }
    parts.push_back(std::move(prefix));
    parts.push_back(std::move(suffix));
  }
  return parts;
}

// The number of the file's sectors that the write touches.
size_t sectorCount(const JournalEntry& write, int64_t sectorSize) {
  if (write.bytes.empty()) return 0;
  const int64_t last = write.offset + static_cast<int64_t>(write.bytes.size()) - 1;
  return static_cast<size_t>(last / sectorSize - write.offset / sectorSize + 1);
}

// Lands the sectors of the write that `part` marks, as land() lands the whole.
void landSectors(std::string& content, const JournalEntry& write, const std::vector<bool>& part,
                 int64_t sectorSize) {
  const int64_t end = write.offset + static_cast<int64_t>(write.bytes.size());
  size_t sector = 0;
  for (int64_t at = write.offset; at < end; ++sector) {
    const int64_t next = std::min(end, (at / sectorSize + 1) * sectorSize);
    if (part[sector]) {
      if (content.size() < static_cast<size_t>(next))
        content.resize(static_cast<size_t>(next), '\0');
      content.replace(static_cast<size_t>(at), static_cast<size_t>(next - at), write.bytes,
                      static_cast<size_t>(at - write.offset), static_cast<size_t>(next - at));
    }
    at = next;
  }
}

std::string contentOf(const FileState& file, const std::vector<JournalEntry>& journal,
                      const Variant& variant, int64_t sectorSize) {
  std::string content = file.durable;
  for (size_t i : variant.order) {
    if (i == variant.torn) {
      landSectors(content, journal[i], variant.sectors, sectorSize);
    } else {
      land(content, journal[i]);
    }
  }
  return content;
}

// What an image is known by under a name: the bytes there, or no file.
uint64_t contentKey(const std::optional<std::string>& content) {
  if (!content) return fnv(fnvStart, "-");
  const uint64_t key = fnv(fnvStart, "+" + std::to_string(content->size()) + ":");
  // The library's hash of the bytes, which is much faster than this one.
  return (key ^ std::hash<std::string_view>{}(*content)) * 0x100000001b3ULL;
}

// The variants with the keys of their bytes, each distinct content once.
std::vector<Variant> keyed(const FileState& file, const std::vector<JournalEntry>& journal,
                           std::vector<Variant> variants, int64_t sectorSize) {
  std::unordered_set<uint64_t> seen;
  std::vector<Variant> distinct;
  for (Variant& variant : variants) {
    variant.key = contentKey(contentOf(file, journal, variant, sectorSize));
    if (seen.insert(variant.key).second) distinct.push_back(std::move(variant));
  }
  return distinct;
}

// The variants of the file that is varied, each subset with its orders and tears.
std::vector<Variant> focusVariants(const FileState& file, const std::vector<JournalEntry>& journal,
                                   size_t crashPoint, uint64_t seed, const PowerCutLimits& limits) {
  std::mt19937_64 random(
      fnv(fnv(fnvStart, std::to_string(seed) + " " + std::to_string(crashPoint) + " "), file.path));
  std::vector<Variant> variants;
  const size_t n = file.pending.size();
  for (const std::vector<bool>& subset : subsetsOf(n, random, limits)) {
    std::vector<size_t> chosen;
    for (size_t k = 0; k < n; ++k) {
      if (subset[k]) chosen.push_back(file.pending[k]);
    }
    std::string landed = chosen.size() == n ? "all " + std::to_string(n) + " pending"
                         : chosen.empty()
                             ? "none of " + std::to_string(n) + " pending"
                             : "pending entries" + entryList(chosen) + " of " + std::to_string(n);
    variants.push_back({chosen, SIZE_MAX, {}, landed});

    for (const std::vector<size_t>& group : overlappingGroups(journal, chosen)) {
      for (const std::vector<size_t>& order : otherOrders(group, limits)) {
        std::vector<size_t> sequence = chosen;
        size_t next = 0;
        for (size_t& i : sequence) {
          if (std::find(group.begin(), group.end(), i) != group.end()) i = order[next++];
        }
        variants.push_back({sequence, SIZE_MAX, {}, landed + ", in the order" + entryList(order)});
      }
    }

    for (size_t i : chosen) {
      const JournalEntry& write = journal[i];
      if (write.kind != JournalKind::write) continue;
      const size_t sectors = sectorCount(write, limits.sectorSize);
      if (sectors < 2) continue;
      for (TornPart& part : tornParts(sectors)) {
        variants.push_back({chosen, i, std::move(part.sectors),
                            landed + ", entry " + std::to_string(i + 1) + " torn to " + part.kept});
      }
    }
  }
  return keyed(file, journal, std::move(variants), limits.sectorSize);
}

// A file that is not varied: none or all of its pending entries.
std::vector<Variant> plainVariants(const FileState& file, const std::vector<JournalEntry>& journal,
                                   int64_t sectorSize) {
  std::vector<Variant> variants{{{}, SIZE_MAX, {}, "none pending"}};
  if (!file.pending.empty()) variants.push_back({file.pending, SIZE_MAX, {}, "all pending"});
  return keyed(file, journal, std::move(variants), sectorSize);
}

// One choice of the pending name changes of every directory: the file under each name.
struct NameState {
  std::vector<size_t> fileOf;  // by Crash::names; noFile for none
  std::string how;
};

std::string changesLanded(size_t landed, size_t pending) {
  const std::string of = std::to_string(pending) + " pending name changes";
  if (landed == 0) return "none of " + of;
  if (landed == pending) return "all " + of;
  return "the first " + std::to_string(landed) + " of " + of;
}

// Every choice: each directory's pending changes land up to some point, in order.
std::vector<NameState> nameStates(const Crash& crash) {
  std::map<std::string, size_t> indexOf;
  for (size_t n = 0; n < crash.names.size(); ++n) indexOf[crash.names[n]] = n;
  std::vector<size_t> landed(crash.pendingChanges.size(), 0);
  std::vector<NameState> states;
  for (;;) {
    std::vector<bool> lands(crash.changes.size());
    NameState state{crash.namedAtStart, ""};
    size_t d = 0;
    for (const auto& [directory, changes] : crash.pendingChanges) {
      for (size_t k = 0; k < landed[d]; ++k) lands[changes[k]] = true;
      state.how += (state.how.empty() ? "" : "; ") + directory + ": " +
                   changesLanded(landed[d], changes.size());
      ++d;
    }
    for (size_t c = 0; c < crash.changes.size(); ++c) {
      const NameChange& change = crash.changes[c];
      if (!change.durable && !lands[c]) continue;
      if (!change.unbound.empty()) state.fileOf[indexOf.at(change.unbound)] = noFile;
      if (!change.bound.empty()) state.fileOf[indexOf.at(change.bound)] = change.file;
    }
    states.push_back(std::move(state));
    // The next choice, as an odometer over the directories.
    d = 0;
    for (auto at = crash.pendingChanges.begin(); at != crash.pendingChanges.end(); ++at, ++d) {
      if (landed[d] < at->second.size()) break;
      landed[d] = 0;
    }
    if (d == landed.size()) return states;
    ++landed[d];
  }
}

}  // namespace

void takeNewPowerCutImages(const DiskImage& start, const std::vector<JournalEntry>& journal,
                           size_t crashPoint, uint64_t seed, std::unordered_set<uint64_t>& known,
                           const std::function<void(const PowerCutImage&)>& take,
                           const PowerCutLimits& limits) {
  crashPoint = std::min(crashPoint, journal.size());
  Crash crash = crashAt(start, journal, crashPoint);
  std::vector<FileState>& files = crash.files;
  for (FileState& file : files) {
    file.plain = plainVariants(file, journal, limits.sectorSize);
    file.focused = focusVariants(file, journal, crashPoint, seed, limits);
  }
  std::vector<uint64_t> nameKeys;
  std::vector<uint64_t> startKeys;
  for (const std::string& name : crash.names) {
    nameKeys.push_back(fnv(fnvStart, name));
    auto found = start.files.find(name);
    startKeys.push_back(
        contentKey(found == start.files.end() ? std::nullopt : std::optional(found->second)));
  }
  const uint64_t noFileKey = contentKey(std::nullopt);

  // An image is made only when its hash is new, so the many that recur
  // cost no copy of their files. The hash is over the names whose bytes
  // differ from the start, in byte order.
  std::vector<const Variant*> chosen(files.size());
  auto addImage = [&](const NameState& names) {
    uint64_t hash = fnvStart;
    for (size_t n = 0; n < crash.names.size(); ++n) {
      const size_t f = names.fileOf[n];
      const uint64_t key = f == noFile ? noFileKey : chosen[f]->key;
      if (key != startKeys[n])
        hash = (hash ^ ((nameKeys[n] ^ key) * 0x100000001b3ULL)) * 0x100000001b3ULL;
    }
    if (!known.insert(hash).second) return;
    PowerCutImage image;
    image.hash = hash;
    image.how = names.how;
    std::vector<bool> described(files.size());
    for (size_t n = 0; n < crash.names.size(); ++n) {
      const size_t f = names.fileOf[n];
      if (f == noFile) {
        image.files[crash.names[n]] = std::nullopt;
        continue;
      }
      image.files[crash.names[n]] = contentOf(files[f], journal, *chosen[f], limits.sectorSize);
      if (described[f]) continue;
      described[f] = true;
      image.how += (image.how.empty() ? "" : "; ") + files[f].path + ": " + chosen[f]->how;
    }
    take(image);
  };
  for (const NameState& names : nameStates(crash)) {
    std::vector<bool> named(files.size());
    for (size_t f : names.fileOf) {
      if (f != noFile) named[f] = true;
    }
    // Every combination of the others' plain variants with each variant of
    // the focus; a file without a name leaves the same disk whatever its
    // bytes, so it takes one.
    std::function<void(size_t, size_t)> combine = [&](size_t f, size_t focus) {
      if (f == files.size()) {
        addImage(names);
        return;
      }
      const std::vector<Variant>& variants = f == focus ? files[f].focused : files[f].plain;
      for (size_t k = 0; k < (named[f] ? variants.size() : 1); ++k) {
        chosen[f] = &variants[k];
        combine(f + 1, focus);
      }
    };
    bool focused = false;
    for (size_t focus = 0; focus < files.size(); ++focus) {
      if (!named[focus]) continue;
      focused = true;
      combine(0, focus);
    }
    if (!focused) combine(0, noFile);
  }
}

std::vector<PowerCutImage> newPowerCutImages(const DiskImage& start,
                                             const std::vector<JournalEntry>& journal,
                                             size_t crashPoint, uint64_t seed,
                                             std::unordered_set<uint64_t>& known,
                                             const PowerCutLimits& limits) {
  std::vector<PowerCutImage> images;
  takeNewPowerCutImages(
      start, journal, crashPoint, seed, known,
      [&](const PowerCutImage& image) { images.push_back(image); }, limits);
  return images;
}

std::vector<PowerCutImage> powerCutImages(const DiskImage& start,
                                          const std::vector<JournalEntry>& journal,
                                          size_t crashPoint, uint64_t seed,
                                          const PowerCutLimits& limits) {
  // Starts empty on each call, so images are distinct within this crash point but may recur at
  // another.
  std::unordered_set<uint64_t> known;
  return newPowerCutImages(start, journal, crashPoint, seed, known, limits);
}

// Works on a copy, so one start can serve many images. Erasing a lost name that the start never
// had does nothing.
DiskImage diskAfter(const DiskImage& start, const PowerCutImage& image) {
  DiskImage disk = start;
  for (const auto& [path, content] : image.files) {
    if (content) {
      disk.files[path] = *content;
    } else {
      disk.files.erase(path);
    }
  }
  return disk;
}

}  // namespace talmira::test
