// The summary line of a capture-time change, as the metadata edit dialog shows it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/dictionary.h"
#include "imagefile/metadata_edit_items.h"

namespace ImageFile {

namespace {

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : key;
}

} // namespace

bool CapTimeModify::Describe(std::string& text) const
{
    text.clear();
    char buffer[64];
    const auto add = [&](const std::string& part) {
        if (!text.empty())
            text += ", ";
        text += part;
    };
    if (flags & SetDate) {
        std::snprintf(buffer, sizeof buffer, "=%.4d-%.2d-%.2d", int(dateTime.year), int(dateTime.month), int(dateTime.day));
        add(Text("IDS_DATE") + buffer);
    }
    if ((flags & SetTime) && absoluteTime) {
        std::snprintf(buffer, sizeof buffer, "=%.2d:%.2d:%.2d", int(dateTime.hour), int(dateTime.minute),
                      int(dateTime.second));
        add(Text("IDS_TIME") + buffer);
    }
    if ((flags & SetTime) && !absoluteTime) {
        const int magnitude = std::abs(shiftMinutes);
        std::snprintf(buffer, sizeof buffer, "=%s%.2d:%.2d", shiftMinutes < 0 ? "-" : "", magnitude / 60, magnitude % 60);
        add(Text("IDS_DATETIMEMODIFYDLG_TIME_SHIFT") + buffer);
    }
    if (flags & SetZone) {
        const int zone = std::clamp(zoneMinutes, -720, 840), magnitude = std::abs(zone);
        std::snprintf(buffer, sizeof buffer, "=%c%.2d:%.2d", zone < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
        add(Text("IDS_TIMEZONE") + buffer);
    }
    return !text.empty();
}

} // namespace ImageFile
