/*
 * Chooses and marks keyboard shortcut letters in captions, and lets Enter click push and tool
 * buttons. Add collects widgets with the captions each may show. Assign then picks one distinct
 * letter per widget that is present in all of its captions, and writes the first caption back with
 * an ampersand before that letter. Show re-marks a changed caption with the letter already chosen.
 * MarkedCaption doubles existing ampersands so they stay literal, and PlainCaption removes the
 * marking.
 */
#include "app/KeyboardAccess.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace barvik {
namespace {

// Characters such as ü, or any other above 127, are never offered as shortcuts.
bool IsShortcutLetter(QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }

bool WordStartsAt(const QString& text, qsizetype i) { return i == 0 || !text[i - 1].isLetterOrNumber(); }

// Where the letter is marked: the start of a word if one begins with it, else its first place.
qsizetype MarkPosition(const QString& caption, QChar letter)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The letter must be lowercase, as Candidates supplies it. For example, "Add" with 'd' has
        // no word starting with d, so the first d, at position 1, is marked.
        if (caption[i].toLower() != letter)
            continue;
        if (WordStartsAt(caption, i))
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

// The letters of the caption in the order they are tried: the starts of words first.
QString Candidates(const QString& caption)
{
    QString starts;
    QString others;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (IsShortcutLetter(caption[i]))
            (WordStartsAt(caption, i) ? starts : others) += caption[i].toLower();
    return starts + others;
}

void SetCaption(QWidget* widget, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
}

class EnterClicksButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored, so the number pad's Enter counts as plain Enter.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
            return false;
        // The filter is installed only on buttons by LetEnterClickButtons, and this cast relies on
        // that.
        auto* button = static_cast<QAbstractButton*>(watched);
        if (button->isEnabled())
            button->click();
        // The key is consumed even on a disabled button, so it reaches no other handler.
        return true;
    }
};

} // namespace

void TAccelerators::Add(QWidget* widget, const QStringList& captions) { entries_.push_back({widget, captions, QChar()}); }

// Short captions choose first, the shortest first, so that one like "Add" still finds a letter; the
// others choose in the order they were added, the most used first ("Speichern" takes the S).
void TAccelerators::Assign()
{
    static constexpr qsizetype kShort = 5; // fewer different letters than this
    std::vector<Entry*> order;
    for (Entry& entry : entries_)
        order.push_back(&entry);
    const auto choices = [](const Entry* entry) {
        QString distinct;
        for (const QChar c : Candidates(entry->captions.value(0)))
            if (!distinct.contains(c))
                distinct += c;
        return std::min(distinct.size(), kShort);
    };
    // The cap makes every caption with five or more distinct letters tie, and the stable sort then
    // keeps those ties in the order they were added.
    std::stable_sort(order.begin(), order.end(), [&choices](const Entry* a, const Entry* b) { return choices(a) < choices(b); });
    QString taken;
    for (Entry* entry : order) {
        entry->letter = QChar();
        for (const QChar c : Candidates(entry->captions.value(0))) {
            // A letter must appear in every caption the widget may show, so it still holds when
            // Show switches captions. A widget that finds none keeps a null letter and shows no
            // mark.
            const bool inAll = std::all_of(entry->captions.begin(), entry->captions.end(),
                                           [c](const QString& caption) { return caption.contains(c, Qt::CaseInsensitive); });
            if (inAll && !taken.contains(c)) {
                entry->letter = c;
                taken += c;
                break;
            }
        }
        Show(entry->widget, entry->captions.value(0));
    }
}

void TAccelerators::Show(QWidget* widget, const QString& caption) const
{
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [widget](const Entry& e) { return e.widget == widget; });
    SetCaption(widget, MarkedCaption(caption, entry == entries_.end() ? QChar() : entry->letter));
}

QString MarkedCaption(const QString& caption, QChar letter)
{
    const qsizetype mark = letter.isNull() ? -1 : MarkPosition(caption, letter);
    QString marked;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // For example, "Save & Exit" with 's' becomes "&Save && Exit".
        if (i == mark || caption[i] == QLatin1Char('&'))
            marked += QLatin1Char('&');
        marked += caption[i];
    }
    return marked;
}

QString PlainCaption(const QString& marked)
{
    QString plain;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        // A doubled "&&" yields a single "&", and a lone ampersand at the end is kept.
        if (marked[i] == QLatin1Char('&') && i + 1 < marked.size())
            ++i;
        plain += marked[i];
    }
    return plain;
}

void LetEnterClickButtons(QWidget& window)
{
    // Parented to the window, so it is deleted with it; only buttons that exist at this moment get
    // the filter.
    auto* filter = new EnterClicksButton(&window);
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(button) != nullptr || qobject_cast<QToolButton*>(button) != nullptr)
            button->installEventFilter(filter);
}

void SetTabOrder(const std::vector<QWidget*>& controls)
{
    // Chains each control to the next; fewer than two controls set no order.
    for (std::size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

} // namespace barvik
