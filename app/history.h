// The undo histories of a face: one list of complete snapshots of its make-over record and
// one of its reshape record, each with the position of the snapshot the live record shows.
// Histories live in memory only; the list owns its records and each record its parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/adjust_param.h"

// One snapshot: the code of the last changed control and a copy of the record.
struct HISTORY_RECORD {
    std::int32_t controlId = 0;
    std::unique_ptr<ADJUST_PARAM> params;
};

// Snapshots in push order with the current position (-1 while empty). There is no length
// limit.
class HISTORY_LIST {
public:
    HISTORY_LIST() = default;
    HISTORY_LIST(const HISTORY_LIST&) = delete;
    HISTORY_LIST& operator=(const HISTORY_LIST&) = delete;

    std::int64_t GetCount() const { return static_cast<std::int64_t>(records.size()); }
    bool IsEmpty() const { return records.empty(); }
    // The snapshot at the current position; null while empty.
    HISTORY_RECORD* Current() const;
    // Destroys the snapshots after the current position, appends the record and makes it
    // current.
    void Push(std::unique_ptr<HISTORY_RECORD> record);
    // Destroys every snapshot; the position becomes -1.
    void Clear();

    std::vector<std::unique_ptr<HISTORY_RECORD>> records;
    std::int64_t current = -1;
};
