#pragma once

#include "app/KeyboardAccess.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

// Where the style draws a button's caption; a wider caption is cut off at both ends.
inline QRect ButtonTextArea(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = barvik::PlainCaption(button->text());
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}
