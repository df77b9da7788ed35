/*
 * Turns a callback into a flat Qt table. The captions set the column count, and SetRowCount sets
 * the row count. Each displayed cell's text is fetched through getValue_ when the view asks, so
 * the model caches no cell text. Changes to columns or rows reset the whole model, while Refresh
 * only signals that the existing cells and headers changed.
 */
#include "app/TransactionGridModel.h"

#include <utility>

TTransactionGridModel::TTransactionGridModel(TGetValue getValue, QObject* parent)
    : QAbstractTableModel(parent), getValue_(std::move(getValue)) {}

void TTransactionGridModel::SetColumns(const QStringList& captions, const std::vector<bool>& rightAligned) {
  beginResetModel();
  captions_ = captions;
  rightAligned_ = rightAligned;
  // Pads or trims the alignment flags to one per caption so that data() can index them by column;
  // padded columns are left-aligned.
  rightAligned_.resize(static_cast<std::size_t>(captions.size()), false);
  endResetModel();
}

void TTransactionGridModel::SetRowCount(int rows) {
  beginResetModel();
  // A negative row count is clamped to zero.
  rows_ = rows < 0 ? 0 : rows;
  endResetModel();
}

void TTransactionGridModel::Refresh() {
  // Skipped when there are no rows or no columns, since no cell exists to name; the header signal
  // is still emitted.
  if (rows_ > 0 && !captions_.isEmpty())
    emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(captions_.size()) - 1));
  emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(captions_.size()) - 1);
}

int TTransactionGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TTransactionGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant TTransactionGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return getValue_(index.column(), index.row());
  if (role == Qt::TextAlignmentRole) {
    const bool right = rightAligned_[static_cast<std::size_t>(index.column())];
    return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter));
  }
  return {};
}

QVariant TTransactionGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size()) return {};
  if (role == Qt::DisplayRole) return captions_[section];
  return {};
}
