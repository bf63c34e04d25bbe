// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/progress_table.h"

#include <QHeaderView>

namespace kl::platform::qt {

// Makes the empty tables and right-aligned cells that the progress window's parts fill: a table
// starts with no rows, so the caller sets the row count before the items.
QTableWidget* progressTable(QWidget* owner, const QString& name, const QStringList& headers) {
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), owner);
  t->setObjectName(name);
  t->setAccessibleName(name);
  t->setHorizontalHeaderLabels(headers);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->verticalHeader()->setVisible(false);
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

// The number is kept as text, so a sorted column would put 10 before 9.
QTableWidgetItem* numberItem(int n) {
  auto* item = new QTableWidgetItem(QString::number(n));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace kl::platform::qt
