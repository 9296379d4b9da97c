#include "platform/qt/list_view.h"

#include <QSize>

#include "platform/qt/qt_text.h"

namespace ovelin::qt {

ListBoxModel::ListBoxModel(const ui::ListBox& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), rows_(list.Count()) {}

int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  // The list has already changed when a removal is announced, so a row the
  // views still know may be gone for a moment.
  if (!index.isValid() || row < 0 || row >= list_.Count()) return {};
  switch (role) {
    case Qt::DisplayRole:
      ++item_reads_;
      return ToQString(list_.Item(row).view());
    case Qt::SizeHintRole:
      // The width does not matter: a one-column list view gives every line
      // the viewport's width.
      if (list_.item_height > 0) return QSize(1, list_.item_height);
      return {};
    default:
      return {};
  }
}

void ListBoxModel::Apply(const ui::ListChange& change) {
  switch (change.kind) {
    case ui::ListChange::Kind::kInserted:
      beginInsertRows(QModelIndex(), change.index, change.index);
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
      rows_ = list_.Count();
      endResetModel();
      break;
  }
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  if (on_double_click) on_double_click();
}

}  // namespace ovelin::qt
