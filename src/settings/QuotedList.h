#pragma once

#include "platform/TextUtils.h"

#include <string>

namespace barvik {

// Lists of fields separated by ";", where a field in double quotes may hold ";", CR and LF.

// Cuts the first field and its separator off the front of text and returns the field with its
// quotes. Outside quotes CR and LF are dropped. A text that ends inside quotes ends the field there.
std::string TakeListField(std::string& text);

// A field that begins and ends with a double quote loses both, its doubled quotes become single
// ones, and every LF gets a CR before it. Any other field stays as it is.
std::string UnquoteField(const std::string& field);

// Fills list with the unquoted fields of text; blanks are kept. An empty text gives no field, and a
// final ";" starts none.
void SplitQuotedList(const std::string& text, StringList& list);

} // namespace barvik
