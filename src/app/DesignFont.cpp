/*
 * Sets the window's font to 8 pt sans serif, which its child widgets inherit.
 */
#include "app/DesignFont.h"

#include <QFont>
#include <QWidget>

namespace barvik {

void UseDesignFont(QWidget& window)
{
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    window.setFont(font);
}

} // namespace barvik
