#pragma once
// The overwrite question's texts: a file's size and date as the question shows them, and its
// arguments at their widest, by which the publisher's tool measures whether they fit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

// The texts that the overwrite question works out, in the order of its arguments.
enum OverwriteArgument : std::size_t {
    kFileNameArgument,
    kExistingSizeArgument,
    kNewSizeArgument,
    kExistingDateArgument,
    kNewDateArgument,
    kOverwriteArguments
};

// "975 KB": bytes below 1 KB, KB below 1 MB, MB from there on, rounded half up.
std::string FormatFileSize(std::int64_t size);
// "Wednesday,  April 3, 1996,  2:05:09  PM" for a local time.
std::string FormatFileDate(const win::SYSTEMTIME& st);
// The date text of a universal file time in local time; empty when it cannot be converted.
std::string FileDateText(const win::FILETIME& ft);
// The question's arguments (in OverwriteArgument order) at their widest for this file name, to
// measure whether its texts fit: "1023 bytes", and the longest weekday and month with a
// two-digit day and hour.
std::vector<std::string> WidestOverwriteArguments(const std::string& fileName);
