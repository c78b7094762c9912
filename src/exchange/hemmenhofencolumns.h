#pragma once

// The head line of a Hemmenhofen series, column by column (0-based character positions
// and widths), shared by the reader and the writer so that the two agree on every column.
namespace hemmenhofen {

inline constexpr char HeadMark = '.';
inline constexpr int KeyNoAt = 1, KeyNoWidth = 5;
// A key number one character longer than its field takes the blank after it.
inline constexpr int KeyNoMaxWidth = 6;
inline constexpr int ChronoMarkAt = 7;
inline constexpr int LocationAt = 8, LocationWidth = 10;
inline constexpr int TreeNoAt = 19, TreeNoWidth = 12;
inline constexpr int SpeciesAt = 34, SpeciesWidth = 3;
// A four-letter species code takes the blank after the field.
inline constexpr int SpeciesMaxWidth = 4;
inline constexpr int PithAt = 38;
inline constexpr int SapwoodAt = 40, SapwoodWidth = 3;
inline constexpr int WaldkanteAt = 44, WaldkanteWidth = 3;
inline constexpr int RingCountAt = 48, RingCountWidth = 4;
// The first year's field starts with the blank before its five digits.
inline constexpr int FirstYearAt = 52, FirstYearWidth = 6;
inline constexpr int LastYearAt = 59, LastYearWidth = 5;
inline constexpr int FirstValidRingAt = 65, ValidRingWidth = 4;
inline constexpr int LastValidRingAt = 70;
inline constexpr int SequenceAt = 75, SequenceWidth = 4;
// Our own mark after the last field for values written in thousandths of a millimetre.
inline constexpr int UnitAt = 80;
inline constexpr const char *ThousandthsMark = "1/1000";
inline constexpr int ValueWidth = 4;

} // namespace hemmenhofen
