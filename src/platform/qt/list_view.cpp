/*
 * Implements a Qt model and list view over a ui::ListBox whose lines all have one height, so every
 * position follows from a row number and the scroll value. ListBoxModel keeps rows_, the count the
 * views have been told, and passes single changes on at once. Insertions made while the list is
 * updating, or several at a time, go into a batch instead. A posted high-priority event, or the
 * next other change, flushes that batch. ListView computes rects, hits, scrolling, selection and
 * painting from RowHeight() rather than QListView's per-item layout, and repaints only the visible
 * rows on insertions and range changes. LineDelegate paints each line through the style but draws
 * the text itself.
 */
#include "platform/qt/list_view.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHoverEvent>
#include <QItemSelection>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QSize>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/qt/qt_text.h"

namespace ovelin::qt {

namespace {

// Posted to a model with kept lines, so that any message loop that runs
// (the listing's passes, a message box, the main loop) tells them first.
const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Paints a line as the style's item view does (background, selection,
// focus), with its one line of text laid out once instead of three times.
class LineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Lets the style draw the background, selection and focus with the text cleared, then draws the
  // saved text in a single TextSingleLine call, inset on both sides by the focus-frame margin plus
  // one.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    // Fills text, font, palette, alignment and state from the model's roles for this index.
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    // An empty line needs nothing beyond what the style drew.
    if (text.isEmpty()) return;
    // The text colour follows the palette as the style's own text would: Disabled for a disabled
    // item, and Inactive for an enabled item in a window that is not active.
    QPalette::ColorGroup group =
        (item.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && (item.state & QStyle::State_Active) == 0) {
      group = QPalette::Inactive;
    }
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    // The margin the style gives an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // Saved and restored so the font and pen set here do not carry over into the next row the view
    // paints with this painter.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(
        item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(item.rect.adjusted(margin, 0, -margin, 0),
                      static_cast<int>(item.displayAlignment) | Qt::TextSingleLine, text);
    painter->restore();
  }
};

}  // namespace

ListBoxModel::ListBoxModel(ui::ListBox& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {
  // The views start from the list as it is, lines kept aside placed.
  list_.PlaceBatched();
  // With the kept lines placed, rows_ matches Count(), so no batch is pending at the start.
  rows_ = list_.Count();
}

// A flat list: any valid parent has no children. It returns rows_ rather than Count(), so views
// never ask for rows they have not been told about.
int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  // The list has already changed when a removal is announced, so a row the
  // views still know may be gone for a moment.
  if (!index.isValid() || row < 0 || row >= list_.Count()) return {};
  switch (role) {
    case Qt::DisplayRole:
      // Counts text reads only; the field is mutable because data() is const.
      ++item_reads_;
      // Reads the list's line at this index now, which during a pending batch may be a line that
      // has moved down since the view last painted this row.
      return ToQString(list_.Item(row).view());
    case Qt::SizeHintRole:
      // The width does not matter: a one-column list view gives every line
      // the viewport's width.
      if (list_.item_height > 0) return QSize(1, list_.item_height);
      // Without a list item height, an empty variant leaves the size to the delegate's own measure
      // of the content.
      return {};
    default:
      return {};
  }
}

// Returns true when the views were told at once and false when the change went into a batch.
bool ListBoxModel::Apply(const ui::ListChange& change) {
  if (change.kind == ui::ListChange::Kind::kBatched) {
    // Lines kept aside are not in the list's rows yet; only a flush is arranged.
    PostFlush();
    return false;
  }
  if (change.kind == ui::ListChange::Kind::kInserted && (list_.updating() || change.count > 1)) {
    // Telling a view about one row costs it far more than the list paid for
    // the line; a listing adds thousands between two passes.
    const bool kept_before = rows_ + change.count < list_.Count();
    first_moved_ = kept_before ? std::min(first_moved_, change.index) : change.index;
    if (list_.updating()) {
      // While the list updates, the batch waits for the posted event. A multi-line insertion
      // outside an update is told straight away.
      PostFlush();
    } else {
      Flush();
    }
    return false;
  }
  // The views learn of the kept lines first, with the list as it stood
  // before this change.
  const int count = list_.Count();
  // Example: rows_ 10 and a list of 12 holding 2 untold lines. A removal at 4 brings Count() to
  // 11, and TellAdded(12) announces rows 10..11 first. The removal of row 4 then leaves rows_ at
  // 11.
  switch (change.kind) {
    case ui::ListChange::Kind::kInserted:
      TellAdded(count - 1);
      break;
    case ui::ListChange::Kind::kRemoved:
      TellAdded(count + 1);
      break;
    case ui::ListChange::Kind::kChanged:
      TellAdded(count);
      break;
    // A reset rereads Count() itself, so no batch needs telling first.
    case ui::ListChange::Kind::kReset:
    case ui::ListChange::Kind::kBatched:
      break;
  }
  switch (change.kind) {
    case ui::ListChange::Kind::kInserted:
      beginInsertRows(QModelIndex(), change.index, change.index);
      // rows_ changes between begin and end, so rowCount() already gives the new count while the
      // views handle endInsertRows.
      ++rows_;
      endInsertRows();
      break;
    case ui::ListChange::Kind::kRemoved:
      beginRemoveRows(QModelIndex(), change.index, change.index);
      --rows_;
      endRemoveRows();
      break;
    case ui::ListChange::Kind::kChanged: {
      const QModelIndex changed = index(change.index);
      emit dataChanged(changed, changed, {Qt::DisplayRole});
      break;
    }
    case ui::ListChange::Kind::kReset:
      beginResetModel();
      // The reset also absorbs any pending batch.
      rows_ = list_.Count();
      endResetModel();
      break;
    case ui::ListChange::Kind::kBatched:
      break;
  }
  return true;
}

// Places the lines kept aside before counting. on_flushed runs only when new rows were actually
// announced.
void ListBoxModel::Flush() {
  list_.PlaceBatched();
  if (TellAdded(list_.Count()) && on_flushed) on_flushed();
}

// Announces the untold rows as one insertion at the end. It then marks as changed the rows the
// views already knew from first_moved_ on, because lines inserted mid-list shifted their contents.
// Example: known 10, rows 12 and first_moved_ 3 give an insertion of 10..11 and a change of 3..9.
bool ListBoxModel::TellAdded(int rows) {
  const int known = rows_;
  // Nothing when the views already know that many rows.
  if (known >= rows) return false;
  beginInsertRows(QModelIndex(), known, rows - 1);
  rows_ = rows;
  endInsertRows();
  // When every kept line went in at or past the old end, first_moved_ >= known and no change is
  // sent.
  if (first_moved_ < known) {
    emit dataChanged(index(first_moved_), index(known - 1), {Qt::DisplayRole});
  }
  return true;
}

// At most one flush event is outstanding. High priority puts it ahead of the normal-priority
// events already queued.
void ListBoxModel::PostFlush() {
  if (flush_posted_) return;
  flush_posted_ = true;
  QCoreApplication::postEvent(this, new QEvent(kFlushEvent), Qt::HighEventPriority);
}

bool ListBoxModel::event(QEvent* event) {
  // Only the private flush event is handled here; all others go to the base model.
  if (event->type() != kFlushEvent) return QAbstractListModel::event(event);
  Flush();
  // Placing kept lines during the flush posts nothing more.
  flush_posted_ = false;
  return true;
}

// The delegate is parented to the view, so it is deleted along with it.
ListView::ListView(QWidget* parent) : QListView(parent) { setItemDelegate(new LineDelegate(this)); }

// Zero without a model.
int ListView::Rows() const { return model() == nullptr ? 0 : model()->rowCount(rootIndex()); }

// The height is cached in row_height_ and taken from the first row's delegate size hint. With
// ListBoxModel that hint is the list's item height when set.
int ListView::RowHeight() const {
  if (row_height_ > 0) return row_height_;
  if (Rows() > 0) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex first = model()->index(0, modelColumn(), rootIndex());
    row_height_ = itemDelegateForIndex(first)->sizeHint(option, first).height();
    if (row_height_ > 0) return row_height_;
    // A non-positive hint leaves the cache unset, so the next call asks again.
    row_height_ = 0;
  }
  // Used when there are no rows or no usable hint. It is never cached and is at least 1, so the
  // divisions in RowAt and RowsPerPage never divide by zero.
  return std::max(1, fontMetrics().height());
}

// Example: height 16 and offset 40 give row 40 / 16 = 2 for y 0; y -50 gives content_y -10 and so
// -1.
int ListView::RowAt(int y) const {
  const int content_y = y + verticalOffset();
  // Above the first line: no row (division would round towards row 0).
  return content_y < 0 ? -1 : content_y / RowHeight();
}

// Example: a 100-pixel viewport with 16-pixel rows gives 6.
int ListView::RowsPerPage() const { return std::max(1, viewport()->height() / RowHeight()); }

// In ScrollPerItem the scroll bar counts rows, so value 3 at height 16 means 48 pixels. Per pixel,
// the value already is the offset.
int ListView::verticalOffset() const {
  const int value = verticalScrollBar()->value();
  return verticalScrollMode() == ScrollPerItem ? value * RowHeight() : value;
}

// Rows not yet told (row >= Rows()), other parents and other columns get an empty rect. A row's
// rect spans the viewport width and may lie above or below it.
QRect ListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn() ||
      index.row() >= Rows()) {
    return {};
  }
  const int height = RowHeight();
  return {0, index.row() * height - verticalOffset(), viewport()->width(), height};
}

QModelIndex ListView::indexAt(const QPoint& point) const {
  const int row = RowAt(point.y());
  // Points to either side of the viewport or below the last told row hit nothing.
  if (row < 0 || row >= Rows() || point.x() < 0 || point.x() >= viewport()->width()) return {};
  return model()->index(row, modelColumn(), rootIndex());
}

void ListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn()) return;
  // The scroll range must count every row the view has been told about.
  executeDelayedItemsLayout();
  const QRect rect = visualRect(index);
  if (!rect.isValid()) return;
  if (hint == EnsureVisible) {
    // Already fully visible: only a repaint is needed.
    if (rect.top() >= 0 && rect.bottom() < viewport()->height()) {
      viewport()->update(rect);
      return;
    }
    // EnsureVisible becomes a move to whichever edge the row lies beyond.
    hint = rect.top() < 0 ? PositionAtTop : PositionAtBottom;
  }
  const int row = index.row();
  const int height = RowHeight();
  const int page_pixels = viewport()->height();
  // Example: row 10, height 16, viewport 100. PositionAtTop gives 160, PositionAtBottom 11 * 16 -
  // 100 = 76, and PositionAtCenter 160 - 84 / 2 = 118.
  int top_pixel = row * height;  // PositionAtTop
  if (hint == PositionAtBottom) top_pixel = (row + 1) * height - page_pixels;
  if (hint == PositionAtCenter) top_pixel = row * height - (page_pixels - height) / 2;
  if (verticalScrollMode() == ScrollPerItem) {
    // A line cut at the top would hide the line asked for at the bottom.
    const int top_row = top_pixel <= 0 ? 0 : (top_pixel + height - 1) / height;
    verticalScrollBar()->setValue(top_row);
  } else {
    verticalScrollBar()->setValue(top_pixel);
  }
}

void ListView::doItemsLayout() {
  // The line height may have changed with the font, the style or the
  // model; no line has a place to lay out.
  row_height_ = 0;
  // Calls QAbstractItemView's layout, which skips QListView's per-item pass.
  QAbstractItemView::doItemsLayout();
}

void ListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  // Not QListView's: it lays every line out again.
  QAbstractItemView::rowsInserted(parent, start, end);
  // Insertions under other parents do not concern this view's rows.
  if (parent != rootIndex()) return;
  // Resizes the scroll range for the new count.
  updateGeometries();
  // Repaints from start to the end of the list, because every row after start shifted; UpdateRows
  // clips this to what is visible.
  UpdateRows(start, Rows() - 1);
}

void ListView::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                           const QList<int>& roles) {
  // Single rows, other parents and active accessibility keep the base view's handling. Only
  // multi-row ranges, such as a batch's shift of thousands of rows, take the cheap path.
  if (top_left.row() == bottom_right.row() || top_left.parent() != rootIndex() ||
      QAccessible::isActive()) {
    QListView::dataChanged(top_left, bottom_right, roles);
    return;
  }
  UpdateRows(top_left.row(), bottom_right.row());
}

// Clips first..last to the rows visible in the viewport. Example: visible rows 5..11 and a range
// of 0..99 repaint only 5..11.
void ListView::UpdateRows(int first, int last) {
  const int top = std::max(first, std::max(0, RowAt(0)));
  const int bottom = std::min(last, RowAt(viewport()->height() - 1));
  // A range entirely out of sight repaints nothing.
  if (top > bottom) return;
  const int height = RowHeight();
  viewport()->update(
      QRect(0, top * height - verticalOffset(), viewport()->width(), (bottom - top + 1) * height));
}

void ListView::updateGeometries() {
  const int rows = Rows();
  QScrollBar* bar = verticalScrollBar();
  // Per item the range counts rows: 100 rows with a page of 6 scroll from 0 to 94. Per pixel, 100
  // rows of 16 in a 100-pixel viewport scroll from 0 to 1500.
  if (verticalScrollMode() == ScrollPerItem) {
    const int page = RowsPerPage();
    bar->setSingleStep(1);
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, rows - page));
  } else {
    const int height = RowHeight();
    bar->setSingleStep(height);
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, rows * height - viewport()->height()));
  }
  // Lines always take the viewport's width, so there is nothing to scroll sideways, in keeping
  // with horizontalOffset() returning 0.
  horizontalScrollBar()->setRange(0, 0);
  QAbstractItemView::updateGeometries();
}

// Repaints instead of shifting pixels; paintEvent places every row from the current offset.
void ListView::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers /*modifiers*/) {
  const int rows = Rows();
  if (rows == 0) return {};
  const QModelIndex current = currentIndex();
  // With no current row, any move lands on the first one.
  if (!current.isValid()) return model()->index(0, modelColumn(), rootIndex());
  int row = current.row();
  // A page keeps one line of the last in view.
  const int page = std::max(1, RowsPerPage() - 1);
  switch (action) {
    case MoveUp:
    case MovePrevious:
      --row;
      break;
    case MoveDown:
    case MoveNext:
      ++row;
      break;
    case MovePageUp:
      row -= page;
      break;
    case MovePageDown:
      row += page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    // A single column gives left and right no row to move to.
    case MoveLeft:
    case MoveRight:
      break;
  }
  // Example: RowsPerPage() 6 gives a page of 5, so Page Up from row 3 reaches -2 and clamps to 0.
  return model()->index(std::clamp(row, 0, rows - 1), modelColumn(), rootIndex());
}

// Maps the rectangle's top and bottom to a contiguous span of rows.
void ListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (selectionModel() == nullptr) return;
  const int rows = Rows();
  const int top = std::max(0, RowAt(rect.top()));
  const int bottom = std::min(rows - 1, RowAt(rect.bottom()));
  QItemSelection selection;
  // A rectangle beside the viewport or beyond the rows yields an empty selection.
  if (top <= bottom && rect.right() >= 0 && rect.left() < viewport()->width()) {
    selection.select(model()->index(top, modelColumn(), rootIndex()),
                     model()->index(bottom, modelColumn(), rootIndex()));
  }
  // The selection is still passed when empty, so the command's clear flags take effect.
  selectionModel()->select(selection, command);
}

// Returns full-width strips covering only the selected rows that are visible.
QRegion ListView::visualRegionForSelection(const QItemSelection& selection) const {
  const int first_shown = std::max(0, RowAt(0));
  const int last_shown = std::min(Rows() - 1, RowAt(viewport()->height() - 1));
  const int height = RowHeight();
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    // Ranges under another parent, or not covering this view's column, are not shown here.
    if (range.parent() != rootIndex() || range.left() > modelColumn() ||
        range.right() < modelColumn()) {
      continue;
    }
    const int top = std::max(range.top(), first_shown);
    const int bottom = std::min(range.bottom(), last_shown);
    if (top > bottom) continue;
    region +=
        QRect(0, top * height - verticalOffset(), viewport()->width(), (bottom - top + 1) * height);
  }
  return region;
}

void ListView::paintEvent(QPaintEvent* event) {
  const int rows = Rows();
  // An empty list paints no rows.
  if (rows == 0) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State state = option.state;
  const bool enabled = (state & QStyle::State_Enabled) != 0;
  const QModelIndex current = currentIndex();
  // Focus may sit on the view or on its viewport; the focus frame is drawn only when a current row
  // exists.
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  QPainter painter(viewport());
  const QRect area = event->rect();
  const int first = std::max(0, RowAt(area.top()));
  const int last = std::min(rows - 1, RowAt(area.bottom()));
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    option.rect = visualRect(index);
    // Resets the state for each row, because the previous row's flags were ORed into the shared
    // option.
    option.state = state;
    if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
      option.state |= QStyle::State_Selected;
    }
    // A disabled view keeps every row disabled; otherwise each row's own enabled flag sets both
    // its state and its palette group.
    if (enabled) {
      const bool item_enabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
      option.state.setFlag(QStyle::State_Enabled, item_enabled);
      option.palette.setCurrentColorGroup(item_enabled ? QPalette::Normal : QPalette::Disabled);
    }
    if (focus && index == current) option.state |= QStyle::State_HasFocus;
    // hover_row_ is kept by viewportEvent.
    option.state.setFlag(QStyle::State_MouseOver, row == hover_row_);
    option.features.setFlag(QStyleOptionViewItem::Alternate,
                            alternatingRowColors() && row % 2 == 1);
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

bool ListView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
      // Off any line, indexAt gives an invalid index, whose row is -1, so nothing is hovered.
      hover_row_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()).row();
      break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
      hover_row_ = -1;
      break;
    default:
      break;
  }
  // The base still handles every event, hover events included.
  return QListView::viewportEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The view handles the click first (current row, activation) before the callback runs.
  QListView::mouseDoubleClickEvent(event);
  if (on_double_click) on_double_click();
}

}  // namespace ovelin::qt
