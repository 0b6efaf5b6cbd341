#pragma once

namespace kassolto {

// Glyph widths of the two base fonts the report PDFs name without embedding them, so that text
// can be measured, and cut, before it is written.
class HelveticaWidths {
  public:
    // The advance of one WinAnsi byte in 1/1000 of the font size; 0 below 32.
    static int byteWidth(unsigned char byte, bool bold);
};

}  // namespace kassolto
