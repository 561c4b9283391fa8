#pragma once
// The built-in engine string table (data in FR_ClassStrings.cpp), sorted by id.

struct TfrStringEntry {
    int Id;
    const char16_t* Text;
};

namespace frStrings {
extern const TfrStringEntry kTable[];
extern const int kTableSize;
}  // namespace frStrings
