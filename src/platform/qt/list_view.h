// A list box shown through a Qt list view that reads the list model on
// demand: the view asks for the few lines it paints, so a list of 100,000
// lines costs the view nothing per line.
#ifndef OVELIN_PLATFORM_QT_LIST_VIEW_H_
#define OVELIN_PLATFORM_QT_LIST_VIEW_H_

#include <QAbstractListModel>
#include <QListView>
#include <functional>

#include "platform/ui/controls.h"

namespace ovelin::qt {

// The Qt face of a ui::ListBox. It holds no item texts; rowCount() is the
// number of rows the views have been told about, which equals the list's
// Count() once every change has been applied.
//
// While the list is updating, lines added to it are told to the views in one
// batch (Flush): when messages next run, when the update ends, or before
// anything else changes (lines the list kept aside are placed first). Until
// then the views know fewer rows than the list holds, and each row they know
// shows the list's line at that index now.
class ListBoxModel : public QAbstractListModel {
 public:
  ListBoxModel(ui::ListBox& list, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Tells the views about a change that the list has already made, or keeps
  // added lines for the next batch. Returns false when it kept them.
  bool Apply(const ui::ListChange& change);
  // Tells the views about the lines kept so far: one insertion at the end
  // and a change of every row from the first place a line went in. Rows keep
  // their numbers (the items under the selection move; on_flushed puts the
  // selection back).
  void Flush();
  // Runs after a batch has been told.
  std::function<void()> on_flushed;

  // How many item texts the views have read so far.
  long long item_reads() const { return item_reads_; }

 protected:
  bool event(QEvent* event) override;

 private:
  // Tells the views about kept lines up to rows in all; false when they
  // knew that many already.
  bool TellAdded(int rows);
  // Has the next message pass run Flush.
  void PostFlush();

  ui::ListBox& list_;
  int rows_ = 0;
  // The first row whose line moved since the last batch.
  int first_moved_ = 0;
  bool flush_posted_ = false;
  mutable long long item_reads_ = 0;
};

// A list view of lines of one height, as a list box shows them. Where a
// line is follows from its row alone, so the view lays out nothing per line:
// a list that grows by thousands of lines between two message passes costs
// it no more than a short one. It reports double clicks anywhere in it (on a
// line or below the last one), after the view has handled the click itself.
class ListView : public QListView {
 public:
  explicit ListView(QWidget* parent);
  std::function<void()> on_double_click;

  QRect visualRect(const QModelIndex& index) const override;
  QModelIndex indexAt(const QPoint& point) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void doItemsLayout() override;

 protected:
  // Rows added or changed are painted only where they are seen: a batch of
  // lines added out of sight costs the view its scroll range alone.
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                   const QList<int>& roles = QList<int>()) override;

 protected:
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  int Rows() const;
  // Pixels per line: the first line's size hint (the list's item height,
  // or what the font needs).
  int RowHeight() const;
  // The row at viewport height y, which may lie outside the list.
  int RowAt(int y) const;
  // Whole lines that fit in the viewport, at least 1.
  int RowsPerPage() const;
  // Repaints the rows first..last where they are seen.
  void UpdateRows(int first, int last);

  mutable int row_height_ = 0;  // 0: not known yet
  int hover_row_ = -1;
};

}  // namespace ovelin::qt

#endif  // OVELIN_PLATFORM_QT_LIST_VIEW_H_
