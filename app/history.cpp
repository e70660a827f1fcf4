#include "app/history.h"

HISTORY_RECORD* HISTORY_LIST::Current() const
{
    if (current < 0 || current >= GetCount())
        return nullptr;
    return records[static_cast<std::size_t>(current)].get();
}

void HISTORY_LIST::Push(std::unique_ptr<HISTORY_RECORD> record)
{
    if (!records.empty() && current + 1 < GetCount())
        records.resize(static_cast<std::size_t>(current < 0 ? 0 : current + 1));
    records.push_back(std::move(record));
    current = GetCount() - 1;
}

void HISTORY_LIST::Clear()
{
    records.clear();
    current = -1;
}
