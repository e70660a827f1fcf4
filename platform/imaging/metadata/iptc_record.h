// IPTC records (the numbered datasets that describe a photo: by-line, keywords, city, ...)
// and the image-resource blocks ("8BIM" resources) that carry them inside a JPEG's APP13
// segment. One reader and one writer for each, side by side.
//
// Datasets of the application record (record 2) are named by their standard names ("By-line",
// "Keywords", "Date Created", "Country/Primary Location Name", ...); unknown datasets and other
// records are not listed. Text is UTF-8 when the record declares it (dataset 1:90), else
// UTF-8 when the bytes are valid UTF-8, else Latin-1. Every length is checked against the
// bytes: a dataset that runs past the end ends the reading, what came before is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/propvariant.h"

namespace platform::metadata {

struct IptcItem {
    std::string name;
    PropVariant value; // VT_LPWSTR; VT_VECTOR | VT_LPWSTR for repeatable datasets; VT_UI2 for 2:00
};

// The named datasets in order of first appearance. A repeatable dataset ("Keywords",
// "By-line", ...) is one item holding every occurrence; another dataset that occurs twice
// gives two items.
std::vector<IptcItem> ReadIptcRecord(const std::uint8_t* data, std::size_t size);

// The record (declared UTF-8) holding the items in order. Items with an unknown name or a
// value that is not text (or, for "Record Version", a 16-bit number) are left out and
// counted in `refused`.
std::vector<std::uint8_t> WriteIptcRecord(const std::vector<IptcItem>& items, std::size_t* refused = nullptr);

// Whether a dataset of this name exists and the value can be stored in it.
bool IsWritableIptcItem(const std::string& name, const PropVariant& value);

struct ImageResource {
    std::uint16_t id = 0;
    std::string name;
    std::vector<std::uint8_t> data;
};

constexpr std::uint16_t kIptcResource = 0x0404;

// The resources of a block, in order; reading stops at the first one that does not fit.
std::vector<ImageResource> ReadImageResources(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> WriteImageResources(const std::vector<ImageResource>& resources);

} // namespace platform::metadata
