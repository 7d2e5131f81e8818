#pragma once
// Shortening a text to a width with "...": the end is cut off (or, with keepEnd, the
// start), always between whole UTF-8 characters, so that the result is valid text
// whatever letters the original holds.

class PTextLayout;

// Writes the text, or as much of it as fits with "..." in maxWidth pixels of the layout's
// font, to out, which must hold the text plus four bytes. False (out left empty when
// given) for a null layout, text or out.
bool TruncateWithEllipsis(PTextLayout* layout, const char* text, char* out, int maxWidth,
                          bool keepEnd);
