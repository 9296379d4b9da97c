/*
 * Loads a hash database library at run time and drives its dbopen interface to turn key/value
 * records into the bytes of a hash file and back. The library works only on files, so both
 * directions go through a temporary file: MakeHashFile creates the file, puts every record, closes
 * it and reads the bytes back, while ReadHashFile writes the bytes out, opens them read-only and
 * walks every record with seq. The library is looked up once per process and its error text is
 * kept for later calls.
 */
#include "cache/sample_cache_db.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ovelin {

namespace {

// The library's interface as dbopen(3) and hash(3) document it, in the
// layout of its <db.h>.
namespace db185 {

// A pointer and byte count pair; the data need not end in a NUL.
struct DBT {
  void* data;
  std::size_t size;
};

enum DBTYPE { DB_BTREE, DB_HASH, DB_RECNO };

// seq() flags.
constexpr unsigned kFirst = 3;
constexpr unsigned kNext = 7;

// Calls go through this table of function pointers, so its field order must match the library's
// own struct.
struct DB {
  DBTYPE type;
  int (*close)(DB* db);
  int (*del)(const DB* db, const DBT* key, unsigned flags);
  int (*get)(const DB* db, const DBT* key, DBT* data, unsigned flags);
  int (*put)(const DB* db, DBT* key, const DBT* data, unsigned flags);
  int (*seq)(const DB* db, DBT* key, DBT* data, unsigned flags);
  int (*sync)(const DB* db, unsigned flags);
  void* internal;
  int (*fd)(const DB* db);
};

// Passed to dbopen as openinfo; field order and types must match the library's struct.
struct HASHINFO {
  unsigned bsize;
  unsigned ffactor;
  unsigned nelem;
  unsigned cachesize;
  std::uint32_t (*hash)(const void* data, std::size_t size);
  int lorder;
};

using DbOpen = DB* (*)(const char* file, int flags, int mode, DBTYPE type, const void* openinfo);

}  // namespace db185

// Loaded by this exact file name through the dynamic loader search path.
constexpr char kLibrary[] = "libdb.so.2";
constexpr unsigned kPageSize = 4096;
// Byte-order codes for lorder: little-endian, and big-endian below.
constexpr int kLittleEndian = 1234;
constexpr int kBigEndian = 4321;

// The library, loaded on first use and kept for the life of the process.
struct Library {
  db185::DbOpen dbopen = nullptr;
  std::string error;
};

const Library& LoadedLibrary() {
  // A function-local static runs this loader once, even under concurrent calls. The handle is
  // never closed, so dbopen stays valid for the life of the process.
  static const Library library = [] {
    Library loaded;
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // dlerror's message, for later reports through HostFileLibraryAvailable-style callers.
      loaded.error = dlerror();
      return loaded;
    }
    void* symbol = dlsym(handle, "dbopen");
    if (symbol == nullptr) {
      loaded.error = std::string(kLibrary) + " has no dbopen";
      return loaded;
    }
    loaded.dbopen = reinterpret_cast<db185::DbOpen>(symbol);
    return loaded;
  }();
  return library;
}

// Reads errno at once, so it must be called right after the call that failed.
Status HostError(const std::string& what) {
  return Status::Error(Status::Code::kIoError, what + ": " + std::strerror(errno));
}

// A file of its own in the temporary directory, removed when this goes.
class TemporaryFile {
 public:
  TemporaryFile() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "ovelin-fatdb-XXXXXX").string();
    if (error) pattern = "/tmp/ovelin-fatdb-XXXXXX";
    // mkstemp fills in the X's and creates the file; only the path is kept and the descriptor is
    // closed, so the library reopens it by name.
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      close(fd);
      path_ = pattern;
    }
  }
  ~TemporaryFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Empty when no file could be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// While it lives, memory from malloc comes zeroed. The library takes its
// page buffers from malloc and writes them whole, so unused parts of a new
// page would otherwise carry whatever this process freed before, and the
// same seed would not give the same file.
class ZeroedAllocations {
 public:
#if defined(__GLIBC__)
  // glibc fills new blocks with the complement of the perturb byte, 0xFF giving zeros; a value of
  // 0 turns this off again. Other C libraries get no such setting.
  ZeroedAllocations() { mallopt(M_PERTURB, 0xFF); }
  ~ZeroedAllocations() { mallopt(M_PERTURB, 0); }
#endif
  ZeroedAllocations(const ZeroedAllocations&) = delete;
  ZeroedAllocations& operator=(const ZeroedAllocations&) = delete;
};

Status ReadWhole(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  // The stream state is checked afterwards, so an open failure is reported as a read failure.
  contents << in.rdbuf();
  if (!in) return Status::Error(Status::Code::kIoError, "cannot read " + path);
  *bytes = std::move(contents).str();
  return Status::Ok();
}

Status WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after close, so an error while flushing is caught too.
  out.close();
  if (!out) return Status::Error(Status::Code::kIoError, "cannot write " + path);
  return Status::Ok();
}

}  // namespace

bool HashFileLibraryAvailable(std::string* why) {
  const Library& library = LoadedLibrary();
  // why is written only on failure and may be null.
  if (library.dbopen == nullptr && why != nullptr) *why = library.error;
  return library.dbopen != nullptr;
}

Status MakeHashFile(std::span<const HashRecord> records, const HashFileLayout& layout,
                    std::string* bytes) {
  const Library& library = LoadedLibrary();
  if (library.dbopen == nullptr) return Status::Error(Status::Code::kNotFound, library.error);
  const TemporaryFile file;
  if (file.path().empty()) return HostError("cannot make a temporary file");

  {
    const ZeroedAllocations zeroed;
    // A page size of 0 falls back to 4096; no cache size and no hash function are passed.
    const db185::HASHINFO info{layout.page_size != 0 ? layout.page_size : kPageSize,
                               layout.fill_factor,
                               layout.expected_records,
                               0,
                               nullptr,
                               layout.big_endian ? kBigEndian : kLittleEndian};
    // O_TRUNC clears the empty file that mkstemp made; the file is created with owner-only
    // permissions.
    db185::DB* db = library.dbopen(file.path().c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600,
                                   db185::DB_HASH, &info);
    if (db == nullptr) return HostError("cannot create " + file.path());
    for (const HashRecord& record : records) {
      // put() takes the key as writable; it is only read.
      std::string key = record.key;
      std::string value = record.value;
      db185::DBT key_bytes{key.data(), key.size()};
      const db185::DBT value_bytes{value.data(), value.size()};
      if (db->put(db, &key_bytes, &value_bytes, 0) != 0) {
        const Status failed = HostError("cannot store a record in " + file.path());
        db->close(db);
        return failed;
      }
    }
    // The file is complete only once close has flushed it, and the zeroed allocations end with
    // this block, before the bytes are read back.
    if (db->close(db) != 0) return HostError("cannot write " + file.path());
  }
  return ReadWhole(file.path(), bytes);
}

Status ReadHashFile(const std::string& bytes, std::vector<HashRecord>* records) {
  // Cleared first, so a failed call can leave records empty or partly filled.
  records->clear();
  const Library& library = LoadedLibrary();
  if (library.dbopen == nullptr) return Status::Error(Status::Code::kNotFound, library.error);
  const TemporaryFile file;
  if (file.path().empty()) return HostError("cannot make a temporary file");
  Status status = WriteWhole(file.path(), bytes);
  if (!status.ok()) return status;

  db185::DB* db = library.dbopen(file.path().c_str(), O_RDONLY, 0, db185::DB_HASH, nullptr);
  if (db == nullptr) return HostError("cannot open " + file.path() + " as a hash file");
  db185::DBT key{};
  db185::DBT value{};
  // seq returns 0 for each record, a positive value at the end and a negative value on error. Each
  // key and value is copied at once, before the next call reuses them.
  int result = db->seq(db, &key, &value, db185::kFirst);
  while (result == 0) {
    records->push_back({std::string(static_cast<const char*>(key.data), key.size),
                        std::string(static_cast<const char*>(value.data), value.size)});
    result = db->seq(db, &key, &value, db185::kNext);
  }
  // Reaching the end is success; only a negative result counts as a read error.
  if (result < 0) status = HostError("cannot read " + file.path());
  db->close(db);
  return status;
}

}  // namespace ovelin
