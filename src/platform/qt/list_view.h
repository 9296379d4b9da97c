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
// Count() once Apply has seen every change.
class ListBoxModel : public QAbstractListModel {
 public:
  ListBoxModel(const ui::ListBox& list, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Tells the views about a change that the list has already made.
  void Apply(const ui::ListChange& change);

  // How many item texts the views have read so far.
  long long item_reads() const { return item_reads_; }

 private:
  const ui::ListBox& list_;
  int rows_;
  mutable long long item_reads_ = 0;
};

// A list view that reports double clicks anywhere in it (on a line or below
// the last one), after the view has handled the click itself.
class ListView : public QListView {
 public:
  explicit ListView(QWidget* parent) : QListView(parent) {}
  std::function<void()> on_double_click;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace ovelin::qt

#endif  // OVELIN_PLATFORM_QT_LIST_VIEW_H_
