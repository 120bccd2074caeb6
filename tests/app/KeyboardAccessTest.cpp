#include "app/KeyboardAccess.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

struct MarkCase {
    const char* name;
    const char* caption;
    char letter; // 0: none
    const char* marked;
};

// The letter is marked where a word begins with it, else at its first place; an "&" of the caption
// itself stays one on the screen.
const MarkCase kMarkCases[] = {
    {"first letter", "Speichern", 's', "&Speichern"},
    {"start of a later word", "Man. Download", 'd', "Man. &Download"},
    {"inside a word", "Scanner suchen", 'c', "S&canner suchen"},
    {"upper-case letter found by its lower case", "Stop search", 's', "&Stop search"},
    {"an ampersand of the caption", "Import & Export", 'e', "Import && &Export"},
    {"no letter", "...", 0, "..."},
};

TEST(KeyboardAccess, TheLetterIsMarkedAndTheCaptionComesBackUnchanged)
{
    for (const MarkCase& c : kMarkCases) {
        SCOPED_TRACE(c.name);
        const QString marked = MarkedCaption(QString::fromUtf8(c.caption), c.letter == 0 ? QChar() : QChar(c.letter));
        EXPECT_EQ(marked.toStdString(), c.marked);
        EXPECT_EQ(PlainCaption(marked).toStdString(), c.caption);
    }
}

} // namespace
} // namespace barvik
