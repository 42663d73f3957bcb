#pragma once
// The grid's texts outside the window: splitting pasted clipboard text into cell
// tokens, and the comma-separated lines of CGridCtrl::Save / CGridCtrl::Load.

#include <string>
#include <string_view>
#include <vector>

namespace gridtext {

// Pasted text, line by line: lines end at "\n" (a final "\n" adds no line); an
// empty line counts as one blank field; in a line, tabs, commas and newlines
// separate tokens, runs of separators count as one and leading ones are skipped;
// every token is trimmed of white space at both ends. The text is read up to its
// length only, whatever it holds.
std::vector<std::vector<std::string>> TokenisePaste(std::string_view text);

// One field as the file holds it: quoted (inner quotes doubled) when it holds a
// comma, a quote or a line break, as it is otherwise.
std::string QuoteField(std::string_view field);
// One record: the fields joined by commas, without the line end.
std::string JoinRecord(const std::vector<std::string>& fields);
// Every record of a file: records end at "\n" or "\r\n" outside quotes; a field
// between two commas is empty; lines of any length stay whole.
std::vector<std::vector<std::string>> ParseRecords(std::string_view text);

} // namespace gridtext
