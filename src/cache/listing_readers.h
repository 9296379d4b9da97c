// The reading half of a cache listing: a few threads that look at the
// directory entries a listing will need next (kind, size and date, as the
// directory search gives them) and probe their files (the text filter, then
// the title) while the listing itself, on the user-interface thread, adds the
// lines of the entries before them. Results are taken back strictly in the
// order the names were handed in, so the list, the counters and the messages
// come out as if every entry had been looked at and probed in turn on the
// listing's own thread.
#ifndef OVELIN_CACHE_LISTING_READERS_H_
#define OVELIN_CACHE_LISTING_READERS_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cache/cache_listing.h"
#include "platform/dosfs.h"
#include "platform/text.h"

namespace ovelin {

// What the readers found for one name.
struct ProbeOutcome {
  // The filters the name was handed on with; the file is probed only when
  // the listing lists it (not skipped, no image or index) and its date lies
  // within their bounds.
  std::shared_ptr<const ListingFilter> filter;
  // False when the search would skip the name (it is no file of the folder,
  // or is gone); nothing below is then set.
  bool exists = false;
  DirEntry entry;
  // True when the file was probed with the filter handed in.
  bool probed = false;
  // False when a text was asked for and the file does not hold it; the file
  // then has no title probed.
  bool matched = true;
  ShortString title;
  // The messages the probes would have shown, in their order.
  std::vector<std::string> messages;
};

class ListingReaders {
 public:
  // threads readers (none: the owner does their work) of the names of
  // search, which lists the folder dir ("c:\netscape\cache"); fs must allow
  // OpenRead and reads from these threads while the owner goes on using it.
  // search, dir and fs must outlive the readers.
  ListingReaders(DosFileSystem& fs, DirSearch& search, std::string_view dir, int threads);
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

  // Queues name, read by search's NextName: it is looked at (DirSearch::Look),
  // and when it is a file that the listing lists and filter lets through,
  // probed (FileContainsText for a text, then, when that holds,
  // DocumentTitle). The readers see the names submitted at the next Flush(),
  // which the owner calls once it has submitted a batch.
  void Submit(DirName name, std::shared_ptr<const ListingFilter> filter);
  void Flush();

  // Takes back the oldest name submitted and not yet taken, and true. A name
  // no reader has begun is looked at and probed here; while a reader is still
  // at it, the caller reads later names that no reader has begun, and
  // keep_waiting runs every wait_slice_ms or so. When keep_waiting returns
  // false the name is given up: false.
  bool TakeOldest(ProbeOutcome* outcome, const std::function<bool()>& keep_waiting,
                  int wait_slice_ms);

 private:
  enum class State { kQueued, kRunning, kDone };
  struct Item {
    DirName name;
    ProbeOutcome outcome;
  };
  // A few names in a row, handed on, run and taken back together: a lock
  // taken for every one of 100,000 names costs more than reading them.
  struct Job {
    std::vector<Item> items;
    std::shared_ptr<const ListingFilter> filter;
    // Set under mutex_; read without it by the owner, which alone takes
    // jobs out of jobs_. The items are the owner's once it reads kDone.
    std::atomic<State> state{State::kQueued};
  };
  static constexpr std::size_t kBatch = 8;
  class CancellableFs;
  class Prober;

  // A reader's loop.
  void Run();
  // The oldest job no one has begun, now running; nullptr when none. Under
  // mutex_.
  std::shared_ptr<Job> ClaimNext();
  // Forgets the oldest job. Under mutex_.
  void PopOldest();
  // Takes the next item of the oldest job, which is done; forgets the job
  // after its last item. Outside mutex_.
  void TakeItem(ProbeOutcome* outcome);
  // Hands the submitted jobs on. Under mutex_; true when a reader waits.
  bool FlushLocked();
  // Runs a claimed job outside the lock and records its outcome.
  void RunClaimed(Prober& prober, const std::shared_ptr<Job>& job,
                  std::unique_lock<std::mutex>& lock);

  std::unique_ptr<CancellableFs> fs_;
  DirSearch& search_;
  std::string dir_;
  // The owner's own probes, for the names it takes on while it waits.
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
  // The items of jobs_.front() taken back so far; the owner's alone.
  std::size_t taken_ = 0;
  bool ending_ = false;
  // Readers waiting for work, and whether the owner waits for the oldest job.
  int idle_ = 0;
  bool waiting_ = false;
  std::atomic<bool> cancelled_{false};
  std::vector<std::thread> threads_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_LISTING_READERS_H_
