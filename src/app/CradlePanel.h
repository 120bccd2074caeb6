#pragma once

#include "app/CradleRows.h"

#include <QTableWidget>
#include <vector>

namespace barvik {

class tTranslate;

// The cradles at a glance: one row per ticked port with what its last visit found. A row that needs
// someone's action is coloured and says in words what to do; an unmapped scanner's row offers
// "Gerät zuordnen".
class CradlePanel : public QTableWidget {
    Q_OBJECT
public:
    explicit CradlePanel(QWidget* parent);
    // The column titles and the button caption, from the form texts.
    void TranslateTexts(tTranslate& translator);
    void ShowRows(const std::vector<CradleRow>& rows);
    void ShowRow(std::size_t index, const CradleRow& row);
    // While scans arrive only their count changes.
    void ShowScans(std::size_t index, const CradleRow& row);
    // "Gerät zuordnen" works only while the settings dialog may be opened.
    void SetAssignEnabled(bool enabled);
    // The height that shows the titles and every row at this width, with the sideways scroll bar
    // where the columns need more.
    int ContentHeight(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    void AssignDevice(const QString& deviceId);
    // A column has taken the width of its new texts: the height the panel needs may have changed.
    void ColumnsResized();

private:
    void SetCell(int row, int column, const std::string& text, const QString& toolTip = {});
    void ShowAssignButton(int row, const std::string& deviceId);
    void FitCradleColumn();
    // The width of the columns other than the cradle's, and the least the cradle's may have.
    int OtherColumnsWidth() const;
    int LeastCradleWidth() const;

    QString assignCaption_;
    bool assignEnabled_ = true;
};

} // namespace barvik
