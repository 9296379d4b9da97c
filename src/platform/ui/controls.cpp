#include "platform/ui/controls.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/status.h"

namespace ovelin::ui {

// ---- Control ----------------------------------------------------------------

Control::Control(Form* form, ControlKind kind, std::string name, Rect bounds)
    : form_(form), kind_(kind), name_(std::move(name)), bounds_(bounds) {
  if (form_ != nullptr && kind_ != ControlKind::kForm) form_->Register(this);
}

void Control::Notify(Change change) {
  if (observer_ != nullptr) observer_->ControlChanged(*this, change);
}

void Control::RunEvent(const Handler& handler) { form_->app().RunEvent(handler); }

void Control::SetBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Notify(Change::kBounds);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Change::kVisible);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(kind_ == ControlKind::kTimer ? Change::kTimer : Change::kEnabled);
}

void Control::SetHint(std::string_view hint) {
  if (hint_ == hint) return;
  hint_ = hint;
  Notify(Change::kHint);
}

void Control::SetCaption(std::string_view caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Notify(Change::kCaption);
}

void Control::SetFont(const Font& font) {
  if (font == font_) return;
  font_ = font;
  Notify(Change::kFont);
}

void Control::Click() {
  if (!enabled_ || !OnClick) return;
  RunEvent(OnClick);
}

void Control::DoubleClick() {
  if (!enabled_ || !OnDblClick) return;
  RunEvent(OnDblClick);
}

char Control::KeyPress(char key) {
  if (!enabled_) return key;
  Form& owner = kind_ == ControlKind::kForm ? static_cast<Form&>(*this) : *form_;
  // The form sees the key first when it previews keys.
  if (&owner != this && owner.key_preview && owner.OnKeyPress) {
    RunEvent([&] { owner.OnKeyPress(key); });
    if (key == 0) return 0;
  }
  if (OnKeyPress) RunEvent([&] { OnKeyPress(key); });
  return key;
}

void Control::MouseDown(MouseButton button, int x, int y) {
  if (enabled_ && OnMouseDown) RunEvent([&] { OnMouseDown(button, x, y); });
}

void Control::MouseMove(int x, int y) {
  if (enabled_ && OnMouseMove) RunEvent([&] { OnMouseMove(x, y); });
}

void Control::MouseUp(MouseButton button, int x, int y) {
  if (enabled_ && OnMouseUp) RunEvent([&] { OnMouseUp(button, x, y); });
}

// ---- Simple controls --------------------------------------------------------

Button::Button(Form& form, std::string name, Rect bounds, std::string_view caption)
    : Control(&form, ControlKind::kButton, std::move(name), bounds) {
  SetCaption(caption);
}

void Button::SetPicture(std::string picture) {
  if (picture == picture_) return;
  picture_ = std::move(picture);
  Notify(Change::kPicture);
}

void Button::Click() {
  if (!enabled()) return;
  if (modal_result_ != kMrNone) form().SetModalResult(modal_result_);
  if (OnClick) RunEvent(OnClick);
}

Label::Label(Form& form, std::string name, Rect bounds, std::string_view caption)
    : Control(&form, ControlKind::kLabel, std::move(name), bounds) {
  SetCaption(caption);
  SetTabStop(false);
}

Bevel::Bevel(Form& form, std::string name, Rect bounds)
    : Control(&form, ControlKind::kBevel, std::move(name), bounds) {
  SetTabStop(false);
}

Panel::Panel(Form& form, std::string name, Rect bounds)
    : Control(&form, ControlKind::kPanel, std::move(name), bounds) {
  SetTabStop(false);
}

Edit::Edit(Form& form, std::string name, Rect bounds, std::string_view text)
    : Control(&form, ControlKind::kEdit, std::move(name), bounds), text_(text) {}

void Edit::SetText(std::string_view text) {
  if (text_ == text) return;
  text_ = text;
  Notify(Change::kText);
  if (OnChange) OnChange();
}

void Edit::SetReadOnly(bool read_only) {
  if (read_only == read_only_) return;
  read_only_ = read_only;
  Notify(Change::kReadOnly);
}

void Edit::UserSetText(std::string_view text) {
  if (text_ == text) return;
  text_ = text;
  Notify(Change::kText);
  if (OnChange) RunEvent(OnChange);
}

ComboBox::ComboBox(Form& form, std::string name, Rect bounds)
    : Control(&form, ControlKind::kComboBox, std::move(name), bounds) {}

void ComboBox::SetItems(std::vector<ShortString> items) {
  items_ = std::move(items);
  Notify(Change::kItems);
}

void ComboBox::SetText(std::string_view text) {
  if (text_ == text) return;
  text_ = text;
  Notify(Change::kText);
}

void ComboBox::UserSetText(std::string_view text) {
  if (text_ == text) return;
  text_ = text;
  Notify(Change::kText);
  if (OnChange) RunEvent(OnChange);
}

void ComboBox::UserSelect(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  text_ = items_[static_cast<std::size_t>(index)];
  Notify(Change::kText);
  if (OnChange) RunEvent(OnChange);
}

CheckBox::CheckBox(Form& form, std::string name, Rect bounds, std::string_view caption)
    : Control(&form, ControlKind::kCheckBox, std::move(name), bounds) {
  SetCaption(caption);
}

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Notify(Change::kChecked);
}

void CheckBox::Click() {
  if (!enabled()) return;
  SetChecked(!checked_);
  if (OnClick) RunEvent(OnClick);
}

RadioGroup::RadioGroup(Form& form, std::string name, Rect bounds, std::string_view caption)
    : Control(&form, ControlKind::kRadioGroup, std::move(name), bounds) {
  SetCaption(caption);
}

void RadioGroup::SetItems(std::vector<ShortString> items) {
  items_ = std::move(items);
  if (item_index_ >= static_cast<int>(items_.size())) item_index_ = -1;
  Notify(Change::kItems);
}

void RadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  Notify(Change::kItemIndex);
}

void RadioGroup::UserSelect(int index) {
  if (!enabled()) return;
  SetItemIndex(index);
  if (OnClick) RunEvent(OnClick);
}

// ---- ListBox ----------------------------------------------------------------

// Items are ordered by chunks of item ids: an insert moves at most one
// chunk's entries, and the chunks' sizes are summed in a tree, so 100,000
// sorted inserts cost milliseconds, not the seconds of one big array. Beside
// each id the chunk keeps the item's first 16 bytes as a sort key, and each
// chunk's last key is kept in one small array, so that the sorted place is
// found in small arrays (a found-list line's key is its date); only items
// with equal keys are compared whole. The texts lie end to end in blocks
// that never move, so that a line costs no allocation of its own.
struct ListBox::Storage {
  static constexpr std::size_t kMaxChunk = 256;

  // An item's first 16 bytes as a sort key (TextSortKey).
  using Key = std::array<std::uint64_t, 2>;
  static Key KeyOf(std::string_view text) { return TextSortKey<2>(text); }

  // Consecutive items, with their keys at the same offsets.
  struct Chunk {
    std::vector<Key> keys;
    std::vector<std::uint32_t> ids;
  };
  // Where an item's text lies in texts.
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  // Texts end to end in blocks; a text never spans two, and storing one
  // never copies the others.
  struct Texts {
    static constexpr std::uint32_t kBlockBits = 16;
    static constexpr std::uint32_t kBlock = 1u << kBlockBits;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::uint32_t used = 0;  // bytes used of the last block

    // Returns where text went.
    std::uint32_t Append(std::string_view text) {
      if (blocks.empty() || used + text.size() > kBlock) {
        blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
        used = 0;
      }
      const auto offset = static_cast<std::uint32_t>((blocks.size() - 1) * kBlock + used);
      if (!text.empty()) std::memcpy(blocks.back().get() + used, text.data(), text.size());
      used += static_cast<std::uint32_t>(text.size());
      return offset;
    }
    std::string_view At(const Span& span) const {
      if (span.size == 0) return {};
      return {blocks[span.offset >> kBlockBits].get() + (span.offset & (kBlock - 1)), span.size};
    }
    // Bytes taken, with the ends of blocks left free.
    std::size_t Taken() const { return blocks.size() * kBlock; }
  };

  Texts texts;
  std::vector<Span> spans;  // by item id
  std::vector<std::uint32_t> free_ids;
  // Bytes of texts that no item uses any more (deleted or replaced items).
  std::size_t unused = 0;
  std::vector<Chunk> chunks;
  std::vector<Key> last_keys;  // each chunk's last key
  // Lines added but not yet placed (AddBatched), in their order of arrival;
  // their texts are stored already.
  struct Batched {
    Key key;
    std::uint32_t id;
  };
  std::vector<Batched> batched;
  // The chunks' sizes as a Fenwick tree (1-based): the index of a chunk's
  // first item, and the chunk of an index, in a few steps.
  std::vector<int> tree;
  int count = 0;
  // The first index of each text with ASCII letters folded, for searches
  // without regard to case: built on the first search and kept up while items
  // are only appended (a rebuild searches its image list before every line it
  // adds), dropped by any other change.
  std::unordered_map<std::string, int> first_of_folded;
  bool folded_valid = false;

  static std::string Folded(std::string_view text) {
    std::string folded(text);
    LowerCaseInPlace(folded.data(), folded.size());
    return folded;
  }
  void NoteAppended(int index) {
    if (folded_valid) first_of_folded.emplace(Folded(Text(chunks.back().ids.back())), index);
  }
  void DropFolded() {
    if (!folded_valid) return;
    first_of_folded.clear();
    folded_valid = false;
  }
  void BuildFolded() {
    int index = 0;
    for (const Chunk& chunk : chunks) {
      for (std::uint32_t id : chunk.ids) first_of_folded.emplace(Folded(Text(id)), index++);
    }
    folded_valid = true;
  }

  // Valid until the texts are compacted, which storing a text may do.
  std::string_view Text(std::uint32_t id) const { return texts.At(spans[id]); }
  std::uint32_t& IdAt(std::pair<std::size_t, std::size_t> place) {
    return chunks[place.first].ids[place.second];
  }

  void StoreText(std::uint32_t id, std::string_view text) {
    if (unused > 64 * 1024 && unused > texts.Taken() / 2) Compact();
    spans[id] = {texts.Append(text), static_cast<std::uint32_t>(text.size())};
  }
  // Drops the bytes no item uses.
  void Compact() {
    Texts kept;
    auto keep = [&](std::uint32_t id) { spans[id].offset = kept.Append(Text(id)); };
    for (const Chunk& chunk : chunks) {
      for (std::uint32_t id : chunk.ids) keep(id);
    }
    for (const Batched& line : batched) keep(line.id);
    texts = std::move(kept);
    unused = 0;
  }
  void ReplaceText(std::uint32_t id, std::string_view text) {
    // Counted after storing: a compaction on the way keeps the old text.
    const std::uint32_t old_size = spans[id].size;
    StoreText(id, text);
    unused += old_size;
  }
  std::uint32_t NewId(std::string_view text) {
    std::uint32_t id;
    if (free_ids.empty()) {
      id = static_cast<std::uint32_t>(spans.size());
      spans.emplace_back();
    } else {
      id = free_ids.back();
      free_ids.pop_back();
    }
    StoreText(id, text);
    return id;
  }

  // The chunk and offset of index (0 <= index <= count); index == count gives
  // the end of the last chunk.
  std::pair<std::size_t, std::size_t> Locate(int index) const {
    if (chunks.empty()) return {0, 0};
    if (index >= count) return {chunks.size() - 1, chunks.back().ids.size()};
    // The number of whole chunks before index, found bit by bit.
    std::size_t before = 0;
    int rest = index;
    std::size_t step = 1;
    while (step * 2 <= chunks.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (before + step <= chunks.size() && tree[before + step] <= rest) {
        before += step;
        rest -= tree[before];
      }
    }
    return {before, static_cast<std::size_t>(rest)};
  }

  int IndexOf(std::pair<std::size_t, std::size_t> place) const {
    int index = static_cast<int>(place.second);
    for (std::size_t i = place.first; i > 0; i &= i - 1) index += tree[i];
    return index;
  }

  void GrowChunk(std::size_t c, int delta) {
    for (std::size_t i = c + 1; i < tree.size(); i += i & (~i + 1)) tree[i] += delta;
  }
  // After chunks came or went.
  void BuildTree() {
    tree.assign(chunks.size() + 1, 0);
    for (std::size_t i = 1; i < tree.size(); ++i) {
      tree[i] += static_cast<int>(chunks[i - 1].ids.size());
      if (const std::size_t parent = i + (i & (~i + 1)); parent < tree.size()) {
        tree[parent] += tree[i];
      }
    }
  }

  void InsertAt(std::pair<std::size_t, std::size_t> place, std::string_view text) {
    const Key key = KeyOf(text);
    if (chunks.empty()) {
      chunks.emplace_back();
      last_keys.push_back(key);
      tree.assign(2, 0);
    }
    const auto [c, offset] = place;
    Chunk& chunk = chunks[c];
    if (offset == chunk.ids.size()) last_keys[c] = key;
    const auto at = static_cast<std::ptrdiff_t>(offset);
    chunk.keys.insert(chunk.keys.begin() + at, key);
    chunk.ids.insert(chunk.ids.begin() + at, NewId(text));
    ++count;
    if (chunk.ids.size() > kMaxChunk) {
      Split(c);
    } else {
      GrowChunk(c, 1);
    }
  }

  void Split(std::size_t c) {
    constexpr auto kHalf = static_cast<std::ptrdiff_t>(kMaxChunk / 2);
    Chunk upper;
    upper.keys.assign(chunks[c].keys.begin() + kHalf, chunks[c].keys.end());
    upper.ids.assign(chunks[c].ids.begin() + kHalf, chunks[c].ids.end());
    chunks[c].keys.resize(kMaxChunk / 2);
    chunks[c].ids.resize(kMaxChunk / 2);
    last_keys[c] = chunks[c].keys.back();
    last_keys.insert(last_keys.begin() + static_cast<std::ptrdiff_t>(c) + 1, upper.keys.back());
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(upper));
    BuildTree();
  }

  void SetKey(std::pair<std::size_t, std::size_t> place, const Key& key) {
    chunks[place.first].keys[place.second] = key;
    if (place.second + 1 == chunks[place.first].keys.size()) last_keys[place.first] = key;
  }

  // Where text goes in sorted order: after every item that sorts before or
  // equal to it.
  std::pair<std::size_t, std::size_t> SortedPlace(std::string_view text) const {
    if (chunks.empty()) return {0, 0};
    const Key key = KeyOf(text);
    // Whether the item at offset of chunk c, with key item_key, sorts after
    // text; the item's text is read only when the keys are equal.
    auto after = [&](const Key& item_key, std::size_t c, std::size_t offset) {
      if (const auto order = key <=> item_key; order != 0) return order < 0;
      return CompareText(text, Text(chunks[c].ids[offset])) < 0;
    };
    const std::size_t last = chunks.size() - 1;
    // Lines that arrive in order go to the end at the cost of one comparison.
    if (!after(last_keys[last], last, chunks[last].ids.size() - 1)) {
      return {last, chunks[last].ids.size()};
    }
    // The first chunk whose last item sorts after text.
    std::size_t lo = 0;
    std::size_t hi = last;
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (after(last_keys[mid], mid, chunks[mid].ids.size() - 1)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    // The first item of that chunk that sorts after text.
    const std::vector<Key>& keys = chunks[lo].keys;
    std::size_t first = 0;
    std::size_t end = keys.size();
    while (first < end) {
      const std::size_t mid = (first + end) / 2;
      if (after(keys[mid], lo, mid)) {
        end = mid;
      } else {
        first = mid + 1;
      }
    }
    return {lo, first};
  }

  // Whether text a sorts after text b; keys first, the texts only when the
  // keys are equal.
  bool SortsAfter(const Key& a_key, std::uint32_t a_id, const Key& b_key,
                  std::uint32_t b_id) const {
    if (const auto order = a_key <=> b_key; order != 0) return order > 0;
    return CompareText(Text(a_id), Text(b_id)) > 0;
  }

  // Merges the batched lines into the chunks in one pass over them, as one
  // Add each in order of arrival would place them; returns the index of the
  // first.
  int PlaceBatched() {
    std::stable_sort(batched.begin(), batched.end(), [&](const Batched& a, const Batched& b) {
      return SortsAfter(b.key, b.id, a.key, a.id);
    });
    if (chunks.empty()) chunks.emplace_back();
    std::vector<Chunk> merged;
    merged.reserve(chunks.size() + batched.size() / (kMaxChunk / 2) + 1);
    int first_index = -1;
    int index = 0;         // the index of the chunk's first item
    std::size_t next = 0;  // the next batched line to place
    for (std::size_t c = 0; c < chunks.size(); ++c) {
      Chunk& chunk = chunks[c];
      const bool last = c + 1 == chunks.size();
      // The batched lines that go before this chunk's last item (all the
      // rest at the last chunk): an equal item came first and stays first.
      std::size_t end = next;
      while (end < batched.size() && (last || SortsAfter(chunk.keys.back(), chunk.ids.back(),
                                                         batched[end].key, batched[end].id))) {
        ++end;
      }
      if (end > next) {
        const std::size_t first_place = MergeInto(chunk, next, end);
        if (first_index < 0) first_index = index + static_cast<int>(first_place);
        next = end;
      }
      index += static_cast<int>(chunk.ids.size());
      SplitInto(chunk, merged);
    }
    chunks = std::move(merged);
    if (chunks.size() == 1 && chunks[0].ids.empty()) chunks.clear();
    last_keys.clear();
    for (const Chunk& chunk : chunks) last_keys.push_back(chunk.keys.back());
    BuildTree();
    count += static_cast<int>(batched.size());
    batched.clear();
    return first_index;
  }

  // Merges batched[first, end) into chunk from the back, each item moved
  // once; returns the offset where batched[first] went.
  std::size_t MergeInto(Chunk& chunk, std::size_t first, std::size_t end) {
    std::size_t old_items = chunk.ids.size();
    std::size_t to = old_items + (end - first);
    chunk.keys.resize(to);
    chunk.ids.resize(to);
    for (std::size_t line = end; line > first; --line) {
      const Batched& added = batched[line - 1];
      // The old items that sort after the line go after it, in one move.
      std::size_t lo = 0;
      std::size_t hi = old_items;
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (SortsAfter(chunk.keys[mid], chunk.ids[mid], added.key, added.id)) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      const auto from = static_cast<std::ptrdiff_t>(lo);
      const auto until = static_cast<std::ptrdiff_t>(old_items);
      const auto at = static_cast<std::ptrdiff_t>(to);
      std::move_backward(chunk.keys.begin() + from, chunk.keys.begin() + until,
                         chunk.keys.begin() + at);
      std::move_backward(chunk.ids.begin() + from, chunk.ids.begin() + until,
                         chunk.ids.begin() + at);
      to -= old_items - lo + 1;
      old_items = lo;
      chunk.keys[to] = added.key;
      chunk.ids[to] = added.id;
    }
    return to;
  }

  // Moves chunk to the end of out, cut into pieces of equal size with room
  // to grow when it has become too long.
  static void SplitInto(Chunk& chunk, std::vector<Chunk>& out) {
    const std::size_t total = chunk.ids.size();
    if (total <= kMaxChunk) {
      out.push_back(std::move(chunk));
      return;
    }
    const std::size_t pieces = (total + kMaxChunk * 3 / 4 - 1) / (kMaxChunk * 3 / 4);
    for (std::size_t p = 0; p < pieces; ++p) {
      const auto from = static_cast<std::ptrdiff_t>(total * p / pieces);
      const auto to = static_cast<std::ptrdiff_t>(total * (p + 1) / pieces);
      Chunk piece;
      // Room for the lines that later batches bring.
      piece.keys.reserve(kMaxChunk);
      piece.ids.reserve(kMaxChunk);
      piece.keys.assign(chunk.keys.begin() + from, chunk.keys.begin() + to);
      piece.ids.assign(chunk.ids.begin() + from, chunk.ids.begin() + to);
      out.push_back(std::move(piece));
    }
  }

  void Erase(int index) {
    const auto [c, offset] = Locate(index);
    Chunk& chunk = chunks[c];
    const std::uint32_t id = chunk.ids[offset];
    unused += spans[id].size;
    free_ids.push_back(id);
    chunk.keys.erase(chunk.keys.begin() + static_cast<std::ptrdiff_t>(offset));
    chunk.ids.erase(chunk.ids.begin() + static_cast<std::ptrdiff_t>(offset));
    --count;
    if (chunk.ids.empty()) {
      chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(c));
      last_keys.erase(last_keys.begin() + static_cast<std::ptrdiff_t>(c));
      BuildTree();
      return;
    }
    last_keys[c] = chunk.keys.back();
    GrowChunk(c, -1);
  }

  void Reset() {
    DropFolded();
    texts = Texts();
    spans.clear();
    free_ids.clear();
    unused = 0;
    chunks.clear();
    last_keys.clear();
    tree.clear();
    batched.clear();
    count = 0;
  }
};

ListBox::ListBox(Form& form, std::string name, Rect bounds, bool sorted)
    : Control(&form, ControlKind::kListBox, std::move(name), bounds),
      sorted_(sorted),
      storage_(std::make_unique<Storage>()) {}

ListBox::~ListBox() = default;

void ListBox::NotifyList(ListChange::Kind kind, int index, int count) {
  if (observer() != nullptr) observer()->ListChanged(*this, ListChange{kind, index, count});
}

int ListBox::Count() const { return storage_->count + static_cast<int>(storage_->batched.size()); }

ShortString ListBox::Item(int index) const {
  PlaceBatchedForRead();
  if (index < 0 || index >= storage_->count) throw RaisedError("List index out of bounds");
  return ShortString(storage_->Text(storage_->IdAt(storage_->Locate(index))));
}

int ListBox::Add(std::string_view text) {
  PlaceBatched();
  const ShortString item(text);
  const auto place = sorted_ ? storage_->SortedPlace(item) : storage_->Locate(storage_->count);
  const int index = storage_->IndexOf(place);
  storage_->InsertAt(place, item);
  if (index == storage_->count - 1) {
    storage_->NoteAppended(index);
  } else {
    storage_->DropFolded();
  }
  if (item_index_ >= index) ++item_index_;
  NotifyList(ListChange::Kind::kInserted, index);
  return index;
}

void ListBox::AddBatched(std::string_view text) {
  // A selection must follow its line at every add.
  if (!sorted_ || !updating() || item_index_ >= 0) {
    Add(text);
    return;
  }
  const ShortString item(text);
  storage_->DropFolded();
  storage_->batched.push_back({Storage::KeyOf(item), storage_->NewId(item)});
  if (storage_->batched.size() == 1) NotifyList(ListChange::Kind::kBatched, 0);
}

void ListBox::PlaceBatched() {
  if (storage_->batched.empty()) return;
  const int added = static_cast<int>(storage_->batched.size());
  const int first = storage_->PlaceBatched();
  NotifyList(ListChange::Kind::kInserted, first, added);
}

void ListBox::Insert(int index, std::string_view text) {
  if (sorted_) {
    Add(text);
    return;
  }
  if (index < 0 || index > storage_->count) throw RaisedError("List index out of bounds");
  storage_->DropFolded();
  storage_->InsertAt(storage_->Locate(index), ShortString(text));
  if (item_index_ >= index) ++item_index_;
  NotifyList(ListChange::Kind::kInserted, index);
}

void ListBox::Delete(int index) {
  PlaceBatched();
  if (index < 0 || index >= storage_->count) throw RaisedError("List index out of bounds");
  storage_->DropFolded();
  storage_->Erase(index);
  // The old platform's list loses its selection when the selected line goes.
  if (item_index_ == index) {
    item_index_ = -1;
  } else if (item_index_ > index) {
    --item_index_;
  }
  NotifyList(ListChange::Kind::kRemoved, index);
}

void ListBox::SetItem(int index, std::string_view text) {
  PlaceBatched();
  if (index < 0 || index >= storage_->count) throw RaisedError("List index out of bounds");
  const auto [c, offset] = storage_->Locate(index);
  const ShortString item(text);
  storage_->DropFolded();
  storage_->ReplaceText(storage_->chunks[c].ids[offset], item);
  storage_->SetKey({c, offset}, Storage::KeyOf(item));
  NotifyList(ListChange::Kind::kChanged, index);
}

void ListBox::Clear() {
  storage_->Reset();
  item_index_ = -1;
  NotifyList(ListChange::Kind::kReset, 0);
}

int ListBox::IndexOfIgnoreCase(std::string_view text) const {
  PlaceBatchedForRead();
  if (!storage_->folded_valid) storage_->BuildFolded();
  const auto found = storage_->first_of_folded.find(Storage::Folded(text));
  return found == storage_->first_of_folded.end() ? -1 : found->second;
}

void ListBox::SetItemIndex(int index) {
  PlaceBatched();
  if (index < 0 || index >= storage_->count) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  Notify(Change::kItemIndex);
}

void ListBox::UserSelect(int index) {
  if (!enabled()) return;
  SetItemIndex(index);
  if (OnClick) RunEvent(OnClick);
}

void ListBox::BeginUpdate() {
  if (update_depth_++ == 0) Notify(Change::kUpdating);
}

void ListBox::EndUpdate() {
  if (update_depth_ == 0) return;
  if (update_depth_ == 1) PlaceBatched();
  if (--update_depth_ == 0) Notify(Change::kUpdating);
}

// ---- Notebook, Gauge, Image, Timer ------------------------------------------

Notebook::Notebook(Form& form, std::string name, Rect bounds, std::vector<ShortString> pages)
    : Control(&form, ControlKind::kNotebook, std::move(name), bounds), pages_(std::move(pages)) {}

void Notebook::SetPageIndex(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size()) || index == page_index_) return;
  page_index_ = index;
  Notify(Change::kPageIndex);
}

Gauge::Gauge(Form& form, std::string name, Rect bounds)
    : Control(&form, ControlKind::kGauge, std::move(name), bounds) {
  SetTabStop(false);
}

void Gauge::SetMax(int max) {
  if (max < min_ || max == max_) return;
  max_ = max;
  if (progress_ > max_) progress_ = max_;
  Notify(Change::kGaugeRange);
}

void Gauge::SetMin(int min) {
  if (min > max_ || min == min_) return;
  min_ = min;
  if (progress_ < min_) progress_ = min_;
  Notify(Change::kGaugeRange);
}

void Gauge::SetProgress(int progress) {
  if (progress < min_ || progress > max_ || progress == progress_) return;
  progress_ = progress;
  Notify(Change::kGaugeProgress);
}

void Gauge::SetShowText(bool show) {
  if (show == show_text_) return;
  show_text_ = show;
  Notify(Change::kGaugeShowText);
}

std::string Gauge::PercentText() const {
  const long long span = static_cast<long long>(max_) - min_;
  const long long done = static_cast<long long>(progress_) - min_;
  const long long percent = span <= 0 ? 0 : done * 100 / span;
  return std::to_string(percent) + "%";
}

Image::Image(Form& form, std::string name, Rect bounds, std::string picture)
    : Control(&form, ControlKind::kImage, std::move(name), bounds), picture_(std::move(picture)) {
  SetTabStop(false);
}

void Image::SetPicture(std::string picture) {
  if (picture == picture_) return;
  picture_ = std::move(picture);
  Notify(Change::kPicture);
}

Timer::Timer(Form& form, std::string name, int interval_ms)
    : Control(&form, ControlKind::kTimer, std::move(name), {}), interval_(interval_ms) {
  SetTabStop(false);
}

void Timer::SetInterval(int interval_ms) {
  if (interval_ms == interval_) return;
  interval_ = interval_ms;
  Notify(Change::kTimer);
}

void Timer::Tick() {
  if (enabled() && OnTimer) RunEvent(OnTimer);
}

// ---- Menus ------------------------------------------------------------------

MenuItem::MenuItem(Control& parent, std::string name, std::string_view caption,
                   std::string_view shortcut)
    : Control(&parent.form(), ControlKind::kMenuItem, std::move(name), {}), shortcut_(shortcut) {
  SetCaption(caption);
  SetParent(&parent);
  if (auto* popup = dynamic_cast<PopupMenu*>(&parent)) {
    popup->AddItem(this);
  } else if (auto* main = dynamic_cast<MainMenu*>(&parent)) {
    main->AddItem(this);
  } else if (auto* item = dynamic_cast<MenuItem*>(&parent)) {
    item->AddItem(this);
  }
}

PopupMenu::PopupMenu(Form& form, std::string name)
    : Control(&form, ControlKind::kPopupMenu, std::move(name), {}) {}

void PopupMenu::UserPopup() {
  if (OnPopup) RunEvent(OnPopup);
}

MainMenu::MainMenu(Form& form, std::string name)
    : Control(&form, ControlKind::kMainMenu, std::move(name), {}) {
  form.main_menu = this;
}

// ---- Form -------------------------------------------------------------------

Form::Form(Application& app, std::string name, Rect bounds)
    : Control(this, ControlKind::kForm, std::move(name), bounds), app_(app) {
  SetVisible(false);
}

void Form::Show() {
  if (!visible()) {
    SetVisible(true);
    if (OnShow) OnShow();
  }
  Notify(Change::kBringToFront);
}

void Form::Hide() { SetVisible(false); }

void Form::Close() {
  CloseAction action = app_.main_form() == this ? CloseAction::kFree : CloseAction::kHide;
  if (OnClose) {
    // A close handler that fails keeps the window open; its error is shown
    // here, wherever the close came from.
    bool handled = false;
    app_.RunEvent([&] {
      OnClose(action);
      handled = true;
    });
    if (!handled) return;
  }
  if (action == CloseAction::kNone) return;
  if (modal_) {
    if (modal_result_ == kMrNone) modal_result_ = kMrCancel;
    return;  // the modal loop hides the form
  }
  Hide();
  if (action == CloseAction::kFree && app_.main_form() == this) app_.Terminate();
}

int Form::ShowModal() {
  modal_result_ = kMrNone;
  modal_ = true;
  Show();
  app_.services().loop.RunModal(*this);
  modal_ = false;
  Hide();
  if (modal_result_ == kMrNone) modal_result_ = kMrCancel;
  return modal_result_;
}

void Form::SetModalResult(int result) { modal_result_ = result; }

void Form::SetFocus(Control* control) {
  if (focused_ == control) return;
  focused_ = control;
  Notify(Change::kFocus);
}

Button* Form::DefaultButton() const {
  for (Control* control : controls_) {
    if (auto* button = dynamic_cast<Button*>(control);
        button != nullptr && button->role() == Button::Role::kDefault) {
      return button;
    }
  }
  return nullptr;
}

Button* Form::CancelButton() const {
  for (Control* control : controls_) {
    if (auto* button = dynamic_cast<Button*>(control);
        button != nullptr && button->role() == Button::Role::kCancel) {
      return button;
    }
  }
  return nullptr;
}

void Form::UserMove(int left, int top) { SetBounds({left, top, width(), height()}); }

// ---- Application ------------------------------------------------------------

void Application::Terminate() {
  terminated_ = true;
  services_.loop.Terminate();
}

int Application::MessageBox(std::string_view text, MessageButtons buttons, MessageIcon icon) {
  return services_.dialogs.MessageBox(text, title_, buttons, icon);
}

void Application::RunEvent(const Handler& handler) {
  try {
    handler();
  } catch (const RaisedError& error) {
    MessageBox(error.message(), MessageButtons::kOk, MessageIcon::kError);
  }
}

}  // namespace ovelin::ui
