#pragma once
// The value of one hexadecimal digit, or -1: shared by the readers of numbers and character references.

inline int HexDigitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

// The value of a digit in base 16 (`hex`) or 10, or -1.
inline int DigitValue(char32_t c, bool hex)
{
    const int v = HexDigitValue(c);
    return hex || v < 10 ? v : -1;
}
