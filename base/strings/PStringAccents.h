#pragma once
// Folding of accented vowels written as two-byte UTF-8 sequences to their ASCII letters,
// shared by the accent-folding comparisons and copies of PString.

// The ASCII letter the two bytes stand for, or 0 when they stand for no letter.
char AccentFoldedLetter(unsigned char first, unsigned char second);
