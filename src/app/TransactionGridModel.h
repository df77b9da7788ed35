#pragma once
// The grid's model: a table whose every cell text is asked of the window, so the grid
// always shows the transactions as they are now, in the window's current formats.

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

class TTransactionGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using TGetValue = std::function<QString(int col, int row)>;

  TTransactionGridModel(TGetValue getValue, QObject* parent);

  // One column per caption; right-aligned columns hold numbers.
  void SetColumns(const QStringList& captions, const std::vector<bool>& rightAligned);
  // The grid shows this many rows, whatever the window's list holds meanwhile.
  void SetRowCount(int rows);
  int RowCount() const { return rows_; }
  // Every visible cell is asked for its text again.
  void Refresh();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TGetValue getValue_;
  QStringList captions_;
  std::vector<bool> rightAligned_;
  int rows_ = 0;
};
