#include "index/index_records.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "index/hash_file.h"

namespace ovelin {

namespace {

// A fat.db larger than this is not read as records: the offsets of the store
// are 32-bit, and no browser's index comes near it.
constexpr std::uint64_t kLargestIndex = std::uint64_t{1} << 30;

// The keys the browser keeps for its own bookkeeping, not for a document.
constexpr std::string_view kBookkeepingKeys[] = {"INT_DiskCacheSize", "INT_DiskCacheNumber",
                                                 "INT_ExternalCacheNameString"};

std::uint32_t Little32(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
         (static_cast<std::uint32_t>(p[3]) << 24);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// FNV-1a, folding ASCII case when asked: short keys, and one pass.
std::uint64_t HashText(std::string_view text, bool fold_case) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(fold_case ? UpperAscii(c) : c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// A text of the record: where it starts within the part it was cut from, and
// how long it is up to its first NUL.
struct Cut {
  std::size_t at = 0;
  std::size_t length = 0;
};

// The text of count bytes at at, ended by its first NUL if it has one.
Cut TextAt(std::string_view part, std::size_t at, std::size_t count) {
  const std::string_view text = part.substr(at, count);
  return {at, std::min(text.find('\0'), text.size())};
}

// A length-prefixed string of the value (the length counts a NUL); false
// when it runs past the value.
bool LengthPrefixed(std::string_view value, std::size_t* at, Cut* text) {
  if (value.size() - *at < 4) return false;
  const std::uint32_t length = Little32(value, *at);
  *at += 4;
  if (value.size() - *at < length) return false;
  *text = TextAt(value, *at, length);
  *at += length;
  return true;
}

// The fields of one document's record, as positions within its key and
// value.
struct ParsedRecord {
  Cut url;   // in the key
  Cut name;  // in the value
  Cut mime;  // in the value
  std::uint32_t content_length = 0;
  std::uint32_t last_modified = 0;
  std::uint32_t last_visited = 0;
  std::uint32_t expires = 0;
  std::uint32_t version = 0;
};

// Offsets within a record's value, the same in every version known.
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kLastModifiedAt = 8;
constexpr std::size_t kLastVisitedAt = 12;
constexpr std::size_t kExpiresAt = 16;
constexpr std::size_t kContentLengthAt = 20;
constexpr std::size_t kNameLengthAt = 29;  // after a flag byte and a lock date
constexpr std::size_t kNameAt = 33;
constexpr std::size_t kUrlLengthAt = 4;
constexpr std::size_t kUrlAt = 8;

// The MIME type follows the name after a proxy flag, the cipher and the
// certificate, the request method and the post headers; a value cut short
// before it simply has none.
Cut MimeTypeAfter(std::string_view value, std::size_t at) {
  Cut skipped;
  Cut mime;
  at += 4;
  if (at > value.size() || !LengthPrefixed(value, &at, &skipped) ||
      !LengthPrefixed(value, &at, &skipped)) {
    return {};
  }
  at += 4;
  if (at > value.size() || !LengthPrefixed(value, &at, &skipped) ||
      !LengthPrefixed(value, &at, &mime)) {
    return {};
  }
  return mime;
}

// Reads a document's record; false for the bookkeeping keys and for any
// record whose URL or cache file name does not fit in it.
bool ParseRecord(std::string_view key, std::string_view value, ParsedRecord* record) {
  for (std::string_view bookkeeping : kBookkeepingKeys) {
    if (key.substr(0, key.find('\0')) == bookkeeping) return false;
  }
  if (key.size() < kUrlAt || value.size() < kNameAt) return false;
  const std::uint32_t url_length = Little32(key, kUrlLengthAt);
  if (url_length > key.size() - kUrlAt) return false;
  record->url = TextAt(key, kUrlAt, url_length);
  const std::uint32_t name_length = Little32(value, kNameLengthAt);
  if (name_length > value.size() - kNameAt) return false;
  record->name = TextAt(value, kNameAt, name_length);
  if (record->url.length == 0 || record->name.length == 0) return false;
  record->mime = MimeTypeAfter(value, kNameAt + name_length);
  record->version = Little32(value, kVersionAt);
  record->last_modified = Little32(value, kLastModifiedAt);
  record->last_visited = Little32(value, kLastVisitedAt);
  record->expires = Little32(value, kExpiresAt);
  record->content_length = Little32(value, kContentLengthAt);
  return true;
}

// An open-addressed table of record numbers (plus one; 0 is a free slot),
// keyed by a text of the record; the texts stay in the store.
class RecordTable {
 public:
  template <typename KeyOf>
  void Build(std::size_t count, bool fold_case, KeyOf key_of) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    fold_case_ = fold_case;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view key = key_of(i);
      std::size_t slot = HashText(key, fold_case) & (capacity - 1);
      bool taken = false;
      while (slots_[slot] != 0 && !taken) {
        taken = Equal(key_of(slots_[slot] - 1), key);
        slot = (slot + 1) & (capacity - 1);
      }
      // The first record in reading order keeps the key.
      if (!taken) slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }

  // The record number for key, or -1.
  template <typename KeyOf>
  std::ptrdiff_t Find(std::string_view key, KeyOf key_of) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = HashText(key, fold_case_) & mask; slots_[slot] != 0;
         slot = (slot + 1) & mask) {
      if (Equal(key_of(slots_[slot] - 1), key)) return slots_[slot] - 1;
    }
    return -1;
  }

 private:
  bool Equal(std::string_view a, std::string_view b) const {
    return fold_case_ ? EqualIgnoringAsciiCase(a, b) : a == b;
  }

  std::vector<std::uint32_t> slots_;
  bool fold_case_ = false;
};

}  // namespace

// The file's bytes, kept whole so that the records point into them, with the
// big items (those spread over several pages) joined behind them in extra.
struct IndexRecords::Store {
  // A text as its offset into bytes followed by extra, and its length.
  struct Text {
    std::uint32_t at = 0;
    std::uint32_t length = 0;
  };
  struct Entry {
    Text url;
    Text name;
    Text mime;
    std::uint32_t url_offset;  // where the URL starts in the file
    std::uint32_t content_length;
    std::uint32_t last_modified;
    std::uint32_t last_visited;
    std::uint32_t expires;
    std::uint32_t version;
  };

  std::string bytes;
  std::string extra;
  std::vector<Entry> entries;

  // Built on first use: a listing never asks for a URL, a rebuild rarely
  // asks for a name.
  mutable std::once_flag url_table_built;
  mutable RecordTable url_table;
  mutable std::once_flag name_table_built;
  mutable RecordTable name_table;
  mutable std::once_flag file_order_built;
  mutable std::vector<std::uint32_t> file_order;

  std::string_view View(Text text) const {
    if (text.at < bytes.size()) return std::string_view(bytes).substr(text.at, text.length);
    return std::string_view(extra).substr(text.at - bytes.size(), text.length);
  }
  std::string_view Url(std::size_t i) const { return View(entries[i].url); }
  std::string_view Name(std::size_t i) const { return View(entries[i].name); }

  // Keeps the record of key and value when it is a document's; base is the
  // offset of the part within bytes followed by extra that the key (and,
  // value_base, the value) were cut from.
  void Add(std::string_view key, std::uint64_t key_base, std::string_view value,
           std::uint64_t value_base, std::uint64_t url_offset) {
    ParsedRecord parsed;
    if (!ParseRecord(key, value, &parsed)) return;
    auto text = [](std::uint64_t base, Cut cut) {
      return Text{static_cast<std::uint32_t>(base + cut.at),
                  static_cast<std::uint32_t>(cut.length)};
    };
    entries.push_back({text(key_base, parsed.url), text(value_base, parsed.name),
                       text(value_base, parsed.mime),
                       static_cast<std::uint32_t>(url_offset + kUrlAt), parsed.content_length,
                       parsed.last_modified, parsed.last_visited, parsed.expires, parsed.version});
  }
};

IndexRecords IndexRecords::FromBytes(std::string bytes) {
  IndexRecords records;
  if (bytes.size() > kLargestIndex) {
    records.format_ = IndexFormat::kUnreadable;
    return records;
  }
  // Hands the pairs of the hash file to the store: those that lie whole in
  // the file are kept where they are, the joined big ones are copied behind
  // it.
  class StoreFiller : public HashPairSink {
   public:
    explicit StoreFiller(Store* store) : store_(store) {}

    void Pair(const HashPair& pair) override {
      if (pair.in_file) {
        store_->Add(pair.key, pair.key_offset, pair.value, pair.value_offset, pair.key_offset);
        return;
      }
      const std::size_t file_size = store_->bytes.size();
      const std::size_t key_at = store_->extra.size();
      store_->extra.append(pair.key);
      const std::size_t value_at = store_->extra.size();
      store_->extra.append(pair.value);
      const std::string_view extra = store_->extra;
      store_->Add(extra.substr(key_at, pair.key.size()), file_size + key_at,
                  extra.substr(value_at, pair.value.size()), file_size + value_at, pair.key_offset);
    }

   private:
    Store* store_;
  };

  auto store = std::make_shared<Store>();
  store->bytes = std::move(bytes);
  StoreFiller filler(store.get());
  if (!ReadHashFilePairs(store->bytes, &filler)) {
    records.format_ = IndexFormat::kNotHashFile;
    return records;
  }
  // The extra texts are small beside the file; keeping their spare room
  // would not be.
  store->extra.shrink_to_fit();
  store->entries.shrink_to_fit();
  records.format_ = IndexFormat::kHashFile;
  records.store_ = std::move(store);
  return records;
}

IndexRecords IndexRecords::Parse(std::string_view bytes) { return FromBytes(std::string(bytes)); }

IndexRecords IndexRecords::Read(DosFileSystem& fs, std::string_view path) {
  std::unique_ptr<FileHandle> file;
  if (!fs.OpenRead(path, &file).ok()) return {};
  return Read(*file);
}

IndexRecords IndexRecords::Read(FileHandle& file) {
  std::int64_t size = 0;
  if (!file.Size(&size).ok() || size < 0) return {};
  if (static_cast<std::uint64_t>(size) > kLargestIndex) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t read = 0;
  while (read < bytes.size()) {
    std::size_t got = 0;
    if (!file.Read(bytes.data() + read, bytes.size() - read, &got).ok()) return {};
    if (got == 0) break;
    read += got;
  }
  // A file that shrank while it was read is taken as far as it went.
  bytes.resize(read);
  return FromBytes(std::move(bytes));
}

std::size_t IndexRecords::size() const { return store_ ? store_->entries.size() : 0; }

IndexRecord IndexRecords::operator[](std::size_t i) const {
  const Store::Entry& entry = store_->entries[i];
  IndexRecord record;
  record.url = store_->View(entry.url);
  record.file_name = store_->View(entry.name);
  record.mime_type = store_->View(entry.mime);
  record.content_length = entry.content_length;
  record.last_modified = entry.last_modified;
  record.last_visited = entry.last_visited;
  record.expires = entry.expires;
  record.version = entry.version;
  return record;
}

bool IndexRecords::FindByUrl(std::string_view url, IndexRecord* record) const {
  if (!store_) return false;
  const Store& store = *store_;
  auto url_of = [&store](std::size_t i) { return store.Url(i); };
  std::call_once(store.url_table_built,
                 [&] { store.url_table.Build(store.entries.size(), false, url_of); });
  const std::ptrdiff_t found = store.url_table.Find(url, url_of);
  if (found < 0) return false;
  if (record != nullptr) *record = (*this)[static_cast<std::size_t>(found)];
  return true;
}

bool IndexRecords::FindByFileName(std::string_view name, IndexRecord* record) const {
  if (!store_) return false;
  const Store& store = *store_;
  auto name_of = [&store](std::size_t i) { return store.Name(i); };
  std::call_once(store.name_table_built,
                 [&] { store.name_table.Build(store.entries.size(), true, name_of); });
  const std::ptrdiff_t found = store.name_table.Find(name, name_of);
  if (found < 0) return false;
  if (record != nullptr) *record = (*this)[static_cast<std::size_t>(found)];
  return true;
}

bool IndexRecords::FindUrlContaining(std::string_view text, IndexRecord* record) const {
  if (!store_ || text.empty()) return false;
  const Store& store = *store_;
  std::call_once(store.file_order_built, [&store] {
    store.file_order.resize(store.entries.size());
    for (std::size_t i = 0; i < store.file_order.size(); ++i) {
      store.file_order[i] = static_cast<std::uint32_t>(i);
    }
    std::stable_sort(store.file_order.begin(), store.file_order.end(),
                     [&store](std::uint32_t a, std::uint32_t b) {
                       return store.entries[a].url_offset < store.entries[b].url_offset;
                     });
  });
  // The URLs lie apart in the file, so the first URL in file order that holds
  // the text holds its first occurrence among them.
  for (std::uint32_t i : store.file_order) {
    const std::string_view url = store.Url(i);
    if (url.size() >= text.size() &&
        memmem(url.data(), url.size(), text.data(), text.size()) != nullptr) {
      if (record != nullptr) *record = (*this)[i];
      return true;
    }
  }
  return false;
}

}  // namespace ovelin
