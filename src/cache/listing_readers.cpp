#include "cache/listing_readers.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "cache/cache_listing.h"
#include "cache/document_probes.h"

namespace ovelin {

// The file system as the readers see it: every read fails once the readers
// are told to end, so that a reader in the middle of a long file lets go at
// its next block instead of holding up the end of a stopped listing.
class ListingReaders::CancellableFs : public DosFileSystem {
 public:
  CancellableFs(DosFileSystem& fs, const std::atomic<bool>& cancelled)
      : fs_(fs), cancelled_(cancelled) {}

  Status OpenRead(std::string_view path, std::unique_ptr<FileHandle>* file) override {
    if (cancelled_.load(std::memory_order_relaxed)) return Cancelled();
    std::unique_ptr<FileHandle> opened;
    Status status = fs_.OpenRead(path, &opened);
    if (status.ok()) *file = std::make_unique<Handle>(std::move(opened), cancelled_);
    return status;
  }

  // The probes only open and read; the rest is passed on as it is.
  bool FileExists(std::string_view path) override { return fs_.FileExists(path); }
  Status FileSize(std::string_view path, std::int64_t* size) override {
    return fs_.FileSize(path, size);
  }
  Status CreateTruncate(std::string_view path, std::unique_ptr<FileHandle>* file) override {
    return fs_.CreateTruncate(path, file);
  }
  Status CreateNew(std::string_view path, std::unique_ptr<FileHandle>* file) override {
    return fs_.CreateNew(path, file);
  }
  Status Remove(std::string_view path) override { return fs_.Remove(path); }
  Status Rename(std::string_view from, std::string_view to) override {
    return fs_.Rename(from, to);
  }
  std::unique_ptr<DirSearch> FindFiles(std::string_view pattern, std::uint8_t mask) override {
    return fs_.FindFiles(pattern, mask);
  }
  std::optional<std::string> HostPath(std::string_view path) override { return fs_.HostPath(path); }

  class Handle : public FileHandle {
   public:
    Handle(std::unique_ptr<FileHandle> file, const std::atomic<bool>& cancelled)
        : file_(std::move(file)), cancelled_(cancelled) {}
    Status Read(void* buffer, std::size_t count, std::size_t* read) override {
      *read = 0;
      if (cancelled_.load(std::memory_order_relaxed)) return Cancelled();
      return file_->Read(buffer, count, read);
    }
    Status Write(const void* buffer, std::size_t count, std::size_t* written) override {
      return file_->Write(buffer, count, written);
    }
    Status Seek(std::int64_t offset) override { return file_->Seek(offset); }
    Status Size(std::int64_t* size) override { return file_->Size(size); }
    Status Close() override { return file_->Close(); }

   private:
    std::unique_ptr<FileHandle> file_;
    const std::atomic<bool>& cancelled_;
  };

 private:
  static Status Cancelled() { return Status::Error(Status::Code::kIoError, "Listing stopped"); }

  DosFileSystem& fs_;
  const std::atomic<bool>& cancelled_;
};

ListingReaders::ListingReaders(DosFileSystem& fs, DirSearch& search, std::string_view dir,
                               int threads)
    : fs_(std::make_unique<CancellableFs>(fs, cancelled_)),
      search_(search),
      dir_(dir),
      owner_prober_(std::make_unique<Prober>(*this)) {
  // With no threads the owner takes on every name itself, in TakeOldest.
  threads_.reserve(static_cast<std::size_t>(std::max(threads, 0)));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

ListingReaders::~ListingReaders() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    cancelled_.store(true, std::memory_order_relaxed);
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

int ListingReaders::DefaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

void ListingReaders::Submit(DirName name, std::shared_ptr<const ListingFilter> filter) {
  if (submitted_.empty() || submitted_.back()->items.size() == kBatch ||
      submitted_.back()->filter != filter) {
    auto job = std::make_shared<Job>();
    job->items.reserve(kBatch);
    job->filter = std::move(filter);
    submitted_.push_back(std::move(job));
  }
  submitted_.back()->items.push_back({std::move(name), {}});
}

void ListingReaders::Flush() {
  bool idle = false;
  {
    const std::lock_guard lock(mutex_);
    idle = FlushLocked();
  }
  // Waking a reader costs system calls; a busy one comes back by itself.
  if (idle) work_.notify_all();
}

bool ListingReaders::FlushLocked() {
  for (std::shared_ptr<Job>& job : submitted_) jobs_.push_back(std::move(job));
  submitted_.clear();
  return idle_ > 0;
}

// What each thread that reads uses on its own: probes (their buffers and
// LastMatchOffset are per file, and their messages are kept for the owner to
// show in order) and a buffer for paths.
class ListingReaders::Prober {
 public:
  explicit Prober(ListingReaders& readers)
      : readers_(readers), probes_(*readers.fs_, [this](std::string_view text) {
          messages_->push_back(std::string(text));
        }) {}

  ProbeOutcome Run(Item& item, const std::shared_ptr<const ListingFilter>& handed) {
    ProbeOutcome outcome;
    outcome.filter = handed;
    std::unique_ptr<FileHandle> opened;
    outcome.exists = readers_.search_.Look(item.name, &outcome.entry, &opened);
    const ListingFilter& filter = *handed;
    if (!outcome.exists || IsSkippedListingName(item.name.name) ||
        HasUnlistedExtension(item.name.name) ||
        !WithinDateBounds(ListingDate(outcome.entry.time), filter.since, filter.before)) {
      return outcome;
    }
    outcome.probed = true;
    messages_ = &outcome.messages;
    // A file opened by the directory search is read as it stands; it too
    // lets go once the readers are told to end.
    std::optional<CancellableFs::Handle> file;
    if (opened) file.emplace(std::move(opened), readers_.cancelled_);
    FileHandle* given = file ? &*file : nullptr;
    // The path names the file in messages, and opens it when the search did
    // not; made in a buffer kept from file to file.
    path_.assign(readers_.dir_);
    path_ += '\\';
    path_ += outcome.entry.name.view();
    if (!filter.text.empty()) {
      outcome.matched = probes_.FileContainsText(path_, filter.text, filter.case_sensitive, given);
      if (outcome.matched && given != nullptr && !given->Seek(0).ok()) given = nullptr;
    }
    if (outcome.matched) outcome.title = probes_.DocumentTitle(path_, given);
    return outcome;
  }

 private:
  ListingReaders& readers_;
  std::vector<std::string>* messages_ = nullptr;
  std::string path_;
  DocumentProbes probes_;
};

std::shared_ptr<ListingReaders::Job> ListingReaders::ClaimNext() {
  while (next_ < jobs_.size() && jobs_[next_]->state != State::kQueued) ++next_;
  if (next_ == jobs_.size()) return nullptr;
  std::shared_ptr<Job> job = jobs_[next_++];
  job->state = State::kRunning;
  return job;
}

void ListingReaders::RunClaimed(Prober& prober, const std::shared_ptr<Job>& job,
                                std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  for (Item& item : job->items) item.outcome = prober.Run(item, job->filter);
  lock.lock();
  job->state.store(State::kDone, std::memory_order_release);
  if (waiting_ && !jobs_.empty() && job == jobs_.front()) done_.notify_one();
}

bool ListingReaders::TakeOldest(ProbeOutcome* outcome, const std::function<bool()>& keep_waiting,
                                int wait_slice_ms) {
  // Most names are done by the time the listing reaches them: only the owner
  // takes jobs out of jobs_, so it reads the oldest without the lock.
  if (!jobs_.empty() && jobs_.front()->state.load(std::memory_order_acquire) == State::kDone) {
    TakeItem(outcome);
    return true;
  }
  using Clock = std::chrono::steady_clock;
  const auto slice = std::chrono::milliseconds(wait_slice_ms);
  std::unique_lock lock(mutex_);
  if (jobs_.empty() && FlushLocked()) work_.notify_all();
  const std::shared_ptr<Job> job = jobs_.front();
  if (job->state == State::kQueued) {
    // Taking it on here costs no more than waiting for a reader to wake.
    job->state = State::kRunning;
    ++next_;
    RunClaimed(*owner_prober_, job, lock);
  }
  Clock::time_point asked;
  if (job->state != State::kDone) asked = Clock::now();
  while (job->state != State::kDone) {
    // A later name that no reader has begun is taken on here meanwhile:
    // sleeping until the oldest is done, and being woken, would cost two
    // system calls for every file.
    if (std::shared_ptr<Job> other = ClaimNext()) {
      RunClaimed(*owner_prober_, other, lock);
    } else {
      waiting_ = true;
      done_.wait_until(lock, asked + slice, [&job] { return job->state == State::kDone; });
      waiting_ = false;
    }
    if (job->state == State::kDone || Clock::now() < asked + slice) continue;
    lock.unlock();
    const bool wait_on = keep_waiting();
    lock.lock();
    asked = Clock::now();
    if (!wait_on && job->state != State::kDone) {
      PopOldest();
      return false;
    }
  }
  lock.unlock();
  TakeItem(outcome);
  return true;
}

void ListingReaders::TakeItem(ProbeOutcome* outcome) {
  Job& job = *jobs_.front();
  *outcome = std::move(job.items[taken_++].outcome);
  if (taken_ < job.items.size()) return;
  const std::lock_guard lock(mutex_);
  PopOldest();
}

void ListingReaders::PopOldest() {
  jobs_.pop_front();
  taken_ = 0;
  if (next_ > 0) --next_;
}

void ListingReaders::Run() {
  Prober prober(*this);
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Job> job = ending_ ? nullptr : ClaimNext();
    if (job == nullptr) {
      if (ending_) return;
      ++idle_;
      work_.wait(lock, [this] {
        return ending_ ||
               std::any_of(jobs_.begin() + static_cast<std::ptrdiff_t>(next_), jobs_.end(),
                           [](const auto& queued) { return queued->state == State::kQueued; });
      });
      --idle_;
      continue;
    }
    RunClaimed(prober, job, lock);
  }
}

}  // namespace ovelin
