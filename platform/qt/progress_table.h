// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only tables of the progress window's parts.
#pragma once

#include <QStringList>
#include <QTableWidget>

namespace kl::platform::qt {

// A table of `headers`, rows chosen whole, named `name` for screen readers and tests.
QTableWidget* progressTable(QWidget* owner, const QString& name, const QStringList& headers);
// A number, right-aligned.
QTableWidgetItem* numberItem(int n);

}  // namespace kl::platform::qt
