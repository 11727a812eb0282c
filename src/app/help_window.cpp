/*
 * Builds a read-only, two-column table from HelpRows when the window is constructed. The rows are
 * read only then, and the window's minimum size is worked out from the filled table.
 */
#include "help_window.h"

#include "dialog_show.h"
#include "viewer/view_keys.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent, Qt::Tool | kCaptionAndClose) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Mouse and keys"));
    auto* layout = new QVBoxLayout(this);
    const auto rows = HelpRows();
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    table->setObjectName(QStringLiteral("helpTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("key or mouse"), QStringLiteral("does")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(QString::fromUtf8(rows[i].Keys)));
        table->setItem(i, 1, new QTableWidgetItem(QString::fromUtf8(rows[i].Does)));
    }
    // The column is fitted only after its texts are in, because the minimum width below is this
    // measured width plus 480 pixels for the stretched second column.
    table->resizeColumnToContents(0);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumWidth(table->columnWidth(0) + 480);
    table->setMinimumHeight(table->rowHeight(0) * 14);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the box's reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

} // namespace pv
