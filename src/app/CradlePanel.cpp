#include "app/CradlePanel.h"

#include "controls/QtText.h"
#include "translation/Translate.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace barvik {
namespace {

// What needs doing stands beside whose scanner it is, so that a narrow window scrolls only the
// figures out of sight.
enum Column { kPort, kDevice, kCradle, kAction, kScans, kBattery, kClock, kLastRead, kColumns };

constexpr const char* kTitles[kColumns] = {"Port",     "Serielles Gerät", "Ladestation", "Zu tun",
                                           "Barcodes", "Batterie",        "Uhr",         "Zuletzt gelesen"};
constexpr const char* kAssignCaption = "Gerät zuordnen";
constexpr int kPortFailedRole = Qt::UserRole;

// Amber behind dark text: it stands out on light and dark desktops alike, and the row says in
// words what the colour means.
const QColor kActionBackground(255, 214, 153);
const QColor kActionText(0, 0, 0);

} // namespace

CradlePanel::CradlePanel(QWidget* parent) : QTableWidget(0, kColumns, parent), assignCaption_(QString::fromUtf8(kAssignCaption))
{
    setObjectName(QStringLiteral("grCradles"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < kColumns; ++column) {
        setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromUtf8(kTitles[column])));
        horizontalHeader()->setSectionResizeMode(column, column == kCradle ? QHeaderView::Interactive : QHeaderView::ResizeToContents);
    }
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == kCradle)
            return;
        FitCradleColumn();
        emit ColumnsResized();
    });
}

// What stood in the cradle takes the room the other columns leave, but never so little that a
// scanner's ID and person are cut off: the panel scrolls sideways instead. A port's error may be cut:
// the memo holds it whole, and the cell's tool tip too.
void CradlePanel::FitCradleColumn()
{
    setColumnWidth(kCradle, std::max(viewport()->width() - OtherColumnsWidth(), LeastCradleWidth()));
}

// The widths the other columns take once they fit their texts: a column resizes to new texts only
// at the next layout, after the window has sized the panel.
int CradlePanel::OtherColumnsWidth() const
{
    int others = 0;
    for (int column = 0; column < kColumns; ++column)
        if (column != kCradle)
            others += std::max({columnWidth(column), sizeHintForColumn(column),
                                horizontalHeader()->sectionSizeHint(column)});
    return others;
}

int CradlePanel::LeastCradleWidth() const
{
    int least = horizontalHeader()->sectionSizeHint(kCradle);
    for (int row = 0; row < rowCount(); ++row)
        if (const QTableWidgetItem* cell = item(row, kCradle); cell != nullptr && !cell->data(kPortFailedRole).toBool())
            least = std::max(least, sizeHintForIndex(indexFromItem(cell)).width() + (showGrid() ? 1 : 0));
    return least;
}

void CradlePanel::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    FitCradleColumn();
}

void CradlePanel::TranslateTexts(tTranslate& translator)
{
    for (int column = 0; column < kColumns; ++column)
        horizontalHeaderItem(column)->setText(ToQt(translator.TranslateText(kTitles[column], tTranslate::kFormDictionary)));
    assignCaption_ = ToQt(translator.TranslateText(kAssignCaption, tTranslate::kFormDictionary));
}

// Rows as high as the button they may hold, with the font the panel has by now.
void CradlePanel::ShowRows(const std::vector<CradleRow>& rows)
{
    QPushButton probe(assignCaption_);
    probe.setFont(font());
    verticalHeader()->setDefaultSectionSize(probe.sizeHint().height());
    setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        ShowRow(i, rows[i]);
    FitCradleColumn();
}

void CradlePanel::ShowRow(std::size_t index, const CradleRow& row)
{
    const int r = static_cast<int>(index);
    SetCell(r, kPort, row.portName);
    SetCell(r, kDevice, row.deviceName, PlainToolTip(ToQt(row.device)));
    SetCell(r, kCradle, row.cradle, PlainToolTip(ToQt(row.cradle)));
    item(r, kCradle)->setData(kPortFailedRole, row.portFailed);
    SetCell(r, kScans, row.scans);
    SetCell(r, kBattery, row.battery);
    SetCell(r, kClock, row.clock);
    SetCell(r, kLastRead, row.lastRead);
    SetCell(r, kAction, row.action);
    for (int column = 0; column < kColumns; ++column) {
        QTableWidgetItem* cell = item(r, column);
        cell->setBackground(row.needsAction ? QBrush(kActionBackground) : QBrush());
        cell->setForeground(row.needsAction ? QBrush(kActionText) : QBrush());
    }
    QFont bold = font();
    bold.setBold(row.needsAction);
    item(r, kAction)->setFont(bold);
    ShowAssignButton(r, row.unmappedId);
}

void CradlePanel::ShowScans(std::size_t index, const CradleRow& row)
{
    SetCell(static_cast<int>(index), kScans, row.scans);
}

void CradlePanel::SetCell(int row, int column, const std::string& text, const QString& toolTip)
{
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    const QString shown = ToQt(text);
    if (cell->text() != shown)
        cell->setText(shown);
    if (cell->toolTip() != toolTip)
        cell->setToolTip(toolTip);
}

// The button stands in the action cell, before the other actions' words, which the cell holds as
// its text too for a screen reader.
void CradlePanel::ShowAssignButton(int row, const std::string& deviceId)
{
    const QString id = ToQt(deviceId);
    const QString words = item(row, kAction)->text();
    const QWidget* shown = cellWidget(row, kAction);
    if (shown != nullptr && shown->property("deviceId") == id && shown->property("words") == words)
        return;
    if (deviceId.empty()) {
        removeCellWidget(row, kAction);
        return;
    }
    auto* cell = new QWidget;
    cell->setProperty("deviceId", id);
    cell->setProperty("words", words);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(assignCaption_, cell);
    button->setObjectName(QStringLiteral("btAssign"));
    button->setEnabled(assignEnabled_);
    button->setAccessibleDescription(id);
    layout->addWidget(button);
    if (!words.isEmpty()) {
        auto* label = new QLabel(words, cell);
        label->setTextFormat(Qt::PlainText);
        label->setFont(item(row, kAction)->font());
        layout->addWidget(label);
    }
    layout->addStretch();
    cell->setAutoFillBackground(true);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Window, kActionBackground);
    palette.setColor(QPalette::WindowText, kActionText);
    cell->setPalette(palette);
    connect(button, &QPushButton::clicked, this, [this, id] { emit AssignDevice(id); });
    setCellWidget(row, kAction, cell);
    resizeColumnToContents(kAction); // the column's width follows its texts, not the button
}

void CradlePanel::SetAssignEnabled(bool enabled)
{
    assignEnabled_ = enabled;
    for (QPushButton* button : findChildren<QPushButton*>(QStringLiteral("btAssign")))
        button->setEnabled(enabled);
}

int CradlePanel::ContentHeight(int width) const
{
    const bool sideways = OtherColumnsWidth() + LeastCradleWidth() > width - 2 * frameWidth();
    const int scrollBar = sideways ? horizontalScrollBar()->sizeHint().height() : 0;
    return horizontalHeader()->sizeHint().height() + rowCount() * verticalHeader()->defaultSectionSize() + scrollBar +
           2 * frameWidth();
}

} // namespace barvik
