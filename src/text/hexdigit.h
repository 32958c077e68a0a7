#pragma once
// One hexadecimal digit's value, for the RTF reader's \'hh and the vCard
// reader's quoted-printable =HH.

namespace notella
{

// 0 to 15; -1 for a character that is no hexadecimal digit.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace notella
