#pragma once
// Where SETUP.INI or SETUP.TXT reads differently to Setup than an editor shows it: line ends,
// NUL bytes, the read limit, the line limit, a byte-order mark, bytes that are not UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tool/delivery_files.h"
#include "tool/findings.h"

// The length of the valid UTF-8 sequence that starts at pos, or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// The line, from 1, that an editor shows the byte at offset on: LF, CR LF and a lone CR
// each end a line.
int EditorLine(std::string_view text, std::size_t offset);

// The editor's line of a table line of the file, or 0 when the file has no such line.
int EditorLineOf(const DeliveryFile& file, std::size_t index);

// How a message names a value of the file's table, numbered from 0 as Setup and the publisher's
// guide count them: "setting 5" of SETUP.INI, "text 20" of SETUP.TXT. The editor's line, from 1,
// is the finding's own; a message never calls a table index a line.
std::string ValueName(const DeliveryFile& file, std::size_t index);
std::string ValueKind(const DeliveryFile& file);  // "setting" or "text"

// True when the file's lines end in LF alone and it holds no CR at all: Setup, which ends lines
// only at a CR, reads it as one line, and whatever it makes of the values follows from that.
bool HasLfLineEndsOnly(const DeliveryFile& file);

// For a file of LF line ends alone, that one finding, and none of the line ends and lengths
// that follow from it.
void FindTextFormProblems(const DeliveryFile& file, const char* label,
                          std::vector<Finding>& findings);
