#pragma once

#include "platform/TextFileEncoding.h"
#include "platform/TextUtils.h"

#include <cstdint>
#include <string>

namespace barvik {

// A language file: records of key ";" translation, one per line, fields quoted as the CSV helpers
// do it, Windows-1252 or, when a translator's editor saved it so, UTF-8. Line breaks inside a text
// are held in memory as the marker "#13#10".

// The three files next to the program: <program>.<code>, <program>_message.<code>,
// <program>_report.<code>.
std::string FormLanguageFileName(const std::string& code);
std::string MessageLanguageFileName(const std::string& code);
std::string ReportLanguageFileName(const std::string& code);

// Appends the records of a language file's bytes to the lists; returns the encoding of the bytes.
TextFileEncoding ParseLanguageFile(std::string_view bytes, StringList& keys, StringList& translations);
// The bytes of a language file holding the records, in the encoding (which becomes UTF-8 when a text
// needs it). NUL characters are left out.
std::string LanguageFileBytes(const StringList& keys, const StringList& translations, TextFileEncoding& encoding);

// Appends the file's records to the lists; a missing file is created empty (unless readOnly, then
// nothing is read). date receives the file's last-write time (0 when nothing was opened), encoding
// the encoding it is kept in. Throws when the file can be neither opened nor created, or cannot be
// read.
void LoadLanguageFile(const std::string& fileName, bool readOnly, StringList& keys, StringList& translations,
                      std::int64_t& date, TextFileEncoding& encoding);

// Rewrites the whole file from the lists, unless its last-write time differs from date (someone
// changed or removed it since it was loaded) or the lists hold fewer translations than the file
// does now: a translator's work is never thrown away. A failed write is ignored.
void WriteLanguageFile(const std::string& fileName, const StringList& keys, const StringList& translations,
                       std::int64_t date, TextFileEncoding encoding);

} // namespace barvik
