/*
 * Replays a journal prefix into the distinct disks that a power cut could leave. filesAt reduces
 * the prefix to one state per touched file; each file in turn becomes the focus and gets the
 * detailed variants of focusVariants, while the others get the few of plainVariants.
 * newPowerCutImages combines these, hashes each combination from precomputed parts, and builds an
 * image only when the hash is new to `known`. diskAfter then lays an image over the start disk.
 * The variants are held by pointer during the combining, so their lists must stay in place until
 * it ends.
 */
#include "support/power_cut_images.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string_view>
#include <unordered_set>

namespace talmira::test {

namespace {

// What one file may look like after the power cut.
struct Variant {
  std::optional<std::string> content;  // nullopt: the name was lost
  std::string how;
};

// A variant as it counts towards an image's hash, worked out once for all
// the images that take it.
struct HashedVariant {
  // Points into the variant list it was made from, which must outlive it and not be resized.
  const Variant* variant = nullptr;
  bool asAtStart = false;  // the file as the start has it (or absent from both)
  uint64_t key = 0;        // its path and content, when not as at the start
};

// A file that the journal touched, as of the crash point.
struct FileState {
  std::string path;
  std::string durable;          // its bytes up to its last data flush
  bool nameDurable = true;      // false: created since its directory's last flush
  std::vector<size_t> pending;  // journal indices of its later writes and cuts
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

// Works in two passes, because whether a write is durable depends on a flush that comes later in
// the journal. The first pass finds each file's last data flush before the crash point; the second
// lands the writes and cuts before it in `durable` and queues the rest as pending.
std::vector<FileState> filesAt(const DiskImage& start, const std::vector<JournalEntry>& journal,
                               size_t crashPoint) {
  std::map<std::string, FileState> files;
  std::map<std::string, size_t> lastFlush;
  for (size_t i = 0; i < crashPoint; ++i) {
    const JournalEntry& entry = journal[i];
    if (entry.kind == JournalKind::flushDirectory) continue;
    FileState& file = files[entry.path];
    // An empty path marks a state just made by the map. A file that the start lacks keeps empty
    // durable bytes.
    if (file.path.empty()) {
      file.path = entry.path;
      auto found = start.files.find(entry.path);
      if (found != start.files.end()) file.durable = found->second;
    }
    if (entry.kind == JournalKind::create) file.nameDurable = false;
    if (entry.kind == JournalKind::flushData) lastFlush[entry.path] = i;
  }
  for (size_t i = 0; i < crashPoint; ++i) {
    const JournalEntry& entry = journal[i];
    if (entry.kind == JournalKind::flushDirectory) {
      // Names created before the flush are on the disk now.
      for (auto& [path, file] : files) {
        if (parentDirectory(path) != entry.path) continue;
        // Only creations before this flush count; a name created after it can still be lost.
        for (size_t k = 0; k < i; ++k) {
          if (journal[k].kind == JournalKind::create && journal[k].path == path) {
            file.nameDurable = true;
          }
        }
      }
      continue;
    }
    if (entry.kind != JournalKind::write && entry.kind != JournalKind::cut) continue;
    FileState& file = files[entry.path];
    auto flushed = lastFlush.find(entry.path);
    if (flushed != lastFlush.end() && i < flushed->second) {
      land(file.durable, entry);
    } else {
      file.pending.push_back(i);
    }
  }
  std::vector<FileState> states;
  // The map hands the states over in path order, which hashOf relies on to give equal disks equal
  // hashes.
  for (auto& [path, file] : files) states.push_back(std::move(file));
  return states;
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

// The proper parts of a write's sectors to try, as masks over the sectors.
std::vector<std::vector<bool>> tornParts(size_t sectors) {
  std::vector<std::vector<bool>> parts;
  if (sectors <= 4) {
    // Leaves out the empty and the full mask, since those are the write lost or landed whole,
    // which other subsets cover. Two sectors give 2 parts, four give 14.
    for (uint64_t mask = 1; mask + 1 < (uint64_t{1} << sectors); ++mask) {
      std::vector<bool> part(sectors);
      for (size_t k = 0; k < sectors; ++k) part[k] = (mask >> k & 1) != 0;
      parts.push_back(part);
    }
    return parts;
  }
  // Five sectors give 4 prefixes and 4 suffixes, so the number grows linearly instead of doubling
  // with each sector.
  for (size_t length = 1; length < sectors; ++length) {
    std::vector<bool> prefix(sectors);
    std::vector<bool> suffix(sectors);
    for (size_t k = 0; k < length; ++k) {
      prefix[k] = true;
      suffix[sectors - 1 - k] = true;
    }
    parts.push_back(prefix);
    parts.push_back(suffix);
  }
  return parts;
}

// The write split at the file's sector boundaries.
std::vector<JournalEntry> sectorsOf(const JournalEntry& write, int64_t sectorSize) {
  std::vector<JournalEntry> pieces;
  int64_t end = write.offset + static_cast<int64_t>(write.bytes.size());
  for (int64_t at = write.offset; at < end;) {
    // Boundaries are multiples of the sector size in the file, not counted from the start of the
    // write. With 512-byte sectors, 600 bytes at offset 500 split into 12, 512 and 76 bytes.
    int64_t next = std::min(end, (at / sectorSize + 1) * sectorSize);
    JournalEntry piece = write;
    piece.offset = at;
    piece.bytes =
        write.bytes.substr(static_cast<size_t>(at - write.offset), static_cast<size_t>(next - at));
    pieces.push_back(piece);
    at = next;
  }
  return pieces;
}

// `order` holds journal indices and is followed as given, so a caller can replay entries out of
// program order.
std::string applied(const FileState& file, const std::vector<JournalEntry>& journal,
                    const std::vector<size_t>& order) {
  std::string content = file.durable;
  for (size_t i : order) land(content, journal[i]);
  return content;
}

// The variants of the file that is varied, each subset with its orders and tears.
std::vector<Variant> focusVariants(const FileState& file, const std::vector<JournalEntry>& journal,
                                   size_t crashPoint, uint64_t seed, const PowerCutLimits& limits) {
  // The spaces keep the numbers apart: seed 1 with crash point 23 does not run into seed 12 with
  // crash point 3.
  std::mt19937_64 random(
      fnv(fnv(fnvStart, std::to_string(seed) + " " + std::to_string(crashPoint) + " "), file.path));
  std::vector<Variant> variants;
  if (!file.nameDurable) variants.push_back({std::nullopt, "name lost"});
  const size_t n = file.pending.size();
  // With nothing pending this still runs once, for the empty subset, so the file's durable bytes
  // are among its variants.
  for (const std::vector<bool>& subset : subsetsOf(n, random, limits)) {
    std::vector<size_t> chosen;
    for (size_t k = 0; k < n; ++k) {
      if (subset[k]) chosen.push_back(file.pending[k]);
    }
    std::string landed = chosen.size() == n ? "all " + std::to_string(n) + " pending"
                         : chosen.empty()
                             ? "none of " + std::to_string(n) + " pending"
                             : "pending entries" + entryList(chosen) + " of " + std::to_string(n);
    variants.push_back({applied(file, journal, chosen), landed});

    for (const std::vector<size_t>& group : overlappingGroups(journal, chosen)) {
      for (const std::vector<size_t>& order : otherOrders(group, limits)) {
        // Only the slots held by the group are refilled, in the new order; other entries keep
        // their places. With entries 2, 5, 7, 9 chosen and the group 2, 7 reversed, the sequence
        // becomes 7, 5, 2, 9. One group is reordered at a time, the others staying in program
        // order.
        std::vector<size_t> sequence = chosen;
        size_t next = 0;
        for (size_t& i : sequence) {
          if (std::find(group.begin(), group.end(), i) != group.end()) i = order[next++];
        }
        variants.push_back(
            {applied(file, journal, sequence), landed + ", in the order" + entryList(order)});
      }
    }

    for (size_t i : chosen) {
      const JournalEntry& write = journal[i];
      // Cuts are not torn, and a write within one sector lands whole or not at all.
      if (write.kind != JournalKind::write) continue;
      std::vector<JournalEntry> sectors = sectorsOf(write, limits.sectorSize);
      if (sectors.size() < 2) continue;
      for (const std::vector<bool>& part : tornParts(sectors.size())) {
        std::string content = file.durable;
        std::string kept;
        // The torn write's kept sectors land at its own place in program order, so later
        // overlapping entries still cover them. A kept sector beyond the end leaves zeros where a
        // dropped one before it would have been.
        for (size_t j : chosen) {
          if (j != i) {
            land(content, journal[j]);
            continue;
          }
          for (size_t s = 0; s < sectors.size(); ++s) {
            if (!part[s]) continue;
            land(content, sectors[s]);
            kept += " " + std::to_string(s + 1);
          }
        }
        variants.push_back({content, landed + ", entry " + std::to_string(i + 1) +
                                         " torn to its sectors" + kept + " of " +
                                         std::to_string(sectors.size())});
      }
    }
  }
  return variants;
}

// A file that is not varied: none or all of its pending entries, or no name.
std::vector<Variant> plainVariants(const FileState& file,
                                   const std::vector<JournalEntry>& journal) {
  // Kept to at most three variants, because the counts of all the unfocused files multiply in
  // every combination.
  std::vector<Variant> variants{{file.durable, "none pending"}};
  if (!file.pending.empty())
    variants.push_back({applied(file, journal, file.pending), "all pending"});
  if (!file.nameDurable) variants.push_back({std::nullopt, "name lost"});
  return variants;
}

// The key mixes in std::hash, which is only promised to be stable within one run of a program, so
// these hashes should not be stored or compared across runs.
HashedVariant hashed(const DiskImage& start, const std::string& path, const Variant& variant) {
  HashedVariant hashedVariant{&variant};
  auto found = start.files.find(path);
  const std::optional<std::string>& content = variant.content;
  bool atStart = found != start.files.end();
  // Equal presence is tested first, so `found` is dereferenced only when the file exists in both.
  hashedVariant.asAtStart =
      content.has_value() == atStart && (!content || *content == found->second);
  if (hashedVariant.asAtStart) return hashedVariant;
  uint64_t key = fnv(fnvStart, path);
  // The sign keeps a lost name apart from a file that exists but is empty, which gives "+0:".
  key = fnv(key, content ? "+" + std::to_string(content->size()) + ":" : std::string("-"));
  // The library's hash of the bytes, which is much faster than this one.
  if (content) key = (key ^ std::hash<std::string_view>{}(*content)) * 0x100000001b3ULL;
  hashedVariant.key = key;
  return hashedVariant;
}

std::vector<HashedVariant> hashedAll(const DiskImage& start, const std::string& path,
                                     const std::vector<Variant>& variants) {
  std::vector<HashedVariant> all;
  for (const Variant& variant : variants) all.push_back(hashed(start, path, variant));
  return all;
}

// Over the files that differ from the start, in the order of their paths.
uint64_t hashOf(const std::vector<const HashedVariant*>& chosen) {
  // Files as at the start are skipped, so crash points that touched different files still agree on
  // equal disks. The fold depends on order, so `chosen` must follow the path order of filesAt.
  uint64_t hash = fnvStart;
  for (const HashedVariant* file : chosen) {
    if (!file->asAtStart) hash = (hash ^ file->key) * 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

// Share `known` only between calls with the same start: the hashes cover differences from it, so
// the same hash under another start means another disk.
std::vector<PowerCutImage> newPowerCutImages(const DiskImage& start,
                                             const std::vector<JournalEntry>& journal,
                                             size_t crashPoint, uint64_t seed,
                                             std::unordered_set<uint64_t>& known,
                                             const PowerCutLimits& limits) {
  // Clamped before the random generator is seeded, so any point past the end gives the same images
  // as the end itself.
  crashPoint = std::min(crashPoint, journal.size());
  std::vector<FileState> files = filesAt(start, journal, crashPoint);
  std::vector<std::vector<Variant>> plain;
  std::vector<std::vector<HashedVariant>> plainHashed;
  for (const FileState& file : files) {
    plain.push_back(plainVariants(file, journal));
    // The hashed variants point into the inner vector's elements. These stay put when `plain`
    // grows, because its inner vectors are moved, not copied.
    plainHashed.push_back(hashedAll(start, file.path, plain.back()));
  }

  // An image is made only when its hash is new, so the many that recur
  // cost no copy of their files.
  std::vector<PowerCutImage> images;
  auto addImage = [&](const std::vector<const HashedVariant*>& chosen) {
    uint64_t hash = hashOf(chosen);
    if (!known.insert(hash).second) return;
    PowerCutImage image;
    image.hash = hash;
    for (size_t f = 0; f < files.size(); ++f) {
      image.files[files[f].path] = chosen[f]->variant->content;
      image.how += (f == 0 ? "" : "; ") + files[f].path + ": " + chosen[f]->variant->how;
    }
    images.push_back(std::move(image));
  };
  // Every combination of the others' plain variants with each variant of the focus.
  std::function<void(size_t, size_t, std::vector<const HashedVariant*>&,
                     const std::vector<HashedVariant>&)>
      combine = [&](size_t f, size_t focus, std::vector<const HashedVariant*>& chosen,
                    const std::vector<HashedVariant>& focused) {
        // Each level of the recursion fixes one file's variant in `chosen`, so here every slot is
        // filled. A focus with 20 variants beside files with 2 and 3 makes 120 candidates.
        if (f == files.size()) {
          addImage(chosen);
          return;
        }
        for (const HashedVariant& variant : f == focus ? focused : plainHashed[f]) {
          chosen[f] = &variant;
          combine(f + 1, focus, chosen, focused);
        }
      };
  std::vector<const HashedVariant*> chosen(files.size());
  // With no file touched the focus loop does not run, so the unchanged disk is added here as the
  // single image.
  if (files.empty()) addImage(chosen);
  for (size_t focus = 0; focus < files.size(); ++focus) {
    // Held in a local because the hashed list passed to combine points into it. `chosen` can be
    // reused for the next focus, as every slot is overwritten before addImage reads it.
    const std::vector<Variant> focused =
        focusVariants(files[focus], journal, crashPoint, seed, limits);
    combine(0, focus, chosen, hashedAll(start, files[focus].path, focused));
  }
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
