// The reading half of a cache listing: a few threads that probe the files a
// listing will need next (the text filter, then the title) while the listing
// itself, on the user-interface thread, adds the lines of the files before
// them. Results are taken back strictly in the order the files were handed
// in, so the list, the counters and the messages come out as if every file
// had been probed in turn on the listing's own thread.
#ifndef OVELIN_CACHE_LISTING_READERS_H_
#define OVELIN_CACHE_LISTING_READERS_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfs.h"
#include "platform/text.h"

namespace ovelin {

// What the probes found in one file.
struct ProbeOutcome {
  // False when a text was asked for and the file does not hold it; the file
  // then has no title probed.
  bool matched = true;
  ShortString title;
  // The messages the probes would have shown, in their order.
  std::vector<std::string> messages;
};

class ListingReaders {
 public:
  // threads readers over fs, which must allow OpenRead and reads from these
  // threads while the owner goes on using it.
  ListingReaders(DosFileSystem& fs, int threads);
  // Drops what is still queued, breaks off the reads in progress (a file in
  // the middle of a long read stops at its next block) and waits for the
  // readers to end.
  ~ListingReaders();
  ListingReaders(const ListingReaders&) = delete;
  ListingReaders& operator=(const ListingReaders&) = delete;

  // As many readers as the processor has cores, at least one and at most
  // four: reading a warm cache is bound by the processor, a cold one by the
  // disk, where more readers only queue.
  static int DefaultThreads();

  // Queues the probes of the file name in the folder dir (which must outlive
  // the readers): FileContainsText for text (none when text is empty), then,
  // when that holds, DocumentTitle. file, when given, is the file opened
  // already, and is read instead of opening it by its path.
  // The readers see the files submitted at the next Flush(), which the owner
  // calls once it has submitted a batch.
  void Submit(std::string_view dir, const ShortString& name, const ShortString& text,
              bool case_sensitive, std::unique_ptr<FileHandle> file = nullptr);
  void Flush();

  enum class Taken {
    kDone,      // *outcome holds the result
    kYours,     // no reader had begun the file: the caller probes it itself,
                // with the file handed in (in *file)
    kAbandoned  // keep_waiting said no while a reader was still at it
  };
  // Takes back the oldest file submitted and not yet taken. While a reader
  // is still at it, the caller reads later files that no reader has begun,
  // and keep_waiting runs every wait_slice_ms or so; when it returns false
  // the file is given up.
  Taken TakeOldest(ProbeOutcome* outcome, std::unique_ptr<FileHandle>* file,
                   const std::function<bool()>& keep_waiting, int wait_slice_ms);
  // Forgets the oldest file submitted, read or not.
  void DropOldest();

 private:
  enum class State { kQueued, kRunning, kDone, kWithdrawn };
  struct Job {
    std::string_view dir;
    ShortString name;
    ShortString text;
    bool case_sensitive = false;
    std::unique_ptr<FileHandle> file;
    State state = State::kQueued;
    ProbeOutcome outcome;
  };
  class CancellableFs;
  class Prober;

  // A reader's loop.
  void Run();
  // The oldest job no one has begun, now running; nullptr when none. Under
  // mutex_.
  std::shared_ptr<Job> ClaimNext();
  // Forgets the oldest job. Under mutex_.
  void PopOldest();
  // Hands the submitted jobs on. Under mutex_; true when a reader waits.
  bool FlushLocked();
  // Probes a claimed job outside the lock and records its outcome.
  void RunClaimed(Prober& prober, const std::shared_ptr<Job>& job,
                  std::unique_lock<std::mutex>& lock);

  std::unique_ptr<CancellableFs> fs_;
  // The owner's own probes, for the files it reads while it waits.
  std::unique_ptr<Prober> owner_prober_;
  std::mutex mutex_;
  std::condition_variable work_;  // a job was queued, or the readers end
  std::condition_variable done_;  // a job is done
  // Submitted by the owner, not yet handed on; the owner's alone.
  std::vector<std::shared_ptr<Job>> submitted_;
  // Jobs in order of submission; front() is the oldest not yet taken.
  // Shared pointers, so that a reader keeps its job while the owner drops it.
  std::deque<std::shared_ptr<Job>> jobs_;
  // How many of jobs_ the readers have looked at from the front.
  std::size_t next_ = 0;
  bool ending_ = false;
  // Readers waiting for work, and whether the owner waits for the oldest job.
  int idle_ = 0;
  bool waiting_ = false;
  std::atomic<bool> cancelled_{false};
  std::vector<std::thread> threads_;
};

// The entries of a directory search, taken on a thread of their own a few
// batches ahead of the listing: for a folder of 100,000 files the look at
// each entry's kind, size and date costs the listing's thread as much as
// adding its line.
class EntryPrefetch {
 public:
  // search must outlive this object and is used by its thread only.
  explicit EntryPrefetch(DirSearch& search);
  // Stops taking entries and waits for the thread.
  ~EntryPrefetch();
  EntryPrefetch(const EntryPrefetch&) = delete;
  EntryPrefetch& operator=(const EntryPrefetch&) = delete;

  // The next entry, in the search's order, with its file when the search
  // opened it (DirSearch::TakeFile); false after the last.
  bool Next(DirEntry* entry, std::unique_ptr<FileHandle>* file);

 private:
  // Few entries ahead: the search closes its folder after its last entry,
  // and the files still to be read then are opened by their whole path.
  static constexpr std::size_t kBatch = 32;
  static constexpr std::size_t kBatchesAhead = 2;
  static constexpr std::chrono::milliseconds kLongWait{5};

  void Run();

  DirSearch& search_;
  std::mutex mutex_;
  std::condition_variable changed_;
  struct Found {
    DirEntry entry;
    std::unique_ptr<FileHandle> file;
  };
  std::deque<std::vector<Found>> batches_;  // filled, not yet taken
  bool ended_ = false;
  bool stopping_ = false;
  std::atomic<bool> consumer_waits_{false};
  bool producer_waits_ = false;
  std::vector<Found> taking_;  // the batch being handed out
  std::size_t taken_ = 0;
  std::thread thread_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_LISTING_READERS_H_
